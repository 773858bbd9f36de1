"""Users' own settings setups through the real program: a settings file kept as a link into a
dotfiles folder, a folder made read-only by an administrator around a file the user may write,
a file the user made read-only, a file mounted over the path, another writer holding the file's
lock, and setups where the file can never be written, which must still let the program end.
Those needing an unprivileged user run the program as nobody (or as a user the system does not
know, whose group is its own), since root may write anything; mounts are made in a mount
namespace of the program's own."""
import ctypes
import fcntl
import os
import pwd
import shutil
import signal
import subprocess
import sys
import time
import unittest

import harness
import xlib
from layout import CLIENT_H, CLOSE_GAME
NOBODY = 65534
STRANGER = 61234  # a user and group the system does not know
# A skill out of range is read as 5, so the close writes a file that differs from the one read.
BEFORE = "; mine\n[General]\nOpponentSkill=9\nYourFirstMove=0\n"
AFTER = "; mine\n[General]\nOpponentSkill=5\nYourFirstMove=0\n"


def unprivileged(session, uid=NOBODY, gid=NOBODY):
    """Makes the session run the program as uid and gid (nobody by default); False where that
    cannot be done."""
    if os.geteuid() != 0:
        return uid == NOBODY  # we are unprivileged already, but not that user
    if not shutil.which("setpriv"):
        return False
    session.wrapper = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--"]
    for d in (session.root, session.runtime, session.tmp, session.home):
        os.chmod(d, 0o755)
    for d in (session.runtime, session.tmp, session.home):
        os.chown(d, uid, gid)
        os.chmod(d, 0o700)
    return True


def shared_group():
    """A group that some user has as primary group, other than root's."""
    return next((u.pw_gid for u in pwd.getpwall() if u.pw_gid not in (0, STRANGER)), None)


class Cover:
    """A plain magenta window over a part of the screen, to see whether what it hid is drawn
    again once it is gone."""

    def __init__(self, display):
        self.x, self.dpy = xlib.open_display(display)
        ul, vp, i, ui = ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint
        self.x.XCreateSimpleWindow.restype = ul
        self.x.XCreateSimpleWindow.argtypes = [vp, ul, i, i, ui, ui, ui, ul, ul]
        self.x.XMapRaised.argtypes = [vp, ul]
        self.x.XDestroyWindow.argtypes = [vp, ul]
        self.x.XSync.argtypes = [vp, i]

    def show(self, box):
        x, y, w, h = box
        self.win = self.x.XCreateSimpleWindow(self.dpy, self.x.XDefaultRootWindow(self.dpy), x, y,
                                              w, h, 0, 0, 0xFF00FF)
        self.x.XMapRaised(self.dpy, self.win)
        self.x.XSync(self.dpy, 0)

    def hide(self):
        self.x.XDestroyWindow(self.dpy, self.win)
        self.x.XSync(self.dpy, 0)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def holds_open(pid, paths):
    """Whether the process has one of paths open."""
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") in paths:
                return True
        except OSError:
            pass
    return False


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

    def error_box(self, s, timeout=10.0):
        return harness.wait_until(lambda: [w for w in s.windows("^Pentix$") if w != s.main],
                                  timeout, what="the error box")[0]

    def refused_then_closed(self, s):
        """The first close shows the error box and keeps the window; the second one tries
        again, fails too, says so in another error box and ends the program."""
        main = s.main
        self.close(s)
        box = self.error_box(s)
        s.key(box, "Return")
        s.wait_gone(box)
        time.sleep(0.3)
        self.assertIsNone(s.proc.poll(), "the program ended at the first close")
        self.assertTrue(s.is_viewable(main))
        self.close(s)
        box = self.error_box(s)
        self.assertIsNone(s.proc.poll(), "the program ended before the box was answered")
        s.key(box, "Return")
        try:
            self.assertEqual(s.wait_exit(), 0)
        except subprocess.TimeoutExpired:
            self.fail("the second close did not end the program")

    def assert_redrawn(self, s, box, before, timeout=2.0):
        """Hides `box` under another window and sees it drawn again as in screenshot
        `before` within timeout seconds; returns how long that took."""
        pixels = s.region(before, box)
        cover = Cover(s.display)
        try:
            cover.show(box)
            self.assertNotEqual(s.region(s.screenshot(), box), pixels, "the cover did not show")
            cover.hide()
            start = time.monotonic()
            harness.wait_until(lambda: s.region(s.screenshot(), box) == pixels, timeout, 0.02,
                               "the window to be drawn again")
            return time.monotonic() - start
        finally:
            cover.close()

    def test_a_writer_of_our_own_holding_the_lock(self):
        # A stuck writer of the user's own holds the file's lock (and, for good measure, the
        # folder): the close waits, painting the window, then says it could not save; once the
        # writer lets go, the next close saves.
        with harness.Session(BEFORE) as s:
            x, y = s.client_origin(s.main, CLIENT_H)
            board = (x + 60, y + 40, 80, 80)
            before = s.steady_screenshot(board)
            lock = os.path.join(s.config, ".pentix.ini.lock")
            held = [os.open(s.config, os.O_RDONLY), os.open(lock, os.O_RDONLY | os.O_CREAT, 0o600)]
            for fd in held:
                fcntl.flock(fd, fcntl.LOCK_EX)
            try:
                start = time.monotonic()
                self.close(s)
                harness.wait_until(lambda: holds_open(s.proc.pid, (s.config, lock)), 5.0,
                                   what="the close to wait for the lock")
                redrawn = self.assert_redrawn(s, board, before)
                box = self.error_box(s, timeout=8.0)
                print(f"note: redrawn after {redrawn:.2f} s; error box after "
                      f"{time.monotonic() - start:.2f} s", file=sys.stderr)
                s.key(box, "Return")
                s.wait_gone(box)
            finally:
                for fd in held:
                    os.close(fd)
            self.assertEqual(s.settings(), BEFORE)
            self.close(s)
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.settings(), AFTER)
            self.assertEqual(os.listdir(s.config), ["pentix.ini"])

    def test_another_user_holding_the_folder_does_not_stop_the_save(self):
        session = harness.Session(BEFORE)
        if os.geteuid() != 0 or not unprivileged(session):
            self.skipTest("needs root to run the program and a holder as two other users")
        os.chown(session.config, NOBODY, NOBODY)
        os.chmod(session.config, 0o755)
        os.chown(session.settings_path, NOBODY, NOBODY)
        holder = subprocess.Popen(
            ["setpriv", f"--reuid={STRANGER}", f"--regid={STRANGER}", "--clear-groups", "--",
             "flock", "-x", session.config, "sh", "-c", "echo held; exec sleep 60"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        try:
            self.assertEqual(holder.stdout.readline(), "held\n")
            with session as s:
                start = time.monotonic()
                self.close(s)
                try:
                    self.assertEqual(s.wait_exit(), 0)
                except subprocess.TimeoutExpired:
                    self.fail("the close did not end the program")
                print(f"note: closed in {time.monotonic() - start:.2f} s", file=sys.stderr)
                self.assertEqual(s.settings(), AFTER)
        finally:
            os.killpg(holder.pid, signal.SIGKILL)  # flock and the command it runs
            holder.wait()
            holder.stdout.close()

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

        def victim(session, folder=None):
            # Another file of the user's, and a link to it at the settings path.
            path = os.path.join(folder or session.home, ".bashrc")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("echo hello\n")
            os.symlink(path, session.settings_path)
            return path

        def planted_link(session):
            os.chmod(session.config, 0o777)  # a folder others may write to
            return victim(session)

        def link_in_anothers_folder(session):
            os.chown(session.config, NOBODY, NOBODY)
            os.chmod(session.config, 0o755)
            return victim(session)

        def link_below_an_open_folder(session):
            os.chmod(session.root, 0o777)  # anyone may swap the settings folder for another
            return victim(session)

        def link_into_an_open_folder(session):
            open_folder = os.path.join(session.root, "open")
            os.mkdir(open_folder)
            os.chmod(open_folder, 0o777)
            return victim(session, open_folder)

        for name, setup in (("over 16 MiB after the edit", oversized), ("a folder", folder),
                            ("a FIFO", fifo), ("a link loop", loop),
                            ("a link someone could plant", planted_link),
                            ("a link in another user's folder", link_in_anothers_folder),
                            ("a link below a folder others may write to",
                             link_below_an_open_folder),
                            ("a link into a folder others may write to",
                             link_into_an_open_folder)):
            with self.subTest(name):
                if setup is link_in_anothers_folder and os.geteuid() != 0:
                    continue
                session = harness.Session()
                target = setup(session)
                with session as s:
                    self.refused_then_closed(s)
                    if setup is oversized:
                        self.assertEqual(os.path.getsize(s.settings_path), limit)
                    if target:
                        with open(target) as f:
                            self.assertEqual(f.read(), "echo hello\n")
                    self.assertEqual(len(os.listdir(s.config)), 1)

    def test_a_folder_open_only_to_the_users_private_group(self):
        # As a umask of 002 leaves it: a link there is the user's own when nobody else is in
        # the folder's group, and not when the group is another user's too.
        for group, saved in ((STRANGER, True), (shared_group(), False)):
            with self.subTest(group=group):
                session = harness.Session()
                if group is None or os.geteuid() != 0 or not unprivileged(session, STRANGER,
                                                                          group):
                    self.skipTest("needs root and a group of another user")
                dotfiles = os.path.join(session.root, "dotfiles")
                os.mkdir(dotfiles)
                target = os.path.join(dotfiles, "pentix.ini")
                with open(target, "w", newline="") as f:
                    f.write(BEFORE)
                os.symlink("../dotfiles/pentix.ini", session.settings_path)
                for path in (dotfiles, target, session.config, session.settings_path):
                    os.lchown(path, STRANGER, group)
                os.chmod(session.config, 0o775)
                with session as s:
                    if saved:
                        self.close(s)
                        self.assertEqual(s.wait_exit(), 0)
                    else:
                        self.refused_then_closed(s)
                    with open(target, newline="") as f:
                        self.assertEqual(f.read(), AFTER if saved else BEFORE)
                    self.assertTrue(os.path.islink(s.settings_path))

    def test_a_file_replacing_another_users_takes_the_users_own_mode(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to give the file to another user")
        session = harness.Session(BEFORE)
        os.chmod(session.config, 0o777)
        os.chown(session.settings_path, NOBODY, NOBODY)
        os.chmod(session.settings_path, 0o666)
        session.wrapper = ["sh", "-c", 'umask 022; exec "$@"', "sh"]
        with session as s:
            self.close(s)
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.settings(), AFTER)
            st = os.stat(s.settings_path)
            self.assertEqual((st.st_uid, st.st_mode & 0o777), (0, 0o644))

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
        # Left by a rewrite that was killed: removed as after a replace.
        with open(os.path.join(session.config, ".pentix.ini.0a1b2c3d"), "w") as f:
            f.write("[General]\n")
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
