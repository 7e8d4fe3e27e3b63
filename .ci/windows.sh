#!/usr/bin/env bash
# The Windows build: cross-compiled with MinGW-w64, its tests run under wine
# in a wine prefix of its own. The wine server is started before the tests
# and stopped after them, whatever they do: its background processes would
# otherwise hold the pipes of this script open and the run would never end.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/install_missing.sh
install_missing cmake make mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 googletest mandoc

export WINEPREFIX="$PWD/build-win/wine-prefix"
export WINEDEBUG=-all
# Wine takes its code pages from the locale; the C locale gives a western
# system's, ANSI 1252 and OEM 437, which the tests of code page text are
# written for (a locale need not be installed for that, but one that is not
# makes the shell warn).
export LC_ALL=C.UTF-8
# No desktop integration, no Mono or Gecko prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT

# Starts the prefix's server for the run. One already running there (left
# by an earlier run that was killed, or started by hand) is named and
# stopped first, so the tests run under a server of this run's settings.
start_wineserver() {
  local log="$PWD/build-win/wineserver.log" status=0
  wineserver -p </dev/null >"$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    echo "windows.sh: a wine server already runs for $WINEPREFIX (wineserver -p: status $status); stopping it to start this run's own" >&2
    wineserver -k </dev/null >>"$log" 2>&1 || true
    wineserver -w </dev/null >>"$log" 2>&1 || true
    if ! wineserver -p </dev/null >>"$log" 2>&1; then
      echo "windows.sh: the wine server for $WINEPREFIX could not be started:" >&2
      cat "$log" >&2
      exit 1
    fi
  fi
}

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUILL_WERROR=ON
# The build runs nothing under wine: the tests are listed when ctest runs.
cmake --build build-win -j3
mkdir -p "$WINEPREFIX"
start_wineserver
# Sets up a fresh prefix (without it a first test waits for the setup and
# times out); its status tells little (the tests tell the rest).
wineboot -i </dev/null >"$PWD/build-win/wineboot.log" 2>&1 || true
ctest --test-dir build-win --output-on-failure -j3 </dev/null

# The tests that need a console (the pager's keys, a batch file's for /f,
# console output, Ctrl-Break) skip without one; under a pseudo-terminal wine
# gives them one.
script -qec "wine build-win/tests/quill_tests.exe --gtest_filter=PagerOnConsole.*:ConsoleProgram.*:ConsoleOutput.*:AnsiBatch.*:WindowsInterrupt.*" \
  /dev/null </dev/null

# A double-byte ANSI code page (Shift-JIS, 932), whose second bytes can read
# as brackets: the code page tests and the oracle again under it.
env LC_ALL=ja_JP.UTF-8 wine build-win/tests/quill_tests.exe \
  --gtest_filter=AnsiCodePage.*:WindowsOracle.* </dev/null
