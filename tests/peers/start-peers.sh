#!/usr/bin/env bash
# Starts the test peers (validator, test site, push endpoint) in the background and
# waits until their control port answers. They stop by themselves after a while.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
state="${QUENLO_BUILD:?}/peers"
mkdir -p "$state"
if [ ! -d "$here/node_modules" ]; then
  (cd "$here" && npm ci --silent --no-audit --no-fund >/dev/null)
fi
if [ -f "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null; then
  kill "$(cat "$state/pid")" 2>/dev/null || true
  sleep 0.3
fi
rm -f "$state/ready"
PEERS_READY_FILE="$state/ready" setsid node "$here/peers.js" >"$state/log" 2>&1 </dev/null &
echo $! >"$state/pid"
for _ in $(seq 100); do
  if [ -f "$state/ready" ] && curl -sf -o /dev/null http://127.0.0.1:18200/counts; then exit 0; fi
  sleep 0.1
done
echo "the test peers did not start:" >&2
cat "$state/log" >&2
exit 1
