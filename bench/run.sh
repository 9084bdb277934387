#!/usr/bin/env bash
# Measures a full build against a copy of the same template, and checks
# the targets: at 256 MiB at most 1.15 times the wall time of a durable copy
# (dd bs=256K conv=fsync: a build flushes its file to the device too), at
# 4 KiB at most 1.3 times cp's, and a peak memory at 256 MiB at most 1 MiB
# above the one at 4 KiB. Exits non-zero when a target is missed.
#   bench/run.sh [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-31}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZELVIK_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target zelvik bench_build >/dev/null

bench() { build-bench/bench_build build-bench/zelvik examples/sets.txt examples/quest.txt "$1" "$2" "$3"; }
small=$(bench 4096 $((pairs * 5)) cp)
large=$(bench $((256 << 20)) "$pairs" dd)
echo "$small"
echo "$large"

field() { sed -E "s/.*$2=([0-9.]+).*/\1/" <<<"$1"; }
awk -v rs="$(field "$small" ratio_median)" -v rl="$(field "$large" ratio_median)" \
    -v ms="$(field "$small" build_peak_kib)" -v ml="$(field "$large" build_peak_kib)" 'BEGIN {
  ok = 1
  printf "4 KiB:   build/cp = %.3f (target <= 1.30) %s\n", rs, rs <= 1.30 ? "ok" : "MISSED"
  printf "256 MiB: build/dd conv=fsync = %.3f (target <= 1.15) %s\n", rl, rl <= 1.15 ? "ok" : "MISSED"
  printf "peak memory: %d KiB at 4 KiB, %d KiB at 256 MiB (target: at most 1024 KiB more) %s\n", ms, ml, ml - ms <= 1024 ? "ok" : "MISSED"
  if (rs > 1.30 || rl > 1.15 || ml - ms > 1024) ok = 0
  exit ok ? 0 : 1
}'
