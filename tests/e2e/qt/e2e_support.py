"""Helpers of the end-to-end tests of the Linux program: start the real program (or a test
build) copied into a fresh folder, find its window through the accessibility bus and the X
server, drive it with real X input, and read what the stand-in xdg-open recorded.

Each test runs inside session.sh, which gives it its own screen, buses and folders."""

import os
import re
import shutil
import subprocess
import time
import unittest

import pyatspi
from gi.repository import Atspi

PROGRAM = os.environ.get("QUORVEL_PROGRAM", "")
TEST_BUILDS = os.environ.get("QUORVEL_TEST_BUILDS", "")
HELPERS = os.environ.get("QUORVEL_E2E_HELPERS", "")
AVATAR_HOST = os.environ.get("QUORVEL_AVATAR_HOST", "q.qlogo.cn")
HOME_PAGE = os.environ.get("QUORVEL_HOME_PAGE", "http://www.tarnwick.example")
SESSION = os.environ.get("QUORVEL_E2E_SESSION", "")
OPENED = os.environ.get("QUORVEL_E2E_OPENED", "")

TITLE = "Quorvel   BY:Tarnwick"
BOX_NAME = "QQ号码"
BUTTON_NAME = "获取"
SCREEN = (1920, 1080)
# The window as the skin dresses it: its outer size, the Windows window's, and where its
# client area starts inside its own frame (3 pixels of frame, a caption of 19).
OUTER = (373, 174)
CLIENT = (3, 22)
FATAL_EXIT_STATUS = 255


def avatar_address(text):
    """The address the button opens for the box's text, as UTF-8 bytes."""
    t = text.encode("utf-8")
    return (b"http://" + AVATAR_HOST.encode() + b"/headimg_dl?bs=" + t + b"&dst_uin=" + t +
            b"&src_uin=" + t + b"&fid=" + t +
            b"&spec=100&url_enc=0&referer=bu_interface&term_type=PC")


def wait_until(condition, timeout=10.0):
    """Polls the condition every 20 ms; its first true value, or None when time is up."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(0.02)


def run(*command, check=True, **kwargs):
    """Runs a tool of the session and returns its standard output as text."""
    result = subprocess.run(command, check=check, capture_output=True, text=True, timeout=30,
                            **kwargs)
    return result.stdout


def helper(name):
    return os.path.join(HELPERS, name)


# --- processes -------------------------------------------------------------------------

def processes():
    """(pid, parent pid, state letter) of every process now."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                text = stat.read().decode("latin-1")
        except OSError:
            continue
        # The command name in parentheses may hold blanks: the fields follow the last ')'.
        fields = text[text.rfind(")") + 2:].split()
        found.append((int(entry), int(fields[1]), fields[0]))
    return found


def children(pid):
    """(pid, state letter) of the process's children, zombies included."""
    return [(child, state) for child, parent, state in processes() if parent == pid]


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmRSS for {pid}")


_serial = 0


def fresh_folder(label):
    global _serial
    _serial += 1
    folder = os.path.join(SESSION, "tmp", f"{label}-{_serial}")
    os.makedirs(folder)
    return folder


class Program:
    """The program's executable copied into a fresh folder (named after folder_label) under
    a given file name and started there, or in start_in; ended in stop() if the test left it
    running."""

    def __init__(self, exe=None, name="quorvel", env=None, folder_label="run", start_in=None):
        self.folder = fresh_folder(folder_label)
        self.path = os.path.join(self.folder, name)
        shutil.copy2(exe or PROGRAM, self.path)
        environment = dict(os.environ)
        environment.update(env or {})
        self.process = subprocess.Popen([self.path], cwd=start_in or self.folder,
                                        env=environment)
        self.pid = self.process.pid
        self._app = None

    def wait_exit(self, timeout=10.0):
        """The exit status, or None when it still runs after the timeout."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    # The accessibility tree ------------------------------------------------------------

    def app(self, timeout=10.0):
        """The program's accessible application, read afresh on every call."""
        if self._app is None:
            desktop = pyatspi.Registry.getDesktop(0)

            def find():
                for app in desktop:
                    if app is not None and app.get_process_id() == self.pid:
                        return app
                return None
            self._app = wait_until(find, timeout)
            if self._app is None:
                raise AssertionError(f"no accessible application of pid {self.pid}")
            # Nothing here runs the event loop that would keep a cache true.
            self._app.set_cache_mask(Atspi.Cache.NONE)
        return self._app

    def find(self, name, role=None, timeout=10.0):
        """The first accessible below the application with the name (and role)."""
        def look():
            return pyatspi.findDescendant(
                self.app(), lambda a: a.name == name and (role is None or a.getRole() == role))
        found = wait_until(look, timeout)
        if found is None:
            raise AssertionError(f"no accessible named {name!r}")
        return found

    def window(self):
        return self.find(TITLE)

    def box(self):
        return self.find(BOX_NAME, pyatspi.ROLE_TEXT)

    def button(self):
        return self.find(BUTTON_NAME, pyatspi.ROLE_PUSH_BUTTON)

    def x_window(self, title=TITLE, timeout=10.0):
        """The id of the program's visible X window with the title."""
        def search():
            # The titles hold no character that a regular expression takes for itself.
            out = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid),
                      "--name", f"^{title}$", check=False)
            ids = out.split()
            return int(ids[0]) if ids else None
        window = wait_until(search, timeout)
        if window is None:
            raise AssertionError(f"no visible X window {title!r} of pid {self.pid}")
        return window


# --- reading the accessible elements ----------------------------------------------------

def extents(accessible):
    """(x, y, width, height) on the screen."""
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def set_text(accessible, text):
    accessible.queryEditableText().setTextContents(text)


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


# --- the X server -----------------------------------------------------------------------

def key(*keys):
    """Presses and lets go of each key (xdotool names: Tab, shift+Tab, Escape...) through
    the X server's test extension: the window with the input focus gets them."""
    run("xdotool", "key", "--delay", "20", *keys)


def type_text(text, delay_ms=12):
    run("xdotool", "type", "--delay", str(delay_ms), "--", text)


def click_at(x, y, count=1, button=1):
    # No --sync: it waits for a motion that never comes when the pointer is there already.
    run("xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(count), "--delay",
        "40", str(button))


def click_middle_of(accessible, count=1):
    x, y, w, h = extents(accessible)
    click_at(x + w // 2, y + h // 2, count)


def give_focus(window):
    """Sets the X input focus on the window, as activation does with no window manager."""
    run("xdotool", "windowfocus", "--sync", str(window))


def visible_top_level_windows():
    """How many windows are mapped on the root: a menu or box that opens adds one."""
    return len(run("xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "",
                   check=False).split())


def geometry(window):
    """(x, y, width, height) of the X window, x and y on the screen."""
    out = run("xwininfo", "-id", str(window))
    value = {}
    for label, field in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"),
                         ("Width", "w"), ("Height", "h")):
        value[field] = int(re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M).group(1))
    return (value["x"], value["y"], value["w"], value["h"])


def x_property(window, name):
    """xprop's text of one property of the window ("root" for the root window), or None
    when it is not set."""
    out = run("xprop", *(["-root"] if window == "root" else ["-id", str(window)]), name)
    return None if "not found" in out or "no such atom" in out else out.strip()


def screen_pixels(x, y, width, height, env=None):
    """The screen's pixels in the rectangle as (r, g, b) tuples, row by row (of another
    screen when env names its DISPLAY)."""
    raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                          f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True, timeout=30, env=env).stdout
    if len(raw) != width * height * 3:
        raise AssertionError(f"screen capture gave {len(raw)} bytes")
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def settled_pixels(window):
    """The window's pixels once it has been painted: two captures in a row alike, and not
    the black of a window not yet drawn."""
    x, y, width, height = geometry(window)
    last = [None]

    def settled():
        pixels = screen_pixels(x, y, width, height)
        alike = pixels == last[0] and set(pixels) != {(0, 0, 0)}
        last[0] = pixels
        return alike
    if not wait_until(settled):
        raise AssertionError("the window's pixels did not settle")
    return last[0], width


# --- what the stand-in xdg-open recorded ----------------------------------------------

class Opening:
    """One start of the stand-in xdg-open: its arguments as bytes and its parent."""

    def __init__(self, path):
        with open(path) as record:
            lines = record.read().split("\n")
        self.argc = int(lines[0].split()[1])
        self.parent = int(lines[1].split()[1])
        self.argv = [bytes.fromhex(line) for line in lines[2:2 + self.argc]]

    def __repr__(self):
        return f"Opening(argc={self.argc}, argv={self.argv!r})"


def openings():
    """Every start of xdg-open so far, in the order of the starts."""
    names = sorted(n for n in os.listdir(OPENED) if not n.startswith("."))
    return [Opening(os.path.join(OPENED, n)) for n in names]


def opened_addresses():
    """The single argument of each start; a start with other than one argument shows as
    its whole argument list, so that the comparison fails."""
    return [o.argv[1] if o.argc == 2 else tuple(o.argv) for o in openings()]


def wait_for_openings(program, count, timeout=10.0):
    """Waits for the count of starts and for the program to have no child left running
    (every start has written its record), then returns the addresses."""
    wait_until(lambda: len(openings()) >= count, timeout)
    wait_for_children_to_end(program, timeout)
    return opened_addresses()


def wait_for_children_to_end(program, timeout=10.0):
    """True once no child of the program runs (zombies aside)."""
    return bool(wait_until(
        lambda: not [c for c, state in children(program.pid) if state != "Z"], timeout))


class ProgramTest(unittest.TestCase):
    """A test that starts the program: stops what it started, whatever happens. It sees
    only the openings of its own programs, also when tests share a session."""

    def setUp(self):
        for name in os.listdir(OPENED):
            os.remove(os.path.join(OPENED, name))

    def start(self, exe=None, name="quorvel", env=None, **where):
        program = Program(exe, name, env, **where)
        self.addCleanup(program.stop)
        return program

    def start_focused(self, exe=None, name="quorvel", env=None):
        """Starts it and gives its window the X input focus, as a user's click would."""
        program = self.start(exe, name, env)
        program.xid = program.x_window()
        give_focus(program.xid)
        self.assertTrue(wait_until(lambda: focused(program.box())),
                        "the number box did not get the focus")
        return program
