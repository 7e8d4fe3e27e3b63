#!/bin/sh
# Runs the Windows profile oracle under wine on every crafted case and
# compares its output with the recorded answers in expected/.
#
#   run_oracle.sh [--update] [BUILD_DIR]
#
# --update rewrites expected/ from the oracle instead of comparing. The
# oracle is cross-compiled with MinGW-w64 into BUILD_DIR (default:
# build/oracle under the source tree). WINEPREFIX defaults to .wine-prefix
# under the source tree. Status 0 when every case agrees, 1 otherwise.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
build=${1:-$root/build/oracle}
: "${WINEPREFIX:=$root/.wine-prefix}"
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}

mkdir -p "$build" "$WINEPREFIX"
"$cxx" -std=c++17 -O2 -Wall -Wextra -static -o "$build/profile_oracle.exe" "$here/profile_oracle.cpp"

# wineserver's background processes would otherwise keep pipes open.
wineserver -p
trap 'wineserver -k || true' EXIT

# The crafted cases, and the realistic files of the test data, whose
# answers are recorded as data_<file name>.
failed=0
for case_file in "$here"/cases/*.ini "$here"/../data/*; do
  [ -f "$case_file" ] || continue
  case "$case_file" in
    "$here"/cases/*) name=$(basename "$case_file" .ini) ;;
    *) name=data_$(basename "$case_file") ;;
  esac
  queries="$here/cases/$name.queries"
  out="$build/$name.txt"
  set -- "$case_file"
  if [ -f "$queries" ]; then
    while IFS= read -r query; do set -- "$@" "$query"; done < "$queries"
  fi
  wine "$build/profile_oracle.exe" "$@" > "$out"
  if [ "$update" = 1 ]; then
    cp "$out" "$here/expected/$name.txt"
  elif ! cmp -s "$out" "$here/expected/$name.txt"; then
    echo "oracle differs from the recorded answers: $name" >&2
    diff "$here/expected/$name.txt" "$out" >&2 || true
    failed=1
  fi
done
exit $failed
