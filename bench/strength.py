#!/usr/bin/env python3
"""The tournament search's strength and use of the clock, measured through the tests' own
manager (tests/brain/manager.py): matches against skill 5 and against itself at half the time,
each opening played twice with the colours swapped, with the score and Elo and their 95 %
error bars; the time used against the budget; nodes per second and depth at 0.5 s on middle
games. A benchmark, not a test: it takes some minutes and prints figures.

    strength.py --brain build/brain/pbrain-pentix --renju-probe build/tests/brain/renju_probe
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MANAGER = os.path.join(HERE, "..", "tests", "brain", "manager.py")


def elo(p):
    p = min(max(p, 1e-3), 1 - 1e-3)
    return -400 * math.log10(1 / p - 1)


def match(args, name, size, rule, turns, skills, seed):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
        path = f.name
    command = [sys.executable, MANAGER, "--brain", args.brain, "--games", str(args.games),
               "--seed", str(seed), "--sizes", str(size), "--rules", str(rule), "--pairs",
               "--side-skills", skills, "--turns", turns, "--move-limit",
               str(max(int(t) for t in turns.split(",")) / 1000 + 2), "--json", path]
    if rule == 4:
        command += ["--renju-probe", args.renju_probe]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        return f"{name}: FAILED\n{run.stdout}{run.stderr}", None
    with open(path) as f:
        result = json.load(f)
    os.unlink(path)
    games = result["games"]
    p = result["points"][0] / games
    # Each game 1, 1/2 or 0: the spread of the mean from the games' own variance.
    wins = result["points"][0] - result["draws"] / 2
    draws = result["draws"]
    losses = games - wins - draws
    var = (wins * (1 - p) ** 2 + draws * (0.5 - p) ** 2 + losses * p ** 2) / games
    se = math.sqrt(var / games)
    lo, hi = max(p - 1.96 * se, 0), min(p + 1.96 * se, 1)
    if losses == 0 and draws == 0:
        # Every game won: no spread to measure; the score whose chance of so many wins in a row
        # is 2.5 % bounds it from below.
        bound = 0.025 ** (1 / games)
        text = f"1.000 (over {bound:.3f}) | over {elo(bound):+.0f}"
    else:
        text = f"{p:.3f} ± {1.96 * se:.3f} | {elo(p):+.0f} ({elo(lo):+.0f} to {elo(hi):+.0f})"
    return f"| {name} | {games} | {int(wins)}/{draws}/{int(losses)} | {text} |", result["times"][0]


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(math.ceil(q * len(values))) - 1)]


def brain_lines(brain, lines, stop):
    """Sends lines to a fresh brain and reads until a line that `stop` accepts; all lines read."""
    proc = subprocess.Popen([brain, "--messages"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True, bufsize=1)
    proc.stdin.write("".join(line + "\n" for line in lines))
    proc.stdin.flush()
    read = []
    while True:
        line = proc.stdout.readline()
        if not line:
            break
        read.append(line.strip())
        if stop(read[-1]):
            break
    proc.kill()
    proc.wait()
    return read


def middle_games(args):
    """Depth and nodes per second at 0.5 s a move on middle games of 15 x 15: 20-30 stones, from
    short games of the brain against itself at 20 ms a move."""
    rng = random.Random(5)
    depths, rates = [], []
    is_move = lambda line: "," in line and not line.startswith(("MESSAGE", "ERROR", "OK"))
    # A move, or the refusal of a position whose game is over.
    is_answer = lambda line: is_move(line) or line.startswith("ERROR")
    for game in range(args.positions):
        stones = []
        for _ in range(rng.randrange(2, 5)):
            cell = (7 + rng.randrange(-2, 3), 7 + rng.randrange(-2, 3))
            if cell not in stones:
                stones.append(cell)
        target = rng.randrange(20, 31)
        # Both sides played by fresh brains from the whole position each move.
        while len(stones) < target:
            own = len(stones) % 2
            board = ["START 15", "INFO timeout_turn 20", "BOARD"]
            board += [f"{x},{y},{1 if i % 2 == own else 2}" for i, (x, y) in enumerate(stones)]
            board.append("DONE")
            answer = [line for line in brain_lines(args.brain, board, is_answer) if is_move(line)]
            if not answer:
                break
            x, y = map(int, answer[-1].split(","))
            stones.append((x, y))
        own = len(stones) % 2
        board = ["START 15", "INFO timeout_turn 500", "BOARD"]
        board += [f"{x},{y},{1 if i % 2 == own else 2}" for i, (x, y) in enumerate(stones)]
        board.append("DONE")
        read = brain_lines(args.brain, board, is_answer)
        iterations = [line.split() for line in read if line.startswith("MESSAGE depth")]
        if not iterations:
            continue  # solved at once, or the game ended
        last = iterations[-1]
        depths.append(int(last[2]))
        rates.append(int(last[last.index("nps") + 1]))
    if depths:
        print(f"\nmiddle games at 0.5 s ({len(depths)} positions of 20-30 stones, 15 x 15): depth "
              f"median {statistics.median(depths):.0f} (from {min(depths)} to {max(depths)}), "
              f"nodes per second median {statistics.median(rates):,.0f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brain", required=True)
    parser.add_argument("--renju-probe", required=True)
    parser.add_argument("--games", type=int, default=40, help="games per match (even)")
    parser.add_argument("--positions", type=int, default=12, help="middle games for the depth")
    args = parser.parse_args()
    args.games += args.games % 2

    print("| match (the tournament search first) | games | won/drawn/lost | score | Elo |")
    print("|---|---|---|---|---|")
    times = []
    matches = (
        ("0.5 s vs skill 5, 15 x 15 five or more", 15, 0, "500,500", "0,5", 21),
        ("0.5 s vs skill 5, 15 x 15 renju", 15, 4, "500,500", "0,5", 22),
        ("0.5 s vs skill 5, 20 x 20 five or more", 20, 0, "500,500", "0,5", 23),
        ("0.5 s vs itself at 0.25 s, 15 x 15 five or more", 15, 0, "500,250", "0,0", 24),
        ("0.5 s vs itself at 0.25 s, 15 x 15 renju", 15, 4, "500,250", "0,0", 25))
    # Each match is two single-threaded brains: the matches run side by side, one pair of cores
    # each, as far as the machine has them; the table keeps their order.
    workers = max(1, min(len(matches), (os.cpu_count() or 2) // 2))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for row, t in pool.map(lambda m: match(args, *m), matches):
            print(row, flush=True)
            if t:
                times += t
    if times:
        ms = [t * 1000 for t in times]
        print(f"\ntime per move at timeout_turn 500 ({len(ms)} moves, as the manager saw it): "
              f"median {statistics.median(ms):.0f} ms, 99.9th percentile "
              f"{percentile(ms, 0.999):.0f} ms, max {max(ms):.0f} ms; budget 445 ms (the turn "
              f"less 30 ms and 5 %), soft limit for a new iteration 200 ms")
    middle_games(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
