#!/usr/bin/env bash
# Fuzzing: installs clang when missing, builds the fuzz configuration whole
# (the eight targets with libFuzzer and both sanitizers, and all the rest),
# and runs the targets all at once from their committed corpora for a
# bounded time (QUILL_FUZZ_SECONDS, 60 by default).
# Each target is one process on one thread, so the run takes that time
# whatever the number of targets; the cores are shared among them (on two
# cores each target gets about an eighth of two minutes of processor time).
# Any finding (a crash, a broken property, a sanitizer report, a slow input)
# fails the script, with the finding's log and input printed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${QUILL_FUZZ_SECONDS:-60}"
targets="reader rewrite apply one_pass clean_up env_list env_locate response_file"

# The test folder is configured too, so GoogleTest must be there.
source .ci/install_missing.sh
install_missing cmake make clang libclang-rt-dev libgtest-dev libgmock-dev

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUILL_FUZZ=ON -DQUILL_WERROR=ON \
  -DQUILL_BENCHMARKS=OFF
# The whole configuration, as fuzz/README.md documents it: the fuzz targets
# and everything else, instrumented the same way.
cmake --build build-fuzz -j4

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The profile targets rewrite a file per input; memory-backed files keep the
# flushes cheap.
scratch="$work"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch="$(mktemp -d /dev/shm/quill-fuzz.XXXXXX)"

# A fixed seed makes a CI run repeat the same mutations, so it fails only on
# what a change brought; QUILL_FUZZ_SEED=0 explores with a random one.
seed=${QUILL_FUZZ_SEED:-1}

declare -A pids
for t in $targets; do
  mkdir -p "$work/$t/new" "$scratch/$t"
  # New inputs go to a scratch corpus; the committed one is only read.
  TMPDIR="$scratch/$t" ./build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=30 \
    -seed="$seed" \
    -rss_limit_mb=4096 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$work/$t/" \
    "$work/$t/new" "fuzz/corpus/$t" >"$work/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in $targets; do
  if wait "${pids[$t]}"; then
    echo "fuzz_$t: $(grep -E '^#[0-9]+.*DONE' "$work/$t.log" | tail -n 1)"
  else
    failed=1
    echo "fuzz_$t: FINDING" >&2
    tail -n 60 "$work/$t.log" >&2
    for artifact in "$work/$t"/crash-* "$work/$t"/timeout-* "$work/$t"/oom-* "$work/$t"/leak-*; do
      [ -f "$artifact" ] || continue
      echo "input $(basename "$artifact"), $(stat -c %s "$artifact") bytes:" >&2
      od -A x -t x1z -v "$artifact" | head -n 64 >&2
    done
  fi
done
[ "$scratch" != "$work" ] && rm -rf "$scratch"
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found a fault; add the input above to fuzz/corpus/<target>/ with the fix" >&2
  exit 1
fi
echo "fuzzing: ${seconds} s for each target, no finding"
