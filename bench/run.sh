#!/usr/bin/env bash
# Times quill write and quill read of a key in the last section of generated
# CR LF profiles of 1, 10 and 100 MB beside cp of the file and grep -m1 -F of
# the last section's header, and prints the ratios and quill's peak memory.
# Run after a build: bench/run.sh [build directory]. Files go to a tmpfs
# (QUILL_BENCH_DIR, /dev/shm by default) so the disk's flush is not measured.
set -euo pipefail
build=${1:-build}
quill="$build/quill"
make_profile="$build/bench/quill_make_profile"
measure="$build/bench/quill_measure"
dir=${QUILL_BENCH_DIR:-/dev/shm/quill-bench}
runs=${QUILL_BENCH_RUNS:-9}
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT

printf '%-7s %9s %9s %9s %7s %9s %9s %7s %10s %10s\n' size cp_ms write_ms ratio "" grep_ms read_ms ratio write_KiB read_KiB
for mb in 1 10 100; do
  profile="$dir/profile-$mb.ini"
  "$make_profile" "$mb" "$profile"
  cp "$profile" "$dir/work.ini"
  read -r cp_ms _ < <("$measure" "$runs" -- cp "$profile" "$dir/copy.ini")
  read -r write_ms write_kb < <("$measure" "$runs" -- "$quill" write "$dir/work.ini" Last beta 3)
  read -r grep_ms _ < <("$measure" "$runs" -- grep -m1 -F "[Last]" "$profile")
  read -r read_ms read_kb < <("$measure" "$runs" -- "$quill" read "$profile" Last beta)
  awk -v mb="$mb" -v c="$cp_ms" -v w="$write_ms" -v g="$grep_ms" -v r="$read_ms" -v wk="$write_kb" -v rk="$read_kb" \
    'BEGIN { printf "%-7s %9.2f %9.2f %9.2f %7s %9.2f %9.2f %7.2f %10d %10d\n", mb " MB", c, w, w / c, "", g, r, r / g, wk, rk }'
done
