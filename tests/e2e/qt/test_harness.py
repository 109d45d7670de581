"""The tests' own tools, checked before they are trusted: the stand-in xdg-open keeps the
exact bytes of its arguments, and the shared memory peer makes and shows its object."""

import os
import subprocess
import unittest

from e2e_support import OPENED, helper, openings, run

ARGUMENTS = [b"a b", b"", b'"&%41\'', "获取ＡＢ".encode(), b"\xc4\xe3\xff", b" \t"]


class HarnessTest(unittest.TestCase):
    def test_the_recorder_keeps_the_bytes_of_its_arguments(self):
        self.assertEqual(os.listdir(OPENED), [])
        subprocess.run([b"xdg-open"] + ARGUMENTS, check=True, timeout=30)
        subprocess.run([b"xdg-open"], check=True, timeout=30)
        records = openings()
        self.assertEqual([r.argv[1:] for r in records], [ARGUMENTS, []])
        self.assertEqual([r.argc for r in records], [len(ARGUMENTS) + 1, 1])
        self.assertEqual(records[0].parent, os.getpid())

    def test_the_shared_memory_peer_makes_shows_and_removes(self):
        name = f"/quorvel-e2e-harness-{os.getpid()}"
        self.addCleanup(run, helper("shm_peer"), "unlink", name)
        run(helper("shm_peer"), "create", name, "5")
        self.assertEqual(run(helper("shm_peer"), "dump", name), "size 5\n1112131415\n")
        self.assertNotEqual(subprocess.run([helper("shm_peer"), "create", name, "5"],
                                           capture_output=True).returncode, 0)
        run(helper("shm_peer"), "unlink", name)
        self.assertFalse(os.path.exists("/dev/shm" + name))


if __name__ == "__main__":
    unittest.main()
