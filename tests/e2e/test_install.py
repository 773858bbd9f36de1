"""Installing: the files land where a desktop finds them, they validate, and the installed
program starts."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

import harness

BUILD = os.environ.get("PENTIX_BUILD_DIR", "")


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="pentix-install-")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, rel):
        return os.path.join(self.prefix, rel)

    def test_programs_desktop_entry_icons_and_metainfo_are_installed(self):
        for rel in ("games/pentix", "games/pbrain-pentix", "share/applications/pentix.desktop",
                    "share/metainfo/org.example.pentix.metainfo.xml",
                    "share/icons/hicolor/32x32/apps/pentix.png"):
            self.assertTrue(os.path.isfile(self.path(rel)), rel)
        larger = [p for p in glob.glob(self.path("share/icons/hicolor/*/apps/pentix.png"))
                  if "/32x32/" not in p]
        self.assertTrue(larger, "a larger icon besides 32x32")

    def test_desktop_entry_and_metainfo_validate(self):
        if not shutil.which("desktop-file-validate") or not shutil.which("appstreamcli"):
            self.skipTest("desktop-file-utils or appstream missing")
        out = subprocess.run(["desktop-file-validate",
                              self.path("share/applications/pentix.desktop")],
                             capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        out = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", self.path(
            "share/metainfo/org.example.pentix.metainfo.xml")], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertNotRegex(out.stdout, r"(?m)^[WIP]: ", "pedantic notes")
        with open(self.path("share/applications/pentix.desktop")) as f:
            entry = f.read()
        # The entry names the program where this install put it, whatever the prefix.
        self.assertIn("\nExec=" + self.path("games/pentix") + "\n", entry)
        self.assertIn("Icon=pentix", entry)
        self.assertIn("Categories=Game;BoardGame;", entry)

    def test_installed_program_starts_and_closes(self):
        with harness.Session(program=self.path("games/pentix")) as s:
            x, y, w, h = s.geometry(s.main)
            self.assertEqual(w, 581)
            self.assertEqual(s.close_with_button(), 0)


if __name__ == "__main__":
    harness.main()
