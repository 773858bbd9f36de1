"""A blind player's game: the real Orca with its default settings reads the real program.

Runs in a D-Bus session of its own with the accessibility bus, a small window manager and
speech-dispatcher, whose only output module writes every utterance to a file instead of
speaking it. Each utterance takes a while to "speak" (a fast speaking rate), and one cut off by
the next is marked so: what the player hears is what got to its end. Plays by keys alone.
Skips (77) where Orca, speech-dispatcher, openbox or the bus are not installed.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from harness import SKIP, Session, main, wait_until

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
GENERIC_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"
SECONDS_PER_CHARACTER = 0.012  # about 800 words a minute, a seasoned listener's rate
LONGEST_UTTERANCE = 1.5


def skip(why):
    print("skipping: " + why, file=sys.stderr)
    sys.exit(SKIP)


def enter_bus():
    """Re-runs this script inside a D-Bus session of its own."""
    if os.environ.get("PENTIX_ORCA_BUS") == "1":
        return
    missing = [tool for tool in ("orca", "speech-dispatcher", "openbox", "dbus-run-session")
               if not shutil.which(tool)]
    missing += [path for path in (LAUNCHER, GENERIC_MODULE) if not os.path.exists(path)]
    if missing:
        skip("missing " + ", ".join(missing) + " (packages orca, speech-dispatcher, openbox, "
             "dbus, at-spi2-core)")
    env = dict(os.environ, PENTIX_ORCA_BUS="1")
    sys.exit(subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)],
                            env=env).returncode)


enter_bus()

SPEAKER = r'''#!/usr/bin/python3
# One utterance of speech-dispatcher's generic module: logged, then "spoken" for as long as a
# fast voice would take. A cancelled utterance is killed before its end is logged.
import json, os, sys, time
log, text = sys.argv[1], sys.argv[2]
def note(**entry):
    with open(log, "a") as f:
        f.write(json.dumps(dict(entry, id=os.getpid(), t=time.time())) + "\n")
note(start=text)
time.sleep(min(len(text) * %(per_char)r, %(longest)r))
note(end=True)
'''


ORCA_ALONE = r'''# Runs Orca's own launcher with its one-instance check scoped to this session.
import sys
sys.argv = ["orca"]
launcher = {"__name__": "orca_launcher"}
with open(%(orca)r) as f:
    exec(compile(f.read(), %(orca)r, "exec"), launcher)
launcher["otherOrcas"] = lambda: []
sys.exit(launcher["main"]())
'''


class Speech:
    """Orca, speech-dispatcher and their configuration inside the session's folders."""

    def __init__(self, session):
        self.session = session
        root = session.root
        self.log = os.path.join(root, "spoken.jsonl")
        self.data = os.path.join(root, "data")
        os.makedirs(self.data, mode=0o700)
        speaker = os.path.join(root, "speak.py")
        with open(speaker, "w") as f:
            f.write(SPEAKER % {"per_char": SECONDS_PER_CHARACTER, "longest": LONGEST_UTTERANCE})
        os.chmod(speaker, 0o755)
        conf = os.path.join(session.config, "speech-dispatcher")
        os.makedirs(os.path.join(conf, "modules"))
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write('LogLevel 2\nLogDir "%s"\nAudioOutputMethod "libao"\n'
                    'AddModule "logfile" "sd_generic" "logfile.conf"\nDefaultModule logfile\n'
                    'DefaultLanguage "en"\nTimeout 60\n' % root)
        # exec: a cancel kills the speaker itself, not just a shell around it. No delimiters,
        # so that an utterance reaches the file whole.
        with open(os.path.join(conf, "modules", "logfile.conf"), "w") as f:
            f.write('GenericExecuteSynth "exec %s %s \\\'$DATA\\\'"\n' % (speaker, self.log))
            f.write('GenericDelimiters "\x01"\nGenericMaxChunkLength 100000\n'
                    'GenericLanguage "en" "en" "utf-8"\nAddVoice "en" "MALE1" "logfile"\n')
        # The audio library the module opens at start plays into nothing.
        with open(os.path.join(session.home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        open(self.log, "w").close()
        self.procs = []

    def env(self):
        env = self.session.env()
        env.update({"XDG_DATA_HOME": self.data, "XDG_CACHE_HOME": os.path.join(self.data, "cache"),
                    "GTK_A11Y": "none", "NO_AT_BRIDGE": "1"})
        return env

    def start(self):
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        self.procs.append(subprocess.Popen([LAUNCHER, "--launch-immediately"], env=self.env(),
                                           **quiet))
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable", "--config-file",
                                            os.devnull], env=self.env(), **quiet))
        # Orca refuses to start beside another Orca of the same user, and --replace would kill
        # every other one on the machine; this one has a display and a bus of its own.
        orca = shutil.which("orca")
        with open(orca) as f:
            python = f.readline()[2:].split()[0]  # the interpreter Orca's modules are for
        launcher = os.path.join(self.session.root, "orca-alone.py")
        with open(launcher, "w") as f:
            f.write(ORCA_ALONE % {"orca": orca})
        self.procs.append(subprocess.Popen([python, launcher], env=self.env(), **quiet))
        wait_until(lambda: self.heard("Screen reader on"), 20, 0.1, what="Orca to start")

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        # Orca's speech-dispatcher runs on by itself; its pid file names it.
        pidfile = os.path.join(self.session.runtime, "speech-dispatcher", "pid",
                               "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass

    def utterances(self):
        """Every utterance so far: [text, finished] in order."""
        spoken, by_id = [], {}
        with open(self.log) as f:
            for line in f:
                entry = json.loads(line)
                if "start" in entry:
                    by_id[entry["id"]] = [entry["start"].strip(), False]
                    spoken.append(by_id[entry["id"]])
                elif entry["id"] in by_id:
                    by_id[entry["id"]][1] = True
        return spoken

    def count(self):
        return len(self.utterances())

    def heard(self, text, since=0):
        return [t for t, done in self.utterances()[since:] if done and text in t]

    def quiet(self, seconds=0.4):
        """Waits until nothing new has been said for `seconds` and the last utterance ended."""
        def settled():
            before = self.utterances()
            time.sleep(seconds)
            after = self.utterances()
            return after == before and (not after or after[-1][1])
        wait_until(settled, 20, 0, what="speech to settle")


# Orca's key echo ("tab", "return") and its own words around what the program says.
ECHO = {"tab", "return", "left", "right", "up", "down", "escape", "home", "end", "page up",
        "page down", "left alt", "left shift", "insert", "f10", "enter", "backspace"}


def echo(text):
    """Orca's echo of a key: its name, or a typed letter or digit."""
    return text.lower() in ECHO or len(text) == 1


STEPS = {"r": (0, 1), "c": (1, 0), "d": (1, 1), "u": (-1, 1)}  # row, column, both diagonals


def name(cell):
    return chr(ord("A") + cell % 16) + str(cell // 16 + 1)


def cell_of(text):
    return (int(text[1:]) - 1) * 16 + ord(text[0]) - ord("A")


def on_board(row, column):
    return 0 <= row < 16 and 0 <= column < 16


def line_cells(key, cell):
    """The cells of the line through `cell` for R, C, D or U, in the order they are read."""
    dr, dc = STEPS[key]
    row, column = divmod(cell, 16)
    while on_board(row - dr, column - dc):
        row, column = row - dr, column - dc
    cells = []
    while on_board(row, column):
        cells.append(row * 16 + column)
        row, column = row + dr, column + dc
    return cells


def reading(board, key, cursor):
    """What R, C, D or U says of `board` (cell: "you" or "computer") with the cursor there."""
    cells = line_cells(key, cursor)
    head = {"r": f"Row {cursor // 16 + 1}", "c": f"Column {chr(ord('A') + cursor % 16)}"}.get(
        key, f"Diagonal {name(cells[0])} to {name(cells[-1])}" if len(cells) > 1
        else "Diagonal of one cell")
    if not any(c in board for c in cells):
        return f"{head}: no stones, {name(cursor)} here"
    parts, run = [], []

    def flush():
        if run:
            parts.append(f"{name(run[0])} empty" if len(run) == 1
                         else f"{name(run[0])} to {name(run[-1])} empty")
            run.clear()
    for c in cells:
        if c == cursor or c in board:
            flush()
            parts.append((f"{board[c]} {name(c)}" if c in board else f"{name(c)} empty")
                         + (" here" if c == cursor else ""))
        else:
            run.append(c)
    flush()
    return f"{head}: " + ", ".join(parts)


def threats(board, side):
    """The side's fives, fours (made five by one more stone) and open threes (made a four with
    both ends free by one more stone), as W names them."""
    own = lambda r, c: on_board(r, c) and board.get(r * 16 + c) == side
    free = lambda r, c: on_board(r, c) and r * 16 + c not in board
    fives, fours, threes = [], {}, {}
    for index, (key, (dr, dc)) in enumerate(STEPS.items()):
        for cell in range(256):
            r, c = divmod(cell, 16)
            if board.get(cell) == side:
                n = 0
                while own(r + n * dr, c + n * dc):
                    n += 1
                if not own(r - dr, c - dc) and n >= 5:
                    fives.append(f"five from {name(cell)} to {name(cell + (n - 1) * (dr * 16 + dc))}")
                continue
            if cell in board:
                continue
            before = after = 0
            while own(r - (before + 1) * dr, c - (before + 1) * dc):
                before += 1
            while own(r + (after + 1) * dr, c + (after + 1) * dc):
                after += 1
            run = [(r + k * dr) * 16 + c + k * dc for k in range(-before, after + 1)]
            stones = tuple(x for x in run if x != cell)
            if len(run) >= 5:
                fours.setdefault((index, stones), []).append(cell)
            elif len(run) == 4 and free(r - (before + 1) * dr, c - (before + 1) * dc) \
                    and free(r + (after + 1) * dr, c + (after + 1) * dc):
                threes.setdefault((index, stones), []).append(cell)
    if fives:
        return fives
    found = []
    for kind, table in ((0, fours), (1, threes)):
        for (index, stones), cells in table.items():
            cells = sorted(cells, reverse=index == 3)
            label = ("open four " if len(cells) > 1 else "four ") if kind == 0 else "open three "
            made = "made five by " if kind == 0 else "made open four by "
            found.append(((kind, min(stones), index, stones),
                          label + " ".join(map(name, stones)) + ", " + made
                          + " or ".join(map(name, cells))))
    return [text for _, text in sorted(found)]


def threat_report(board):
    return ". ".join(f"{who}: " + ("; ".join(threats(board, side)) or "none")
                     for who, side in (("Computer", "computer"), ("You", "you")))


def last_moves(moves):
    """L's answer for a game the person opened: the last three lines, newest first."""
    lines = [f"Move {i // 2 + 1}: you {moves[i]}"
             + (f", computer {moves[i + 1]}" if i + 1 < len(moves) else "")
             for i in range(0, len(moves), 2)]
    return ". ".join(reversed(lines[-3:])) or "No moves yet"


def cursor_after(cell, keys):
    """The board cursor's cell ("H8") after navigation keys, as the board moves it."""
    column, row = ord(cell[0]) - ord("A"), int(cell[1:]) - 1
    for key in keys:
        column = {"Left": max(column - 1, 0), "Right": min(column + 1, 15), "Home": 0,
                  "End": 15}.get(key, column)
        row = {"Up": max(row - 1, 0), "Down": min(row + 1, 15), "Prior": 0,
               "Next": 15}.get(key, row)
    return chr(ord("A") + column) + str(row + 1)


class Orca(unittest.TestCase):
    def setUp(self):
        self.s = Session(settings_text="[General]\nOpponentSkill=1\nYourFirstMove=1\n")
        self.addCleanup(self.s.stop)
        self.s.start_display()
        self.speech = Speech(self.s)
        self.addCleanup(self.speech.stop)
        self.s.install_fake_opener()
        self.speech.start()
        mark = self.speech.count()
        self.s.start_program()
        wait_until(lambda: self.speech.heard("Close game push button", mark), 15, 0.1,
                   what="Orca to read the window")
        self.speech.quiet()
        self.transcript = []
        self.addCleanup(lambda: print("\nWhat the player heard:\n  " + "\n  ".join(self.transcript),
                                      file=sys.stderr))

    def keys(self, *keys, delay=120, until=""):
        """Presses keys, waits for something to be said (containing `until`) and for speech to
        settle; returns the finished utterances and those cut off, without Orca's key echo, and
        records them for the transcript."""
        mark = self.speech.count()
        self.s.run("xdotool", "key", "--delay", str(delay), *keys)
        heard, cut = self.since(mark, until)
        self.transcript.append(f"{' '.join(keys)}: " + " | ".join(heard)
                               + (f"  [cut off: {' | '.join(cut)}]" if cut else ""))
        return heard, cut

    def since(self, mark, until=""):
        wait_until(lambda: [t for t, done in self.speech.utterances()[mark:]
                            if done and not echo(t) and until in t], 15, 0.05,
                   what=f"{until or 'something'!r} said")
        self.speech.quiet()
        said = self.speech.utterances()[mark:]
        return ([t for t, done in said if done and not echo(t)],
                [t for t, done in said if not done and not echo(t)])

    def read_the_board(self, board, played, cursor):
        """The reading keys on the cursor's cell: each answer once and whole, as the board
        and the move list give it; G goes to a cell by name and back."""
        for key in "rcdu":
            heard, _ = self.keys(key)
            self.assertEqual(heard, [f"notification {reading(board, key, cell_of(cursor))}."])
        heard, _ = self.keys("w")
        self.assertEqual(heard, [f"notification {threat_report(board)}."])
        heard, _ = self.keys("l")
        self.assertEqual(heard, [f"notification {last_moves(played)}."])
        target = name(next(c for c in (8 * 16 + 2, 9 * 16 + 2, 10 * 16 + 2) if c not in board))
        heard, _ = self.keys("g")
        self.assertEqual(heard, ["notification Go to."])
        for cell, state in ((target, "empty"), (cursor, "computer's stone")):
            heard, cut = self.keys(*cell.lower(), "Return", until=f"{cell},")
            self.assertEqual(heard, [f"{cell}, {state}."], cut)
            if cell != cursor:
                self.keys("g")

    def test_a_game_and_the_dialogs_by_ear(self):
        heard, _ = self.keys("Tab", "Tab", until=", empty")
        self.assertIn("Board canvas.", heard)
        self.assertEqual([t for t in heard if ", empty" in t], ["H8, empty. H for help."], heard)
        heard, _ = self.keys("h")
        self.assertEqual(len(heard), 1, heard)
        self.assertTrue(heard[0].startswith("notification 16 by 16 cells") and "W threats" in heard[0],
                        heard)
        heard, _ = self.keys("l")
        self.assertEqual(heard, ["notification No moves yet."])
        heard, _ = self.keys("alt+BackSpace")
        self.assertEqual(heard, ["notification Nothing to take back."])

        for key, cell in (("Right", "I8"), ("Down", "I9")):  # along a row, then a new row
            heard, _ = self.keys(key)
            self.assertEqual(heard, [cell + ", empty."])

        # Orca's where-am-I (Keypad Enter) reads the cursor's cell as a cell of the board, and
        # the key never reaches the board as an Enter: T below still finds the board empty.
        heard, _ = self.keys("KP_Enter", until="I9,")
        self.assertEqual(heard[-2:], ["table cell.", "I9, empty."], heard)
        self.assertFalse([t for t in heard if t.startswith("notification")], heard)

        heard, _ = self.keys("t")
        self.assertEqual(heard, ["notification Your move. The board is empty."])
        # Orca's own command for the status bar: its key pressed twice.
        heard, _ = self.keys("KP_Insert+KP_Enter", "KP_Insert+KP_Enter", delay=150,
                             until="statusbar")
        self.assertIn("Your move statusbar.", heard)

        # Announcements draw nothing: the window is the same before and after one.
        x, y, w, h = self.s.geometry(self.s.main)
        crop = lambda shot: [shot.pixel(x + i, y + j) for j in range(h) for i in range(w)]
        before = crop(self.s.screenshot())
        self.keys("t")
        self.assertEqual(crop(self.s.screenshot()), before)

        # The person scatters stones over the corners and the edges, where none makes a line
        # with another; the computer builds its five meanwhile.
        right, down, up = ["Right"] * 7, ["Down"] * 7, ["Up"] * 3
        plan = [[], ["Prior", "Home"], ["End"], ["Next"], ["Home"], ["Prior", *right], ["Next"],
                ["Home", "Prior", *down], ["End"], ["Home", "Prior", *right[:3]], [*right, "Right"],
                ["Next"], ["Home", *right[:3]], ["Home", "Prior", *down[:3]], ["End"],
                ["Next", *up], ["Home"]]
        mine = "I9"
        over = None
        board, played = {}, []
        for step, moves in enumerate(plan):
            if moves:
                # Where the keys take the cursor: the test waits for that cell, since under load
                # the last key's reading can come after a pause longer than the settling time.
                mine = cursor_after(mine, moves)
                heard, _ = self.keys(*moves, until=mine + ",")
                self.assertTrue(heard and len(heard) <= len(moves), heard)
                self.assertTrue(all(t.count(",") == 1 and t.endswith(("empty.", "stone."))
                                    for t in heard), heard)  # one cell for each key
                self.assertEqual(heard[-1].split(",")[0], mine, heard)
                if not heard[-1].endswith(", empty."):
                    continue
            mark = self.speech.count()
            heard, cut = self.keys("Return", until=f"{mine}.")
            if not [t for t in heard if f"after your {mine}." in t and "Your move" in t]:
                heard, cut = self.since(mark, until="OK push button")  # the game's end follows
                self.transcript[-1] = "Return: " + " | ".join(heard)
            # The reply first, then the person's stone.
            mine_said = [t for t in heard if f"after your {mine}." in t
                         or t == f"notification You {mine}."]
            self.assertEqual(len(mine_said), 1, heard)
            self.assertFalse([t for t in cut if f"your {mine}" in t], cut)
            self.assertFalse([t for t in heard if ", empty" in t or ", your stone" in t], heard)
            said = mine_said[0]
            reply = said.split("Computer ")[1].split(",")[0]
            self.assertTrue(said.startswith(f"notification Computer {reply}, after your {mine}."),
                            said)
            board[cell_of(mine)], board[cell_of(reply)] = "you", "computer"
            played += [mine, reply]
            if any("Game status" in t for t in heard):
                over = heard
                last = reply
                break
            self.assertEqual(said, f"notification Computer {reply}, after your {mine}. Your move.")
            mine = reply  # the cursor stands on the last stone played
            self.assertEqual(len(self.speech.heard("Computer " + reply, mark)), 1)
            if step == 0:
                heard, _ = self.keys("Return")  # the cursor stands on the reply
                self.assertEqual(heard, [f"notification {reply} is taken."])
                heard, _ = self.keys("t")
                self.assertEqual(heard, [f"notification Your move. Last move: computer {reply}."])
            if step == 4:
                self.read_the_board(board, played, reply)
        self.assertIsNotNone(over, "the computer did not win along the edges")
        self.assertTrue(any("five" in t or "Congratulations" in t for t in over), over)

        # OK of the status dialog: the cursor's cell on the five's end, and where the five lies.
        heard, _ = self.keys("Return", until="computer's stone")
        five = threats(board, "computer")
        self.assertEqual(len(five), 1, five)
        self.assertEqual(heard[-1], f"{last}, computer's stone. F{five[0][1:]}.")
        heard, _ = self.keys("alt+BackSpace")
        self.assertEqual(heard, ["notification Nothing to take back."])
        heard, _ = self.keys("t")
        self.assertEqual(heard, [f"notification Game over: the computer has five in a row. "
                                 f"Last move: computer {last}."])
        heard, _ = self.keys("Return")
        self.assertIn("notification The game is over. F10 starts a new game.", heard)
        heard, _ = self.keys("F10")
        self.assertIn("notification New game. Your move.", heard)

        heard, _ = self.keys("alt+g", "o", until="radio button")
        self.assertIn("selected radio button", heard)
        heard, _ = self.keys("Down", until="radio button")
        self.assertEqual(heard[-2:], ["Opponent.", "selected radio button"])
        heard, _ = self.keys("Tab", "Right", until="notification")
        self.assertEqual(heard[-1], "notification Weak.")
        self.keys("Escape", until="Board")

        # The credits are not read whole with the box, but line by line from Tab's stop.
        heard, _ = self.keys("alt+a", until="OK push button")
        self.assertFalse([t for t in heard if "Credits:" in t], heard)
        heard, _ = self.keys("Tab", "Tab", until="P E N T I X")
        self.assertIn("P E N T I X.", heard)
        heard, _ = self.keys("Down")
        self.assertEqual(heard, ["Japanese national game."])
        heard, _ = self.keys("Tab", "Tab", "Return", until="notification")
        self.assertIn("notification Opening the download page in your web browser.", heard)
        wait_until(lambda: os.path.exists(self.s.opener_log), 10, what="the page handed on")


if __name__ == "__main__":
    main()
