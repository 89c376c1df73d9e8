#!/usr/bin/env python3
"""A build without the tests (what `make build` configures) still gives both benches and never
asks for GoogleTest: the source tree is configured into a temporary folder with
BUILD_TESTING=OFF, and the targets and the cache it wrote are read back.

usage: benches_without_tests_test.py <source dir>
Exit 1 and one line per failure."""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

BENCHES = ("zentor_bench", "tollmere_bench")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as build:
        configured = subprocess.run(["cmake", "-S", argv[1], "-B", build, "-DBUILD_TESTING=OFF"],
                                    capture_output=True, text=True, errors="replace")
        if configured.returncode != 0:
            print(configured.stdout + configured.stderr)
            print("the build without tests does not configure")
            return 1
        targets = subprocess.run(["cmake", "--build", build, "--target", "help"], capture_output=True, text=True,
                                 errors="replace", check=True).stdout
        cache = (Path(build) / "CMakeCache.txt").read_text(errors="replace")
    failures = [f"{bench} is not built without the tests" for bench in BENCHES
                if not re.search(rf"^\.\.\. {bench}$", targets, re.M)]
    if re.search(r"^GTEST_|^GTest_DIR", cache, re.M):
        failures.append("the build without tests asks for GoogleTest")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
