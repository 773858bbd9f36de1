"""The real program under a Wayland compositor (weston, headless): its client area holds the same
pixels as under X11, the fixed-size window keeps its size, and its title bar is our classic one
with no maximise button; under a Qt Wayland client library of another release, Qt's own."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import harness
import layout

MAIN_CLIENT_H = layout.CLIENT_H
# Headless weston has no keyboard, so no window of it holds the focus: the focused button's
# outline ("Close game") is left out of the comparison.
FOCUSED_BUTTON = layout.BOUNDS["BitBtn1"]


def require_wayland():
    plugins = glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so")
    missing = [t for t in ("weston", "weston-screenshooter", "convert") if not shutil.which(t)]
    if not plugins:
        missing.append("Qt's Wayland platform plugin (qt6-wayland)")
    if missing:
        print("skipping: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(harness.SKIP)


def stop_weston(weston):
    weston.proc.terminate()
    try:
        weston.proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        weston.proc.kill()
        weston.proc.wait()
    weston.log.close()


class Weston:
    """A headless weston with its own runtime folder; screenshot() reads its whole output."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="pentix-wayland-")
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.socket = "pentix-wayland-0"
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.env.pop("DISPLAY", None)
        self.log = open(os.path.join(self.root, "weston.log"), "w")
        # --debug lets the screenshooter client take pictures.
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=1024",
             "--height=768", "--socket=" + self.socket, "--idle-time=0", "--debug"],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT, cwd=self.root)
        harness.wait_until(lambda: os.path.exists(os.path.join(self.runtime, self.socket)), 15,
                           what="weston's socket")
        self.env["WAYLAND_DISPLAY"] = self.socket

    def screenshot(self, name=None):
        before = set(glob.glob(os.path.join(self.root, "wayland-screenshot-*.png")))
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.root, check=True,
                       timeout=30, capture_output=True)
        path = harness.wait_until(
            lambda: next(iter(set(glob.glob(os.path.join(self.root, "wayland-screenshot-*.png")))
                              - before), None), 10, what="the screenshot file")
        keep = os.environ.get("PENTIX_E2E_SHOTS")
        if name and keep:
            shutil.copy(path, os.path.join(keep, name))
        raw = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                             check=True).stdout
        os.remove(path)
        return harness.Image.from_ppm(raw)

    def stop(self):
        stop_weston(self)
        shutil.rmtree(self.root, ignore_errors=True)


_x11 = []


def x11_window():
    """The main window's pixels (menu bar and client area) under Xvfb, as rows (a fresh copy)."""
    if not _x11:
        _x11.append(_x11_window())
    return [row[:] for row in _x11[0]]


def _x11_window():
    with harness.Session() as s:
        x, y, w, h = s.geometry(s.main)
        shot = s.steady_screenshot(s.main, "wayland-x11-main.png")
        return [[shot.pixel(x + i, y + j) for i in range(w)] for j in range(h)]


def find(shot, rows):
    """Where `rows` appears in the screenshot, as (x, y), or None."""
    h, w = len(rows), len(rows[0])
    # Probe with inked pixels spread over the window (the face alone would match anywhere).
    inked = [(x, y) for y in range(0, h, 7) for x in range(0, w, 5)
             if rows[y][x] is not None and rows[y][x] != (192, 192, 192)]
    probes = inked[:: max(1, len(inked) // 60)]
    for y in range(shot.height - h + 1):
        for x in range(shot.width - w + 1):
            if all(shot.pixel(x + px, y + py) == rows[py][px] for px, py in probes):
                return x, y
    return None


def without_focused_button(expected):
    """The main window's rows less the focused button, which a screenshot may catch either way."""
    rows = [row[:] for row in expected]
    fx, fy, fw, fh = FOCUSED_BUTTON
    menu_h = len(expected) - MAIN_CLIENT_H
    for y in range(fy, fy + fh):
        for x in range(fx, fx + fw):
            rows[y + menu_h][x] = None
    return rows


def start_on_wayland(weston, home, cleanup, **extra_env):
    """The program as a client of weston, its home, settings and temporary files in `home`, and
    no desktop's theme or decoration named for it."""
    env = dict(weston.env, QT_QPA_PLATFORM="wayland", XDG_CONFIG_HOME=home, HOME=home,
               TMPDIR=home, **extra_env)
    for name in ("QT_QPA_PLATFORMTHEME", "QT_WAYLAND_DECORATION"):
        env.pop(name, None)
    program = subprocess.Popen([os.environ["PENTIX_BIN"]], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cleanup(program.wait)
    cleanup(program.kill)
    return program


def locate(weston, program, rows):
    """A screenshot of weston's screen showing `rows`, and where they are in it."""
    def located():
        if program.poll() is not None:
            raise AssertionError("the program ended under Wayland")
        shot = weston.screenshot()
        where = find(shot, rows) if shot else None
        return (shot, where) if where else None
    return harness.wait_until(located, 20, 0.5, "the main window under Wayland")


FACE, WHITE, GREY, BLACK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)
NAVY = (0, 0, 128)
# The title bar above the menu bar's top-left corner: a 3-pixel raised frame, an 18-pixel caption
# and one face line; the buttons are 16 x 14, two pixels in from the caption's top and right.
FRAME, ABOVE = 3, 22


class Wayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.expected = x11_window()
        weston = Weston()
        cls.addClassCleanup(weston.stop)
        home = tempfile.mkdtemp(prefix="pentix-wayland-home-")
        cls.addClassCleanup(shutil.rmtree, home, True)
        program = start_on_wayland(weston, home, cls.addClassCleanup)
        cls.unfocused = without_focused_button(cls.expected)
        cls.shot, (cls.x, cls.y) = locate(weston, program, cls.unfocused)
        weston.screenshot("wayland-main.png")

    def test_the_client_area_matches_x11_and_the_size_stays_fixed(self):
        shot, x, y, expected = self.shot, self.x, self.y, self.unfocused
        h, w = len(expected), len(expected[0])
        differing = [(i, j) for j in range(h) for i in range(w)
                     if expected[j][i] is not None and shot.pixel(x + i, y + j) != expected[j][i]]
        self.assertEqual(differing[:5], [], f"{len(differing)} pixels differ from X11")
        # Nothing beyond the frame took the client's colours: right of it and below it lies the
        # compositor's desktop, not a grown window.
        self.assertNotEqual(shot.pixel(x + w + FRAME + 1, y + h // 2), expected[h // 2][w - 1])
        self.assertNotEqual(shot.pixel(x + w // 2, y + h + FRAME + 2), expected[h - 1][w // 2])

    def test_the_title_bar_is_classic_with_minimise_and_close_but_no_maximise(self):
        shot, x, y = self.shot, self.x, self.y
        w, h = len(self.expected[0]), len(self.expected)
        left, top = x - FRAME, y - ABOVE  # the frame's outer top-left corner
        right, bottom = x + w + FRAME - 1, y + h + FRAME - 1
        px = shot.pixel
        # The raised frame: face and white at the top left, black and grey at the bottom right.
        self.assertEqual([px(left + 40, top), px(left + 40, top + 1), px(left, top + 60),
                          px(left + 1, top + 60)], [FACE, WHITE, FACE, WHITE])
        self.assertEqual([px(left + 40, bottom), px(left + 40, bottom - 1), px(right, top + 60),
                          px(right - 1, top + 60)], [BLACK, GREY, BLACK, GREY])
        caption = px(x + 100, top + 4)
        # Headless weston has no keyboard, so the window is inactive; either caption colour passes.
        self.assertIn(caption, (NAVY, GREY))
        text = WHITE if caption == NAVY else FACE
        title = {px(i, j) for i in range(x + 21, x + 70) for j in range(top + 6, top + 18)}
        self.assertIn(text, title, "the title's text")
        # The close button: a raised bevel right of a two-pixel gap, with a black cross.
        cx, cy = x + w - 18, top + 5
        self.assertEqual([px(cx, cy), px(cx + 1, cy + 1), px(cx + 15, cy + 13),
                          px(cx + 14, cy + 12), px(cx + 4, cy + 3), px(cx + 11, cy + 3)],
                         [WHITE, FACE, BLACK, GREY, BLACK, BLACK])
        self.assertEqual([px(cx - 1, cy + 6), px(cx - 2, cy + 6)], [caption, caption])
        # Minimise right beside the gap, where Qt's decoration would put maximise.
        mx = cx - 2 - 16
        self.assertEqual([px(mx, cy), px(mx + 15, cy + 13), px(mx + 5, cy + 9)],
                         [WHITE, BLACK, BLACK])
        # Left of minimise the caption is bare up to the title: no third button.
        strip = {px(i, j) for i in range(mx - 60, mx) for j in range(cy, cy + 14)}
        self.assertEqual(strip, {caption}, "a button left of minimise")


class TitleBarOfAnotherRelease(unittest.TestCase):
    """Under a Qt Wayland client library of another release than the plugin's, the program does
    not name its plugin and the window keeps Qt's own title bar."""

    def test_qts_own_title_bar_stays(self):
        expected = x11_window()
        weston = Weston()
        self.addCleanup(weston.stop)
        # The same library under another release's file name, found before the system's.
        libs = tempfile.mkdtemp(prefix="pentix-wayland-lib-")
        self.addCleanup(shutil.rmtree, libs, True)
        real = os.path.realpath(next(iter(glob.glob("/usr/lib/*/libQt6WaylandClient.so.6"))))
        shutil.copy(real, os.path.join(libs, "libQt6WaylandClient.so.6.4.0"))
        os.symlink("libQt6WaylandClient.so.6.4.0", os.path.join(libs, "libQt6WaylandClient.so.6"))
        program = start_on_wayland(weston, libs, self.addCleanup, LD_LIBRARY_PATH=libs)
        shot, (x, y) = locate(weston, program, without_focused_button(expected))
        weston.screenshot("wayland-qt-title-bar.png")
        with open(f"/proc/{program.pid}/maps") as maps:
            self.assertIn(os.path.join(libs, "libQt6WaylandClient.so.6.4.0"), maps.read())
        px = shot.pixel
        # Not ours: no navy or grey caption, no white line inside a raised frame.
        self.assertNotIn(px(x + 100, y - ABOVE + 4), (NAVY, GREY), "our caption")
        self.assertNotEqual(px(x - FRAME + 40, y - ABOVE + 1), WHITE, "our frame")
        # But a title bar above the menu bar: one even colour where the desktop has its pattern.
        bar = {px(i, j) for i in range(x + 40, x + 90) for j in (y - 18, y - 10)}
        self.assertEqual(len(bar), 1, "no title bar above the menu bar")


class WestonOnX11:
    """Weston as a window of an Xvfb display, so that xdotool's pointer reaches its clients."""

    def __init__(self, session):
        self.session = session
        self.env = dict(session.env(), WAYLAND_DISPLAY="pentix-wayland-x11")
        self.log = open(os.path.join(session.root, "weston.log"), "w")
        self.proc = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=1024",
             "--height=768", "--socket=" + self.env["WAYLAND_DISPLAY"], "--idle-time=0"],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT, cwd=session.root)
        harness.wait_until(
            lambda: os.path.exists(os.path.join(session.runtime, self.env["WAYLAND_DISPLAY"])),
            15, what="weston's socket")

    def stop(self):
        stop_weston(self)


class TitleBarByHand(unittest.TestCase):
    """The title bar under a pointer: the caption drags the window, the close button closes it."""

    def test_dragging_the_caption_moves_and_the_close_button_closes(self):
        expected = x11_window()
        session = harness.Session(screen="1100x850x24")
        self.addCleanup(session.stop)
        session.start_display()
        weston = WestonOnX11(session)
        self.addCleanup(weston.stop)
        session.proc = subprocess.Popen(
            [session.program], env=dict(weston.env, QT_QPA_PLATFORM="wayland"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        w = len(expected[0])
        menu_h = len(expected) - MAIN_CLIENT_H
        # The pointer is drawn into the picture: leave the board's right half out of the search.
        rows = [row[:300] for row in expected[:menu_h + 200]]

        def window_at():
            self.assertIsNone(session.proc.poll(), "the program ended under Wayland")
            return find(session.screenshot(), rows)
        x, y = harness.wait_until(window_at, 20, 0.5, "the main window under Wayland")
        shot = session.screenshot("wayland-by-hand.png")
        # This weston has a keyboard: the window holds it and its caption is navy.
        self.assertEqual(shot.pixel(x + 100, y - ABOVE + 6), NAVY)

        def press(px, py):
            # The pointer rests on the spot first, so that the press lands there.
            session.run("xdotool", "mousemove", str(px), str(py))
            time.sleep(0.3)
            session.run("xdotool", "mousedown", "1")
            time.sleep(0.3)

        # Weston takes the pointer's focus when it enters weston's window: enter it afresh now
        # that the program's window is up.
        session.run("xdotool", "mousemove", "1090", "840")
        time.sleep(0.3)
        press(x + 200, y - 12)
        for step in (10, 30, 50):
            session.run("xdotool", "mousemove", str(x + 200 + step), str(y - 12 + step // 2))
            time.sleep(0.1)  # each step a motion of its own for weston
        session.run("xdotool", "mouseup", "1")
        start = (x, y)

        def moved():
            at = window_at()
            return at if at != start else None
        x, y = harness.wait_until(moved, 10, 0.3, "the window moved by its caption")
        self.assertEqual((x - start[0], y - start[1]), (50, 25))
        # Pressed, the close button sinks; released off it, nothing happens.
        cx, cy = x + w - 18, y - ABOVE + 5
        press(cx + 12, cy + 10)
        pressed = session.screenshot()
        self.assertEqual([pressed.pixel(cx, cy), pressed.pixel(cx + 1, cy + 1)], [BLACK, GREY])
        session.run("xdotool", "mousemove", str(cx - 60), str(cy + 60), "mouseup", "1")
        time.sleep(0.5)  # time for a wrong close to happen
        self.assertIsNone(session.proc.poll(), "released off the button, the window closed")
        self.assertEqual(session.screenshot().pixel(cx, cy), WHITE)
        session.run("xdotool", "mousemove", str(cx + 12), str(cy + 10), "click", "1")
        harness.wait_until(lambda: session.proc.poll() is not None, 10,
                           what="the program to end by its close button")


if __name__ == "__main__":
    require_wayland()
    harness.main()
