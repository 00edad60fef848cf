#!/usr/bin/env bash
# Stops the sitemap server that start-peers.sh started.
pidfile="$1"
[ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
rm -f "$pidfile"
exit 0
