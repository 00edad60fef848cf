#!/usr/bin/env bash
# The window and quenlo-cli over the same 10,000-row sitemap against the local peers
# (validator answering at once), 4 and 8 workers: rows per second side by side, each
# pair run in both orders.
#
# WinHTTP under Wine sends a POST's headers and body in two writes, so with Linux's
# delayed ACK on loopback every request waits about 40 ms for the ACK of the headers.
# The figures are taken with quick ACKs on the namespace's loopback route (only inside
# this namespace), then once more without them, to show that both programs pay the
# stall alike.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="$QUENLO_BUILD/bench/cli"
rows="${QUENLO_BENCH_CLI_ROWS:-10000}"
endpoint="http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=quenlo-token"
peers_json='{"validator":{"mode":"instant"}}'

quick_acks() {  # on | off
  local extra=""
  [ "$1" = on ] && extra="quickack 1"
  for net in 127.0.0.0/8 127.0.0.1; do
    # shellcheck disable=SC2086
    ip route replace local "$net" dev lo table local proto kernel scope host src 127.0.0.1 $extra
  done
}

trap 'quick_acks off; bash "$here/../../tests/peers/stop-peers.sh"' EXIT
bash "$here/../../tests/peers/start-peers.sh"
quick_acks on
echo "-- $rows rows, validator answering at once; quick ACKs on loopback"
for t in 4 8; do
  wine "$bench/bench_cli.exe" "$rows" "$t" "$endpoint" "$peers_json" "quick-ACK threads=$t"
  wine "$bench/bench_cli.exe" "$rows" "$t" "$endpoint" "$peers_json" "quick-ACK threads=$t" console-first
done
quick_acks off
echo "-- the same with Linux's default delayed ACK on loopback"
wine "$bench/bench_cli.exe" "$rows" 8 "$endpoint" "$peers_json" "delayed-ACK threads=8"
