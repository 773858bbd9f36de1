#!/usr/bin/env python3
"""Every source and test is named in the CMakeLists.txt of its folder (or the nearest one above):
the build lists its files by hand, so a new file that nobody added would silently never build or
never run.

    listed.py    exit 1 with the files no CMakeLists.txt names
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
WORD = re.compile(r"[A-Za-z0-9_./${}-]+")


def main():
    tracked = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                             cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    missing = []
    for name in tracked:
        path = ROOT / name
        if not path.exists():
            continue
        is_test_script = path.suffix == ".py" and path.name.startswith("test_")
        if path.suffix != ".cpp" and not is_test_script:
            continue
        folder = path.parent
        while not (folder / "CMakeLists.txt").exists() and folder != ROOT:
            folder = folder.parent
        words = set(WORD.findall(re.sub(r"#[^\n]*", "", (folder / "CMakeLists.txt").read_text())))
        relative = path.relative_to(folder).as_posix()
        # A loop over names adds the suffix itself: `foreach(name test_a test_b) … ${name}.cpp`.
        if relative not in words and path.stem not in words:
            missing.append(f"{name} is named in no {folder.relative_to(ROOT) / 'CMakeLists.txt'}")
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
