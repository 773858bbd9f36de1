#!/usr/bin/env python3
"""Runs the artwork program into a scratch folder and compares every file it writes, byte for
byte, with the committed one in resources/. It runs twice: once as the machine is, and once with
the processor's vector extensions hidden from Qt and the C library, as on an older machine, since
those choose the code that blends and computes sines.

    regenerate_artwork.py <artwork program> <resources folder> <scratch folder>
"""
import filecmp
import os
import pathlib
import shutil
import subprocess
import sys

PLAIN_MACHINE = {
    "QT_NO_CPU_FEATURE": "sse3 ssse3 sse4.1 sse4.2 avx avx2 avx512f f16c fma bmi bmi2 popcnt",
    "GLIBC_TUNABLES": "glibc.cpu.hwcaps=-AVX512F,-AVX2,-FMA,-FMA4,-AVX,-SSE4_2,-SSE4_1,-SSSE3",
}


def main(artwork, resources, scratch):
    failures = []
    for run, extra in (("this-machine", {}), ("plain-machine", PLAIN_MACHINE)):
        out = pathlib.Path(scratch) / run
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir(parents=True)
        rc = subprocess.run([artwork, str(out)], env={**os.environ, **extra}).returncode
        if rc != 0:
            sys.exit(f"{run}: the artwork program failed: {rc}")
        written = sorted(p.name for p in out.iterdir())
        if not written:
            sys.exit(f"{run}: the artwork program wrote nothing")
        for name in written:
            committed = pathlib.Path(resources) / name
            if not committed.is_file() or not filecmp.cmp(out / name, committed, shallow=False):
                failures.append(f"{run}: {name}")
        print(f"{run}: {len(written)} files compared")
    if failures:
        sys.exit(f"Regenerated pictures differ from the committed ones (see {scratch}):\n  "
                 + "\n  ".join(failures)
                 + "\nRedraw them with `cmake --build build --target artwork` and commit.")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
