#!/usr/bin/env bash
# Notes when the suite's wineserver ends before the run does
# (Wine 8's server has been seen to crash mid-run, and every case then in flight waits
# for it for good), with the programs running at that moment. With
# QUENLO_HANG_BACKTRACES=1 it also keeps, once a program has run far longer than any
# case should, the backtrace of every thread of every Wine process (winedbg's "bt all"):
# a case that hangs is then seen where it waits, and so is whatever it waits for in
# another process. A case still runs to its end or its time-out.
# Usage: hang-watch.sh FOLDER [SECONDS]  (started in the background by run-tests.sh,
# which prints what it kept after a run that failed). The dumps go to
# FOLDER/hang-*.txt; at most three are made in a run, each for a program not yet dumped.
# The server's end goes to FOLDER/server-ended.txt.
set -uo pipefail
folder="$1"
limit="${2:-240}"
mkdir -p "$folder"

# The server of this run's prefix: the one wineserver whose environment names it.
server_of_prefix() {
  local p
  for p in $(pgrep -f wineserver 2>/dev/null); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"
      return
    fi
  done
}
server="$(server_of_prefix)"
server_noted=0

dumped=" "
made=0
tick=0
while :; do
  sleep 1
  tick=$((tick + 1))
  if [ "$server_noted" = 0 ] && [ -n "$server" ] && ! kill -0 "$server" 2>/dev/null; then
    server_noted=1
    {
      echo "== $(date -u '+%H:%M:%S') the suite's wineserver (pid $server) ended; the programs running then:"
      ps -eo pid=,etimes=,args= 2>/dev/null | grep -F '.exe' | grep -v -e grep -e '\\windows\\'
    } >"$folder/server-ended.txt" 2>&1
  fi
  # The backtraces are taken only when asked for (QUENLO_HANG_BACKTRACES=1): winedbg
  # attaches to every process of the session, the desktop's too, and one run lost every
  # window case's window right after such a dump (of a program left from an earlier run).
  [ "${QUENLO_HANG_BACKTRACES:-}" = 1 ] || continue
  [ $((tick % 10)) -eq 0 ] && [ "$made" -lt 3 ] || continue
  # The test programs and the programs they start: Windows programs run by Wine, whose
  # command is an .exe (or Wine's loader with one), not a script that names one.
  while read -r pid elapsed command first rest; do
    [ "$elapsed" -gt "$limit" ] || continue
    [[ "$command" == *.exe || ( "$command" == */wine && "$first" == *.exe ) ]] || continue
    args="$command $first $rest"
    [[ "$args" == *desktopholder.exe* || "$args" == *\\windows\\* ]] && continue
    [[ "$dumped" == *" $pid "* ]] && continue
    dumped+="$pid "
    made=$((made + 1))
    out="$folder/hang-$made.txt"
    {
      echo "== $(date -u '+%H:%M:%S') a program has run for ${elapsed} s: $args"
      timeout 60 winedbg --command "info proc" 2>&1
      timeout 240 winedbg --command "bt all" 2>&1
    } >"$out" 2>&1
    break
  done < <(ps -eo pid=,etimes=,args= 2>/dev/null)
done
