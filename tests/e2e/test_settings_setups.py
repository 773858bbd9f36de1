"""Users' own settings setups through the real program: a settings file kept as a link into a
dotfiles folder, a folder made read-only by an administrator around a file the user may write,
a file the user made read-only, a file mounted over the path, and setups where the file can
never be written, which must still let the program end. Those needing an unprivileged user run
the program as nobody, since root may write anything; mounts are made in a mount namespace of
the program's own."""
import os
import shutil
import subprocess
import sys
import time
import unittest

import harness
from layout import CLIENT_H, CLOSE_GAME
NOBODY = 65534
# A skill out of range is read as 5, so the close writes a file that differs from the one read.
BEFORE = "; mine\n[General]\nOpponentSkill=9\nYourFirstMove=0\n"
AFTER = "; mine\n[General]\nOpponentSkill=5\nYourFirstMove=0\n"


def unprivileged(session):
    """Makes the session run the program as nobody; False where that cannot be done."""
    if os.geteuid() != 0:
        return True  # we are unprivileged already
    if not shutil.which("setpriv"):
        return False
    session.wrapper = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                       "--"]
    for d in (session.root, session.runtime, session.tmp, session.home):
        os.chmod(d, 0o755)
    for d in (session.runtime, session.tmp, session.home):
        os.chown(d, NOBODY, NOBODY)
        os.chmod(d, 0o700)
    return True


def can_mount():
    """Whether the program can be run in a mount namespace where we may mount."""
    if not shutil.which("unshare"):
        return False
    out = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=4k tmpfs /mnt"],
                         capture_output=True)
    return out.returncode == 0


def in_mount_namespace(session, script):
    """Makes the session run the program after script, in a mount namespace of its own."""
    session.wrapper = ["unshare", "-m", "sh", "-e", "-c", script + '\nexec "$@"', "sh"]


class SettingsSetups(unittest.TestCase):
    def close(self, s):
        # Away first: a synchronous move to where the pointer already is waits for nothing.
        s.run("xdotool", "mousemove", "0", "0")
        x, y = s.client_origin(s.main, CLIENT_H)
        s.click(x + CLOSE_GAME[0], y + CLOSE_GAME[1])

    def refused_then_closed(self, s):
        """The first close shows the error box and keeps the window; the second one ends the
        program."""
        main = s.main
        self.close(s)
        box = harness.wait_until(
            lambda: [w for w in s.windows("^Pentix$") if w != main], what="the error box")[0]
        s.key(box, "Return")
        s.wait_gone(box)
        time.sleep(0.3)
        self.assertIsNone(s.proc.poll(), "the program ended at the first close")
        self.assertTrue(s.is_viewable(main))
        self.close(s)
        try:
            self.assertEqual(s.wait_exit(), 0)
        except subprocess.TimeoutExpired:
            self.fail("the second close did not end the program")

    def test_a_linked_settings_file_is_written_through(self):
        session = harness.Session()
        dotfiles = os.path.join(session.root, "dotfiles")
        os.makedirs(dotfiles)
        target = os.path.join(dotfiles, "pentix.ini")
        with open(target, "w", newline="") as f:
            f.write(BEFORE)
        os.symlink("../dotfiles/pentix.ini", session.settings_path)
        with session as s:
            self.close(s)
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(os.path.islink(s.settings_path))
            with open(target, newline="") as f:
                self.assertEqual(f.read(), AFTER)
            self.assertEqual(sorted(os.listdir(dotfiles)), ["pentix.ini"])

    def test_a_read_only_folder_around_a_writable_file(self):
        session = harness.Session(BEFORE)
        if not unprivileged(session):
            self.skipTest("cannot run the program as an unprivileged user")
        if os.geteuid() == 0:
            os.chown(session.settings_path, NOBODY, NOBODY)
        os.chmod(session.settings_path, 0o644)
        os.chmod(session.config, 0o555)  # root's folder: nobody may not add files to it
        inode = os.stat(session.settings_path).st_ino
        with session as s:
            self.close(s)
            self.assertEqual(s.wait_exit(), 0, "the window could not be closed")
            self.assertEqual(s.settings(), AFTER)
            self.assertEqual(os.stat(s.settings_path).st_ino, inode)
            self.assertEqual(os.listdir(s.config), ["pentix.ini"])

    def test_a_read_only_file_is_kept_and_the_close_refused(self):
        session = harness.Session(BEFORE)
        if not unprivileged(session):
            self.skipTest("cannot run the program as an unprivileged user")
        if os.geteuid() == 0:
            os.chown(session.config, NOBODY, NOBODY)
            os.chown(session.settings_path, NOBODY, NOBODY)
        os.chmod(session.settings_path, 0o444)
        with session as s:
            # Told once, the user may close: the program ends and the file stays as it was.
            self.refused_then_closed(s)
            self.assertEqual(s.settings(), BEFORE)
            self.assertEqual(os.stat(s.settings_path).st_mode & 0o777, 0o444)
            self.assertEqual(os.listdir(s.config), ["pentix.ini"])

    def test_a_file_that_can_never_be_written_still_lets_the_program_end(self):
        limit = 16 << 20
        # Accepted by the reader (at the limit), pushed over it by the keys the close adds.
        huge = "[General]\n;" + "x" * (limit - len("[General]\n;") - 1) + "\n"

        def oversized(session):
            with open(session.settings_path, "w") as f:
                f.write(huge)

        def folder(session):
            os.mkdir(session.settings_path)

        def fifo(session):
            os.mkfifo(session.settings_path)

        def loop(session):
            os.symlink("pentix.ini", session.settings_path)

        def planted_link(session):
            # A folder others may write to, and a link in it to another file of the user.
            os.chmod(session.config, 0o777)
            os.symlink(os.path.join(session.home, ".bashrc"), session.settings_path)
            with open(os.path.join(session.home, ".bashrc"), "w") as f:
                f.write("echo hello\n")

        for name, setup in (("over 16 MiB after the edit", oversized), ("a folder", folder),
                            ("a FIFO", fifo), ("a link loop", loop),
                            ("a link someone could plant", planted_link)):
            with self.subTest(name):
                session = harness.Session()
                setup(session)
                with session as s:
                    self.refused_then_closed(s)
                    if setup is oversized:
                        self.assertEqual(os.path.getsize(s.settings_path), limit)
                    if setup is planted_link:
                        with open(os.path.join(s.home, ".bashrc")) as f:
                            self.assertEqual(f.read(), "echo hello\n")
                    self.assertEqual(len(os.listdir(s.config)), 1)

    def test_a_full_disk_still_lets_the_program_end(self):
        if not can_mount():
            self.skipTest("cannot mount in a mount namespace here")
        session = harness.Session()
        # A tiny file system for the settings folder, filled up.
        in_mount_namespace(session, f"""mount -t tmpfs -o size=16k,mode=0700 tmpfs '{session.config}'
dd if=/dev/zero of='{session.config}/filler' bs=4k 2>/dev/null || true""")
        with session as s:
            self.refused_then_closed(s)

    def test_a_file_mounted_over_the_path_is_written_in_place(self):
        if not can_mount():
            self.skipTest("cannot mount in a mount namespace here")
        session = harness.Session(BEFORE)
        shared = os.path.join(session.root, "shared.ini")
        with open(shared, "w", newline="") as f:
            f.write(BEFORE)
        in_mount_namespace(session, f"mount --bind '{shared}' '{session.settings_path}'")
        with session as s:
            self.close(s)
            self.assertEqual(s.wait_exit(), 0, "the window could not be closed")
            with open(shared, newline="") as f:
                self.assertEqual(f.read(), AFTER)
            self.assertEqual(s.settings(), BEFORE)  # the file under the mount is not ours
            self.assertEqual(os.listdir(s.config), ["pentix.ini"])


if __name__ == "__main__":
    harness.main()
