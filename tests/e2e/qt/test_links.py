"""The button's click and the banner's feedback method, end to end: what the stand-in
xdg-open receives, byte for byte, and that the program leaves no child behind."""

import os
import subprocess
import sys
import unittest

from e2e_support import (HOME_PAGE, PROGRAM, ProgramTest, avatar_address, children,
                         click_middle_of, fresh_folder, openings, resident_kib, set_text, text_of,
                         wait_for_children_to_end, wait_for_openings, wait_until)

BANNER_PATH = "/org/tarnwick/Quorvel/Banner"
FEEDBACK = "org.tarnwick.Quorvel.Banner.Feedback"


def bus_name(program):
    return f"org.tarnwick.Quorvel.Pid{program.pid}"


def feedback(program, *arguments):
    """gdbus's answer to a Feedback call, or its error."""
    result = subprocess.run(["gdbus", "call", "--session", "--dest", bus_name(program),
                             "--object-path", BANNER_PATH, "--method", FEEDBACK,
                             "--", *arguments], capture_output=True, text=True, timeout=30)
    return result.stdout.strip() if result.returncode == 0 else "error: " + result.stderr


def zombies_of(program):
    return [pid for pid, state in children(program.pid) if state == "Z"]


class AddressTest(ProgramTest):
    LANES = ("x11", "wayland")

    def setUp(self):
        super().setUp()
        self.program = self.start()
        self.program.x_window()
        self.box, self.button = self.program.box(), self.program.button()

    def test_box_texts_reach_the_browser_unchanged(self):
        cases = [
            ("the first text", None),
            ("emptied box", ""),
            ("blank and letter", "57 3a"),
            ("Chinese characters", "获取42"),
            ("quotes", "\"57319\" 'x' \"\" \""),
            ("ampersands and blanks", "  57 & 319 &&a=b | ^ < >  "),
            ("percent sequences", "%41%20%%25%1%s%n%~dp0%%QUORVEL_UNSET%%"),
            ("full-width letters and a character beyond the first plane", "ＡＢ１😀"),
        ]
        expected = []
        for label, text in cases:
            if text is not None:
                set_text(self.box, text)
            held = text_of(self.box)
            self.assertEqual(held, "57319" if text is None else text, label)
            click_middle_of(self.button)
            expected.append(avatar_address(held))
            # One opening at a time, so that the order of the records is that of the clicks.
            self.assertEqual(wait_for_openings(self.program, len(expected)), expected, label)
        for opening in openings():
            self.assertEqual(opening.parent, self.program.pid, "xdg-open is not its child")
        self.assertTrue(wait_until(lambda: not zombies_of(self.program)),
                        f"zombie children left: {zombies_of(self.program)}")

    def test_two_quick_clicks_open_twice(self):
        click_middle_of(self.button, 2)
        self.assertEqual(wait_for_openings(self.program, 2), [avatar_address("57319")] * 2)
        self.assertTrue(wait_until(lambda: not zombies_of(self.program)))


# Takes the bus name given as its first argument, says so on its standard output and keeps
# it while the process given as its second argument lives.
SQUATTER = """
import os, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
answer = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "RequestName", GLib.Variant("(su)", (sys.argv[1], 4)),
                       GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 10000, None)
assert answer.unpack() == (1,), answer
print("owned", flush=True)
def watch():
    try:
        os.kill(int(sys.argv[2]), 0)
        return True
    except ProcessLookupError:
        loop.quit()
        return False
loop = GLib.MainLoop()
GLib.timeout_add(100, watch)
loop.run()
"""


class FeedbackNameTakenTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_a_name_taken_by_another_process_leaves_the_program_working(self):
        # A process id is known before the program runs in it: a shell has the name of its
        # own taken by another process, then becomes the program.
        wrapper = os.path.join(fresh_folder("squat"), "quorvel")
        with open(wrapper, "w", encoding="utf-8") as script:
            # Started from a subshell that ends at once: no child of the program.
            script.write('#!/bin/sh\n'
                         f'( "{sys.executable}" -c "$SQUATTER" "org.tarnwick.Quorvel.Pid$$" "$$" | '
                         '{ read -r owned; echo "$owned" > "$0.owned"; cat > /dev/null; } & )\n'
                         'while [ ! -s "$0.owned" ]; do sleep 0.02; done\n'
                         f'exec "{PROGRAM}"\n')
        os.chmod(wrapper, 0o755)
        program = self.start(wrapper, env={"SQUATTER": SQUATTER})
        program.x_window()
        # The name stays the other's, without the method; the program runs on, and its
        # button works.
        self.assertTrue(feedback(program, "7", "9").startswith("error:"))
        click_middle_of(program.button())
        self.assertEqual(wait_for_openings(program, 1), [avatar_address("57319")])
        self.assertTrue(program.running())


class FeedbackTest(ProgramTest):
    LANES = ("x11", "wayland")

    def test_feedback_is_answered_zero_and_opens_the_home_page(self):
        program = self.start()
        program.x_window()
        cases = [
            ("7 and 9", ["7", "9"], "(0,)"),
            ("the extremes", ["-2147483648", "2147483647"], "(0,)"),
        ]
        for count, (label, arguments, answer) in enumerate(cases, 1):
            self.assertEqual(feedback(program, *arguments), answer, label)
            self.assertEqual(wait_for_openings(program, count), [HOME_PAGE.encode()] * count,
                             label)
        # Arguments of the wrong type are refused by the bus layer and open nothing.
        self.assertTrue(feedback(program, "'seven'", "9").startswith("error:"))
        self.assertEqual(wait_for_openings(program, 2), [HOME_PAGE.encode()] * 2)
        self.assertTrue(wait_until(lambda: not zombies_of(program)))
        self.assertTrue(program.running())


class FeedbackMemoryTest(ProgramTest):
    def test_many_requests_leave_the_memory_flat(self):
        program = self.start()
        program.x_window()
        # Another process on the bus, calling one request after another.
        caller = """
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
for _ in range(int(sys.argv[2])):
    answer = bus.call_sync(sys.argv[1], "%s", "org.tarnwick.Quorvel.Banner", "Feedback",
                           GLib.Variant("(ii)", (7, 9)), GLib.VariantType("(i)"),
                           Gio.DBusCallFlags.NONE, 10000, None)
    assert answer.unpack() == (0,), answer
""" % BANNER_PATH

        def calls(count):
            subprocess.run(["/usr/bin/python3", "-c", caller, bus_name(program), str(count)],
                           check=True, timeout=120)
            self.assertTrue(wait_for_children_to_end(program))
        calls(200)  # first uses grow caches of Qt and the C library
        before = resident_kib(program.pid)
        calls(2000)
        after = resident_kib(program.pid)
        self.assertEqual(len(openings()), 2200)
        print(f"resident memory: {before} KiB before 2000 requests, {after} KiB after")
        # 2000 requests losing 256 bytes each would show as 500 KiB.
        self.assertLess(after - before, 400)
        self.assertTrue(wait_until(lambda: not zombies_of(program)))


if __name__ == "__main__":
    unittest.main()
