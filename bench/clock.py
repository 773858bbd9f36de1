#!/usr/bin/env python3
"""Whether the tournament search answers within its turn: games of the tournament brain against
itself (or a skill), every answer of a tournament side timed from the line that asks for it to
the move, optionally under a match clock (timeout_match, with time_left sent before every move).

Run it pinned with some load on the same cores to see a busy machine, for example
    taskset -c 2,3 sh -c 'while :; do :; done' &   (twice)
    taskset -c 2,3 python3 bench/clock.py --brain build/brain/pbrain-pentix ...

It prints the median, the 99.9th percentile and the maximum answer time and how many answers
passed timeout_turn, by how much at most.
"""

import argparse
import json
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "brain"))
from manager import Board, Brain, Forfeit, RenjuProbe, ask_move, parse_move  # noqa: E402


def percentile(sorted_values, q):
    if not sorted_values:
        return 0.0
    return sorted_values[min(len(sorted_values) - 1, int(q * len(sorted_values)))]


def play(brains, skills, rng, args, probe, times):
    """One game; the answer times of the tournament sides go to `times` (ms)."""
    size, rule = args.size, args.rule
    board = Board(size, size, rule)
    left = [args.match, args.match]
    for brain, skill in zip(brains, skills):
        brain.log.clear()
        brain.send(f"START {size}")
        answer, _ = brain.receive(args.move_limit)
        if answer != "OK":
            raise Forfeit(f"{brain.name} answered START with {answer!r}")
        brain.send(f"INFO rule {rule}")
        if skill:
            brain.send(f"INFO skill {skill}")
        brain.send(f"INFO timeout_turn {args.turn}")
        brain.send(f"INFO timeout_match {args.match}")
    side = 0
    for _ in range(rng.randrange(args.max_opening + 1)):
        x = size // 2 + rng.randrange(-3, 4)
        y = size // 2 + rng.randrange(-3, 4)
        if (x, y) in board.cells:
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
    while True:
        brain = brains[side]
        if args.match:
            brain.send(f"INFO time_left {max(0, int(left[side]))}")
        ask_move(brain, board, side, first, last)
        answer, took = brain.receive(args.move_limit)
        left[side] -= took * 1000
        x, y = parse_move(answer, board)
        if rule == 4 and side == 0 and probe.verdict(board, x, y) != "legal":
            raise Forfeit(f"{brain.name} played a forbidden {x},{y}")
        if not skills[side]:
            times.append((took * 1000, len(board.cells), max(0, int(left[side] + took * 1000))))
        board.place(x, y, side)
        last = (x, y)
        if board.wins(x, y) or board.full():
            return
        side ^= 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brain", required=True)
    parser.add_argument("--renju-probe", help="needed for rule 4")
    parser.add_argument("--size", type=int, default=15)
    parser.add_argument("--rule", type=int, default=0)
    parser.add_argument("--turn", type=int, default=200, help="timeout_turn in ms")
    parser.add_argument("--match", type=int, default=0, help="timeout_match in ms (0: none)")
    parser.add_argument("--opponent-skill", type=int, default=0,
                        help="the second side's skill; 0: the tournament search too")
    parser.add_argument("--moves", type=int, default=200,
                        help="tournament answers to time (whole games are played)")
    parser.add_argument("--max-opening", type=int, default=6)
    parser.add_argument("--move-limit", type=float, default=30.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--json", help="append the times (ms) of this run to this file")
    args = parser.parse_args()
    if args.rule == 4 and not args.renju_probe:
        parser.error("rule 4 needs --renju-probe")
    probe = RenjuProbe([args.renju_probe]) if args.renju_probe else None
    brains = [Brain([args.brain], "first brain"), Brain([args.brain], "second brain")]
    rng = random.Random(args.seed)
    times = []
    game = 0
    failure = None
    try:
        while len(times) < args.moves:
            game += 1
            order = brains if game % 2 else brains[::-1]
            skills = [0, args.opponent_skill] if game % 2 else [args.opponent_skill, 0]
            play(order, skills, rng, args, probe, times)
    except Forfeit as e:
        failure = f"game {game}: {e}"
    for brain in brains:
        brain.close()
    if probe:
        probe.close()
    ms = sorted(t for t, _, _ in times)
    late = [t - args.turn for t in ms if t > args.turn]
    print(f"{args.size}x{args.size} rule {args.rule} turn {args.turn} match {args.match}: "
          f"{len(ms)} answers in {game} games; median {percentile(ms, 0.5):.1f} ms, "
          f"99.9% {percentile(ms, 0.999):.1f} ms, max {ms[-1] if ms else 0:.1f} ms; "
          f"{len(late)} past the turn" + (f", by at most {max(late):.1f} ms" if late else ""))
    if args.json:
        with open(args.json, "a") as f:
            f.write(json.dumps({"size": args.size, "rule": args.rule, "turn": args.turn,
                                "match": args.match, "times": times}) + "\n")
    if failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
