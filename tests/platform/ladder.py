#!/usr/bin/env python3
"""The include ladder of platform/: each module includes only modules of its own rung or below,
and no two modules include each other, directly or round a circle.

    ladder.py          checks the ladder (exit 1 with the offending includes)
    ladder.py --list   prints the rungs, bottom first, with what each module includes
"""
import pathlib
import re
import sys

PLATFORM = pathlib.Path(__file__).resolve().parents[2] / "platform"

# Bottom first. A private header belongs to the module it serves.
RUNGS = [
    ("types", ["Types", "Errors"]),
    ("files and settings", ["Files", "Profile"]),
    ("classes", ["Classes", "TestHooks"]),
    ("GDI and cursors", ["Gdi", "Cursors"]),
    ("the classic look", ["StockGlyphs", "ClassicStyle"]),
    ("graphics", ["Graphics"]),
    ("surfaces", ["Surfaces"]),
    ("controls", ["Controls", "ScreenReader"]),
    ("standard and extra controls, menus, buttons", ["StdCtrls", "ExtCtrls", "Menus", "Buttons", "Accessible", "MsgBox"]),
    ("forms and the application", ["Forms"]),
]
PRIVATE = {"ControlPrivate": "Controls", "MenuPrivate": "Menus", "HooksPrivate": "TestHooks"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.M)


def module_of(stem):
    return PRIVATE.get(stem, stem)


def graph():
    """module -> set of modules it includes (both its header and its source)."""
    edges = {}
    for path in sorted(PLATFORM.glob("*.[hc]*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        source = module_of(path.stem)
        targets = edges.setdefault(source, set())
        for name in INCLUDE.findall(path.read_text()):
            target = module_of(name)
            if target != source:
                targets.add(target)
    return edges


def problems(edges):
    rung = {m: i for i, (_, modules) in enumerate(RUNGS) for m in modules}
    found = [f"{m} has no rung" for m in sorted(edges) if m not in rung]
    for source, targets in sorted(edges.items()):
        for target in sorted(targets):
            if target not in rung:
                found.append(f"{source} includes {target}, which has no rung")
            elif source in rung and rung[target] > rung[source]:
                found.append(f"{source} ({RUNGS[rung[source]][0]}) includes {target} "
                             f"from the higher rung {RUNGS[rung[target]][0]}")
    # Circles inside one rung: depth-first search for a back edge.
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                found.append("circle: " + " -> ".join(path[path.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return found


def main():
    edges = graph()
    if "--list" in sys.argv[1:]:
        for name, modules in RUNGS:
            parts = []
            for m in modules:
                uses = sorted(edges.get(m, ()))
                parts.append(f"`{m}`" + (f" ({', '.join(uses)})" if uses else ""))
            print(f"- {name}: " + "; ".join(parts))
        return 0
    found = problems(edges)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
