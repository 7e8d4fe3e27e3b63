#!/usr/bin/env python3
"""Tests of the comparison itself: a program that reads every file as PHP
does passes its reads, one that is wrong in any of the ways below is
caught, PHP's lines add up to its whole reading, and the test of changed
lines accepts exactly the lines of a change.

    test_compare_with_quill.py PHP DATA_DIR
"""

import functools
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_with_quill as compare  # noqa: E402
from php_model import Model, PhpArray, read_with_php, split_lines  # noqa: E402
from quill_writes import lines_fit  # noqa: E402

PHP = None
DATA = None


@functools.lru_cache(maxsize=None)
def model_of(path):
    return Model(read_with_php(PHP, compare.SCRIPT, path), compare.read_text(path))


class PhpReads:
    """Answers the read commands as quill should, from what PHP reads;
    each flag makes it wrong in one way."""

    def __init__(self, **faults):
        self.faults = faults
        self.php = PHP

    def run(self, command, path, *args):
        model = model_of(path)
        names = model.sections()
        if self.faults.get("no_top_section"):
            names = [n for n in names if n]

        def present(name):
            if self.faults.get("sections_ignore_case"):
                return any(n.lower() == name.lower() for n in names)
            return name in names

        def keys(name):
            if not present(name):
                return []
            name = next(n for n in names if n.lower() == name.lower()
                        ) if self.faults.get("sections_ignore_case") else name
            listed = model.keys(name)
            if self.faults.get("first_line_wins"):
                listed = [(s, v[:1] if not s.endswith("[]") else v) for s, v in listed]
            if self.faults.get("every_line_listed"):
                listed = [(l.spelling, [l.value if l.kind == "key" else l.value[1]])
                          for l in model.key_lines(name)]
            return listed

        def find(name, key):
            for spelling, values in keys(name):
                same = (spelling.lower() == key.lower() if self.faults.get("keys_ignore_case")
                        else spelling == key)
                if same:
                    return values
            return None

        if command == "list_sections":
            return (1 if model.headers else 0), "".join(h + "\n" for h in model.headers), ""
        if command == "exists":
            found = present(args[0]) if len(args) == 1 else find(*args) is not None
            return (1 if found else 0), "", ""
        if command == "list_keys":
            listed = keys(args[0])
            return (1 if listed else 0), "".join(
                s + "\n" for s, values in listed
                for _ in (values if s.endswith("[]") else values[-1:])), ""
        if command == "read_section":
            listed = keys(args[0])
            text = ""
            for spelling, values in listed:
                for v in (values if spelling.endswith("[]") else values[-1:]):
                    text += "%s=%s\n" % (spelling, v)
            return (1 if listed else 0), text, ""
        if command == "read":
            values = find(*args)
            value = values[-1] if values else ""
            return (1 if value else 0), value + "\n", ""
        if command == "read_all":
            values = find(*args) or []
            return (1 if values else 0), "".join(v + "\n" for v in values), ""
        raise AssertionError("no such command here: " + command)


def compared_files():
    for name in sorted(os.listdir(DATA)):
        path = os.path.join(DATA, name)
        if model_of(path).refused is None:
            yield path, model_of(path)


def read_faults(program, leave_out=()):
    faults = []
    for path, model in compared_files():
        check = compare.FileCheck(program, path, path, leave_out)
        check.check_reads(model)
        faults += check.faults
    return faults


class Reads(unittest.TestCase):
    def test_php_s_own_answers_agree(self):
        self.assertEqual(read_faults(PhpReads()), [])

    def test_each_wrong_answer_is_caught(self):
        for fault in ("no_top_section", "sections_ignore_case", "keys_ignore_case",
                      "first_line_wins", "every_line_listed"):
            with self.subTest(fault=fault):
                self.assertNotEqual(read_faults(PhpReads(**{fault: True})), [])

    def test_a_kind_left_out_hides_no_other_fault(self):
        left_out = ["listing-of-repeated-keys"]

        def listings(faults):
            return [f for f in faults if f.startswith(("quill list_keys", "quill read_section"))]
        self.assertNotEqual(listings(read_faults(PhpReads(every_line_listed=True))), [])
        self.assertEqual(listings(read_faults(PhpReads(every_line_listed=True), left_out)), [])
        self.assertNotEqual(read_faults(PhpReads(first_line_wins=True), left_out), [])
        with self.assertRaises(SystemExit):
            compare.leave_out_kinds("listing-of-repeated-keys,no-such-kind")


class Lines(unittest.TestCase):
    def model(self, text):
        with tempfile.NamedTemporaryFile("wb", suffix=".ini", delete=False) as out:
            out.write(text.encode("latin-1"))
        try:
            return Model(read_with_php(PHP, compare.SCRIPT, out.name), text)
        finally:
            os.remove(out.name)

    def test_every_data_file_s_lines_add_up_to_php_s_reading(self):
        for path, model in compared_files():
            with self.subTest(path=path):
                self.assertTrue(model.trusted)

    def test_lines_are_told_apart(self):
        model = self.model("top = 1\n[s]\n; c\nk[] = a\nk[x] = b\nv = \"q\" ; c\n[s]\nv = 2\n")
        self.assertEqual([l.kind for l in model.lines],
                         ["key", "header", "nothing", "element", "element", "key", "header",
                          "key"])
        self.assertEqual(model.sections(), ["", "s"])
        self.assertEqual(model.keys("s"), [("v", ["2"])])
        self.assertEqual(model.keys(""), [("top", ["1"])])
        self.assertEqual([l.number for l in model.key_lines("s", "v", everywhere=True)], [6, 8])

    def test_a_file_php_refuses_is_named_so(self):
        model = self.model("null = 1\n")
        self.assertIsNotNone(model.refused)
        self.assertFalse(model.trusted)

    def test_php_arrays_keep_the_place_of_a_key_set_again(self):
        array = PhpArray([["a", "1"], ["b", "2"]])
        array["a"] = "3"
        array.append("x")
        array["7"] = "y"
        array.append("z")
        self.assertEqual(array.plain(), [["a", "3"], ["b", "2"], [0, "x"], [7, "y"], [8, "z"]])

    def test_lines_end_where_php_ends_them(self):
        self.assertEqual(split_lines("a\r\nb\rc\nd"), ["a\r\n", "b\r", "c\n", "d"])


class ChangedLines(unittest.TestCase):
    old = ["[s]\n", "a = 1\n", "b = 2\n", "c = 3"]

    def test_only_the_touched_lines_may_change(self):
        self.assertTrue(lines_fit(self.old, ["[s]\n", "a = 1\n", "b = x\n", "c = 3"], {2}, ()))
        self.assertTrue(lines_fit(self.old, ["[s]\n", "a = 1\n", "c = 3"], {2}, ()))
        self.assertFalse(lines_fit(self.old, ["[s]\n", "a = 0\n", "b = x\n", "c = 3"], {2}, ()))
        self.assertFalse(lines_fit(self.old, ["[s]\r\n", "a = 1\n", "b = x\n", "c = 3"], {2}, ()))

    def test_the_last_line_may_gain_a_line_end(self):
        self.assertTrue(lines_fit(self.old, self.old[:3] + ["c = 3\n", "d = 4\n"], (), {4}))
        self.assertFalse(lines_fit(self.old, self.old[:3] + ["c = 3\r\n"] + ["x\n"], (), {1}))

    def test_lines_are_added_only_where_they_may_go(self):
        added = ["[s]\n", "a = 1\n", "n = 0\n", "b = 2\n", "c = 3"]
        self.assertTrue(lines_fit(self.old, added, (), {2}))
        self.assertFalse(lines_fit(self.old, added, (), {4}))
        self.assertFalse(lines_fit(self.old, added, {1}, ()))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.stderr.write("usage: test_compare_with_quill.py PHP DATA_DIR\n")
        sys.exit(2)
    DATA = sys.argv.pop(2)
    PHP = sys.argv.pop(1)
    unittest.main()
