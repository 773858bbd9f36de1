"""The real program on the desktop's accessibility bus (AT-SPI), as a screen reader sees it.

Runs in a D-Bus session of its own with the accessibility bus launched in it; reads the window
with pyatspi and plays by xdotool keys alone. Skips (77) where the bus or pyatspi is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import layout
from harness import SKIP, Session, main, wait_until

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SYSTEM_PYTHON = "/usr/bin/python3"


def skip(why):
    print("skipping: " + why, file=sys.stderr)
    sys.exit(SKIP)


def enter_bus():
    """Re-runs this script inside its own D-Bus session, with a Python that has pyatspi."""
    if os.environ.get("PENTIX_A11Y_BUS") == "1":
        return
    try:
        import pyatspi  # noqa: F401
        python = sys.executable
    except ImportError:
        probe = subprocess.run([SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True) \
            if os.path.exists(SYSTEM_PYTHON) else None
        if not probe or probe.returncode != 0:
            skip("python3-pyatspi is not installed")
        python = SYSTEM_PYTHON
    if not shutil.which("dbus-run-session"):
        skip("dbus-run-session (package dbus) is missing")
    if not os.path.exists(LAUNCHER):
        skip("at-spi-bus-launcher (package at-spi2-core) is missing")
    # The accessibility bus's socket goes in the runtime folder (else in ~/.cache): one of our
    # own, or a run beside ours would take over the path and our programs would join its bus.
    runtime = tempfile.mkdtemp(prefix="pentix-a11y-")
    env = dict(os.environ, PENTIX_A11Y_BUS="1", XDG_RUNTIME_DIR=runtime)
    try:
        code = subprocess.run(["dbus-run-session", "--", python, os.path.abspath(__file__)],
                              env=env).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(code)


enter_bus()

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

EVENTS = ["object:state-changed:focused", "object:property-change:accessible-name",
          "object:property-change:accessible-description", "object:text-changed:insert",
          "object:state-changed:showing"]


class Bus:
    """The accessibility bus of this session and the events seen on it."""

    def __init__(self):
        # The bus's socket goes into the runtime folder, or else one path in the home folder
        # that every other session on the machine would take over.
        self.runtime = tempfile.mkdtemp(prefix="pentix-a11y-")
        self.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"],
                                         env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.events = []
        self.listening = False
        self.joined = []  # the applications the registry has announced as they joined
        # Listening needs the bus, whose address the launcher hands out once it runs.
        wait_until(self.launched, 30, 0.1, "the accessibility bus launcher")
        pyatspi.Registry.registerEventListener(self._joined, "object:children-changed:add")

    @staticmethod
    def launched():
        out = subprocess.run(["dbus-send", "--session", "--print-reply",
                              "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                             capture_output=True, text=True)
        return "boolean true" in out.stdout

    def _joined(self, event):
        try:
            if event.source.getRoleName() == "desktop frame":
                self.joined.append(event.any_data)
        except Exception:
            pass

    def application(self, name, timeout):
        """The application `name` once the registry has said that it joined (or once it is
        listed, if it had joined before). A loaded machine may take long to start it."""
        def listed():
            self.pump(0.05)
            for app in self.joined + list(pyatspi.Registry.getDesktop(0)):
                try:
                    if app is not None and app.name == name:
                        return app
                except Exception:
                    pass
            return None
        return wait_until(listed, timeout, 0.05, f"{name} on the bus")

    def listen(self):
        if not self.listening:
            for kind in EVENTS:
                pyatspi.Registry.registerEventListener(self._seen, kind)
            self.listening = True

    def _seen(self, event):
        try:
            role, name = event.source.getRoleName(), event.source.name
            description = event.source.description
        except Exception:
            role, name, description = "?", "?", ""
        if event.type.startswith("object:state-changed:") and not event.detail1:
            return
        self.events.append((event.type, role, name, description,
                            event.any_data if isinstance(event.any_data, str) else ""))

    def pump(self, seconds=0.2):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            time.sleep(0.01)

    def stop(self):
        self.launcher.terminate()
        self.launcher.wait(timeout=5)
        shutil.rmtree(self.runtime, ignore_errors=True)


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(acc, role, name=None, timeout=10.0):
    def search():
        for a in walk(acc):
            if a.getRoleName() == role and (name is None or a.name == name):
                return a
        return None
    return wait_until(search, timeout, what=f"{role} {name!r}")


class Accessibility(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bus = Bus()

    @classmethod
    def tearDownClass(cls):
        cls.bus.stop()

    def start(self):
        self.bus.joined.clear()
        session = Session(extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        session.__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        self.s = session
        session.run("xdotool", "windowfocus", "--sync", str(session.main), check=False)
        self.app = self.bus.application("pentix", 90)
        self.window = find(self.app, "frame", "Pentix")
        self.bus.listen()
        self.bus.pump()
        return session

    def keys(self, *keys):
        self.s.run("xdotool", "key", "--delay", "30", *keys)
        self.bus.pump(0.1)

    def board(self):
        return find(self.window, "canvas", "Board")

    def cells(self, board):
        return [board.getChildAtIndex(i).name for i in range(board.childCount)]

    def focused_cell(self):
        for kind, role, name, _, _ in reversed(self.bus.events):
            if kind.startswith("object:state-changed:focused") and role == "table cell":
                return name
        return None

    def test_main_window_tree(self):
        self.start()
        for name in ("Close game", "New game"):
            find(self.window, "push button", name)
        memo = find(self.window, "text", "Move list")
        self.assertIn(pyatspi.STATE_READ_ONLY, memo.getState().getStates())
        self.assertEqual(find(self.window, "status bar").name, "Your move")
        board = self.board()
        table = board.queryTable()
        self.assertEqual((table.nRows, table.nColumns), (16, 16))
        self.assertEqual(board.childCount, 256)
        self.assertEqual(table.getAccessibleAt(7, 7).name, "H8, empty")
        self.assertEqual(table.getAccessibleAt(15, 0).name, "A16, empty")
        self.assertEqual(table.getAccessibleAt(0, 15).getRoleName(), "table cell")
        x, y, w, h = table.getAccessibleAt(0, 1).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        bx, by, _, _ = board.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertEqual((x - bx, y - by, w, h), (21, 0, 21, 21))
        for name in ("Game", "New", "Options", "UnDo", "Exit", "About"):
            find(self.window, "menu item", name)

    def test_a_game_by_keys_alone(self):
        session = self.start()
        board = self.board()
        memo = find(self.window, "text", "Move list")
        self.keys("Tab", "Tab")  # past "New game" to the board
        # The first focus of a session ends with the hint to the keys.
        wait_until(lambda: self.focused_cell() == "H8, empty. H for help",
                   what="the cursor's cell focused")
        heard = ["Tab: " + self.focused_cell()]
        result = None
        for move in range(1, 129):
            names = self.cells(board)
            target = names.index(next(n for n in names if n.endswith(", empty")))
            start = len(self.bus.events)
            # Page Up and Home bring the cursor to A1; the arrows go on from there.
            self.keys("Prior", "Home", *["Right"] * (target % 16), *["Down"] * (target // 16),
                      "Return")
            mine = names[target].split(",")[0]
            line = f"{move}. {mine}"
            wait_until(lambda: line in memo.queryText().getText(0, -1) or self.status(),
                       what=f"line {line!r}")
            self.assertEqual(board.getChildAtIndex(target).name, mine + ", your stone")
            result = self.status()
            if result:
                heard.append(f"{mine} played; then {result}")
                break
            text = wait_until(lambda: self.reply_line(memo, move), what="the computer's reply")
            reply = text.split("\t")[1]
            cell = (int(reply[1:]) - 1) * 16 + ord(reply[0]) - 65
            wait_until(lambda: board.getChildAtIndex(cell).name == reply + ", computer's stone",
                       what="the reply's cell")
            # The cursor follows the reply without a focus event: the announcement says where.
            wait_until(lambda: pyatspi.STATE_FOCUSED in
                       board.getChildAtIndex(cell).getState().getStates(),
                       what="the cursor on the reply")
            notices = lambda: [e[2] for e in self.bus.events[start:]
                               if e[0].startswith("object:state-changed:showing")
                               and e[1] == "notification"]
            wait_until(notices, what="the announcement")
            # The reply first, then the person's stone. (A cursor key that lands on the cell
            # last focused announces that cell before: a screen reader would not read it.)
            self.assertEqual(notices()[-1], f"Computer {reply}, after your {mine}."
                             + ("" if self.status() else " Your move."))
            new = self.bus.events[start:]
            inserted = [e[4] for e in new if e[0].startswith("object:text-changed:insert")]
            self.assertTrue(inserted and all(len(t) < 12 for t in inserted), inserted)
            heard.append(f"{mine}: " + " | ".join(self.spoken(new)))
            if move == 1:
                # The dotted mark stands inside the reply's cell: inverted silver on every other
                # pixel of the ring between the stone and the grid.
                shot = session.screenshot("a11y_cursor.png")
                cx, cy = session.client_origin(session.main, layout.CLIENT_H)
                x = cx + layout.BOARD[0] + cell % layout.SIDE * layout.PITCH + 1
                y = cy + layout.BOARD[1] + cell // layout.SIDE * layout.PITCH + 1
                self.assertEqual([shot.pixel(x + d, y) for d in range(4)],
                                 [(63, 63, 63), (192, 192, 192)] * 2)
            result = self.status()
            if result:
                break
        self.assertIsNotNone(result, "no result within 128 lines")
        self.keys("Return")  # OK of the status dialog or the message box
        wait_until(lambda: find(self.window, "status bar").name == "Game over", what="game over")
        heard.append("after OK: the light reads Game over")
        session.screenshot("a11y_game_over.png")
        print("\nWhat the screen reader is told, move by move:\n  " + "\n  ".join(heard),
              file=sys.stderr)

    def spoken(self, events):
        """The events a screen reader speaks from: focus, announcements, the move list."""
        out = []
        for kind, role, name, description, data in events:
            if kind.startswith("object:state-changed:focused"):
                out.append(f"focus {name}")
            elif kind.startswith("object:state-changed:showing") and role == "notification":
                out.append(f"announced {name}")
            elif kind.startswith("object:text-changed:insert"):
                out.append("move list +" + repr(data))
        return out

    def reply_line(self, memo, move):
        for text in memo.queryText().getText(0, -1).splitlines():
            if text.startswith(f"{move}. ") and "\t" in text:
                return text
        return None

    def status(self):
        """The text of a game-status dialog or box when one is up."""
        for a in walk(self.app):
            if a.getRoleName() in ("dialog", "alert") and a.name == "Game status":
                if a.description:
                    return a.description
                labels = [c.name for c in walk(a) if c.getRoleName() == "label" and c.name]
                return " ".join(labels) or None
        return None

    def test_options_and_about_by_keyboard(self):
        self.start()
        self.keys("alt+g")
        # "o" only reaches the menu once it is open; on a loaded machine that takes a while.
        wait_until(lambda: any(a.getRoleName() == "menu item" and "Options" in a.name
                               and pyatspi.STATE_SHOWING in a.getState().getStates()
                               for a in walk(self.app)), 30, what="the Game menu open")
        self.keys("o")
        options = find(self.app, "dialog", "Options", timeout=30)
        start = len(self.bus.events)
        self.keys("Tab", "Tab", "Tab", "Tab")
        wait_until(lambda: len(self.focus_names(start)) >= 4, what="four focus moves")
        reached = self.focus_names(start)
        self.assertEqual(set(reached), {"You", "Opponent's skill", "OK", "Cancel"}, reached)
        skill = find(options, "scroll bar", "Opponent's skill")
        self.assertEqual(skill.description, "Dumb")
        self.keys("shift+Tab", "shift+Tab", "shift+Tab")  # back to the skill bar
        self.keys("End")
        wait_until(lambda: skill.description == "Guru", what="the skill's name")
        self.assertEqual(skill.queryValue().currentValue, 5)
        images = [a.name for a in walk(options) if a.getRoleName() == "image"
                  and pyatspi.STATE_SHOWING in a.getState().getStates()]
        self.assertEqual(images, ["You move first"])  # the other one is hidden
        self.assert_all_named(options)
        self.keys("Escape")
        for win in self.s.windows("^Options$"):
            self.s.wait_gone(win)
        self.s.run("xdotool", "windowfocus", "--sync", str(self.s.main), check=False)
        self.keys("alt+a")
        about = find(self.app, "dialog", "About")
        # The credits one line a cell, blank lines and rules left out.
        credits = find(about, "canvas", "Credits")
        self.assertEqual(credits.getChildAtIndex(0).name, "P E N T I X")
        self.assertEqual(credits.getChildAtIndex(1).name, "Japanese national game")
        self.assertFalse([credits.getChildAtIndex(i).name for i in range(credits.childCount)
                          if not credits.getChildAtIndex(i).name.strip(" _")])
        start = len(self.bus.events)
        self.keys("Tab", "Tab", "Tab")
        wait_until(lambda: "OK" in self.focus_names(start), what="three focus moves")
        self.assertTrue({"Download latest version...", "P E N T I X", "OK"}
                        <= set(self.focus_names(start)), self.focus_names(start))
        self.assert_all_named(about)
        self.keys("Return")

    def play_first_pair(self):
        """Plays H8 by keys and waits for the reply; returns the move list and the line."""
        memo = find(self.window, "text", "Move list")
        self.keys("Tab", "Tab", "Return")  # to the board, whose cursor starts on H8
        line = wait_until(lambda: self.reply_line(memo, 1), what="the computer's reply")
        return memo, line

    def press(self, acc):
        action = acc.queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        self.assertIn("press", names, f"{acc.name}: {names}")
        action.doAction(names.index("press"))
        self.bus.pump(0.3)

    def corner(self):
        """The pixels of the top left of the main window's client area, where the Game menu
        would drop down."""
        shot = self.s.screenshot()
        cx, cy = self.s.client_origin(self.s.main, 368)
        return [shot.pixel(cx + x, cy + y) for x in range(0, 150, 3) for y in range(0, 60, 3)]

    def test_the_move_list_cannot_be_edited(self):
        self.start()
        memo, line = self.play_first_pair()
        board = self.board()
        reply = line.split("\t")[1]
        self.assertNotIn("EditableText", memo.get_interfaces())
        with self.assertRaises(NotImplementedError):
            memo.queryEditableText()
        # Called anyway, as a client that does not ask first would.
        from gi.repository import Atspi
        for edit in (lambda: Atspi.EditableText.set_text_contents(memo, ""),
                     lambda: Atspi.EditableText.delete_text(memo, 0, 5)):
            try:
                edit()
            except Exception:
                pass
        self.bus.pump()
        self.assertEqual(memo.queryText().getText(0, -1), line + "\n")
        # The take-back still finds its line, and the board agrees with the list.
        self.s.key(self.s.main, "alt+BackSpace")
        wait_until(lambda: memo.queryText().getText(0, -1) == "", what="the line taken back")
        wait_until(lambda: board.getChildAtIndex(7 * 16 + 7).name == "H8, empty",
                   what="H8 empty again")
        cell = (int(reply[1:]) - 1) * 16 + ord(reply[0]) - 65
        self.assertEqual(board.getChildAtIndex(cell).name, reply + ", empty")

    def test_presses_behind_a_modal_dialog_are_refused(self):
        self.start()
        memo, line = self.play_first_pair()
        board = self.board()
        new_game = find(self.window, "push button", "New game")
        commands = [find(self.window, "menu item", name) for name in ("New", "UnDo", "Exit")]
        self.keys("alt+a")
        about = find(self.app, "dialog", "About")
        for acc in (new_game, *commands):
            self.press(acc)
        # Nor does the Game menu open over the dialog.
        game = find(self.window, "menu item", "Game")
        before = self.corner()
        action = game.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("ShowMenu"))
        self.bus.pump(0.3)
        self.assertEqual(self.corner(), before, "the Game menu opened")
        self.assertEqual(memo.queryText().getText(0, -1), line + "\n")
        self.assertEqual(board.getChildAtIndex(7 * 16 + 7).name, "H8, your stone")
        self.assertTrue(self.s.windows("^About$"), "the about box went")
        self.assertIsNone(self.s.proc.poll(), "the program ended")
        self.press(find(about, "push button", "OK"))
        for win in self.s.windows("^About$"):
            self.s.wait_gone(win)
        # With the dialog gone the same press acts.
        self.press(new_game)
        wait_until(lambda: memo.queryText().getText(0, -1) == "", what="a new game")
        self.assertEqual(board.getChildAtIndex(7 * 16 + 7).name, "H8, empty")

    def focus_names(self, start):
        return [e[2] for e in self.bus.events[start:]
                if e[0].startswith("object:state-changed:focused")]

    def assert_all_named(self, dialog):
        spoken = {"push button", "radio button", "scroll bar", "image", "label", "canvas",
                  "status bar", "text", "menu item"}
        for a in walk(dialog):
            if a.getRoleName() in spoken and pyatspi.STATE_SHOWING in a.getState().getStates():
                self.assertTrue(a.name, f"an unnamed {a.getRoleName()}")


if __name__ == "__main__":
    main()
