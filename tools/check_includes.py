#!/usr/bin/env python3
"""Checks that the program's includes point down its layers.

The folders stand in layers, the terminal at the ground and the menus on top:
console < odlib < forms, construct < preview < app. A file may include one of its own folder
or of a lower layer, never one of a higher layer nor of the other folder of its own layer;
and no folder or file may reach itself again through its includes (a file and its header
count as one, so an .h and its .cpp that include each other's neighbours make a cycle).

Usage: check_includes.py [ROOT]   (ROOT is the source tree, by default the folder above this
script's). Prints each fault and exits 1 when there is one, else prints a summary and exits 0.
"""

import os
import re
import sys

LAYERS = {"console": 0, "odlib": 1, "forms": 2, "construct": 2, "preview": 3, "app": 4}
SOURCE_ENDINGS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_includes(root):
    """Every quoted include of a tracked folder's source, as (file, line number, target)."""
    found = []
    for folder in sorted(LAYERS):
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            found.append((rel, number, m.group(1)))
    return found


def folder_of(path):
    return path.split("/", 1)[0]


def unit_of(path):
    """A source file and its header are one unit: the path without its ending."""
    return os.path.splitext(path)[0]


def cycles(edges):
    """The strongly connected parts of the graph `edges` (node -> set of nodes) that hold more
    than one node, each as a sorted list: every node of one reaches every other."""
    index, low, stack, on_stack, parts = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                parts.append(sorted(part))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return parts


def check(root):
    faults = []
    includes = read_includes(root)
    folders = {}
    units = {}
    for rel, number, target in includes:
        own, theirs = folder_of(rel), folder_of(target)
        if theirs not in LAYERS:
            continue  # generated tables and the like, outside the layers
        if not os.path.isfile(os.path.join(root, target)):
            faults.append(f"{rel}:{number}: includes {target}, which is not there")
            continue
        if theirs != own:
            if LAYERS[theirs] > LAYERS[own]:
                faults.append(f"{rel}:{number}: {own}/ includes {target} of the higher {theirs}/")
            elif LAYERS[theirs] == LAYERS[own]:
                faults.append(f"{rel}:{number}: {own}/ includes {target} of {theirs}/, "
                              "a folder of its own layer")
            folders.setdefault(own, set()).add(theirs)
        if unit_of(target) != unit_of(rel):
            units.setdefault(unit_of(rel), set()).add(unit_of(target))
    for name, edges in (("folders", folders), ("files", units)):
        for part in cycles(edges):
            faults.append(f"a cycle of {name}: " + ", ".join(part) + " reach one another")
    return faults, len(includes)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    faults, count = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"include check failed: {len(faults)} fault{'s' if len(faults) > 1 else ''}")
        return 1
    print(f"includes point down: {count} includes, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
