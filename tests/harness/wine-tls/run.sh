#!/usr/bin/env bash
# Runs tls_from_threads.exe (THREADS threads of ROUNDS requests each) RUNS times in each
# of LOOPS parallel loops against a local HTTPS server, plainly and on one processor
# (both forms at once), and prints how many runs saw a failed handshake. Under Wine 8.0
# on 15 cores, with the defaults and end-to-end tests running beside it: plainly 5 of 750
# runs (96,000 requests) failed with 12157, on one processor none of 750.
# By hand, after a build (no display needed):
#   bash tests/harness/wine-tls/run.sh [RUNS [LOOPS [THREADS [ROUNDS]]]]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../../tools/wine-env.sh"
program="$QUENLO_BUILD/tests/harness/wine-tls/tls_from_threads.exe"
runs="${1:-250}" loops="${2:-3}" threads="${3:-16}" rounds="${4:-8}" port=18499
bash "$here/../../../tools/make-test-ca.sh" "$QUENLO_BUILD/testca"
results="$(mktemp -d)"
node -e '
  const https = require("https"), fs = require("fs"), dir = process.argv[1];
  https.createServer({ key: fs.readFileSync(dir + "/server.key"), cert: fs.readFileSync(dir + "/server.crt") },
                     (req, res) => { req.resume(); req.on("end", () => res.end("{}")); })
       .listen(Number(process.argv[2]), "127.0.0.1");' "$QUENLO_BUILD/testca" "$port" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$results"' EXIT
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
pids=()
for form in plain one-processor; do
  for loop in $(seq "$loops"); do
    (
      for _ in $(seq "$runs"); do
        if [ "$form" = plain ]; then wine "$program" "$port" "$threads" "$rounds"
        else wine "$program" "$port" "$threads" "$rounds" one-processor; fi \
          >>"$results/$form.$loop.out" 2>/dev/null
        echo $? >>"$results/$form.$loop.codes"
      done
    ) &
    pids+=($!)
  done
done
wait "${pids[@]}"
for form in plain one-processor; do
  failed=$(cat "$results/$form".*.codes | grep -c -v "^0$")
  echo "$form: $failed of $((runs * loops)) runs failed; $(cat "$results/$form".*.out | grep -c failed) requests"
  cat "$results/$form".*.out | sed 's/^thread [0-9]*: //' | sort | uniq -c | sed 's/^/  /'
done
