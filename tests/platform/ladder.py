#!/usr/bin/env python3
"""The include ladder of platform/, as the build lays it out.

Each folder of platform/ is a rung and holds one or more libraries; platform/CMakeLists.txt adds
the folders bottom first, and each folder's CMakeLists.txt lists its sources. A module (a header
and its source) includes only modules of its own rung or of the rungs its libraries link to, no
two modules include each other, directly or round a circle, every source in a folder is in its
library's list, and every include of a header of the platform or of the units above it names
the header's folder. The README's list of rungs is the one printed here. In the folders above
the platform, too, no two modules include each other round a circle.

    ladder.py          checks the ladder and the README (exit 1 with what is wrong)
    ladder.py --list   prints the rungs, bottom first, with what each module includes
    ladder.py --readme writes that list into README.md
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PLATFORM = ROOT / "platform"
README = ROOT / "README.md"
UNITS = ["controls", "dialogs", "app"]

# A private header (and FormKinds.cpp, the loader's table of kinds) belongs to the module it
# serves.
PRIVATE = {"ControlPrivate": "Controls", "MenuPrivate": "Menus", "HooksPrivate": "TestHooks",
           "FormKinds": "FormLoader"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.M)
COMMENT = re.compile(r"#[^\n]*")
CALL = re.compile(r"\b(add_subdirectory|add_library|target_link_libraries)\s*\(([^)]*)\)", re.S)
LINK_WORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}
LIBRARY_KINDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE"}
# The README's list sits between these two lines.
BEGIN, END = "<!-- ladder: tests/platform/ladder.py --list -->", "<!-- end of ladder -->"


def module_of(stem):
    return PRIVATE.get(stem, stem)


def calls(path):
    text = COMMENT.sub("", path.read_text())
    return [(name, args.split()) for name, args in CALL.findall(text)]


def build():
    """The rungs bottom first: [(folder, {library: [modules]})], and library -> linked targets."""
    rungs, links = [], {}
    for name, args in calls(PLATFORM / "CMakeLists.txt"):
        if name != "add_subdirectory":
            continue
        folder = args[0]
        libraries = {}
        for call, words in calls(PLATFORM / folder / "CMakeLists.txt"):
            if call == "add_library":
                sources = [w for w in words[1:] if w not in LIBRARY_KINDS]
                stems = []
                for s in sources:
                    if pathlib.PurePath(s).suffix in (".h", ".cpp"):
                        m = module_of(pathlib.PurePath(s).stem)
                        if m not in stems:
                            stems.append(m)
                libraries[words[0]] = {"modules": stems, "files": set(sources)}
            elif call == "target_link_libraries":
                links.setdefault(words[0], set()).update(
                    w for w in words[1:] if w not in LINK_WORDS)
        rungs.append((folder, libraries))
    return rungs, links


def reachable(library, links):
    seen, todo = set(), [library]
    while todo:
        for nxt in links.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def graph(folder=PLATFORM):
    """module -> set of modules it includes (both its header and its source)."""
    edges = {}
    for path in sorted(folder.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        source = module_of(path.stem)
        targets = edges.setdefault(source, set())
        for name in INCLUDE.findall(path.read_text()):
            target = module_of(pathlib.PurePath(name).stem)
            if target != source:
                targets.add(target)
    return edges


def circles(edges):
    """Every circle of includes, found as a back edge of a depth-first search."""
    found, state = [], {}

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


def listing(rungs, links, edges):
    folder_of = {name: folder for folder, libraries in rungs for name in libraries}
    lines = []
    for folder, libraries in rungs:
        over = []
        for name in libraries:
            for target in sorted(links.get(name, ())):
                f = folder_of.get(target)
                if f and f != folder and f not in over:
                    over.append(f)
        over.sort(key=[f for f, _ in rungs].index)
        parts = []
        for library in libraries.values():
            for m in library["modules"]:
                uses = sorted(edges.get(m, ()))
                parts.append(f"`{m}`" + (f" ({', '.join(uses)})" if uses else ""))
        head = f"- `{folder}/`" + (f" (on {', '.join(over)})" if over else "")
        lines.append(head + ": " + "; ".join(parts))
    return lines


BARE = re.compile(r'^\s*#\s*include\s+"([^"/]+\.h)"', re.M)


def bare_includes():
    """Headers of the platform and of the units are included by folder, a sibling's too: a bare
    name builds only beside its header, and the folder says where a header comes from."""
    folders = sorted(p for p in PLATFORM.iterdir() if p.is_dir())
    folders += [ROOT / unit for unit in UNITS if (ROOT / unit).is_dir()]
    known = {header.name for folder in folders for header in folder.glob("*.h")}
    found = []
    for folder in folders:
        for path in sorted(folder.glob("*")):
            if path.suffix in (".h", ".cpp"):
                for name in BARE.findall(path.read_text()):
                    if name in known:
                        found.append(f"{path.relative_to(ROOT)} includes \"{name}\" "
                                     "without its folder")
    return found


def problems(rungs, links, edges):
    found = []
    library_of, rung_of = {}, {}
    for i, (folder, libraries) in enumerate(rungs):
        for name, library in libraries.items():
            for m in library["modules"]:
                library_of[m], rung_of[m] = name, i
        listed = set().union(*(lib["files"] for lib in libraries.values()))
        for path in sorted((PLATFORM / folder).iterdir()):
            if path.suffix in (".h", ".cpp") and path.name not in listed:
                found.append(f"platform/{folder}/{path.name} is in no library of its folder")
    for source, targets in sorted(edges.items()):
        if source not in library_of:
            found.append(f"{source} has no rung")
            continue
        below = reachable(library_of[source], links) | {library_of[source]}
        for target in sorted(targets):
            if target not in library_of:
                found.append(f"{source} includes {target}, which has no rung")
            elif library_of[target] not in below:
                found.append(f"{source} ({rungs[rung_of[source]][0]}/) includes {target} "
                             f"({rungs[rung_of[target]][0]}/), which its library does not link")
    found += circles(edges)
    found += bare_includes()
    for unit in UNITS:
        inside = {m: {t for t in ts if (ROOT / unit / f"{t}.h").exists()}
                  for m, ts in graph(ROOT / unit).items()}
        found += [f"{unit}/: {c}" for c in circles(inside)]
    text = README.read_text()
    if BEGIN not in text or END not in text:
        found.append(f"README.md has no ladder between {BEGIN} and {END}")
    else:
        written = text.split(BEGIN, 1)[1].split(END, 1)[0].strip().splitlines()
        if written != listing(rungs, links, edges):
            found.append("README.md's ladder differs from `tests/platform/ladder.py --list`")
    return found


def main():
    rungs, links = build()
    edges = graph()
    if "--list" in sys.argv[1:]:
        print("\n".join(listing(rungs, links, edges)))
        return 0
    if "--readme" in sys.argv[1:]:
        text = README.read_text()
        head, rest = text.split(BEGIN, 1)
        tail = rest.split(END, 1)[1]
        lines = "\n".join(listing(rungs, links, edges))
        README.write_text(f"{head}{BEGIN}\n{lines}\n{END}{tail}")
        return 0
    found = problems(rungs, links, edges)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
