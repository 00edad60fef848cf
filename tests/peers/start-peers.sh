#!/usr/bin/env bash
# Starts the test peers (peers.js: every local service the tests talk to, in one
# process) in the background and waits until the process says that every port listens.
# Peers left from an earlier start are stopped first. What they keep goes under
# $QUENLO_BUILD/peers: pid, ready, log and certs/ (make-certs.sh). They stop by
# themselves after a while; stop-peers.sh stops them at once.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
state="${QUENLO_BUILD:?}/peers"
mkdir -p "$state"
if [ ! -d "$here/node_modules" ]; then
  (cd "$here" && npm ci --silent --no-audit --no-fund >/dev/null)
fi
bash "$here/stop-peers.sh"
bash "$here/make-certs.sh" "${QUENLO_TESTCA:?}" "$state/certs"
rm -f "$state/ready"
setsid node "$here/peers.js" "$state/ready" "$state/certs" >"$state/log" 2>&1 </dev/null &
echo $! >"$state/pid"
for _ in $(seq 300); do
  [ -f "$state/ready" ] && exit 0
  kill -0 "$(cat "$state/pid")" 2>/dev/null || break
  sleep 0.1
done
echo "the test peers did not start:" >&2
cat "$state/log" >&2
exit 1
