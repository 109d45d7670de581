"""The window as a screen reader meets it through AT-SPI: a frame named by its title, the
banner named and described, the caption's boxes as push buttons pressed through their
actions, and the window menu from the keys that desktops leave to the program."""

import unittest

import pyatspi

from e2e_support import (CLIENT, TITLE, ProgramTest, extents, key, opens_a_menu, wait_until,
                         x_property)
from test_window_manager import ManagedProgramTest

CAPTION_BUTTONS = ("Minimise", "Close")


def press(accessible):
    """Does the accessible's press action, as a screen reader's command does."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise AssertionError(f"{accessible.name!r} offers no press action: {names}")
    action.doAction(names.index("Press"))


class AccessibilityTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_the_frame_and_the_banner(self):
        program = self.start()
        window = program.window()
        self.assertEqual(window.getRole(), pyatspi.ROLE_FRAME, window.getRoleName())
        self.assertEqual(window.name, TITLE)
        banner = program.find("Tarnwick")
        self.assertEqual(banner.description,
                         "The maker's banner, a link to the maker's home page that a click "
                         "does not open")

    def test_the_caption_buttons_lie_on_the_caption(self):
        program = self.start()
        x, y, width, _ = extents(program.window())
        for name in CAPTION_BUTTONS:
            with self.subTest(name):
                button = program.find(name, pyatspi.ROLE_PUSH_BUTTON)
                bx, by, bw, bh = extents(button)
                # In the caption band's right half, above the client area.
                self.assertTrue(x + width // 2 <= bx and bx + bw <= x + width, (bx, bw, x, width))
                self.assertTrue(y <= by and by + bh <= y + CLIENT[1], (by, bh, y))

    def test_close_pressed_through_its_action_ends_with_zero(self):
        program = self.start()
        program.x_window()
        press(program.find("Close", pyatspi.ROLE_PUSH_BUTTON))
        self.assertEqual(program.wait_exit(), 0)


class WindowMenuKeysTest(ProgramTest):
    """The keys that desktops which keep Alt+Space for themselves leave to the program."""
    LANES = ("x11", "wayland")

    def test_the_window_menu_opens_from_the_menu_key_and_shift_f10(self):
        for keys in ("Menu", "shift+F10"):
            with self.subTest(keys):
                program = self.start_focused()
                try:
                    x, y, _, _ = extents(program.window())
                    # Where the menu opens: at the client area's top-left corner.
                    self.assertTrue(opens_a_menu(lambda: key(keys), x + CLIENT[0], y + CLIENT[1]),
                                    "no menu opened")
                    key("c")  # the window menu's Close; the box's own menu has no such entry
                    self.assertEqual(program.wait_exit(), 0, "it was not the window menu")
                finally:
                    program.stop()


class ManagedAccessibilityTest(ManagedProgramTest):
    def test_minimise_pressed_through_its_action(self):
        program = self.start_managed()
        press(program.find("Minimise", pyatspi.ROLE_PUSH_BUTTON))
        self.assertTrue(wait_until(lambda: "Iconic" in (x_property(program.xid, "WM_STATE") or "")),
                        x_property(program.xid, "WM_STATE"))


if __name__ == "__main__":
    unittest.main()
