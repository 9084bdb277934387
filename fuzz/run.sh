#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60),
# growing a working corpus from the seeds in fuzz/corpus. A crash, a leak,
# a sanitizer report or a time-out is saved under build-fuzz/findings and
# makes the script exit non-zero; copy such an input into
# fuzz/regressions/TARGET/ once it is fixed, so the test suite replays it.
#   fuzz/run.sh [SECONDS] [TARGET...]    (targets: sets details dump)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(sets details dump)

cmake -S . -B build-fuzz -DZELVIK_FUZZ=ON -DZELVIK_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzz}" >/dev/null

status=0
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  echo "== fuzzing $t for ${seconds}s"
  if ! "build-fuzz/${t}_fuzz" "$corpus" "fuzz/corpus/$t" \
      -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 2> "build-fuzz/$t.log"; then
    status=1
  fi
  tail -n 12 "build-fuzz/$t.log" | grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY' || true
  if [ -n "$(ls -A "$findings")" ]; then
    echo "findings for $t:" && ls "$findings"
    status=1
  fi
done
exit $status
