#!/usr/bin/env python3
"""Prints the include graph between Korvel's areas and checks its fences.

An area is a folder below src/ (src/sv counts as one area; its inner folders
are checked separately) or below include/korvel/ (shown as include/<name>: the
installed runtime headers). Every #include of the C++ sources and headers that
resolves to a file of another area is an edge.

Edges that are not allowed (each printed with the first file and line that
makes it; the exit status is then 1):
  - from the runtime (include/korvel/* and the runtime areas of src/, listed in
    KORVEL_RUNTIME_AREAS of the top CMakeLists.txt, plus src/vpi_shared) to any
    other area: the runtime never sees compiler code;
  - from src/cli or src/main to src/sv: the command line reaches the language
    library only through the frontend;
  - from an area of src/ to an area of src/ that its KORVEL_DEPS_<area> (with
    what those depend on) do not name, src/main reaching only src/cli;
  - any cycle between areas.

Usage: scripts/include-graph.py [source root]   (default: the checkout holding it)
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
SOURCE_SUFFIXES = ('.cpp', '.hpp', '.h', '.c')
# Areas outside KORVEL_AREAS: the driver's main program, which reaches only the
# command line, and libkorvel_vpi, which is runtime and reaches nothing of src/.
EXTRA_DEPS = {'main': ['cli'], 'vpi_shared': []}
EXTRA_RUNTIME = {'vpi_shared'}
# The areas that must reach the language library through the frontend.
SV_FENCED = {'cli', 'main'}


def read_cmake(root):
    """KORVEL_RUNTIME_AREAS and KORVEL_DEPS_<area> of the top CMakeLists.txt."""
    with open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = f.read()
    runtime = re.search(r'set\(KORVEL_RUNTIME_AREAS([^)]*)\)', text)
    runtime_areas = set(runtime.group(1).split()) if runtime else set()
    deps = {}
    for name, value in re.findall(r'set\(KORVEL_DEPS_(\w+)\s+"([^"]*)"\)', text):
        deps[name] = [d for d in value.split(';') if d]
    return runtime_areas, deps


def area_of(rel):
    """The area of a path relative to the root, or None outside src/ and include/korvel/."""
    parts = rel.split('/')
    if parts[0] == 'src' and len(parts) > 2:
        return parts[1]
    if parts[:2] == ['include', 'korvel'] and len(parts) > 3:
        return 'include/' + parts[2]
    return None


def collect_edges(root):
    """{(from, to): (file, line)} of the first include making each edge."""
    edges = {}
    for top in ('src', 'include'):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, '/')
                source_area = area_of(rel)
                if source_area is None:
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = resolve(root, folder, match.group(1))
                    target_area = area_of(target) if target else None
                    if target_area is None or target_area == source_area:
                        continue
                    line = text.count('\n', 0, match.start()) + 1
                    edges.setdefault((source_area, target_area), (rel, line))
    return edges


def resolve(root, folder, included):
    """The included file relative to the root, searched as the build does:
    beside the including file, then in include/, then in src/."""
    for base in (folder, os.path.join(root, 'include'), os.path.join(root, 'src')):
        candidate = os.path.normpath(os.path.join(base, included))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root).replace(os.sep, '/')
    return None


def closure(area, deps):
    """The src areas an area may include: its dependencies and theirs, with the
    language library's inner areas (sv_<folder>) counted as the one area sv;
    for the areas outside KORVEL_AREAS exactly those EXTRA_DEPS names."""
    if area in EXTRA_DEPS:
        return set(EXTRA_DEPS[area])
    seen, pending = set(), list(deps.get(area, []))
    while pending:
        dep = pending.pop()
        if dep in seen:
            continue
        seen.add(dep)
        pending.extend(deps.get(dep, []))
    return {'sv' if d.startswith('sv_') else d for d in seen}


def is_runtime(area, runtime_areas):
    return area.startswith('include/') or area in runtime_areas or area in EXTRA_RUNTIME


def violations(edges, runtime_areas, deps):
    found = []
    for (source, target), (rel, line) in sorted(edges.items()):
        where = f'{rel}:{line}'
        if is_runtime(source, runtime_areas) and not is_runtime(target, runtime_areas):
            found.append(f'not allowed: {source} -> {target} (runtime code includes compiler code) at {where}')
        elif source in SV_FENCED and target == 'sv':
            found.append(f'not allowed: {source} -> sv (the command line reaches the language library '
                         f'only through the frontend) at {where}')
        elif not source.startswith('include/') and not target.startswith('include/') and source != 'sv':
            known = source in deps or source in EXTRA_DEPS
            if known and target not in closure(source, deps):
                found.append(f'not allowed: {source} -> {target} (not among the dependencies of {source} '
                             f'in CMakeLists.txt) at {where}')
    found.extend(cycles(edges))
    return found


def cycles(edges):
    """One message per strongly connected group of two or more areas (Tarjan)."""
    graph = defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
        graph.setdefault(target, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    messages = []
    for group in sorted(groups):
        witnesses = [f'{s} -> {t} at {edges[(s, t)][0]}:{edges[(s, t)][1]}'
                     for (s, t) in sorted(edges) if s in group and t in group]
        messages.append('not allowed: cycle between ' + ', '.join(group) + ' (' + '; '.join(witnesses) + ')')
    return messages


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    runtime_areas, deps = read_cmake(root)
    edges = collect_edges(root)
    graph = defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
    print('Area include graph (runtime areas marked *):')
    for source in sorted(graph):
        mark = '*' if is_runtime(source, runtime_areas) else ' '
        print(f' {mark} {source} -> {" ".join(sorted(graph[source]))}')
    problems = violations(edges, runtime_areas, deps)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} edge(s) not allowed')
        return 1
    print('No edge breaks a fence.')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
