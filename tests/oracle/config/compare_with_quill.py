#!/usr/bin/env python3
"""Compares what quill reads and writes under QUILL_RULES=config with what
Python's configparser reads, file by file.

    compare_with_quill.py QUILL FILE...

For each file that configparser reads (see read_config.py), quill's
list_sections, list_keys, read, read_section and exists of every section
and key (DEFAULT's inherited keys included), and of some names that are not
there, must give what configparser gives. Then a set of changes is made on
copies of the file (writes of existing, inherited and new keys, of a new
section, of values holding line feeds; delete, write_comment and
uncomment, delete_section, the renames), and configparser reads each
result: the changed key has its new value (or is gone), every other key its
old one, and only the lines of that key (or section) differ from the old
file, or lines were added inside its section.

The differences documented for these rules, and no others, are allowed:
quill prints key names as the file writes them (configparser lowercases
them; they are compared with the file's spelling), list_sections lists
DEFAULT where the file has it (configparser's sections() leaves it out), and
a file configparser refuses is not compared: it is named with the refusal
and passed over.

Status 0 when every compared file agrees, 1 when one does not, 77 when no
file was compared because configparser refused them all.
"""

import difflib
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_config import read_config  # noqa: E402

SKIPPED = 77
DEFAULT = "DEFAULT"
SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")


def ascii_swapcase(text):
    return "".join(c.swapcase() if c.isascii() else c for c in text)


def one_line(text):
    return " ".join(part.strip() for part in text.splitlines())


def show(value):
    return repr(value)


class Quill:
    """Runs the program under the config rules."""

    def __init__(self, program):
        self.program = program
        self.env = dict(os.environ)
        for name in ("QUILL_TRIM", "QUILL_STATUS", "QUILL_DRY_RUN", "QUILL_ENCODING"):
            self.env.pop(name, None)
        self.env["QUILL_RULES"] = "config"

    def run(self, *args):
        done = subprocess.run([self.program] + list(args), env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=30)
        return (done.returncode, done.stdout.decode("utf-8", "surrogateescape"),
                done.stderr.decode("utf-8", "surrogateescape"))


def command_text(args):
    return "quill " + " ".join(show(a) if (not a or any(c in a for c in " \t\n'\"[]")) else a
                               for a in args)


class Model:
    """What configparser reads in a file, in the terms a comparison needs."""

    def __init__(self, answer):
        self.headers = [h["name"] for h in answer["headers"]]
        self.header_lines = [h["line"] for h in answer["headers"]]
        self.sections = {s["name"]: s for s in answer["sections"]}
        self.order = [s["name"] for s in answer["sections"]]

    def keys(self, section):
        """The keys a user sees in section: [(name, spelling, value)]."""
        if section not in self.sections:
            return []
        return [(k["name"], k["spelling"], k["value"]) for k in self.sections[section]["keys"]]

    def own(self, section):
        """The section's own key lines: [(name, value)]."""
        if section not in self.sections:
            return []
        return [(k["name"], k["value"]) for k in self.sections[section]["own"]]

    def meaning(self):
        """Every section (the parser's order) with every key and value it shows."""
        return [(s, [(n, v) for n, _, v in self.keys(s)]) for s in self.order]


def meaning_of(headers, own, defaults_name=DEFAULT):
    """What configparser shows for a file of these headers and own keys:
    DEFAULT first, then each other section with its own keys and the
    DEFAULT keys it lacks."""
    defaults = own.get(defaults_name, [])
    result = [(defaults_name, list(defaults))]
    seen = set()
    for name in headers:
        if name == defaults_name or name in seen:
            continue
        seen.add(name)
        keys = list(own.get(name, []))
        names = {k for k, _ in keys}
        keys += [(k, v) for k, v in defaults if k not in names]
        result.append((name, keys))
    return result


class FileCheck:
    """The comparisons of one file; each disagreement is noted as a fault."""

    def __init__(self, quill, path, label):
        self.quill = quill
        self.path = path
        self.label = label
        self.faults = []

    def fault(self, text):
        self.faults.append(text)

    def expect(self, args, out, status):
        """A read prints out with status, and nothing on standard error."""
        got_status, got_out, err = self.quill.run(*args)
        if got_out != out or got_status != status or err:
            self.fault("%s printed %s (status %d)%s; configparser gives %s (status %d)" % (
                command_text(args[:1] + [self.label] + args[2:]), show(got_out), got_status,
                (", stderr " + show(err)) if err else "", show(out), status))

    # The reads.

    def check_reads(self, model):
        path = self.path
        sections = list(dict.fromkeys(model.headers))
        self.expect(["list_sections", path], "".join(h + "\n" for h in model.headers),
                    1 if model.headers else 0)
        for section in sections:
            keys = model.keys(section)
            self.expect(["exists", path, section], "", 1)
            self.expect(["list_keys", path, section], "".join(s + "\n" for _, s, _ in keys),
                        1 if keys else 0)
            self.expect(["read_section", path, section],
                        "".join("%s=%s\n" % (s, v.replace("\n", "\n\t")) for _, s, v in keys),
                        1 if keys else 0)
            for name, spelling, value in keys:
                self.expect(["read", path, section, spelling], value + "\n", 1 if value else 0)
                self.expect(["exists", path, section, spelling], "", 1)
                other = ascii_swapcase(spelling)
                if other != spelling:
                    self.expect(["read", path, section, other], value + "\n", 1 if value else 0)
                    self.expect(["exists", path, section, other], "", 1)
            self.expect(["read", path, section, "no such key"], "\n", 0)
            self.expect(["exists", path, section, "no such key"], "", 0)
        # Names that are not there: section names compare with their case.
        absent = ["no such section"]
        absent += [ascii_swapcase(s) for s in sections if ascii_swapcase(s) not in sections]
        if DEFAULT not in sections:
            absent.append(DEFAULT)
        for section in absent:
            self.expect(["exists", path, section], "", 0)
            self.expect(["list_keys", path, section], "", 0)
            self.expect(["read_section", path, section], "", 0)
            for _, spelling, _ in model.keys(DEFAULT)[:1]:
                self.expect(["read", path, section, spelling], "\n", 0)
                self.expect(["exists", path, section, spelling], "", 0)

    # The writes.

    def check_writes(self, model, text):
        lines = lines_of(text)
        plan = WritePlan(model, lines)
        work = tempfile.mkdtemp(prefix="config_oracle_")
        try:
            for change in plan.changes():
                copy = os.path.join(work, "profile" + os.path.splitext(self.path)[1])
                with open(copy, "wb") as out:
                    out.write(text)
                self.check_change(change, copy, text, lines)
                os.remove(copy)
        finally:
            shutil.rmtree(work)

    def check_change(self, change, copy, old_text, old_lines):
        steps = change.steps
        for args in steps:
            status, out, err = self.quill.run(args[0], copy, *args[1:])
            err = err.replace(copy, self.label)
            if status != 1 or err:
                self.fault("%s gave status %d%s; the change was not made as configparser "
                           "would have it" % (command_text([args[0], self.label] + args[1:]),
                                              status, (", stderr " + show(err)) if err else ""))
                return
        what = " then ".join(command_text([a[0], self.label] + a[1:]) for a in steps)
        with open(copy, "rb") as handle:
            new_text = handle.read()
        answer = read_config(copy)
        if answer["refused"] is not None:
            self.fault("after %s configparser refuses the file: %s" % (
                what, one_line(answer["refused"]["message"].replace(copy, self.label))))
            return
        got = Model(answer).meaning()
        if got != change.meaning:
            got_text, wanted_text = describe_difference(got, change.meaning)
            self.fault("after %s configparser reads %s; it should read %s" % (
                what, got_text, wanted_text))
        if new_text.startswith(MARK) != old_text.startswith(MARK):
            self.fault("after %s the byte-order mark %s" % (
                what, "is gone" if old_text.startswith(MARK) else "was added"))
        new_lines = lines_of(new_text)
        if not change.lines_fit(old_lines, new_lines):
            self.fault("after %s lines outside %s changed:\n%s" % (
                what, change.region_text, line_diff(old_lines, new_lines)))


def describe_difference(got, wanted):
    """The first section where two meanings differ, each side."""
    got_map = dict(got)
    wanted_map = dict(wanted)
    if [s for s, _ in got] != [s for s, _ in wanted]:
        return ("the sections %s" % show([s for s, _ in got]),
                "the sections %s" % show([s for s, _ in wanted]))
    for section, keys in wanted:
        if got_map.get(section) != keys:
            return ("in [%s] %s" % (section, show(got_map.get(section))),
                    "%s" % show(wanted_map[section]))
    return show(got), show(wanted)


def line_diff(old, new):
    """The changed lines, as a unified diff without its file names."""
    def text(lines):
        return [l.decode("utf-8", "replace").rstrip("\r\n") for l in lines]
    return "".join("    %s\n" % line for line in difflib.unified_diff(
        text(old), text(new), lineterm="", n=1) if not line.startswith(("---", "+++")))


def is_blank(line):
    return not line.decode("utf-8", "surrogateescape").strip()


def is_comment(line):
    return line.decode("utf-8", "surrogateescape").strip().startswith(("#", ";"))


LINE_ENDS = (b"\r\n", b"\n", b"\r")
MARK = b"\xef\xbb\xbf"


def lines_of(text):
    """The lines of a file's text behind its byte-order mark, each with its
    line end, split where configparser's reading splits them."""
    if text.startswith(MARK):
        text = text[len(MARK):]
    return text.splitlines(keepends=True)


def same_line(old, new, last):
    """The old line unchanged; a last line without a line end may gain one."""
    if old == new:
        return True
    return last and not old.endswith(LINE_ENDS) and new in (old + e for e in LINE_ENDS)


def unchanged_outside(old, new, begin, end):
    """new is old with old[begin:end] replaced by any lines."""
    tail = len(old) - end
    if len(new) < begin + tail:
        return False
    for i in range(begin):
        if not same_line(old[i], new[i], i == len(old) - 1):
            return False
    for i in range(tail):
        if old[end + i] != new[len(new) - tail + i]:
            return False
    return True


class Change:
    """A command (or commands) on a copy, and what configparser should read after it."""

    def __init__(self, steps, meaning, region, region_text, insertion=None):
        self.steps = steps
        self.meaning = meaning
        self.region = region          # (begin, end) of old lines that may be replaced
        self.region_text = region_text
        self.insertion = insertion    # (first, last) places where lines may be added

    def lines_fit(self, old, new):
        if self.insertion is not None:
            first, last = self.insertion
            return len(new) > len(old) and any(
                unchanged_outside(old, new, at, at) for at in range(first, last + 1))
        return unchanged_outside(old, new, *self.region)


class WritePlan:
    """The changes made on copies of one file, chosen from what it holds."""

    def __init__(self, model, lines):
        self.model = model
        self.lines = lines
        self.headers = model.headers
        self.own = {s: model.own(s) for s in model.order}
        # Every line the parser took for a header or a key line (0-based).
        self.structural = sorted(
            [n - 1 for n in model.header_lines]
            + [k["line"] - 1 for s in model.order for k in model.sections[s]["own"]])

    # Where things are, in lines counted from 0.

    def key_line(self, section, name):
        for k in self.model.sections[section]["own"]:
            if k["name"] == name:
                return k["line"] - 1
        raise KeyError(name)

    def key_extent(self, section, name):
        """The key line and the lines of its value: up to the last line before
        the next header or key line that is neither blank nor a comment."""
        first = self.key_line(section, name)
        following = [n for n in self.structural if n > first]
        stop = following[0] if following else len(self.lines)
        end = first + 1
        for n in range(first + 1, stop):
            if not is_blank(self.lines[n]) and not is_comment(self.lines[n]):
                end = n + 1
        return first, end

    def header_line(self, section):
        return self.model.header_lines[self.headers.index(section)] - 1

    def section_extent(self, section):
        first = self.header_line(section)
        following = [n - 1 for n in self.model.header_lines if n - 1 > first]
        return first, following[0] if following else len(self.lines)

    def after_last_text(self):
        last = 0
        for n, line in enumerate(self.lines):
            if not is_blank(line):
                last = n + 1
        return last

    # What the parser should read after a change.

    def meaning_with(self, own=None, headers=None):
        return meaning_of(headers if headers is not None else self.headers,
                          own if own is not None else self.own)

    def own_with(self, section, keys):
        own = dict(self.own)
        own[section] = keys
        return own

    def replaced(self, section, name, value):
        return self.own_with(section, [(n, value if n == name else v)
                                       for n, v in self.own[section]])

    def removed(self, section, name):
        return self.own_with(section, [(n, v) for n, v in self.own[section] if n != name])

    def changes(self):
        model = self.model
        once = [s for s in dict.fromkeys(self.headers) if self.headers.count(s) == 1]
        # The sections changed: DEFAULT only where it is one block.
        plain = [s for s in once if s != DEFAULT]
        keyed = [s for s in plain if self.own[s]]
        multi = [(s, n) for s in once for n, v in self.own[s] if "\n" in v]
        single = [(s, n) for s in keyed for n, v in self.own[s] if "\n" not in v]
        spelled = {(s, k["name"]): k["spelling"] for s in model.order
                   for k in model.sections[s]["own"]}
        found = []

        def key_change(steps, section, name, own, what):
            begin, end = self.key_extent(section, name)
            found.append(Change(steps, self.meaning_with(own), (begin, end),
                                "the lines of %s in [%s] (%s)" % (name, section, what)))

        if single:
            s, n = single[0]
            key_change([["write", s, spelled[(s, n)], "new value"]], s, n,
                       self.replaced(s, n, "new value"), "write")
            s, n = single[-1]
            key_change([["write", s, ascii_swapcase(spelled[(s, n)]), "other case"]], s, n,
                       self.replaced(s, n, "other case"), "write in other letter case")
            key_change([["write", s, spelled[(s, n)], "first line\nsecond line"]], s, n,
                       self.replaced(s, n, "first line\nsecond line"), "write of two lines")
            key_change([["rename_key", s, spelled[(s, n)], "renamed_key"]], s, n,
                       self.own_with(s, [("renamed_key" if k == n else k, v)
                                         for k, v in self.own[s]]), "rename_key")
        for s, n in multi[:2]:
            key_change([["write", s, spelled[(s, n)], "one line now"]], s, n,
                       self.replaced(s, n, "one line now"), "write over several lines")
            key_change([["write", s, spelled[(s, n)], "\nalpha\n\ngamma"]], s, n,
                       self.replaced(s, n, "\nalpha\n\ngamma"), "write of lines below the key")
            key_change([["delete", s, spelled[(s, n)]]], s, n, self.removed(s, n), "delete")
            key_change([["write_comment", s, spelled[(s, n)]]], s, n, self.removed(s, n),
                       "write_comment")
            key_change([["write_comment", s, spelled[(s, n)]], ["uncomment", s, spelled[(s, n)]]],
                       s, n, self.own, "write_comment and uncomment")
            # The pair commands, given the value as the parser reads it.
            value = dict(self.own[s])[n]
            key_change([["write_pair", s, spelled[(s, n)], value]], s, n, self.own,
                       "write_pair of the value it holds")
            key_change([["delete_pair", s, spelled[(s, n)], value]], s, n, self.removed(s, n),
                       "delete_pair of the value it holds")
        if not multi and single:
            s, n = single[0]
            key_change([["delete", s, spelled[(s, n)]]], s, n, self.removed(s, n), "delete")
            key_change([["write_comment", s, spelled[(s, n)]], ["uncomment", s, spelled[(s, n)]]],
                       s, n, self.own, "write_comment and uncomment")

        # A key DEFAULT gives a section, written into that section; a
        # DEFAULT key changed for every section that lacks it.
        defaults = self.own.get(DEFAULT, [])
        if DEFAULT in once and defaults:
            for s in plain:
                own_names = {n for n, _ in self.own[s]}
                lacking = [n for n, _ in defaults if n not in own_names]
                if lacking:
                    n = lacking[0]
                    first, end = self.section_extent(s)
                    found.append(Change(
                        [["write", s, spelled[(DEFAULT, n)], "section's own"]],
                        self.meaning_with(self.own_with(s, self.own[s] + [(n, "section's own")])),
                        None, "[%s]" % s, insertion=(first + 1, end)))
                    break
            n = defaults[0][0]
            key_change([["write", DEFAULT, spelled[(DEFAULT, n)], "for every section"]],
                       DEFAULT, n, self.replaced(DEFAULT, n, "for every section"),
                       "write into DEFAULT")

        # A new key in a section, a new section.
        for s in (keyed or plain)[:1]:
            first, end = self.section_extent(s)
            found.append(Change(
                [["write", s, "Added_Key", "added value"]],
                self.meaning_with(self.own_with(s, self.own[s] + [("added_key", "added value")])),
                None, "[%s]" % s, insertion=(first + 1, end)))
            found.append(Change(
                [["write", s, "added_lines", "one\ntwo"]],
                self.meaning_with(self.own_with(s, self.own[s] + [("added_lines", "one\ntwo")])),
                None, "[%s]" % s, insertion=(first + 1, end)))
        new_own = dict(self.own)
        new_own["new section"] = [("fresh", "fresh value")]
        found.append(Change([["write", "new section", "fresh", "fresh value"]],
                            self.meaning_with(new_own, self.headers + ["new section"]),
                            None, "the end of the file",
                            insertion=(self.after_last_text(), len(self.lines))))

        # Whole sections.
        for s in plain[:1]:
            first, end = self.section_extent(s)
            headers = [h for h in self.headers if h != s]
            found.append(Change([["delete_section", s]], self.meaning_with(headers=headers),
                                (first, end), "[%s]" % s))
            renamed = s + " renamed"
            own = dict(self.own)
            own[renamed] = own.pop(s)
            found.append(Change([["rename_section", s, renamed]],
                                self.meaning_with(own, [renamed if h == s else h
                                                        for h in self.headers]),
                                (first, first + 1), "the header of [%s]" % s))
        return found


def compare(quill, path, label):
    """The faults found in one file, or None when configparser refuses it."""
    answer = read_config(path)
    if answer["refused"] is not None:
        return None, answer["refused"]
    check = FileCheck(quill, path, label)
    model = Model(answer)
    # The oracle's own view of DEFAULT's inheritance must be the parser's.
    if model.meaning() != meaning_of(model.headers, {s: model.own(s) for s in model.order}):
        check.fault("the oracle's model of the file is not what configparser shows")
    check.check_reads(model)
    with open(path, "rb") as handle:
        text = handle.read()
    check.check_writes(model, text)
    return check.faults, None


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: compare_with_quill.py QUILL FILE...\n")
        return 2
    quill = Quill(argv[1])
    compared = 0
    faults = []
    for path in argv[2:]:
        label = os.path.relpath(path, SOURCE_ROOT)
        found, refused = compare(quill, path, label)
        if refused is not None:
            print("skipped %s: configparser refuses it (%s: %s)" % (
                label, refused["error"], one_line(refused["message"].replace(path, label))))
            continue
        compared += 1
        print("%s %s" % ("agrees" if not found else "DIFFERS", label))
        for fault in found:
            print("  " + fault)
        faults += found
    if faults:
        return 1
    return 0 if compared else SKIPPED


if __name__ == "__main__":
    sys.exit(main(sys.argv))
