#!/usr/bin/env python3
"""The binary-interface check on a small libtollmere built twice: once as a release, whose
description it writes, then once per case with one change. A change a host binary built against
the release would break on fails, naming the type, member or function; an addition passes, and so
does the same code built optimised. The project's own suppressions are the ones in use."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
CHECKER = ROOT / "scripts" / "check_abi.py"
SUPPRESSIONS = ROOT / "tollmere" / "abi" / "suppressions.abignore"

HEADER = """#pragma once
#include <string>
namespace tollmere {{
struct Place {{ std::string real, text; }};
struct Globals {{ {globals} }};    // a host lays it out
struct n_global {{ {n_global} }};  // only the library makes it
class Clock {{
public:
    virtual ~Clock();
    {clock}
}};
inline int twice(int x) {{ return 2 * x; }}
n_global& var();
{functions}
}}
"""
SOURCE = """#include <tollmere/tiny.h>
namespace tollmere {{
Clock::~Clock() = default;
{clock_definitions}
n_global& var() {{ static n_global v; return v; }}
{definitions}
}}
"""
RELEASE = {
    "globals": "int sqlca = 0; int gvar = 0;",
    "n_global": "int gs_footer = 0; int gs_cut = 0;",
    "clock": "virtual long now() const;",
    "clock_definitions": "long Clock::now() const { return twice(1); }",
    "functions": "long print(Globals& g, int copies);",
    "definitions": "long print(Globals& g, int copies) { return g.sqlca + copies + var().gs_cut; }",
    "soname": "libtollmere.so.7",
    "flags": "-O0",
}
PRINT_LONG = {"functions": "long print(Globals& g, long copies);",
              "definitions": "long print(Globals& g, long copies) { return g.sqlca + copies; }"}

# (case, changes to the release, passes, texts the report names)
CASES = [
    ("unchanged", {}, True, []),
    ("optimised build", {"flags": "-O2"}, True, []),
    ("function added", {"functions": RELEASE["functions"] + " long reprint(Globals& g);",
                        "definitions": RELEASE["definitions"] + " long reprint(Globals& g) { return g.gvar; }"},
     True, []),
    ("member added after the last one of n_global", {"n_global": "int gs_footer = 0; int gs_cut = 0; bool gb_new = false;"},
     True, []),
    ("member of a class type added after the last one of n_global",
     {"n_global": "int gs_footer = 0; int gs_cut = 0; Place place;"}, True, []),
    ("member inserted in n_global where its old end was", {"n_global": "int gs_footer = 0; Place place; int gs_cut = 0;"},
     False, ["tollmere::n_global", "gs_cut"]),
    ("member moved", {"globals": "int gvar = 0; int sqlca = 0;"}, False, ["tollmere::Globals", "sqlca"]),
    ("member inserted in n_global", {"n_global": "int gs_footer = 0; bool gb_new = false; int gs_cut = 0;"},
     False, ["tollmere::n_global", "gb_new", "gs_cut"]),
    ("member added after the last one of a type a host lays out",
     {"globals": "int sqlca = 0; int gvar = 0; int gb_hq = 0;"}, False, ["tollmere::Globals", "gb_hq"]),
    ("member retyped", {"globals": "int sqlca = 0; long gvar = 0;"}, False, ["tollmere::Globals", "gvar"]),
    ("virtual function inserted", {"clock": "virtual long elapsed() const; virtual long now() const;",
                                   "clock_definitions": RELEASE["clock_definitions"] + " long Clock::elapsed() const { return 0; }"},
     False, ["tollmere::Clock", "elapsed"]),
    ("function removed", {"functions": "", "definitions": ""}, False, ["tollmere::print(tollmere::Globals&, int)"]),
    ("signature changed", PRINT_LONG, False, ["tollmere::print(tollmere::Globals&, int)"]),
    ("new soname without a description", {"soname": "libtollmere.so.8"}, False, ["libtollmere.so.8.abi", "--write"]),
]


def build(prefix, parts):
    include, lib = prefix / "include" / "tollmere", prefix / "lib"
    include.mkdir(parents=True)
    lib.mkdir()
    (include / "tiny.h").write_text(HEADER.format(**parts), encoding="utf-8")
    source = prefix / "tiny.cpp"
    source.write_text(SOURCE.format(**parts), encoding="utf-8")
    real = lib / (parts["soname"] + ".0.0")
    subprocess.run(["g++", "-std=c++20", "-g", parts["flags"], "-fPIC", "-shared", f"-Wl,-soname,{parts['soname']}",
                    f"-I{prefix / 'include'}", str(source), "-o", str(real)], check=True)
    (lib / parts["soname"]).symlink_to(real.name)
    (lib / "libtollmere.so").symlink_to(parts["soname"])


def check(*args):
    return subprocess.run([sys.executable, str(CHECKER), *map(str, args)], capture_output=True, text=True)


class CheckAbi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="check-abi-test."))
        cls.descriptions = cls.work / "abi"
        cls.descriptions.mkdir()
        shutil.copy(SUPPRESSIONS, cls.descriptions)
        build(cls.work / "release", RELEASE)
        written = check("--write", cls.work / "release", cls.descriptions)
        assert written.returncode == 0, written.stdout + written.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_each_change_passes_or_fails_by_what_a_host_binary_meets(self):
        for n, (case, changes, passes, named) in enumerate(CASES):
            with self.subTest(case):
                prefix = self.work / f"case{n}"
                build(prefix, {**RELEASE, **changes})
                result = check(prefix, self.descriptions)
                self.assertEqual(result.returncode, 0 if passes else 1, result.stdout + result.stderr)
                for text in named:
                    self.assertIn(text, result.stdout)

    def test_a_prefix_without_the_library_is_an_error_not_a_pass(self):
        (self.work / "empty").mkdir()
        self.assertNotEqual(check(self.work / "empty", self.descriptions).returncode, 0)


if __name__ == "__main__":
    unittest.main()
