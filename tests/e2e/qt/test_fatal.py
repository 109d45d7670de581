"""The fatal-error box as the user sees it, and the process ending with status 255 after
it: the test build refuses one allocation inside a handler, as the environment says; and
without a display server to reach, the box's text on the standard error and status 255."""

import os
import re
import subprocess
import unittest

import pyatspi

from e2e_support import (FATAL_EXIT_STATUS, PROGRAM, TEST_BUILDS, WAYLAND, ProgramTest,
                         click_middle_of, fresh_folder, x_property)
from test_links import BANNER_PATH, FEEDBACK, bus_name

MESSAGE = re.compile(r"A run-time error has occurred\.\n\nAllocating [1-9][0-9]* bytes failed\.")


def click_the_button(program):
    click_middle_of(program.button())


def ask_for_feedback(program):
    # Its answer never comes: the box holds the handler until the process ends.
    caller = subprocess.Popen(["gdbus", "call", "--session", "--dest", bus_name(program),
                               "--object-path", BANNER_PATH, "--method", FEEDBACK, "7", "9"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return caller


class FatalErrorTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_refused_allocation_shows_the_box_then_ends_with_255(self):
        cases = [("click:1", click_the_button), ("feedback:1", ask_for_feedback)]
        for setting, trigger in cases:
            with self.subTest(setting):
                program = self.start(os.path.join(TEST_BUILDS, "quorvel_refusing"),
                                     env={"QUORVEL_TEST_REFUSE": setting})
                program.x_window()
                started = trigger(program)
                if started is not None:
                    self.addCleanup(started.wait)
                    self.addCleanup(started.kill)
                alert = program.find("Error", pyatspi.ROLE_ALERT)
                texts = [c.name for c in alert if c.getRole() == pyatspi.ROLE_LABEL]
                self.assertEqual(len(texts), 1, texts)
                self.assertRegex(texts[0], MESSAGE)
                self.assertEqual(len(texts[0]), MESSAGE.match(texts[0]).end(), texts[0])
                buttons = pyatspi.findAllDescendants(
                    alert, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
                self.assertEqual([b.name for b in buttons], ["OK"])
                self.assertTrue([c for c in alert if c.getRole() == pyatspi.ROLE_IMAGE],
                                "the box shows no icon")
                window = program.x_window("Error")  # on Wayland, found by that title
                if not WAYLAND:
                    self.assertEqual(x_property(window, "_NET_WM_NAME"),
                                     '_NET_WM_NAME(UTF8_STRING) = "Error"')
                click_middle_of(buttons[0])
                self.assertEqual(program.wait_exit(), FATAL_EXIT_STATUS)


class NoDisplayTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_without_a_display_server_the_text_goes_to_the_standard_error(self):
        missing = os.path.join(fresh_folder("nothing"), "wayland-0")
        cases = [
            ("neither named", {}),
            ("a compositor named that does not answer", {"WAYLAND_DISPLAY": missing}),
            ("a Wayland session without its compositor",
             {"WAYLAND_DISPLAY": missing, "XDG_SESSION_TYPE": "wayland"}),
        ]
        for label, settings in cases:
            with self.subTest(label):
                env = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
                env.update(settings)
                result = subprocess.run([PROGRAM], env=env, capture_output=True, timeout=30,
                                        cwd=fresh_folder("run"))
                self.assertEqual(result.returncode, FATAL_EXIT_STATUS)
                self.assertTrue(result.stderr.endswith(
                    b"\nA run-time error has occurred.\n\nLoading the start-up window failed.\n"),
                    result.stderr)


if __name__ == "__main__":
    unittest.main()
