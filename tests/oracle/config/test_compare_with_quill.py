#!/usr/bin/env python3
"""Tests of the comparison itself: a program that reads every file as
configparser does passes its reads, one that is wrong in any of the ways
below is caught, and the test of changed lines accepts exactly the lines
of the change.

    test_compare_with_quill.py DATA_DIR
"""

import functools
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_with_quill as compare  # noqa: E402
import read_config as oracle  # noqa: E402

read_config = functools.lru_cache(maxsize=None)(oracle.read_config)

DATA = None


class ParserReads:
    """Answers the read commands as quill should, from what configparser
    reads; each flag makes it wrong in one way."""

    def __init__(self, **faults):
        self.faults = faults

    def run(self, command, path, *args):
        answer = read_config(path)
        headers = [h["name"] for h in answer["headers"]]
        sections = {s["name"]: s for s in answer["sections"]}

        def present(name):
            if self.faults.get("sections_ignore_case"):
                return any(h.lower() == name.lower() for h in headers)
            return name in headers

        def keys(name):
            if not present(name):
                return []
            if self.faults.get("sections_ignore_case"):
                name = next(h for h in headers if h.lower() == name.lower())
            listed = sections[name]["keys"]
            if self.faults.get("no_inheritance") and name != compare.DEFAULT:
                own = {k["name"] for k in sections[name]["own"]}
                listed = [k for k in listed if k["name"] in own]
            return listed

        def spelling(key):
            return key["name"] if self.faults.get("lowercase_names") else key["spelling"]

        def find(name, key):
            for k in keys(name):
                if k["spelling"].lower() == key.lower():
                    return k
            return None

        if command == "list_sections":
            listed = [h for h in headers
                      if not (self.faults.get("no_default_listed") and h == compare.DEFAULT)]
            return (1 if listed else 0), "".join(h + "\n" for h in listed), ""
        if command == "exists":
            found = present(args[0]) if len(args) == 1 else find(*args) is not None
            return (1 if found else 0), "", ""
        if command == "list_keys":
            listed = keys(args[0])
            return (1 if listed else 0), "".join(spelling(k) + "\n" for k in listed), ""
        if command == "read_section":
            mark = "\n" if self.faults.get("no_tab_after_lf") else "\n\t"
            listed = keys(args[0])
            return ((1 if listed else 0),
                    "".join("%s=%s\n" % (spelling(k), k["value"].replace("\n", mark))
                            for k in listed), "")
        if command == "read":
            key = find(*args)
            value = key["value"] if key else ""
            if self.faults.get("first_line_only"):
                value = value.split("\n")[0]
            if self.faults.get("empty_found") and key is not None and not value:
                return 1, "\n", ""
            return (1 if value else 0), value + "\n", ""
        raise AssertionError("no such command here: " + command)


def compared_files():
    for folder, _, names in os.walk(DATA):
        for name in sorted(names):
            path = os.path.join(folder, name)
            if "dosbox" in path:
                continue
            answer = read_config(path)
            if answer["refused"] is None:
                yield path, compare.Model(answer)


def read_faults(program):
    faults = []
    for path, model in compared_files():
        check = compare.FileCheck(program, path, path)
        check.check_reads(model)
        faults += check.faults
    return faults


class Reads(unittest.TestCase):
    def test_the_parser_s_own_answers_agree(self):
        self.assertEqual(read_faults(ParserReads()), [])

    def test_each_wrong_answer_is_caught(self):
        for fault in ("sections_ignore_case", "no_inheritance", "lowercase_names",
                      "no_default_listed", "no_tab_after_lf", "first_line_only", "empty_found"):
            with self.subTest(fault=fault):
                self.assertNotEqual(read_faults(ParserReads(**{fault: True})), [])


class ChangedLines(unittest.TestCase):
    old = [b"[s]\n", b"a = 1\n", b"b = 2\n", b"    more\n", b"c = 3"]

    def fits(self, new, region=None, insertion=None):
        change = compare.Change([], [], region, "", insertion)
        return change.lines_fit(self.old, new)

    def test_a_replacement_fits_only_inside_its_lines(self):
        self.assertTrue(self.fits([b"[s]\n", b"a = 1\n", b"b = x\n", b"c = 3"], region=(2, 4)))
        self.assertTrue(self.fits([b"[s]\n", b"a = 1\n", b"c = 3"], region=(2, 4)))
        self.assertFalse(self.fits([b"[s]\n", b"a = 0\n", b"b = x\n", b"c = 3"], region=(2, 4)))
        self.assertFalse(self.fits([b"[s]\n", b"a = 1\n", b"b = x\n", b"c = 3\n"], region=(2, 4)))
        self.assertFalse(self.fits([b"[s]\r\n", b"a = 1\n", b"b = x\n", b"c = 3"], region=(2, 4)))

    def test_an_insertion_fits_only_where_it_may_go(self):
        added = [b"[s]\n", b"a = 1\n", b"b = 2\n", b"    more\n", b"c = 3\n", b"d = 4\n"]
        self.assertTrue(self.fits(added, insertion=(1, 5)))
        self.assertFalse(self.fits(added, insertion=(1, 3)))
        self.assertFalse(self.fits(self.old, insertion=(1, 5)))
        self.assertFalse(self.fits([b"[s]\n", b"a = 1\n", b"d = 4\n", b"c = 3"], insertion=(1, 5)))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: test_compare_with_quill.py DATA_DIR\n")
        sys.exit(2)
    DATA = sys.argv.pop(1)
    unittest.main()
