"""The start signal end to end: this test plays the other program, which makes the shared
memory object with known bytes and reads them after the program, started under a given
file name, has come and gone."""

import fcntl
import os
import unittest

from e2e_support import ProgramTest, helper, request_close, run

SIGNAL_OBJECT = "/Ｚｉｒｉｚ－ＡＤ"
ASCII_OBJECT = "/Ziriz-AD"  # the same name in plain letters, which the program never opens
# The object's name is the machine's, not the session's: one test at a time uses it, also
# across test runs.
LOCK = "/tmp/quorvel-e2e-start-signal.lock"


def known_bytes(size):
    return bytes((0x11 + i) & 0xFF for i in range(size))


def signalled(size):
    return bytes(min(size, 3)) + known_bytes(size)[3:]


def shm_bytes(name):
    lines = run(helper("shm_peer"), "dump", name).split("\n")
    size = int(lines[0].split()[1])
    content = bytes.fromhex(lines[1])
    assert len(content) == size
    return content


class StartSignalTest(ProgramTest):
    LANES = ("x11", "wayland")

    def setUp(self):
        super().setUp()
        lock = open(LOCK, "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)
        for name in (SIGNAL_OBJECT, ASCII_OBJECT):
            run(helper("shm_peer"), "unlink", name)
            self.addCleanup(run, helper("shm_peer"), "unlink", name)

    def run_until_window(self, name):
        """Starts the program under the file name, waits for its window, closes it."""
        program = self.start(name=name)
        request_close(program.x_window())
        self.assertEqual(program.wait_exit(), 0, name)

    def make(self, name, size):
        run(helper("shm_peer"), "create", name, str(size))
        self.assertEqual(shm_bytes(name), known_bytes(size))

    def test_names_ending_in_tmp_zero_the_first_three_bytes(self):
        cases = [
            ("x.tmp", True), ("X.TMP", True), ("setup.Tmp", True), (".tmp", True),
            ("安装程序.tMp", True),
            ("x.exe", False), ("x.tmp.exe", False), ("tmp", False), ("x.tmp ", False),
            ("x_tmp", False), ("quorvel", False),
        ]
        for name, signals in cases:
            with self.subTest(name):
                for shm in (SIGNAL_OBJECT, ASCII_OBJECT):
                    run(helper("shm_peer"), "unlink", shm)
                    self.make(shm, 4096)
                self.run_until_window(name)
                self.assertEqual(shm_bytes(SIGNAL_OBJECT),
                                 signalled(4096) if signals else known_bytes(4096))
                self.assertEqual(shm_bytes(ASCII_OBJECT), known_bytes(4096))

    def test_short_objects_take_what_they_hold(self):
        for size in (0, 1, 2, 3, 4):
            with self.subTest(size=size):
                run(helper("shm_peer"), "unlink", SIGNAL_OBJECT)
                self.make(SIGNAL_OBJECT, size)
                self.run_until_window("setup.tmp")
                self.assertEqual(shm_bytes(SIGNAL_OBJECT), signalled(size))

    def test_without_the_object_nothing_is_made(self):
        before = sorted(os.listdir("/dev/shm"))
        self.run_until_window(".tmp")
        self.assertEqual(sorted(os.listdir("/dev/shm")), before)


if __name__ == "__main__":
    unittest.main()
