#!/usr/bin/env bash
# Starts the HTTP client's test peers in the background and waits until they listen.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
state="$QUENLO_BUILD/http-peers"
mkdir -p "$state"
bash "$here/make-certs.sh" "$QUENLO_TESTCA" "$state/certs"
rm -f "$state/ready"
if [ -f "$state/pid" ]; then kill "$(cat "$state/pid")" 2>/dev/null || true; fi
setsid node "$here/peers.js" "$state/certs" "$state/ready" >"$state/log" 2>&1 < /dev/null &
echo $! > "$state/pid"
for _ in $(seq 100); do
  [ -f "$state/ready" ] && exit 0
  kill -0 "$(cat "$state/pid")" 2>/dev/null || break
  sleep 0.1
done
cat "$state/log" >&2
exit 1
