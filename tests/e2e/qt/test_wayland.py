"""The window on a Wayland compositor (the session's sway): the skin's shape through the
window's alpha, the same pixels as the X11 window inside it and the compositor's background
outside it, its input region the same shape; moving, which only the compositor
can do; minimising, which sway does not do, seen as the request on the wire; and no full
screen."""

import os
import re
import unittest

from e2e_support import (OPENED, OUTER, SCREEN, TITLE, ProgramTest, button_down, button_up,
                         click_middle_of, focused, geometry, key, openings, opens_a_menu,
                         pointer_at, request_close, run, screen_pixels, sway, sway_window,
                         wait_for_openings, wait_until)
from test_skin import cut_corners, differences, reference
from test_skin_pixels import Screen, text_runs


def x11_program(test, screen):
    """The program on the X screen given, its window focused; its window's place there."""
    program = test.start(env={"DISPLAY": screen.display, "QT_QPA_PLATFORM": "xcb"})
    env = screen.env()
    ids = wait_until(lambda: run("xdotool", "search", "--onlyvisible", "--pid",
                                 str(program.pid), "--name", f"^{TITLE}$", check=False,
                                 env=env).split())
    test.assertTrue(ids, "no window on the X screen")
    run("xdotool", "mousemove", "0", "0", env=env)
    run("xdotool", "windowfocus", "--sync", ids[0], env=env)
    test.assertTrue(wait_until(lambda: focused(program.box())))
    out = run("xwininfo", "-id", ids[0], env=env)
    x = int(out.split("Absolute upper-left X:")[1].split()[0])
    y = int(out.split("Absolute upper-left Y:")[1].split()[0])
    return x, y


class WaylandWindowTest(ProgramTest):
    LANES = ("wayland",)

    def setUp(self):
        super().setUp()
        pointer_at(0, 0)  # nothing of the window starts hot
        self.program = self.start_focused()
        self.window = self.program.xid

    def place(self):
        return geometry(self.window)[:2]

    def test_the_x11_windows_pixels_inside_the_shape_and_the_background_outside(self):
        _, places = reference()
        corners = cut_corners(places)
        self.assertGreater(len(corners), 4, "skin 9 has rounded corners")
        screen = Screen(None)
        self.addCleanup(screen.stop)
        x11_place = x11_program(self, screen)
        x, y, width, height = geometry(self.window)
        self.assertEqual((width, height), OUTER)
        # The compositor's background, beside the window and far from it.
        background = screen_pixels(x - 1, y, 1, 1)[0]
        self.assertEqual(screen_pixels(SCREEN[0] - 5, SCREEN[1] - 5, 1, 1)[0], background)
        leave_out = list(text_runs(places).values()) + corners
        last = {}

        def alike():
            shown = screen_pixels(x, y, width, height)
            x11 = screen_pixels(*x11_place, width, height, env=screen.env())
            last["wrong"] = differences(shown, x11, width, leave_out)
            last["shown"], last["x11"] = shown, x11
            return not last["wrong"]
        wait_until(alike)
        wrong = last["wrong"]
        self.assertEqual(wrong[:20], [], f"{len(wrong)} pixels differ from the X11 window's")
        shown = last["shown"]
        outside = {shown[r[1] * width + c] for r in corners for c in range(r[0], r[2])}
        self.assertEqual(outside, {background}, "the pixels outside the shape")
        # And the first pixel inside each cut row is the window's, not the background.
        self.assertNotIn(background, [shown[r[1] * width + r[2]] for r in corners[::2]])

    def test_the_caption_drags_the_window(self):
        x, y = self.place()
        pointer_at(x + 150, y + 10)
        button_down()
        self.addCleanup(button_up)
        # The compositor takes the move from where the pointer is when the program has seen
        # the press: the pointer goes on in small steps until the window follows.
        px, py = x + 150, y + 10
        for _ in range(50):
            px, py = px + 2, py + 1
            pointer_at(px, py)
            if wait_until(lambda: self.place() != (x, y), timeout=0.2):
                break
        else:
            self.fail("the window never followed the pointer")
        wx, wy = self.place()
        pointer_at(px + 50, py + 30)
        self.assertTrue(wait_until(lambda: self.place() == (wx + 50, wy + 30)),
                        (self.place(), (wx, wy)))

    def test_the_menus_move_leaves_the_keys_to_the_window(self):
        # sway takes an interactive move only while a button is held for it, which the
        # menu's Move never has: the window stays, and the keys are not held back for it.
        x, y = self.place()
        self.assertTrue(opens_a_menu(lambda: key("alt+space"), x + 3, y + 22), "no menu")
        key("m")
        key("Tab")
        self.assertTrue(wait_until(lambda: focused(self.program.button())),
                        "the key after Move did not reach the window")
        self.assertEqual(self.place(), (x, y))
        self.assertTrue(self.program.running())

    def test_the_input_region_is_the_shape(self):
        # So clicks outside the shape go to what lies behind where the compositor looks
        # for the surface under the pointer through input regions; sway gives a click inside
        # a floating window's rectangle to that window whatever its region says, so here the
        # region is read from the request on the wire, in the client library's protocol log.
        _, places = reference()
        corners = cut_corners(places)
        log = os.path.join(self.program.folder, "wayland.log")
        with open(log, "w") as out:
            program = self.start(env={"WAYLAND_DEBUG": "client"}, stderr=out)
        program.x_window()
        with open(log, errors="replace") as text:
            lines = text.read().split("\n")
        regions = {}
        inputs = []
        for line in lines:
            added = re.search(r"-> wl_region@(\d+)\.add\((-?\d+), (-?\d+), (\d+), (\d+)\)", line)
            if added:
                regions.setdefault(added.group(1), []).append(
                    tuple(int(v) for v in added.groups()[1:]))
            chosen = re.search(r"-> wl_surface@\d+\.set_input_region\(wl_region@(\d+)\)", line)
            if chosen:
                inputs.append(regions.pop(chosen.group(1), []))
        self.assertEqual(len(inputs), 1, "one input region, set once")
        covered = {(x, y) for left, top, w, h in inputs[0]
                   for y in range(top, top + h) for x in range(left, left + w)}
        cut = {(x, y) for r in corners for y in range(r[1], r[3]) for x in range(r[0], r[2])}
        whole = {(x, y) for y in range(OUTER[1]) for x in range(OUTER[0])}
        self.assertEqual(covered, whole - cut)

    def test_minimising_asks_the_compositor(self):
        # sway has no minimised state: what can be seen is the toplevel's request, in the
        # protocol log of the client library.
        _, places = reference()
        log = os.path.join(self.program.folder, "wayland.log")
        # Alone on the screen: a click must not land on another window where this one is.
        self.program.stop()

        def minimise_box(program):
            x, y = geometry(program.xid)[:2]
            rect = places["min"]
            pointer_at(x + (rect[0] + rect[2]) // 2, y + (rect[1] + rect[3]) // 2)
            button_down()
            button_up()

        def menu_entry(program):
            x, y = geometry(program.xid)[:2]
            self.assertTrue(opens_a_menu(lambda: key("alt+space"), x + 3, y + 22))
            key("n")
        for label, minimise in (("the box", minimise_box), ("the menu", menu_entry)):
            with self.subTest(label):
                with open(log, "w") as out:
                    program = self.start(env={"WAYLAND_DEBUG": "client"}, stderr=out)
                program.xid = program.x_window()
                self.assertTrue(wait_until(lambda: focused(program.box())))
                minimise(program)

                def asked():
                    with open(log, errors="replace") as text:
                        return "set_minimized()" in text.read()
                self.assertTrue(wait_until(asked), "no minimise request")
                self.assertTrue(program.running())
                program.stop()

    def test_no_egl_for_frames_unless_the_user_asks_and_the_opener_inherits_nothing(self):
        # The program tells the toolkit it draws no window frames, which spares setting up
        # EGL, only when the user has not chosen, and only until its window is up.
        name = b"QT_WAYLAND_DISABLE_WINDOWDECORATION"
        self.program.stop()  # alone on the screen, as above
        cases = [("not set", None, False), ("set to 0", "0", True), ("set to 1", "1", False)]
        for label, value, egl in cases:
            with self.subTest(label):
                env = {} if value is None else {name.decode(): value}
                program = self.start(env=env)
                program.x_window()
                # Qt's EGL buffer plugin, and the EGL driver it starts.
                with open(f"/proc/{program.pid}/maps") as maps:
                    mapped = maps.read()
                self.assertEqual("wayland-graphics-integration-client" in mapped, egl)
                self.assertEqual("libEGL_mesa" in mapped, egl)
                for record in os.listdir(OPENED):
                    os.remove(os.path.join(OPENED, record))
                click_middle_of(program.button())
                self.assertEqual(len(wait_for_openings(program, 1)), 1)
                self.assertEqual(openings()[0].environ.get(name),
                                 None if value is None else value.encode())
                program.stop()

    def test_a_forced_full_screen_is_undone(self):
        place = geometry(self.window)
        self.assertTrue(sway(f"[con_id={self.window}] fullscreen enable"))

        def back():
            node = sway_window(con_id=self.window)
            return node["fullscreen_mode"] == 0 and geometry(self.window) == place
        self.assertTrue(wait_until(back), sway_window(con_id=self.window))
        self.assertTrue(self.program.running())

    def test_a_close_ends_the_process_with_the_window_still_up(self):
        # Hiding the window on the way out can meet a frame still in flight, which the
        # toolkit's plugin may then free twice (an abort), and closing its connection can
        # hang: the program takes down neither, the compositor takes both when the
        # process ends. Seen in the client library's protocol log.
        log = os.path.join(self.program.folder, "wayland.log")
        self.program.stop()  # alone on the screen, as above
        cases = [("the compositor's close request", lambda program: request_close(program.xid)),
                 ("Escape", lambda program: key("Escape"))]
        for label, close in cases:
            with self.subTest(label):
                with open(log, "w") as out:
                    program = self.start_focused(env={"WAYLAND_DEBUG": "client"}, stderr=out)
                close(program)
                self.assertEqual(program.wait_exit(), 0)
                with open(log, errors="replace") as text:
                    requests = text.read()
                self.assertIn("-> wl_surface@", requests)
                # Neither the window nor the connection's globals are taken down.
                self.assertEqual(re.findall(r"-> ((?:xdg_toplevel|xdg_surface|xdg_wm_base)@"
                                            r"\d+\.destroy)\(\)", requests), [])


if __name__ == "__main__":
    unittest.main()
