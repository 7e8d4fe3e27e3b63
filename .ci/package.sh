#!/usr/bin/env bash
# Installation and packaging as a user meets them: installs a build into a
# scratch prefix and checks what lands there (program, man page, completion,
# library, headers, CMake package, pkg-config file), builds and runs a small
# consumer project against the installed library, makes the Debian and tar
# packages and runs the program from the unpacked Debian package.
#   .ci/package.sh [BUILD_DIR]     (default: build; configured and built here)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${1:-build}

source .ci/install_missing.sh
install_missing cmake g++ make mandoc dpkg-dev pkgconf file

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
step() { echo "+ $*"; }

step "build in $build"
cmake -S . -B "$build" >/dev/null
# Everything: cpack builds the whole tree first, one job at a time.
cmake --build "$build" -j3 >/dev/null

# What the build links: a static program depends on no shared C++ runtime.
static=$(sed -n 's/^QUILL_STATIC:BOOL=//p' "$build/CMakeCache.txt")
sanitize=$(sed -n 's/^QUILL_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
step "$build/quill is $(file -b "$build/quill" | grep -o '[a-z]* linked' || echo 'of unknown linkage')"
if [ "$static" = ON ] && [ "$sanitize" != ON ]; then
  libraries=$(ldd "$build/quill" 2>&1 || true)
  if grep -q 'libstdc++' <<<"$libraries"; then
    fail "quill links the shared C++ runtime although QUILL_STATIC is on"
  fi
fi

prefix=$scratch/prefix
step "cmake --install $build --prefix $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quill share/man/man1/quill.1 share/bash-completion/completions/quill \
  lib/liborbis.a include/orbis/profile.h include/orbis/env/parent_environment.h \
  include/orbis/env/dos_memory.h lib/cmake/orbis/orbisConfig.cmake \
  lib/cmake/orbis/orbisConfigVersion.cmake lib/pkgconfig/orbis.pc; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# The installed headers reach nothing outside include/orbis.
if grep -rhn '#include "' "$prefix/include/orbis" | grep -v '"dos_memory.h"'; then
  fail "an installed header includes a file that is not installed"
fi

step "mandoc -T lint share/man/man1/quill.1"
mandoc -T lint "$prefix/share/man/man1/quill.1" || fail "the man page is not clean under mandoc -T lint"

# Runs an installed program on a copy of the example and checks the read.
check_program() {
  local program=$1 where=$2 value status
  cp examples/app.ini "$scratch/run.ini"
  set +e
  value=$("$program" read "$scratch/run.ini" Main Title </dev/null)
  status=$?
  set -e
  [ "$status" -eq 1 ] && [ "$value" = "Order Desk" ] ||
    fail "$where: read gave '$value' with status $status"
  "$program" write "$scratch/run.ini" Main Title "Order Desk North" </dev/null || true
  value=$("$program" read "$scratch/run.ini" Main Title </dev/null || true)
  [ "$value" = "Order Desk North" ] || fail "$where: the written value reads back as '$value'"
}
check_program "$prefix/bin/quill" "installed program"

step "consumer project with find_package(orbis)"
cmake -S tests/package/consumer -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
cp examples/app.ini "$scratch/consumer.ini"
output=$(env -u QUILL_DOS_MEMORY "$scratch/consumer/orbis_consumer" "$scratch/consumer.ini") || fail "the consumer failed: $output"
expected=$'Title=Order Desk (10)\nChecked=yes\nblock not found'
[ "$output" = "$expected" ] || fail "the consumer printed: $output"
value=$("$prefix/bin/quill" read "$scratch/consumer.ini" Main Checked </dev/null || true)
[ "$value" = yes ] || fail "the consumer's write is not in the file (read gave '$value')"

step "consumer with pkg-config"
cat >"$scratch/pc_consumer.cpp" <<'EOF'
#include <orbis/profile.h>
#include <cstdio>
int main(int, char** argv) {
  char value[64];
  profile_get_string("Printer", "Port", "", value, sizeof value, argv[1]);
  std::puts(value);
}
EOF
# shellcheck disable=SC2046
c++ -o "$scratch/pc_consumer" "$scratch/pc_consumer.cpp" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs orbis)
[ "$("$scratch/pc_consumer" examples/app.ini)" = LPT1 ] || fail "the pkg-config consumer read no value"

step "installed completion"
bash tests/completion/completion_test.sh "$prefix/share/bash-completion/completions/quill" \
  "$prefix/bin/quill" || fail "the installed completion"

step "cpack -G DEB and TGZ"
(cd "$build" && cpack -G "DEB;TGZ" -B "$scratch/packages" >/dev/null)
program_deb=$(ls "$scratch"/packages/quill_*.deb)
dev_deb=$(ls "$scratch"/packages/liborbis-dev_*.deb)
tarball=$(ls "$scratch"/packages/quill-*.tar.gz)
dpkg-deb -f "$program_deb"
depends=$(dpkg-deb -f "$program_deb" Depends || true)
echo "Depends of quill: ${depends:-(none)}"
if [ "$static" = ON ] && [ "$sanitize" != ON ] && grep -q 'libstdc++' <<<"$depends"; then
  fail "the quill package depends on libstdc++ although the program is static"
fi
listing=$(dpkg-deb -c "$program_deb")
for f in ./usr/bin/quill ./usr/share/man/man1/quill.1 ./usr/share/bash-completion/completions/quill; do
  grep -qF " $f" <<<"$listing" || fail "the quill package lacks $f"
done
listing=$(dpkg-deb -c "$dev_deb")
for f in ./usr/lib/liborbis.a ./usr/include/orbis/profile.h ./usr/lib/cmake/orbis/orbisConfig.cmake \
  ./usr/lib/pkgconfig/orbis.pc; do
  grep -qF " $f" <<<"$listing" || fail "the liborbis-dev package lacks $f"
done
listing=$(tar -tzf "$tarball")
grep -q '/usr/bin/quill$' <<<"$listing" || fail "the tar package lacks bin/quill"

step "program from the unpacked Debian package"
dpkg-deb -x "$program_deb" "$scratch/unpacked"
check_program "$scratch/unpacked/usr/bin/quill" "packaged program"
mandoc -T lint "$scratch/unpacked/usr/share/man/man1/quill.1" || fail "the packaged man page"

if [ "$failures" -ne 0 ]; then
  echo "package checks: $failures failed" >&2
  exit 1
fi
echo "package checks passed"
