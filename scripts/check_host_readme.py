#!/usr/bin/env python3
"""The README's "Writing a host" section against what a host really gets, so the two cannot
drift apart:
- every ```cpp block is a verbatim excerpt of the worked host (examples/host/host.cpp);
- every ```h block lists declarations the installed headers hold, each as written there
  (blanks aside), and every #include in it names an installed header;
- every routine or setting the prose names in backticks (`of_print(...)`, `gfunc->of_open_drawer()`,
  `gs_cashierno`, `<tollmere/bill/pre_bill.h>`) is declared in an installed header;
- with a source tree, every model name of the printer, drawer and display tables is named.

usage: check_host_readme.py <README.md> <installed include dir> <worked host source> [<source tree>]
Exit 1 and one line per failure; exit 1 as well when the section is missing or empty."""
import pathlib
import re
import sys

SECTION = "### Writing a host"
FENCE = re.compile(r"^```(\w*)\s*$")
# Names of the library's own routines and settings, by the prefixes the library gives them.
NAME_PREFIXES = re.compile(r"^(?:of_|pos_f_|f_|gf_|gs_|gi_|gl_|gb_|gds_)\w+$")
QUALIFIED = re.compile(r"([A-Za-z_]\w*)\s*\(")
HEADER = re.compile(r"^<(tollmere/[\w/]+\.h)>$")
# Where the model tables stand, and how a row there names its model.
MODEL_TABLES = [
    ("tollmere/receipt/printer_models.cpp", re.compile(r'PrinterModel\{"([^"]+)"sv|kWindowsDriverModel = "([^"]+)"')),
    ("tollmere/receipt/drawer_models.cpp", re.compile(r'DrawerRow\{"([^"]+)"sv')),
    ("tollmere/display/display_models.cpp", re.compile(r'model\("([^"]+)"')),
    ("tollmere/display/display_models.h", re.compile(r'kDeviceFileModel = "([^"]+)"')),
]


def section(readme):
    lines = readme.splitlines()
    try:
        start = lines.index(SECTION)
    except ValueError:
        return None
    end = next((i for i in range(start + 1, len(lines)) if re.match(r"^#{1,3} ", lines[i])), len(lines))
    return lines[start + 1:end]


def blocks_and_prose(lines):
    """(kind, [lines]) for each fenced block, and the prose lines outside them."""
    blocks, prose, current, kind = [], [], None, ""
    for line in lines:
        m = FENCE.match(line.strip())
        if m and current is None:
            current, kind = [], m.group(1)
        elif m and current is not None and not m.group(1):
            blocks.append((kind, current))
            current = None
        elif current is not None:
            current.append(line)
        else:
            prose.append(line)
    return blocks, prose


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def squeeze(text):
    """Blanks only where they separate two words, so layout differences do not count."""
    text = re.sub(r"\s+", " ", text)
    return re.sub(r" ?([^\w ]) ?", r"\1", text).strip()


def dedent(lines):
    body = [l for l in lines if l.strip()]
    cut = min((len(l) - len(l.lstrip()) for l in body), default=0)
    return [l[cut:].rstrip() for l in lines]


def is_excerpt(block, source_lines):
    want = dedent(block)
    for i in range(len(source_lines) - len(want) + 1):
        if dedent(source_lines[i:i + len(want)]) == want:
            return True
    return False


def declarations(block):
    """The statements of a declaration block: includes one by one, the rest up to each ';'."""
    includes, statements, pending = [], [], ""
    for line in strip_comments("\n".join(block)).splitlines():
        if line.strip().startswith("#include"):
            includes.append(line.strip()[len("#include"):].strip())
            continue
        pending += " " + line
        while ";" in pending:
            statement, pending = pending.split(";", 1)
            if statement.strip():
                statements.append(statement.strip() + ";")
    if pending.strip():
        statements.append(pending.strip())
    return includes, statements


def named_in_prose(prose):
    """Library names a backticked prose span names: routines before "(", and bare names that
    carry a routine's or a setting's prefix."""
    names, headers = set(), set()
    for span in re.findall(r"`([^`]+)`", "\n".join(prose)):
        span = span.strip()
        if m := HEADER.match(span):
            headers.add(m.group(1))
            continue
        for m in QUALIFIED.finditer(span):
            names.add(m.group(1))
        last = re.split(r"->|\.|::", span)[-1]
        if NAME_PREFIXES.match(last):
            names.add(last)
    return names, headers


def model_names(source_root):
    names = []
    for path, row in MODEL_TABLES:
        text = (pathlib.Path(source_root) / path).read_text(encoding="utf-8")
        names += [next(g for g in m.groups() if g) for m in row.finditer(text)]
    return names


def check(readme, include_dir, example, source_root=None):
    lines = section(readme)
    if not lines:
        return [f"README has no section {SECTION!r}"], 0
    include_dir = pathlib.Path(include_dir)
    headers = {str(p.relative_to(include_dir)): strip_comments(p.read_text(encoding="utf-8", errors="replace"))
               for p in include_dir.rglob("*.h")}
    if not headers:
        return [f"no headers under {include_dir}"], 0
    all_code = "\n".join(headers.values())
    squeezed = squeeze(all_code)
    source_lines = example.splitlines()
    failures, checked = [], 0

    blocks, prose = blocks_and_prose(lines)
    for kind, block in blocks:
        first = next((l.strip() for l in block if l.strip()), "")
        if kind == "cpp":
            checked += 1
            if not is_excerpt(block, source_lines):
                failures.append(f"cpp block is not an excerpt of the worked host: {first}")
        elif kind == "h":
            includes, statements = declarations(block)
            for include in includes:
                checked += 1
                name = include.strip("<>\"")
                if name not in headers:
                    failures.append(f"#include {include}: no such installed header")
            for statement in statements:
                checked += 1
                if squeeze(statement) not in squeezed:
                    failures.append(f"not declared in the installed headers as written: {squeeze(statement)}")

    names, named_headers = named_in_prose(prose)
    for name in sorted(names):
        checked += 1
        if not re.search(rf"\b{re.escape(name)}\b", all_code):
            failures.append(f"`{name}` is declared in no installed header")
    for header in sorted(named_headers):
        checked += 1
        if header not in headers:
            failures.append(f"<{header}> is no installed header")
    if source_root is not None:
        text = re.sub(r"\s+", " ", "\n".join(lines))
        for name in model_names(source_root):
            checked += 1
            if name not in text:
                failures.append(f"model {name} is not named")
    return failures, checked


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    readme = pathlib.Path(argv[1]).read_text(encoding="utf-8")
    example = pathlib.Path(argv[3]).read_text(encoding="utf-8")
    failures, checked = check(readme, argv[2], example, argv[4] if len(argv) == 5 else None)
    for f in failures:
        print(f)
    if checked == 0 and not failures:
        print("the host section names nothing to check", file=sys.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
