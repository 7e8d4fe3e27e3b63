#!/usr/bin/env python3
"""Compares what quill reads and writes under QUILL_RULES=php with what PHP
reads, file by file.

    compare_with_quill.py [--rules NAME] PHP QUILL FILE...

For each file PHP reads (see read_php_ini.php), quill's list_sections,
list_keys, read, read_all, read_section and exists of every section ("" for
the keys before the first header) and key, and of names that are not there
(another letter case among them: PHP tells case apart), must give what PHP
gives: a key's value is its last line's, a repeated section is its last
occurrence, the keys of a section are each listed once where they first
stand, an array key ("k[]") gives one line for each element (list_keys
lists the names read_section shows). Then changes
are made on copies (writes of existing and new keys, of values PHP would
cut or change, of a new section and a key before the first header; delete,
write_comment, the renames, an apply script and a merge) and PHP reads each
result: it accepts the file, the changed key has its new value (or is
gone), every other key its old one, and only the lines of that key differ
from the old file, or lines were added where the section's keys end.

A file PHP refuses is not compared: it is named with the refusal and passed
over. --leave-out KIND,... leaves kinds of check out (LEAVE_OUT_KINDS in
quill_writes.py), and names each one left out where it would have run. Status 0 when every compared file agrees, 1 when one does not, 77 when
none was compared.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from php_model import Model, read_with_php, split_lines  # noqa: E402
from quill_writes import LEAVE_OUT_KINDS, WritePlan, run_change  # noqa: E402
from quill_run import Quill, command_text, show  # noqa: E402

SKIPPED = 77
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "read_php_ini.php")
SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")


def other_case(name):
    return "".join(c.swapcase() if c.isascii() else c for c in name)


class FileCheck:
    """The comparisons of one file; each disagreement is noted as a fault."""

    def __init__(self, quill, path, label, leave_out=()):
        self.quill = quill
        self.path = path
        self.label = label
        self.faults = []
        self.leave_out = set(leave_out)
        self.left_out = set()

    def wanted(self, kind):
        """Whether a check of this kind runs; a kind left out is noted."""
        if kind in self.leave_out:
            self.left_out.add(kind)
            return False
        return True

    def fault(self, text):
        self.faults.append(text)

    def expect(self, args, out, status):
        """A read prints out with status, and nothing on standard error."""
        got_status, got_out, err = self.quill.run(*args)
        if got_out != out or got_status != status or err:
            self.fault("%s printed %s (status %d)%s; PHP reads %s (status %d)" % (
                command_text(args[:1] + [self.label] + args[2:]), show(got_out), got_status,
                (", stderr " + show(err)) if err else "", show(out), status))

    def check_reads(self, model):
        path = self.path
        self.expect(["list_sections", path], "".join(h + "\n" for h in model.headers),
                    1 if model.headers else 0)
        names = model.sections()
        for section in names:
            keys = model.keys(section)
            self.expect(["exists", path, section], "", 1)
            # An array key's every line is an element PHP holds; of any
            # other key the last line counts.
            shown = [(spelling, v) for spelling, values in keys
                     for v in (values if spelling.endswith("[]") else values[-1:])]
            # Where the lines in file order, every one, would list otherwise.
            every_line = [(l.spelling, l.value if l.kind == "key" else l.value[1])
                          for l in model.key_lines(section)]
            if every_line == shown or self.wanted("listing-of-repeated-keys"):
                self.expect(["list_keys", path, section],
                            "".join(s + "\n" for s, _ in shown), 1 if keys else 0)
                self.expect(["read_section", path, section],
                            "".join("%s=%s\n" % entry for entry in shown), 1 if keys else 0)
            for spelling, values in keys:
                if not spelling.endswith("[]"):
                    self.expect(["read", path, section, spelling], values[-1] + "\n",
                                1 if values[-1] else 0)
                self.expect(["read_all", path, section, spelling],
                            "".join(v + "\n" for v in values), 1)
                self.expect(["exists", path, section, spelling], "", 1)
                swapped = other_case(spelling)
                if swapped != spelling and swapped not in dict(keys):
                    self.expect(["read", path, section, swapped], "\n", 0)
                    self.expect(["exists", path, section, swapped], "", 0)
            self.expect(["read", path, section, "no such key"], "\n", 0)
            # A key only an earlier occurrence of the section holds is not read.
            for line in model.key_lines(section, everywhere=True):
                if line.spelling not in dict(keys) and line.kind == "key":
                    self.expect(["read", path, section, line.spelling], "\n", 0)
                    break
        # (Whether "" exists where no key stands before the first header PHP
        # does not say: its keys are none either way.)
        absent = ["no such section"]
        absent += [other_case(s) for s in names if other_case(s) not in names]
        for section in absent:
            self.expect(["exists", path, section], "", 0)
            self.expect(["list_keys", path, section], "", 0)
            for spelling, _ in model.keys(names[0])[:1] if names else []:
                self.expect(["read", path, section, spelling], "\n", 0)

    def check_writes(self, model, text):
        for change in WritePlan(model, text).changes():
            if change.kind and not self.wanted(change.kind):
                continue
            fault = run_change(self.quill, self.path, self.label, text, change,
                               lambda copy: Model(read_with_php(self.quill.php, SCRIPT, copy),
                                                  read_text(copy)))
            if fault:
                self.fault(fault)


def read_text(path):
    with open(path, "rb") as handle:
        return handle.read().decode("latin-1")


def compare(quill, path, label, leave_out=(), left_out=None):
    """The faults found in one file, or None and PHP's refusal. The kinds of
    check left out are added to left_out."""
    text = read_text(path)
    model = Model(read_with_php(quill.php, SCRIPT, path), text)
    if model.refused is not None:
        return None, model.refused
    check = FileCheck(quill, path, label, leave_out)
    if not model.trusted:
        check.fault("PHP's reading of the lines one by one does not add up to its reading "
                    "of the file: the oracle cannot tell its lines apart")
        return check.faults, None
    check.check_reads(model)
    check.check_writes(model, text)
    if left_out is not None:
        left_out |= check.left_out
    return check.faults, None


def leave_out_kinds(text):
    """The kinds named by --leave-out, each one the comparison knows."""
    kinds = [k for k in text.split(",") if k]
    for kind in kinds:
        if kind not in LEAVE_OUT_KINDS:
            raise SystemExit("no such kind of check: %s (%s)" % (kind, ", ".join(LEAVE_OUT_KINDS)))
    return kinds


def report_left_out(left_out):
    for kind in sorted(left_out):
        print("left out: %s (%s)" % (LEAVE_OUT_KINDS[kind], kind))


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--rules", default="php")
    parser.add_argument("--leave-out", default="", help="kinds of check not made, by name")
    parser.add_argument("php")
    parser.add_argument("quill")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args(argv[1:])
    quill = Quill(args.quill, args.php, args.rules)
    leave_out = leave_out_kinds(args.leave_out)
    left_out = set()
    compared = 0
    faults = []
    for path in args.files:
        label = os.path.relpath(path, SOURCE_ROOT)
        found, refused = compare(quill, path, label, leave_out, left_out)
        if refused is not None:
            print("skipped %s: PHP refuses it (%s)" % (
                label, " ".join(refused.replace(path, label).split())))
            continue
        compared += 1
        print("%s %s" % ("agrees" if not found else "DIFFERS", label))
        for fault in found:
            print("  " + fault)
        faults += found
    report_left_out(left_out)
    if faults:
        return 1
    return 0 if compared else SKIPPED


if __name__ == "__main__":
    sys.exit(main(sys.argv))
