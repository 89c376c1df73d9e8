#!/usr/bin/env python3
"""The test-name check over a saved listing: names by case pass; a byte dump, a GetParam()
comment and a bare index each fail with the name."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parent.parent / "check_test_names.py"

GOOD = """Test project /b
  Test   #1: TextLiterals.EveryTextIsGbk
  Test   #2: Engines/PreBill.CountsThePrint/SQLite
  Test   #3: Forms/Dialect.Translates/isnull
  Test   #4: ReceiptSlipTable.EveryListedModelHasATestRow
"""
BAD = {
    "Forms/Dialect.Translates/top  # GetParam() = 24-byte object <A0-84 A1-74>": "GetParam()",
    "Models/ReceiptHeader.Builds/ <80-E3 01-00>": "byte dump",
    "Table/RoleCheck.RefusesOrContinues/3": "index",
}


def run(listing):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
        f.write(listing)
        f.flush()
        return subprocess.run([sys.executable, str(CHECKER), "--listing", f.name], capture_output=True, text=True)


class CheckTestNames(unittest.TestCase):
    def test_names_by_case_pass(self):
        result = run(GOOD)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_fault_fails_with_the_name(self):
        for name, why in BAD.items():
            result = run(GOOD + f"  Test   #9: {name}\n")
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(why, result.stdout)
            self.assertIn(name.split()[0], result.stdout)

    def test_an_empty_listing_fails(self):
        self.assertEqual(run("Test project /b\n").returncode, 1)


if __name__ == "__main__":
    unittest.main()
