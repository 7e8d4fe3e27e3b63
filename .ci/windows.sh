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
# No desktop integration, no Mono or Gecko prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUILL_WERROR=ON
# The build runs nothing under wine: the tests are listed when ctest runs.
cmake --build build-win -j3
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
# Sets up a fresh prefix; its status tells little (the tests tell the rest).
wineboot -i </dev/null >/dev/null 2>&1 || true
ctest --test-dir build-win --output-on-failure -j3 </dev/null

# The tests that need a console (the pager's keys, a batch file's for /f,
# Ctrl-Break) skip without one; under a pseudo-terminal wine gives them one.
script -qec "wine build-win/tests/quill_tests.exe --gtest_filter=PagerOnConsole.*:ConsoleProgram.*:WindowsInterrupt.*" \
  /dev/null </dev/null
