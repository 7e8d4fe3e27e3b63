"""The changes made on copies of a file, what PHP must read after each, and
which of the file's lines each may touch."""

import difflib
import os
import shutil
import tempfile

from php_model import PhpArray, split_lines, without_end
from quill_run import command_text, show

MARK = "\xef\xbb\xbf"

# Values PHP's raw reader would cut or change if they stood bare behind
# "=": a write must store each so that PHP reads it back as given.
AWKWARD_VALUES = [
    "a ; b", "x;y", 'say "hi"', '"quoted"', 'x"y', '"', " padded ", "trailing ",
    "'single'", "a=b", "[x]", "${X} $y {z}", "#hash", "1 #c", "ends\\", '\\"',
    "\xc3\xa9t\xc3\xa9", "true", "null", "~!|&^()", 'a" ; b', '"a"b"', '"" ;', "=", "[",
]


# The kinds of check a run may leave out by name (--leave-out), each one
# printed where it was left out.
LEAVE_OUT_KINDS = {
    "listing-of-repeated-keys": "list_keys and read_section of a section whose key lines "
                                "in file order list otherwise (a key that repeats, the "
                                "elements of an array key apart)",
    "write-of-array-keys": "writes of an array key (k[], k[x])",
    "rename-of-repeated-or-top-keys": "rename_key of a key that repeats, stands before "
                                      "the first header or in a section that repeats",
}


class Change:
    """Commands on a copy; the array PHP must read after them (none when
    quill must refuse and leave the file as it was); the old lines that may
    change or go and the places lines may be added; a check of the new
    lines of its own; the kind of check it is, where it may be left out."""

    def __init__(self, what, steps, expected, touched=(), inserts=(), check=None, kind=None):
        self.what = what
        self.steps = steps
        self.expected = expected
        self.touched = set(touched)
        self.inserts = set(inserts)
        self.check = check
        self.kind = kind


def lines_fit(old, new, touched, inserts):
    """new is old with only the touched lines changed or gone and lines
    added only at the insert places (an index of old: in front of that
    line). The last old line may gain a line end."""
    touched, inserts = set(touched), set(inserts)
    a = [without_end(l) for l in old]
    b = [without_end(l) for l in new]
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            for k in range(i2 - i1):
                if old[i1 + k] != new[j1 + k] and i1 + k != len(old) - 1:
                    return False
            continue
        changed = set(range(i1, i2))
        if not changed <= touched:
            return False
        added = (j2 - j1) - (i2 - i1)
        if added > 0 and not any(p in inserts for p in range(i1, i2 + 1)):
            return False
    return True


def describe_difference(got, wanted):
    """Where two of PHP's arrays differ first: its path of keys and each side."""
    def walk(a, b, path):
        a_keys = [k for k, _ in a.items()]
        b_keys = [k for k, _ in b.items()]
        if a_keys != b_keys:
            return path, a_keys, b_keys
        for k in a_keys:
            x, y = a[k], b[k]
            if isinstance(x, PhpArray) and isinstance(y, PhpArray):
                found = walk(x, y, path + [k])
                if found:
                    return found
            elif x != y:
                return path + [k], x.plain() if isinstance(x, PhpArray) else x, \
                    y.plain() if isinstance(y, PhpArray) else y
        return None
    path, a, b = walk(got, wanted, []) or ([], got.plain(), wanted.plain())
    where = "".join("[%s]" % show(k) for k in path) or "the file"
    return "%s %s" % (where, show(a)), show(b)


def line_diff(old, new):
    return "".join("    %s\n" % show(line) for line in difflib.unified_diff(
        [without_end(l) for l in old], [without_end(l) for l in new], lineterm="", n=1)
        if not line.startswith(("---", "+++")))


def run_change(quill, path, label, text, change, reread):
    """Carries a change out on a copy of the file; the fault found, if any."""
    work = tempfile.mkdtemp(prefix="php_oracle_")
    try:
        copy = os.path.join(work, os.path.basename(path))
        with open(copy, "wb") as out:
            out.write(text.encode("latin-1"))
        shown = []
        for step in change.steps:
            args = list(step)
            if args[0] in ("apply", "merge"):
                side = os.path.join(work, "script.txt" if args[0] == "apply" else "source.ini")
                with open(side, "wb") as out:
                    out.write(args[1].encode("latin-1"))
                args = [args[0], copy, side]
                shown.append("%s of %s" % (args[0], show(step[1])))
                status, _, err = quill.run(*args)
            else:
                shown.append(command_text([args[0], label] + args[1:]))
                status, _, err = quill.run(args[0], copy, *args[1:])
            err = err.replace(copy, label)
            if change.expected is None:
                new_text = open(copy, "rb").read().decode("latin-1")
                if status == 1 or not err or new_text != text:
                    return "%s gave status %d%s%s; PHP cannot read that value back" % (
                        shown[-1], status, (", stderr " + show(err)) if err else ", no message",
                        ", and the file changed" if new_text != text else "")
                return None
            if status != 1 or err:
                return "%s gave status %d%s; the change was not made (%s)" % (
                    shown[-1], status, (", stderr " + show(err)) if err else "", change.what)
        what = " then ".join(shown)
        with open(copy, "rb") as handle:
            new_text = handle.read().decode("latin-1")
        model = reread(copy)
        if model.refused is not None:
            return "after %s PHP refuses the file: %s" % (
                what, " ".join(model.refused.replace(copy, label).split()))
        if model.whole != change.expected:
            return "after %s PHP reads in %s; it should read %s" % (
                (what,) + describe_difference(model.whole, change.expected))
        if new_text.startswith(MARK) != text.startswith(MARK):
            return "after %s the byte-order mark %s" % (
                what, "is gone" if text.startswith(MARK) else "was added")
        # The mark is checked above; the lines are compared behind it.
        old_lines = split_lines(text[len(MARK):] if text.startswith(MARK) else text)
        new_lines = split_lines(new_text[len(MARK):] if new_text.startswith(MARK) else new_text)
        if not lines_fit(old_lines, new_lines, change.touched, change.inserts):
            return "after %s lines it should not touch changed (%s):\n%s" % (
                what, change.what, line_diff(old_lines, new_lines))
        if change.check:
            why = change.check(new_text)
            if why:
                return "after %s %s" % (what, why)
        return None
    finally:
        shutil.rmtree(work)


class WritePlan:
    """The changes made on copies of one file, chosen from what it holds."""

    def __init__(self, model, text):
        self.model = model
        self.text = text
        self.count = len(split_lines(text))

    # PHP's array after a change, from the array it read.

    def with_key(self, section, name, value, array_index=None):
        root = self.model.whole.copy()
        if section == "":
            if name in root and array_index is not None:
                root[name][array_index] = value
            elif name in root:
                root[name] = value
            else:
                tops = sum(1 for k, _ in root.items() if str(k) not in self.model.headers)
                pairs = root.plain()
                pairs.insert(tops, [name, value])
                root = PhpArray(pairs)
            return root
        if section not in root:
            root[section] = PhpArray()
        if array_index is not None:
            root[section][name][array_index] = value
        else:
            root[section][name] = value
        return root

    def without_key(self, section, name):
        root = self.model.whole.copy()
        del (root if section == "" else root[section])[name]
        return root

    def renamed_key(self, section, old, new):
        root = self.model.whole.copy()
        (root if section == "" else root[section]).rename(old, new)
        return root

    # Where lines are, counted from 0.

    def key_lines(self, section, spelling, everywhere=False):
        return [l.number - 1 for l in self.model.key_lines(section, spelling, everywhere)]

    def key_places(self, section):
        """Where a new key of the section may go: behind any line of its
        kept occurrence (a header's own line included), or at the top of
        the file for ""."""
        lines = self.model.occurrence(section)
        if section == "" and not lines:
            return {0}
        first = lines[0].number - 1 if lines else 0
        return set(range(first + (0 if section == "" else 1), first + len(lines) + 1))

    def end_places(self):
        last = 0
        for l in self.model.lines:
            if l.kind != "nothing" or l.text.strip(" \t"):
                last = l.number
        return set(range(last, self.count + 1))

    def changes(self):
        model = self.model
        found = []
        plain = [(s, sp) for s in model.sections() for sp, _ in model.keys(s)
                 if not sp.endswith("]") and isinstance(self.value_of(s, sp), str)]
        if not plain:
            plain_choice = None
        else:
            repeated = [p for p in plain if len(self.key_lines(*p)) > 1]
            plain_choice = (repeated or plain)[0]
        if plain_choice:
            s, k = plain_choice
            last = self.key_lines(s, k)[-1]
            every = self.key_lines(s, k, everywhere=True)
            found.append(Change("write of the last line of %s in [%s]" % (k, s),
                                [["write", s, k, "new value"]],
                                self.with_key(s, k, "new value"), touched={last}))
            # Values that need quotes, written to a key of one line where
            # there is one, so that they test the quoting alone.
            single = [p for p in plain if len(self.key_lines(*p, everywhere=True)) == 1]
            qs, qk = (single or [plain_choice])[0]
            at = self.key_lines(qs, qk)[-1]
            for value in AWKWARD_VALUES:
                found.append(Change("write of %s" % show(value), [["write", qs, qk, value]],
                                    self.with_key(qs, qk, value), touched={at}))
            found.append(Change("a value of two lines", [["write", s, k, "two\nlines"]], None))
            found.append(Change("delete of every line of %s in [%s]" % (k, s),
                                [["delete", s, k]], self.without_key(s, k), touched=every))
            found.append(Change("write_comment of every line of %s in [%s]" % (k, s),
                                [["write_comment", s, k]], self.without_key(s, k),
                                touched=every))
            found.append(Change("rename_key of every line of %s in [%s]" % (k, s),
                                [["rename_key", s, k, "renamed_key"]],
                                self.renamed_key(s, k, "renamed_key"), touched=every,
                                kind="rename-of-repeated-or-top-keys"
                                if s == "" or len(every) > 1 or model.headers.count(s) > 1
                                else None))
            others = [p for p in plain if p[0] == s and p != plain_choice]
            script = 'write "%s" "%s" applied\n' % (s, k)
            expected = self.with_key(s, k, "applied")
            touched = {last}
            if others:
                script += 'delete "%s" "%s"\n' % others[0]
                del (expected if s == "" else expected[s])[others[0][1]]
                touched |= set(self.key_lines(*others[0], everywhere=True))
            found.append(Change("apply", [["apply", script]], expected, touched=touched))
            source = "[%s]\n%s = merged\n[merged section]\nm = 1\n" % (s, k) if s else None
            if source:
                expected = self.with_key(s, k, "merged")
                expected["merged section"] = PhpArray([["m", "1"]])
                found.append(Change("merge", [["merge", source]], expected, touched={last},
                                    inserts=self.end_places()))
        for s, k in self.commented_keys():
            last = self.key_lines(s, k)[-1]
            comment = model.lines[last].text.split(";", 1)[1]
            found.append(Change(
                "write of %s, whose line has a comment behind its value" % k,
                [["write", s, k, "1G"]], self.with_key(s, k, "1G"), touched={last},
                check=lambda new, at=last, c=comment: None if without_end(
                    split_lines(new)[at]).endswith(";" + c) else
                "the comment %s behind the value is gone" % show(";" + c)))
            break
        for s in model.sections():
            for spelling, values in model.keys(s):
                if spelling.endswith("[]"):
                    name = spelling[:-2]
                    array = self.value_of(s, name)
                    last = self.key_lines(s, spelling)[-1]
                    found.append(Change("write of the last element of %s" % spelling,
                                        [["write", s, spelling, "element"]],
                                        self.with_key(s, name, "element", array.keys[-1]),
                                        touched={last}, kind="write-of-array-keys"))
                    break
        for s in model.sections()[:2]:
            found.append(Change("a new key in [%s]" % s, [["write", s, "added_key", "added"]],
                                self.with_key(s, "added_key", "added"),
                                inserts=self.key_places(s)))
        if "" not in model.sections():
            first = next((l.number - 1 for l in model.lines if l.kind == "header"), self.count)
            found.append(Change("a first key before the first header",
                                [["write", "", "top_key", "top value"]],
                                self.with_key("", "top_key", "top value"),
                                inserts=set(range(first + 1))))
        expected = model.whole.copy()
        expected["new section"] = PhpArray([["fresh", "fresh value"]])
        found.append(Change("a new section", [["write", "new section", "fresh", "fresh value"]],
                            expected, inserts=self.end_places()))
        once = [s for s in model.sections() if s and model.headers.count(s) == 1]
        for s in once[:1]:
            header = next(l.number - 1 for l in model.lines
                          if l.kind == "header" and l.name == s)
            expected = model.whole.copy()
            expected.rename(s, s + " renamed")
            found.append(Change("rename_section", [["rename_section", s, s + " renamed"]],
                                expected, touched={header}))
        return found

    def value_of(self, section, name):
        root = self.model.whole
        holder = root if section == "" else root[section]
        return holder[name] if name in holder else None

    def commented_keys(self):
        """Keys whose line in force has a comment behind a bare value."""
        for s in self.model.sections():
            for spelling, _ in self.model.keys(s):
                line = self.model.lines[self.key_lines(s, spelling)[-1]]
                if line.kind == "key" and '"' not in line.text and ";" in line.text.split("=", 1)[1]:
                    yield s, spelling
