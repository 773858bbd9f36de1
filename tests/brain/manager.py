#!/usr/bin/env python3
"""A small tournament manager: whole games between two brain processes over the gomoku-AI
protocol, as a real manager plays them, with every answer checked.

Each game picks, from the seed, a board (15, 16 or 20 by default), a rule (0: five or more,
1: exactly five, 4: renju), a skill for each side and a short random opening. The first answer
of each brain in a game is to BEGIN or to the whole position in a BOARD block (its stones in the
order they were played), the later ones to TURN. The manager judges the game itself: a five (or
exactly five under rule 1, and for black, the side that moved first, under rule 4) wins, a full
board is a draw. It fails on anything a real manager scores as a forfeit or waits for forever:
an answer that is no move, a move off the board or on a stone, ERROR or UNKNOWN, no answer within
the time for a move, a brain that exits, and under rule 4 a forbidden move of black's, as the
program given with --renju-probe judges it.

Exit code 0 when every game was played out, 1 on the first failure (with the seed, the game
and the last lines exchanged).
"""

import argparse
import os
import random
import select
import subprocess
import sys
import time

DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))


class Forfeit(Exception):
    pass


class Brain:
    """One brain process; lines out and in, each answer waited for at most `limit` seconds."""

    def __init__(self, command, name):
        self.name = name
        self.log = []
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.buffer = b""

    def send(self, line):
        self.log.append("> " + line)
        try:
            self.proc.stdin.write((line + "\r\n").encode())
        except BrokenPipeError:
            raise Forfeit(f"{self.name} stopped reading")

    def receive(self, limit):
        """The next answer that is not a MESSAGE or DEBUG line, and the seconds it took."""
        start = time.monotonic()
        deadline = start + limit
        while True:
            while b"\n" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\n", 1)
                line = raw.rstrip(b"\r").decode("ascii", "replace")
                self.log.append("< " + line)
                if line.split(" ", 1)[0].upper() in ("MESSAGE", "DEBUG"):
                    continue
                return line, time.monotonic() - start
            left = deadline - time.monotonic()
            if left <= 0:
                raise Forfeit(f"{self.name} gave no answer within {limit * 1000:.0f} ms")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    raise Forfeit(f"{self.name} closed its output (exit {self.proc.poll()})")
                self.buffer += chunk

    def close(self):
        try:
            self.send("END")
            self.proc.stdin.close()
        except (Forfeit, OSError):
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        errors = self.proc.stderr.read().decode("utf-8", "replace")
        self.proc.stderr.close()
        self.proc.stdout.close()
        return self.proc.returncode, errors


class RenjuProbe:
    """The detector of black's forbidden points, one query a line."""

    def __init__(self, command):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)

    def verdict(self, board, x, y):
        """'legal', 'overline', 'double-four' or 'double-three' for black (side 0) on x, y."""
        mark = {0: "X", 1: "O"}
        text = "".join(mark.get(board.cells.get((cx, cy)), ".")
                       for cy in range(board.height) for cx in range(board.width))
        self.proc.stdin.write(f"{board.width} {board.height} {text} {x} {y}\n")
        answer = self.proc.stdout.readline().strip()
        if answer not in ("legal", "overline", "double-four", "double-three"):
            raise RuntimeError(f"renju probe answered {answer!r}")
        return answer

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=5)


class Board:
    def __init__(self, width, height, rule):
        self.width, self.height, self.rule = width, height, rule
        self.cells = {}  # (x, y) -> side 0 or 1; side 0 moved first (black under renju)
        self.order = []  # the cells in the order they were played

    def run(self, x, y, dx, dy, side):
        n = 0
        while self.cells.get((x + dx * (n + 1), y + dy * (n + 1))) == side:
            n += 1
        return n

    def wins(self, x, y):
        """Whether the stone just placed on (x, y) makes a winning row."""
        side = self.cells[(x, y)]
        longer_wins = self.rule == 0 or (self.rule == 4 and side == 1)
        for dx, dy in DIRECTIONS:
            length = 1 + self.run(x, y, dx, dy, side) + self.run(x, y, -dx, -dy, side)
            if length == 5 or (length > 5 and longer_wins):
                return True
        return False

    def place(self, x, y, side):
        self.cells[(x, y)] = side
        self.order.append((x, y))

    def unplace(self, x, y):
        del self.cells[(x, y)]
        self.order.remove((x, y))

    def full(self):
        return len(self.cells) == self.width * self.height


def parse_move(answer, board):
    parts = answer.split(",")
    if len(parts) != 2 or not all(p.strip().isdigit() for p in parts):
        raise Forfeit(f"answer {answer!r} is no move")
    x, y = int(parts[0]), int(parts[1])
    if not (0 <= x < board.width and 0 <= y < board.height):
        raise Forfeit(f"move {x},{y} is off the {board.width}x{board.height} board")
    if (x, y) in board.cells:
        raise Forfeit(f"move {x},{y} is on a stone")
    return x, y


def ask_move(brain, board, side, first, last):
    """Asks `brain`, playing `side`, for its move: BEGIN or a BOARD block of the stones so far
    the first time (`first[side]`, then cleared), else TURN with the other side's `last` move."""
    if first[side]:
        first[side] = False
        if not board.cells:
            brain.send("BEGIN")
        else:
            brain.send("BOARD")
            for x, y in board.order:
                brain.send(f"{x},{y},{1 if board.cells[(x, y)] == side else 2}")
            brain.send("DONE")
    else:
        brain.send(f"TURN {last[0]},{last[1]}")


def play_game(brains, rng, args, stats, probe):
    size = rng.choice(args.sizes)
    rule = rng.choice(args.rules)
    board = Board(size, size, rule)
    skills = [rng.choice(args.skills) for _ in brains]
    if args.side_skills:
        skills = [args.side_skills[b.index] for b in brains]
    for brain, skill in zip(brains, skills):
        brain.log.clear()
        brain.send(f"START {size}")
        answer, _ = brain.receive(args.move_limit)
        if answer != "OK":
            raise Forfeit(f"{brain.name} answered START {size} with {answer!r}")
        brain.send(f"INFO rule {rule}")
        if skill:
            brain.send(f"INFO skill {skill}")
        turn = args.turns[brain.index] if args.turns else int(args.move_limit * 1000)
        brain.send(f"INFO timeout_turn {turn}")
        brain.send("INFO timeout_match 0")

    # A short random opening near the centre, both sides in turn; no winning rows in it.
    side = 0
    for _ in range(rng.randrange(args.max_opening + 1)):
        for _ in range(20):
            x = min(size - 1, max(0, size // 2 + rng.randrange(-3, 4)))
            y = min(size - 1, max(0, size // 2 + rng.randrange(-3, 4)))
            if (x, y) not in board.cells:
                break
        else:
            continue
        if rule == 4 and side == 0 and probe.verdict(board, x, y) != "legal":
            continue
        board.place(x, y, side)
        if board.wins(x, y):
            board.unplace(x, y)
            continue
        side ^= 1

    first = [True, True]
    last = None
    desc = f"{size}x{size} rule {rule}, skills {skills[0]}/{skills[1]}"
    opening = len(board.cells)
    while True:
        brain = brains[side]
        ask_move(brain, board, side, first, last)
        answer, took = brain.receive(args.move_limit)
        if answer.upper().startswith(("ERROR", "UNKNOWN")):
            raise Forfeit(f"{brain.name} answered {answer!r} ({desc})")
        x, y = parse_move(answer, board)
        if rule == 4 and side == 0:
            verdict = probe.verdict(board, x, y)
            if verdict != "legal":
                raise Forfeit(f"{brain.name} (black) played {x},{y}, a {verdict} ({desc})")
            stats["black moves checked"] += 1
        stats["moves"] += 1
        stats["slowest"] = max(stats["slowest"], took)
        if len(board.cells) > opening:
            stats["times"][brain.index].append(took)
        board.place(x, y, side)
        last = (x, y)
        if board.wins(x, y):
            if args.record:
                with open(args.record, "a") as f:
                    f.write(f"{brain.name} wins {desc}: " +
                            " ".join(f"{cx},{cy}" for cx, cy in board.order) + "\n")
            stats["wins"][brain.name] += 1
            stats["points"][brain.index] += 1
            return f"{desc}: {brain.name} wins in {len(board.cells)} stones"
        if board.full():
            stats["draws"] += 1
            stats["points"][0] += 0.5
            stats["points"][1] += 0.5
            return f"{desc}: draw on a full board"
        side ^= 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brain", required=True, help="the brain program, for both sides")
    parser.add_argument("--other", help="the second side's program (default: --brain)")
    parser.add_argument("--games", type=int, default=24)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sizes", default="15,16,20")
    parser.add_argument("--rules", default="0,1")
    parser.add_argument("--skills", default="1,2,3")
    parser.add_argument("--side-skills",
                        help="a fixed skill for each brain, first,second; 0 sends no INFO skill "
                             "(the brain's own mode, e.g. its tournament search)")
    parser.add_argument("--turns", help="timeout_turn sent to each brain in ms, first,second "
                                        "(default: the move limit)")
    parser.add_argument("--pairs", action="store_true",
                        help="each opening played twice, the brains swapping colours")
    parser.add_argument("--args", default="", help="options for the first brain's program")
    parser.add_argument("--other-args", default="", help="options for the second brain's")
    parser.add_argument("--max-opening", type=int, default=6)
    parser.add_argument("--move-limit", type=float, default=10.0,
                        help="seconds a brain may take for one answer")
    parser.add_argument("--renju-probe", help="the forbidden-point detector, needed for rule 4")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--record", help="append each won game's moves to this file")
    parser.add_argument("--json", help="write the points and every answer's time to this file")
    args = parser.parse_args()
    args.sizes = [int(s) for s in args.sizes.split(",")]
    args.rules = [int(r) for r in args.rules.split(",")]
    args.skills = [int(s) for s in args.skills.split(",")]
    args.side_skills = [int(s) for s in args.side_skills.split(",")] if args.side_skills else None
    args.turns = [int(t) for t in args.turns.split(",")] if args.turns else None
    if 4 in args.rules and not args.renju_probe:
        parser.error("rule 4 needs --renju-probe")
    probe = RenjuProbe([args.renju_probe]) if args.renju_probe else None

    brains = [Brain([args.brain] + args.args.split(), "first brain"),
              Brain([args.other or args.brain] + args.other_args.split(), "second brain")]
    for index, brain in enumerate(brains):
        brain.index = index
    stats = {"moves": 0, "slowest": 0.0, "wins": {b.name: 0 for b in brains}, "draws": 0,
             "black moves checked": 0, "points": [0.0, 0.0], "times": [[], []]}
    rng = random.Random(args.seed)
    started = time.monotonic()
    failure = None
    game = 0
    try:
        for game in range(1, args.games + 1):
            # The sides change places every game.
            order = brains if game % 2 else brains[::-1]
            if args.pairs and game % 2:
                opening_state = rng.getstate()
            elif args.pairs:
                rng.setstate(opening_state)
            result = play_game(order, rng, args, stats, probe)
            if args.verbose:
                print(f"game {game}: {result}")
    except Forfeit as e:
        failure = f"seed {args.seed}, game {game}: {e}"
    if probe:
        probe.close()
    for brain in brains:
        code, errors = brain.close()
        if failure is None and (code != 0 or errors):
            failure = f"{brain.name} ended with exit code {code}, stderr {errors[:200]!r}"
    if failure:
        print("FAILED:", failure)
        for brain in brains:
            print(f"last lines of the {brain.name}:")
            for line in brain.log[-16:]:
                print("   ", line[:200])
        return 1
    print(f"{args.games} games, {stats['moves']} moves in {time.monotonic() - started:.1f} s; "
          f"wins {stats['wins']['first brain']} / {stats['wins']['second brain']} by the first / "
          f"second brain, {stats['draws']} draws; slowest answer {stats['slowest'] * 1000:.0f} ms"
          + (f"; {stats['black moves checked']} black moves checked legal" if probe else ""))
    if args.json:
        import json
        with open(args.json, "w") as f:
            json.dump({"games": args.games, "points": stats["points"], "draws": stats["draws"],
                       "times": stats["times"]}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
