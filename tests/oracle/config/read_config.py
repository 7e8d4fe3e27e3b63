#!/usr/bin/env python3
"""Reads a configuration file as Python's configparser reads it with its
defaults and prints what it found, as one JSON object.

    read_config.py FILE

The parser is RawConfigParser() as it comes (strict, no interpolation, "="
and ":" as delimiters, "#" and ";" full-line comments); the file is opened
as UTF-8 with a byte-order mark passed over. The object holds

  "refused": null, or the parser's refusal: {"error": its class, "message"};
  "headers": every header line in file order, DEFAULT included:
             {"name", "line"} (lines counted from 1);
  "sections": DEFAULT first (the parser always has it), then every other
             section in file order, each {"name", "own", "keys"}:
             "own"  the key lines of the section itself, in file order:
                    {"name" (as the parser names it, lowercased), "spelling"
                    (as the file writes it), "line", "value"};
             "keys" what a user of the parser sees in the section: its
                    options() (its own keys, then those of DEFAULT it
                    lacks), each {"name", "spelling", "value"}.

Only the parser's own customisation points are used to see the header and
key lines: SECTCRE (the pattern a header is matched with; the parser tries
it on a line only when the line is no comment, blank or continuation line,
and a line it matches is a header) and optionxform (called on the name of
every key line as it is read). The line a hook is called for is the line
the parser last took from the file.

Status 0 when the file was read or refused, 2 when it could not be opened.
"""

import configparser
import json
import sys


class _FileLines:
    """The lines of a text file, counted as the parser takes them."""

    def __init__(self, handle):
        self._handle = handle
        self.line = 0

    def __iter__(self):
        for text in self._handle:
            self.line += 1
            yield text


class _HeaderPattern:
    """The parser's header pattern, noting every header it matches."""

    def __init__(self, pattern, seen):
        self._pattern = pattern
        self._seen = seen

    def match(self, text, *args):
        found = self._pattern.match(text, *args)
        if found is not None:
            self._seen.header(found.group("header"))
        return found

    def __getattr__(self, name):
        return getattr(self._pattern, name)


class _Recording(configparser.RawConfigParser):
    """RawConfigParser with its defaults, noting the line of each header
    and key line while it reads."""

    def __init__(self):
        super().__init__()
        self._lines = None
        self._section = None
        self.headers = []
        self.key_lines = []  # (section, name, spelling, line)
        self.SECTCRE = _HeaderPattern(type(self).SECTCRE, self)

    def header(self, name):
        self._section = name
        self.headers.append({"name": name, "line": self._lines.line})

    def optionxform(self, optionstr):
        name = super().optionxform(optionstr)
        if self._lines is not None:
            self.key_lines.append((self._section, name, optionstr, self._lines.line))
        return name

    def read_lines(self, handle, source):
        self._lines = _FileLines(handle)
        try:
            self.read_file(self._lines, source)
        finally:
            self._lines = None


def read_config(path):
    """What the parser reads in the file at path, as the object above."""
    parser = _Recording()
    refused = None
    with open(path, encoding="utf-8-sig") as handle:
        try:
            parser.read_lines(handle, path)
        except (configparser.Error, UnicodeDecodeError) as error:
            refused = {"error": type(error).__name__, "message": str(error)}
    result = {"refused": refused, "headers": parser.headers, "sections": []}
    if refused is not None:
        return result

    spellings = {}
    own = {}
    for section, name, spelling, line in parser.key_lines:
        spellings.setdefault((section, name), spelling)
        own.setdefault(section, []).append(
            {"name": name, "spelling": spelling, "line": line})
    default = parser.default_section

    def spelling_of(section, name):
        return spellings.get((section, name), spellings.get((default, name)))

    def value_of(section, name):
        if section == default:
            return parser.defaults()[name]
        return parser.get(section, name)

    for section in [default] + parser.sections():
        names = list(parser.defaults()) if section == default else parser.options(section)
        for key in own.get(section, []):
            key["value"] = value_of(section, key["name"])
        result["sections"].append({
            "name": section,
            "own": own.get(section, []),
            "keys": [{"name": name, "spelling": spelling_of(section, name),
                      "value": value_of(section, name)} for name in names],
        })
    return result


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: read_config.py FILE\n")
        return 2
    try:
        result = read_config(argv[1])
    except OSError as error:
        sys.stderr.write("read_config.py: %s\n" % error)
        return 2
    json.dump(result, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
