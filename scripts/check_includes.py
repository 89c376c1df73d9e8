#!/usr/bin/env python3
"""Every #include "..." in a folder's sources and headers names a file of that folder or of a
folder its library uses (USES in cmake/folders.cmake), directly or through another one. The link
refuses a call across an undeclared edge, but not an include of a header that needs no object
file (a constant, an inline function); this check refuses that include as well.

The build writes the folder map: one line per folder library and per test folder with its
target, its folder, the libraries it links and the path patterns it leaves out, separated by
tabs (lists by spaces). A file belongs to the deepest folder that does not leave it out. Files of
no folder (the executables' main.cpp, the fuzzers, the benches) are not checked, and an include
that names no file of the source tree (a system or generated header) is not either.

usage: check_includes.py <source root> <folder map>   (exit 1 and one line per include on failure)
"""
import os
import pathlib
import re
import sys

from source_checks import SUFFIXES, finish

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Folder:
    def __init__(self, target, path, uses, excludes):
        self.target, self.path, self.uses, self.excludes = target, path, uses, excludes

    def holds(self, file):
        return self.path in file.parents and not any(re.search(x, str(file)) for x in self.excludes)


def read_map(map_file):
    folders = []
    for line in map_file.read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            target, path, uses, excludes = line.split("\t")
            folders.append(Folder(target, pathlib.Path(path), uses.split(), excludes.split()))
    # Deepest first, so the first folder that holds a file is the one it belongs to.
    return sorted(folders, key=lambda f: len(f.path.parts), reverse=True)


def owner(file, folders):
    return next((f for f in folders if f.holds(file)), None)


def reach(target, by_target):
    """The target and every folder library it uses, directly or through another."""
    seen, todo = {target}, [target]
    while todo:
        for used in by_target[todo.pop()].uses:
            if used in by_target and used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def resolve(name, including, root):
    """The file a quoted include opens: beside the including file first, then from the root."""
    for base in (including.parent, root):
        candidate = pathlib.Path(os.path.normpath(base / name))
        if candidate.is_file() and root in candidate.parents:
            return candidate
    return None


def check(root, folders):
    """(number of files checked, one line per include across an undeclared edge)."""
    by_target = {f.target: f for f in folders}
    files = sorted({p for f in folders if f.path.is_dir() for p in f.path.rglob("*") if p.suffix in SUFFIXES})
    failures, count = [], 0
    for file in files:
        home = owner(file, folders)
        if home is None:
            continue
        count += 1
        allowed = reach(home.target, by_target)
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            included = match and resolve(match.group(1), file, root)
            if not included:
                continue
            there = owner(included, folders)
            where = f"{file.relative_to(root)}:{number}: #include \"{match.group(1)}\""
            if there is None:
                failures.append(f"{where}: the file belongs to no folder library")
            elif there.target not in allowed:
                failures.append(f"{where}: {home.target} does not use {there.target}"
                                f" ({there.path.relative_to(root)})")
    return count, failures


def main(args):
    if len(args) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(os.path.normpath(pathlib.Path(args[0]).absolute()))
    count, failures = check(root, read_map(pathlib.Path(args[1])))
    return finish(failures, count)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
