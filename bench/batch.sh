#!/usr/bin/env bash
# Times quill apply of 200 edits and quill merge of 200 keys into a 1 MB CR LF
# profile beside one quill write to it, and prints the ratios. The edits and
# keys are spread over the whole profile (every tenth section, and new keys
# in the last one). Run after a build: bench/batch.sh [build directory].
# Files go to a tmpfs (QUILL_BENCH_DIR, /dev/shm by default).
set -euo pipefail
build=${1:-build}
quill="$build/quill"
make_profile="$build/bench/quill_make_profile"
measure="$build/bench/quill_measure"
dir=${QUILL_BENCH_DIR:-/dev/shm/quill-batch-bench}
runs=${QUILL_BENCH_RUNS:-9}
edits=${QUILL_BENCH_EDITS:-200}
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT

profile="$dir/profile.ini"
"$make_profile" 1 "$profile"
sections=$(grep -c '^\[Section' "$profile")

script="$dir/edits.txt"
source="$dir/source.ini"
: > "$script"
: > "$source"
for ((i = 0; i < edits; ++i)); do
  s=$(( (i * 10) % sections ))
  if (( i % 2 == 0 )); then
    printf 'write Section%d key%d "new value %d"\n' "$s" $(( i % 20 )) "$i" >> "$script"
  else
    printf 'write Last added%d %d\n' "$i" "$i" >> "$script"
  fi
  printf '[Section%d]\r\nkey%d=merged %d\r\n' "$s" $(( i % 20 )) "$i" >> "$source"
done

cp "$profile" "$dir/work.ini"
read -r write_ms _ < <("$measure" "$runs" -- "$quill" write "$dir/work.ini" Last beta 3)
cp "$profile" "$dir/work.ini"
read -r apply_ms apply_kb < <("$measure" "$runs" -- "$quill" apply "$dir/work.ini" "$script")
cp "$profile" "$dir/work.ini"
read -r merge_ms merge_kb < <("$measure" "$runs" -- "$quill" merge "$dir/work.ini" "$source")

printf '%-26s %9s %7s %9s\n' figure ms ratio peak_KiB
awk -v w="$write_ms" 'BEGIN { printf "%-26s %9.2f %7.2f\n", "write, 1 MB", w, 1 }'
awk -v w="$write_ms" -v a="$apply_ms" -v k="$apply_kb" -v n="$edits" \
  'BEGIN { printf "%-26s %9.2f %7.2f %9d\n", "apply of " n " edits, 1 MB", a, a / w, k }'
awk -v w="$write_ms" -v m="$merge_ms" -v k="$merge_kb" -v n="$edits" \
  'BEGIN { printf "%-26s %9.2f %7.2f %9d\n", "merge of " n " keys, 1 MB", m, m / w, k }'
