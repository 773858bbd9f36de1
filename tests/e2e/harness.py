"""Runs the real pentix binary on its own Xvfb display with fresh config and temp folders.

Tests drive it with xdotool and read pixels from screenshots of the root window. Where Xvfb or
xdotool is missing the test exits with code 77, which ctest reports as skipped.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import layout

SKIP = 77


def require_tools():
    missing = [t for t in ("Xvfb", "xdotool", "import", "convert") if not shutil.which(t)]
    if missing:
        print("skipping: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(SKIP)


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


class Image:
    """An RGB screenshot: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    @staticmethod
    def from_ppm(raw):
        # P6 header: magic, width, height, maxval, each separated by whitespace.
        parts, pos = [], 0
        while len(parts) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not raw[pos:pos + 1].isspace():
                pos += 1
            parts.append(raw[start:pos])
        pos += 1
        assert parts[0] == b"P6" and parts[3] == b"255"
        w, h = int(parts[1]), int(parts[2])
        return Image(w, h, raw[pos:pos + w * h * 3])


class Session:
    """One display, one program run; use as a context manager."""

    def __init__(self, settings_text=None, program=None, screen="1024x768x24", extra_env=None,
                 window_manager=False):
        require_tools()
        self.program = program or os.environ.get("PENTIX_BIN")
        if not self.program or not os.path.exists(self.program):
            raise RuntimeError("PENTIX_BIN does not name the pentix binary")
        self.root = tempfile.mkdtemp(prefix="pentix-e2e-")
        self.config = os.path.join(self.root, "config")
        self.runtime = os.path.join(self.root, "runtime")
        self.tmp = os.path.join(self.root, "tmp")
        self.home = os.path.join(self.root, "home")
        for d in (self.config, self.runtime, self.tmp, self.home):
            os.makedirs(d, mode=0o700)
        if settings_text is not None:
            with open(self.settings_path, "w", newline="") as f:
                f.write(settings_text)
        self.screen = screen
        self.extra_env = extra_env or {}
        self.window_manager = window_manager
        self.wm = None
        self.xvfb = None
        self.proc = None
        self.display = None
        self.wrapper = []  # a command that runs the program, such as one that changes the user
        self.output = []  # the program's lines on stdout and stderr, every run, as they came
        self.drains = []

    @property
    def settings_path(self):
        return os.path.join(self.config, "pentix.ini")

    def settings(self):
        with open(self.settings_path, newline="") as f:
            return f.read()

    def __enter__(self):
        self.start_display()
        if self.window_manager:
            self.start_window_manager()
        self.start_program()
        return self

    def start_window_manager(self):
        """Openbox with its default settings, once it manages the display; skips the test where
        it is not installed."""
        if not shutil.which("openbox"):
            raise unittest.SkipTest("openbox is not installed")
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", os.devnull],
                                   env=self.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_until(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                   check=False),
                   15, what="the window manager")

    def frame_extents(self, win):
        """(left, right, top, bottom) of the frame the window manager put round the window."""
        out = self.run("xprop", "-id", str(win), "_NET_FRAME_EXTENTS", check=False)
        if "=" not in out:
            return None
        return tuple(int(v) for v in out.split("=")[1].split(","))

    def __exit__(self, *exc):
        self.stop()
        return False

    def start_display(self):
        # -noreset: by default the server resets whenever its last client leaves, and a client
        # that connects during the reset is refused. The polling xdotool calls come and go while
        # the program starts, so without it the program now and then could not connect.
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", self.screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        with os.fdopen(r, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()

    def env(self):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display, "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": self.runtime, "TMPDIR": self.tmp, "HOME": self.home,
            "QT_QPA_PLATFORM": "xcb", "PATH": os.path.join(self.root, "bin") + ":" + env["PATH"],
        })
        env.pop("QT_QPA_PLATFORMTHEME", None)
        env.update(self.extra_env)
        return env

    def start_program(self, args=()):
        self.proc = subprocess.Popen([*self.wrapper, self.program, *args], env=self.env(),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Read as it comes: a full pipe would stall a chatty program, not the test.
        self.drains = [threading.Thread(target=self._drain, args=(stream,), daemon=True)
                       for stream in (self.proc.stdout, self.proc.stderr)]
        for thread in self.drains:
            thread.start()
        self.main = self.wait_window("^Pentix$")

    def _drain(self, stream):
        with stream:
            for line in iter(stream.readline, b""):
                self.output.append(line.decode(errors="replace"))

    def finish_output(self, timeout=5.0):
        """After the program ended: waits until all it wrote has been read."""
        for thread in self.drains:
            thread.join(timeout)

    def run(self, *cmd, check=True):
        out = subprocess.run(list(cmd), env=self.env(), capture_output=True, text=True, timeout=30)
        if check and out.returncode != 0:
            raise RuntimeError(f"{cmd} failed: {out.stderr}")
        return out.stdout

    def windows(self, name):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", name, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name, timeout=15.0):
        def found():
            if self.proc and self.proc.poll() is not None:
                self.finish_output()
                raise AssertionError(f"program ended early with {self.proc.returncode}: "
                                     + "".join(self.output))
            wins = self.windows(name)
            return wins[-1] if wins else None
        return wait_until(found, timeout, what=f"window {name!r}")

    def wait_gone(self, win, timeout=10.0):
        def gone():
            out = subprocess.run(["xdotool", "getwindowname", str(win)], env=self.env(),
                                 capture_output=True)
            return out.returncode != 0 or not self.is_viewable(win)
        wait_until(gone, timeout, what=f"window {win} to close")

    def is_viewable(self, win):
        out = subprocess.run(["xwininfo", "-id", str(win)], env=self.env(), capture_output=True,
                             text=True)
        return out.returncode == 0 and "IsViewable" in out.stdout

    def geometry(self, win):
        """(x, y, width, height) of a top-level window in root coordinates."""
        out = self.run("xwininfo", "-id", str(win))
        vals = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"):
                if line.startswith(key):
                    vals[key] = int(line.split(":")[1])
        return (vals["Absolute upper-left X:"], vals["Absolute upper-left Y:"],
                vals["Width:"], vals["Height:"])

    def client_origin(self, win, client_height):
        """Root position of the client area, which sits at the bottom of the window (below any
        menu bar)."""
        x, y, _, h = self.geometry(win)
        return x, y + h - client_height

    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))

    def key(self, win, *keys):
        self.run("xdotool", "windowfocus", "--sync", str(win), check=False)
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def screenshot(self, name=None):
        """The whole display; also kept as `name` in $PENTIX_E2E_SHOTS when that is set."""
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                             capture_output=True, timeout=30, check=True).stdout
        keep = os.environ.get("PENTIX_E2E_SHOTS")
        if name and keep:
            subprocess.run(["convert", "ppm:-", os.path.join(keep, name)], input=raw, check=True)
        return Image.from_ppm(raw)

    def region(self, shot, box, ignore=None):
        """The pixels of `box` (x, y, w, h in root coordinates), less `ignore` (x, y, w, h
        relative to the box)."""
        x, y, w, h = box
        ix, iy, iw, ih = ignore or (0, 0, 0, 0)
        return [shot.pixel(x + i, y + j) for j in range(h) for i in range(w)
                if not (ix <= i < ix + iw and iy <= j < iy + ih)]

    def steady_screenshot(self, box, name=None, ignore=None, timeout=10.0):
        """A screenshot once `box` (a window id or x, y, w, h) shows the same pixels twice in a
        row: the window has been drawn and nothing is being painted there. `ignore` leaves out a
        part that moves (an animation)."""
        box = self.geometry(box) if isinstance(box, int) else box
        last = [None]

        def steady():
            shot = self.screenshot()
            pixels = self.region(shot, box, ignore)
            same, last[0] = pixels == last[0], pixels
            return shot if same else None
        shot = wait_until(steady, timeout, 0.1, f"steady pixels in {box}")
        if name and os.environ.get("PENTIX_E2E_SHOTS"):
            self.screenshot(name)
        return shot

    def wait_changed(self, box, before, timeout=10.0):
        """Waits until `box` (x, y, w, h) no longer shows the pixels of screenshot `before`."""
        old = self.region(before, box)
        wait_until(lambda: self.region(self.screenshot(), box) != old, timeout, 0.1,
                   f"a change in {box}")

    def install_fake_opener(self, log_name="opened.log"):
        """Puts an xdg-open on PATH that records its arguments instead of opening anything."""
        bindir = os.path.join(self.root, "bin")
        os.makedirs(bindir, exist_ok=True)
        self.opener_log = os.path.join(self.root, log_name)
        script = os.path.join(bindir, "xdg-open")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{self.opener_log}"\n')
        os.chmod(script, 0o755)

    def rss_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def wait_exit(self, timeout=10.0):
        code = self.proc.wait(timeout=timeout)
        self.finish_output()
        return code

    def close_with_button(self):
        """Clicks "Close game" in the main window and returns the program's exit code."""
        cx, cy = self.client_origin(self.main, layout.CLIENT_H)
        self.click(cx + layout.CLOSE_GAME[0], cy + layout.CLOSE_GAME[1])
        return self.wait_exit()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.wm:
            self.wm.terminate()
            try:
                self.wm.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.wm.kill()
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        shutil.rmtree(self.root, ignore_errors=True)


class ProgramTest(unittest.TestCase):
    """A test of one program run: start() gives self.s (the session), self.win (the main window)
    and self.origin (its client area's root position); at() reads a client pixel."""

    def start(self, settings=None, opener=False, window_manager=False):
        self.s = Session(settings_text=settings, window_manager=window_manager)
        if opener:
            self.s.install_fake_opener()
        self.s.__enter__()
        self.addCleanup(self.s.stop)
        self.win = self.s.main
        self.origin = self.s.client_origin(self.win, layout.CLIENT_H)
        return self.s

    def at(self, shot, x, y):
        return shot.pixel(self.origin[0] + x, self.origin[1] + y)


def main():
    require_tools()
    unittest.main(verbosity=2)
