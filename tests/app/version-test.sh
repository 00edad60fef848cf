#!/usr/bin/env bash
# The version as a user sees it, against the source itself: quenlo-cli --version prints
# the VERSION file's number and git's HEAD (its first ten hex digits, or "source" when
# the source is not the top of a git work tree) and exits 0. Then the build stamp's
# rule on its own: a folder outside git, a folder inside another work tree, the top of
# a work tree, and a VERSION that is no MAJOR.MINOR.PATCH.
#   version-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

version="$(head -n 1 "$src/VERSION")"
commit=source
if top="$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" && [ "$(realpath "$top")" = "$(realpath "$src")" ]; then
  commit="$(git -C "$src" rev-parse HEAD | cut -c 1-10)"
fi
status=0
out="$(wine "$build/quenlo-cli.exe" --version 2>"$build/version-test.err")" || status=$?
[ "$status" -eq 0 ] || fail "quenlo-cli --version exited $status"
[ "$out" = "quenlo-cli $version ($commit)"$'\r' ] || fail "quenlo-cli --version printed \"$out\", not \"quenlo-cli $version ($commit)\" and CR LF"
[ ! -s "$build/version-test.err" ] || fail "quenlo-cli --version wrote to standard error: $(cat "$build/version-test.err")"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The stamp's version-and-commit text for a source folder.
stamp() {
  cmake -DSOURCE_DIR="$1" -DVERSION="$2" -DOUTPUT="$scratch/stamp.h" -P "$src/cmake/write-build-stamp.cmake" >/dev/null
  sed -n 's/^#define QUENLO_VERSION_AND_COMMIT "\(.*\)"$/\1/p' "$scratch/stamp.h"
}
mkdir -p "$scratch/unpacked" "$scratch/tree/inner"
[ "$(stamp "$scratch/unpacked" 2.3.4)" = "2.3.4 (source)" ] || fail "a folder outside git: $(stamp "$scratch/unpacked" 2.3.4)"
git -C "$scratch/tree" init -q
echo x > "$scratch/tree/inner/file"
git -C "$scratch/tree" add inner/file
git -C "$scratch/tree" -c user.name=test -c user.email=test@localhost commit -q -m one
head="$(git -C "$scratch/tree" rev-parse HEAD | cut -c 1-10)"
[ "$(stamp "$scratch/tree" 2.3.4)" = "2.3.4 ($head)" ] || fail "the top of a work tree: $(stamp "$scratch/tree" 2.3.4)"
[ "$(stamp "$scratch/tree/inner" 2.3.4)" = "2.3.4 (source)" ] || fail "a folder inside another work tree"
if cmake -DSOURCE_DIR="$scratch/tree" -DVERSION=1.1 -DOUTPUT="$scratch/bad.h" -P "$src/cmake/write-build-stamp.cmake" \
     >/dev/null 2>&1; then
  fail "VERSION 1.1 was taken"
fi
[ ! -e "$scratch/bad.h" ] || fail "a bad VERSION still wrote a stamp"
echo "version checks passed: quenlo-cli $version ($commit)"
