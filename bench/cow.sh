#!/usr/bin/env bash
# Times a build of a 256 MiB template on btrfs and XFS loop images against
# cp --reflink=auto and a sync, side by side, and reports the medians of
# RUNS runs (default 5). Goal: a build within 2 times the copy by reference.
# Needs root, btrfs-progs and xfsprogs.
#   bench/cow.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
[ "$(id -u)" = 0 ] || { echo "needs root, to mount the images"; exit 77; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZELVIK_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target zelvik >/dev/null
zelvik=$(pwd)/build-bench/zelvik
work=$(mktemp -d)
trap 'umount "$work/mnt" 2>/dev/null || true; rm -rf "$work"' EXIT
ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

for mkfs in "mkfs.btrfs -q" "mkfs.xfs -q -m reflink=1"; do
  mkdir -p "$work/mnt"
  truncate -s 1G "$work/image"
  $mkfs "$work/image" >/dev/null
  mount -o loop "$work/image" "$work/mnt"
  mkdir "$work/mnt/template"
  head -c $((256 << 20)) /dev/urandom > "$work/mnt/template/template.bin"
  cp examples/sets.txt examples/quest.txt "$work/mnt/"
  sync
  builds=() copies=()
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    (cd "$work/mnt" && "$zelvik" -3 out.pat sets.txt quest.txt >/dev/null)
    builds+=("$(ms "$start")")
    start=$(date +%s%N)
    cp --reflink=auto "$work/mnt/template/template.bin" "$work/mnt/copy.bin" && sync
    copies+=("$(ms "$start")")
    rm -f "$work/mnt/out.pat" "$work/mnt/copy.bin"
    sync
  done
  build=$(printf '%s\n' "${builds[@]}" | median)
  copy=$(printf '%s\n' "${copies[@]}" | median)
  echo "${mkfs%% *}: build ${build} ms, cp --reflink=auto && sync ${copy} ms (median of $runs)"
  umount "$work/mnt"
  rm -f "$work/image"
done
