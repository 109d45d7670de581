"""Measures the Linux program on Wayland against the bare Qt Widgets window on the same
compositor: a headless sway of its own (software drawing, no XWayland), the subjects
started in turns, each start timed to the compositor's mapping of its window, which sway
does at the window's first frame (a Qt window's first frame is its whole first paint;
each run checks the window's pixels then against those of a warm-up start left alone).
Seen from outside only: the compositor's IPC events and screenshots (grim).

  driver_wayland.py --program EXE --qt-baseline EXE --runs N --report FILE.md
                    --targets FILE.md [--x11-report LINUX.md]

The X11 driver's table, when given, supplies the program's X11 figure of the same run.
"""

import argparse
import json
import os
import re
import select
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

PAUSE_S = 0.25   # before each start: what the last one left settles
TIMEOUT_S = 10.0
QUIET_S = 0.5    # a warm-up start left alone this long has settled
MAGIC = b"i3-ipc"
RUN_COMMAND, SUBSCRIBE, GET_TREE = 0, 2, 4


class Compositor:
    """A headless sway, as nobody when started by root (sway refuses root)."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, mode=0o700)
        os.chmod(os.path.dirname(folder), 0o711)
        with open(os.path.join(folder, "config"), "w") as config:
            # No frames of the compositor's, as the X11 runs have no window manager: a frame
            # added after the first one would move the baseline's window.
            config.write("output HEADLESS-1 resolution 1920x1080 position 0 0\n"
                         "xwayland disable\ndefault_border none\ndefault_floating_border none\n")
        as_user = []
        if os.getuid() == 0:
            shutil.chown(folder, "nobody", "nogroup")
            shutil.chown(os.path.join(folder, "config"), "nobody", "nogroup")
            as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        env = {"PATH": "/usr/bin:/bin", "HOME": folder, "XDG_RUNTIME_DIR": folder,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_HEADLESS_OUTPUTS": "1", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.log = open(os.path.join(os.path.dirname(folder), "sway.log"), "w")
        self.process = subprocess.Popen(as_user + ["sway", "--config",
                                                   os.path.join(folder, "config")],
                                        env=env, stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            socks = [n for n in os.listdir(folder) if n.startswith("sway-ipc.")]
            if socks and os.path.exists(os.path.join(folder, "wayland-1")):
                break
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise SystemExit("sway did not start")
            time.sleep(0.02)
        self.ipc_path = os.path.join(folder, socks[0])
        self.wayland_display = os.path.join(folder, "wayland-1")
        self.events = self.connect()
        self.send(self.events, SUBSCRIBE, json.dumps(["window"]))
        self.receive(self.events)
        self.commands = self.connect()

    def connect(self):
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.connect(self.ipc_path)
        return connection

    @staticmethod
    def send(connection, kind, payload=""):
        data = payload.encode()
        connection.sendall(MAGIC + struct.pack("=II", len(data), kind) + data)

    @staticmethod
    def receive(connection):
        def exactly(count):
            data = b""
            while len(data) < count:
                chunk = connection.recv(count - len(data))
                if not chunk:
                    raise SystemExit("sway closed its IPC socket")
                data += chunk
            return data
        header = exactly(14)
        length, kind = struct.unpack("=II", header[6:])
        return kind, json.loads(exactly(length))

    def command(self, text):
        self.send(self.commands, RUN_COMMAND, text)
        return self.receive(self.commands)[1]

    def window_of(self, pid):
        self.send(self.commands, GET_TREE)
        found = []

        def walk(node):
            if node.get("pid") == pid:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.receive(self.commands)[1])
        return found[0] if found else None

    def wait_mapped(self, pid, deadline):
        """The monotonic time the compositor reported the process's window new."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.events], [], [], left)[0]:
                return None
            _, event = self.receive(self.events)
            if event.get("change") == "new" and event["container"].get("pid") == pid:
                return time.monotonic()

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


# The banner's place in the client area, and where the client area starts in each
# subject's window: the program draws its skin's frame and caption itself.
BANNER = (16, 8, 336, 80)
CLIENT = {"program": (3, 22), "Qt baseline": (0, 0), "Qt baseline, second copy": (0, 0)}


def banner_rect(window, label):
    """The banner's rectangle on the screen: the window's content (sway's rect, and
    inside it window_rect, past any border the compositor draws) and the client offset."""
    x = window["rect"]["x"] + window["window_rect"]["x"] + CLIENT[label][0] + BANNER[0]
    y = window["rect"]["y"] + window["window_rect"]["y"] + CLIENT[label][1] + BANNER[1]
    return {"x": x, "y": y, "width": BANNER[2], "height": BANNER[3]}


def pixels(compositor, rect):
    shot = subprocess.run(["grim", "-t", "ppm", "-g",
                           f"{rect['x']},{rect['y']} {rect['width']}x{rect['height']}", "-"],
                          check=True, capture_output=True, timeout=30,
                          env=dict(os.environ, WAYLAND_DISPLAY=compositor.wayland_display)
                          ).stdout
    header = re.match(rb"P6\s\d+\s\d+\s255\s", shot)
    return shot[header.end():]


def start(exe, compositor, runtime):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(WAYLAND_DISPLAY=compositor.wayland_display, XDG_RUNTIME_DIR=runtime)
    return subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, cwd=os.path.dirname(exe))


def close(compositor, process):
    compositor.command(f"[pid={process.pid}] kill")
    try:
        process.wait(TIMEOUT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def settled_pixels(exe, label, compositor, runtime):
    """A warm-up start left alone: its banner's place and pixels."""
    process = start(exe, compositor, runtime)
    if compositor.wait_mapped(process.pid, time.monotonic() + TIMEOUT_S) is None:
        raise SystemExit(f"{exe}: no window")
    time.sleep(QUIET_S)
    rect = banner_rect(compositor.window_of(process.pid), label)
    shown = pixels(compositor, rect)
    close(compositor, process)
    return rect, shown


def summary(values):
    ordered = sorted(values)
    quartiles = statistics.quantiles(ordered, n=4) if len(ordered) > 1 else ordered * 3
    return (statistics.median(ordered), ordered[0], quartiles[0], quartiles[2], ordered[-1])


def x11_figure(path):
    """The program's median start-up to the complete banner paint in the X11 table."""
    if not path or not os.path.exists(path):
        return None
    for line in open(path):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[:2] == ["start-up to complete banner paint (ms)", "program"]:
            return float(cells[3])
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--qt-baseline", required=True)
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--report", required=True)
    parser.add_argument("--targets", required=True)
    parser.add_argument("--x11-report")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quorvel-bench-wayland.")
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    # Each subject in a folder of its own (the program writes nothing; nor does the baseline).
    subjects = []
    for label, exe in (("program", args.program), ("Qt baseline", args.qt_baseline),
                       ("Qt baseline, second copy", args.qt_baseline)):
        folder = os.path.join(work, f"subject-{len(subjects)}")
        os.makedirs(folder)
        copy = os.path.join(folder, os.path.basename(exe))
        shutil.copy2(exe, copy)
        subjects.append((label, copy))
    compositor = Compositor(os.path.join(work, "compositor"))
    failed = 0
    times = {label: [] for label, _ in subjects}
    closes = {label: [] for label, _ in subjects}
    late = {label: 0 for label, _ in subjects}
    try:
        settled = {label: settled_pixels(exe, label, compositor, runtime)
                   for label, exe in subjects}
        for run in range(args.runs):
            turn = subjects[run % len(subjects):] + subjects[:run % len(subjects)]
            for label, exe in turn:
                time.sleep(PAUSE_S)
                started = time.monotonic()
                process = start(exe, compositor, runtime)
                mapped = compositor.wait_mapped(process.pid, started + TIMEOUT_S)
                window = compositor.window_of(process.pid) if mapped else None
                rect, expected = settled[label]
                if mapped is None or window is None or banner_rect(window, label) != rect:
                    failed += 1
                    print(f"{label}, run {run}: no window where the warm-up's was",
                          file=sys.stderr)
                elif pixels(compositor, rect) == expected:
                    times[label].append((mapped - started) * 1000)
                else:
                    # A first frame that was not complete: counted to the start of the first
                    # screenshot that shows the banner complete, which is later than it.
                    late[label] += 1
                    while True:
                        shot_at = time.monotonic()
                        if pixels(compositor, rect) == expected:
                            times[label].append((shot_at - started) * 1000)
                            break
                        if shot_at > started + TIMEOUT_S:
                            failed += 1
                            print(f"{label}, run {run}: the banner never completed",
                                  file=sys.stderr)
                            break
                asked = time.monotonic()
                close(compositor, process)
                if process.returncode == 0:
                    closes[label].append((time.monotonic() - asked) * 1000)
    finally:
        compositor.stop()
        shutil.rmtree(work, ignore_errors=True)

    def row(measure, label, values, ratio=""):
        if not values:
            return f"| {measure} | {label} | 0 | - | - | - | - | - | {ratio} |"
        m, lo, p25, p75, hi = summary(values)
        return (f"| {measure} | {label} | {len(values)} | {m:.2f} | {lo:.2f} | {p25:.2f} | "
                f"{p75:.2f} | {hi:.2f} | {ratio} |")

    def median(values):
        return statistics.median(values) if values else float("nan")
    program, qt, qt2 = (median(times[label]) for label, _ in subjects)
    x11 = x11_figure(args.x11_report)
    with open(args.report, "w") as report:
        report.write(
            f"{args.runs} runs of each of the program, the Qt baseline and a second copy of the "
            "Qt baseline, their order turning every run, each start 250 ms after the last one's "
            f"exit, on a headless sway {subprocess.run(['sway', '--version'], capture_output=True, text=True).stdout.split()[-1]} "
            "(1920x1080, pixman renderer, no XWayland, no borders or title bars of its own) under the same "
            f"session bus. {failed} failed measurements.\n\n"
            "Start-up counts from just before the process is started to the compositor's "
            "\"new\" window event for its process (sway maps a window at its first frame); each "
            "run's banner (336x80) must then show, at the same place, the pixels of a warm-up "
            "start left alone for 500 ms: the first frame holds the "
            "complete paint (runs whose first frame was not: program "
            f"{late['program']}, Qt baseline {late['Qt baseline']}, its second copy "
            f"{late['Qt baseline, second copy']}; those count to the start of the first screenshot "
            "that shows the banner complete). Close: the compositor's close "
            "request (`kill`) to the process's exit, status 0. The program is measured as "
            "linked, with no setting of the toolkit's given; the baseline is the X11 table's "
            "bare Qt window, on the same compositor.\n\n"
            "| measure | subject | n | median | min | p25 | p75 | max | ratio of the medians |\n"
            "|---|---|---|---|---|---|---|---|---|\n")
        measure = "Wayland: start-up to the first frame, the banner complete (ms)"
        report.write(row(measure, "program", times["program"]) + "\n")
        report.write(row(measure, "Qt baseline", times["Qt baseline"],
                         f"program / Qt: **{program / qt:.2f}**") + "\n")
        report.write(row(measure, "Qt baseline, second copy", times["Qt baseline, second copy"],
                         f"Qt / its second copy: **{qt / qt2:.2f}**") + "\n")
        if x11 is not None:
            report.write(f"| X11 (the table above): start-up to complete banner paint (ms) | "
                         f"program | | {x11:.2f} | | | | | Wayland / X11: "
                         f"**{program / x11:.2f}** |\n")
        measure = "Wayland: close request to process exit (ms)"
        report.write(row(measure, "program", closes["program"]) + "\n")
        report.write(row(measure, "Qt baseline", closes["Qt baseline"],
                         f"program / Qt: **{median(closes['program']) / median(closes['Qt baseline']):.2f}**")
                     + "\n")
    results = []
    with open(args.targets, "w") as targets:
        ratio = program / qt
        results.append(ratio <= 0.8)
        targets.write("| start-up on Wayland to the first frame, the banner complete (program / Qt baseline "
                      f"there) | {ratio:.2f}x | at most 0.80x | "
                      f"{'pass' if ratio <= 0.8 else 'fail'} |\n")
        if x11 is not None:
            ratio = program / x11
            results.append(ratio <= 1.0)
            targets.write("| start-up, program on Wayland / program on X11 (complete paint, same "
                          f"run) | {ratio:.2f}x | at most 1.00x | "
                          f"{'pass' if ratio <= 1.0 else 'fail'} |\n")
        targets.write(f"| noise floor on Wayland (Qt baseline / its second copy) | "
                      f"{qt / qt2:.2f}x | (reference) | - |\n")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
