#!/usr/bin/env python3
"""Compares quill with PHP, as compare_with_quill.py does, on files made
from a seed: mixes of the lines php.ini-style files hold (keys before the
first header, headers repeated, in other letter cases and behind a tab, keys repeated,
array keys, inline comments with and without blanks before them, quoted and
half-quoted values, "#" lines, lines without "=", indented lines, CR LF line
ends, a byte-order mark).

    generated_files.py PHP QUILL [--seed N] [--count N] [--keep DIR]

The same seed makes the same files. A file that disagrees is printed whole,
so the finding can be run again by hand. Status as compare_with_quill.py's.
"""

import argparse
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_with_quill  # noqa: E402
from quill_run import Quill  # noqa: E402

SECTIONS = ["PHP", "php", "Session", "opcache", "x y", "mail function", "CLI Server", "s"]
NAMES = ["memory_limit", "Memory_Limit", "extension", "zend_extension", "error_log", "a.b",
         "display_errors", "k", "K", "#hash", "date.timezone", "session.save_path"]
ARRAYS = ["env[PATH]", "env[TMP]", "list[]", "php_admin_value[error_log]"]
VALUES = ["", "128M", "256M", "On", "Off", "-1", "E_ALL & ~E_NOTICE", "/var/log/a.log",
          '"quoted"', '"a;b"', '"say "hi""', "'single'", "x;y", "a=b", "$HOME/${USER}",
          "1 #c", '"' + "padded " + '"', "\\", "a\"b", "\xc3\xa9t\xc3\xa9"]
COMMENTS = [";", "; note", ";;;;", "; memory_limit = 64M", "# text without equals",
            "just words", "    ; indented"]


def white(r):
    return r.choice(["", "", " ", "  ", "\t"])


def key_line(r):
    name = r.choice(NAMES + ARRAYS) if r.random() < 0.85 else r.choice(ARRAYS)
    value = r.choice(VALUES)
    comment = r.choice(["", "", "", " ; was 64M", ";c", "   ;   spaced"])
    return white(r) + name + white(r) + "=" + white(r) + value + comment


def body_line(r):
    k = r.random()
    if k < 0.2:
        return r.choice(COMMENTS)
    if k < 0.3:
        return white(r)
    return key_line(r)


def make_file(r):
    lines = [body_line(r) for _ in range(r.randint(0, 3))]
    for _ in range(r.randint(0, 4)):
        # (PHP refuses a header behind blanks, not behind a tab.)
        lines.append(r.choice(["", "", "", "\t"]) + "[" + r.choice(SECTIONS) + "]" +
                     r.choice(["", "", " ; c"]))
        lines += [body_line(r) for _ in range(r.randint(0, 8))]
    end = r.choice(["\n", "\n", "\r\n"])
    text = end.join(lines) + (end if r.random() < 0.8 else "")
    if r.random() < 0.1:
        text = "\xef\xbb\xbf" + text
    return text


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("php")
    parser.add_argument("quill")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=40)
    parser.add_argument("--rules", default="php")
    parser.add_argument("--leave-out", default="", help="kinds of check not made, by name")
    parser.add_argument("--keep", help="write the files here and keep them")
    args = parser.parse_args(argv[1:])
    r = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as scratch:
        folder = args.keep or scratch
        os.makedirs(folder, exist_ok=True)
        paths = []
        for i in range(args.count):
            path = os.path.join(folder, "generated_%d_%04d.ini" % (args.seed, i))
            with open(path, "wb") as f:
                f.write(make_file(r).encode("latin-1"))
            paths.append(path)
        quill = Quill(args.quill, args.php, args.rules)
        leave_out = compare_with_quill.leave_out_kinds(args.leave_out)
        left_out = set()
        compared = 0
        differing = 0
        for path in paths:
            found, refused = compare_with_quill.compare(quill, path, os.path.basename(path),
                                                        leave_out, left_out)
            if refused is not None:
                continue
            compared += 1
            if not found:
                continue
            differing += 1
            print("DIFFERS %s (seed %d):" % (os.path.basename(path), args.seed))
            with open(path, "rb") as f:
                print("  file bytes: %r" % f.read())
            for fault in found:
                print("  " + fault)
        compare_with_quill.report_left_out(left_out)
        print("%d of %d generated files compared (the rest are refused by PHP), %d differ" % (
            compared, len(paths), differing))
        if differing:
            return 1
        return 0 if compared else compare_with_quill.SKIPPED


if __name__ == "__main__":
    sys.exit(main(sys.argv))
