#!/usr/bin/env bash
# Builds the two executables a release holds, quenlo.exe and quenlo-cli.exe, from a
# source folder into a build folder: the cross toolchain, Release, the configuration
# the run and test commands use too (so the usual build folder is shared with them).
#   release-build.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$(cd "$1" && pwd)"
build="$2"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" --target quenlo quenlo-cli -- -j"$(nproc)" | grep -v '^\[' || true
test "${PIPESTATUS[0]}" -eq 0
