#!/usr/bin/env bash
# Makes the benchmark's inputs, serves the sitemap locally, and prints Quenlo's times
# beside Python's on the same bytes (a plain line split; re.findall of the location).
# Then the limits: a site behind a robots.txt of 5 MB, and an index of four children of
# 50 MB each (the sitemap protocol's limit) fetched four at once, each kind of child in
# a run of the program of its own, with the time and the process's peak memory.
# Then a sitemap index of 50 children (2,000 locations each) through a delaying relay
# (bench/submit/relay.js, 20 ms each way, a new connection one round trip late): the
# program's fetch (4 children at once, and one at a time) against curl -Z
# --parallel-max 4 over the same children plus Python's re.findall over their bodies,
# in one run, each taken three times in turns, with quick ACKs on loopback and without.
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

relay_pid=""
stop_all() {
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
  bash "$here/../../tests/peers/stop-peers.sh"
}
# The test peers serve the sitemaps (tests/peers/sitemaps.js).
bash "$here/../../tests/peers/start-peers.sh"
trap stop_all EXIT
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

# --- the limits --------------------------------------------------------------------
echo "-- a site behind a robots.txt of 5 MB"
wine "$QUENLO_BUILD/bench/intake/bench_intake_robots.exe" "http://sitemap.quenlo.test:18109" | tr -d '\r'
echo "-- an index of four children of 50 MB each, four at once"
# 455,000 entries with a lastmod, or 735,000 bare ones, make a child just within 50 MB.
for kind in "455000" "455000&gzip=1" "455000&chunked=1" "735000&bare=1" "735000&bare=1&gzip=1"; do
  size=0
  for i in 0 1 2 3; do  # the bodies are made once, before anything is timed
    size=$(curl -sf -o /dev/null -w '%{size_download}' "http://127.0.0.1:18100/bench/child-$i.xml?locs=$kind")
  done
  echo "children of $kind entries: $size bytes each as served"
  wine "$QUENLO_BUILD/bench/intake/bench_intake_index.exe" "http://127.0.0.1:18100/bench/index-4.xml?locs=$kind" 4 |
    tr -d '\r'
done

# --- a 50-child index over a link with 20 ms each way ------------------------------
quick_acks() {  # on | off: the namespace's loopback routes, as bench/submit does
  local extra=""
  [ "$1" = on ] && extra="quickack 1"
  for net in 127.0.0.0/8 127.0.0.1; do
    # shellcheck disable=SC2086
    ip route replace local "$net" dev lo table local proto kernel scope host src 127.0.0.1 $extra
  done
}
children=50 locs=2000
RELAY_ONE_WAY_MS=20 setsid node "$here/../submit/relay.js" 18110:18100 >"$out/relay.log" 2>&1 </dev/null &
relay_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/18110) 2>/dev/null && break; sleep 0.05; done
index="http://sitemap.quenlo.test:18110/bench/index-$children.xml?locs=$locs"
work="$out/index"
rm -rf "$work"
mkdir -p "$work"
# The children's bodies are made once, before anything is timed.
for i in $(seq 0 $((children - 1))); do
  curl -sf -o /dev/null "http://127.0.0.1:18100/bench/child-$i.xml?locs=$locs"
done

# curl: the index, then its children four at once, then Python's search of their bodies.
curl_run() {
  rm -f "$work"/child-*.xml
  local t0 t1 t2
  t0=$(date +%s%N)
  curl -sf -o "$work/index.xml" "$index"
  t1=$(date +%s%N)
  python3 - "$work/index.xml" "$work" >"$work/curl-args.txt" <<'PY'
import re, sys
for i, url in enumerate(re.findall(rb'<loc>(.*?)</loc>', open(sys.argv[1], 'rb').read(), re.S | re.I)):
    print(f'url = "{url.decode()}"\noutput = "{sys.argv[2]}/child-{i:03d}.xml"')
PY
  curl -sf --no-progress-meter -Z --parallel-max 4 -K "$work/curl-args.txt"
  t2=$(date +%s%N)
  local search
  search=$(python3 - "$work" <<'PY'
import glob, re, sys, time
bodies = [open(f, 'rb').read() for f in sorted(glob.glob(sys.argv[1] + '/child-*.xml'))]
t0 = time.perf_counter()
found = sum(len(re.findall(rb'<loc>(.*?)</loc>', b, re.S | re.I)) for b in bodies)
print(f"{(time.perf_counter() - t0) * 1000:.1f} {found} {len(bodies)}")
PY
)
  read -r search_ms found bodies <<<"$search"
  awk -v a="$t0" -v b="$t1" -v c="$t2" -v s="$search_ms" -v f="$found" -v n="$bodies" 'BEGIN {
    printf "anchor: curl index %.1f ms + curl -Z --parallel-max 4 over %d children %.1f ms + python re.findall %.1f ms (%d locations) = %.1f ms\n",
      (b - a) / 1e6, n, (c - b) / 1e6, s, f, (c - a) / 1e6 + s }'
}
program_run() {  # children at once
  wine "$QUENLO_BUILD/bench/intake/bench_intake_index.exe" "$index" "$1" | tr -d '\r'
}
total_of() { sed -n 's/.*= \([0-9.]*\) ms$/\1/p; s/^index fetch: .*: \([0-9.]*\) ms$/\1/p' "$1"; }
best_of() { sort -n "$1" | head -1; }

for acks in on off; do
  quick_acks "$acks"
  echo "-- $children-child index ($locs locations each) through the relay, 20 ms each way; quick ACKs $acks"
  for f in curl p4 p1; do : >"$work/$f-$acks.txt"; done
  for round in 1 2 3; do
    curl_run | tee "$work/line.txt"
    total_of "$work/line.txt" >>"$work/curl-$acks.txt"
    program_run 4 | tee "$work/line.txt"
    total_of "$work/line.txt" >>"$work/p4-$acks.txt"
    if [ "$round" = 1 ]; then
      program_run 1 | tee "$work/line.txt"
      total_of "$work/line.txt" >>"$work/p1-$acks.txt"
    fi
  done
  c=$(best_of "$work/curl-$acks.txt") p4=$(best_of "$work/p4-$acks.txt") p1=$(best_of "$work/p1-$acks.txt")
  awk -v c="$c" -v p="$p4" -v q="$p1" -v a="$acks" 'BEGIN {
    printf "best of 3, quick ACKs %s: quenlo 4 at once %.1f ms, curl -Z 4 at once + python %.1f ms: quenlo / anchor = %.2f; quenlo one at a time %.1f ms (%.1fx slower than 4 at once)\n",
      a, p, c, p / c, q, q / p }'
done
quick_acks on
