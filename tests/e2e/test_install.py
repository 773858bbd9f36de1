"""Installing: the files land where a desktop finds them, they validate, and the installed
program starts; the Debian package carries computed dependencies."""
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
        for rel in ("bin/pentix", "bin/pbrain-pentix", "share/applications/pentix.desktop",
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
        out = subprocess.run(["appstreamcli", "validate", "--no-net", self.path(
            "share/metainfo/org.example.pentix.metainfo.xml")], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        with open(self.path("share/applications/pentix.desktop")) as f:
            entry = f.read()
        self.assertIn("Exec=pentix", entry)
        self.assertIn("Icon=pentix", entry)
        self.assertIn("Categories=Game;BoardGame;", entry)

    def test_installed_program_starts_and_closes(self):
        with harness.Session(program=self.path("bin/pentix")) as s:
            x, y, w, h = s.geometry(s.main)
            self.assertEqual(w, 581)
            # "Close game" spans (400, 328) 169 x 33 in the client area.
            cx, cy = s.client_origin(s.main, 368)
            s.click(cx + 480, cy + 344)
            self.assertEqual(s.wait_exit(), 0)

    def test_debian_package_has_computed_dependencies(self):
        if not shutil.which("dpkg-shlibdeps") or not shutil.which("cpack"):
            self.skipTest("dpkg-dev or cpack missing")
        out_dir = tempfile.mkdtemp(prefix="pentix-deb-")
        try:
            subprocess.run(["cpack", "-G", "DEB", "-B", out_dir], cwd=BUILD, check=True,
                           capture_output=True)
            debs = glob.glob(os.path.join(out_dir, "pentix_*.deb"))
            self.assertEqual(len(debs), 1, debs)
            info = subprocess.run(["dpkg-deb", "-f", debs[0], "Depends"], check=True,
                                  capture_output=True, text=True).stdout
            self.assertIn("libqt6widgets6", info)
            self.assertIn("libc6", info)
            files = subprocess.run(["dpkg-deb", "-c", debs[0]], check=True,
                                   capture_output=True, text=True).stdout
            self.assertIn("./usr/bin/pentix", files)
            self.assertIn("./usr/share/applications/pentix.desktop", files)
        finally:
            shutil.rmtree(out_dir, ignore_errors=True)


if __name__ == "__main__":
    harness.main()
