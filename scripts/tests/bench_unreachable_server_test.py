#!/usr/bin/env python3
"""The pre-bill bench given a server it cannot reach, named as the registry names a socket
folder of a server on another port (`<folder>:<port>`): it looks for the socket where the library
would (`<folder>/.s.PGSQL.<port>`), says why that target failed and exits 1, still gives its
embedded and 8-desk figures, and leaves no temporary folder behind.

usage: bench_unreachable_server_test.py <tollmere_bench>
Exit 1 and one line per failure."""
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as temp:
        folder = Path(temp) / "sockets"
        folder.mkdir()
        scratch = Path(temp) / "tmp"
        scratch.mkdir()
        env = dict(os.environ, TMPDIR=str(scratch))
        env.pop("PGHOST", None)
        run = subprocess.run([argv[1], "--server", f"{folder}:5999", "--database", "restaurant"], env=env,
                             capture_output=True, text=True, errors="replace", timeout=500)
        left = sorted(p.name for p in scratch.iterdir())
    failures = []
    if run.returncode != 1:
        failures.append(f"exit status {run.returncode}, not 1")
    if f"{folder}/.s.PGSQL.5999" not in run.stderr:
        failures.append("the socket was not looked for in the folder, on the port named")
    if "8 tables at once" not in run.stdout:
        failures.append("no 8-desk figures")
    if left:
        failures.append(f"left behind in the temporary folder: {', '.join(left)}")
    for f in failures:
        print(f)
    if failures:
        print(run.stdout + run.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
