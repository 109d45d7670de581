"""The keyboard as a user meets it, with real input, on X11 and on Wayland: where the
focus starts and goes, the keys that do nothing, every way of closing, the number
box's filter and pasting."""

import unittest

from e2e_support import (ProgramTest, avatar_address, click_at, extents, focused, geometry,
                         hold_in_clipboard, key, opens_a_menu, request_close, set_text, text_of,
                         type_text, wait_for_openings, wait_until)
from test_skin import reference



def caret_and_selections(box):
    text = box.queryText()
    return text.caretOffset, text.getNSelections()


class FocusTest(ProgramTest):
    LANES = ("x11", "wayland")

    def setUp(self):
        super().setUp()
        self.program = self.start_focused()
        self.box, self.button = self.program.box(), self.program.button()

    def wait_focus(self, element):
        return wait_until(lambda: focused(element))

    def test_focus_starts_in_the_box_with_the_caret_before_the_text(self):
        self.assertEqual(caret_and_selections(self.box), (0, 0))
        self.assertFalse(focused(self.button))

    def test_tab_and_shift_tab_cycle_and_keep_the_caret(self):
        key("Right", "Right")
        self.assertTrue(wait_until(lambda: caret_and_selections(self.box) == (2, 0)))
        steps = [
            ("Tab", "Tab", self.button),
            ("Tab again", "Tab", self.box),
            ("Shift+Tab", "shift+Tab", self.button),
            ("Shift+Tab again", "shift+Tab", self.box),
        ]
        for label, pressed, expected in steps:
            key(pressed)
            self.assertTrue(self.wait_focus(expected), f"{label}: the focus is elsewhere")
            other = self.box if expected is self.button else self.button
            self.assertFalse(focused(other), label)
        # Coming back into the box selects nothing and leaves the caret where it was.
        self.assertEqual(caret_and_selections(self.box), (2, 0))
        self.assertEqual(text_of(self.box), "57319")

    def test_enter_and_f1_do_nothing(self):
        key("Return", "F1")
        type_text("8")  # keys are handled in order: once the 8 is in, so are the others
        self.assertTrue(wait_until(lambda: text_of(self.box) == "857319"), text_of(self.box))
        key("Tab")
        self.assertTrue(self.wait_focus(self.button))
        key("Return", "KP_Enter", "F1", "shift+Tab")
        self.assertTrue(self.wait_focus(self.box))
        self.assertEqual(wait_for_openings(self.program, 0), [])
        self.assertTrue(self.program.running())
        self.assertEqual(self.program.app().childCount, 1, "another window appeared")
        self.assertEqual(text_of(self.box), "857319")

    def test_space_on_the_button_clicks_once(self):
        key("Tab")
        self.assertTrue(self.wait_focus(self.button))
        key("space", "shift+Tab")
        self.assertTrue(self.wait_focus(self.box))
        self.assertEqual(wait_for_openings(self.program, 1), [avatar_address("57319")])

    def test_escape_closes_with_zero_from_either_element(self):
        key("Escape")
        self.assertEqual(self.program.wait_exit(), 0)
        program = self.start_focused()
        key("Tab")
        self.assertTrue(wait_until(lambda: focused(program.button())))
        key("Escape")
        self.assertEqual(program.wait_exit(), 0)


class CloseTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_each_way_of_closing_ends_with_zero(self):
        # Escape is FocusTest's, from either element.
        _, places = reference()

        def close_box(program):
            x, y = geometry(program.xid)[:2]
            rect = places["close"]
            click_at(x + (rect[0] + rect[2]) // 2, y + (rect[1] + rect[3]) // 2)
        cases = [("the close request of a window manager or compositor",
                  lambda program: request_close(program.xid)),
                 ("Alt+F4", lambda program: key("alt+F4")),
                 ("the caption's close box", close_box)]
        for label, close in cases:
            with self.subTest(label):
                program = self.start_focused()
                close(program)
                self.assertEqual(program.wait_exit(), 0)


class FilterTest(ProgramTest):
    LANES = ("x11", "wayland")

    def setUp(self):
        super().setUp()
        self.program = self.start_focused()
        self.box = self.program.box()

    def test_typed_characters_are_filtered(self):
        set_text(self.box, "")
        self.assertEqual(text_of(self.box), "")
        # Each step ends with a character or key that changes the text, so that once the
        # text is as expected, every key before it has been handled.
        steps = [
            ("digits and a letter", ["12a3"], "123"),
            ("hyphen-minus at the end, a letter and a blank between", ["-x -"], "123--"),
            ("hyphen-minus at the start", [("Home",), "-"], "-123--"),
            ("hyphen-minus in the middle", [("Right",), "-"], "-1-23--"),
            ("Backspace passes", [("BackSpace",)], "-123--"),
            ("other characters, typed slowly", [("End",), "５é+ ", "4"], "-123--4"),
            ("Enter and F1 in the box", [("Return", "F1"), "5"], "-123--45"),
        ]
        for label, actions, expected in steps:
            for action in actions:
                if isinstance(action, tuple):
                    key(*action)
                else:
                    type_text(action, 12 if action.isascii() else 80)
            self.assertTrue(wait_until(lambda: text_of(self.box) == expected),
                            f"{label}: the box holds {text_of(self.box)!r}")
        self.assertTrue(focused(self.box))

    def test_pasted_text_passes_unfiltered(self):
        hold_in_clipboard(self, "abc")
        set_text(self.box, "")

        def context_menu():
            x, y, width, height = extents(self.box)
            at = (x + width - 4, y + height // 2)
            self.assertTrue(opens_a_menu(lambda: click_at(*at, button=3), *at),
                            "no context menu")
            key("p")  # its Paste entry
        for label, paste, expected in [("Ctrl+V", lambda: key("ctrl+v"), "abc"),
                                       ("Shift+Insert", lambda: key("shift+Insert"), "abcabc"),
                                       ("the context menu", context_menu, "abcabcabc")]:
            paste()
            self.assertTrue(wait_until(lambda: text_of(self.box) == expected),
                            f"{label}: the box holds {text_of(self.box)!r}")


if __name__ == "__main__":
    unittest.main()
