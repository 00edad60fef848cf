#!/usr/bin/env bash
# Makes the benchmark's inputs, serves the sitemap locally, and prints Quenlo's times
# beside Python's on the same bytes (a plain line split; re.findall of the location).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$QUENLO_BUILD/bench/intake"
mkdir -p "$out"
lines="$out/lines.txt"
python3 - "$lines" <<'PY'
import sys
with open(sys.argv[1], 'wb') as f:
    f.write(b''.join(b'http://site.quenlo.test/articles/2026/12/page-%07d.html\r\n' % i for i in range(1000000)))
PY

pidfile="$out/server.pid"
bash "$here/../../tests/intake/start-peers.sh" "$pidfile"
trap 'bash "$here/../../tests/intake/stop-peers.sh" "$pidfile"' EXIT
address="http://127.0.0.1:18100/big.xml"

python3 - "$lines" "$address" "$out/python-findall-ms.txt" <<'PY'
import re, sys, time, urllib.request
def best(f, runs=5):
    t = 1e9
    for _ in range(runs):
        t0 = time.perf_counter(); f(); t = min(t, time.perf_counter() - t0)
    return t * 1000
lines = open(sys.argv[1], 'rb').read()
n = len(lines.splitlines())
print(f"python splitlines ({n} lines, {len(lines)} bytes): {best(lambda: lines.splitlines()):.1f} ms")
print(f"python read file + splitlines: {best(lambda: open(sys.argv[1], 'rb').read().splitlines()):.1f} ms")
data = urllib.request.urlopen(sys.argv[2]).read()
found = len(re.findall(rb'<loc>(.*?)</loc>', data, re.S | re.I))
findall = best(lambda: re.findall(rb'<loc>(.*?)</loc>', data, re.S | re.I))
print(f"python re.findall ({found} locations, {len(data)} bytes): {findall:.1f} ms")
open(sys.argv[3], 'w').write(f"{findall:.3f}\n")
PY
wine "$QUENLO_BUILD/bench/intake/bench_intake.exe" "$(winepath -w "$lines")" "$address" 5 "$(cat "$out/python-findall-ms.txt")"
