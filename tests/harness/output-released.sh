#!/usr/bin/env bash
# Runs a Windows program with its output on a pipe, as the test runner runs a test, and
# checks that once the program's process has ended no other process still holds the
# pipe: the runner waits for the pipe to close, so a process left holding it keeps a
# finished test open until its time limit. Names the holders when there are any.
#   output-released.sh PROGRAM.exe
set -uo pipefail
program="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
pipe="$dir/output"
mkfifo "$pipe"
cat "$pipe" >/dev/null &
reader=$!
wine "$program" >"$pipe" 2>&1 &
wait $!
status=$?
[ "$status" -eq 0 ] || { echo "$program exited with $status"; exit 1; }

# Who holds the pipe now that the program has gone. The Wine server keeps a copy of each
# of the program's handles until it has seen the program end; it lets go of them on its
# own, so it is waited for below, not named here.
holders() {
  local fd pid
  find /proc/[0-9]*/fd -maxdepth 1 -lname "$pipe" 2>/dev/null | while read -r fd; do
    pid="${fd#/proc/}"
    pid="${pid%%/*}"
    [ "$pid" = "$reader" ] && continue
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done | sort -u
}
others="$(holders | grep -v wineserver || true)"
if [ -n "$others" ]; then
  echo "the program has ended, yet these processes hold its output:"
  echo "$others"
  exit 1
fi
for _ in $(seq 600); do
  kill -0 "$reader" 2>/dev/null || { echo "output released when the program ended"; exit 0; }
  sleep 0.1
done
echo "the output was still held a minute after the program ended, by:"
holders
exit 1
