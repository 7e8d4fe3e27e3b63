"""What PHP reads in an ini file, as read_php_ini.php prints it, in the
terms the comparison with quill needs.

PHP's answer is an ordered array; here an array is a list of [key, value]
pairs (a key a str or an int, a value a str or such a list). Strings come
as Latin-1 text whose characters are the file's bytes; they stay str here
and are turned to bytes only where a command line needs them.
"""

import json
import re
import subprocess

_INTEGER = re.compile(r"^(0|-?[1-9][0-9]*)$")


def php_key(name):
    """The key PHP files a name under: a decimal integer's text becomes
    that integer."""
    if isinstance(name, str) and _INTEGER.match(name):
        number = int(name)
        if -(2 ** 63) <= number < 2 ** 63:
            return number
    return name


class PhpArray:
    """An ordered PHP array: setting an existing key keeps its place."""

    def __init__(self, pairs=None):
        self.keys = []
        self.values = {}
        for key, value in pairs or []:
            self[key] = PhpArray(value) if isinstance(value, list) else value

    def __setitem__(self, key, value):
        key = php_key(key)
        if key not in self.values:
            self.keys.append(key)
        self.values[key] = value

    def __getitem__(self, key):
        return self.values[php_key(key)]

    def __contains__(self, key):
        return php_key(key) in self.values

    def __delitem__(self, key):
        key = php_key(key)
        del self.values[key]
        self.keys.remove(key)

    def items(self):
        return [(k, self.values[k]) for k in self.keys]

    def append(self, value):
        """As $array[] = value: behind the greatest integer key."""
        numbers = [k for k in self.keys if isinstance(k, int)]
        self[max(numbers) + 1 if numbers and max(numbers) >= 0 else 0] = value

    def rename(self, old, new):
        old, new = php_key(old), php_key(new)
        self.keys[self.keys.index(old)] = new
        self.values[new] = self.values.pop(old)

    def plain(self):
        """The array as nested lists, to compare and to show."""
        return [[k, v.plain() if isinstance(v, PhpArray) else v] for k, v in self.items()]

    def copy(self):
        return PhpArray(self.plain())

    def __eq__(self, other):
        return isinstance(other, PhpArray) and self.plain() == other.plain()


class Line:
    """One line of the file as PHP reads it alone."""

    def __init__(self, number, text, kind, name=None, spelling=None, value=None):
        self.number = number  # from 1
        self.text = text      # the line without its line end, as Latin-1 text
        self.kind = kind      # "header", "key", "element", "nothing" or "unread"
        self.name = name      # a header's section name, a key's name
        self.spelling = spelling  # a key line's name as the file writes it
        self.value = value    # a key line's value; an element's (index, value)


def _spelling(text):
    """A key line's name as written: the text before its "=", blanks
    around it dropped."""
    return text.split("=", 1)[0].strip(" \t")


def classify(number, text, answer):
    if answer["refused"] is not None:
        return Line(number, text, "unread")
    read = answer["read"]
    if not read:
        return Line(number, text, "nothing")
    if len(read) != 1:
        return Line(number, text, "unread")
    name, value = read[0]
    name = str(name)
    if value == []:
        return Line(number, text, "header", name=name)
    if isinstance(value, str):
        return Line(number, text, "key", name=name, spelling=name, value=value)
    if len(value) == 1 and isinstance(value[0][1], str):
        spelling = _spelling(text)
        if spelling.startswith(name + "[") and spelling.endswith("]"):
            return Line(number, text, "element", name=name, spelling=spelling,
                        value=(value[0][0], value[0][1]))
    return Line(number, text, "unread")


LINE_END = re.compile(r"\r\n|\n|\r")


def split_lines(text):
    """The file's lines with their line ends, split where PHP splits them."""
    lines = []
    at = 0
    for end in LINE_END.finditer(text):
        lines.append(text[at:end.end()])
        at = end.end()
    if at < len(text):
        lines.append(text[at:])
    return lines


def without_end(line):
    return LINE_END.sub("", line)


class Model:
    """A file as PHP reads it: the whole array, and the part each line
    plays in it. The lines are trusted only when folding them the way PHP
    builds its array gives the array PHP read for the whole file."""

    def __init__(self, answer, text):
        self.refused = answer["refused"]
        self.whole = PhpArray(answer["read"]) if answer["read"] is not None else None
        raw = split_lines(text)
        self.lines = [classify(i + 1, without_end(raw[i]) if i < len(raw) else "", a)
                      for i, a in enumerate(answer["lines"])]
        self.headers = [l.name for l in self.lines if l.kind == "header"]
        self.trusted = (self.whole is not None and len(self.lines) == len(raw)
                        and all(l.kind != "unread" for l in self.lines)
                        and self.fold() == self.whole)

    def fold(self):
        """PHP's array built from the lines alone: a header starts its
        section afresh (a repeated one replaces the earlier one whole, in
        its place); a key line sets its key; an element line sets one
        element of an array key, "k[]" appending."""
        root = PhpArray()
        current = root
        for line in self.lines:
            if line.kind == "header":
                root[line.name] = PhpArray()
                current = root[line.name]
            elif line.kind == "key":
                current[line.name] = line.value
            elif line.kind == "element":
                if line.name not in current or not isinstance(current[line.name], PhpArray):
                    current[line.name] = PhpArray()
                index, value = line.value
                if line.spelling == line.name + "[]":
                    current[line.name].append(value)
                else:
                    current[line.name][index] = value
        return root

    # The sections as quill names them: "" for the keys before the first
    # header, then each header's name.

    def occurrence(self, section):
        """The lines of the occurrence of a section PHP keeps: its last
        header's lines, or those before the first header for ""."""
        if section == "":
            first = next((i for i, l in enumerate(self.lines) if l.kind == "header"),
                         len(self.lines))
            return self.lines[:first]
        last = max(i for i, l in enumerate(self.lines)
                   if l.kind == "header" and l.name == section)
        rest = self.lines[last + 1:]
        end = next((i for i, l in enumerate(rest) if l.kind == "header"), len(rest))
        return self.lines[last:last + 1 + end]

    def has_top_keys(self):
        return any(l.kind in ("key", "element") for l in self.occurrence(""))

    def sections(self):
        names = list(dict.fromkeys(self.headers))
        return ([""] if self.has_top_keys() else []) + names

    def key_lines(self, section, spelling=None, everywhere=False):
        """The key and element lines of a section (of its kept occurrence,
        or of every occurrence), of one spelling or all."""
        if everywhere and section != "":
            lines, inside = [], False
            for line in self.lines:
                if line.kind == "header":
                    inside = line.name == section
                elif inside:
                    lines.append(line)
        else:
            lines = self.occurrence(section)
        return [l for l in lines if l.kind in ("key", "element")
                and (spelling is None or l.spelling == spelling)]

    def keys(self, section):
        """The keys a read sees in a section: each spelling once, where it
        first stands, with the values of its lines (the last in force)."""
        found = {}
        for line in self.key_lines(section):
            value = line.value if line.kind == "key" else line.value[1]
            found.setdefault(line.spelling, []).append(value)
        return list(found.items())


def read_with_php(php, script, path):
    done = subprocess.run([php, script, path], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if done.returncode != 0:
        raise OSError("%s failed on %s: %s" % (script, path, done.stderr.decode(errors="replace")))
    return json.loads(done.stdout.decode("ascii"))
