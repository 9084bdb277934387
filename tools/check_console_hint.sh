#!/usr/bin/env bash
# Under Wine, in a terminal: zelvik.exe started on a console of its own, as
# a double click starts it, shows the hint and waits for a key; started
# from cmd, which shares its console, it prints nothing (no option, so no
# build) and ends at once. Exits 77 (skipped) without `script`.
#   check_console_hint.sh WINDOWS_BUILD_DIR
set -uo pipefail
dir=$(cd "$1" && pwd)
command -v script >/dev/null || { echo "script (util-linux) is missing"; exit 77; }
export WINEPREFIX="${WINEPREFIX:-$dir/wine-prefix}" WINEDEBUG=-all
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$dir/zelvik.exe" "$scratch/"
cd "$scratch"
status=0

# Runs "$@" in a terminal, pressing a key every half second (the hint
# drops the keys pressed before it waits) until it ends; its output in $2.
in_terminal() {
  local out=$1
  shift
  (while sleep 0.5; do printf x; done) | timeout 120 script -qfec "$*" "$out" >/dev/null 2>&1
}

in_terminal alone.txt "$wine zelvik.exe"
for line in "zelvik is a command-line program" "zelvik-editor.html" "click the address bar, type cmd" \
  "Press any key to close this window."; do
  grep -qF "$line" alone.txt || { echo "alone on its console, zelvik.exe does not say: $line"; status=1; }
done

in_terminal from_cmd.txt "$wine cmd /c zelvik.exe"
if grep -qF "command-line program" from_cmd.txt || grep -qF "Press any key" from_cmd.txt; then
  echo "started from cmd, zelvik.exe shows the hint:"
  cat from_cmd.txt
  status=1
fi
in_terminal build.txt "$wine cmd /c zelvik.exe -3 q.pat s.txt d.txt"
grep -qF "Fichier template/template.bin inexistant" build.txt || { echo "started from cmd, a build says:"; cat build.txt; status=1; }
if grep -qF "Press any key" build.txt; then
  echo "started from cmd, a build shows the hint"
  status=1
fi
[ $status = 0 ] && echo "the hint shows on a console of zelvik.exe's own, and only there"
exit $status
