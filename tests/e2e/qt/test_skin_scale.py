"""The skinned window on a high-density screen, at each scale a desktop asks for in each of
its ways: the window's size in device pixels, its pixels the painter's at that scale
(drawn at device resolution, not a scale-1 window enlarged), its corners cut on device
pixels, the caption icon boxed down to the caption's device size, and the caption's boxes
hot under the pointer. The table and the ways of reading the screen are per display
server (QUORVEL_E2E_DISPLAY, as the session's lane sets it)."""

import os
import unittest

from e2e_support import (ProgramTest, geometry, pointer_at, run, screen_pixels, sway,
                         wait_until)
from test_skin import (cut_corners, differences, icon_differences, middle, reference,
                       texts_and_icon)


def environment(factor):
    """The toolkit's own setting, which wins over the desktop's."""
    def ask():
        return {"QT_SCALE_FACTOR": factor}, lambda: None
    return ask


def x_resources(dpi):
    """What GNOME and KDE write at 150 % and 200 % on X11: Xft.dpi in the root window's
    resources, which the toolkit reads when it connects."""
    def ask():
        run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
            f"Xft.dpi:\t{dpi}\n")
        return {}, lambda: run("xprop", "-root", "-remove", "RESOURCE_MANAGER")
    return ask


class X11:
    """The X server, whose coordinates are the screen's device pixels."""
    # (how it is asked, the scale, the window's outer size in device pixels, the asking: it
    # returns the program's environment and what undoes it)
    SCALES = (
        ("QT_SCALE_FACTOR=1", 1, (373, 174), environment("1")),
        ("QT_SCALE_FACTOR=1.5", 1.5, (560, 261), environment("1.5")),
        ("QT_SCALE_FACTOR=2", 2, (746, 348), environment("2")),
        ("Xft.dpi 144", 1.5, (560, 261), x_resources(144)),
        ("Xft.dpi 192", 2, (746, 348), x_resources(192)),
    )

    @staticmethod
    def place(program):
        """(x, y, width, height) of the program's window in device pixels."""
        return geometry(program.xid)

    pixels = staticmethod(screen_pixels)  # (x, y, width, height) in device pixels
    pointer_at = staticmethod(pointer_at)

    @staticmethod
    def pointer_image(x, y):
        """Where the screenshots show the pointer at that point: nowhere."""
        return []


def output_scale(factor):
    """The compositor's scale of its output, which the toolkit takes from it."""
    def ask():
        sway(f"output * scale {factor}")
        Wayland.output = factor

        def undo():
            sway("output * scale 1")
            Wayland.output = 1
        return {}, undo
    return ask


class Wayland:
    """The session's compositor, whose coordinates are device pixels over its output's
    scale."""
    SCALES = X11.SCALES[:3] + (("output scale 2", 2, (746, 348), output_scale(2)),)
    output = 1  # the output's scale now

    @staticmethod
    def place(program):
        return tuple(v * Wayland.output for v in geometry(program.xid))

    @staticmethod
    def pixels(x, y, width, height):
        return screen_pixels(x, y, width, height, scale=Wayland.output)

    pointer_at = staticmethod(pointer_at)  # the input client's points are the output's pixels

    @staticmethod
    def pointer_image(x, y):
        """Where the screenshots show the pointer at that point (sway draws it into the
        picture): around its hot spot and right of and below it, at the output's scale."""
        near, reach = 4 * Wayland.output, 32 * Wayland.output
        return [[x - near, y - near, x + reach, y + reach]]


SERVER = {"x11": X11, "wayland": Wayland}[os.environ.get("QUORVEL_E2E_DISPLAY", "x11")]


def settled(program):
    """Where the window is and its pixels once it has been painted: two captures in a row
    alike, and not the black of a window not yet drawn."""
    x, y, width, height = SERVER.place(program)
    last = [None]

    def alike():
        pixels = SERVER.pixels(x, y, width, height)
        same = pixels == last[0] and set(pixels) != {(0, 0, 0)}
        last[0] = pixels
        return same
    if not wait_until(alike):
        raise AssertionError("the window's pixels did not settle")
    return (x, y, width, height), last[0]


class ScaledSkinTest(ProgramTest):
    LANES = ("x11", "wayland")

    def for_each_scale(self, check):
        """check(scale, size, program) for each case of this display server's table, with
        the program started for it."""
        for what, scale, size, ask in SERVER.SCALES:
            with self.subTest(what):
                SERVER.pointer_at(0, 0)  # nothing of the window starts hot
                env, undo = ask()
                try:
                    program = self.start_focused(env=env)
                    try:
                        check(scale, size, program)
                    finally:
                        program.stop()
                finally:
                    undo()

    def test_the_window_is_the_painters_at_the_screens_scale(self):
        def check(scale, size, program):
            expected, places = reference(scale=scale)
            self.assertEqual(tuple(places["window"][2:]), size)
            (x, y, width, height), shown = settled(program)
            self.assertEqual((width, height), size)
            corners = cut_corners(places)
            self.assertGreater(len(corners), 4 * scale, "skin 9 has rounded corners")
            leave_out = texts_and_icon(places) + [places["banner"]] + corners
            if scale != int(scale):
                # The toolkit places the controls at fractions of a device pixel: the frame
                # alone is held to the painter's pixels there.
                leave_out.append(places["client"])
            wrong = differences(shown, expected, width, leave_out)
            self.assertEqual(wrong[:20], [], f"{len(wrong)} pixels differ from the painter's")
            # The corners are cut on device pixels: what lies behind shows there, and only there.
            behind = SERVER.pixels(x - 1, y, 1, 1)[0]
            cut = {shown[cy * width + cx] for left, cy, right, _ in corners
                   for cx in range(left, right)}
            self.assertEqual(cut, {behind})
            self.assertNotIn(behind, [shown[r[1] * width + r[2]] for r in corners[::2]])
        self.for_each_scale(check)

    def test_the_caption_icon_is_boxed_down_to_its_device_size(self):
        def check(scale, _, program):
            expected, places = reference(scale=scale)
            left, top, right, bottom = places["icon"]
            side = right - left
            self.assertEqual((side, bottom - top), (round(16 * scale),) * 2)
            (_, _, width, _), shown = settled(program)
            self.assertEqual(icon_differences(shown, expected, width, places["icon"]), [])
        self.for_each_scale(check)

    def test_the_caption_boxes_are_hot_under_the_pointer(self):
        def check(scale, _, program):
            normal, places = reference(scale=scale)
            hot, _ = reference(hot="close", scale=scale)
            (x, y, width, height), _ = settled(program)
            close = places["close"]
            self.assertNotEqual(differences(normal, hot, width, only=close), [])
            px, py = middle(close)
            SERVER.pointer_at(x + px, y + py)
            pointer = SERVER.pointer_image(px, py)

            def hot_shown():
                shown = SERVER.pixels(x, y, width, height)
                return not differences(shown, hot, width, pointer, only=close)
            self.assertTrue(wait_until(hot_shown), "the close box is not hot under the pointer")
        self.for_each_scale(check)


if __name__ == "__main__":
    unittest.main()
