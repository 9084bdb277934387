#!/usr/bin/env bash
# Times the two text readers against `wc -l` on the same file: for each
# shape of input, a build whose set file or details file is that input
# (the other one empty, a 4 KiB template), and wc -l over the input, in
# alternating runs; prints the medians, their ratio and the build's peak
# memory. The inputs are made here, SIZE MiB each (default 100). The
# details shapes no-keyword and silent differ only in that every line of
# the first warns: past the fifty warnings shown they should take the same
# time. The description shapes are a description's dropped rest: short
# lines, empty lines, and lines that each hold a colon, so that each must
# be tested for a keyword.
# ZELVIK=path times that build of zelvik instead, an older one say.
#   bench/readers.sh [SIZE_MIB] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-100}
runs=${2:-5}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZELVIK_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target zelvik make_template >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvik-readers.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/template"
build-bench/make_template "$work/template/template.bin" 4096
bytes=$((size_mib << 20))

# `line` repeated to SIZE bytes after `head`.
make_input() {  # name head line
  # (yes ends by SIGPIPE once head has its bytes.)
  { printf '%b' "$2"; yes "$3" | head -c "$bytes" || true; } > "$work/$1"
}
make_input sets-pairs '1\nBEGIN SET:\nTORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n2000000000\n' '123,45'
make_input sets-long-pairs '1\nBEGIN SET:\nTORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n2000000000\n' "$(printf '123,45 %.0s' $(seq 1 200))"
# Lines of 1 MiB, too long for an argument of yes.
{ printf '1\nBEGIN SET:\nTORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n2000000000\n'
  awk 'BEGIN { s = "123,45 "; while (length(s) < 1048576) s = s s; s = substr(s, 1, 1048571); while (1) print s }' | head -c "$bytes" || true
} > "$work/sets-mib-pairs"
make_input sets-blank '1\nBEGIN SET:\nTORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n2000000000\n' ''
make_input details-long 'TITLE:\nT\nDESCRIPTION:\n' "$(printf 'a description line %.0s' $(seq 1 40))"
make_input details-short '' 'TEMPS:
5'
make_input details-blank '' ''
make_input details-no-keyword '' 'hello there'
make_input details-silent '' '           '  # as long, but blank: no warning
make_input description-short 'DESCRIPTION:\n' 'a description line'
make_input description-blank 'DESCRIPTION:\n' ''
make_input description-colons 'DESCRIPTION:\n' 'time: 5 minutes'
: > "$work/empty"
printf '0\n' > "$work/no-sets"

zelvik=${ZELVIK:-$PWD/build-bench/zelvik}
now() { date +%s.%N; }
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

printf '%-20s %10s %10s %8s %12s\n' input "wc -l (s)" "zelvik (s)" ratio "peak (KiB)"
for input in sets-pairs sets-long-pairs sets-mib-pairs sets-blank details-long details-short details-blank details-no-keyword details-silent \
    description-short description-blank description-colons; do
  if [[ $input == sets-* ]]; then args=("$input" empty); else args=(no-sets "$input"); fi
  wc_times=() z_times=() peak=0
  for _ in $(seq 1 "$runs"); do
    t0=$(now); wc -l "$work/$input" >/dev/null; t1=$(now)
    wc_times+=("$(echo "$t1 - $t0" | bc)")
    t0=$(now)
    (cd "$work" && /usr/bin/time -f %M "$zelvik" -3 out.pat "${args[@]}" >/dev/null 2>"$work/err") || true
    t1=$(now)
    z_times+=("$(echo "$t1 - $t0" | bc)")
    peak=$(tail -1 "$work/err")
  done
  w=$(printf '%s\n' "${wc_times[@]}" | median)
  z=$(printf '%s\n' "${z_times[@]}" | median)
  printf '%-20s %10.3f %10.3f %8.1f %12s\n' "$input" "$w" "$z" "$(echo "$z / $w" | bc -l)" "$peak"
done
