#!/usr/bin/env python3
"""How long a player with Orca and a real voice waits for the computer's reply.

Plays one game by keys against the default opponent with Orca at its default settings, whose
speech goes through speech-dispatcher to espeak-ng at Orca's default rate (175 words a minute).
Each utterance is synthesized and then "played" into nothing for as long as its sound lasts, so
that what cuts off what is as with a loudspeaker. For every move it prints the time from the
Enter that plays the person's stone to the end of the spoken reply cell ("Computer M6"), and at
the end the median and the range. A measurement to run by hand, not a test:

    PENTIX_BIN=build/app/pentix python3 bench/orca_voice.py [moves]

Needs orca, speech-dispatcher, openbox, dbus, at-spi2-core, xdotool, Xvfb and espeak-ng.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

RATE = 175  # Orca's default rate reaches espeak-ng as its default speed

if os.environ.get("PENTIX_ORCA_BUS") != "1":
    if not shutil.which("espeak-ng"):
        sys.exit("espeak-ng is not installed (Debian package espeak-ng)")
    env = dict(os.environ, PENTIX_ORCA_BUS="1")
    sys.exit(subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                             *sys.argv[1:]], env=env).returncode)

import test_orca  # noqa: E402  (inside the bus of its own now)
from harness import Session, wait_until  # noqa: E402

VOICE = r'''#!/usr/bin/python3
# One utterance: logged, synthesized by espeak-ng, then played into nothing for as long as its
# sound lasts. A cancelled utterance is killed before its end is logged.
import json, os, subprocess, sys, time, wave
log, text = sys.argv[1], sys.argv[2]
def note(**entry):
    with open(log, "a") as f:
        f.write(json.dumps(dict(entry, id=os.getpid(), t=time.time())) + "\n")
note(start=text)
wav = "%(folder)s/%%d.wav" %% os.getpid()
subprocess.run(["espeak-ng", "-v", "en", "-s", "%(rate)d", "-w", wav, text], check=True)
with wave.open(wav) as w:
    seconds = w.getnframes() / w.getframerate()
os.unlink(wav)
note(audio=True)
time.sleep(seconds)
note(end=True)
'''


def spoken_seconds(text):
    """How long espeak-ng takes to say `text` up to its last sound (no trailing silence)."""
    with tempfile.NamedTemporaryFile(suffix=".wav") as f:
        subprocess.run(["espeak-ng", "-v", "en", "-s", str(RATE), "-w", f.name, text], check=True)
        with wave.open(f.name) as w:
            frames = w.readframes(w.getnframes())
            rate, width = w.getframerate(), w.getsampwidth()
    samples = [int.from_bytes(frames[i:i + width], "little", signed=True)
               for i in range(0, len(frames), width)]
    last = max((i for i, s in enumerate(samples) if abs(s) > 300), default=0)
    return (last + 1) / rate


class Voice(test_orca.Speech):
    def __init__(self, session):
        super().__init__(session)
        folder = os.path.join(session.root, "wav")
        os.makedirs(folder)
        with open(os.path.join(session.root, "speak.py"), "w") as f:
            f.write(VOICE % {"folder": folder, "rate": RATE})

    def entries(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def utterances(self):
        spoken, by_id = [], {}
        for entry in self.entries():
            if "start" in entry:
                by_id[entry["id"]] = [entry["start"].strip(), False]
                spoken.append(by_id[entry["id"]])
            elif "end" in entry and entry["id"] in by_id:
                by_id[entry["id"]][1] = True
        return spoken


def main():
    moves = int(sys.argv[1]) if len(sys.argv) > 1 else 8
    s = Session(settings_text="[General]\nOpponentSkill=1\nYourFirstMove=1\n")
    speech = Voice(s)
    try:
        s.start_display()
        s.install_fake_opener()
        speech.start()
        mark = speech.count()
        s.start_program()
        wait_until(lambda: speech.heard("Close game push button", mark), 30, 0.1,
                   what="Orca to read the window")
        speech.quiet(1.0)
        s.run("xdotool", "key", "--delay", "300", "Tab", "Tab")
        wait_until(lambda: speech.heard(", empty", mark), 30, 0.1, what="the board")
        speech.quiet(1.0)
        # The person's stones on the edges, away from one another, as a careless player's.
        targets = ["A1", "P1", "A16", "P16", "H1", "A8", "P8", "H16", "D1", "M1", "A4", "P4",
                   "A12", "P12", "D16", "M16"]
        waits = []
        for cell in targets:
            if len(waits) >= moves:
                break
            mark = speech.count()
            s.run("xdotool", "key", "--delay", "120", "g", *cell.lower(), "Return")
            wait_until(lambda: speech.heard(f"{cell},", mark), 30, 0.05, what=f"{cell} read")
            speech.quiet(1.0)
            if not speech.heard(f"{cell}, empty", mark):
                continue
            mark = len(speech.entries())
            enter = time.time()
            s.run("xdotool", "key", "Return")
            wait_until(lambda: speech.heard(f"after your {cell}.")
                       or speech.heard("Game status"), 30, 0.05, what="the reply")
            speech.quiet(1.0)
            entries = speech.entries()[mark:]
            said = [e for e in entries if "start" in e and f"after your {cell}." in e["start"]]
            if not said:
                break  # the game is over
            start = said[0]
            audio = next(e["t"] for e in entries if e["id"] == start["id"] and "audio" in e)
            ended = any(e["id"] == start["id"] and "end" in e for e in entries)
            reply = start["start"].split("Computer ")[1].split(",")[0]
            prefix = start["start"].split(reply)[0] + reply
            heard_at = audio + spoken_seconds(prefix) - enter
            waits.append(heard_at)
            if os.environ.get("PENTIX_VOICE_LOG"):
                for e in entries:
                    print(f"  {e['t'] - enter:6.2f} {e['id']} "
                          + (repr(e["start"]) if "start" in e else "audio" if "audio" in e
                             else "end"))
            print(f"{cell}: reply {reply} heard {heard_at:.2f} s after Enter (utterance began "
                  f"{start['t'] - enter:.2f} s, sound {audio - enter:.2f} s; "
                  f"{'whole' if ended else 'cut off'}): {start['start']!r}", flush=True)
            if not start["start"].endswith("Your move."):
                break  # the game is over
        if waits:
            print(f"{len(waits)} replies: median {statistics.median(waits):.2f} s, "
                  f"{min(waits):.2f} to {max(waits):.2f} s")
    finally:
        speech.stop()
        s.stop()


if __name__ == "__main__":
    main()
