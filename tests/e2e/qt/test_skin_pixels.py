"""The Linux window and the Windows program's window, pixel for pixel: the exe of the
windows tree runs under Wine on a screen of its own, of the same size and depth as the
Linux program's, both windows start alone with the pointer in the screen's corner and the
number box focused, and their 373 x 174 rectangles must be equal but for the runs of text,
whose fonts are each platform's, and the regions named below with their reasons. So again
after the same input on both: each caption box hot, the button focused by Tab, hot, held
down, and held with the pointer taken off it.

Skipped, saying so, when the windows tree has not been built."""

import os
import re
import shutil
import subprocess
import sys
import unittest

from e2e_support import (OUTER, SCREEN, TITLE, ProgramTest, focused, fresh_folder, geometry,
                         run, screen_pixels, wait_until)
from test_skin import cut_corners, differences, reference

WINDOWS_PROGRAM = os.environ.get("QUORVEL_WINDOWS_PROGRAM", "")
WINE_RUN = os.environ.get("QUORVEL_WINE_RUN", "")
OUTPUT = os.environ.get("QUORVEL_E2E_OUTPUT", "")

# Where a window of the outer size stands on both screens, centred.
PLACE = ((SCREEN[0] - OUTER[0]) // 2, (SCREEN[1] - OUTER[1]) // 2)


def text_runs(places):
    """The texts, which each platform draws with its own font: everything the painter lets
    the caption text and its halo touch, the button's label room, and the number box's
    inside (its text and its caret, which blinks on its own clock on each platform)."""
    return {"caption text": places["caption_text"], "button text": places["button_text"],
            "number box text": places["edit_inside"]}


def deliberate(places):
    """Regions that differ on purpose, with the reason."""
    return {
        # The exe hands the system its 64 x 64 icon to scale to 16 x 16; Wine ANDs each 4 x 4
        # block together (the BLACKONWHITE way of shrinking a bitmap), which leaves stray
        # dark pixels in the letter. The Linux program boxes it down by area, as its
        # package's icons are.
        "caption icon": places["icon"],
    }


class Screen:
    """An Xvfb of its own, made as the session's is: same size, depth and options."""

    def __init__(self, folder):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-noreset", "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.display = ":" + numbers.readline().strip()
        self.folder = folder

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def stop(self):
        self.process.terminate()
        self.process.wait()


def lane_prefix(display):
    """The Wine prefix wine-run.sh keeps for a caller's display (see cmake/wine-run.sh.in)."""
    script = open(WINE_RUN).read()
    lanes = re.search(r'^lanes="([^"]*)"', script, re.M).group(1)
    number = display.split(":")[1].split(".")[0]
    inode = os.stat(f"/tmp/.X11-unix/X{number}").st_ino
    return os.path.join(lanes, f"display-{number}-{inode}")


class PlatformPixelsTest(ProgramTest):
    def setUp(self):
        super().setUp()
        missing = [what for what, path in (("dist/quorvel.exe", WINDOWS_PROGRAM),
                                           ("build/windows/wine-run.sh", WINE_RUN))
                   if not path or not os.path.exists(path)]
        if missing:
            reason = f"the windows tree is not built: no {' and no '.join(missing)}"
            print(f"skipped: {reason}", file=sys.stderr)
            self.skipTest(reason)

    def start_windows_program(self):
        """The exe in a fresh folder (it writes its skin library there) on a screen of its
        own, in the Wine lane kept for that screen, which goes again afterwards."""
        screen = Screen(fresh_folder("wine"))
        lane = lane_prefix(screen.display)
        run("xdotool", "mousemove", "0", "0", env=screen.env())
        exe = os.path.join(screen.folder, "quorvel.exe")
        shutil.copy2(WINDOWS_PROGRAM, exe)
        process = subprocess.Popen([WINE_RUN, exe], env=screen.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

        def end():
            # Every program of the lane's prefix ends with its wineserver.
            subprocess.run(["wineserver", "-k"], check=False, timeout=60,
                           env=dict(os.environ, WINEPREFIX=os.path.join(lane, "prefix")))
            process.wait(60)
            shutil.rmtree(lane, ignore_errors=True)
            screen.stop()
        self.addCleanup(end)

        def window():
            out = run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$",
                      check=False, env=screen.env())
            return out.split()[0] if out.split() else None
        self.assertIsNotNone(wait_until(window, 120), "the exe's window did not appear")
        return screen

    def settled(self, env, leave_out):
        """The 373 x 174 rectangle once two captures in a row agree outside what blinks."""
        last = [None]

        def capture():
            pixels = screen_pixels(*PLACE, *OUTER, env=env)
            steady = [p for i, p in enumerate(pixels)
                      if not any(r[0] <= i % OUTER[0] < r[2] and r[1] <= i // OUTER[0] < r[3]
                                 for r in leave_out)]
            alike = steady == last[0] and len(set(steady)) > 1
            last[0] = steady
            return pixels if alike else None
        pixels = wait_until(capture, 30)
        self.assertIsNotNone(pixels, "the window's pixels did not settle")
        return pixels

    def test_the_two_platforms_windows_are_the_same_outside_the_texts(self):
        _, places = reference()
        left_out = {**text_runs(places), **deliberate(places)}
        run("xdotool", "mousemove", "0", "0")
        linux = self.start_focused()
        self.assertEqual(geometry(linux.xid), (*PLACE, *OUTER))
        screen = self.start_windows_program()
        # As they start, then with each caption box under the pointer on both screens.
        states = [("at the start", "none"), ("the close box hot", "close"),
                  ("the minimise box hot", "min")]
        for label, hot in states:
            with self.subTest(label):
                if hot != "none":
                    box = places[hot]
                    x, y = PLACE[0] + (box[0] + box[2]) // 2, PLACE[1] + (box[1] + box[3]) // 2
                    for env in (None, screen.env()):
                        run("xdotool", "mousemove", str(x), str(y), env=env)
                shown = self.compare(label, screen, left_out)
                # And the state is the one meant, not the same one missed on both.
                expected, _ = reference(hot=hot)
                caption = [0, 0, OUTER[0], places["client"][1]]
                ignored = list(left_out.values()) + cut_corners(places)
                self.assertEqual(differences(shown, expected, OUTER[0], ignored, only=caption),
                                 [])
        self.assertTrue(focused(linux.box()), "the number box lost the focus")
        # With the focus on the button, moved there by Tab on both.
        for env in (None, screen.env()):
            run("xdotool", "mousemove", "0", "0", env=env)
            run("xdotool", "key", "Tab", env=env)
        self.assertTrue(wait_until(lambda: focused(linux.button())))
        faces = [self.compare("the button focused", screen, left_out)]
        # The button under the pointer, held down on it, and held down with the pointer
        # taken off it (let go there, it clicks nothing).
        button = places["button"]
        over = (PLACE[0] + (button[0] + button[2]) // 2, PLACE[1] + (button[1] + button[3]) // 2)
        steps = [("the button hot", ["mousemove", str(over[0]), str(over[1])]),
                 ("the button pressed", ["mousedown", "1"]),
                 ("the button held, the pointer off it", ["mousemove", "0", "0"])]
        for label, step in steps:
            for env in (None, screen.env()):
                run("xdotool", *step, env=env)
            faces.append(self.compare(label, screen, left_out))
        for env in (None, screen.env()):
            run("xdotool", "mouseup", "1", env=env)
        # Each step changed the button's face: the states were met, not missed on both.
        for before, after in zip(faces, faces[1:]):
            self.assertNotEqual(differences(after, before, OUTER[0], only=button), [])
        # What was left out is a small part of the window, and all of the rest is compared.
        left = sum((r[2] - r[0]) * (r[3] - r[1]) for r in left_out.values())
        self.assertLess(left, OUTER[0] * OUTER[1] // 5)

    def compare(self, label, screen, left_out):
        def kept(i):
            return not any(r[0] <= i % OUTER[0] < r[2] and r[1] <= i // OUTER[0] < r[3]
                           for r in left_out.values())
        last = [None]

        def alike():
            # Until both have drawn what the pointer did: the same pixels, or time is up.
            windows = self.settled(screen.env(), left_out.values())
            shown = self.settled(None, left_out.values())
            last[0] = [(i % OUTER[0], i // OUTER[0], a, b)
                       for i, (a, b) in enumerate(zip(shown, windows)) if a != b and kept(i)]
            if last[0] and OUTPUT:
                name = label.replace(" ", "-")
                for platform, pixels in (("linux", shown), ("windows", windows)):
                    path = os.path.join(OUTPUT, f"platform-pixels-{name}-{platform}.rgb")
                    with open(path, "wb") as out:
                        out.write(bytes(c for p in pixels for c in p))
            return shown if not last[0] else None
        shown = wait_until(alike, 10)
        self.assertEqual(last[0][:12], [],
                         f"{label}: {len(last[0])} pixels differ outside {sorted(left_out)}")
        return shown


if __name__ == "__main__":
    unittest.main()
