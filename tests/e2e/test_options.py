"""The settings file through the real program: written at close, read at start, and a failed
write reported without closing the window."""
import ctypes
import os
import subprocess
import sys
import time
import unittest

import harness
import xlib
from layout import BOUNDS, CLIENT_H, CLIENT_W, CLOSE_GAME, SIDE
from layout import stone_centre as cell_centre

MEMO = (BOUNDS["Memo1"][0] + 20, BOUNDS["Memo1"][1] + 20)


def cell_name(cell):
    return chr(65 + cell % SIDE) + str(cell // SIDE + 1)


class X11Clipboard:
    """Reads the CLIPBOARD selection of a display as UTF-8 text, with plain Xlib calls."""

    class SelectionEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                    ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                    ("time", ctypes.c_ulong)]

    class Event(ctypes.Union):
        _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]

    SELECTION_NOTIFY = 31

    def __init__(self, display):
        x, self.dpy = xlib.open_display(display)
        self.x = x
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
        x.XCheckTypedWindowEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                             ctypes.c_void_p]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

    def read(self, timeout=5.0):
        x, dpy = self.x, self.dpy
        win = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        try:
            clipboard = x.XInternAtom(dpy, b"CLIPBOARD", 0)
            utf8 = x.XInternAtom(dpy, b"UTF8_STRING", 0)
            prop = x.XInternAtom(dpy, b"PENTIX_E2E_CLIP", 0)
            x.XConvertSelection(dpy, clipboard, utf8, prop, win, 0)
            x.XFlush(dpy)
            event = self.Event()
            deadline = time.monotonic() + timeout
            while not x.XCheckTypedWindowEvent(dpy, win, self.SELECTION_NOTIFY,
                                               ctypes.byref(event)):
                if time.monotonic() > deadline:
                    raise AssertionError("no answer from the clipboard's owner")
                time.sleep(0.02)
            if ctypes.cast(ctypes.byref(event), ctypes.POINTER(self.SelectionEvent)
                           ).contents.property == 0:
                return None
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            x.XGetWindowProperty(dpy, win, prop, 0, 1 << 20, 1, 0, ctypes.byref(kind),
                                 ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                 ctypes.byref(data))
            text = ctypes.string_at(data, count.value).decode("utf-8") if data else ""
            if data:
                x.XFree(data)
            return text
        finally:
            x.XDestroyWindow(dpy, win)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


class OptionsFile(unittest.TestCase):
    def client(self, s, win=None):
        return s.client_origin(win or s.main, CLIENT_H)

    def click_client(self, s, pos):
        ox, oy = self.client(s)
        s.click(ox + pos[0], oy + pos[1])

    def copy_text(self, s, win, click_at=None):
        """Selects all in the focused widget of `win` (after a click at a root position) and
        copies it; returns the clipboard's text."""
        if click_at:
            s.click(*click_at)
        s.key(win, "ctrl+a")
        s.key(win, "ctrl+c")
        clip = X11Clipboard(s.display)
        try:
            # Until the program has taken the clipboard it is empty; some windows offer nothing.
            deadline = time.monotonic() + 3
            while not (text := clip.read()) and time.monotonic() < deadline:
                time.sleep(0.05)
            return text
        finally:
            clip.close()

    @staticmethod
    def screenshot(s):
        # Eight bits a channel: `import` writes 16-bit PPM unless told.
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=s.env(),
                             capture_output=True, timeout=30, check=True).stdout
        return harness.Image.from_ppm(raw)

    def stones(self, s):
        """{cell: (r, g, b)} of every cell whose middle differs from the empty board's."""
        img = self.screenshot(s)
        ox, oy = self.client(s)
        centres = {cell: img.pixel(ox + cell_centre(cell)[0], oy + cell_centre(cell)[1])
                   for cell in range(256)}
        values = list(centres.values())
        empty = max(set(values), key=values.count)
        return {cell: c for cell, c in centres.items() if c != empty}

    def close_and_wait(self, s):
        self.click_client(s, CLOSE_GAME)
        self.assertEqual(s.wait_exit(), 0)

    def test_first_run_writes_the_defaults_at_close(self):
        with harness.Session() as s:
            self.assertFalse(os.path.exists(s.settings_path))  # nothing written at start
            self.assertEqual(self.stones(s), {})  # the person opens
            self.close_and_wait(s)
            self.assertEqual(s.settings(), "[General]\nOpponentSkill=1\nYourFirstMove=1\n")

    def test_a_stored_computer_opening_and_hex_skill(self):
        with harness.Session("[General]\nOpponentSkill=0x3\nYourFirstMove=0\n") as s:
            stones = harness.wait_until(lambda: self.stones(s), what="the opening stone")
            self.assertEqual(len(stones), 1, stones)
            (cell, colour), = stones.items()
            self.assertEqual(colour, (0, 0, 0))  # the computer's black stone
            self.assertNotEqual(cell, 255)
            ox, oy = self.client(s)
            text = self.copy_text(s, s.main, (ox + MEMO[0], oy + MEMO[1]))
            self.assertEqual(text.rstrip("\n"), "1. ... \t" + cell_name(cell))
            self.close_and_wait(s)
            self.assertEqual(s.settings(), "[General]\nOpponentSkill=3\nYourFirstMove=0\n")

    def test_an_unwritable_folder_is_reported_and_the_window_stays(self):
        session = harness.Session()
        # A file where the folder should be: no write can succeed, not even as root.
        blocker = os.path.join(session.root, "not-a-folder")
        open(blocker, "w").close()
        session.extra_env["XDG_CONFIG_HOME"] = os.path.join(blocker, "config")
        with session as s:
            main = s.main
            self.click_client(s, CLOSE_GAME)
            box = harness.wait_until(
                lambda: [w for w in s.windows("^Pentix$") if w != main], what="the error box")[0]
            self.assertEqual(s.run("xdotool", "getwindowname", str(box)).strip(), "Pentix")
            # Ctrl+C copies a message box as caption and text lines, where the box supports it.
            text = self.copy_text(s, box)
            if text is None:
                print("note: the error box offers no text to copy; its text is not checked",
                      file=sys.stderr)
            else:
                self.assertIn("\nPentix\n", text)
                self.assertIn("\nUnable to write to pentix.ini.\n", text)
            s.key(box, "Return")
            s.wait_gone(box)
            time.sleep(0.3)  # time for a wrong exit to happen
            self.assertIsNone(s.proc.poll(), "the program ended")
            self.assertTrue(s.is_viewable(main))

if __name__ == "__main__":
    harness.main()
