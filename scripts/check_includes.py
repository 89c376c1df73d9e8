#!/usr/bin/env python3
"""The declared uses of each folder (USES in cmake/folders.cmake) are its edges, exactly: every
#include "..." in a folder's sources and headers names a file of that folder or of a folder it
declares, and every folder it declares is included at least once. A folder reached only through
another one's uses is not declared: the link would let a call across that edge through (uses are
linked on), and an include of a header that needs no object file (a constant, an inline
function) reaches the link not at all. A declared use that nothing includes is an edge the
folders' order claims but the code does not have.

The build writes the folder map: one line per folder library and per test folder with its
target, its folder, the libraries it links and the path patterns it leaves out, separated by
tabs (lists by spaces). A file belongs to the deepest folder that does not leave it out. Files of
no folder (the executables' main.cpp, the fuzzers, the benches) are not checked, and an include
that names no file of the source tree (a system or generated header) is not either. Uses that
name no folder of the map (the outside libraries) are the link's business, not this check's.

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


def resolve(name, including, root):
    """The file a quoted include opens: beside the including file first, then from the root."""
    for base in (including.parent, root):
        candidate = pathlib.Path(os.path.normpath(base / name))
        if candidate.is_file() and root in candidate.parents:
            return candidate
    return None


def check(root, folders):
    """(number of files checked, one line per include across an undeclared edge and one per
    declared use that no file of the folder includes)."""
    by_target = {f.target: f for f in folders}
    included_folders = {f.target: set() for f in folders}
    files = sorted({p for f in folders if f.path.is_dir() for p in f.path.rglob("*") if p.suffix in SUFFIXES})
    failures, count = [], 0
    for file in files:
        home = owner(file, folders)
        if home is None:
            continue
        count += 1
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            included = match and resolve(match.group(1), file, root)
            if not included:
                continue
            there = owner(included, folders)
            where = f"{file.relative_to(root)}:{number}: #include \"{match.group(1)}\""
            if there is None:
                failures.append(f"{where}: the file belongs to no folder library")
                continue
            included_folders[home.target].add(there.target)
            if there.target != home.target and there.target not in home.uses:
                failures.append(f"{where}: {home.target} does not use {there.target}"
                                f" ({there.path.relative_to(root)})")
    for folder in sorted(folders, key=lambda f: f.target):
        for used in folder.uses:
            if used in by_target and used != folder.target and used not in included_folders[folder.target]:
                failures.append(f"{folder.path.relative_to(root)}: {folder.target} uses {used}"
                                f" ({by_target[used].path.relative_to(root)}) but includes none of its files")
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
