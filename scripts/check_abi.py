#!/usr/bin/env python3
"""libtollmere's binary interface against the description of its soname's first release, so a
change that would break a host binary built against that release cannot land unnoticed: a
member inserted, moved or retyped in a type of the installed headers, a new virtual function,
an exported function gone or given another signature. An added function or type is compatible
and passes. The suppressions beside the description name the few changes that are not breaks
(a member added after the last one of a type only the library makes).

The interface is what the installed library exports for good: its strong symbols (what a host's
link can bind to) and the types of the installed headers they reach. Weak symbols are left out:
they are the headers' inline functions and template instances, which a host carries itself and
which each build kind emits differently, so a Debug and an optimised build describe the same
interface.

usage: check_abi.py <install prefix> <description folder>
         compares <prefix>/lib*/libtollmere.so with <folder>/<its soname>.abi
       check_abi.py --write <build dir or install prefix> <description folder>
         writes <folder>/<soname>.abi (a build dir is installed into a temporary prefix first)
Exit 0 when compatible; 1 with the changes, type by type and symbol by symbol, when not.
Needs abidw and abidiff (Debian's abigail-tools)."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

LIBRARY = "libtollmere.so"
SUPPRESSIONS = "suppressions.abignore"
WRITE_COMMAND = "python3 scripts/check_abi.py --write build/asan tollmere/abi"


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, errors="replace", **kwargs)


def installed_library(prefix):
    found = sorted(prefix.glob(f"lib*/{LIBRARY}"))
    if not found:
        raise SystemExit(f"check_abi: no lib*/{LIBRARY} under {prefix}")
    return found[0].resolve()


def soname(library):
    for line in run(["objdump", "-p", library], check=True).stdout.splitlines():
        fields = line.split()
        if fields[:1] == ["SONAME"]:
            return fields[1]
    raise SystemExit(f"check_abi: {library} carries no soname")


def strong_symbols(library):
    """The defined, strong dynamic symbols: functions (T) and data (D, B, R). Names that begin
    with two underscores belong to the compiler and its sanitizers, not to the library."""
    out = run(["nm", "-D", "--defined-only", library], check=True).stdout
    names = [f[2] for f in (line.split() for line in out.splitlines())
             if len(f) == 3 and f[1] in "TDBR" and not f[2].startswith("__")]
    if not names:
        raise SystemExit(f"check_abi: {library} exports no symbol")
    return sorted(names)


def describe(prefix, out, work):
    """abidw's description of the installed library, its types limited to the installed headers."""
    library = installed_library(prefix)
    symbols = strong_symbols(library)
    symbol_list = work / "symbols.ini"
    symbol_list.write_text("[abi_whitelist]\n" + "".join(f"  {s}\n" for s in symbols), encoding="utf-8")
    headers = next(prefix.glob("include/tollmere"), None)
    if headers is None:
        raise SystemExit(f"check_abi: no include/tollmere under {prefix}")
    result = run(["abidw", "-w", symbol_list, "--headers-dir", headers,
                  "--drop-private-types", "--no-corpus-path", "--no-comp-dir-path", "--short-locs",
                  "--no-elf-needed", "--type-id-style", "hash", "--out-file", out, library])
    if result.returncode != 0:
        raise SystemExit(f"check_abi: abidw failed on {library}:\n{result.stderr}")
    return library, len(symbols)


def prefix_of(path, work):
    """An install prefix as is; a build dir installed into a temporary one, as a host gets it."""
    if not (path / "CMakeCache.txt").exists():
        return path
    prefix = work / "prefix"
    result = run(["cmake", "--install", path, "--prefix", prefix])
    if result.returncode != 0:
        raise SystemExit(f"check_abi: cmake --install {path} failed:\n{result.stdout}{result.stderr}")
    return prefix


def write(source, folder):
    with tempfile.TemporaryDirectory(prefix="tollmere-abi.") as work:
        work = pathlib.Path(work)
        prefix = prefix_of(source, work)
        name = soname(installed_library(prefix))
        folder.mkdir(parents=True, exist_ok=True)
        _, count = describe(prefix, folder / f"{name}.abi", work)
    print(f"wrote {folder / (name + '.abi')}: {count} exported symbols")
    return 0


def check(prefix, folder):
    with tempfile.TemporaryDirectory(prefix="tollmere-abi.") as work:
        work = pathlib.Path(work)
        library = installed_library(prefix)
        name = soname(library)
        released = folder / f"{name}.abi"
        if not released.exists():
            print(f"{name}: no description of its release at {released}; a new soname needs one, "
                  f"written from its first release's build with:\n    {WRITE_COMMAND}")
            return 1
        current = work / "current.abi"
        _, count = describe(prefix, current, work)
        args = ["abidiff", "--no-default-suppression", "--no-added-syms"]
        if (folder / SUPPRESSIONS).exists():
            args += ["--suppressions", folder / SUPPRESSIONS]
        # The verdict comes from the whole report: in its leaf form abidiff 2.2 still answers
        # "incompatible" for a change its suppressions filtered out, such as a member added at
        # the end of n_global behind functions that take it. The leaf form is what gets shown.
        result = run(args + [released, current])
        if result.returncode & 8:
            leaves = run(args + ["--leaf-changes-only", released, current])
            if not leaves.returncode & 3:
                result.stdout = leaves.stdout
        elif result.returncode == 0:
            # A suppression for "inserted at the end" looks only at where the new member starts,
            # so one inserted before the last members that lands at the old size (after their
            # padding) passes it. A member that was there before never moves, whatever the type.
            leaves = run(args[:3] + ["--leaf-changes-only", released, current])
            if "offset changed" in leaves.stdout:
                result = leaves
                result.returncode = 8
    # abidiff: bit 0 an error, bit 1 a usage error, bit 2 a change, bit 3 an incompatible one.
    if result.returncode & 3:
        print(f"check_abi: abidiff failed:\n{result.stdout}{result.stderr}")
        return 1
    if result.returncode == 0:
        print(f"{name}: {count} exported symbols keep the interface of {released.name}")
        return 0
    print(f"{name} no longer keeps the binary interface of its release ({released}): a host "
          f"built against that release would break on this library. What changed:\n")
    print(result.stdout.rstrip() + "\n")
    print("Keep each member where it is and each exported function as it is: a new member goes "
          f"after the last one only in a type {SUPPRESSIONS} lets grow (one only the library "
          "makes), else behind a function; a new signature is an overload beside the old one. A "
          "break that is meant takes a new soname (TOLLMERE_SOVERSION in tollmere/CMakeLists.txt) "
          f"and the description of its first release:\n    {WRITE_COMMAND}")
    return 1


def main(argv):
    for tool in ("abidw", "abidiff", "nm", "objdump"):
        if shutil.which(tool) is None:
            print(f"check_abi: {tool} not found (abigail-tools and binutils; make test installs them)")
            return 1
    if len(argv) == 4 and argv[1] == "--write":
        return write(pathlib.Path(argv[2]).resolve(), pathlib.Path(argv[3]).resolve())
    if len(argv) == 3:
        return check(pathlib.Path(argv[1]).resolve(), pathlib.Path(argv[2]).resolve())
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
