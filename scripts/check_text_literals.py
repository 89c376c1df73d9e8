#!/usr/bin/env python3
"""Every narrow text literal in the sources must land in the binaries as GBK bytes.

The sources are UTF-8 and compile with -fexec-charset=GB18030; GB18030 gives a character GBK
has the same bytes as GBK does, and encodes characters GBK lacks in a form GBK readers cannot
read. So a literal passes when GBK can encode it and GB18030 gives the same bytes. u8, u, U and
L literals are not in the execution charset and are left alone.

usage: check_text_literals.py <folder or file>...   (exit 1 and one line per literal on failure)
"""
import pathlib
import subprocess
import sys

from source_checks import SUFFIXES, finish


def literals(text):
    """(line, body) of each narrow string or character literal, comments skipped."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c in "\"'":
            # An identifier right before the quote is the literal's prefix; any other (a digit
            # separator as in 1'000) means this quote opens no literal.
            k = i
            while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
                k -= 1
            prefix = text[k:i]
            raw = c == '"' and prefix.endswith("R")
            charset = prefix[:-1] if raw else prefix
            if charset not in ("", "u8", "u", "U", "L"):
                i += 1
                continue
            if raw:
                open_paren = text.index("(", i)
                close = ")" + text[i + 1:open_paren] + '"'
                end = text.index(close, open_paren)
                body, j = text[open_paren + 1:end], end + len(close)
            else:
                j = i + 1
                while j < n and text[j] != c:
                    j += 2 if text[j] == "\\" else 1
                body, j = text[i + 1:j], j + 1
            if charset == "":
                yield line, body
            line += text.count("\n", i, j)
            i = j
        else:
            i += 1


def encode(text, charset):
    """The bytes glibc's iconv (what g++ converts with) gives, or None when it cannot."""
    run = subprocess.run(["iconv", "-f", "UTF-8", "-t", charset], input=text.encode("utf-8"),
                         capture_output=True)
    return run.stdout if run.returncode == 0 else None


def check(path):
    texts = [(line, body) for line, body in literals(path.read_text(encoding="utf-8"))
             if not body.isascii()]
    # One conversion of the whole file's texts first; one per text only to name a failure.
    whole = "\n".join(body for _, body in texts)
    gbk = encode(whole, "GBK")
    if gbk is not None and encode(whole, "GB18030") == gbk:
        return []
    failures = []
    for line, body in texts:
        gbk = encode(body, "GBK")
        if gbk is None:
            failures.append(f"{path}:{line}: GBK cannot encode {body!r}")
        elif encode(body, "GB18030") != gbk:
            failures.append(f"{path}:{line}: GB18030 bytes differ from GBK in {body!r}")
    return failures


def main(args):
    if not args:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    failures, count = [], 0
    for arg in args:
        root = pathlib.Path(arg)
        files = [root] if root.is_file() else sorted(p for p in root.rglob("*") if p.suffix in SUFFIXES)
        for path in files:
            count += 1
            failures += check(path)
    return finish(failures, count)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
