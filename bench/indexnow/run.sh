#!/usr/bin/env bash
# Runs the IndexNow benchmark inside the test surroundings (run-tests.sh --bench): the
# test peers serve the IndexNow endpoint and the key file; the program builds the
# bodies of 100,000 rows of one host (10 requests), then submits them through the
# program's exchange with indexnow.txt in a folder of its own, and prints the times and
# its peak memory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="$QUENLO_BUILD/bench/indexnow"
trap 'bash "$here/../../tests/peers/stop-peers.sh"' EXIT
bash "$here/../../tests/peers/start-peers.sh"
curl -sf -o /dev/null -X POST http://127.0.0.1:18200/reset -d '{}'
curl -sf -o /dev/null -X PUT http://127.0.0.1:18200/keyfile/bench-key-0001.txt --data-binary 'bench-key-0001'
wine "$bench/bench_indexnow.exe" "${QUENLO_BENCH_ROWS:-100000}"
echo "peers saw: $(curl -sf http://127.0.0.1:18200/counts)"
