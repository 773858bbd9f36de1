"""The Debian package as a packager and a player meet it: Debian's own checker accepts it, and
what it unpacks runs: both programs, a protocol session with the brain, the game's window under
Xvfb, the manual pages."""
import glob
import io
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import time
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


def ar_members(raw):
    """The members of an ar archive: (name, header without the mode, mode, data)."""
    assert raw.startswith(b"!<arch>\n")
    members, pos = [], 8
    while pos < len(raw):
        header = raw[pos:pos + 60]
        size = int(header[48:58])
        data = raw[pos + 60:pos + 60 + size]
        members.append((header[:16].decode().strip().rstrip("/"), header[:40] + header[48:],
                        header[40:48], data))
        pos += 60 + size + (size & 1)
    return members


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
            if not shutil.which(tool):
                raise unittest.SkipTest(tool + " missing (dpkg-dev, cmake)")
        cls.out = tempfile.mkdtemp(prefix="pentix-deb-")
        # The binaries are the ones the build made; cpack only stages and packs them. Under a
        # careless umask, so that modes the packaging leaves to it show.
        cls.deb = cls.pack(cls.out, umask=0)
        cls.root = os.path.join(cls.out, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True, capture_output=True)

    @staticmethod
    def pack(out, umask, env=None):
        env = dict(env if env is not None else os.environ)
        env.pop("SOURCE_DATE_EPOCH", None)  # the packaging's own default is under test
        subprocess.run(["cpack", "-G", "DEB", "-B", out], cwd=BUILD, check=True,
                       capture_output=True, env=env, preexec_fn=lambda: os.umask(umask))
        debs = glob.glob(os.path.join(out, "pentix_*.deb"))
        assert len(debs) == 1, debs
        return debs[0]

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

    def test_no_folder_or_file_is_writable_by_group_or_others(self):
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], check=True,
                                 capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(listing)) as tar:
            members = tar.getmembers()
        folders = [m for m in members if m.isdir()]
        self.assertGreater(len(folders), 10)
        for m in members:
            self.assertEqual(m.mode & 0o022, 0, f"{m.name} {m.mode:o}")
            self.assertEqual((m.uid, m.gid), (0, 0), m.name)
        for m in folders:
            self.assertEqual(m.mode, 0o755, m.name)
        plugins = [m for m in folders if "/plugins" in m.name]
        self.assertTrue(plugins)

    def test_lintian_pedantic_shows_no_hardening_tags(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian missing")
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            if re.search(r"(?m)^PENTIX_SANITIZE:BOOL=ON$", f.read()):
                self.skipTest("a sanitizer build is built without the release hardening")
        out = subprocess.run(["lintian", "--pedantic", "-I", self.deb], capture_output=True,
                             text=True)
        self.assertEqual(re.findall(r"(?m)^.*hardening-.*$", out.stdout), [])
        self.assertNotIn("non-standard-dir-perm", out.stdout)

    def test_two_builds_give_the_same_bytes(self):
        # Other folders, a second later, other umasks, another filesystem where there is one (a
        # folder's size is the filesystem's own): the same package, its files dated on the
        # release day.
        time.sleep(1.1)
        with open(self.deb, "rb") as f:
            first = f.read()
        elsewhere = self.out
        if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
            elsewhere = tempfile.mkdtemp(prefix="pentix-deb-", dir="/dev/shm")
            self.addCleanup(shutil.rmtree, elsewhere, ignore_errors=True)
        for umask, top in ((0o077, self.out), (0o022, elsewhere)):
            other = os.path.join(top, f"again-{umask:o}", "somewhere")
            os.makedirs(other)
            with open(self.pack(other, umask=umask), "rb") as f:
                again = f.read()
            members = ar_members(again)
            self.assertEqual([n for n, *_ in members],
                             ["debian-binary", "control.tar.gz", "data.tar.gz"])
            self.assertEqual({m for _, _, m, _ in members}, {b"100644  "}, f"umask {umask:o}")
            self.assertTrue(again == first, f"the package built under umask {umask:o} differs")
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], check=True,
                                 capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(listing)) as tar:
            stamps = {m.mtime for m in tar.getmembers()}
        self.assertEqual(len(stamps), 1)
        self.assertEqual(time.strftime("%Y-%m-%d", time.gmtime(stamps.pop())), self.release_day())

    def test_installed_size_counts_the_files_not_the_staging_folders(self):
        # Each file in whole KiB rounded up, each folder 1 KiB, as dpkg-gencontrol counts.
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], check=True,
                                 capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(listing)) as tar:
            kib = sum(-(-m.size // 1024) if m.isreg() else
                      -(-len(m.linkname.encode()) // 1024) if m.issym() else 1
                      for m in tar.getmembers())
        self.assertEqual(self.field("Installed-Size"), str(kib))

    def release_day(self):
        changelog = subprocess.run(["zcat", self.path("usr/share/doc/pentix/changelog.gz")],
                                   check=True, capture_output=True, text=True).stdout
        stamp = re.search(r"(?m)^ -- .*>  (.*)$", changelog).group(1)
        return time.strftime("%Y-%m-%d", time.strptime(stamp[:16], "%a, %d %b %Y"))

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
