#!/usr/bin/env bash
# The collection's tests, against the quill program given: builds the
# collection archive and installs it into a scratch directory, then runs the
# offline sanity tests, yamllint and pycodestyle, a check of what ansible-doc
# shows, the module's unit tests and the playbook on three local hosts.
#   tests/run.sh QUILL
set -euo pipefail
collection=$(cd "$(dirname "$0")/.." && pwd)
quill=$(realpath "${1:?usage: tests/run.sh QUILL}")
# Debian's Python, which has the ansible packages.
python=${PYTHON:-/usr/bin/python3}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
step() { echo "+ $*"; }

step "build and install the collection archive"
archive=$("$python" "$collection/build_collection.py" "$scratch/archive")
export ANSIBLE_COLLECTIONS_PATH=$scratch/collections
ansible-galaxy collection install --offline -p "$scratch/collections" "$archive" >/dev/null
installed=$scratch/collections/ansible_collections/quill/profile
[ -f "$installed/plugins/modules/ini.py" ] || { echo "the archive holds no module" >&2; exit 1; }

# The sanity tests that need nothing from the network; the others
# (validate-modules, pylint, yamllint, pep8) set up virtual environments
# from PyPI. yamllint and pycodestyle run below from Debian's packages.
step "ansible-test sanity (the offline tests)"
sanity_tests=(action-plugin-docs compile empty-init future-import-boilerplate line-endings
  metaclass-boilerplate no-assert no-basestring no-dict-iteritems no-dict-iterkeys
  no-dict-itervalues no-get-exception no-illegal-filenames no-main-display no-smart-quotes
  no-unicode-literals replace-urlopen shebang shellcheck symlinks use-argspec-type-path
  use-compat-six)
(cd "$installed" && ansible-test sanity --local --python-interpreter "$python" \
  --python "$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')" \
  "${sanity_tests[@]/#/--test=}" 2>&1 | grep -v 'locale')

step "yamllint and pycodestyle"
yamllint -d '{extends: default, rules: {line-length: {max: 160}, document-start: disable,
  truthy: {allowed-values: ["true", "false"]}}}' "$collection/galaxy.yml" "$collection/meta" \
  "$collection/tests/playbooks"
# The line length and the ignores of ansible-test's pep8 test.
pycodestyle --max-line-length 160 --ignore E402,W503,W504,E741 "$collection/plugins" \
  "$collection/tests/unit" "$collection/build_collection.py"

step "ansible-doc quill.profile.ini"
doc=$(ansible-doc quill.profile.ini)
for expected in '> QUILL.PROFILE.INI' '= path' '- edits' '- rules' 'EXAMPLES:' 'RETURN VALUES:' \
  'rules: config' 'rules: windows' 'php.ini' 'app.service.d/override.conf' 'edits:'; do
  grep -qF -- "$expected" <<<"$doc" || { echo "ansible-doc shows no '$expected'" >&2; exit 1; }
done

step "unit tests"
unit=$(cd "$installed/tests/unit" && QUILL=$quill "$python" -m unittest -v 2>&1) || {
  echo "$unit" >&2
  exit 1
}
tail -n 3 <<<"$unit"
if grep -q 'skipped' <<<"$unit"; then
  echo "unit tests were skipped" >&2
  exit 1
fi

step "playbook on three local hosts"
ansible-playbook --syntax-check -i "$collection/tests/playbooks/inventory.ini" \
  "$collection/tests/playbooks/fleet.yml" >/dev/null
ANSIBLE_NOCOLOR=1 ANSIBLE_DISPLAY_FAILED_STDERR=0 ansible-playbook \
  -i "$collection/tests/playbooks/inventory.ini" "$collection/tests/playbooks/fleet.yml" \
  -e "quill=$quill" -e "base=$scratch/hosts" >"$scratch/playbook.log" 2>&1 || {
  cat "$scratch/playbook.log" >&2
  echo "the playbook failed" >&2
  exit 1
}
recap=$(sed -n '/^PLAY RECAP/,$p' "$scratch/playbook.log")
echo "$recap"
for host in north south east; do
  grep -qE "^$host +: ok=[1-9][0-9]* .* failed=0 " <<<"$recap" || { echo "$host did not pass" >&2; exit 1; }
done
echo "collection tests passed"
