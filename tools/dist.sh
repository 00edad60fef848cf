#!/usr/bin/env bash
# `make dist`: builds the release executables and writes what a Windows user downloads,
# dist/quenlo-<version>-win32.zip (quenlo.exe, quenlo-cli.exe, 使用说明.txt and README.txt,
# the README's user sections as plain text), with dist/SHA256SUMS beside it.
# One commit gives the same bytes from any folder at any time: the executables carry no
# time and no build path, the zip's entries are in name order with the commit's time.
# QUENLO_BUILD names the build folder (default build/), QUENLO_DIST the output folder
# (default dist/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
[ -n "${QUENLO_SETUP_DONE:-}" ] || bash "$here/setup.sh"
build="${QUENLO_BUILD:-$root/build}"
out="${QUENLO_DIST:-$root/dist}"

bash "$here/release-build.sh" "$root" "$build"

# Every entry's time: SOURCE_DATE_EPOCH when the caller sets one, else the commit's,
# else (no git) the format's first day.
epoch="${SOURCE_DATE_EPOCH:-}"
if [ -z "$epoch" ] && git -C "$root" rev-parse --verify --quiet HEAD >/dev/null 2>&1; then
  epoch="$(git -C "$root" log -1 --format=%ct HEAD)"
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "dist: the work tree has changes that are not committed: the zip holds them, its version names HEAD" >&2
  fi
fi
python3 "$here/dist/package.py" --version "$(head -n 1 "$root/VERSION")" --time "${epoch:-0}" \
  --readme "$root/README.md" --out "$out" "$build/quenlo.exe" "$build/quenlo-cli.exe"
