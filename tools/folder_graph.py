#!/usr/bin/env python3
"""Checks which folders of the sources include which.

A folder is the directory of a source file (platform/terminal is one folder,
platform another). `folder_graph.py ROOT` checks that the folders include each
other without a cycle; `folder_graph.py ROOT --allowed` that each include is one
that ALLOWED lets its folder (or, for a main, its file) make. Prints what is
wrong and exits 1.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = ("core", "data", "frame", "screen", "sound", "text", "platform", "compose", "kit",
           "tools", "tests", "bench")
# Where a quoted include is looked for after the including file's own folder.
INCLUDE_ROOTS = (".", "tests")

# The core sees itself, the built-in data and the platform's interfaces only.
CORE = ("core", "frame", "screen", "sound", "text")
INTERFACES = ("platform/platform.h", "platform/pc.h", "platform/text_screen.h")
# The back ends see the platform's shared parts; only a main joins the core to one.
PLATFORM = ("platform", "data")
BACK_END_PARTS = ("platform/keys", "platform/music", "platform/options", "platform/pack_watch",
                  "platform/vga")
BACK_ENDS = ("platform/headless", "platform/terminal", "platform/window", "platform/web")
# The music file's layout, the one reader of an untrusted file's structure, is the core's;
# the player and the kit read modules with it too.
MODULE_LAYOUT = ("sound/protracker.h",)
EVERYTHING_BUT_TESTS = (CORE + PLATFORM + BACK_END_PARTS + BACK_ENDS
                        + ("platform/pack_file", "compose", "kit", "tools"))
TESTS = EVERYTHING_BUT_TESTS + ("tests", "tests/support")

# What each folder, or a file named here, may include besides its own folder:
# a folder (its files, not those of its subfolders) or one header.
ALLOWED = {
    **{folder: CORE + ("data",) + INTERFACES for folder in CORE},
    "data": INTERFACES,
    "platform": PLATFORM,
    # The test machine answers the music player's format test as the desktop's does.
    "platform/headless": PLATFORM + ("platform/music/module_engine.h",),
    "platform/keys": PLATFORM,
    "platform/music": PLATFORM + MODULE_LAYOUT,
    "platform/options": PLATFORM,
    # --help and --version of a party's program say what its pack file says.
    "platform/pack_file": PLATFORM + ("platform/options",),
    "platform/pack_watch": PLATFORM + ("platform/pack_file",),
    "platform/vga": PLATFORM,
    "platform/terminal": PLATFORM + ("platform/keys", "platform/pack_watch"),
    "platform/window": PLATFORM + ("platform/keys", "platform/pack_watch", "platform/vga"),
    "platform/web": PLATFORM + BACK_END_PARTS,
    "platform/terminal/main.cpp": CORE + ("platform/music", "platform/options", "platform/pack_file",
                                          "platform/pack_watch"),
    "platform/window/main.cpp": CORE + ("platform/music", "platform/options", "platform/pack_file",
                                        "platform/pack_watch"),
    "platform/web/main.cpp": CORE + ("platform/options",),
    "platform/web/page_facts.cpp": CORE,  # the page's facts, the core's among them
    # The composer stands alone; the kit converts a pack into data/'s blocks and a module.
    "compose": (),
    "kit": ("data", "compose", "platform/pc.h", "platform/file_descriptor.h") + MODULE_LAYOUT,
    # The generators see only data/; each developer's helper what it runs.
    # a pack's words in the manual; the layout --help shares with the programs
    "tools": ("data", "platform/options/pack_words.h", "platform/options/help_layout.h"),
    "tools/export_text.cpp": CORE + ("platform/headless", "platform/pc.h"),
    "tools/render_screen.cpp": CORE + ("data", "platform/headless", "platform/vga"),
    "tools/render_device.cpp": ("platform/music",),
    # Both run the sheet of the pack file that --pack names, as the desktop programs find it.
    "tools/pack_argument.h": ("platform/pack_file/pack_file_finder.h",),
    # The options' texts come from the rows that read the command line.
    "tools/option_texts.cpp": ("platform/options/option_table.h",),
    "tests": TESTS,
    "tests/support": TESTS,
    "tests/compose": TESTS,
    "tests/kit": TESTS,
    "tests/fuzz": TESTS,
    "tests/pack": TESTS,
    "tests/web": TESTS,
    "bench": TESTS + ("bench",),
}


def resolve(root, path, included):
    """The included file relative to root, or None when it is not in the tree (a generated one)."""
    for base in (path.parent,) + tuple(root / folder for folder in INCLUDE_ROOTS):
        candidate = base / included
        if candidate.exists():
            return candidate.resolve().relative_to(root)
    return None


def includes(root):
    """(including file, included file) for each quoted include, both relative to root."""
    for top in SOURCES:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".inc"):
                continue
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                target = resolve(root, path, included)
                if target is not None:
                    yield path.relative_to(root), target


def folder_graph(root):
    graph = {}
    for source, target in includes(root):
        if source.parent != target.parent:
            graph.setdefault(str(source.parent), set()).add(str(target.parent))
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


def is_allowed(source, target):
    folder = str(source.parent)
    if folder not in ALLOWED:
        return False
    if str(target.parent) == folder:
        return True
    allowed = ALLOWED[folder] + ALLOWED.get(str(source), ())
    return str(target.parent) in allowed or str(target) in allowed


def check_cycles(root):
    cycle = find_cycle(folder_graph(root))
    if cycle:
        print("folder cycle: " + " -> ".join(cycle))
        return 1
    print("no folder cycle")
    return 0


def check_allowed(root):
    faults = [f"{source} may not include {target}" for source, target in includes(root)
              if not is_allowed(source, target)]
    for fault in faults:
        print(fault)
    if faults:
        print("(tools/folder_graph.py: ALLOWED says which folder may include which)")
        return 1
    print("every include is one its folder may make")
    return 0


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--allowed"]
    root = pathlib.Path(arguments[0] if arguments else ".").resolve()
    return check_allowed(root) if "--allowed" in sys.argv else check_cycles(root)


if __name__ == "__main__":
    sys.exit(main())
