#!/usr/bin/env bash
# Watches the test run for a program that has run far longer than any case should and
# keeps, once, the backtrace of every thread of every Wine process (winedbg's "bt all"):
# a case that hangs is then seen where it waits, and so is whatever it waits for in
# another process. It only looks: a case still runs to its end or its time-out.
# Usage: hang-watch.sh FOLDER [SECONDS]  (started in the background by run-tests.sh,
# which prints what it kept after a run that failed). The dumps go to
# FOLDER/hang-*.txt; at most three are made in a run, each for a program not yet dumped.
set -uo pipefail
folder="$1"
limit="${2:-240}"
mkdir -p "$folder"
dumped=" "
made=0
while [ "$made" -lt 3 ]; do
  sleep 10
  # The test programs and the programs they start: Windows programs run by Wine, whose
  # command line names an .exe.
  while read -r pid elapsed args; do
    [ "$elapsed" -gt "$limit" ] || continue
    [[ "$args" == *.exe* ]] || continue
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
