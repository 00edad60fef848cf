#!/usr/bin/env bash
# Stops the HTTP client's test peers started by start-peers.sh.
state="$QUENLO_BUILD/http-peers"
[ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null
rm -f "$state/pid" "$state/ready"
exit 0
