"""The Debian package as a packager and a player meet it: Debian's own checker accepts it, and
what it unpacks runs: both programs, a protocol session with the brain, the game's window under
Xvfb, the manual pages."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

BUILD = os.environ.get("PENTIX_BUILD_DIR", "")

# Every command of the brain and every kind of answer; each must be in its manual page.
BRAIN_WORDS = ("START", "RECTSTART", "RESTART", "BEGIN", "TURN", "TAKEBACK", "BOARD", "DONE",
               "INFO", "ABOUT", "END", "OK", "ERROR", "UNKNOWN", "--skill", "--help", "--version")
GAME_WORDS = ("pentix.ini", "[General]", "OpponentSkill", "YourFirstMove", "homepage.htm",
              "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR")
SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO")
# The brain keeps no files and reads no environment, so its page has no such sections.
GAME_SECTIONS = SECTIONS + ("FILES", "ENVIRONMENT")


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
            if not shutil.which(tool):
                raise unittest.SkipTest(tool + " missing (dpkg-dev, cmake)")
        cls.out = tempfile.mkdtemp(prefix="pentix-deb-")
        # The binaries are the ones the build made; cpack only stages and packs them.
        subprocess.run(["cpack", "-G", "DEB", "-B", cls.out], cwd=BUILD, check=True,
                       capture_output=True)
        debs = glob.glob(os.path.join(cls.out, "pentix_*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.out, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def path(self, rel):
        return os.path.join(self.root, rel)

    def test_lintian_reports_no_error_or_warning(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian missing")
        # Errors and warnings only: the informational tags left (hardening flags that a
        # Debian source build would add, the linker's .comment section) are not shown.
        out = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb],
                             capture_output=True, text=True)
        tags = re.findall(r"(?m)^[EW]: .*$", out.stdout)
        self.assertEqual(tags, [])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)

    def test_control_data_and_documents(self):
        self.assertEqual(self.field("Section"), "games")
        depends = self.field("Depends")
        for package in ("libqt6widgets6", "libc6", "fonts-liberation"):
            self.assertIn(package, depends)
        version = self.field("Version")
        with open(self.path("usr/share/doc/pentix/copyright")) as f:
            self.assertIn("License: GPL-3+", f.read())
        changelog = subprocess.run(["zcat", self.path("usr/share/doc/pentix/changelog.gz")],
                                   check=True, capture_output=True, text=True).stdout
        self.assertTrue(changelog.startswith(f"pentix ({version}) "), changelog)
        # Reproducible compression: no time stamp, no file name, the best level.
        for gz in glob.glob(self.path("usr/share/**/*.gz"), recursive=True):
            with open(gz, "rb") as f:
                header = f.read(10)
            self.assertEqual(header[4:8], b"\0\0\0\0", gz)
            self.assertFalse(header[3] & 0x08, gz)
            self.assertEqual(header[8], 2, gz)

    def test_programs_in_games_and_the_desktop_entry_names_one(self):
        for name in ("pentix", "pbrain-pentix"):
            self.assertTrue(os.access(self.path("usr/games/" + name), os.X_OK), name)
        self.assertFalse(os.path.exists(self.path("usr/bin")))
        with open(self.path("usr/share/applications/pentix.desktop")) as f:
            self.assertIn("\nExec=/usr/games/pentix\n", f.read())

    def test_unpacked_brain_answers(self):
        brain = self.path("usr/games/pbrain-pentix")
        out = subprocess.run([brain, "--version"], capture_output=True, text=True, timeout=10)
        self.assertEqual((out.returncode, out.stdout, out.stderr),
                         (0, f"pbrain-pentix {self.field('Version')}\n", ""))
        out = subprocess.run([brain, "--help"], capture_output=True, text=True, timeout=10)
        self.assertEqual(out.returncode, 0)
        self.assertIn("--skill", out.stdout)
        out = subprocess.run([brain, "--skill", "2"], input="START 16\nTURN 7,7\nEND\n",
                             capture_output=True, text=True, timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)
        lines = out.stdout.splitlines()
        self.assertEqual(lines[0], "OK")
        self.assertRegex(lines[1], r"^(1[0-5]|[0-9]),(1[0-5]|[0-9])$")
        self.assertNotEqual(lines[1], "7,7")
        self.assertEqual(len(lines), 2, lines)

    def test_unpacked_game_starts_and_closes(self):
        with harness.Session(program=self.path("usr/games/pentix")) as s:
            x, y, w, h = s.geometry(s.main)
            self.assertEqual(w, 581)
            self.assertEqual(s.close_with_button(), 0)
            self.assertIn("OpponentSkill=1", s.settings())

    def test_manual_pages_render_without_warnings(self):
        for name, sections, words in (("pentix", GAME_SECTIONS, GAME_WORDS),
                                      ("pbrain-pentix", SECTIONS, BRAIN_WORDS)):
            page = self.path(f"usr/share/man/man6/{name}.6.gz")
            out = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                 text=True, env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
            self.assertEqual((out.returncode, out.stderr), (0, ""), name)
            text = out.stdout
            for section in sections:
                self.assertRegex(text, rf"(?m)^{section}$", name)
            for word in words:
                self.assertIn(word, text, name)
            out = subprocess.run(["lexgrog", page], capture_output=True, text=True)
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            self.assertIn(f'"{name} - ', out.stdout)


if __name__ == "__main__":
    harness.main()
