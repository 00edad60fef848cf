#!/usr/bin/env bash
# Runs the submission benchmarks inside the test surroundings (run-tests.sh --bench):
# the duplicate test at scale, then curl's time for one validator and one push request,
# then the 10,000-row batch of the real program against the same peers.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="$QUENLO_BUILD/bench/submit"
wine "$bench/bench_log_lookup.exe"

bash "$here/../../tests/peers/start-peers.sh"
trap 'bash "$here/../../tests/peers/stop-peers.sh"' EXIT
curl -sf -o /dev/null -X POST http://127.0.0.1:18200/reset -d '{"validator":{"mode":"instant"}}'
pairs=300
times="$QUENLO_BUILD/bench/submit/curl-times.txt"
: >"$times"
site="http://site.quenlo.test:18201"
endpoint="http://push.quenlo.test:18202/urls?site=$site&token=quenlo-token"
for i in $(seq $pairs); do
  a=$(curl -s -o /dev/null -w '%{time_total}' --cacert "$QUENLO_TESTCA/ca.crt" \
        -H 'Content-Type: application/x-www-form-urlencoded' \
        --data-binary "url=http%3A%2F%2Fsite.quenlo.test%3A18201%2Fcurl%2F$i.html" \
        https://www.mipengine.org/validator/validate)
  b=$(curl -s -o /dev/null -w '%{time_total}' --data-binary "$site/curl/$i.html" "$endpoint")
  echo "$a $b" >>"$times"
done
curl_ms=$(awk -v n="$pairs" '{ t += $1 + $2 } END { printf "%.3f", t * 1000 / n }' "$times")
printf 'curl: %d validator + push pairs, %.2f ms a pair (its own time_total, process start not counted)\n' \
  "$pairs" "$curl_ms"
# WinHTTP under Wine sends a POST's headers and body in two writes; with Nagle on its
# side and the delayed ACK of Linux's loopback on the peers' side, each request then
# waits about 40 ms for the ACK of the headers. A short batch shows that stall as it
# is; the long one runs with quick ACKs on the test namespace's loopback route (only
# inside this namespace), so it measures the program rather than the ACK timer.
if [ -z "${QUENLO_BENCH_SKIP_STALL:-}" ]; then
  echo "-- 500 rows, loopback with Linux's default delayed ACK"
  wine "$bench/bench_batch.exe" "$curl_ms" 500
fi
for net in 127.0.0.0/8 127.0.0.1; do
  ip route replace local "$net" dev lo table local proto kernel scope host src 127.0.0.1 quickack 1
done
echo "-- ${QUENLO_BENCH_ROWS:-10000} rows, loopback with quick ACKs"
wine "$bench/bench_batch.exe" "$curl_ms" "${QUENLO_BENCH_ROWS:-10000}"
