#!/usr/bin/env python3
"""The include check over a small tree of its own: three layers (low < mid < top), each with a
tests/ folder, a fixtures folder for low's tests, and an executable's main.cpp that belongs to no
folder; and a program whose sub-folders are layers of their own (gw: text < server) under one
tests/ folder, as the gateway's are. The tree as made passes; each planted include fails with
the file, the line and the edge that nobody declared, an include that reaches a folder only
through another one's uses fails the same way, and a declared use that no file includes fails
with the folder and the use."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parent.parent / "check_includes.py"

TREE = {
    "low/limits.h": "constexpr int kLimit = 8;\n",
    "low/low.h": '#include "low/limits.h"\n',
    "low/low.cpp": '#include <string>\n#include "low/low.h"\n#include "generated/version.h"\n',
    "low/tests/low_test.cpp": '#include "gtest/gtest.h"\n#include "low/low.h"\n#include "fixtures/low/fixture.h"\n',
    "fixtures/low/fixture.h": '#include "low/limits.h"\n',
    "mid/constants.h": "constexpr int kWidth = 42;\n",
    "mid/mid.cpp": '#include "low/low.h"\n#include "mid/constants.h"\n',
    # top uses low beside mid, and finds local.h beside itself
    "top/top.cpp": '#include "local.h"\n#include "low/limits.h"\n#include "mid/constants.h"\n',
    "top/local.h": "",
    "top/main.cpp": '#include "top/tests/top_test.cpp"\n',
    "top/tests/helper.h": "",
    "top/tests/top_test.cpp": '#include "top/tests/helper.h"\n#include "top/local.h"\n#include "fixtures/low/fixture.h"\n',
    "tools/tool.h": "",
    "gw/text/gbk.h": "",
    "gw/server/server.h": '#include "gw/text/gbk.h"\n',
    "gw/main.cpp": '#include "gw/server/server.h"\n',
    "gw/tests/gw_test.cpp": '#include "gw/server/server.h"\n#include "gw/text/gbk.h"\n',
}

# target, folder, uses, excludes: what the build writes for this tree
MAP = [
    ("low", "low", "", "/tests/"),
    ("low_tests", "low/tests", "low low_fixtures", ""),
    ("low_fixtures", "fixtures/low", "low GTest::gtest", "/tests/"),
    ("mid", "mid", "low", "/tests/"),
    ("top", "top", "mid low Threads::Threads", r"/tests/ /main\.cpp$"),
    ("top_tests", "top/tests", "top low_fixtures", ""),
    ("gw_text", "gw/text", "", ""),
    ("gw_server", "gw/server", "gw_text", ""),
    ("gw_tests", "gw/tests", "gw_server gw_text", ""),
]

# (planted file, its text, the line the check prints); a planted include comes first, before the
# file's own includes, which the file keeps so that none of its uses goes unused
PLANTED = [
    ("low/low.h", '#include "low/limits.h"\n#include "mid/constants.h"\n',
     'low/low.h:2: #include "mid/constants.h": low does not use mid (mid)'),
    ("low/low.cpp", '#include "../top/local.h"\n',
     'low/low.cpp:1: #include "../top/local.h": low does not use top (top)'),
    ("top/tests/top_test.cpp", '#include "low/tests/low_test.cpp"\n' + TREE["top/tests/top_test.cpp"],
     'top/tests/top_test.cpp:1: #include "low/tests/low_test.cpp": top_tests does not use low_tests (low/tests)'),
    ("fixtures/low/fixture.h", '#include "mid/constants.h"\n' + TREE["fixtures/low/fixture.h"],
     'fixtures/low/fixture.h:1: #include "mid/constants.h": low_fixtures does not use mid (mid)'),
    ("mid/mid.cpp", '  #  include "tools/tool.h"\n' + TREE["mid/mid.cpp"],
     'mid/mid.cpp:1: #include "tools/tool.h": the file belongs to no folder library'),
    # a lower sub-folder reaching up to a sibling that comes after it
    ("gw/text/gbk.h", '#include "gw/server/server.h"\n',
     'gw/text/gbk.h:1: #include "gw/server/server.h": gw_text does not use gw_server (gw/server)'),
]


# (target, the uses it declares instead, the line the check prints)
REDECLARED = [
    # low is reached through mid's uses, but top includes it itself
    ("top", "mid Threads::Threads",
     'top/top.cpp:2: #include "low/limits.h": top does not use low (low)'),
    ("gw_tests", "gw_server",
     'gw/tests/gw_test.cpp:2: #include "gw/text/gbk.h": gw_tests does not use gw_text (gw/text)'),
    # declared and linked, but nothing of it is included
    ("mid", "low top", "mid: mid uses top (top) but includes none of its files"),
    ("low_tests", "low low_fixtures mid", "low/tests: low_tests uses mid (mid) but includes none of its files"),
]


def redeclared(target, uses):
    return [(t, folder, uses if t == target else u, x) for t, folder, u, x in MAP]


def run(files, folder_map):
    with tempfile.TemporaryDirectory() as temp:
        root = pathlib.Path(temp)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        lines = [f"{target}\t{root / folder}\t{uses}\t{excludes}" for target, folder, uses, excludes in folder_map]
        (root / "folder_map.tsv").write_text("\n".join(lines) + "\n")
        done = subprocess.run([sys.executable, str(CHECKER), str(root), str(root / "folder_map.tsv")],
                              capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckIncludes(unittest.TestCase):
    def test_declared_uses_pass(self):
        self.assertEqual(run(TREE, MAP), (0, []))

    def test_undeclared_edge_fails_with_file_line_and_edge(self):
        for file, text, expected in PLANTED:
            with self.subTest(file=file):
                self.assertEqual(run({**TREE, file: text}, MAP), (1, [expected]))

    def test_reach_through_another_folder_and_unused_uses_fail(self):
        for target, uses, expected in REDECLARED:
            with self.subTest(target=target, uses=uses):
                self.assertEqual(run(TREE, redeclared(target, uses)), (1, [expected]))

    def test_removing_the_last_include_of_a_use_fails(self):
        self.assertEqual(run({**TREE, "gw/server/server.h": ""}, MAP),
                         (1, ["gw/server: gw_server uses gw_text (gw/text) but includes none of its files"]))

    def test_a_map_without_sources_fails(self):
        self.assertEqual(run(TREE, [("gone", "nowhere", "", "")])[0], 1)


if __name__ == "__main__":
    unittest.main()
