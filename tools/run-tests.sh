#!/usr/bin/env bash
# Builds everything and runs the whole test suite: first the native stage (the pure
# code's tests under the sanitizers, then the fuzz harnesses; tools/native-tests.sh),
# then the rest under Wine, inside Xvfb, with the zh_CN locale (code page 936). As
# root the suite runs in private mount and network namespaces: test host names point
# at 127.0.0.1, a test CA is trusted and the test servers' ports are the suite's own;
# nothing on the machine itself changes.
# Arguments go to ctest (for example -R http to run only some tests). With --bench
# first, the benchmarks run instead, in the same surroundings (bench/*/run.sh where a
# benchmark has one, else its programs under Wine), and print their figures.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "${QUENLO_INSIDE:-}" != 1 ]; then
  bash "$here/setup.sh"
  source "$here/wine-env.sh"
  quenlo_build
  [ "${1:-}" = --bench ] || bash "$here/native-tests.sh" build
  bash "$here/make-test-ca.sh" "$QUENLO_BUILD/testca"
  if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
    exec env QUENLO_INSIDE=1 unshare --mount --net --fork -- bash "$0" "$@"
  fi
  export QUENLO_INSIDE=1 QUENLO_NO_NAMESPACE=1
fi

source "$here/wine-env.sh"
if [ -z "${QUENLO_NO_NAMESPACE:-}" ]; then
  mount --make-rprivate / 2>/dev/null || true
  ip link set lo up
  cat /etc/hosts "$here/../tests/harness/hosts" > "$QUENLO_BUILD/testca/hosts"
  cat /etc/ssl/certs/ca-certificates.crt "$QUENLO_BUILD/testca/ca.crt" > "$QUENLO_BUILD/testca/bundle.crt"
  mount --bind "$QUENLO_BUILD/testca/hosts" /etc/hosts
  mount --bind "$QUENLO_BUILD/testca/bundle.crt" /etc/ssl/certs/ca-certificates.crt
fi
export QUENLO_TESTCA="$QUENLO_BUILD/testca"

quenlo_start_xvfb
WATCH_PID=
trap 'kill $WATCH_PID 2>/dev/null || true; quenlo_stop_wine; kill "$XVFB_PID" 2>/dev/null || true' EXIT
quenlo_start_wine
quenlo_wine_unmanaged
quenlo_hold_desktop

if [ "${1:-}" = --bench ]; then
  shift
  # Every benchmark runs; one that fails is named at the end and the run exits 1.
  failed=()
  for dir in "$here"/../bench/*/; do
    name="$(basename "$dir")"
    [ $# -gt 0 ] && [[ " $* " != *" $name "* ]] && continue
    echo "== bench/$name"
    if [ -f "$dir/run.sh" ]; then
      bash "$dir/run.sh" || failed+=("$name")
    else
      programs=("$QUENLO_BUILD/bench/$name"/*.exe)
      if [ ! -e "${programs[0]}" ]; then
        echo "bench/$name: no program in $QUENLO_BUILD/bench/$name" >&2
        failed+=("$name")
        continue
      fi
      for exe in "${programs[@]}"; do wine "$exe" || failed+=("$name"); done
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "benchmarks that failed: ${failed[*]}" >&2
    exit 1
  fi
  exit 0
fi

# A finding of the native stage fails the run, after the Wine tests have run too.
native_status=0
bash "$here/native-tests.sh" run "$@" || native_status=$?

cd "$QUENLO_BUILD"
# A program that runs far past any case's length has the backtraces of every Wine
# thread kept, and an end of the suite's wineserver before the run's is noted with the
# programs then running (tools/hang-watch.sh); they are printed after a run that failed.
rm -rf "$QUENLO_BUILD/hangs"
bash "$here/hang-watch.sh" "$QUENLO_BUILD/hangs" &
WATCH_PID=$!
wine_status=0
# Each case runs once: a case that fails fails the run. The build names the resource
# file for ctest, so the cases that must not run together never do (tests/README.md).
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@" || wine_status=$?
kill "$WATCH_PID" 2>/dev/null || true
wait "$WATCH_PID" 2>/dev/null || true
# Printed when a case failed; a run that passed names the files only (a long soak on a
# slow machine passes the watcher's limit too).
for dump in "$QUENLO_BUILD"/hangs/server-ended.txt "$QUENLO_BUILD"/hangs/hang-*.txt; do
  [ -e "$dump" ] || continue
  if [ "$wine_status" -ne 0 ]; then
    echo "== kept by the hang watcher ($dump):" >&2
    cat "$dump" >&2
  else
    echo "kept by the hang watcher: $dump" >&2
  fi
done
[ "$native_status" -eq 0 ] && [ "$wine_status" -eq 0 ]
