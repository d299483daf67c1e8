#!/usr/bin/env python3
"""Checks HACKING.md's layout against the tree, and the core's layers.

  layout_test.py [--root DIR]

The block after "## Layout" names folders (ending in /) and, indented
under them, files or stems (a stem stands for its .h and .cc). Every
folder it names must exist; under include/, core/ and tool/ every file it
names must exist and every file there must be named, so that the map of
the house stays true as rooms are added or moved.

The rooms of core/internal/ include only rooms on their own layer or below
(LAYERS), never analysis.h, and of the public headers only the small
shared ones (types.h, relation.h, tuning.h), never a face.
"""

import argparse
import os
import re
import subprocess
import sys

CHECKED = ("include/", "core/", "tool/")
DESCRIPTION_COLUMN = 20  # a line indented this far continues a description
# The layers of core/internal/, lowest first: names as ids, the graphs of
# what follows, closures under F, the preservation test, and the join, the
# forms and the designer's tools, which stand on all of them.
LAYERS = [("ids",), ("graph",), ("closure",), ("preservation",),
          ("join", "forms", "design", "multivalued")]
SHARED_PUBLIC = ("types", "relation", "tuning")


def layout_block(text):
    start = text.index("## Layout")
    begin = text.index("```\n", start) + 4
    end = text.index("```", begin)
    return text[begin:end].splitlines()


def named_paths(lines):
    """The folders and the files or stems the block names, as paths."""
    folders, names = set(), set()
    stack = []  # (indent, path of a folder)
    for line in lines:
        if not line.strip():
            continue
        indent = len(line) - len(line.lstrip(" "))
        if indent >= DESCRIPTION_COLUMN:
            continue
        head = re.split(r" {3,}", line.strip(), maxsplit=1)[0]
        while stack and stack[-1][0] >= indent:
            stack.pop()
        parent = stack[-1][1] if stack else ""
        for name in re.split(r"[ ,]+", head):
            if not name:
                continue
            if name.endswith("/"):
                folders.add(parent + name)
            else:
                names.add(parent + name)
        # A line that names one folder opens it for the lines below.
        if head.endswith("/") and " " not in head:
            stack.append((indent, parent + head))
    return folders, names


def layer_problems(root):
    level = {room: k for k, rooms in enumerate(LAYERS) for room in rooms}
    problems = []
    internal = os.path.join(root, "core", "internal")
    for room in sorted(os.listdir(internal)):
        folder = os.path.join(internal, room)
        if not os.path.isdir(folder):
            continue
        if room not in level:
            problems.append(f"core/internal/{room}/ has no layer in LAYERS")
            continue
        for name in sorted(os.listdir(folder)):
            path = f"core/internal/{room}/{name}"
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for other in re.findall(r'#include "core/internal/([a-z_]+)/', text):
                if level.get(other, len(LAYERS)) > level[room]:
                    problems.append(f"{path} includes the higher room {other}/")
            if '#include "core/internal/analysis.h"' in text:
                problems.append(f"{path} includes analysis.h")
            for header in re.findall(r'#include "preservation/([a-z_]+)\.h"',
                                     text):
                if header not in SHARED_PUBLIC:
                    problems.append(f"{path} includes the face {header}.h")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), ".."))
    root = os.path.abspath(parser.parse_args().root)
    with open(os.path.join(root, "HACKING.md"), encoding="utf-8") as f:
        folders, names = named_paths(layout_block(f.read()))
    try:
        tracked = subprocess.run(
            ["git", "ls-files", *CHECKED], cwd=root, check=True,
            capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        tracked = []
        for top in CHECKED:
            for d, _, files in os.walk(os.path.join(root, top)):
                tracked += [os.path.relpath(os.path.join(d, f), root)
                            for f in files]
    problems = []
    for folder in sorted(folders):
        if not os.path.isdir(os.path.join(root, folder)):
            problems.append(f"HACKING.md names {folder}, which is not there")
    for name in sorted(names):
        if not name.startswith(CHECKED):
            continue
        if not any(os.path.exists(os.path.join(root, name + ext))
                   for ext in ("", ".h", ".cc")):
            problems.append(f"HACKING.md names {name}, which is not there")
    for path in sorted(tracked):
        stem = os.path.splitext(path)[0]
        if path not in names and stem not in names:
            problems.append(f"HACKING.md's layout does not name {path}")
        folder = os.path.dirname(path) + "/"
        if folder not in folders:
            problems.append(f"HACKING.md's layout does not name {folder}")
    problems += layer_problems(root)
    for problem in sorted(set(problems)):
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
