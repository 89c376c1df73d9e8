#!/usr/bin/env python3
"""Every test is named by its case, so a name copied from one run still selects the test with
`ctest -R` after the next build: no dump of a parameter's bytes (which holds pointers), no
`GetParam()` comment, and no bare index where a parameterised test's case name belongs.

usage: check_test_names.py <build dir>          (reads `ctest -N` there)
       check_test_names.py --listing <file>     (reads a saved `ctest -N` output)
Exit 1 and one line per name that fails; exit 1 as well when no test was listed."""
import re
import subprocess
import sys

from source_checks import finish

TEST_LINE = re.compile(r"^\s*Test\s+#\d+:\s+(.*\S)\s*$")
FAULTS = [
    (re.compile(r"GetParam\(\)"), "carries GetParam()"),
    (re.compile(r"byte object|<[0-9A-F]{2}-[0-9A-F]{2}"), "carries a byte dump"),
    (re.compile(r"^[^ ]+/[^ ./]+\.[^ ]+/\d+$"), "is named by its index, not its case"),
]


def check(listing):
    names = [m.group(1) for m in map(TEST_LINE.match, listing.splitlines()) if m]
    failures = [f"{name}: {why}" for name in names for pattern, why in FAULTS if pattern.search(name)]
    return failures, len(names)


def main(argv):
    if len(argv) == 3 and argv[1] == "--listing":
        listing = open(argv[2], encoding="utf-8", errors="replace").read()
    elif len(argv) == 2:
        listing = subprocess.run(["ctest", "--test-dir", argv[1], "-N"], capture_output=True, text=True,
                                 errors="replace", check=True).stdout
    else:
        print(__doc__, file=sys.stderr)
        return 2
    failures, count = check(listing)
    return finish(failures, count)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
