#!/usr/bin/env bash
# The Ansible collection's tests against the program the README's commands
# built (build/quill): sanity, lint, documentation, unit tests, and the
# playbook on three hosts of this machine.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/install_missing.sh
QUILL_APT_LEAN=1 install_missing ansible-core python3-distlib python3-yaml yamllint pycodestyle shellcheck

integrations/ansible/tests/run.sh build/quill
