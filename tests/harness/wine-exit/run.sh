#!/usr/bin/env bash
# Runs exit_while_a_thread_starts.exe RUNS times in each of LOOPS parallel loops (a
# loaded machine), plainly and with "after-start", and prints how the runs exited.
# Under Wine 8.0, 15 loops of 100 beside other work: the plain form died of SIGSEGV
# (139) 38 and 55 times in 1,500 in two runs, the "after-start" form never.
# By hand, after a build (no display needed): bash tests/harness/wine-exit/run.sh [RUNS [LOOPS]]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../../tools/wine-env.sh"
program="$QUENLO_BUILD/tests/harness/wine-exit/exit_while_a_thread_starts.exe"
runs="${1:-100}" loops="${2:-15}"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
for form in plain after-start; do
  pids=()
  for loop in $(seq "$loops"); do
    (
      for _ in $(seq "$runs"); do
        if [ "$form" = plain ]; then wine "$program"; else wine "$program" after-start; fi >/dev/null 2>&1
        echo $? >>"$results/$form.$loop"
      done
    ) 2>/dev/null &
    pids+=($!)
  done
  wait "${pids[@]}"
  echo "$form: $(cat "$results/$form".* | sort | uniq -c | awk '{printf "%s exited %s; ", $1, $2}')"
done
