"""A long seeded session against the real program under Xvfb: a few hundred actions of clicks
anywhere, new games, take-backs, the options dialog, the about box with its download page, the
announcements at the ends of games, and closes and restarts.

After every action the program must still answer a window-manager ping (_NET_WM_PING, the
desktop's own "is it responding" probe), its main window must be mapped, and the board must hold
what a small model kept here says. After every close the settings file must hold what was last
chosen. The resident memory after the first hundred actions and at the end of that run must
stay within a tolerance.

The script of actions is fixed by SEED; only what the program draws from its own clock (the
computer's random opening stone) differs between runs.
"""
import ctypes
import os
import random
import select
import statistics
import subprocess
import time
import unittest

import harness
import layout
import xlib

SEED = 20250607
# Actions per program run; the first run is the long one whose memory is watched.
RUNS = (230, 45, 40, 35)
RSS_AFTER = 100
# Prints every action with its time and the program's memory.
VERBOSE = bool(os.environ.get("PENTIX_ABUSE_VERBOSE"))
# Memory between the two measurements may grow by Qt's pixmap cache, which keeps pictures of
# each dialog shown (about 60 KiB per options dialog, 120 KiB per about box) up to its limit of
# 10 MiB; with that cache turned off the program's memory stays flat over hundreds of dialogs.
# Allocator and glyph-cache noise comes on top. A dialog that is never freed costs far more.
RSS_NOISE_KIB = 2048
RSS_CACHE_PER_DIALOG_KIB = 128
RSS_CACHE_LIMIT_KIB = 10240
# Generous for a loaded 2-core machine; a healthy reply at skill 1 or 2 takes milliseconds.
RESPONSIVE_S = 30.0

# The parameters each kind of action uses, for the log.
LOGGED = {
    "play": ("pick", "dx", "dy", "double"), "occupied": ("pick", "button", "dx", "dy"),
    "burst": ("pick", "count"), "elsewhere": ("where", "button", "pick"),
    "new_game": ("how", "mouse"), "take_back": ("how", "mouse"),
    "options": ("mouse", "steps", "skill", "blocked", "pick", "button", "close"),
    "about": ("mouse", "frames", "downloads", "blocked", "quiet", "pick", "button", "close"),
}

MAIN_CLIENT_H = layout.CLIENT_H
BOARD, PITCH = layout.BOARD, layout.PITCH  # left, top, size in the main window's client area
NEW_GAME, CLOSE_GAME = layout.NEW_GAME, layout.CLOSE_GAME
MEMO = layout.centre("Memo1")
# Client positions where a press reaches no control that acts on it.
QUIET = [(10, 355), (420, 245), (530, 245), (575, 5), (388, 150), (20, 100), (470, 240)]
# The main menu bar's two entries, from the window's top left.
MENU_GAME, MENU_ABOUT = (27, 9), (78, 9)

OPT_H = 251
OPT_YOU, OPT_OPPONENT = (40, 52), (40, 76)
OPT_LEFT_ARROW, OPT_RIGHT_ARROW = (31, 179), (202, 179)
OPT_OK, OPT_CANCEL = (240 + 89 // 2, 160 + 33 // 2), (240 + 89 // 2, 208 + 33 // 2)
OPT_QUIET = [(110, 145), (283, 60), (180, 30), (60, 230)]

ABOUT_H = 208
ABOUT_DOWNLOAD = (24 + 209 // 2, 168 + 27 // 2)
ABOUT_OK = (325 + 96 // 2, 168 + 27 // 2)
ABOUT_TEXT = (16, 13, 444, 150)
ABOUT_QUIET = [(230, 80), (280, 200), (10, 160)]

SILVER, BLACK, TEAL = (192, 192, 192), (0, 0, 0), (0, 128, 128)
# The middle lamp of the turn light, lit only while no game is on.
YELLOW_LAMP, YELLOW = layout.LAMPS[1], (255, 255, 0)
PAGE_LINES = 22


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class X11:
    """The few Xlib calls a window manager would make: ping a window, press its close box, and
    list the mapped top-level windows."""

    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY = 1 << 17
    SUBSTRUCTURE_NOTIFY = 1 << 19
    IS_VIEWABLE = 2
    REVERT_TO_POINTER_ROOT, REVERT_TO_PARENT = 1, 2
    ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

    def __init__(self, display):
        x, self.dpy = xlib.open_display(display)
        self.x = x
        vp, ul = ctypes.c_void_p, ctypes.c_ulong
        x.XSelectInput.argtypes = [vp, ul, ctypes.c_long]
        x.XSendEvent.argtypes = [vp, ul, ctypes.c_int, ctypes.c_long, vp]
        x.XSync.argtypes = [vp, ctypes.c_int]
        x.XPending.argtypes = [vp]
        x.XNextEvent.argtypes = [vp, vp]
        x.XConnectionNumber.argtypes = [vp]
        x.XQueryTree.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul),
                                 ctypes.POINTER(ctypes.POINTER(ul)), ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [vp, ul, ctypes.POINTER(XWindowAttributes)]
        x.XFetchName.argtypes = [vp, ul, ctypes.POINTER(ctypes.c_char_p)]
        x.XSetInputFocus.argtypes = [vp, ul, ctypes.c_int, ul]
        # Windows come and go under us; an error about a vanished one is no reason to exit.
        self.on_error = self.ERROR_HANDLER(lambda dpy, event: 0)
        x.XSetErrorHandler(self.on_error)
        self.root = x.XDefaultRootWindow(self.dpy)
        self.protocols = x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping_atom = x.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        self.delete_atom = x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        # Ping answers go to the root window, to whoever listens for its structure events.
        x.XSelectInput(self.dpy, self.root, self.STRUCTURE_NOTIFY | self.SUBSTRUCTURE_NOTIFY)
        x.XSync(self.dpy, 0)
        self.stamp = 1

    def close(self):
        self.x.XCloseDisplay(self.dpy)

    def _send_protocol(self, win, atom, stamp):
        ev = XEvent()
        ev.xclient.type = self.CLIENT_MESSAGE
        ev.xclient.window = win
        ev.xclient.message_type = self.protocols
        ev.xclient.format = 32
        ev.xclient.data[0] = atom
        ev.xclient.data[1] = stamp
        ev.xclient.data[2] = win
        self.x.XSendEvent(self.dpy, win, 0, 0, ctypes.byref(ev))
        self.x.XFlush(self.dpy)

    def focus(self, win):
        """Puts the keyboard focus on `win` by way of the root window, so that its client always
        sees the focus arrive. Without a window manager Qt makes a window active only when the
        focus comes to it: focus left on the main window while a modal dialog was up would, when
        the dialog goes, leave the main window inactive and its shortcuts dead."""
        self.x.XSetInputFocus(self.dpy, self.root, self.REVERT_TO_POINTER_ROOT, 0)
        self.x.XSetInputFocus(self.dpy, win, self.REVERT_TO_PARENT, 0)
        self.x.XSync(self.dpy, 0)

    def press_close_box(self, win):
        self._send_protocol(win, self.delete_atom, 0)

    def ping(self, win, timeout):
        """Seconds until `win`'s client answered a _NET_WM_PING, or None after `timeout`."""
        self.stamp += 1
        stamp = self.stamp
        started = time.monotonic()
        self._send_protocol(win, self.ping_atom, stamp)
        ev = XEvent()
        while True:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(ev))
                msg = ev.xclient
                if (ev.type == self.CLIENT_MESSAGE and msg.message_type == self.protocols
                        and msg.data[0] == self.ping_atom and msg.data[1] == stamp):
                    return time.monotonic() - started
            left = started + timeout - time.monotonic()
            if left <= 0:
                return None
            select.select([self.x.XConnectionNumber(self.dpy)], [], [], min(left, 0.05))

    def mapped(self):
        """[(window, name, override_redirect)] of the viewable children of the root."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        wins = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        found = []
        for win in wins:
            attrs = XWindowAttributes()
            if not self.x.XGetWindowAttributes(self.dpy, win, ctypes.byref(attrs)):
                continue
            if attrs.map_state != self.IS_VIEWABLE:
                continue
            name = ctypes.c_char_p()
            text = ""
            if self.x.XFetchName(self.dpy, win, ctypes.byref(name)) and name.value is not None:
                text = name.value.decode("latin-1")
                self.x.XFree(name)
            found.append((win, text, bool(attrs.override_redirect)))
        return found


class Model:
    """What the board should hold: cell -> "computer" or "person", and whether a game is on."""

    def __init__(self, skill=1, first=1):
        self.skill, self.first = skill, first
        self.stones = {}
        self.active = True
        self.game_first = first  # the opener of the game on the board


class AbuseSession(unittest.TestCase):
    def setUp(self):
        self.rng = random.Random(SEED)
        # For choices made in answer to what the program did, so that they leave the script
        # drawn from self.rng unchanged.
        self.react = random.Random(SEED + 1)
        self.s = harness.Session()
        self.s.install_fake_opener()
        self.s.start_display()
        # Off every window, so that the first move is a real one (see click_at).
        self.s.run("xdotool", "mousemove", "1", "1")
        self.pointer = (1, 1)
        self.addCleanup(self.s.stop)
        self.x = X11(self.s.display)
        self.addCleanup(self.x.close)
        self.model = Model()
        self.figures = {"actions": 0, "dialogs": 0, "options": 0, "abouts": 0, "downloads": 0,
                        "announcements": 0, "popups": 0, "restarts": 0, "closes": 0,
                        "games": 0, "max_answer_s": 0.0, "menu presses lost": 0}
        self.log = []
        self.times = {}

    # --- running the program ------------------------------------------------------------------

    def start(self):
        self.s.start_program()
        self.main = self.s.main
        self.model.stones, self.model.active = {}, True
        self.settle("start")
        self.expect_new_game("start")
        self.figures["games"] += 1

    def origin(self, win=None, client_h=MAIN_CLIENT_H):
        return self.s.client_origin(win or self.main, client_h)

    def click_at(self, x, y, button=1, repeat=1, sync=True):
        """A press at a root position. xdotool's --sync waits for the pointer to move, which it
        never does when it is there already: then the press goes without a move."""
        cmd = ["xdotool"]
        if (x, y) != self.pointer:
            cmd += ["mousemove"] + (["--sync"] if sync else []) + [str(x), str(y)]
            self.pointer = (x, y)
        cmd += ["click"]
        if repeat > 1:
            cmd += ["--repeat", str(repeat), "--delay", "40"]
        self.s.run(*cmd, str(button))

    def click_in(self, win, client_h, pos, button=1, repeat=1):
        ox, oy = self.s.client_origin(win, client_h)
        self.click_at(ox + pos[0], oy + pos[1], button, repeat)

    def key(self, win, *keys):
        self.x.focus(win)
        self.s.run("xdotool", "key", "--clearmodifiers", *keys)

    def click_main(self, pos, button=1, repeat=1):
        self.click_in(self.main, MAIN_CLIENT_H, pos, button, repeat)

    def fail_with_context(self, message):
        if self.s.proc.poll() is None:
            self.s.screenshot("abuse-failure.png")  # kept where $PENTIX_E2E_SHOTS says
        self.fail(f"{message}\nlast actions: {self.log[-12:]}\nprogram output:\n"
                  + "".join(self.s.output[-40:]))

    def wait_gone(self, win, what):
        try:
            self.s.wait_gone(win, RESPONSIVE_S)
        except AssertionError:
            self.fail_with_context(f"{what} did not close")

    def alive(self, what):
        if self.s.proc.poll() is not None:
            self.fail_with_context(f"the program ended with {self.s.proc.returncode} ({what})")

    def answer(self, win, what):
        seconds = self.x.ping(win, RESPONSIVE_S)
        if seconds is None:
            self.alive(what)
            self.fail_with_context(f"no answer to a ping within {RESPONSIVE_S} s ({what})")
        self.figures["max_answer_s"] = max(self.figures["max_answer_s"], seconds)

    def responsive(self, what):
        """Two pings in turn: the second is read only after everything queued before the first
        (the press that started a search included) has been handled."""
        self.alive(what)
        self.answer(self.main, what)
        self.answer(self.main, what)
        self.alive(what)

    def top_windows(self):
        """{"main", "popups", "status", "other"} from the mapped top-level windows."""
        found = {"main": False, "popups": [], "status": [], "other": []}
        for win, name, override in self.x.mapped():
            if override:
                # Qt's own tiny helpers never map; a mapped override window is a menu.
                found["popups"].append(win)
            elif win == self.main:
                found["main"] = True
            elif name == "Game status":
                found["status"].append(win)
            else:
                found["other"].append((win, name))
        return found

    def settle(self, what, allow=()):
        """After an action: the program answers, its main window is mapped, menus are closed and
        an announcement that came up is read and dismissed. `allow` names dialog captions the
        action left open on purpose."""
        for _ in range(10):
            self.responsive(what)
            wins = self.top_windows()
            if not wins["main"]:
                self.fail_with_context(f"the main window is not mapped ({what})")
            others = [(w, n) for w, n in wins["other"] if n not in allow]
            if others:
                self.fail_with_context(f"unexpected windows {others} ({what})")
            if wins["popups"]:
                self.figures["popups"] += 1
                self.s.run("xdotool", "key", "Escape")
                continue
            if wins["status"]:
                self.dismiss_announcement(wins["status"][-1])
                continue
            return
        self.fail_with_context(f"windows keep coming up ({what})")

    def dismiss_announcement(self, win):
        self.figures["announcements"] += 1
        self.figures["dialogs"] += 1
        self.answer(win, "announcement")
        if self.react.random() < 0.5:
            self.key(win, "Return")
        else:
            self.x.press_close_box(win)
        self.wait_gone(win, "the announcement")
        self.log.append(("announcement dismissed", {}))

    # --- reading the board --------------------------------------------------------------------

    def board(self):
        """cell -> side from a screenshot, or None while something covers the board. Also reads
        whether the turn light shows yellow, the end of the game."""
        shot = self.s.screenshot()
        ox, oy = self.origin()
        self.over = shot.pixel(ox + YELLOW_LAMP[0], oy + YELLOW_LAMP[1]) == YELLOW
        found = {}
        for cell in range(256):
            colour = shot.pixel(ox + BOARD[0] + PITCH * (cell % 16) + 11,
                                oy + BOARD[1] + PITCH * (cell // 16) + 14)
            if colour == BLACK:
                found[cell] = "computer"
            elif colour == TEAL:
                found[cell] = "person"
            elif colour != SILVER:
                return None
        return found

    def expect_board(self, what, check):
        """Waits until the board satisfies check(board), which returns None when it does or a
        complaint; the last board read becomes the model's."""
        last = {"why": "the board was covered"}

        def ok():
            board = self.board()
            if board is None:
                return False
            why = check(board)
            last["why"], last["board"] = why, board
            return why is None
        try:
            harness.wait_until(ok, RESPONSIVE_S, 0.05, what)
        except AssertionError:
            self.fail_with_context(f"{what}: {last['why']}")
        self.model.stones = last["board"]
        self.model.active = not self.over

    def expect_unchanged(self, what):
        before, over = dict(self.model.stones), not self.model.active

        def same(board):
            if board != before:
                return f"board changed: {sorted(set(board.items()) ^ set(before.items()))}"
            return None if self.over == over else "the light changed"
        self.expect_board(what, same)

    def expect_new_game(self, what):
        first = self.model.first

        def fresh(board):
            if self.over:
                return "the light shows the end of a game"
            if first:
                return None if not board else f"{len(board)} stones on a new game's board"
            if len(board) != 1 or list(board.values()) != ["computer"] or 255 in board:
                return f"not one computer opening stone: {board}"
            return None
        self.expect_board(what, fresh)
        self.model.game_first = first

    # --- actions ------------------------------------------------------------------------------

    def cell_pos(self, cell, dx=10, dy=10):
        return (BOARD[0] + PITCH * (cell % 16) + dx, BOARD[1] + PITCH * (cell // 16) + dy)

    def free_cells(self):
        return [c for c in range(256) if c not in self.model.stones]

    def act_play(self, p):
        """A left press on a free cell: the person's stone and the computer's reply, or the end
        of the game; nothing at all when no game is on."""
        free = self.free_cells()
        if not free:
            return self.act_occupied(p)
        cell = free[p["pick"] % len(free)]
        # Anywhere in the cell, its grid lines included (a line belongs to the cell below and
        # right of it).
        dx, dy = p["dx"] % PITCH, p["dy"] % PITCH
        self.click_main(self.cell_pos(cell, dx, dy), repeat=2 if p["double"] else 1)
        before, active = dict(self.model.stones), self.model.active
        self.settle(f"press on cell {cell}")
        if not active:
            self.expect_unchanged("a press after the end of the game")
            return

        # The light tells the end of the game even where a stray press closed the
        # announcement (the second press of a double click can land on it).
        def played(board):
            ended = self.over
            if board.get(cell) != "person":
                return f"no person's stone in {cell}"
            if any(board.get(c) != side for c, side in before.items()):
                return "an earlier stone changed"
            added = len(board) - len(before)
            if added == 2 or (ended and added == 1):
                return None
            return f"{added} stones added"
        self.expect_board(f"the move in {cell} and its reply", played)

    def act_occupied(self, p):
        """A left press on an occupied cell, or a right or middle press anywhere on the board:
        nothing changes."""
        button = p["button"]
        if button == 1 and self.model.stones:
            cells = sorted(self.model.stones)
            cell = cells[p["pick"] % len(cells)]
        else:
            button = button if button != 1 else 3
            cell = p["pick"] % 256
        self.click_main(self.cell_pos(cell, p["dx"] % PITCH, p["dy"] % PITCH), button)
        self.settle(f"button {button} on cell {cell}")
        self.expect_unchanged(f"button {button} on cell {cell}")

    def act_burst(self, p):
        """Presses on several free cells in quick succession, queued while the search runs:
        each is handled afterwards as if alone, so every target ends up occupied."""
        free = self.free_cells()
        if not free:
            return self.act_occupied(p)
        targets = sorted({free[(p["pick"] * (i + 7)) % len(free)] for i in range(p["count"])})
        active = self.model.active
        before = dict(self.model.stones)
        for cell in targets:
            ox, oy = self.origin()
            x, y = self.cell_pos(cell)
            self.click_at(ox + x, oy + y, sync=False)
        self.settle(f"burst on {targets}")
        if not active:
            self.expect_unchanged("a burst after the end of the game")
            return

        def filled(board):
            ended = self.over
            if any(board.get(c) != side for c, side in before.items()):
                return "an earlier stone changed"
            if not ended and any(c not in board for c in targets):
                return f"a target stayed free: {[c for c in targets if c not in board]}"
            added = len(board) - len(before)
            if not ended and added % 2:
                return f"{added} stones added"
            return None
        self.expect_board(f"the burst on {targets}", filled)

    def act_elsewhere(self, p):
        """Presses off the board: quiet places, the move list (whose right button menu is
        closed again), the divider, outside the window."""
        where = p["where"]
        button = p["button"]
        if where == "memo":
            self.click_main(MEMO, button)
        elif where == "outside":
            self.click_at(5 + p["pick"] % 200, 5 + p["pick"] % 150, button)
        else:
            self.click_main(QUIET[p["pick"] % len(QUIET)], button)
        self.settle(f"button {button} at {where}")
        self.expect_unchanged(f"a press at {where}")

    def open_menu(self, p):
        """Opens the "Game" menu by Alt+G or by a press on the menu bar; waits for its popup."""
        x, y, _, _ = self.s.geometry(self.main)
        if p["mouse"]:
            self.click_at(x + MENU_GAME[0], y + MENU_GAME[1])
            # Qt's menu bar drops the first press after a dialog that an Alt shortcut opened
            # was closed from the keyboard (plain Qt 6.4 does the same). Once the press has
            # been handled without a menu, a second one opens it.
            self.responsive("a press on the menu bar")
            if not self.top_windows()["popups"]:
                self.figures["menu presses lost"] += 1
                self.click_at(x + MENU_GAME[0] + 1, y + MENU_GAME[1])
        else:
            self.key(self.main, "alt+g")
        try:
            harness.wait_until(lambda: self.top_windows()["popups"], RESPONSIVE_S, 0.02,
                               "the Game menu")
        except AssertionError:
            self.fail_with_context("the Game menu did not open")

    def menu_command(self, p, letter):
        self.open_menu(p)
        self.s.run("xdotool", "key", letter)

    def act_new_game(self, p):
        how = p["how"]
        if how == "button":
            self.click_main(NEW_GAME)
        elif how == "F10":
            self.key(self.main, "F10")
        else:
            self.menu_command(p, "n")
        self.settle(f"new game by {how}")
        self.expect_new_game(f"a new game by {how}")
        self.figures["games"] += 1

    def act_take_back(self, p):
        how = p["how"]
        model = self.model
        if how == "keys":
            self.key(self.main, "alt+BackSpace")
        else:
            self.menu_command(p, "u")
        # The menu stays open when its UnDo is disabled; settle closes it.
        self.settle(f"take-back by {how}")
        floor = 0 if model.game_first else 1
        count = len(model.stones)
        if not model.active or count < floor + 2:
            self.expect_unchanged(f"a take-back with nothing to take ({how})")
            return
        before = dict(model.stones)
        self.expect_board(f"a take-back by {how}", lambda b: None if len(b) == count - 2 and all(
            before.get(c) == side for c, side in b.items()) else f"{len(b)} stones after it")

    def open_dialog(self, name, opener):
        """Runs opener and waits for a new window captioned `name`; returns it."""
        before = {w for w, n, _ in self.x.mapped() if n == name}
        opener()

        def found():
            self.alive(f"opening {name}")
            return [w for w, n, o in self.x.mapped() if n == name and not o
                    and w not in before]
        try:
            win = harness.wait_until(found, RESPONSIVE_S, 0.02, f"the {name} dialog")[-1]
        except AssertionError:
            self.fail_with_context(f"the {name} dialog did not open")
        self.figures["dialogs"] += 1
        return win

    def blocked_main(self, p, dialog, allow):
        """While a modal dialog is up: presses and shortcuts on the main window do nothing."""
        kind = p["blocked"]
        if kind == "press":
            # On a free cell the dialog does not cover: a press there would reach the dialog.
            dx, dy, dw, dh = self.s.geometry(dialog)
            ox, oy = self.origin()

            def bare(cell):
                x, y = self.cell_pos(cell)
                return not (dx - 2 <= ox + x <= dx + dw + 2 and dy - 2 <= oy + y <= dy + dh + 2)
            free = [c for c in self.free_cells() if bare(c)]
            if free:
                self.click_main(self.cell_pos(free[p["pick"] % len(free)]))
        elif kind == "keys":
            self.key(self.main, "F10")
            self.key(self.main, "alt+BackSpace")
        elif kind == "dialog keys":
            self.key(dialog, "F10")
        self.settle(f"{kind} behind {allow[0]}", allow)

    def act_options(self, p):
        model = self.model
        win = self.open_dialog("Options", lambda: self.menu_command(p, "o"))
        self.figures["options"] += 1
        self.settle("the options dialog opened", ("Options",))
        first, skill = model.first, model.skill
        for step in p["steps"]:
            if step == "you":
                self.click_in(win, OPT_H, OPT_YOU)
                first = 1
            elif step == "opponent":
                self.click_in(win, OPT_H, OPT_OPPONENT)
                first = 0
            elif step == "skill keys":
                # The left arrow takes the focus (and steps down); then from the nearer end,
                # with Up and Down: Left and Right step this bar the wrong way (Qt inverts a
                # scroll bar's keys unless told not to).
                self.click_in(win, OPT_H, OPT_LEFT_ARROW)
                if p["skill"] <= 3:
                    self.key(win, "Home", *["Down"] * (p["skill"] - 1))
                else:
                    self.key(win, "End", *["Up"] * (5 - p["skill"]))
                skill = p["skill"]
            elif step == "skill arrows":
                for _ in range(4):
                    self.click_in(win, OPT_H, OPT_LEFT_ARROW)
                for _ in range(p["skill"] - 1):
                    self.click_in(win, OPT_H, OPT_RIGHT_ARROW)
                skill = p["skill"]
            elif step == "quiet":
                self.click_in(win, OPT_H, OPT_QUIET[p["pick"] % len(OPT_QUIET)],
                              button=p["button"])
            else:
                self.blocked_main(p, win, ("Options",))
            self.settle(f"options: {step}", ("Options",))
        close = p["close"]
        if close == "ok":
            self.click_in(win, OPT_H, OPT_OK)
        elif close == "enter":
            self.key(win, "Return")
        elif close == "cancel":
            self.click_in(win, OPT_H, OPT_CANCEL)
        elif close == "escape":
            self.key(win, "Escape")
        else:
            self.x.press_close_box(win)
        self.wait_gone(win, f"the options dialog (by {close})")
        if close in ("ok", "enter"):
            model.first, model.skill = first, skill
        self.settle(f"options closed by {close}")
        self.expect_unchanged("the board after the options dialog")

    def credits(self, win):
        ox, oy = self.s.client_origin(win, ABOUT_H)
        l, t, r, b = ABOUT_TEXT
        shot = self.s.screenshot()
        return tuple(shot.pixel(ox + x, oy + y) for y in range(t, b, 3) for x in range(l, r, 3))

    def download(self, win):
        log = self.s.opener_log
        calls = 0
        if os.path.exists(log):
            with open(log) as f:
                calls = len(f.read().split())
        self.click_in(win, ABOUT_H, ABOUT_DOWNLOAD)

        def opened():
            if not os.path.exists(log):
                return False
            with open(log) as f:
                return len(f.read().split()) == calls + 1
        try:
            harness.wait_until(opened, RESPONSIVE_S, 0.05, "the opener")
        except AssertionError:
            self.fail_with_context("the download page was not handed to the opener")
        with open(os.path.join(self.s.runtime, "homepage.htm"), "rb") as f:
            page = f.read()
        # Rewritten, not appended to.
        self.assertEqual(page.count(b"\r\n"), PAGE_LINES)
        self.assertTrue(page.endswith(b"</html>\r\n"))
        self.figures["downloads"] += 1

    def act_about(self, p):
        def opener():
            if p["mouse"]:
                x, y, _, _ = self.s.geometry(self.main)
                self.click_at(x + MENU_ABOUT[0], y + MENU_ABOUT[1])
            else:
                self.key(self.main, "alt+a")
        win = self.open_dialog("About", opener)
        self.figures["abouts"] += 1
        self.settle("the about box opened", ("About",))
        # Close during a run: wait until the credits have moved a few times.
        seen = [self.credits(win)]

        def moved():
            frame = self.credits(win)
            if frame != seen[-1]:
                seen.append(frame)
            return len(seen) > p["frames"]
        try:
            harness.wait_until(moved, RESPONSIVE_S, 0.05, "the credits to move")
        except AssertionError:
            self.fail_with_context("the credits do not move")
        for _ in range(p["downloads"]):
            self.download(win)
            self.settle("download", ("About",))
        if p["blocked"]:
            self.blocked_main(p, win, ("About",))
        if p["quiet"]:
            self.click_in(win, ABOUT_H, ABOUT_QUIET[p["pick"] % len(ABOUT_QUIET)],
                          button=p["button"])
            self.settle("a press in the about box", ("About",))
        close = p["close"]
        if close == "enter" and p["downloads"]:
            close = "ok"  # Enter would press the focused download button again
        if close == "ok":
            self.click_in(win, ABOUT_H, ABOUT_OK)
        elif close == "enter":
            self.key(win, "Return")
        else:
            self.x.press_close_box(win)
        self.wait_gone(win, f"the about box (by {close})")
        self.settle(f"about box closed by {close}")
        self.expect_unchanged("the board after the about box")

    def close_program(self, how):
        """Closes the main window; the program ends and the settings file is complete."""
        if how == "button":
            self.click_main(CLOSE_GAME)
        elif how == "menu":
            self.menu_command({"mouse": False}, "x")
        else:
            self.x.press_close_box(self.main)
        try:
            code = self.s.wait_exit(RESPONSIVE_S)
        except Exception:
            self.fail_with_context(f"the program did not end after a close by {how}")
        self.assertEqual(code, 0, f"exit code after a close by {how}")
        self.figures["closes"] += 1
        self.check_settings(how)

    def check_settings(self, how):
        with open(self.s.settings_path, newline="") as f:
            lines = f.read().splitlines()
        self.assertEqual(lines.count("[General]"), 1, lines)
        self.assertEqual(lines[0], "[General]", lines)
        pairs = [line.split("=", 1) for line in lines[1:] if line]
        keys = [k for k, _ in pairs]
        self.assertEqual(sorted(keys), ["OpponentSkill", "YourFirstMove"],
                         f"keys after a close by {how}: {lines}")
        values = dict(pairs)
        self.assertEqual(values["OpponentSkill"], str(self.model.skill), lines)
        self.assertEqual(values["YourFirstMove"], str(self.model.first), lines)

    # --- the script ---------------------------------------------------------------------------

    def plan(self, rng, count, warm_up):
        """A fixed list of (action, parameters) drawn from rng. warm_up puts every kind of
        dialog and both choices of opener into the first actions, so that memory measured
        after the first hundred already holds what the program keeps once it has shown them."""
        def skill():
            return rng.choices([1, 2, 3, 4, 5], [45, 35, 12, 5, 3])[0]

        def params():
            return {"pick": rng.randrange(1 << 20), "dx": rng.randrange(PITCH),
                    "dy": rng.randrange(PITCH), "double": rng.random() < 0.15,
                    "button": rng.choice([1, 1, 2, 3]), "count": rng.randint(2, 4),
                    "where": rng.choice(["quiet", "quiet", "memo", "outside"]),
                    "mouse": rng.random() < 0.4, "how": None, "skill": skill(),
                    "frames": rng.randint(1, 4), "downloads": rng.choice([0, 0, 1, 2]),
                    "blocked": rng.choice([None, "press", "keys", "dialog keys"]),
                    "quiet": rng.random() < 0.3, "close": None, "steps": []}
        kinds = ["play"] * 40 + ["occupied"] * 10 + ["burst"] * 5 + ["elsewhere"] * 10 + \
            ["new_game"] * 7 + ["take_back"] * 9 + ["options"] * 5 + ["about"] * 3
        script = []
        if warm_up:
            def fixed(kind, **extra):
                p = params()
                p.update(extra)
                return (kind, p)
            script += [
                fixed("play"), fixed("play"), fixed("take_back", how="keys"),
                fixed("options", steps=["opponent", "skill keys"], skill=2, close="ok"),
                fixed("new_game", how="F10"), fixed("play"),
                fixed("about", downloads=2, close="ok", frames=2, blocked="press"),
                fixed("options", steps=["you", "skill arrows", "blocked"], skill=1,
                      close="cancel", blocked="dialog keys"),
                fixed("options", steps=["you"], close="enter"),
                fixed("new_game", how="button"),
                fixed("elsewhere", where="memo", button=3),
            ]
        while len(script) < count:
            kind = rng.choice(kinds)
            p = params()
            if kind == "new_game":
                p["how"] = rng.choice(["button", "F10", "menu"])
            elif kind == "take_back":
                p["how"] = rng.choice(["keys", "keys", "menu"])
            elif kind == "options":
                steps = rng.sample(["you", "opponent", "skill keys", "skill arrows", "quiet",
                                    "blocked"], rng.randint(1, 4))
                if "skill keys" in steps and "skill arrows" in steps:
                    steps.remove("skill arrows")
                p["steps"] = steps
                p["close"] = rng.choice(["ok", "ok", "enter", "cancel", "escape", "close box"])
                if p["blocked"] is None:
                    p["blocked"] = "press"
            elif kind == "about":
                p["close"] = rng.choice(["ok", "enter", "close box"])
            script.append((kind, p))
        return script

    def run_action(self, kind, p):
        self.log.append((kind, {k: v for k, v in p.items() if k in LOGGED.get(kind, ())}))
        started = time.monotonic()
        getattr(self, "act_" + kind)(p)
        took = time.monotonic() - started
        self.figures["actions"] += 1
        self.times.setdefault(kind, []).append(took)
        if VERBOSE:
            print(f"{self.figures['actions']:4d} {kind:10s} {took:6.2f} s "
                  f"{self.s.rss_kib():6d} KiB {self.log[-1]}", flush=True)

    def rss(self):
        """The median of a few readings of the idle program's resident memory, in KiB."""
        samples = []
        for _ in range(5):
            self.responsive("memory sample")
            samples.append(self.s.rss_kib())
            time.sleep(0.05)  # readings apart in time, not a wait for anything
        return int(statistics.median(samples))

    def test_a_long_session(self):
        started = time.monotonic()
        closers = ["button", "menu", "close box", "button"]
        rss, dialogs = {}, {}
        scripts = [self.plan(self.rng, count, warm_up=run == 0) for run, count in enumerate(RUNS)]
        self.start()
        for run, script in enumerate(scripts):
            if run == 0:
                rss["start"] = self.rss()
            for i, (kind, p) in enumerate(script):
                self.run_action(kind, p)
                if run == 0 and i + 1 == RSS_AFTER:
                    rss["after"], dialogs["after"] = self.rss(), self.figures["dialogs"]
            if run == 0:
                rss["end"], dialogs["end"] = self.rss(), self.figures["dialogs"]
            self.close_program(closers[run % len(closers)])
            if run + 1 < len(RUNS):
                self.start()
                self.figures["restarts"] += 1
        elapsed = time.monotonic() - started
        f = self.figures
        print(f"\nactions survived: {f['actions']} in {elapsed:.0f} s")
        print(f"dialogs opened: {f['dialogs']} (options {f['options']}, about {f['abouts']}, "
              f"announcements {f['announcements']}); pages written: {f['downloads']}; "
              f"menus closed again: {f['popups']}; menu-bar presses lost: "
              f"{f['menu presses lost']}")
        print(f"games started: {f['games']}; restarts: {f['restarts']}; settings checked after "
              f"{f['closes']} closes; slowest ping answer: {f['max_answer_s'] * 1000:.0f} ms")
        for kind, spans in sorted(self.times.items()):
            print(f"  {kind:10s} {len(spans):4d} x, mean {statistics.mean(spans):.2f} s, "
                  f"max {max(spans):.2f} s")
        if "after" not in rss:
            return
        between = dialogs["end"] - dialogs["after"]
        growth = rss["end"] - rss["after"]
        allowed = RSS_NOISE_KIB + min(RSS_CACHE_LIMIT_KIB, RSS_CACHE_PER_DIALOG_KIB * between)
        print(f"RSS KiB: start {rss['start']}, after {RSS_AFTER} actions {rss['after']}, "
              f"end of that run ({RUNS[0]} actions) {rss['end']}: {growth:+d} with {between} "
              f"dialogs between (allowed {allowed})")
        if sanitized(self.s.program):
            # AddressSanitizer keeps freed memory in quarantine: the figure says nothing there.
            print("memory check skipped: the program is built with AddressSanitizer")
            return
        self.assertLessEqual(growth, allowed, f"memory grew by {growth} KiB: {rss}")


def sanitized(program):
    """True when the binary links AddressSanitizer's runtime."""
    try:
        out = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return False
    return "libasan" in out


if __name__ == "__main__":
    harness.main()
