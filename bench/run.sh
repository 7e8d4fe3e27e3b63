#!/usr/bin/env bash
# Prints, in one run, every figure of the performance aims as a ratio of
# quill to its floor (the same work done by a plain tool, or by quill in the
# plainer way), with the minimum and the median of interleaved runs, pair by
# pair, and the peak memory of a large write and a large apply. Run after a build: bench/run.sh [build directory].
# Files go to a tmpfs (QUILL_BENCH_DIR, /dev/shm by default); the one figure
# on disk uses QUILL_BENCH_DISK_DIR (/var/tmp by default). QUILL_BENCH_RUNS
# sets the runs per command (9).
set -euo pipefail
build=${1:-build}
quill="$build/quill"
make_profile="$build/bench/quill_make_profile"
measure="$build/bench/quill_measure"
scan_floor="$build/bench/quill_scan_floor"
dir=${QUILL_BENCH_DIR:-/dev/shm/quill-bench}
disk=${QUILL_BENCH_DISK_DIR:-/var/tmp}/quill-bench-disk
runs=${QUILL_BENCH_RUNS:-9}
mkdir -p "$dir" "$disk"
trap 'rm -rf "$dir" "$disk"' EXIT

"$make_profile" 100 "$dir/p100.ini"
"$make_profile" 1 "$dir/p1.ini"
for f in w100 a100 t100 tr100; do cp "$dir/p100.ini" "$dir/$f.ini"; done
cp "$dir/p100.ini" "$disk/w100.ini"
for f in m1 w1 a1 b1 c1; do cp "$dir/p1.ini" "$dir/$f.ini"; done
# The large profile's text in UTF-16 LE, to read and to write.
"$make_profile" 100 "$dir/u100.ini" utf16
cp "$dir/u100.ini" "$dir/wu100.ini"
printf '[Main]\r\nTitle=Hello\r\n' > "$dir/small.ini"
head -c 1000 "$dir/p1.ini" >> "$dir/small.ini"
# One line of 1 MiB, of "[" or of "x", then the section read.
for byte in '[' x; do
  name=$([ "$byte" = x ] && echo other || echo brackets)
  { head -c 1048576 /dev/zero | tr '\0' "$byte"; printf '\r\n[S]\r\nk=1\r\n'; } > "$dir/$name.ini"
done
# Scripts of edits spread over a profile of sections numbered from 0 (every
# tenth section for the small profile, evenly for the large one), half of
# them new keys of the last section; and a merge source of keys spread the
# same way.
sections1=$(grep -c '^\[Section' "$dir/p1.ini")
sections100=$(grep -c '^\[Section' "$dir/p100.ini")
script() {  # EDITS SECTIONS STRIDE
  local i s
  for ((i = 0; i < $1; ++i)); do
    s=$(( (i * $3) % $2 ))
    if (( i % 2 == 0 )); then
      printf 'write Section%d key%d "new value %d"\n' "$s" $(( i % 20 )) "$i"
    else
      printf 'write Last added%d %d\n' "$i" "$i"
    fi
  done
}
script 200 "$sections1" 10 > "$dir/edits200.txt"
script 1000 "$sections1" 10 > "$dir/edits1000.txt"
script 10000 "$sections1" 10 > "$dir/edits10000.txt"
script 10 "$sections100" $(( sections100 / 10 + 1 )) > "$dir/edits10.txt"
for ((i = 0; i < 200; ++i)); do
  printf '[Section%d]\r\nkey%d=merged %d\r\n' $(( (i * 10) % sections1 )) $(( i % 20 )) "$i"
done > "$dir/source.ini"

printf '%-44s %-28s %17s %17s %13s %s\n' figure floor "quill min/med ms" "floor min/med ms" "ratio min/med" aim
figure() {
  local what=$1 floor=$2 aim=$3
  shift 3
  local a_min a_med b_min b_med r_min r_med peak
  read -r a_min a_med b_min b_med r_min r_med peak < <("$measure" "$runs" -- "$@")
  printf '%-44s %-28s %8s/%-8s %8s/%-8s %6s/%-6s %s\n' "$what" "$floor" "$a_min" "$a_med" \
    "$b_min" "$b_med" "$r_min" "$r_med" "$aim"
  last_peak=$peak
}

figure "read_section, 10-key last section, 100 MB" "read of one key of it" "<= 1.3" \
  "$quill" read_section "$dir/p100.ini" Last --vs "$quill" read "$dir/p100.ini" Last beta
figure "read, last section, 100 MB" "read() + memchr for [" "<= 1.1" \
  "$quill" read "$dir/p100.ini" Last beta --vs "$scan_floor" "$dir/p100.ini"
figure "read, UTF-16, 100 MB of text" "the same read in UTF-8" "<= 2.2" \
  "$quill" read "$dir/u100.ini" Last beta --vs "$quill" read "$dir/p100.ini" Last beta
figure "read, UTF-16, 100 MB of text" "read() + memchr of its bytes" "(none)" \
  "$quill" read "$dir/u100.ini" Last beta --vs "$scan_floor" "$dir/u100.ini"
figure "write, UTF-16, 100 MB of text, tmpfs" "the same write in UTF-8" "<= 2.2" \
  "$quill" write "$dir/wu100.ini" Last beta 3 --vs "$quill" write "$dir/w100.ini" Last beta 3
figure "write, last section, 100 MB, tmpfs" "cp" "<= 1.15" \
  "$quill" write "$dir/w100.ini" Last beta 3 --vs cp "$dir/p100.ini" "$dir/copy.ini"
write_peak=$last_peak
figure "write, last section, 100 MB, disk" "dd bs=1M conv=fsync" "<= 1.05" \
  "$quill" write "$disk/w100.ini" Last beta 3 \
  --vs dd if="$dir/p100.ini" of="$disk/copy.ini" bs=1M conv=fsync status=none
figure "write, 100 MB, QUILL_TRIM=1" "the same write without it" "<= 1.05" \
  env QUILL_TRIM=1 "$quill" write "$dir/tr100.ini" Last beta 3 \
  --vs env "$quill" write "$dir/t100.ini" Last beta 3
figure "read, 100 MB, QUILL_TRIM=1" "the same read without it" "<= 1.05" \
  env QUILL_TRIM=1 "$quill" read "$dir/p100.ini" Last beta --vs env "$quill" read "$dir/p100.ini" Last beta
figure "read of a 1 KB profile" "/bin/true" "<= 1.2" \
  "$quill" read "$dir/small.ini" Main Title --vs /bin/true
figure "a 1 MiB line full of [" "the same line of x" "<= 3" \
  "$quill" read "$dir/brackets.ini" S k --vs "$quill" read "$dir/other.ini" S k
figure "apply of 200 edits, 1 MB" "one write into it" "<= 1.5" \
  "$quill" apply "$dir/a1.ini" "$dir/edits200.txt" --vs "$quill" write "$dir/w1.ini" Last beta 3
figure "merge of 200 keys into 1 MB" "one write into it" "<= 1.5" \
  "$quill" merge "$dir/m1.ini" "$dir/source.ini" --vs "$quill" write "$dir/w1.ini" Last beta 3
figure "apply of 1,000 edits, 1 MB" "one write into it" "<= 2" \
  "$quill" apply "$dir/b1.ini" "$dir/edits1000.txt" --vs "$quill" write "$dir/w1.ini" Last beta 3
figure "apply of 10,000 edits, 1 MB" "one write into it" "<= 3" \
  "$quill" apply "$dir/c1.ini" "$dir/edits10000.txt" --vs "$quill" write "$dir/w1.ini" Last beta 3
apply10000_peak=$last_peak
figure "apply of 10 edits, 100 MB" "one write into it" "<= 1.1" \
  "$quill" apply "$dir/a100.ini" "$dir/edits10.txt" --vs "$quill" write "$dir/w100.ini" Last beta 3
apply_peak=$last_peak
figure "dry run, last section, 100 MB" "the same write made" "<= 1.2" \
  env QUILL_DRY_RUN=1 "$quill" write "$dir/p100.ini" Last beta 3 \
  --vs "$quill" write "$dir/w100.ini" Last beta 3
dry_peak=$last_peak
figure "dry run that changes nothing, 100 MB" "a read of the same key" "about 1" \
  env QUILL_DRY_RUN=1 "$quill" write "$dir/p100.ini" Last beta 2 \
  --vs "$quill" read "$dir/p100.ini" Last beta
# On a file system that shares extents (an XFS image with reflink, mounted
# where the machine allows it: as root, with mkfs.xfs), a write clones the
# unchanged blocks: its floor is the read that finds the change.
xfs_image="$disk/xfs.img" xfs_mount="$disk/xfs"
if [ "$(id -u)" = 0 ] && command -v mkfs.xfs >/dev/null && mkdir -p "$xfs_mount" &&
   truncate -s 600M "$xfs_image" && mkfs.xfs -q -m reflink=1 "$xfs_image" >/dev/null 2>&1 &&
   mount -o loop "$xfs_image" "$xfs_mount" 2>/dev/null; then
  trap 'umount "$xfs_mount"; rm -rf "$dir" "$disk"' EXIT
  cp "$dir/p100.ini" "$xfs_mount/w100.ini"
  figure "write, last section, 100 MB, XFS reflink" "read of that key there" "<= 1.3" \
    "$quill" write "$xfs_mount/w100.ini" Last beta 3 --vs "$quill" read "$xfs_mount/w100.ini" Last beta
  # A write that copies every byte and flushes them, as one does that shares
  # nothing: the copy dd makes, flushed.
  figure "write, last section, 100 MB, XFS reflink" "dd bs=1M conv=fsync there" "<= 0.25" \
    "$quill" write "$xfs_mount/w100.ini" Last beta 3 \
    --vs dd if="$xfs_mount/w100.ini" of="$xfs_mount/copy.ini" bs=1M conv=fsync status=none
else
  echo "no XFS with reflink could be mounted here: its figures are left out"
fi
printf '%-44s %-28s %17s %17s %13s %s\n' "peak memory, 100 MB write" "" "${write_peak} KiB" "" "" "< 4096 KiB"
printf '%-44s %-28s %17s %17s %13s %s\n' "peak memory, apply of 10 edits, 100 MB" "" "${apply_peak} KiB" "" "" "< 4096 KiB"
printf '%-44s %-28s %17s %17s %13s %s\n' "peak memory, dry run, 100 MB" "" "${dry_peak} KiB" "" "" "< 4096 KiB"
printf '%-44s %-28s %17s %17s %13s %s\n' "peak memory, apply of 10,000 edits, 1 MB" "" "${apply10000_peak} KiB" "" "" "< 8192 KiB"
printf 'runs per command: %s; cores: %s; %s\n' "$runs" "$(nproc)" "$(date -u '+%Y-%m-%d %H:%M UTC')"
