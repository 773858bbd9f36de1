"""The about box through the real program: opened from the menu, its credits scroll and start
again after each run, and "Download latest version..." writes the page and hands it to the
desktop's opener (a recording stand-in for xdg-open on PATH)."""
import os
import shutil
import subprocess
import time
import unittest
import urllib.parse

import harness
import layout

CLIENT_W, CLIENT_H = 456, 208
# SecretPanel1 at (8, 8); its text area (8, 5)-(436, 142) of the panel.
TEXT_AREA = (8 + 8, 8 + 5, 8 + 436, 8 + 142)
BUTTON1 = (24 + 209 // 2, 168 + 27 // 2)
OK_BUTTON = (325 + 96 // 2, 168 + 27 // 2)
FACE = (192, 192, 192)
PAGE_LINES = 22


class AboutBox(harness.ProgramTest):
    def setUp(self):
        self.start(opener=True)
        self.win = self.open_about()
        self.origin = self.s.client_origin(self.win, CLIENT_H)

    def open_about(self):
        # "&About" is a command directly on the menu bar: Alt+A, or a click on it.
        self.s.key(self.s.main, "alt+a")
        try:
            return self.s.wait_window("^About$", timeout=3)
        except AssertionError:
            x, y, _, h = self.s.geometry(self.s.main)
            menu_h = h - layout.CLIENT_H
            self.s.click(x + 70, y + max(menu_h // 2, 5))
            return self.s.wait_window("^About$")

    def text_area(self, path=None):
        """The pixels of the panel's text area on screen, as (r, g, b) tuples."""
        ox, oy = self.origin
        l, t, r, b = TEXT_AREA
        # 8 bits per channel: ImageMagick's Q16 build writes 16-bit PPM otherwise.
        cmd = ["import", "-window", "root", "-crop", f"{r - l}x{b - t}+{ox + l}+{oy + t}",
               "-depth", "8"]
        raw = subprocess.run(cmd + ["ppm:-"], env=self.s.env(), capture_output=True, timeout=30,
                             check=True).stdout
        if path:
            x, y, w, h = self.s.geometry(self.win)
            subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", path],
                           env=self.s.env(), check=True)
        shot = harness.Image.from_ppm(raw)
        return [shot.pixel(x, y) for y in range(shot.height) for x in range(shot.width)]

    def blank(self):
        return all(p == FACE for p in self.text_area())

    def test_credits_move(self):
        x, y, w, h = self.s.geometry(self.win)
        self.assertEqual(w, CLIENT_W)
        first = self.text_area()
        second = harness.wait_until(lambda: (lambda t: t if t != first else None)(
            self.text_area()), 5, 0.1, "the credits to move")
        if os.environ.get("PENTIX_ABOUT_SHOT"):
            self.text_area(os.environ.get("PENTIX_ABOUT_SHOT"))
        inked = [p for p in second if p != FACE]
        self.assertTrue(inked, "no text in the credits area")
        # The credits are maroon on the button face.
        self.assertIn((128, 0, 0), set(inked))

    def test_download_page_written_and_opened(self):
        ox, oy = self.origin
        self.s.click(ox + BUTTON1[0], oy + BUTTON1[1])
        page_path = os.path.join(self.s.runtime, "homepage.htm")
        harness.wait_until(lambda: os.path.exists(self.s.opener_log), what="the opener to run")
        with open(self.s.opener_log) as f:
            calls = f.read().split()
        self.assertEqual(len(calls), 1)
        self.assertTrue(calls[0] in (page_path, "file://" + page_path), calls[0])
        with open(page_path, "rb") as f:
            page = f.read()
        self.assertTrue(page.startswith(b"<html>\r\n\r\n<head>\r\n"))
        self.assertTrue(page.endswith(b"</body>\r\n\r\n</html>\r\n"))
        self.assertEqual(page.count(b"\r\n"), PAGE_LINES)
        self.assertEqual(page.count(b"\n"), PAGE_LINES)
        # The dialog stays open until OK closes it. (Enter would click the focused Button1.)
        self.assertTrue(self.s.is_viewable(self.win))
        self.s.click(ox + OK_BUTTON[0], oy + OK_BUTTON[1])
        self.s.wait_gone(self.win)

    def test_a_page_that_cannot_be_written_is_reported(self):
        page_path = os.path.join(self.s.runtime, "homepage.htm")
        os.mkdir(page_path)  # something planted where the page goes
        ox, oy = self.origin
        self.s.click(ox + BUTTON1[0], oy + BUTTON1[1])
        box = harness.wait_until(lambda: self.s.windows("^Pentix$")[-1:] != [self.s.main] and
                                 self.s.windows("^Pentix$")[-1], what="the error box")
        self.s.screenshot("about-page-error.png")
        self.s.key(box, "Return")
        self.s.wait_gone(box)
        self.assertFalse(os.path.exists(self.s.opener_log), "the desktop was asked to open it")
        self.assertTrue(os.path.isdir(page_path))
        self.assertTrue(self.s.is_viewable(self.win), "the about box closed")

    def test_enter_closes_with_the_default_button(self):
        self.s.key(self.win, "Return")
        self.s.wait_gone(self.win)
        self.assertFalse(os.path.exists(os.path.join(self.s.runtime, "homepage.htm")))

    def test_next_run_starts_within_a_second(self):
        # The end of a run shows the plain look; the next expiry of the 1000 ms timer starts
        # the credits again, whose first frame already shows text.
        harness.wait_until(lambda: not self.blank(), timeout=5, what="the first run's text")
        started = time.monotonic()
        harness.wait_until(lambda: self.blank(), timeout=120, interval=0.02,
                           what="the end of the first run")
        # 56 line heights at one pixel per 30 ms tick: well over ten seconds.
        self.assertGreater(time.monotonic() - started, 10)
        ended = time.monotonic()
        harness.wait_until(lambda: not self.blank(), timeout=5, interval=0.01,
                           what="the next run")
        self.assertLess(time.monotonic() - ended, 2.0)


NOBODY = 65534


class PageFolder(unittest.TestCase):
    """Where the page goes when the runtime folder will not do, and what the desktop is given.
    The program runs as nobody where we are root, so that the folders' owners mean something."""

    def start(self, tmp_mode=None, tmp_owner=None, runtime=None):
        s = harness.Session()
        self.addCleanup(s.stop)
        s.install_fake_opener()
        env = {"XDG_CACHE_HOME": os.path.join(s.home, "cache")}
        if runtime is not None:
            env["XDG_RUNTIME_DIR"] = runtime
        s.extra_env = env
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                self.skipTest("setpriv missing: cannot run the program as another user")
            s.wrapper = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                         "--"]
            os.chmod(s.root, 0o755)
            for d in (s.runtime, s.home):
                os.chown(d, NOBODY, NOBODY)
            with open(s.opener_log, "w"):
                pass
            os.chmod(s.opener_log, 0o666)
        elif tmp_owner is not None:
            self.skipTest("needs root to give the temporary folder to another user")
        if tmp_mode is not None:
            os.chmod(s.tmp, tmp_mode)
        if tmp_owner is not None:
            os.chown(s.tmp, tmp_owner, tmp_owner)
        s.__enter__()
        return s

    def download(self, s):
        win = s.wait_window("^About$") if s.windows("^About$") else None
        if not win:
            s.key(s.main, "alt+a")
            win = s.wait_window("^About$")
        ox, oy = s.client_origin(win, CLIENT_H)
        s.run("xdotool", "mousemove", "0", "0")
        s.click(ox + BUTTON1[0], oy + BUTTON1[1])
        harness.wait_until(lambda: os.path.getsize(s.opener_log) > 0, what="the opener to run")
        with open(s.opener_log, "rb") as f:
            return f.read().splitlines()

    def opened_path(self, s):
        calls = self.download(s)
        self.assertEqual(len(calls), 1, calls)
        self.assertTrue(calls[0].startswith(b"file://"), calls[0])
        return urllib.parse.unquote_to_bytes(calls[0][len(b"file://"):])

    def test_a_temporary_folder_others_can_rename_in_is_not_used(self):
        # Open to all without the sticky bit, or another user's: they could rename our folder
        # away and put their own page under its name after our checks.
        cases = [("world-writable, not sticky", 0o777, None)]
        if os.geteuid() == 0:
            cases.append(("another user's, sticky", 0o1777, 4242))
        for name, mode, owner in cases:
            with self.subTest(name):
                s = self.start(tmp_mode=mode, tmp_owner=owner, runtime="")
                page = self.opened_path(s)
                self.assertEqual(page, os.path.join(s.home, "cache", "pentix",
                                                    "homepage.htm").encode())
                # (The toolkit makes a runtime folder of its own there, lacking XDG_RUNTIME_DIR.)
                self.assertEqual([n for n in os.listdir(s.tmp) if n.startswith("pentix")], [])
                with open(page, "rb") as f:
                    self.assertTrue(f.read().startswith(b"<html>\r\n"))
                s.stop()

    def test_a_shared_sticky_folder_keeps_one_folder_per_user(self):
        uid = NOBODY if os.geteuid() == 0 else os.geteuid()
        for run in range(2):
            s = self.start(tmp_mode=0o1777, runtime="")
            self.download(s)
            s.run("xdotool", "mousemove", "0", "0")
            self.download(s)
            self.assertEqual([n for n in os.listdir(s.tmp) if n.startswith("pentix")],
                             [f"pentix-{uid}"])
            s.stop()

    def test_a_path_that_is_not_utf8_reaches_the_opener_byte_for_byte(self):
        s = harness.Session()
        self.addCleanup(s.stop)
        s.install_fake_opener()
        runtime = os.path.join(os.fsencode(s.root), b"run-\xff\xfe-\xc3")
        os.mkdir(runtime, 0o700)
        s.extra_env = {"XDG_RUNTIME_DIR": os.fsdecode(runtime)}
        s.__enter__()
        self.assertEqual(self.opened_path(s), runtime + b"/homepage.htm")


if __name__ == "__main__":
    harness.main()
