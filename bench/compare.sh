#!/usr/bin/env bash
# Runs two builds of zelvik side by side on the same inputs and says where
# they differ: each input as the set file (the details file empty) and as
# the details file (a set file of no sets), for both games, over a
# synthetic template; standard output, standard error, the exit status and
# the quest file's bytes must be the same. For checking that a change to
# the readers changes no behaviour: keep a build of the old code.
#   bench/compare.sh OLD_ZELVIK NEW_ZELVIK INPUT...
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 OLD_ZELVIK NEW_ZELVIK INPUT..." >&2; exit 2; }
old=$(realpath "$1") new=$(realpath "$2")
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvik-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
for side in old new; do
  mkdir -p "$work/$side/template"
  # A template of each game's size and more, a different byte almost everywhere.
  awk 'BEGIN { for (i = 0; i < 12288; i++) printf "%c", 1 + (i * 7) % 250 }' > "$work/$side/template/template.bin"
  cp "$work/$side/template/template.bin" "$work/$side/template/template_mhfu.bin"
  : > "$work/$side/empty"
  printf '0\n' > "$work/$side/no-sets"
done

run() {  # side binary option input-role
  local side=$1 bin=$2 option=$3 role=$4 status=0
  local args=(in empty)
  [ "$role" = details ] && args=(no-sets in)
  (cd "$work/$side" && rm -f q.pat && "$bin" "$option" q.pat "${args[@]}" >out 2>err) || status=$?
  echo "$status" > "$work/$side/status"
  [ -e "$work/$side/q.pat" ] || : > "$work/$side/q.pat"
}

differ=0 count=0
for input in "$@"; do
  cp "$input" "$work/old/in"
  cp "$input" "$work/new/in"
  for option in -3 -U; do
    for role in sets details; do
      run old "$old" "$option" "$role"
      run new "$new" "$option" "$role"
      count=$((count + 1))
      for f in out err status q.pat; do
        if ! cmp -s "$work/old/$f" "$work/new/$f"; then
          echo "differ: $input as the $role file, $option: $f"
          differ=$((differ + 1))
          break
        fi
      done
    done
  done
done
echo "$count runs, $differ differ"
[ "$differ" -eq 0 ]
