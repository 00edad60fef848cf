#!/usr/bin/env bash
# Stops the test peers started by start-peers.sh.
set -uo pipefail
state="${QUENLO_BUILD:?}/peers"
[ -f "$state/pid" ] || exit 0
pid="$(cat "$state/pid")"
curl -sf -o /dev/null -X POST http://127.0.0.1:18200/stop 2>/dev/null || true
for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
rm -f "$state/pid" "$state/ready"
exit 0
