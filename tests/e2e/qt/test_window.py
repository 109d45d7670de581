"""The window as the X server and the accessibility bus see it, with no window manager:
place, size, size hints, title, its elements' places in the client area inside the skin's
frame, and the banner's pixels."""

import os
import re
import unittest

import pyatspi

from e2e_support import (CLIENT, OUTER, SCREEN, SESSION, TEST_BUILDS, TITLE, ProgramTest,
                         extents, fresh_folder, geometry, settled_pixels, text_of, x_property)

MWM_HINTS_FUNCTIONS = 0x1
MWM_FUNC_MINIMIZE = 0x8
MWM_FUNC_MAXIMIZE = 0x10


class WindowTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.program = self.start()
        self.xid = self.program.x_window()

    def test_window_is_centred_and_fixed(self):
        x, y, width, height = geometry(self.xid)
        # Frameless: the X window is the whole window, frame and caption included.
        self.assertEqual((width, height), OUTER)
        self.assertEqual((width, height), (373, 174))
        self.assertEqual((x, y), ((SCREEN[0] - 373) // 2, (SCREEN[1] - 174) // 2))
        self.assertEqual((x, y), (773, 453))
        hints = x_property(self.xid, "WM_NORMAL_HINTS")
        self.assertRegex(hints, r"minimum size: 373 by 174")
        self.assertRegex(hints, r"maximum size: 373 by 174")

    def test_title_type_and_hints(self):
        self.assertEqual(x_property(self.xid, "_NET_WM_NAME"),
                         f'_NET_WM_NAME(UTF8_STRING) = "{TITLE}"')
        self.assertEqual(x_property(self.xid, "WM_TRANSIENT_FOR"), None)
        self.assertEqual(x_property(self.xid, "_NET_WM_WINDOW_TYPE"),
                         "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL")
        state = x_property(self.xid, "_NET_WM_STATE") or ""
        self.assertNotIn("SKIP_TASKBAR", state)
        self.assertIn("WM_DELETE_WINDOW", x_property(self.xid, "WM_PROTOCOLS"))
        # What the window asks of a window manager: minimise, but no maximise.
        motif = x_property(self.xid, "_MOTIF_WM_HINTS")
        self.assertIsNotNone(motif, "no _MOTIF_WM_HINTS")
        flags, functions = (int(v, 16) for v in re.findall(r"0x[0-9a-f]+", motif)[:2])
        self.assertTrue(flags & MWM_HINTS_FUNCTIONS, motif)
        self.assertTrue(functions & MWM_FUNC_MINIMIZE, motif)
        self.assertFalse(functions & MWM_FUNC_MAXIMIZE, motif)

    def test_elements_places_and_texts(self):
        window = self.program.window()
        wx, wy, ww, wh = extents(window)
        self.assertEqual((wx, wy, ww, wh), geometry(self.xid))
        box, button = self.program.box(), self.program.button()
        # Besides the caption's boxes, which the skin paints.
        client = [c for c in window if c.name not in ("Minimise", "Close")]
        others = [c for c in client if c.name not in (box.name, button.name)]
        self.assertEqual(len(others), 1, "the window holds other elements than three")
        banner = others[0]
        cases = [
            ("banner", banner, (16, 8, 336, 80)),
            ("number box", box, (56, 96, 120, 24)),
            ("button", button, (208, 96, 88, 32)),
        ]
        for label, element, place in cases:
            with self.subTest(label):
                x, y, w, h = extents(element)
                self.assertEqual((x - wx - CLIENT[0], y - wy - CLIENT[1], w, h), place)
                self.assertTrue(element.getState().contains(pyatspi.STATE_SHOWING))
                self.assertTrue(element.getState().contains(pyatspi.STATE_ENABLED))
        # The toolkit lists a window's children in their stacking order, lowest first: the
        # banner is on top, then the button, then the box.
        self.assertEqual([c.name for c in client], [box.name, button.name, banner.name])
        self.assertEqual(text_of(box), "57319")
        self.assertEqual(self.program.app().name, "quorvel")


class RunDirectoryTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_the_programs_folder_is_the_current_directory_wherever_it_is_started_from(self):
        def sibling():
            return fresh_folder("elsewhere")
        cases = [
            ("from the root", "run", lambda: "/"),
            ("from a sibling folder", "run", sibling),
            ("a folder of spaces and Chinese characters, from the root", "带 空格 的 文件夹",
             lambda: "/"),
            ("a folder of spaces and Chinese characters, from a sibling", "带 空格 的 文件夹",
             sibling),
        ]
        for label, folder_label, start_in in cases:
            with self.subTest(label):
                program = self.start(folder_label=folder_label, start_in=start_in())
                program.window()  # it has gone past its start by then
                self.assertEqual(os.readlink(f"/proc/{program.pid}/cwd"), program.folder)
                program.stop()


class PlatformChoiceTest(ProgramTest):
    def test_the_x_server_serves_when_no_compositor_answers(self):
        # The toolkit tries Wayland first where its plugin is installed; without a
        # compositor the window must still come up on X11, where the centring places it.
        missing = os.path.join(SESSION, "tmp", "no-compositor")
        for settings in ({"WAYLAND_DISPLAY": missing},
                         {"WAYLAND_DISPLAY": missing, "XDG_SESSION_TYPE": "wayland"}):
            with self.subTest(settings):
                program = self.start(env=settings)
                self.assertEqual(geometry(program.x_window())[:2], (773, 453))
                program.stop()


def banner_pixels(program):
    """The pixels of the banner, and the window's own colour beside it."""
    pixels, width = settled_pixels(program.x_window())

    def at(column, row):  # client coordinates
        return pixels[(CLIENT[1] + row) * width + CLIENT[0] + column]
    banner = [at(column, row) for row in range(8, 88) for column in range(16, 352)]
    return banner, at(4, 100)


class BannerTest(ProgramTest):
    def test_banner_shows_a_picture(self):
        pixels, window_colour = banner_pixels(self.start())
        differing = sum(1 for p in pixels if p != window_colour)
        self.assertGreater(differing, len(pixels) // 2)
        self.assertGreater(len(set(pixels)), 16, "the banner is nearly one colour")

    def test_undecodable_banner_leaves_the_window_colour(self):
        program = self.start(os.path.join(TEST_BUILDS, "quorvel_bad_banner"))
        pixels, window_colour = banner_pixels(program)
        self.assertEqual(set(pixels), {window_colour})
        self.assertEqual(text_of(program.box()), "57319")


if __name__ == "__main__":
    unittest.main()
