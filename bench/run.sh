#!/usr/bin/env bash
# Measures a full build against cp of the same template, at 4 KiB and at
# 256 MiB, and checks the targets: at 256 MiB at most 1.15 times cp's wall
# time, at 4 KiB at most 1.3 times, and a peak memory at 256 MiB at most
# 1 MiB above the one at 4 KiB. Exits non-zero when a target is missed.
#   bench/run.sh [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-31}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZELVIK_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target zelvik bench_build >/dev/null

bench() { build-bench/bench_build build-bench/zelvik examples/sets.txt examples/quest.txt "$1" "$2"; }
small=$(bench 4096 $((pairs * 5)))
large=$(bench $((256 << 20)) "$pairs")
echo "$small"
echo "$large"

field() { sed -E "s/.*$2=([0-9.]+).*/\1/" <<<"$1"; }
awk -v rs="$(field "$small" ratio_median)" -v rl="$(field "$large" ratio_median)" \
    -v ms="$(field "$small" build_peak_kib)" -v ml="$(field "$large" build_peak_kib)" 'BEGIN {
  ok = 1
  printf "4 KiB:   build/cp = %.3f (target <= 1.30) %s\n", rs, rs <= 1.30 ? "ok" : "MISSED"
  printf "256 MiB: build/cp = %.3f (target <= 1.15) %s\n", rl, rl <= 1.15 ? "ok" : "MISSED"
  printf "peak memory: %d KiB at 4 KiB, %d KiB at 256 MiB (target: at most 1024 KiB more) %s\n", ms, ml, ml - ms <= 1024 ? "ok" : "MISSED"
  if (rs > 1.30 || rl > 1.15 || ml - ms > 1024) ok = 0
  exit ok ? 0 : 1
}'
