#!/usr/bin/env bash
# Installation and packaging as a user and a packager meet them: installs a
# build into a scratch prefix and checks what lands there (program, man page,
# completion, library, headers, CMake package, pkg-config file), builds and
# runs a small consumer project against the installed library, makes the
# Debian and tar packages, lints the Debian packages with lintian and runs
# the program from the unpacked Debian package. Then it builds the commit
# twice more natively and twice for Windows, from two source copies into two
# build directories at different paths with one SOURCE_DATE_EPOCH, checks
# that the program and every package come out byte for byte the same, and
# unpacks the Windows ZIP archive and runs its batch example under wine.
#   .ci/package.sh [BUILD_DIR]     (default: build; configured and built here)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${1:-build}

source .ci/install_missing.sh
install_missing cmake g++ make mandoc dpkg-dev pkgconf file lintian git \
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64
QUILL_APT_LEAN=1 install_missing ansible-core python3-distlib

scratch=$(mktemp -d)
wine_started=
cleanup() {
  if [ -n "$wine_started" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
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
# lib, or lib/<multiarch> on Debian.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
step "cmake --install $build --prefix $prefix (libraries in $libdir)"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quill share/man/man1/quill.1.gz share/bash-completion/completions/quill \
  "$libdir/liborbis.a" include/orbis/profile.h include/orbis/write_mode.h \
  include/orbis/env/parent_environment.h \
  include/orbis/env/dos_memory.h "$libdir/cmake/orbis/orbisConfig.cmake" \
  "$libdir/cmake/orbis/orbisConfigVersion.cmake" "$libdir/pkgconfig/orbis.pc"; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# The Debian packages' own files are theirs alone.
[ ! -e "$prefix/share/doc" ] && [ ! -e "$prefix/share/lintian" ] ||
  fail "a plain installation holds the Debian packages' doc or lintian files"
# The installed headers reach nothing outside include/orbis.
if grep -rhn '#include "' "$prefix/include/orbis" | grep -v -e '"dos_memory.h"' -e '"write_mode.h"'; then
  fail "an installed header includes a file that is not installed"
fi

step "mandoc -T lint share/man/man1/quill.1.gz"
mandoc -T lint "$prefix/share/man/man1/quill.1.gz" || fail "the man page is not clean under mandoc -T lint"
cmp -s <(gzip -dc "$prefix/share/man/man1/quill.1.gz") doc/quill.1 ||
  fail "the installed man page is not doc/quill.1"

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
  $(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs orbis)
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
maintainer=$(sed -n 's/^QUILL_PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
for deb in "$program_deb" "$dev_deb"; do
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
    fail "$(basename "$deb"): the maintainer is not '$maintainer'"
done
listing=$(dpkg-deb -c "$program_deb")
for f in ./usr/bin/quill ./usr/share/man/man1/quill.1.gz ./usr/share/bash-completion/completions/quill \
  ./usr/share/doc/quill/copyright ./usr/share/doc/quill/changelog.Debian.gz; do
  grep -qF " $f" <<<"$listing" || fail "the quill package lacks $f"
done
listing=$(dpkg-deb -c "$dev_deb")
for f in "./usr/$libdir/liborbis.a" ./usr/include/orbis/profile.h ./usr/include/orbis/write_mode.h \
  "./usr/$libdir/cmake/orbis/orbisConfig.cmake" "./usr/$libdir/pkgconfig/orbis.pc" \
  ./usr/share/doc/liborbis-dev/copyright ./usr/share/doc/liborbis-dev/changelog.Debian.gz; do
  grep -qF " $f" <<<"$listing" || fail "the liborbis-dev package lacks $f"
done
listing=$(tar -tzf "$tarball")
grep -q '/usr/bin/quill$' <<<"$listing" || fail "the tar package lacks bin/quill"

# lintian's verdict, with the overrides the packages ship and their reasons
# (cmake/debian/*.lintian-overrides: the deliberately static program, and a
# first changelog entry that closes no request bug, as the packages are not
# uploaded to Debian). Any error or warning left fails.
step "lintian $(basename "$program_deb") $(basename "$dev_deb")"
set +e
verdict=$(lintian --fail-on error,warning "$program_deb" "$dev_deb" 2>&1)
status=$?
set -e
grep -v '^running with root privileges' <<<"$verdict" || true
if [ "$status" -ne 0 ] || grep -qE '^[EW]: ' <<<"$verdict"; then
  fail "lintian reports errors or warnings (status $status)"
fi

step "program from the unpacked Debian package"
dpkg-deb -x "$program_deb" "$scratch/unpacked"
check_program "$scratch/unpacked/usr/bin/quill" "packaged program"
mandoc -T lint "$scratch/unpacked/usr/share/man/man1/quill.1.gz" || fail "the packaged man page"

# Reproducible builds: the commit twice from two copies of the tree at other
# paths, into build directories of other names and depths, natively and for
# Windows, with the same SOURCE_DATE_EPOCH (the commit's time by default).
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
# Copies the tree as it stands (tracked and new files, not the ignored ones)
# to $1.
copy_tree() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp --parents -t "$1"
}
copy_tree "$scratch/a/quill"
copy_tree "$scratch/b/second/copy"
# Builds the program and its packages from source $1 into $2; $3 the
# generators, the rest CMake options.
build_packages() {
  local source=$1 dir=$2 generators=$3
  shift 3
  SOURCE_DATE_EPOCH=$epoch cmake -S "$source" -B "$dir" -DQUILL_TESTS=OFF \
    -DQUILL_BENCHMARKS=OFF "$@" >"$dir.log" 2>&1 &&
    SOURCE_DATE_EPOCH=$epoch cmake --build "$dir" -j3 >>"$dir.log" 2>&1 &&
    (cd "$dir" && SOURCE_DATE_EPOCH=$epoch cpack -G "$generators" -B "$dir/packages" >>"$dir.log" 2>&1) || {
    cat "$dir.log" >&2
    echo "FAIL: the build in $dir" >&2
    exit 1
  }
}
# Compares the same file of the two builds.
same_bytes() {
  if cmp "$scratch/$1" "$scratch/$2"; then
    echo "  identical: $(basename "$1")"
  else
    fail "two builds of one commit differ: $1 and $2"
  fi
}
step "reproducible native builds (SOURCE_DATE_EPOCH=$epoch)"
build_packages "$scratch/a/quill" "$scratch/a/build" "DEB;TGZ"
build_packages "$scratch/b/second/copy" "$scratch/b/other-build" "DEB;TGZ"
same_bytes a/build/quill b/other-build/quill
for f in "$scratch"/a/build/packages/*.deb "$scratch"/a/build/packages/*.tar.gz; do
  same_bytes "a/build/packages/$(basename "$f")" "b/other-build/packages/$(basename "$f")"
done

# The Ansible collection's archive, from the same two copies.
step "reproducible Ansible collection archives"
collection_archive() {
  SOURCE_DATE_EPOCH=$epoch /usr/bin/python3 "$1/integrations/ansible/build_collection.py" "$2"
}
collection_a=$(collection_archive "$scratch/a/quill" "$scratch/a/collection")
collection_b=$(collection_archive "$scratch/b/second/copy" "$scratch/b/collection")
same_bytes "a/collection/$(basename "$collection_a")" "b/collection/$(basename "$collection_b")"
listing=$(tar -tzf "$collection_a")
for f in MANIFEST.json FILES.json README.md LICENSE meta/runtime.yml plugins/modules/ini.py; do
  grep -qx "$f" <<<"$listing" || fail "the collection archive lacks $f"
done
if grep -q -e build_collection.py -e __pycache__ <<<"$listing"; then
  fail "the collection archive holds files of the build: $(grep -e build_collection.py -e __pycache__ <<<"$listing")"
fi
tar -xzOf "$collection_a" MANIFEST.json | grep -q 'quill program (2\.2\.9 or later' ||
  fail "the collection archive does not say which quill it needs"

step "reproducible Windows builds"
build_packages "$scratch/a/quill" "$scratch/a/build-win" ZIP \
  -DCMAKE_TOOLCHAIN_FILE="$scratch/a/quill/cmake/mingw-w64.cmake"
build_packages "$scratch/b/second/copy" "$scratch/b/win" ZIP \
  -DCMAKE_TOOLCHAIN_FILE="$scratch/b/second/copy/cmake/mingw-w64.cmake"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$scratch/a/build-win/CMakeCache.txt")
zip_name=quill-$version-win64.zip
same_bytes a/build-win/quill.exe b/win/quill.exe
same_bytes "a/build-win/packages/$zip_name" "b/win/packages/$zip_name"

# The ZIP as a Windows user gets it: unpacked, its batch example run from
# another directory, in a wine prefix of this run. The wine server runs
# from before the first wine command until the end: its background
# processes would otherwise hold this script's pipes open.
step "$zip_name under wine"
mkdir -p "$scratch/zip"
(cd "$scratch/zip" && cmake -E tar xf "$scratch/a/build-win/packages/$zip_name")
unpacked=$scratch/zip/quill-$version-win64
listing=$(cd "$unpacked" && LC_ALL=C ls)
[ "$listing" = $'README.md\napp.ini\nquill.exe\nquill.html\nread_and_write.bat' ] ||
  fail "the ZIP holds: $(tr '\n' ' ' <<<"$listing")"
grep -q '<title>QUILL(1)</title>' "$unpacked/quill.html" || fail "quill.html is no rendering of the man page"
export WINEPREFIX=$scratch/wine-prefix WINEDEBUG=-all
# No desktop integration, no Mono or Gecko prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
wine_started=yes
wineserver -p </dev/null >"$scratch/wineserver.log" 2>&1
wineboot -i </dev/null >"$scratch/wineboot.log" 2>&1 || true
example=$(winepath -w "$unpacked/read_and_write.bat")
set +e
output=$(cd "$scratch" && wine cmd /c "$example" </dev/null 2>"$scratch/example.err" | tr -d '\r')
set -e
expected=$'The title is Order Desk\nwritten\nThe title is now Order Desk North'
[ "$output" = "$expected" ] || fail "the batch example printed: $output $(cat "$scratch/example.err")"
grep -q $'^Title=Order Desk North\r$' "$unpacked/demo.ini" || fail "the batch example's write is not in demo.ini"
cmp -s "$unpacked/app.ini" examples/app.ini || fail "the batch example changed app.ini"
wineserver -k >/dev/null 2>&1 || true
wine_started=

if [ "$failures" -ne 0 ]; then
  echo "package checks: $failures failed" >&2
  exit 1
fi
echo "package checks passed"
