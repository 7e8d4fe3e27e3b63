# Unit tests of the quill.profile.ini module: how it turns options into quill
# command lines and scripts, and how whole runs of it against a real quill
# decide what changed.
#   QUILL=/path/to/quill python3 -m unittest discover -s tests/unit
from __future__ import absolute_import, division, print_function
__metaclass__ = type

import contextlib
import importlib.util
import io
import json
import os
import shutil
import stat
import tempfile
import unittest
from unittest import mock

import yaml
from ansible.module_utils import basic
from ansible.module_utils.common.text.converters import to_bytes

HERE = os.path.dirname(os.path.abspath(__file__))
MODULE_PATH = os.path.join(HERE, '..', '..', 'plugins', 'modules', 'ini.py')
spec = importlib.util.spec_from_file_location('quill_profile_ini', MODULE_PATH)
ini = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ini)

QUILL = os.environ.get('QUILL') or shutil.which('quill')


class ScriptLines(unittest.TestCase):
    def test_arguments_are_quoted_with_inner_quotes_doubled(self):
        cases = [
            (['write', 'Main', 'Title', 'Order Desk'], 'write "Main" "Title" "Order Desk"'),
            (['write', 'Main', 'Motto', 'say "hi"'], 'write "Main" "Motto" "say ""hi"""'),
            (['write', 'Main', 'Empty', ''], 'write "Main" "Empty" ""'),
            (['delete_section', 'C:\\DATA'], 'delete_section "C:\\DATA"'),
        ]
        for words, line in cases:
            with self.subTest(words=words):
                self.assertEqual(ini.script_line(words), line)


class Commands(unittest.TestCase):
    def test_one_edit_runs_as_its_command_unless_its_value_begins_with_a_dash(self):
        cases = [
            ([['write', 'Main', 'Title', 'x']], ['q', 'write', '/f.ini', 'Main', 'Title', 'x'], None),
            ([['write', 'Main', 'Title', '']], ['q', 'write', '/f.ini', 'Main', 'Title', ''], None),
            ([['write_comment', 'Main', '-k']], ['q', 'write_comment', '/f.ini', 'Main', '-k'], None),
            ([['write', 'Main', 'Offset', '-5']], ['q', 'apply', '/f.ini', '-'], 'write "Main" "Offset" "-5"\n'),
            ([['delete', 'Main', 'A']] * 2, ['q', 'apply', '/f.ini', '-'], 'delete "Main" "A"\n' * 2),
        ]
        for edits, argv, script in cases:
            with self.subTest(edits=edits):
                self.assertEqual(ini.Plan(edits).command('q', '/f.ini'), (argv, script))

    def test_a_script_as_written_goes_to_apply_unchanged(self):
        plan = ini.Plan([], script='write Main Title "A B"\n-d Main Old\n')
        self.assertEqual(plan.command('q', '/f.ini'), (['q', 'apply', '/f.ini', '-'], 'write Main Title "A B"\n-d Main Old\n'))

    def test_an_edit_with_a_line_break_is_never_split_over_script_lines(self):
        with self.assertRaises(ValueError):
            ini.Plan([['write', 'Main', 'Title', '-a\n[X]']]).command('q', '/f.ini')
        with self.assertRaises(ValueError):
            ini.Plan([['delete', 'Main', 'a\rb']] * 2).command('q', '/f.ini')

    def test_nothing_to_do_is_an_empty_plan(self):
        self.assertTrue(ini.Plan([]).empty())
        self.assertFalse(ini.Plan([], script='').empty())


class Documentation(unittest.TestCase):
    """What ansible-doc shows agrees with what the module takes."""

    def argument_spec(self):
        with mock.patch.object(ini, 'AnsibleModule', side_effect=RuntimeError) as constructor:
            with self.assertRaises(RuntimeError):
                ini.main()
        return constructor.call_args.kwargs['argument_spec']

    def test_every_option_is_documented_with_its_type_default_and_choices(self):
        options = yaml.safe_load(ini.DOCUMENTATION)['options']
        spec = self.argument_spec()
        self.assertEqual(sorted(options), sorted(spec))
        for name, entry in spec.items():
            with self.subTest(option=name):
                documented = options[name]
                self.assertEqual(documented['type'], entry['type'])
                self.assertEqual(documented.get('default'), entry.get('default'))
                self.assertEqual(documented.get('choices'), entry.get('choices'))
                self.assertEqual(documented.get('required', False), entry.get('required', False))
                self.assertEqual(documented.get('aliases'), entry.get('aliases'))
                self.assertEqual(documented.get('elements'), entry.get('elements'))

    def test_examples_and_return_values_are_yaml(self):
        examples = yaml.safe_load(ini.EXAMPLES)
        self.assertTrue(all('quill.profile.ini' in task for task in examples))
        returned = yaml.safe_load(ini.RETURN)
        self.assertEqual(sorted(returned), ['command', 'created', 'path', 'rc', 'script', 'stderr'])


@unittest.skipUnless(QUILL, 'no quill program (set QUILL)')
class Runs(unittest.TestCase):
    """The module's main() against the real quill, with its JSON result."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.path = os.path.join(self.dir, 'app.ini')
        saved = dict(os.environ)
        self.addCleanup(lambda: (os.environ.clear(), os.environ.update(saved)))

    def write(self, text):
        with open(self.path, 'wb') as f:
            f.write(text)

    def read(self):
        with open(self.path, 'rb') as f:
            return f.read()

    def run_module(self, check_mode=False, diff=False, **args):
        args.setdefault('path', self.path)
        args['executable'] = QUILL
        args['_ansible_check_mode'] = check_mode
        args['_ansible_diff'] = diff
        args['_ansible_remote_tmp'] = self.dir
        args['_ansible_tmpdir'] = self.dir
        basic._ANSIBLE_ARGS = to_bytes(json.dumps({'ANSIBLE_MODULE_ARGS': args}))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            with self.assertRaises(SystemExit):
                ini.main()
        return json.loads(out.getvalue())

    def test_absent_takes_every_line_of_the_key_in_one_change(self):
        self.write(b'[Main]\r\nPath=1\r\nTitle=x\r\nPath=2\r\nPath=3\r\n[Next]\r\nPath=4\r\n')
        first = self.run_module(section='Main', key='Path', state='absent')
        self.assertTrue(first['changed'])
        self.assertEqual(first['script'], 'delete "Main" "Path"\n' * 3)
        self.assertEqual(self.read(), b'[Main]\r\nTitle=x\r\n[Next]\r\nPath=4\r\n')
        self.assertFalse(self.run_module(section='Main', key='Path', state='absent')['changed'])

    def test_a_dry_run_asked_for_in_the_environment_does_not_stop_the_change(self):
        self.write(b'[Main]\nTitle=x\n')
        os.environ['QUILL_DRY_RUN'] = '1'
        result = self.run_module(section='Main', key='Title', value='y')
        self.assertTrue(result['changed'])
        self.assertEqual(self.read(), b'[Main]\nTitle=y\n')

    def test_check_mode_reports_the_change_and_leaves_the_file_alone(self):
        self.write(b'[Main]\nTitle=x\n')
        os.utime(self.path, (1000000000, 1000000000))
        result = self.run_module(check_mode=True, diff=True, section='Main', key='Title', value='y')
        self.assertTrue(result['changed'])
        self.assertEqual(result['diff']['prepared'],
                         '--- %s\n+++ %s\n@@ -1,2 +1,2 @@\n [Main]\n-Title=x\n+Title=y\n' % (self.path, self.path))
        self.assertEqual(self.read(), b'[Main]\nTitle=x\n')
        self.assertEqual(os.stat(self.path).st_mtime, 1000000000)

    def test_a_refusal_fails_with_quills_line_and_status(self):
        self.write(b'[Main]\nTitle=x\n')
        result = self.run_module(section='Main', key=';Title', value='y')
        self.assertTrue(result['failed'])
        self.assertEqual(result['msg'], "quill : %s was not changed: the key begins with ';'." % self.path)
        self.assertEqual(result['rc'], 2)
        self.assertEqual(self.read(), b'[Main]\nTitle=x\n')

    def test_file_attributes_go_to_a_created_file_only(self):
        created = self.run_module(section='Main', key='Title', value='x', mode='0600')
        self.assertTrue(created['created'])
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o600)
        changed = self.run_module(section='Main', key='Title', value='y', mode='0644')
        self.assertTrue(changed['changed'])
        self.assertFalse(changed['created'])
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o600)

    def test_options_that_do_not_fit_together_fail_before_quill_runs(self):
        cases = [
            (dict(section='Main', key='Title'), 'value is required for state=present'),
            (dict(section='Main', state='commented'), 'key is required for state=commented'),
            (dict(key='Title', value='x'), 'section is required unless edits is given'),
            (dict(edits=['write Main A 1'], state='absent'), 'state cannot be used with edits'),
            (dict(edits=['write Main A 1\nwrite Main B 2']), "an item of edits holds a line break: 'write Main A 1\\nwrite Main B 2'"),
            (dict(section='Main', key='Title', value='x', create=False),
             '%s does not exist, and create is false' % os.path.join(self.dir, 'app.ini')),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.run_module(**args)
                self.assertTrue(result['failed'])
                self.assertEqual(result['msg'], message)
                self.assertFalse(os.path.exists(self.path))

    def test_edits_and_section_are_exclusive(self):
        result = self.run_module(edits=['write Main A 1'], section='Main')
        self.assertTrue(result['failed'])
        self.assertIn('mutually exclusive', result['msg'])


if __name__ == '__main__':
    unittest.main()
