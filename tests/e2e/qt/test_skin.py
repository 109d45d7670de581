"""The window in its skin: the frame, caption boxes, faces and background are the painter's
pixels (held against what the painter draws for the same state, outside the texts), the
icon is the program icon boxed down, the caption's boxes and the caption itself do what a
frame's do with and without a window manager, the window menu, no maximising, the toolkit's
own look when the skin cannot be read, and nothing written beside the program."""

import json
import os
import tempfile
import unittest

import pyatspi

from e2e_support import (CLIENT, OUTER, SCREEN, TEST_BUILDS, TITLE, ProgramTest, extents,
                         focused, geometry, helper, key, run, screen_pixels, settled_pixels,
                         visible_top_level_windows, wait_until, x_property)
from test_window_manager import ManagedProgramTest

SKIN = os.path.join(os.environ.get("QUORVEL_SKINS", ""), "skin09.she")
ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources",
                    "quorvel.ico")


def reference(active=True, hot="none", pressed="none", scale=1):
    """The painter's window for skin 9 with the glass look: its pixels as (r, g, b) rows and
    where it puts the texts, the icon and the boxes (on a screen of that scale, in its
    device pixels)."""
    with tempfile.NamedTemporaryFile(suffix=".rgb") as out:
        places = json.loads(run(helper("skin_reference"), SKIN, "1" if active else "0", "1",
                                hot, pressed, out.name, str(scale)))
        raw = out.read()
    pixels = [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]
    return pixels, places


def inside(rect, x, y):
    return rect[0] <= x < rect[2] and rect[1] <= y < rect[3]


def differences(shown, expected, width, leave_out=(), only=None):
    """(x, y) of each pixel that differs, outside the rectangles left out (and inside
    `only` when given)."""
    found = []
    for i, (a, b) in enumerate(zip(shown, expected)):
        x, y = i % width, i // width
        if a == b or any(inside(r, x, y) for r in leave_out):
            continue
        if only is None or inside(only, x, y):
            found.append((x, y))
    return found


def texts_and_icon(places):
    return [places[name] for name in ("caption_text", "button_text", "edit_inside", "icon")]


def cut_corners(places):
    """The pixels outside the window's rounded shape, one rectangle each end of a row."""
    width = places["window"][2]
    return [r for y, cut in places["shape"] if cut > 0
            for r in ([0, y, cut, y + 1], [width - cut, y, width, y + 1])]


def window_pixels(program):
    pixels, width = settled_pixels(program.xid)
    return pixels, width


def boxed_down_icon(side=16):
    """The icon's 64 x 64 image boxed down by area on premultiplied alpha (straight alpha
    out), worked out here on its own from the icon file: each source pixel weighs what it
    covers of the target pixel, in units of 1 / (64 * side) of a source pixel."""
    data = open(ICON, "rb").read()
    offset = int.from_bytes(data[18:22], "little")
    width = int.from_bytes(data[offset + 4:offset + 8], "little")
    bgra = data[offset + 40:offset + 40 + width * width * 4]

    def source(x, y):  # stored bottom row first
        i = ((width - 1 - y) * width + x) * 4
        return bgra[i:i + 4]

    def weights(target):  # (source pixel, overlap) along one axis
        start, end = target * width, (target + 1) * width
        return [(s, min(end, (s + 1) * side) - max(start, s * side))
                for s in range(start // side, min(width, -(-end // side)))]
    out = []
    for y in range(side):
        row = []
        for x in range(side):
            alpha, colour = 0, [0, 0, 0]
            for sy, wy in weights(y):
                for sx, wx in weights(x):
                    p = source(sx, sy)
                    wa = wy * wx * p[3]
                    alpha += wa
                    for i, c in enumerate((2, 1, 0)):  # r, g, b
                        colour[i] += wa * p[c]
            area = width * width
            row.append(tuple((c + alpha // 2) // alpha if alpha else 0 for c in colour) +
                       ((alpha + area // 2) // area,))
        out.append(row)
    return out


def icon_differences(shown, expected, width, rect):
    """(x, y) in the icon of each pixel that is not the boxed-down icon laid over what the
    painter draws under it."""
    left, top, right, _ = rect
    side = right - left
    icon = boxed_down_icon(side)
    wrong = []
    for y in range(side):
        for x in range(side):
            *colour, alpha = icon[y][x]
            under = expected[(top + y) * width + left + x]
            want = tuple((c * alpha + u * (255 - alpha) + 127) // 255
                         for c, u in zip(colour, under))
            if shown[(top + y) * width + left + x] != want:
                wrong.append((x, y))
    return wrong


def pointer_to(program, x, y):
    """Moves the pointer to a point of the window (window coordinates)."""
    wx, wy, _, _ = geometry(program.xid)
    run("xdotool", "mousemove", str(wx + x), str(wy + y))


def middle(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


class SkinnedWindowTest(ProgramTest):
    def setUp(self):
        super().setUp()
        run("xdotool", "mousemove", "0", "0")  # nothing of the window starts hot
        self.program = self.start_focused()

    def region_settles_as(self, expected, rect, leave_out=(), timeout=10.0):
        """Waits until the window's pixels in rect are the expected ones; the last
        differences when they never are."""
        x, y, _, _ = geometry(self.program.xid)
        last = [None]

        def alike():
            shown = screen_pixels(x, y, OUTER[0], OUTER[1])
            last[0] = differences(shown, expected, OUTER[0], leave_out, only=rect)
            return not last[0]
        return wait_until(alike, timeout) or last[0]

    def test_the_window_is_the_painters_outside_the_texts_and_the_pictures(self):
        expected, places = reference()
        shown, width = window_pixels(self.program)
        self.assertEqual(width, OUTER[0])
        self.assertEqual(places["client"], [CLIENT[0], CLIENT[1], 370, 171])
        corners = cut_corners(places)
        self.assertGreater(len(corners), 4, "skin 9 has rounded corners")
        pictures = texts_and_icon(places) + [places["banner"]]
        wrong = differences(shown, expected, width, leave_out=pictures + corners)
        self.assertEqual(wrong[:20], [], f"{len(wrong)} pixels differ from the painter's")
        # Outside the rounded corners the screen shows through: the window has their shape.
        x, y, _, _ = geometry(self.program.xid)
        behind = screen_pixels(x - 1, y, 1, 1)[0]
        cut = [p for i, p in enumerate(shown)
               if any(inside(r, i % width, i // width) for r in corners)]
        self.assertEqual(set(cut), {behind})
        self.assertNotIn(behind, [shown[r[1] * width + r[2]] for r in corners[::2]])

    def test_the_caption_shows_the_program_icon_boxed_down(self):
        expected, places = reference()
        shown, width = window_pixels(self.program)
        left, top, right, bottom = places["icon"]
        self.assertEqual((right - left, bottom - top), (16, 16))
        self.assertEqual(icon_differences(shown, expected, width, places["icon"]), [])

    def test_caption_boxes_are_hot_under_the_pointer_and_pressed_while_held(self):
        _, places = reference()
        for box in ("close", "min"):
            with self.subTest(box):
                rect = places[box]
                hot, _ = reference(hot=box)
                pressed, _ = reference(pressed=box)
                normal, _ = reference()
                pointer_to(self.program, *middle(rect))
                self.assertEqual(self.region_settles_as(hot, rect), True, "hot")
                run("xdotool", "mousedown", "1")
                self.assertEqual(self.region_settles_as(pressed, rect), True, "pressed")
                # Held down and taken off the box, it looks hot; let go there, nothing happens.
                pointer_to(self.program, 150, 60)
                self.assertEqual(self.region_settles_as(hot, rect), True, "held off the box")
                run("xdotool", "mouseup", "1")
                self.assertEqual(self.region_settles_as(normal, rect), True, "let go")
                self.assertTrue(self.program.running())
                self.assertNotIn("Iconic", x_property(self.program.xid, "WM_STATE") or "")

    def test_the_caption_looks_inactive_when_another_window_has_the_focus(self):
        inactive, places = reference(active=False)
        active, _ = reference()
        caption = [0, 0, OUTER[0], places["client"][1]]
        self.assertNotEqual(differences(active, inactive, OUTER[0], only=caption), [])
        run("xdotool", "windowfocus", root_window())
        caption = caption_without_text(places)
        self.assertEqual(self.region_settles_as(inactive, caption, cut_corners(places)), True)
        run("xdotool", "windowfocus", str(self.program.xid))
        self.assertEqual(self.region_settles_as(active, caption, cut_corners(places)), True)

    def test_the_caption_drags_the_window_with_no_manager(self):
        x, y, _, _ = geometry(self.program.xid)
        pointer_to(self.program, 150, 10)
        run("xdotool", "mousedown", "1")
        run("xdotool", "mousemove", str(x + 150 + 40), str(y + 10 + 30))
        run("xdotool", "mousemove", str(x + 150 - 60), str(y + 10 + 25))
        run("xdotool", "mouseup", "1")
        self.assertTrue(wait_until(lambda: geometry(self.program.xid)[:2] == (x - 60, y + 25)),
                        geometry(self.program.xid))
        # The frame's own edge and the client area move nothing.
        for point in ((1, 60), (CLIENT[0] + 4, CLIENT[1] + 100)):
            pointer_to(self.program, *point)
            run("xdotool", "mousedown", "1")
            run("xdotool", "mousemove", "200", "200")
            run("xdotool", "mouseup", "1")
        self.assertEqual(geometry(self.program.xid)[:2], (x - 60, y + 25))

    def test_the_window_menu_opens_on_the_caption_and_with_alt_space(self):
        shown = visible_top_level_windows()
        pointer_to(self.program, 150, 10)
        run("xdotool", "click", "3")
        self.assertTrue(wait_until(lambda: visible_top_level_windows() > shown),
                        "no menu on a right click")
        key("Escape")
        self.assertTrue(wait_until(lambda: visible_top_level_windows() == shown))
        self.assertTrue(self.program.running(), "Escape on the menu closed the window")
        # A click on the caption's icon opens it too, as on Windows.
        _, places = reference()
        pointer_to(self.program, *middle(places["icon"]))
        run("xdotool", "click", "1")
        self.assertTrue(wait_until(lambda: visible_top_level_windows() > shown),
                        "no menu on the icon")
        key("Escape")
        self.assertTrue(wait_until(lambda: visible_top_level_windows() == shown))
        # A right click in the client area opens nothing.
        pointer_to(self.program, CLIENT[0] + 4, CLIENT[1] + 100)
        run("xdotool", "click", "3")
        key("alt+space")
        self.assertTrue(wait_until(lambda: visible_top_level_windows() > shown),
                        "no menu on Alt+Space")
        self.assertEqual(visible_top_level_windows(), shown + 1)
        key("c")
        self.assertEqual(self.program.wait_exit(), 0)

    def test_the_menus_move_follows_the_arrow_keys(self):
        x, y, _, _ = geometry(self.program.xid)
        shown = visible_top_level_windows()

        def move(*keys):
            key("alt+space")
            self.assertTrue(wait_until(lambda: visible_top_level_windows() > shown))
            key("m")
            self.assertTrue(wait_until(lambda: visible_top_level_windows() == shown))
            # The move has the keyboard once the pointer sits on the caption.
            self.assertTrue(wait_until(lambda: inside(
                (x - 100, y, x + OUTER[0] + 100, y + CLIENT[1]),
                *pointer_position())), pointer_position())
            key(*keys)
        move("Right", "Right", "Down", "Return")
        self.assertTrue(wait_until(lambda: geometry(self.program.xid)[:2] == (x + 16, y + 8)),
                        geometry(self.program.xid))
        x, y = x + 16, y + 8
        move("Left", "Up", "Escape")  # Escape puts it back
        self.assertTrue(wait_until(lambda: geometry(self.program.xid)[:2] == (x, y)))
        # The keys are the window's again.
        key("Tab")
        self.assertTrue(wait_until(lambda: focused(self.program.button())))

    def test_nothing_is_written_beside_the_program(self):
        self.assertEqual(os.listdir(self.program.folder), ["quorvel"])


def caption_without_text(places):
    """The caption band's left and right ends, clear of the text and the icon."""
    text = places["caption_text"]
    return [text[2], 0, OUTER[0], places["client"][1]]


def root_window():
    out = run("xwininfo", "-root")
    return out.split("Window id:")[1].split()[0]


def pointer_position():
    out = run("xdotool", "getmouselocation", "--shell")
    value = dict(line.split("=") for line in out.split())
    return int(value["X"]), int(value["Y"])


class SkinnedWindowManagedTest(ManagedProgramTest):
    """The frame's boxes and caption under a window manager, which moves and minimises."""

    def test_the_minimise_box_and_the_menu_minimise(self):
        _, places = reference()

        def minimise_box(program):
            pointer_to(program, *middle(places["min"]))
            run("xdotool", "click", "1")

        def menu_entry(program):
            # Alt+Space is the manager's here: the caption's right click opens the window's.
            pointer_to(program, 150, 10)
            run("xdotool", "click", "3")
            self.assertTrue(wait_until(lambda: visible_top_level_windows() > shown))
            key("n")
        for label, minimise in (("the box", minimise_box), ("the menu", menu_entry)):
            with self.subTest(label):
                program = self.start_managed()
                shown = visible_top_level_windows()
                minimise(program)
                self.assertTrue(wait_until(
                    lambda: "Iconic" in (x_property(program.xid, "WM_STATE") or "")))
                # The manager names the window active before it has written it back to
                # Normal: the restore is done when WM_STATE says so, and the toolkit has it
                # active again.
                run("xdotool", "windowactivate", "--sync", str(program.xid))
                self.assertTrue(wait_until(
                    lambda: "Normal" in (x_property(program.xid, "WM_STATE") or "")),
                    x_property(program.xid, "WM_STATE"))
                window = program.window()
                self.assertTrue(wait_until(
                    lambda: window.getState().contains(pyatspi.STATE_ACTIVE)),
                    "the toolkit did not see it back")
                self.assertEqual(geometry(program.xid)[2:], OUTER)

    def test_the_caption_drags_the_window_through_the_manager(self):
        program = self.start_managed()
        x, y, _, _ = geometry(program.xid)
        pointer_to(program, 150, 10)
        run("xdotool", "mousedown", "1")
        self.addCleanup(run, "xdotool", "mouseup", "1", check=False)
        # The manager takes the move from where the pointer is when the program has seen
        # the press, which may be a step or two late: the pointer goes on in small steps
        # until the window follows, and from then on the window must keep to the pointer.
        px, py = x + 150, y + 10
        for _ in range(50):
            px, py = px + 2, py + 1
            run("xdotool", "mousemove", str(px), str(py))
            if wait_until(lambda: geometry(program.xid)[:2] != (x, y), timeout=0.2):
                break
        else:
            self.fail("the window never followed the pointer")
        wx, wy, _, _ = geometry(program.xid)
        run("xdotool", "mousemove", str(px + 50), str(py + 30))
        self.assertTrue(wait_until(lambda: geometry(program.xid)[:2] == (wx + 50, wy + 30)),
                        (geometry(program.xid), (wx, wy)))
        run("xdotool", "mouseup", "1")

    def test_no_maximising_in_any_form(self):
        program = self.start_managed()
        place = geometry(program.xid)
        pointer_to(program, 150, 10)
        run("xdotool", "click", "--repeat", "2", "--delay", "60", "1")
        for state in ("_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT"):
            run(helper("wm_state"), str(program.xid), "add", state)
        # Whatever the manager did, the window is back as it was, and stays so.
        self.assertTrue(wait_until(lambda: geometry(program.xid) == place and not any(
            s in (x_property(program.xid, "_NET_WM_STATE") or "")
            for s in ("FULLSCREEN", "MAXIMIZED"))), x_property(program.xid, "_NET_WM_STATE"))
        self.assertTrue(program.running())


class UnreadableSkinTest(ProgramTest):
    def test_the_toolkits_look_stays_when_the_skin_cannot_be_read(self):
        program = self.start_focused(os.path.join(TEST_BUILDS, "quorvel_bad_skin"))
        x, y, width, height = geometry(program.xid)
        self.assertEqual((width, height), (367, 149))
        self.assertEqual((x, y), ((SCREEN[0] - 373) // 2, (SCREEN[1] - 174) // 2))
        motif = x_property(program.xid, "_MOTIF_WM_HINTS")
        decorations = int(motif.split(",")[2], 16)
        self.assertNotEqual(decorations, 0, "the window asks for no frame")
        expected, _ = reference()
        pixels, _ = settled_pixels(program.xid)
        # The client background is the toolkit's, not the skin's.
        self.assertNotEqual(pixels[100 * width + 4], expected[(CLIENT[1] + 100) * OUTER[0] + 7])
        box = program.box()
        self.assertEqual(extents(box)[:2], (x + 56, y + 96))
        self.assertEqual(program.window().name, TITLE)


if __name__ == "__main__":
    unittest.main()
