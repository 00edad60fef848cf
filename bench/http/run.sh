#!/usr/bin/env bash
# Runs inside the test surroundings (tools/run-tests.sh --bench http): 500 POSTs over
# HTTP and 500 over HTTPS through HttpRequest under Wine (and through one kept
# HttpSession, and one PostSession as the program's workers make them), then the same
# requests with one curl process, a new connection for each; prints per-request times
# and the ratio.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
count="${QUENLO_BENCH_COUNT:-500}"
state="$QUENLO_BUILD/bench/http"
mkdir -p "$state"
rm -f "$state/ready"
node "$here/server.js" 18050 18051 "$state/ready" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -f "$state/ready" ] && break; sleep 0.1; done

body="url=https://site.quenlo.test/page/1.html"
curl_times() {  # URL: mean ms per request of one curl process making $count requests
  local url="$1" config="$state/curl.cfg"
  : > "$config"
  for _ in $(seq "$count"); do printf 'url = "%s"\noutput = "/dev/null"\n' "$url" >> "$config"; done
  local start end
  start=$(date +%s%N)
  curl -s --cacert "$QUENLO_TESTCA/ca.crt" -d "$body" -w '%{time_total}\n' -K "$config" > "$state/curl-times.txt"
  end=$(date +%s%N)
  local n
  n=$(wc -l < "$state/curl-times.txt")
  awk -v total="$(( (end - start) / 1000000 ))" -v n="$n" -v url="$url" 'BEGIN {
    printf "curl %s: %d requests, total %d ms, mean %.2f ms\n", url, n, total, total / n }'
  echo "RESULT mean_ms=$(awk -v total="$(( (end - start) / 1000000 ))" -v n="$n" 'BEGIN { printf "%.3f", total / n }')"
}

run_pair() {
for url in http://site.quenlo.test:18050/bench https://site.quenlo.test:18051/bench; do
  ours=$(wine "$QUENLO_BUILD/bench/http/bench_http.exe" "$url" "$count" | tr -d '\r')
  echo "$ours" | grep -v '^RESULT'
  wine "$QUENLO_BUILD/bench/http/bench_http.exe" "$url" "$count" --cold | tr -d '\r'
  wine "$QUENLO_BUILD/bench/http/bench_http.exe" "$url" "$count" --session | tr -d '\r'
  wine "$QUENLO_BUILD/bench/http/bench_http.exe" "$url" "$count" --post | tr -d '\r'
  theirs=$(curl_times "$url")
  echo "$theirs" | grep -v '^RESULT'
  a=$(echo "$ours" | sed -n 's/^RESULT mean_ms=//p')
  b=$(echo "$theirs" | sed -n 's/^RESULT mean_ms=//p')
  awk -v a="$a" -v b="$b" -v url="$url" 'BEGIN { printf "ratio HttpRequest / curl for %s: %.2f (goal <= 1.5)\n", url, a / b }'
done
}

echo "-- loopback as it comes (delayed ACKs)"
run_pair
# WinHTTP under Wine writes a POST's headers and body separately; Linux's delayed ACK
# then holds the body ~40 ms. Quick ACKs, inside the test namespace only, show the
# client's own cost without that stall.
if [ -z "${QUENLO_NO_NAMESPACE:-}" ]; then
  for net in 127.0.0.0/8 127.0.0.1; do
    ip route replace local "$net" dev lo table local proto kernel scope host src 127.0.0.1 quickack 1
  done
  echo "-- loopback with quick ACKs"
  run_pair
fi
