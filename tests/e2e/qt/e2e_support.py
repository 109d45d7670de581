"""Helpers of the end-to-end tests of the Linux program: start the real program (or a test
build) copied into a fresh folder, find its window through the accessibility bus and the X
server or the compositor, drive it with real input, and read what the stand-in xdg-open
recorded.

Each test runs inside session.sh, which gives it its own screen, buses and folders: an X
server, or a Wayland compositor (sway) when QUORVEL_E2E_DISPLAY is "wayland". The helpers
below that take input, find windows and read pixels do so on either."""

import atexit
import json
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
WAYLAND = os.environ.get("QUORVEL_E2E_DISPLAY") == "wayland"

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
    running. Given a command, that runs instead, with the folder first on PATH (as a desktop
    runs an entry's Exec line)."""

    def __init__(self, exe=None, name="quorvel", env=None, stderr=None, command=None,
                 folder_label="run", start_in=None):
        self.folder = fresh_folder(folder_label)
        self.path = os.path.join(self.folder, name)
        shutil.copy2(exe or PROGRAM, self.path)
        environment = dict(os.environ)
        environment.update(env or {})
        if command:
            environment["PATH"] = self.folder + os.pathsep + environment["PATH"]
        self.process = subprocess.Popen(command or [self.path], cwd=start_in or self.folder,
                                        env=environment, stderr=stderr)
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
        """The id of the program's visible X window with the title (on Wayland the
        compositor's id of its window)."""
        if WAYLAND:
            window = wait_until(lambda: sway_window(pid=self.pid, name=title), timeout)
            if window is None:
                raise AssertionError(f"no window {title!r} of pid {self.pid} in the compositor")
            return window["id"]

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
    """(x, y, width, height) on the screen. A Wayland client does not know where its window
    is: there the compositor's place of the window is added to the place in it."""
    if not WAYLAND:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height)
    box = accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    top = accessible
    while top.parent is not None and top.parent.getRole() != pyatspi.ROLE_APPLICATION:
        top = top.parent
    pid = top.get_process_id()
    window = sway_window(pid=pid, name=top.name) or sway_window(pid=pid)
    if window is None:
        raise AssertionError(f"no window of pid {pid} in the compositor")
    rect = window["rect"]
    return (rect["x"] + box.x, rect["y"] + box.y, box.width, box.height)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def set_text(accessible, text):
    accessible.queryEditableText().setTextContents(text)


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


# --- input ---------------------------------------------------------------------------

class WaylandInput:
    """The input client (wl_input): one virtual keyboard and pointer for the whole test,
    made before any program starts. The compositor's seat has a keyboard and a pointer only
    once they exist, and a program asks for them when the seat says so: keys sent before
    the program has its keyboard are lost."""

    _client = None

    @classmethod
    def start(cls):
        if cls._client is None:
            cls._client = subprocess.Popen([helper("wl_input")], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, text=True)
            atexit.register(cls._client.kill)
            ready = cls._client.stdout.readline()
            if not ready.startswith("ready"):
                raise AssertionError(f"the input client did not start: {ready!r}")

    @classmethod
    def send(cls, line):
        cls.start()
        cls._client.stdin.write(line + "\n")
        cls._client.stdin.flush()
        answer = cls._client.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError(f"input {line!r}: {answer or 'the client ended'}")


def key(*keys):
    """Presses and lets go of each key (xdotool names: Tab, shift+Tab, Escape...) through
    the X server's test extension or the compositor's virtual keyboard: the window with the
    input focus gets them."""
    if WAYLAND:
        WaylandInput.send("key " + " ".join(keys))
    else:
        run("xdotool", "key", "--delay", "20", *keys)


def type_text(text, delay_ms=12):
    if WAYLAND:
        WaylandInput.send(f"type {delay_ms} {text}")
    else:
        run("xdotool", "type", "--delay", str(delay_ms), "--", text)


def pointer_at(x, y):
    """Moves the pointer to the point of the screen."""
    if WAYLAND:
        WaylandInput.send(f"move {x} {y}")
    else:
        run("xdotool", "mousemove", str(x), str(y))


def button_down(button=1):
    if WAYLAND:
        WaylandInput.send(f"down {button}")
    else:
        run("xdotool", "mousedown", str(button))


def button_up(button=1):
    if WAYLAND:
        WaylandInput.send(f"up {button}")
    else:
        run("xdotool", "mouseup", str(button))


def click_at(x, y, count=1, button=1):
    if WAYLAND:
        WaylandInput.send(f"move {x} {y}")
        WaylandInput.send(f"click {button} {count} 40")
        return
    # No --sync: it waits for a motion that never comes when the pointer is there already.
    run("xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(count), "--delay",
        "40", str(button))


def click_middle_of(accessible, count=1):
    x, y, w, h = extents(accessible)
    click_at(x + w // 2, y + h // 2, count)


def give_focus(window):
    """Sets the X input focus on the window, as activation does with no window manager, or
    has the compositor focus it."""
    if WAYLAND:
        sway("[con_id=%d] focus" % window)
    else:
        run("xdotool", "windowfocus", "--sync", str(window))


def visible_top_level_windows():
    """How many windows are mapped on the root: a menu or box that opens adds one."""
    return len(run("xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "",
                   check=False).split())


def opens_a_menu(open_it, x, y):
    """Whether open_it opens a menu at the point of the screen: on X11 a window more is
    mapped; on Wayland, where a menu is a popup of the program's window that neither the
    compositor's tree nor the accessibility bus lists, the screen changes below and right of
    the point."""
    if WAYLAND:
        before = screen_pixels(x + 8, y + 8, 48, 24)
        open_it()
        return bool(wait_until(lambda: screen_pixels(x + 8, y + 8, 48, 24) != before))
    shown = visible_top_level_windows()
    open_it()
    return bool(wait_until(lambda: visible_top_level_windows() > shown))


def request_close(window):
    """The close request of a window manager or compositor (WM_DELETE_WINDOW, or the
    toplevel's close event)."""
    if WAYLAND:
        sway("[con_id=%d] kill" % window)
    else:
        run(helper("wm_delete"), str(window))


def hold_in_clipboard(test, text):
    """Puts the text in the clipboard, held by another program until the test ends."""
    if WAYLAND:
        command = ["wl-copy", "--foreground"]
        paste = ["wl-paste", "--no-newline"]
    else:
        command = ["xclip", "-quiet", "-selection", "clipboard", "-i"]
        paste = ["xclip", "-selection", "clipboard", "-o"]
    clipboard = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
    test.addCleanup(clipboard.wait)
    test.addCleanup(clipboard.kill)
    clipboard.stdin.write(text.encode())
    clipboard.stdin.close()
    test.assertTrue(wait_until(lambda: run(*paste, check=False) == text))


# --- the compositor ---------------------------------------------------------------------

def sway(command):
    """Runs a sway command; its success, as sway reports it."""
    answer = json.loads(run("swaymsg", "--raw", "--", command, check=False) or "[]")
    return bool(answer) and all(a.get("success") for a in answer)


def sway_windows():
    """Every window the compositor holds, as its tree gives them."""
    found = []

    def walk(node):
        if node.get("pid"):
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(json.loads(run("swaymsg", "--raw", "-t", "get_tree")))
    return found


def sway_window(pid=None, name=None, con_id=None):
    """The first window of the compositor's with the process, title and id given."""
    for node in sway_windows():
        if ((pid is None or node["pid"] == pid) and (name is None or node.get("name") == name)
                and (con_id is None or node["id"] == con_id)):
            return node
    return None


def geometry(window):
    """(x, y, width, height) of the X window, x and y on the screen (or of the
    compositor's window with that id)."""
    if WAYLAND:
        node = sway_window(con_id=window)
        if node is None:
            raise AssertionError(f"no window {window} in the compositor")
        rect = node["rect"]
        return (rect["x"], rect["y"], rect["width"], rect["height"])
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


def screen_pixels(x, y, width, height, env=None, scale=1):
    """The screen's pixels in the rectangle as (r, g, b) tuples, row by row (of another
    screen when env names its DISPLAY). On Wayland with an output of a whole scale, the
    rectangle is in the output's device pixels."""
    if WAYLAND and env is None:
        # grim takes the compositor's coordinates, device pixels over the scale.
        lx, ly = x // scale, y // scale
        lw, lh = -(-(x + width) // scale) - lx, -(-(y + height) // scale) - ly
        shot = subprocess.run(["grim", "-t", "ppm", "-s", str(scale), "-g",
                               f"{lx},{ly} {lw}x{lh}", "-"],
                              check=True, capture_output=True, timeout=30).stdout
        # A binary PPM: "P6", the width, the height and 255, each after one blank.
        header = re.match(rb"P6\s(\d+)\s(\d+)\s255\s", shot)
        if header is None or header.groups() != (str(lw * scale).encode(),
                                                 str(lh * scale).encode()):
            raise AssertionError(f"grim gave {shot[:20]!r}")
        whole, row = shot[header.end():], lw * scale * 3
        left = (x - lx * scale) * 3
        raw = b"".join(whole[(y - ly * scale + j) * row + left:][:width * 3]
                       for j in range(height))
    else:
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
    """One start of the stand-in xdg-open: its arguments as bytes, its parent and its
    environment (names and values as bytes)."""

    def __init__(self, path):
        with open(path) as record:
            lines = record.read().split("\n")
        self.argc = int(lines[0].split()[1])
        self.parent = int(lines[1].split()[1])
        self.argv = [bytes.fromhex(line) for line in lines[2:2 + self.argc]]
        envc = int(lines[2 + self.argc].split()[1])
        start = 3 + self.argc
        self.environ = dict(bytes.fromhex(line).split(b"=", 1)
                            for line in lines[start:start + envc])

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
        if WAYLAND:
            WaylandInput.start()

    def start(self, exe=None, name="quorvel", env=None, stderr=None, command=None, **where):
        program = Program(exe, name, env, stderr, command, **where)
        self.addCleanup(program.stop)
        return program

    def start_focused(self, exe=None, name="quorvel", env=None, stderr=None):
        """Starts it and gives its window the X input focus, as a user's click would."""
        program = self.start(exe, name, env, stderr)
        program.xid = program.x_window()
        give_focus(program.xid)
        self.assertTrue(wait_until(lambda: focused(program.box())),
                        "the number box did not get the focus")
        return program
