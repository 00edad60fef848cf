#!/usr/bin/env bash
# The long form of the soaks (run-tests.sh --bench soak): 100 kills and 20 window
# closes during 200-row batches with threads = 4, and a batch of 100,000 rows with
# threads = 8 sampling memory and handles every second. QUENLO_SOAK_ROWS shortens the
# long batch. Then the exits: the window program started and closed 200 times and
# quenlo-cli run 200 times, each timed from its close or last line until it is gone.
# Then the promise soak: QUENLO_PROMISE_STEPS (1,000 by default) seeded random steps of
# both programs on one folder under faults, each followed by a check of what was
# accepted. QUENLO_SOAKS picks some of "kills closes long exits promise" (all by default). Loopback runs
# with quick ACKs, as in bench/submit, so that the batch measures the program rather
# than the delayed-ACK timer.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
soak="$QUENLO_BUILD/bench/soak/bench_soak.exe"
exits="$QUENLO_BUILD/bench/soak/bench_exits.exe"
promise="$QUENLO_BUILD/bench/soak/bench_promise.exe"
soaks=" ${QUENLO_SOAKS:-kills closes long exits promise} "
bash "$here/../../tests/peers/start-peers.sh"
trap 'bash "$here/../../tests/peers/stop-peers.sh"' EXIT
for net in 127.0.0.0/8 127.0.0.1; do
  ip route replace local "$net" dev lo table local proto kernel scope host src 127.0.0.1 quickack 1
done
status=0
[[ "$soaks" == *" kills "* ]] && { wine "$soak" kills 100 || status=1; }
[[ "$soaks" == *" closes "* ]] && { wine "$soak" closes 20 || status=1; }
[[ "$soaks" == *" long "* ]] && { wine "$soak" long "${QUENLO_SOAK_ROWS:-100000}" || status=1; }
[[ "$soaks" == *" exits "* ]] && { wine "$exits" 200 200 || status=1; }
[[ "$soaks" == *" promise "* ]] && { QUENLO_DEFAULT_LOCALE=1 wine "$promise" steps "${QUENLO_PROMISE_STEPS:-1000}" || status=1; }
exit $status
