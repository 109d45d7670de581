"""The window under a window manager (openbox, started by the test): what the manager
allows, the frame's place, the closing paths that only a manager offers, and the focus
coming back when the window is restored."""

import os
import subprocess
import unittest

import pyatspi

from e2e_support import (OUTER, SCREEN, ProgramTest, avatar_address, focused, geometry,
                         helper, key, run, visible_top_level_windows, wait_for_openings,
                         wait_until, x_property)

HERE = os.path.dirname(os.path.abspath(__file__))


def manager_runs():
    """The root names a check window, and that window (gone with an earlier manager) is
    openbox's."""
    check = x_property("root", "_NET_SUPPORTING_WM_CHECK")
    if not check or "window id" not in check:
        return False
    window = check.split()[-1]
    name = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME"], capture_output=True,
                          text=True, timeout=30).stdout
    return '"Openbox"' in name


def manager_state(program):
    """Whether the window is framed, the manager's active window, and the X input focus."""
    framed = x_property(program.xid, "_NET_FRAME_EXTENTS") is not None
    active = f"0x{program.xid:x}" in (x_property("root", "_NET_ACTIVE_WINDOW") or "")
    focus = run("xdotool", "getwindowfocus", check=False).strip() == str(program.xid)
    return framed, active, focus


class ManagedProgramTest(ProgramTest):
    """A test with openbox running on its screen, started here."""

    def setUp(self):
        super().setUp()
        manager = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "openbox-rc.xml")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(manager.wait)
        self.addCleanup(manager.terminate)
        self.assertTrue(wait_until(manager_runs), "openbox did not start")

    def start_managed(self):
        """Starts the program and waits for the manager to have framed its window and made
        it active, and for the toolkit to have the window active with the box focused."""
        program = self.start()
        program.xid = program.x_window()
        self.assertTrue(wait_until(lambda: manager_state(program) == (True, True, True)),
                        f"the window is not framed and active: {manager_state(program)}")
        window = program.window()
        self.assertTrue(wait_until(
            lambda: window.getState().contains(pyatspi.STATE_ACTIVE) and focused(program.box())))
        return program


class WindowManagerTest(ManagedProgramTest):
    def test_allowed_actions_and_the_frames_place(self):
        program = self.start_managed()
        actions = x_property(program.xid, "_NET_WM_ALLOWED_ACTIONS")
        for allowed in ("MINIMIZE", "CLOSE", "MOVE"):
            self.assertIn(f"_NET_WM_ACTION_{allowed},", actions + ",")
        for refused in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
            self.assertNotIn(f"_NET_WM_ACTION_{refused},", actions + ",")
        x, y, width, height = geometry(program.xid)
        self.assertEqual((width, height), OUTER)
        # The skin draws the frame: the manager adds none.
        extents = x_property(program.xid, "_NET_FRAME_EXTENTS").split("=")[1]
        self.assertEqual([int(v) for v in extents.split(",")], [0, 0, 0, 0])
        self.assertEqual((x, y), ((SCREEN[0] - 373) // 2, (SCREEN[1] - 174) // 2))

    def test_closing_through_the_manager_ends_with_zero(self):
        def alt_f4(program):
            key("alt+F4")

        def window_menu(program):
            shown = visible_top_level_windows()
            key("alt+space")
            self.assertTrue(wait_until(lambda: visible_top_level_windows() > shown),
                            "the window menu did not open")
            key("c")  # its Close entry

        def close_request(program):
            run(helper("wm_delete"), str(program.xid))

        for label, close in [("Alt+F4", alt_f4), ("the window menu", window_menu),
                             ("the close request", close_request)]:
            with self.subTest(label):
                program = self.start_managed()
                close(program)
                status = program.wait_exit()
                if status is None:
                    self.fail(f"it runs on; framed, active, focused: {manager_state(program)}")
                self.assertEqual(status, 0)

    def test_the_focus_comes_back_after_minimising(self):
        program = self.start_managed()
        window, button = program.window(), program.button()

        def active():
            return window.getState().contains(pyatspi.STATE_ACTIVE)
        key("Tab")
        self.assertTrue(wait_until(lambda: focused(button)))
        run("xdotool", "windowminimize", "--sync", str(program.xid))
        self.assertTrue(wait_until(lambda: "Iconic" in x_property(program.xid, "WM_STATE")))
        self.assertTrue(wait_until(lambda: not active()), "the toolkit did not see it go")
        run("xdotool", "windowactivate", "--sync", str(program.xid))
        self.assertTrue(wait_until(lambda: "Normal" in x_property(program.xid, "WM_STATE")))
        # Once the toolkit has the window active again, it has placed the focus.
        self.assertTrue(wait_until(active))
        self.assertTrue(focused(button), "the button lost the focus")
        self.assertFalse(focused(program.box()))
        # And the keys go there: Space clicks the button.
        key("space", "shift+Tab")
        self.assertTrue(wait_until(lambda: focused(program.box())))
        self.assertEqual(wait_for_openings(program, 1), [avatar_address("57319")])

if __name__ == "__main__":
    unittest.main()
