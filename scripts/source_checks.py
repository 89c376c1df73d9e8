"""What the checks of the sources share: which files are sources, and how a check ends (one line
per failure on stdout; exit 1 on a failure, and when it found no source to read, which means it
was pointed at the wrong place)."""
import sys

SUFFIXES = {".cpp", ".h", ".c"}


def finish(failures, count):
    for f in failures:
        print(f)
    if count == 0:
        print("no source files found", file=sys.stderr)
        return 1
    return 1 if failures else 0
