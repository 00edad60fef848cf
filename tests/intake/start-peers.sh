#!/usr/bin/env bash
# Starts the intake tests' sitemap server in the background and waits for all its ports.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pidfile="$1"
if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then kill "$(cat "$pidfile")" || true; fi
# A certificate no one vouches for, for the test that the fetch refuses it.
untrusted="$(dirname "$pidfile")/untrusted"
if [ ! -f "$untrusted.crt" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$untrusted.key" -out "$untrusted.crt" -days 30 \
    -subj "/CN=sitemap.quenlo.test" -addext "subjectAltName=DNS:sitemap.quenlo.test,IP:127.0.0.1" 2>/dev/null
fi
QUENLO_UNTRUSTED="$untrusted" nohup node "$here/sitemap-server.js" >"$pidfile.log" 2>&1 &
echo $! >"$pidfile"
for _ in $(seq 100); do
  up=1
  for port in 18100 18101 18102 18103 18104 18105 18106 18107 18108 18109; do
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || { up=0; break; }
  done
  [ "$up" = 1 ] && exit 0
  sleep 0.1
done
echo "sitemap server did not start" >&2
cat "$pidfile.log" >&2
exit 1
