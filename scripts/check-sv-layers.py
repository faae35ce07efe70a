#!/usr/bin/env python3
"""Checks the layering of the SystemVerilog language library (src/sv).

Every folder of src/sv is one layer; LAYERS lists them from the bottom up. A file may
include headers of its own folder and of folders below it, never of a folder above it.
The script prints the folder-level include graph (each edge with the number of includes),
then every upward include with its file and line, every include cycle between folders and
every folder missing from LAYERS. It exits with status 1 when it found any of these.

Usage: scripts/check-sv-layers.py [--root <repository>] [--quiet]
"""

import argparse
import re
import sys
from collections import defaultdict
from pathlib import Path

# Bottom first. Sources and diagnostics, then text (lexing, preprocessing, syntax,
# parsing), values and types, then the semantic layer: symbols (declarations and the
# lookup scopes), binding (bound expressions and statements), eval (constant evaluation),
# elab (instances, generate, hierarchical names), compilation (the whole design), visit.
LAYERS = [
    "source", "diag", "lex", "preprocess", "syntax", "parse", "numeric", "types",
    "symbols", "binding", "eval", "elab", "compilation", "visit",
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"sv/([A-Za-z0-9_]+)/')
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".def", ".inc"}


def scan(sv_root):
    """(folder, file, line number, included folder) for every sv/ include of src/sv."""
    found = []
    for path in sorted(sv_root.rglob("*")):
        if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
            continue
        rel = path.relative_to(sv_root)
        if len(rel.parts) < 2:
            continue
        folder = rel.parts[0]
        for number, text in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(text)
            if match:
                found.append((folder, path, number, match.group(1)))
    return found


def folders_of(sv_root):
    return sorted(p.name for p in sv_root.iterdir() if p.is_dir() and not p.name.startswith("."))


def cycles(graph):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(graph.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    parser.add_argument("--quiet", action="store_true", help="print only violations")
    args = parser.parse_args()
    sv_root = args.root / "src" / "sv"
    if not sv_root.is_dir():
        print(f"error: {sv_root} is not a directory", file=sys.stderr)
        return 2

    rank = {name: i for i, name in enumerate(LAYERS)}
    includes = scan(sv_root)
    counts = defaultdict(int)
    graph = defaultdict(set)
    upward = []
    for folder, path, number, target in includes:
        if folder == target:
            continue
        counts[(folder, target)] += 1
        graph[folder].add(target)
        if folder in rank and target in rank and rank[target] > rank[folder]:
            upward.append(f"{path.relative_to(args.root)}:{number}: {folder} includes {target} (a higher layer)")

    unplaced = [f for f in folders_of(sv_root) if f not in rank]
    unplaced += sorted({t for _, _, _, t in includes if t not in rank and t not in unplaced})
    loops = cycles(graph)

    if not args.quiet:
        print("Include graph of src/sv (folder -> included folder: includes), bottom layer first:")
        for folder in LAYERS + unplaced:
            for target in sorted(graph.get(folder, ()), key=lambda t: rank.get(t, len(LAYERS))):
                mark = "  UPWARD" if rank.get(target, -1) > rank.get(folder, len(LAYERS)) else ""
                print(f"  {folder} -> {target}: {counts[(folder, target)]}{mark}")
    for line in upward:
        print(line)
    for loop in loops:
        print("cycle between folders: " + ", ".join(loop))
    for folder in unplaced:
        print(f"folder {folder} is not in LAYERS of {Path(__file__).name}: place it in the layer order")
    if upward or loops or unplaced:
        print(f"{len(upward)} upward include(s), {len(loops)} cycle(s), {len(unplaced)} unplaced folder(s)")
        return 1
    if not args.quiet:
        print("src/sv layering: no upward include, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
