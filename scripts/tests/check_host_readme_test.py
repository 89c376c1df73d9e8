#!/usr/bin/env python3
"""The README host-section check over a small installed tree and example of its own: the README
as written passes; each planted fault (a routine no header declares, a signature the header
does not have, a header that is not installed, a quoted block the example lacks, a model of the
tables it does not name) fails with a line that names it."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parent.parent / "check_host_readme.py"

HEADERS = {
    "tollmere/frame/n_func.h": (
        "// of_in_a_comment_only(int) is no declaration\n"
        "class n_func {\npublic:\n    bool of_print(const Text& outputstr);\n"
        "    void of_open_drawer();\n};\n"),
    "tollmere/frame/n_global.h": "struct n_global {\n    std::string gs_cashierno;\n};\n",
}

SOURCES = {
    "tollmere/receipt/printer_models.cpp": 'PrinterModel{"Epson TM-U220"sv, &kStandard},\n'
                                           'const std::string_view kWindowsDriverModel = "使用Windows驱动打印机";\n',
    "tollmere/receipt/drawer_models.cpp": 'DrawerRow{"海信370"sv, {}},\n',
    "tollmere/display/display_models.cpp": 'model("DSP-811", P::kPlatform9600),\n',
    "tollmere/display/display_models.h": 'inline constexpr std::string_view kDeviceFileModel = "MBIG-24064G";\n',
}

EXAMPLE = """int main() {
    tollmere::Globals g;
    if (!g.func().of_print(line))
        return 1;
    return 0;
}
"""

GOOD = """# Front desk

### Writing a host

Print with `gfunc->of_print(text)`, open with `of_open_drawer()`, count per `gvar.gs_cashierno`,
from `<tollmere/frame/n_func.h>`; `SQLCode < 0` is no routine, nor is `mesk_sys_parameter`.
Printers: Epson
TM-U220, 使用Windows驱动打印机; drawers: 海信370; displays: DSP-811, MBIG-24064G.

```h
#include <tollmere/frame/n_func.h>
bool of_print(const Text&   outputstr);   // blanks and comments aside
void of_open_drawer();
```

```cpp
if (!g.func().of_print(line))
    return 1;
```

### The next section

`of_not_checked_here()`
"""

PLANTED = [
    ("`of_no_such_routine(x)`", "`of_no_such_routine` is declared in no installed header"),
    ("`gvar.gs_no_such_setting`", "`gs_no_such_setting` is declared in no installed header"),
    ("`of_in_a_comment_only()`", "`of_in_a_comment_only` is declared in no installed header"),
    ("`<tollmere/bill/no_such.h>`", "<tollmere/bill/no_such.h> is no installed header"),
    ("```h\nbool of_print(const Text& text);\n```",
     "not declared in the installed headers as written: bool of_print(const Text&text);"),
    ("```h\n#include <tollmere/frame/gone.h>\n```", "#include <tollmere/frame/gone.h>: no such installed header"),
    ("```cpp\nif (!g.func().of_print(other))\n    return 1;\n```",
     "cpp block is not an excerpt of the worked host: if (!g.func().of_print(other))"),
]


class HostReadmeCheck(unittest.TestCase):
    def run_check(self, readme, sources=SOURCES):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for name, text in HEADERS.items():
                (root / "include" / name).parent.mkdir(parents=True, exist_ok=True)
                (root / "include" / name).write_text(text)
            (root / "README.md").write_text(readme)
            (root / "host.cpp").write_text(EXAMPLE)
            for name, text in sources.items():
                (root / "src" / name).parent.mkdir(parents=True, exist_ok=True)
                (root / "src" / name).write_text(text)
            done = subprocess.run([sys.executable, str(CHECKER), str(root / "README.md"), str(root / "include"),
                                   str(root / "host.cpp"), str(root / "src")], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_the_readme_as_written_passes(self):
        self.assertEqual(self.run_check(GOOD), (0, ""))

    def test_each_planted_fault_fails_with_its_line(self):
        for planted, line in PLANTED:
            with self.subTest(planted=planted):
                readme = GOOD.replace("### The next section", planted + "\n\n### The next section")
                code, out = self.run_check(readme)
                self.assertEqual(code, 1, out)
                self.assertIn(line, out.splitlines())

    def test_a_model_of_the_tables_the_section_does_not_name_fails(self):
        sources = dict(SOURCES)
        sources["tollmere/display/display_models.cpp"] += 'model("PD-8000A", P::kPlatform9600),\n'
        code, out = self.run_check(GOOD, sources)
        self.assertEqual((code, out), (1, "model PD-8000A is not named\n"))

    def test_a_readme_without_the_section_fails(self):
        code, out = self.run_check("# Front desk\n\nNothing for hosts.\n")
        self.assertEqual(code, 1)
        self.assertIn("README has no section '### Writing a host'", out)


if __name__ == "__main__":
    unittest.main()
