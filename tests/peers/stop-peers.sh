#!/usr/bin/env bash
# Stops the test peers that start-peers.sh started and waits until their process has
# ended, so its ports are free.
set -uo pipefail
state="${QUENLO_BUILD:?}/peers"
[ -f "$state/pid" ] || exit 0
pid="$(cat "$state/pid")"
# Running, and still the peers: a process that ended long ago may have left its number
# to another. One that has ended but is not yet reaped (Z) holds no port.
running() {
  local stat
  stat="$(ps -o stat= -p "$pid" 2>/dev/null)" || return 1
  [[ "$stat" != Z* ]] && tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q 'peers\.js'
}
if running; then
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do running || break; sleep 0.1; done
  running && kill -KILL "$pid" 2>/dev/null
fi
rm -f "$state/pid" "$state/ready"
exit 0
