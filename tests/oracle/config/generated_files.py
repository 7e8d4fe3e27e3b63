#!/usr/bin/env python3
"""Compares quill with configparser, as compare_with_quill.py does, on files
made from a seed: mixes of the lines these files hold (headers, key lines
with "=", ":" and both, values over several lines indented by blanks and
tabs, blank and comment lines inside and between them, names as long as a
reader's first look and longer, CR LF line ends, a byte-order mark).

    generated_files.py QUILL [--seed N] [--count N] [--keep DIR]

The same seed makes the same files. A file that disagrees is printed whole,
so the finding can be run again by hand. Status as compare_with_quill.py's.

Left out of the mix are the lines where quill differs on purpose (the
README's table): an indented "[" line that continues no value, a second
DEFAULT section, and comments among a value's lines whose words read as a
key line, which an uncomment cannot tell from a commented-out key.
"""

import argparse
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_with_quill  # noqa: E402

SECTIONS = ["a", "B", "key", "Key", "x y", "k.1", "default", "s", "S", "sec tion", "b]", "[c"]
VALUES = ["", "1", " v ", '"q"', "'x'", "a=b", "a:b", "#not", ";no", "  spaced  ", "[x]", "\\"]
# Lines that continue a value (or stand on their own): no "[" in front, as
# an indented one that continues nothing is a header for the parser alone.
PIECES = ["more", "k = v", "x: y", "1", " v ", '"q"', "a=b", "#not", ";no", "\\"]
# Comment words that hold no delimiter.
COMMENTS = ["c", " note", "[s]", "", " -- ", "k"]


def white(r):
    return r.choice(["", " ", "  ", "\t", " \t", "    "])


def key_name(r, used):
    key = r.choice(["a", "b", "c", "d", "K", "e f", "L" * 260, "m" * 250]) + str(r.randint(0, 40))
    while key.lower() in used:
        key += "x"
    used.add(key.lower())
    return key


def body_line(r, used):
    k = r.random()
    if k < 0.10:
        return white(r) + r.choice(["#", ";"]) + r.choice(COMMENTS)
    if k < 0.20:
        return white(r)
    if k < 0.45:
        return white(r) + r.choice([" ", "\t", "  "]) + r.choice(PIECES)
    return (white(r) * r.randint(0, 1) + key_name(r, used) + white(r) +
            r.choice(["=", ":", "=:", ":="]) + white(r) + r.choice(VALUES))


def make_file(r):
    sections = [r.choice(["DEFAULT"] + SECTIONS)]
    sections += [r.choice(SECTIONS) for _ in range(r.randint(0, 3))]
    lines = []
    for name in sections:
        lines.append("[" + name + "]" + r.choice(["", "", " ", " x"]))
        used = set()
        lines += [body_line(r, used) for _ in range(r.randint(1, 12))]
    end = r.choice(["\n", "\n", "\r\n"])
    text = end.join(lines) + (end if r.random() < 0.8 else "")
    if r.random() < 0.1:
        text = "\ufeff" + text
    return text


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("quill")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=150)
    parser.add_argument("--keep", help="write the files here and keep them")
    args = parser.parse_args(argv[1:])
    r = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as scratch:
        folder = args.keep or scratch
        os.makedirs(folder, exist_ok=True)
        paths = []
        for i in range(args.count):
            path = os.path.join(folder, "generated_%d_%04d.ini" % (args.seed, i))
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(make_file(r))
            paths.append(path)
        quill = compare_with_quill.Quill(args.quill)
        compared = 0
        differing = 0
        for path in paths:
            found, refused = compare_with_quill.compare(quill, path, os.path.basename(path))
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
        print("%d of %d generated files compared (the rest are refused by configparser), "
              "%d differ" % (compared, len(paths), differing))
        if differing:
            return 1
        return 0 if compared else compare_with_quill.SKIPPED


if __name__ == "__main__":
    sys.exit(main(sys.argv))
