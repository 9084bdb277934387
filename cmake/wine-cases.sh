#!/usr/bin/env bash
# Runs the Windows zelvik.exe and zelvik-dump.exe under Wine on what a
# Windows program cannot make for itself there: Unix symbolic links (a
# link kept and its file replaced, a link to nowhere refused), Ctrl-C
# (sent as SIGINT: a status that "if errorlevel 1" catches; swept across
# a build's publish and a dump's, all or nothing, and across the retries
# of a publish onto a file that another program holds open), a hidden
# quest file rebuilt, and a name that the Linux file system cannot store.
# Prints each case that fails, and where each sweep's Ctrl-Cs landed.
#   wine-cases.sh BUILD_DIR SOURCE_DIR [HOLD_FILE]
# HOLD_FILE is the test program that holds a file open (by default
# hold_file.exe in BUILD_DIR).
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
hold_file=$(realpath "${3:-$build/hold_file.exe}")
export WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work=$(mktemp -d)
trap 'umount "$work/full" 2>/dev/null; rm -rf "$work"' EXIT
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
# Under load, Wine now and then ends a program that it starts with status
# 1 before the program runs, saying nothing (seen a few times in
# thousands of starts); neither zelvik nor zelvik-dump ends with 1 without
# a message, nor does hold_file. Whether a run that ended with status $1,
# having said what $work/said holds, is such a start.
not_started() { [ "$1" = 1 ] && [ ! -s "$work/said" ]; }
# Runs a Windows program, and gives what it said (standard output and
# error) and its status; a start that Wine failed is said and made again,
# up to three times.
windows() {
  local attempt run_status
  for attempt in 1 2 3; do
    "$wine" "$@" </dev/null >"$work/said" 2>&1
    run_status=$?
    not_started "$run_status" || break
    echo "Wine did not start $(basename "$1") (status 1, nothing said): started again" >&2
  done
  cat "$work/said"
  return "$run_status"
}
zelvik() { windows "$build/zelvik.exe" "$@"; }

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

# A dump onto d.txt where D.txt stands too (two names that differ only in
# letter case, which only Linux can make): ReplaceFile moves d.txt aside
# and cannot move the new file in (error 1177), and the earlier file
# cannot go back either, as the name is taken: the dump fails, s.txt is
# as it was, and the message says where d.txt's content is.
mkdir cases && head -c 3101 /dev/zero > cases/q.pat
echo earlier-s > cases/s.txt
echo earlier-d > cases/d.txt
echo other > cases/D.txt
said=$(cd cases && windows "$build/zelvik-dump.exe" -U -f q.pat s.txt d.txt)
status=$?
kept=$(cd cases && ls -A | grep '^\.zelvik-earlier-' | tr -d '\n')
check "a dump that ReplaceFile fails half way fails (got $status)" test "$status" = 1
check "and says where the earlier content is ($said)" \
  grep -q "^zelvik-dump: cannot write d\.txt: .*; d\.txt is missing, its earlier content is in $kept" <<<"$said"
check "which it holds" grep -qx earlier-d "cases/$kept"
check "the other output is as it was" grep -qx earlier-s cases/s.txt
check "the other name's file is as it was" grep -qx other cases/D.txt
rm -rf cases

long=$(printf 'é%.0s' $(seq 255))
zelvik -3 "$long" sets.txt quest.txt >/dev/null
status=$?
check "a name the file system cannot store is refused with 253 (got $status)" test "$status" = 253

# Microseconds since the epoch, in `now`, without starting a process.
clock() { now=${EPOCHREALTIME//[.,]/}; }

# Runs a Windows program in the directory $1 in the background, waits
# until the shell test $2 holds (or the run has ended), then $3 seconds
# more, and sends it Ctrl-C (if it still runs). `status` is then its exit
# status, and what it printed is in $work/said. A run that ended before
# its moment came, as a start that Wine failed, is made again (up to
# three times). Every wait is bounded: a run still going a minute after
# its start is killed, with status 124.
interrupt() {
  local dir=$1 ready=$2 delay=$3 pid deadline timed_out=0 ended attempt
  shift 3
  for attempt in 1 2 3; do
    (cd "$dir" && exec "$wine" "$@" </dev/null >"$work/said" 2>&1) &
    pid=$!
    clock
    deadline=$((now + 60000000))
    until eval "$ready"; do
      kill -0 "$pid" 2>/dev/null || break
      clock
      [ "$now" -lt "$deadline" ] || break
    done
    ended=0
    if ! kill -0 "$pid" 2>/dev/null && ! eval "$ready"; then
      wait "$pid"
      status=$?
      ended=1
      if [ "$attempt" -lt 3 ] && not_started "$status"; then
        echo "Wine did not start $(basename "$1") (status 1, nothing said): started again"
        continue
      fi
    fi
    break
  done
  if [ "$ended" = 0 ]; then
    [ "$delay" = 0 ] || sleep "$delay"
    if kill -0 "$pid" 2>/dev/null; then kill -INT "$pid"; fi
    while kill -0 "$pid" 2>/dev/null; do
      clock
      if [ "$now" -ge "$deadline" ]; then
        kill -KILL "$pid"
        timed_out=1
        break
      fi
      sleep 0.01
    done
    wait "$pid"
    status=$?
    [ "$timed_out" = 0 ] || status=124
  fi
  statuses+=" $status"
}

# A temporary file of the programs in the directory $1 (an earlier file
# kept aside has a longer name).
has_temp() { compgen -G "$1/.zelvik-??????" >/dev/null; }
# A file stands at $1, and it is not $2 (a second name of what stood at
# $1 before, when anything did).
replaced() { [ -e "$1" ] && ! [ "$1" -ef "$2" ]; }

# Whether the file $1 is as $2 was (not there, when $2 is empty).
as_before() { if [ -z "$2" ]; then [ ! -e "$1" ]; else cmp -s "$1" "$2"; fi; }

# Checks a run against what its status says: 130, or the failure status
# $2 (none when empty) with a message that matches the extended regular
# expression $3, means that every output is as it was; 0 means that every
# output is new. Under load, Wine now and then ends a process that is
# exiting with SIGKILL (seen after a Ctrl-C whose handler had done its
# cleanup): the shell then sees 137, and such a run is checked as all or
# nothing, every output as it was or every one new. Any other status is
# a failure. Then, for each output, three arguments: its path, the file
# of what it held before (empty when it did not exist) and the file of
# its new content.
outcome() {
  local what=$1 failure=$2 message=$3 state all_before=yes all_new=yes
  shift 3
  if [ "$status" = 130 ]; then
    state=before
  elif [ -n "$failure" ] && [ "$status" = "$failure" ]; then
    state=before
    check "$what: the failure says why" grep -qE "$message" "$work/said"
  elif [ "$status" = 0 ]; then
    state=new
  elif [ "$status" = 137 ]; then
    state=either
  else
    check "$what: 130, 0${failure:+ or $failure} (got $status)" false
    return
  fi
  while [ $# -ge 3 ]; do
    case $state in
      new) check "$what: $1 is new (status 0)" cmp -s "$1" "$3" ;;
      before) check "$what: $1 is as it was (status $status)" as_before "$1" "$2" ;;
      either)
        as_before "$1" "$2" || all_before=no
        cmp -s "$1" "$3" || all_new=no
        ;;
    esac
    shift 3
  done
  if [ "$state" = either ]; then
    check "$what: every output as it was or every one new (status 137)" test "$all_before$all_new" != nono
  fi
}

# Checks that a run left none of its files in the directory $2 (nor any
# rf*.tmp of Wine's ReplaceFile), then removes any, so that the next case
# starts clean.
check_clean() {
  local left
  left=$(cd "$2" && { compgen -G '.zelvik-*'; compgen -G 'rf*.tmp'; } | tr '\n' ' ')
  check "$1 left nothing behind${left:+ (left: $left)}" test -z "$left"
  (cd "$2" && rm -f .zelvik-* rf*.tmp)
}

# The statuses of a sweep's runs, in the order of its cases: where its
# Ctrl-Cs landed.
tally() {
  echo "$1:$statuses"
  statuses=
}
statuses=

# Ctrl-C while the build reads a long set file.
(printf '1\nBEGIN SET:\nTORSE:\n'; head -c 1500M /dev/zero | tr '\0' ' ') > slow.set
echo earlier > earlier.pat
cp earlier.pat kept.pat
interrupt . "has_temp ." 0.2 "$build/zelvik.exe" -3 kept.pat slow.set quest.txt
rm -f slow.set
check "Ctrl-C ends the build with 130 (got $status)" test "$status" = 130 -o "$status" = 137
check "Ctrl-C leaves the quest file as it was" cmp -s kept.pat earlier.pat
check_clean "Ctrl-C during the read" .
statuses=

# Ctrl-C swept across a build over an existing file, from the moment its
# temporary file appears (its handler is in place then) to past the
# publish: every run either changed nothing (130) or completed (0, the new
# file), never anything between, and nothing is left behind.
mkdir sweep sweep/template
head -c 20000000 /dev/urandom > sweep/template/template.bin
cp sets.txt quest.txt sweep/
(cd sweep && zelvik -3 ref.pat sets.txt quest.txt >/dev/null)
for delay in 0 0.01 0.02 0.03 0.05 0.07 0.1 0.15 0.2 0.3 0.5 1; do
  cp earlier.pat sweep/q.pat
  interrupt sweep "has_temp sweep" "$delay" "$build/zelvik.exe" -3 q.pat sets.txt quest.txt
  outcome "build, Ctrl-C after ${delay}s" "" "" sweep/q.pat earlier.pat sweep/ref.pat
  check_clean "build, Ctrl-C after ${delay}s" sweep
done
tally "Ctrl-C across a build's publish"

# Ctrl-C swept across a dump's publish of its two files: with -f over an
# existing pair, and onto new names. The pair's directory holds many other
# files: Wine looks for a name that is not there (the earlier file's, a
# new output's) through the whole directory, as it takes names without
# letter case, and so does the search for ReplaceFile's leftovers, so that
# the publish lasts long enough for a Ctrl-C to land between the two
# files. Ctrl-C goes some time after a temporary file appears
# (the handler is in place then), or at once when the new set file stands
# (published first, the details file not yet) or the new details file.
# Every run either changed nothing (130: each file as it was, or not
# there) or completed (0: both new), and leaves nothing behind, no
# earlier file kept aside either.
mkdir pair
(cd pair && seq -f 'other%05.0f' 20000 | xargs touch)
windows "$build/zelvik-dump.exe" -3 ref.pat ref.set ref.details
echo 'earlier set' > earlier.set
echo 'earlier details' > earlier.details
for onto in "a pair" "new names"; do
  for when in "temp 0" "temp 0.03" "temp 0.06" "temp 0.1" "temp 0.15" "temp 0.2" "temp 0.3" \
              "set 0" "set 0.002" "set 0.005" "details 0" "temp 1"; do
    read -r event delay <<<"$when"
    rm -f pair/s.txt pair/d.txt was.set was.details
    if [ "$onto" = "a pair" ]; then
      cp earlier.set pair/s.txt
      cp earlier.details pair/d.txt
      ln pair/s.txt was.set
      ln pair/d.txt was.details
      before=(earlier.set earlier.details)
      options=(-3 -f)
    else
      before=("" "")
      options=(-3)
    fi
    case $event in
      temp) ready="has_temp pair" ;;
      set) ready="replaced pair/s.txt was.set" ;;
      details) ready="replaced pair/d.txt was.details" ;;
    esac
    what="dump ${options[*]} onto $onto, Ctrl-C ${delay}s after the $event file"
    interrupt pair "$ready" "$delay" "$build/zelvik-dump.exe" "${options[@]}" ../ref.pat s.txt d.txt
    outcome "$what" "" "" pair/s.txt "${before[0]}" ref.set pair/d.txt "${before[1]}" ref.details
    check_clean "$what" pair
  done
  tally "Ctrl-C across a dump's publish onto $onto"
done

# The same for a build whose quest file lies in that crowded folder, so
# that its publish lasts long enough for a Ctrl-C to land during it: 130
# as it was, or 0 new. Ctrl-C goes some time after the temporary file
# appears, some time after it has all of the template's bytes (the flush
# and the publish follow), or once the new quest file stands.
#
# Whether a temporary file in the crowded folder holds the whole template.
full_temp() {
  local f
  for f in pair/.zelvik-??????; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -ge 20000000 ] && return 0
  done
  return 1
}
for when in "temp 0" "temp 0.05" "temp 0.1" "complete 0" "complete 0.003" "complete 0.006" "complete 0.01" \
            "complete 0.02" "complete 0.04" "quest 0" "quest 0.002"; do
  read -r event delay <<<"$when"
  rm -f pair/q.pat was.pat
  cp earlier.pat pair/q.pat
  ln pair/q.pat was.pat
  case $event in
    temp) ready="has_temp pair" ;;
    complete) ready="full_temp" ;;
    quest) ready="replaced pair/q.pat was.pat" ;;
  esac
  what="build into a crowded folder, Ctrl-C ${delay}s after the $event file"
  interrupt sweep "$ready" "$delay" "$build/zelvik.exe" -3 ../pair/q.pat sets.txt quest.txt
  outcome "$what" "" "" pair/q.pat earlier.pat sweep/ref.pat
  check_clean "$what" pair
done
tally "Ctrl-C across a build's publish in a crowded folder"
rm -f pair/q.pat was.pat

# A full disk: a dump and a build onto a small file system that has no
# room left fail, each saying so in the system's own words (Wine's text
# for ERROR_DISK_FULL, not a C library number looked up as a Windows
# code), and leave nothing there.
if [ "$(id -u)" = 0 ] && mkdir full && mount -t tmpfs -o size=64k tmpfs full 2>/dev/null; then
  head -c 1M /dev/urandom > full/filler 2>/dev/null
  windows "$build/zelvik-dump.exe" -3 ref.pat full/s.txt full/d.txt >/dev/null
  status=$?
  check "a dump onto a full disk fails with 1 (got $status)" test "$status" = 1
  check "and says the disk is full ($(tr -d '\r\n' <"$work/said"))" \
    grep -qE '^zelvik-dump: cannot write full/[sd]\.txt: (Disk full|There is not enough space on the disk)\.?[[:space:]]*$' "$work/said"
  zelvik -3 full/q.pat sets.txt quest.txt >/dev/null
  status=$?
  check "a build onto a full disk fails with 249 (got $status)" test "$status" = 249
  check "and says it cannot write the quest file" grep -q "Impossible d'écrire full/q.pat" "$work/said"
  check "nothing is left on the full disk ($(ls -A full | tr '\n' ' '))" test "$(ls -A full)" = filler
  umount full
else
  echo "skipped: the full disk needs root to mount a small tmpfs"
fi

# Ctrl-C swept across the retries of a publish onto a file that another
# program holds open (hold_file.exe: without FILE_SHARE_DELETE, so that
# it can be neither renamed nor replaced meanwhile): a build onto its held
# quest file, and a dump -f whose details file is held (its set file is
# then in place while the details file waits). Once for a hold that ends
# during the retries (the publish goes through), once for one that
# outlasts them (the run gives up, a dump puts the set file back). A
# Ctrl-C during the retries waits for their end: the run completes (0),
# or it gave up and the Ctrl-C ends it (130); one after them finds the
# failure said (249 for the build, 1 for the dump). Each run starts once
# hold_file holds the file (its marker stands), and the next once
# hold_file has ended.
mkdir held
cp -r template sets.txt quest.txt held/
# Starts hold_file on the file $1 of the directory held for $2 ms, and
# waits (at most half a minute) until it holds it. A hold_file that ends
# without holding the file (a start that Wine failed, see not_started) is
# said and started again, up to three times, as the hold only sets a
# case up. False when it never holds the file, what it said then in
# held.said.
hold() {
  local i attempt
  for attempt in 1 2 3; do
    rm -f held.mark
    (cd held && exec "$wine" "$hold_file" "$1" ../held.mark "$2" </dev/null >../held.said 2>&1) &
    holder=$!
    for ((i = 0; i < 3000; i++)); do
      [ -e held.mark ] && return 0
      kill -0 "$holder" 2>/dev/null || break
      sleep 0.01
    done
    [ -e held.mark ] && return 0
    if kill -0 "$holder" 2>/dev/null; then kill -KILL "$holder"; fi
    wait "$holder"
    echo " (status $?)" >> held.said
    echo "hold_file ended without holding $1: $(tr -d '\r\n' <held.said)"
    sleep 0.2
  done
  return 1
}
# Waits (at most a minute) for hold_file's end.
holder_ends() {
  local i held_status
  for ((i = 0; i < 3000; i++)); do
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.02
  done
  if kill -0 "$holder" 2>/dev/null; then kill -KILL "$holder"; fi
  wait "$holder"
  held_status=$?
  check "hold_file held the file and ended (status $held_status)" test "$held_status" = 0
}
# Each hold: how long (in ms), whether it outlasts the retries (which
# take more than 1.5 s), and when the Ctrl-Cs go.
for hold in "400 no 0 0.1 0.2 0.6" "3000 yes 0 0.3 1 2.5"; do
  read -r ms outlasts delays <<<"$hold"
  for delay in $delays; do
    for run in build dump; do
      if [ "$run" = build ]; then
        cp earlier.pat held/q.pat
        file=q.pat
        command=("$build/zelvik.exe" -3 q.pat sets.txt quest.txt)
        failure=249
        message="Impossible d'écrire q\.pat"
        outputs=(held/q.pat earlier.pat ref.pat)
      else
        cp earlier.set held/s.txt
        cp earlier.details held/d.txt
        file=d.txt
        command=("$build/zelvik-dump.exe" -3 -f ../ref.pat s.txt d.txt)
        failure=1
        message="^zelvik-dump: cannot write d\.txt: [^ ]"
        outputs=(held/s.txt earlier.set ref.set held/d.txt earlier.details ref.details)
      fi
      what="$run onto $file held ${ms}ms, Ctrl-C ${delay}s after the temporary file"
      # A hold that ends during the retries never makes the run give up.
      [ "$outlasts" = yes ] || failure=
      if hold "$file" "$ms"; then
        interrupt held "has_temp held" "$delay" "${command[@]}"
        outcome "$what" "$failure" "$message" "${outputs[@]}"
        check_clean "$what" held
        holder_ends
      else
        check "$what: hold_file holds the file ($(tr -d '\r\n' <held.said))" false
      fi
    done
  done
done
tally "Ctrl-C across the retries of a publish onto a held file"

[ "$failed" = 0 ] && echo "all Wine cases hold"
exit "$failed"
