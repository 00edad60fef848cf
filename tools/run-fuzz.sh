#!/usr/bin/env bash
# Runs every fuzz harness built in the folder given (fuzz_<name> programs of a
# QUENLO_FUZZ build) for the same time, all at once, over its seeds, its regression
# inputs and the corpus it grew in earlier runs (kept in the build folder). Prints one
# line per harness with the inputs it ran; a harness that finds a crash, a sanitizer
# report, a failed check, a leak or an input slower than the time-out fails the run,
# and its input is kept under artifacts/ for committing to tests/fuzz/<name>/regressions/.
# Each line names the harness's random seed; QUENLO_SEED=N gives every harness seed N
# (with the same corpus, a run is then replayed).
# Usage: run-fuzz.sh BUILD_DIR [SECONDS]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
seconds="${2:-30}"

pids=() names=()
seed=()
[ -n "${QUENLO_SEED:-}" ] && seed=(-seed="$QUENLO_SEED")
for program in "$build"/fuzz_*; do
  [ -x "$program" ] || continue
  name="${program##*/fuzz_}"
  corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  dirs=("$corpus")
  for d in "$here/tests/fuzz/$name/seeds" "$here/tests/fuzz/$name/regressions"; do [ -d "$d" ] && dirs+=("$d"); done
  "$program" "${seed[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${dirs[@]}" >"$build/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done

# The seed libFuzzer took, as its log gives it.
harness_seed() { sed -n 's/^INFO: Seed: *//p' "$build/$1.log" | head -1; }

failed=0
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log" | tail -1)"
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no finding (seed $(harness_seed "$name"))"
  else
    failed=1
    echo "fuzz $name: FINDING (log $build/$name.log, seed $(harness_seed "$name"))"
    grep -E 'ERROR|SUMMARY|check failed|Test unit written' "$build/$name.log" | head -5
  fi
done
exit "$failed"
