"""What an input method meets in the number box (a test build that plays one): hints
asking for numbers without prediction, a preedit left alone, and a commit that passes the
box's filter character by character."""

import os
import unittest

from e2e_support import TEST_BUILDS, ProgramTest, fresh_folder, wait_until

# Qt::InputMethodHint values, as the toolkit hands them to the platform's input method.
PREFER_NUMBERS = 0x8
NO_PREDICTIVE_TEXT = 0x40
DIGITS_ONLY = 0x10000
FORMATTED_NUMBERS_ONLY = 0x20000


class InputMethodTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_hints_preedit_and_a_filtered_commit(self):
        report = os.path.join(fresh_folder("input-method"), "report")
        self.start(os.path.join(TEST_BUILDS, "quorvel_input_method"),
                   env={"QUORVEL_TEST_INPUT_METHOD_REPORT": report})

        def lines():
            if not os.path.exists(report):
                return None
            with open(report, encoding="utf-8") as file:
                found = dict(line.rstrip("\n").split(" ", 1) for line in file if " " in line)
            return found if "commit" in found else None
        found = wait_until(lines)
        self.assertIsNotNone(found, "the test build wrote no report")
        hints = int(found["hints"])
        self.assertEqual(hints & (PREFER_NUMBERS | NO_PREDICTIVE_TEXT),
                         PREFER_NUMBERS | NO_PREDICTIVE_TEXT, hex(hints))
        # Either would refuse the hyphen-minus that the filter lets through.
        self.assertEqual(hints & (DIGITS_ONLY | FORMATTED_NUMBERS_ONLY), 0, hex(hints))
        # What is being composed is not the box's text; the commit keeps only the ASCII digit
        # and the hyphen-minus, at the caret before the initial text.
        self.assertEqual(found["preedit"], "57319")
        self.assertEqual(found["commit"], "1-57319")


if __name__ == "__main__":
    unittest.main()
