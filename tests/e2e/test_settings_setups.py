"""Users' own settings setups through the real program: a settings file kept as a link into a
dotfiles folder, a folder made read-only by an administrator around a file the user may write,
and a file the user made read-only. The last two run the program as an unprivileged user, since
root may write anything."""
import os
import shutil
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


class SettingsSetups(unittest.TestCase):
    def close(self, s):
        x, y = s.client_origin(s.main, CLIENT_H)
        s.click(x + CLOSE_GAME[0], y + CLOSE_GAME[1])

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
            main = s.main
            self.close(s)
            box = harness.wait_until(
                lambda: [w for w in s.windows("^Pentix$") if w != main], what="the error box")[0]
            s.key(box, "Return")
            s.wait_gone(box)
            time.sleep(0.3)  # time for a wrong exit to happen
            self.assertIsNone(s.proc.poll(), "the program ended")
            self.assertTrue(s.is_viewable(main))
            self.assertEqual(s.settings(), BEFORE)
            self.assertEqual(os.stat(s.settings_path).st_mode & 0o777, 0o444)
            self.assertEqual(os.listdir(s.config), ["pentix.ini"])


if __name__ == "__main__":
    harness.main()
