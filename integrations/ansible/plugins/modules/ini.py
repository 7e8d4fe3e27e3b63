#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: QUILL developers. See LICENSE in the collection for the terms.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: ini
short_description: Edit INI-style profile files with quill, keeping everything else as it is
version_added: 1.0.0
description:
  - Sets, removes, comments out or comments back in one key of an INI-style
    file, removes a section, or makes a list of edits as one atomic change,
    by running the C(quill) program on the managed host.
  - Only the lines the edit concerns change. Spacing, comments, the order of
    the lines, line ends (CR LF or LF), a byte-order mark and the file's
    encoding stay as they are, under the name rules chosen with I(rules).
  - Whether anything changes is decided from a dry run of the same edit
    (C(QUILL_DRY_RUN=1)), not from quill's exit status. A task that would
    leave the file as it is reports C(changed=false) and touches nothing;
    in check mode the dry run is all that is done.
  - The change itself is one replacement of the file (a new file flushed and
    renamed over the old one), so the file holds the old content or the new,
    never a mix, also for a list of I(edits).
  - A refusal or failure of quill (a name that would change the file's
    structure, a failing line of I(edits), a file that may not be written)
    fails the task with quill's own message as I(msg) and leaves the file
    unchanged.
requirements:
  - quill 2.2.9 or later on the managed host (on its C(PATH), or named by I(executable)).
author:
  - QUILL developers (@quill)
options:
  path:
    description:
      - The INI file to change on the managed host.
    type: path
    required: true
    aliases: [dest]
  section:
    description:
      - The section the key is in, or the section to remove (I(state=absent) without I(key)).
      - Required unless I(edits) is given.
    type: str
  key:
    description:
      - The key to set, remove, comment out or comment back in.
      - Required for I(state=present), I(state=commented) and I(state=uncommented).
    type: str
    aliases: [option]
  value:
    description:
      - For I(state=present), the value the key gets. An empty value gives a key line C(key=).
      - For the other states, limits the change to the lines of the key holding this value.
    type: str
  state:
    description:
      - C(present) gives the first line of I(key) in I(section) the I(value), adding the key,
        the section or the file where missing.
      - C(absent) removes every line of I(key) (with I(value), of that key and value), or without
        I(key) every section named I(section) with its key lines; their comment and blank lines stay.
      - C(commented) comments out every line of I(key) (with I(value), of that key and value).
      - C(uncommented) takes the comment mark from the commented-out lines of I(key)
        (with I(value), of that key and value).
    type: str
    choices: [present, absent, commented, uncommented]
    default: present
  rules:
    description:
      - The rule set names and values are read and matched by (quill's C(QUILL_RULES)).
      - C(exact) names and values as they lie, blanks included; C(windows) blanks around names and
        values ignored, for files written as C(key = value); C(config) as Python's configuration
        parser reads them (C(setup.cfg), C(tox.ini)); C(php) as PHP reads C(php.ini) and its
        C(conf.d) files (the last line of a repeated key counts, a C(;) ends a value, keys before
        the first header are in the section C("")); C(auto) the rule set the file's name calls
        for (C(php.ini) and C(*.ini) under a C(php) directory php, C(setup.cfg), C(tox.ini) and the
        like config, any other exact).
      - A quill that does not know the value fails the task with its own message, changing nothing.
      - Unset, quill's default applies (the exact rules, or the windows rules where the managed
        host's environment sets C(QUILL_TRIM=1)).
    type: str
    choices: [exact, windows, config, php, auto]
  edits:
    description:
      - A list of edits, one per item, each a line of a quill C(apply) script, made as one
        atomic change of the file - all of them or, when one fails, none.
      - Each line is a command word (C(write), C(write_quoted), C(delete), C(write_comment),
        C(uncomment), C(delete_section), C(write_pair), C(delete_pair), C(comment_pair),
        C(uncomment_pair), C(rename_section), C(rename_key), C(insert), C(append), ...) and its
        arguments after the file name, separated by blanks; an argument that holds blanks is
        written between double quotes, a double quote inside it twice.
      - Mutually exclusive with I(section), I(key) and I(value); I(state) must be left at C(present).
      - As in any quill script, an edit that fails on its own (an empty value, an C(uncomment) or a
        rename that finds nothing) fails the whole list, so a list holding a rename fails when run
        again after the rename was made.
    type: list
    elements: str
  create:
    description:
      - With C(true) a missing file may be made by the edit. With C(false) a missing file fails the task.
    type: bool
    default: true
  executable:
    description:
      - The quill program to run on the managed host, a name looked up on its C(PATH) or a path.
    type: str
    default: quill
extends_documentation_fragment:
  - action_common_attributes
  - action_common_attributes.files
  - files
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
  platform:
    platforms: posix
  safe_file_operations:
    support: full
  vault:
    support: none
notes:
  - I(mode), I(owner), I(group) and the other file attributes are applied only to a file this task
    created; an existing file keeps its own. Use M(ansible.builtin.file) to change them on an existing file.
  - The diff shown with C(--diff) is quill's dry-run diff, line ends included.
  - An edit that finds nothing to do (a key to remove that is not there, nothing to comment back in)
    is no failure; it reports C(changed=false).
seealso:
  - module: ansible.builtin.lineinfile
'''

EXAMPLES = r'''
- name: Raise PHP's memory limit where PHP reads it (the last line of a repeated key)
  quill.profile.ini:
    path: /etc/php/8.2/fpm/php.ini
    rules: php
    section: PHP
    key: memory_limit
    value: 256M

- name: Give a service a drop-in setting its restart policy, readable by all
  quill.profile.ini:
    path: /etc/systemd/system/app.service.d/override.conf
    rules: config
    section: Service
    key: Restart
    value: on-failure
    mode: "0644"

- name: Set a package's version in its setup.cfg, as Python's configuration parser reads it
  quill.profile.ini:
    path: /srv/build/demo/setup.cfg
    rules: config
    section: metadata
    key: version
    value: "2.1"

- name: Set a value in a Windows-style profile (CR LF line ends, written as key = value)
  quill.profile.ini:
    path: /srv/share/APP.INI
    rules: windows
    section: Main
    key: DataDir
    value: C:\ORDERS\DATA

- name: Comment out a setting, keeping it in the file
  quill.profile.ini:
    path: /etc/app/app.ini
    section: Main
    key: Debug
    state: commented

- name: Remove a whole section
  quill.profile.ini:
    path: /etc/app/app.ini
    section: Legacy
    state: absent

- name: Several edits as one atomic change - all or none
  quill.profile.ini:
    path: /etc/app/app.ini
    edits:
      - write Main Title "Order Desk North"
      - write Main DataDir C:\DATA\NORTH
      - delete Main OldKey
      - write_quoted Printers Default "LPT1: Front Desk"
'''

RETURN = r'''
path:
  description: The file, as an absolute path.
  returned: always
  type: str
  sample: /etc/app/app.ini
rc:
  description: The exit status of the quill run that failed, as C(QUILL_STATUS=posix) gives it
    (1 an edit of a script that found nothing to do, 2 a refused argument or a usage error,
    3 the host refused or failed; 0 with a line on standard error).
  returned: when quill failed
  type: int
  sample: 2
created:
  description: Whether the task made the file.
  returned: success
  type: bool
  sample: false
command:
  description: The quill command line that makes the change.
  returned: when quill ran
  type: list
  elements: str
  sample: [/usr/bin/quill, write, /etc/app/app.ini, Main, Title, Order Desk North]
script:
  description: The C(apply) script given to quill on its standard input, where the change is made by one.
  returned: when the change is made by a script
  type: str
  sample: "write Main Title \"Order Desk North\"\ndelete Main OldKey\n"
stderr:
  description: What quill wrote on standard error.
  returned: failure
  type: str
  sample: "quill : /etc/app/app.ini was not changed: the key begins with '['."
'''

import hashlib
import os

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.common.text.converters import to_bytes, to_text

# quill's exit statuses under QUILL_STATUS=posix that are no failure:
# done, and found nothing or had nothing to do.
POSIX_DONE = 0
POSIX_NOTHING = 1


def quote(argument):
    """An argument of an apply script line: between double quotes, a quote inside doubled."""
    return '"' + argument.replace('"', '""') + '"'


def script_line(words):
    return ' '.join([words[0]] + [quote(word) for word in words[1:]])


def holds_line_break(text):
    return '\n' in text or '\r' in text


def needs_script(words):
    # On the command line a fourth argument that begins with '-' asks for a
    # word from standard input; in a script it is taken as it stands.
    return len(words) >= 4 and words[3].startswith('-')


class Plan(object):
    """The edits one task makes: a list of edits, each a command word and its
    arguments after the file name, or a script as the user wrote it. One edit
    the command line can carry runs as that command, the rest as one script."""

    def __init__(self, edits, script=None, nothing_is_done=False):
        self.edits = edits
        self.script = script
        # quill says on standard error that an uncomment found nothing to
        # take back (status 1); for the state commented-in that is the state
        # reached already, not a failure.
        self.nothing_is_done = nothing_is_done

    def empty(self):
        return self.script is None and not self.edits

    def command(self, quill, path):
        """The command line and the script for its standard input (or None)."""
        if self.script is not None:
            return [quill, 'apply', path, '-'], self.script
        if len(self.edits) == 1 and not needs_script(self.edits[0]):
            words = self.edits[0]
            return [quill, words[0], path] + words[1:], None
        for words in self.edits:
            if any(holds_line_break(word) for word in words):
                raise ValueError('this edit cannot be one line of a script, as it holds a line break: %r' % words)
        return [quill, 'apply', path, '-'], ''.join(script_line(words) + '\n' for words in self.edits)


class Quill(object):
    """Runs the quill program for one file under the task's rule set."""

    def __init__(self, module, executable, path, rules):
        self.module = module
        self.executable = executable
        self.path = path
        self.rules = rules

    def run(self, argv, stdin=None, dry_run=False):
        environment = {'QUILL_STATUS': 'posix'}
        if self.rules:
            environment['QUILL_RULES'] = self.rules
        if dry_run:
            environment['QUILL_DRY_RUN'] = '1'
        data = None if stdin is None else to_bytes(stdin, errors='surrogate_or_strict')
        rc, out, err = self.module.run_command(argv, data=data, binary_data=True,
                                               environ_update=environment, encoding=None)
        return rc, out, to_text(err, errors='surrogate_then_replace')

    def check(self, rc, err, argv, stdin, nothing_is_done=False):
        """Fails the task on a refusal or failure: a status beyond 'nothing to
        do', or any line on standard error (quill prints none where it merely
        found nothing, but for an uncomment: nothing_is_done)."""
        if rc in (POSIX_DONE, POSIX_NOTHING) and not err.strip():
            return
        if rc == POSIX_NOTHING and nothing_is_done:
            return
        message = err.strip() or 'quill ended with status %d' % rc
        result = dict(msg=message, rc=rc, stderr=err, path=self.path, command=argv)
        if stdin is not None:
            result['script'] = stdin
        self.module.fail_json(**result)

    def lines(self, words):
        """The lines a read command prints (read_all, list_sections)."""
        argv = [self.executable] + words[:1] + [self.path] + words[1:]
        rc, out, err = self.run(argv)
        self.check(rc, err, argv, None)
        return to_text(out, errors='surrogate_then_replace').splitlines()


def plan_for(params, quill):
    """The edits the task's options ask for."""
    if params['edits'] is not None:
        lines = params['edits']
        for line in lines:
            if holds_line_break(line):
                quill.module.fail_json(msg='an item of edits holds a line break: %r' % line)
        return Plan([], script=''.join(line + '\n' for line in lines))

    section, key, value, state = params['section'], params['key'], params['value'], params['state']
    if section is None:
        quill.module.fail_json(msg='section is required unless edits is given')
    if state == 'present':
        return Plan([['write', section, key, value]])
    if state == 'commented':
        if value is None:
            return Plan([['write_comment', section, key]])
        return Plan([['comment_pair', section, key, value]])
    if state == 'uncommented':
        if value is None:
            return Plan([['uncomment', section, key]], nothing_is_done=True)
        return Plan([['uncomment_pair', section, key, value]], nothing_is_done=True)
    # absent: one delete takes one line away, so as many are made as the
    # section has lines of the key (as many as there are sections at all,
    # for a section); those left over find nothing, which is no failure.
    if key is None:
        count = len(quill.lines(['list_sections']))
        return Plan([['delete_section', section]] * count)
    count = len(quill.lines(['read_all', section, key]))
    if value is None:
        return Plan([['delete', section, key]] * count)
    return Plan([['delete_pair', section, key, value]] * count)


def file_digest(path):
    try:
        with open(path, 'rb') as f:
            return hashlib.sha256(f.read()).hexdigest()
    except (IOError, OSError):
        return None


def find_executable(module, name):
    if os.sep in name:
        if not os.access(name, os.X_OK):
            module.fail_json(msg='the quill program %s cannot be run' % name)
        return name
    return module.get_bin_path(name, required=True)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type='path', required=True, aliases=['dest']),
            section=dict(type='str'),
            key=dict(type='str', aliases=['option'], no_log=False),
            value=dict(type='str'),
            state=dict(type='str', default='present',
                       choices=['present', 'absent', 'commented', 'uncommented']),
            rules=dict(type='str',
                       choices=['exact', 'windows', 'config', 'php', 'auto']),
            edits=dict(type='list', elements='str'),
            create=dict(type='bool', default=True),
            executable=dict(type='str', default='quill'),
        ),
        mutually_exclusive=[['edits', 'section'], ['edits', 'key'], ['edits', 'value']],
        add_file_common_args=True,
        supports_check_mode=True,
    )
    params = module.params
    if params['edits'] is not None:
        if params['state'] != 'present':
            module.fail_json(msg='state cannot be used with edits')
    elif params['key'] is None and params['state'] != 'absent':
        module.fail_json(msg='key is required for state=%s' % params['state'])
    elif params['value'] is None and params['state'] == 'present':
        module.fail_json(msg='value is required for state=present')

    # Only this module says whether a run is a dry run.
    os.environ.pop('QUILL_DRY_RUN', None)
    path = os.path.abspath(params['path'])
    existed = os.path.lexists(path)
    if not existed and not params['create']:
        module.fail_json(msg='%s does not exist, and create is false' % path, path=path)

    quill = Quill(module, find_executable(module, params['executable']), path, params['rules'])
    plan = plan_for(params, quill)
    result = dict(changed=False, path=path, created=False)
    if plan.empty():
        module.exit_json(**result)
    try:
        argv, stdin = plan.command(quill.executable, path)
    except ValueError as e:
        module.fail_json(msg=str(e), path=path)
    result['command'] = argv
    if stdin is not None:
        result['script'] = stdin

    rc, diff, err = quill.run(argv, stdin, dry_run=True)
    quill.check(rc, err, argv, stdin, plan.nothing_is_done)
    if not diff:
        module.exit_json(**result)
    result['changed'] = True
    if module._diff:
        result['diff'] = dict(before_header=path, after_header=path,
                              prepared=to_text(diff, errors='surrogate_then_replace'))
    if module.check_mode:
        module.exit_json(**result)

    before = file_digest(path)
    rc, _, err = quill.run(argv, stdin)
    quill.check(rc, err, argv, stdin, plan.nothing_is_done)
    result['created'] = not existed and os.path.lexists(path)
    result['changed'] = result['created'] or file_digest(path) != before
    if result['created']:
        file_args = module.load_file_common_arguments(params, path=path)
        result['changed'] = module.set_fs_attributes_if_different(file_args, result['changed'])
    module.exit_json(**result)


if __name__ == '__main__':
    main()
