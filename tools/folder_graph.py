#!/usr/bin/env python3
"""Checks that the folders of the sources include each other without a cycle.

A folder is the directory of a source file (platform/terminal is one folder,
platform another). Prints the cycle and exits 1 when there is one.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = ("core", "data", "frame", "screen", "sound", "text", "platform")


def folder_graph(root):
    graph = {}
    for top in SOURCES:
        for path in (root / top).rglob("*"):
            if path.suffix not in (".h", ".cpp"):
                continue
            here = str(path.parent.relative_to(root))
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                there = str(pathlib.PurePosixPath(included).parent)
                if there != here and (root / included).exists():
                    graph.setdefault(here, set()).add(there)
    return graph


def find_cycle(graph):
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for start in sorted(graph):
        if start not in state:
            found = visit(start, [start])
            if found:
                return found
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    cycle = find_cycle(folder_graph(root))
    if cycle:
        print("folder cycle: " + " -> ".join(cycle))
        return 1
    print("no folder cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
