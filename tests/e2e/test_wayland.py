"""The real program under a Wayland compositor (weston, headless): its client area holds the same
pixels as under X11, and the fixed-size window keeps its size."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import harness

MAIN_CLIENT_H = 368
# Headless weston has no keyboard, so no window of it holds the focus: the focused button's
# outline ("Close game") is left out of the comparison.
FOCUSED_BUTTON = (400, 328, 169, 33)


def require_wayland():
    plugins = glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so")
    missing = [t for t in ("weston", "weston-screenshooter", "convert") if not shutil.which(t)]
    if not plugins:
        missing.append("Qt's Wayland platform plugin (qt6-wayland)")
    if missing:
        print("skipping: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(harness.SKIP)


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
        self.proc.terminate()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)


def x11_window():
    """The main window's pixels (menu bar and client area) under Xvfb, as rows."""
    with harness.Session() as s:
        time.sleep(0.5)
        x, y, w, h = s.geometry(s.main)
        shot = s.screenshot("wayland-x11-main.png")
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


class Wayland(unittest.TestCase):
    def test_the_client_area_matches_x11_and_the_size_stays_fixed(self):
        require_wayland()
        expected = x11_window()
        h, w = len(expected), len(expected[0])
        menu_h = h - MAIN_CLIENT_H
        fx, fy, fw, fh = FOCUSED_BUTTON
        masked = {(x, y + menu_h) for x in range(fx, fx + fw) for y in range(fy, fy + fh)}
        for x, y in masked:
            expected[y][x] = None
        weston = Weston()
        self.addCleanup(weston.stop)
        home = tempfile.mkdtemp(prefix="pentix-wayland-home-")
        self.addCleanup(shutil.rmtree, home, True)
        env = dict(weston.env, QT_QPA_PLATFORM="wayland", XDG_CONFIG_HOME=home, HOME=home,
                   TMPDIR=home)
        env.pop("QT_QPA_PLATFORMTHEME", None)
        program = subprocess.Popen([os.environ["PENTIX_BIN"]], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(program.kill)

        def shown():
            self.assertIsNone(program.poll(), "the program ended under Wayland")
            shot = weston.screenshot()
            return (shot, find(shot, expected)) if shot else None

        def located():
            shot, where = shown()
            return (shot, where) if where else None
        shot, (x, y) = harness.wait_until(located, 20, 0.5, "the main window under Wayland")
        weston.screenshot("wayland-main.png")
        differing = [(i, j) for j in range(h) for i in range(w)
                     if expected[j][i] is not None and shot.pixel(x + i, y + j) != expected[j][i]]
        self.assertEqual(differing[:5], [], f"{len(differing)} pixels differ from X11")
        # Nothing beside the window's own area took the client's colours: right of it and
        # below it lies the compositor's desktop, not a grown window.
        self.assertNotEqual(shot.pixel(x + w + 4, y + h // 2), expected[h // 2][w - 1])
        self.assertNotEqual(shot.pixel(x + w // 2, y + h + 5), expected[h - 1][w // 2])


if __name__ == "__main__":
    harness.main()
