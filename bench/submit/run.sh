#!/usr/bin/env bash
# Runs the submission benchmarks inside the test surroundings (run-tests.sh --bench):
# the duplicate test at scale; then 400 rows (360 valid, 40 invalid) over a link with
# 20 ms each way to both services and a validator that takes 50 ms a page: the program
# with 1, 4, 8 and 16 workers beside curl one row at a time and curl 8 rows at once
# (xargs -P 8); then 100,000 rows with 8 workers and no delay.
#
# The link is a delaying relay (relay.js) in front of the validator and the push
# endpoint, not vde_switch and wirefilter: every chunk crosses it 20 ms late in each
# direction and a new connection carries nothing for one round trip (40 ms), the cost of
# a TCP handshake on such a link. The connect time through it is measured and printed.
#
# WinHTTP under Wine sends a POST's headers and body in two writes; with Nagle on its
# side and Linux's delayed ACK on loopback, each request then waits about 40 ms for the
# ACK of the headers. The figures are taken with quick ACKs on the namespace's loopback
# route (only inside this namespace); the program with 1 and 8 workers is measured once
# more without them, to show that stall.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="$QUENLO_BUILD/bench/submit"
work="$bench/work"
mkdir -p "$work"
wine "$bench/bench_log_lookup.exe"

site="http://site.quenlo.test:18201"
token="site=$site&token=quenlo-token"
rows=400
invalid_every=10
relay_pid=""

quick_acks() {  # on | off
  local extra=""
  [ "$1" = on ] && extra="quickack 1"
  for net in 127.0.0.0/8 127.0.0.1; do
    # shellcheck disable=SC2086
    ip route replace local "$net" dev lo table local proto kernel scope host src 127.0.0.1 $extra
  done
}

stop_all() {
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
  relay_pid=""
  bash "$here/../../tests/peers/stop-peers.sh"
}
trap stop_all EXIT

ms_now() { date +%s%3N; }

# The program's wall time in ms from a bench_parallel line.
wall_of() { sed -n 's/.*; wall \([0-9]*\) ms.*/\1/p' "$1" | head -1; }
cpu_of() { sed -n 's/.*main-thread CPU [0-9]* ms = \([0-9.]*\) %.*/\1/p' "$1" | head -1; }

# --- 400 rows over the delayed link ---------------------------------------------------
PEERS_VALIDATOR_PORT=18443 bash "$here/../../tests/peers/start-peers.sh"
RELAY_ONE_WAY_MS=20 setsid node "$here/relay.js" 443:18443 18212:18202 >"$work/relay.log" 2>&1 </dev/null &
relay_pid=$!
sleep 0.5
quick_acks on
delayed_endpoint="http://push.quenlo.test:18212/urls?$token"
echo "-- link: relay with 20 ms each way; quick ACKs on loopback"
# Two pushes in one curl: the second goes over the connection the first opened.
curl -s -o /dev/null -o /dev/null -w '%{time_starttransfer}\n' --data-binary "$site/probe.html" \
  "$delayed_endpoint" "$delayed_endpoint" >"$work/probe.txt"
fresh=$(sed -n 1p "$work/probe.txt")
reused=$(sed -n 2p "$work/probe.txt")
awk -v f="$fresh" -v r="$reused" 'BEGIN { printf "link: push on a new connection %.1f ms to the first answer byte, on a kept one %.1f ms: connect through the relay %.1f ms (one round trip, 40 ms, intended)\n", f * 1000, r * 1000, (f - r) * 1000 }'
curl -s -o /dev/null --cacert "$QUENLO_TESTCA/ca.crt" -w '%{time_appconnect}\n' \
  -H 'Content-Type: application/x-www-form-urlencoded' --data-binary "url=probe" \
  https://www.mipengine.org/validator/validate >"$work/tls.txt"
awk '{ printf "link: validator TCP and TLS handshakes done after %.1f ms\n", $1 * 1000 }' "$work/tls.txt"

peers_json='{"validator":{"mode":"byname","delayMs":50}}'
: >"$work/urls.txt"
for i in $(seq 0 $((rows - 1))); do
  if [ $((i % invalid_every)) -eq $((invalid_every - 1)) ]; then
    echo "$site/bench/invalid-$i.html" >>"$work/urls.txt"
  else
    echo "$site/bench/$i.html" >>"$work/urls.txt"
  fi
done
# One row as a shell script would do it: validate, then push when the answer is "[]".
cat >"$work/row.sh" <<EOF
#!/usr/bin/env bash
u="\$1"
e=\$(printf '%s' "\$u" | sed 's/:/%3A/g; s#/#%2F#g')
v=\$(curl -s --cacert "$QUENLO_TESTCA/ca.crt" -H 'Content-Type: application/x-www-form-urlencoded' \
      --data-binary "url=\$e" https://www.mipengine.org/validator/validate)
if [ "\$v" = "[]" ]; then curl -s -o /dev/null --data-binary "\$u" "$delayed_endpoint"; fi
EOF
chmod +x "$work/row.sh"

reset_peers() { curl -sf -o /dev/null -X POST http://127.0.0.1:18200/reset -d "$peers_json"; }
counts() { curl -sf http://127.0.0.1:18200/counts; }

# QUENLO_BENCH_SKIP_ANCHORS=1 leaves out the curl anchors, QUENLO_BENCH_THREADS picks
# the program's runs (default "1 4 8 16"): for quick looks while working on the program.
curl_one="" curl_eight=""
if [ -z "${QUENLO_BENCH_SKIP_ANCHORS:-}" ]; then
  reset_peers
  t0=$(ms_now)
  while read -r u; do "$work/row.sh" "$u"; done <"$work/urls.txt"
  curl_one=$(($(ms_now) - t0))
  echo "anchor, curl one row at a time: $curl_one ms, $(awk -v n=$rows -v t="$curl_one" 'BEGIN { printf "%.1f", n * 1000 / t }') rows/s; peers saw $(counts)"

  reset_peers
  t0=$(ms_now)
  xargs -P 8 -n 1 "$work/row.sh" <"$work/urls.txt"
  curl_eight=$(($(ms_now) - t0))
  echo "anchor, curl 8 rows at once (xargs -P 8): $curl_eight ms, $(awk -v n=$rows -v t="$curl_eight" 'BEGIN { printf "%.1f", n * 1000 / t }') rows/s; peers saw $(counts)"
fi

thread_runs="${QUENLO_BENCH_THREADS:-1 4 8 16}"
for t in $thread_runs; do
  wine "$bench/bench_parallel.exe" $rows "$t" $invalid_every "$delayed_endpoint" "$peers_json" "threads=$t" |
    tee "$work/threads-$t.txt"
done
verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo "NOT MET"; fi; }
echo "-- goals (quick ACKs on)"
if [ -n "$curl_one" ] && [ "$thread_runs" = "1 4 8 16" ]; then
  w1=$(wall_of "$work/threads-1.txt")
  w4=$(wall_of "$work/threads-4.txt")
  w8=$(wall_of "$work/threads-8.txt")
  w16=$(wall_of "$work/threads-16.txt")
  echo "threads=8 / xargs -P 8: $(awk -v a="$w8" -v b="$curl_eight" 'BEGIN { printf "%.2f", a / b }') (goal: at most 0.85): $(verdict "$w8 <= 0.85 * $curl_eight")"
  echo "threads=16 / xargs -P 8: $(awk -v a="$w16" -v b="$curl_eight" 'BEGIN { printf "%.2f", a / b }')"
  echo "threads=1 / curl one at a time: $(awk -v a="$w1" -v b="$curl_one" 'BEGIN { printf "%.2f", a / b }') (goal: at most 0.9): $(verdict "$w1 <= 0.9 * $curl_one")"
  echo "threads=4 speed-up over threads=1: $(awk -v a="$w1" -v b="$w4" 'BEGIN { printf "%.2f", a / b }') (goal: at least 3.2): $(verdict "$w1 >= 3.2 * $w4")"
fi
for t in $thread_runs; do
  c=$(cpu_of "$work/threads-$t.txt")
  echo "threads=$t main-thread CPU: $c % (goal: under 2 %): $(verdict "$c < 2")"
done

if [ -z "${QUENLO_BENCH_SKIP_ANCHORS:-}" ]; then
  quick_acks off
  echo "-- the same link with Linux's default delayed ACK on loopback (the stall described above)"
  for t in 1 8; do
    wine "$bench/bench_parallel.exe" $rows $t $invalid_every "$delayed_endpoint" "$peers_json" "delayed-ACK threads=$t" |
      head -1
  done
fi
stop_all

# --- 100,000 rows, no delay ------------------------------------------------------------
# Wine does not give another process's memory counters, so the program's private memory
# is read on the Linux side: the private pages of its process (Wine's own included), as
# /proc/PID/smaps_rollup counts them, sampled every half second while it runs.
program_pids() {
  for p in $(pgrep -f 'quenlo\.exe' || true); do
    # A process may be gone between the listing and the read.
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
}
watch_memory() {  # writes the peak private KiB to $1 until $2 disappears
  local peak=0 kib
  while [ -e "$2" ]; do
    for p in $(program_pids); do
      kib=$(awk '/^Private_(Clean|Dirty):/ { t += $2 } END { print t + 0 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
      [ "$kib" -gt "$peak" ] && peak=$kib
    done
    echo "$peak" >"$1"
    sleep 0.5
  done
}
if [ -z "${QUENLO_BENCH_SKIP_LARGE:-}" ]; then
  bash "$here/../../tests/peers/start-peers.sh"
  quick_acks on
  large_rows="${QUENLO_BENCH_ROWS:-100000}"
  echo "-- $large_rows rows, 8 workers, no delay, validator answering at once; quick ACKs on"
  touch "$work/running"
  watch_memory "$work/memory.txt" "$work/running" &
  watcher=$!
  wine "$bench/bench_parallel.exe" "$large_rows" 8 0 "http://push.quenlo.test:18202/urls?$token" \
    '{"validator":{"mode":"instant"}}' "large"
  rm -f "$work/running"
  wait "$watcher" || true
  awk '{ printf "large: peak private memory of the program process (Linux side, Wine included): %.1f MiB\n", $1 / 1024 }' \
    "$work/memory.txt"
fi
