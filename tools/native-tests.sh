#!/usr/bin/env bash
# The native stage of the test command: the pure code (every source not ending in
# _win.cpp) built with the host compiler, twice. build/native carries AddressSanitizer
# and UndefinedBehaviorSanitizer (any finding aborts) and runs the pure code's unit
# tests and the fuzz harnesses' seeds and regression inputs; build/fuzz is the clang
# build of the libFuzzer harnesses, which a whole-suite run fuzzes for
# QUENLO_FUZZ_SECONDS (30) each, all at once.
#   native-tests.sh build          configure and build both
#   native-tests.sh run [ARGS...]  run them; ARGS go to ctest, and with ARGS given
#                                  (a subset run) the fuzzing is left out unless
#                                  QUENLO_FUZZ_SECONDS is set
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${QUENLO_BUILD:-$root/build}"
native="$build/native" fuzz="$build/fuzz"

case "${1:-}" in
  build)
    start=$SECONDS
    # Unoptimised: it builds in half the time, and its tests are small. The fuzz
    # build is optimised, since inputs per second are what it is for.
    cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DQUENLO_SANITIZE=ON >/dev/null
    cmake --build "$native" -- -j"$(nproc)" | grep -v '^\[' || true
    test "${PIPESTATUS[0]}" -eq 0
    cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DQUENLO_FUZZ=ON >/dev/null
    cmake --build "$fuzz" -- -j"$(nproc)" | grep -v '^\[' || true
    test "${PIPESTATUS[0]}" -eq 0
    echo "native: sanitizer and fuzz builds took $((SECONDS - start)) s"
    ;;
  run)
    shift
    status=0
    start=$SECONDS
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    (cd "$native" && ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@") || status=1
    echo "native: sanitizer tests took $((SECONDS - start)) s"
    if [ $# -eq 0 ] || [ -n "${QUENLO_FUZZ_SECONDS:-}" ]; then
      start=$SECONDS
      bash "$here/run-fuzz.sh" "$fuzz" "${QUENLO_FUZZ_SECONDS:-30}" || status=1
      echo "native: fuzzing took $((SECONDS - start)) s"
    fi
    exit "$status"
    ;;
  *)
    echo "usage: native-tests.sh build | run [ctest arguments]" >&2
    exit 2
    ;;
esac
