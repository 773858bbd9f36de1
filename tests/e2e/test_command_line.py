"""The command line changes nothing: options that the toolkit would obey (another platform, a
plugin folder, a style, a geometry, right-to-left) are ignored, and the window opens at the same
place with the same pixels as without them."""
import signal
import unittest

import harness

IGNORED = [
    ["-platformpluginpath", "/nonexistent", "-style", "fusion", "-geometry", "10x10"],
    ["-reverse", "-stylesheet", "/nonexistent.qss", "-qwindowtitle", "Other", "--", "x"],
    ["-platform", "offscreen"],
]


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.s = harness.Session()
        self.s.start_display()
        self.addCleanup(self.s.stop)

    def look(self, args):
        """(geometry, pixels of the window) of one run with args, which then ends."""
        self.s.start_program(args)
        try:
            win = self.s.main
            geometry = self.s.geometry(win)
            # Once drawn: a shot taken while the first paint is still under way would differ.
            shot = self.s.steady_screenshot(geometry, timeout=30.0)
            pixels = self.s.region(shot, geometry)
            title = self.s.run("xdotool", "getwindowname", str(win)).strip()
        finally:
            self.s.proc.send_signal(signal.SIGTERM)
            self.s.proc.wait(timeout=10)
        return geometry, pixels, title

    def test_arguments_are_ignored(self):
        plain = self.look([])
        self.assertEqual(plain[2], "Pentix")
        for args in IGNORED:
            with self.subTest(args=" ".join(args)):
                geometry, pixels, title = self.look(args)
                self.assertEqual(title, "Pentix")
                self.assertEqual(geometry, plain[0])
                differ = sum(a != b for a, b in zip(pixels, plain[1]))
                self.assertEqual(differ, 0, f"{differ} pixels differ")


if __name__ == "__main__":
    harness.main()
