#!/usr/bin/env bash
# Runs the Windows zelvik.exe under Wine on what a Windows program cannot
# make for itself there: Unix symbolic links (a link kept and its file
# replaced, a link to nowhere refused), Ctrl-C (sent as SIGINT: a status
# that "if errorlevel 1" catches; swept across a build's publish, all or
# nothing), a hidden quest file rebuilt, and a name that
# the Linux file system cannot store. Prints each case that fails.
#   wine-cases.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
export WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir template
head -c 5000 /dev/urandom > template/template.bin
cp "$source/examples/sets.txt" "$source/examples/quest.txt" .
failed=0
check() {  # what, then a test command
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failed=1
  fi
}
zelvik() { "$wine" "$build/zelvik.exe" "$@" </dev/null; }

# Reference bytes, built into a plain file.
zelvik -3 ref.pat sets.txt quest.txt >/dev/null

echo old > real.pat
ln -s real.pat link.pat
zelvik -3 link.pat sets.txt quest.txt >/dev/null
status=$?
check "a build through a link completes" test "$status" = 0
check "the link stays a link" test -L link.pat
check "the file it points to is replaced" cmp -s real.pat ref.pat

ln -s nowhere.pat dangling.pat
zelvik -3 dangling.pat sets.txt quest.txt >/dev/null
status=$?
check "a link to nowhere is refused with 253 (got $status)" test "$status" = 253
check "the link to nowhere stays" test -L dangling.pat
check "nothing is made where it points" test ! -e nowhere.pat

echo earlier > hidden.pat
"$wine" cmd /c attrib +h hidden.pat </dev/null >/dev/null
zelvik -3 hidden.pat sets.txt quest.txt >/dev/null
check "a hidden quest file stays hidden" grep -q ' H ' <("$wine" cmd /c attrib hidden.pat </dev/null)
check "and is rebuilt" cmp -s hidden.pat ref.pat

long=$(printf 'é%.0s' $(seq 255))
zelvik -3 "$long" sets.txt quest.txt >/dev/null
status=$?
check "a name the file system cannot store is refused with 253 (got $status)" test "$status" = 253

# Ctrl-C while the build reads a long set file.
(printf '1\nBEGIN SET:\nTORSE:\n'; head -c 1500M /dev/zero | tr '\0' ' ') > slow.set
echo earlier > kept.pat
"$wine" "$build/zelvik.exe" -3 kept.pat slow.set quest.txt </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  ls -a | grep -q '^\.zelvik-' && break
  sleep 0.05
done
sleep 0.2
kill -INT "$pid"
wait "$pid"
status=$?
rm -f slow.set
check "Ctrl-C ends the build with 130 (got $status)" test "$status" = 130
check "Ctrl-C leaves the quest file as it was" grep -qx earlier kept.pat
check "Ctrl-C leaves nothing behind" test -z "$(ls -a | grep '^\.zelvik-')"

# Ctrl-C swept across a build over an existing file, from the moment its
# temporary file appears (its handler is in place then) to past the
# publish: every run either changed nothing (130) or completed (0, the new
# file), never anything between, and nothing is left behind.
mkdir sweep sweep/template
head -c 20000000 /dev/urandom > sweep/template/template.bin
cp sets.txt quest.txt sweep/
(cd sweep && zelvik -3 ref.pat sets.txt quest.txt >/dev/null)
for delay in 0 0.01 0.02 0.03 0.05 0.07 0.1 0.15 0.2 0.3 0.5 1; do
  echo earlier > sweep/q.pat
  (cd sweep && exec "$wine" "$build/zelvik.exe" -3 q.pat sets.txt quest.txt </dev/null >/dev/null 2>&1) &
  pid=$!
  for _ in $(seq 2000); do
    ls -a sweep | grep -q '^\.zelvik-' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.002
  done
  sleep "$delay"
  kill -INT "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  if [ "$status" = 130 ]; then
    check "Ctrl-C after ${delay}s changed nothing" grep -qx earlier sweep/q.pat
  else
    check "Ctrl-C after ${delay}s: 130 or 0 (got $status)" test "$status" = 0
    check "Ctrl-C after ${delay}s let the build complete" cmp -s sweep/q.pat sweep/ref.pat
  fi
  check "Ctrl-C after ${delay}s left nothing behind" test -z "$(ls -a sweep | grep '^\.zelvik-')"
done

[ "$failed" = 0 ] && echo "all Wine cases hold"
exit "$failed"
