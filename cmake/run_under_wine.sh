#!/usr/bin/env bash
# Runs one Windows test program under wine for ctest: run_under_wine.sh WINE PROGRAM ARGS...
#
# On a loaded machine wine now and then fails to start a program at all: it
# ends at once with a failing status and nothing printed. Every test program
# prints before its tests (the test runner's banner, a listing, a replayed
# input's name), so a run that failed and printed nothing is started again,
# at most twice, and each new start is said on standard error. A test that
# itself fails that way fails every time and so still fails. A run that
# printed anything keeps its status, pass or fail.
set -uo pipefail

wine=$1
shift

output=$(mktemp "${TMPDIR:-/tmp}/run_under_wine.XXXXXX") || exit 1
trap 'rm -f "$output"' EXIT

for attempt in 1 2 3; do
  # tee keeps the output streaming to ctest (a test that times out still
  # shows how far it came) and keeps a copy to tell whether anything came.
  "$wine" "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  if [ "$status" = 0 ] || [ -s "$output" ]; then
    exit "$status"
  fi
  if [ "$attempt" != 3 ]; then
    echo "run_under_wine.sh: wine ended with status $status before the program printed anything; starting it again" >&2
  fi
done
echo "run_under_wine.sh: wine did not start the program in three tries" >&2
exit "$status"
