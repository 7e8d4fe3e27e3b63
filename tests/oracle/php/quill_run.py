"""Runs quill under one rule set, arguments and output as Latin-1 text
whose characters are bytes (as the PHP oracle's strings are)."""

import os
import subprocess


def show(value):
    return repr(value)


def command_text(args):
    return "quill " + " ".join(
        show(a) if (not a or any(c in a for c in " \t\n'\"[];")) else a for a in args)


class Quill:
    def __init__(self, program, php, rules):
        self.program = program
        self.php = php
        self.env = dict(os.environ)
        for name in ("QUILL_TRIM", "QUILL_STATUS", "QUILL_DRY_RUN", "QUILL_ENCODING"):
            self.env.pop(name, None)
        self.env["QUILL_RULES"] = rules

    def run(self, *args):
        done = subprocess.run([self.program.encode()] + [a.encode("latin-1") for a in args],
                              env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=30)
        return (done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1"))
