"""Started as a desktop starts it from its entry: the entry asks for launch feedback, the
feedback ends when the window appears, and what the program starts (the browser's opener)
inherits neither the launch's start-up id nor its activation token."""

import os
import select
import shlex
import subprocess
import unittest

from e2e_support import (ProgramTest, avatar_address, helper, openings, wait_for_openings,
                         wait_until)

ENTRY = os.environ.get("QUORVEL_DESKTOP_ENTRY", "")
STARTUP_ID = "quorvel-e2e-launch_TIME0"
TOKEN = "quorvel-e2e-activation-token"
LAUNCH_VARIABLES = ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN")


def entry_fields():
    """The keys of the entry's [Desktop Entry] group."""
    fields, in_group = {}, False
    with open(ENTRY, encoding="utf-8") as entry:
        for line in entry:
            line = line.strip()
            if line.startswith("["):
                in_group = line == "[Desktop Entry]"
            elif in_group and "=" in line and not line.startswith("#"):
                name, value = line.split("=", 1)
                fields[name] = value
    return fields


class StartupWatch:
    """The start-up notification messages the root window receives, from now on."""

    def __init__(self, test):
        self.process = subprocess.Popen([helper("startup_watch")], stdout=subprocess.PIPE,
                                        text=True)
        test.addCleanup(self.process.wait)
        test.addCleanup(self.process.kill)
        self.messages = []
        test.assertEqual(self._line(10.0), "ready", "the watch did not start")

    def _line(self, timeout):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        return self.process.stdout.readline().rstrip("\n") if ready else None

    def wait_for(self, wanted, timeout=10.0):
        """True once a message that is the wanted one has arrived."""
        def arrived():
            line = self._line(0.02)
            if line is not None:
                self.messages.append(line)
            return wanted in self.messages
        return bool(wait_until(arrived, timeout))


class EntryLaunchTest(ProgramTest):
    """A test that starts the program from its desktop entry."""

    def launch(self):
        """Runs the entry's Exec line as a desktop does: with a start-up id and an
        activation token when the entry asks for launch feedback."""
        fields = entry_fields()
        command = [word for word in shlex.split(fields["Exec"]) if not word.startswith("%")]
        env = {}
        if fields.get("StartupNotify") == "true":
            env = {"DESKTOP_STARTUP_ID": STARTUP_ID, "XDG_ACTIVATION_TOKEN": TOKEN}
        return self.start(env=env, command=command)


class LaunchTest(EntryLaunchTest):
    LANES = ("x11", "wayland")

    def test_the_opener_inherits_neither_the_id_nor_the_token(self):
        program = self.launch()
        program.button().queryAction().doAction(0)
        self.assertEqual(wait_for_openings(program, 1), [avatar_address("57319")])
        inherited = openings()[0].environ
        self.assertIn(b"PATH", inherited)
        self.assertEqual([name for name in LAUNCH_VARIABLES if name.encode() in inherited], [])


class X11LaunchFeedbackTest(EntryLaunchTest):
    """The start-up notification is X11's (Wayland's is the activation token)."""
    LANES = ("x11",)

    def test_the_launch_feedback_ends_when_the_window_appears(self):
        watch = StartupWatch(self)
        program = self.launch()
        program.x_window()
        self.assertTrue(watch.wait_for(f"remove: ID={STARTUP_ID}"),
                        f"no end of the launch feedback; messages: {watch.messages}")


if __name__ == "__main__":
    unittest.main()
