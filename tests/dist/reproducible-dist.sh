#!/usr/bin/env bash
# Two `make dist` runs of one commit give the same bytes. The commit is cloned into two
# folders of different names and depths; both clones build their release executables
# and zip at once, the second under a clock 2 days, 3 hours, 7 minutes and 11 seconds
# ahead (faketime), and the executables, the zips and SHA256SUMS are compared byte for
# byte. Then what the zip holds: the four files, each as SHA256SUMS gives it, the
# executables as built, the texts in UTF-8 with a byte order mark and CR LF.
#   reproducible-dist.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src="$(cd "$1" && pwd)"
scratch="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
one="$scratch/one/quenlo"
two="$scratch/a-second-place/deeper/q"
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
  commit="$(git -C "$src" rev-parse HEAD)"
  for dir in "$one" "$two"; do
    git clone -q --shared --no-checkout "$src" "$dir"
    git -C "$dir" -c advice.detachedHead=false checkout -q --detach "$commit"
  done
else
  # A source outside git: two copies of it, which both build as "source".
  for dir in "$one" "$two"; do
    mkdir -p "$dir"
    tar -C "$src" --exclude=./build --exclude='./build-*' --exclude=./dist --exclude=node_modules -cf - . |
      tar -C "$dir" -xf -
  done
fi

ahead=$(( ((2 * 24 + 3) * 60 + 7) * 60 + 11 ))
now="$(date +%s)"
faked="$(NO_FAKE_STAT=1 faketime -f "+$ahead" date +%s)"
[ $((faked - now)) -ge $((ahead - 60)) ] || fail "faketime does not move the clock ($now, $faked)"

dist() {  # CLONE [COMMAND PREFIX...]: that clone's make dist, its own build and dist folders
  local dir="$1"
  shift
  env QUENLO_SETUP_DONE=1 QUENLO_BUILD="$dir/build" QUENLO_DIST="$dir/dist" "$@" bash "$dir/tools/dist.sh" \
    >"$dir.log" 2>&1 || { cat "$dir.log" >&2; return 1; }
}
dist "$one" & first=$!
dist "$two" env NO_FAKE_STAT=1 faketime -f "+$ahead" & second=$!
status=0
wait "$first" || status=1
wait "$second" || status=1
[ "$status" -eq 0 ] || fail "a make dist failed"

version="$(head -n 1 "$src/VERSION")"
zip="quenlo-$version-win32.zip"
for file in build/quenlo.exe build/quenlo-cli.exe "dist/$zip" dist/SHA256SUMS; do
  cmp "$one/$file" "$two/$file" || fail "$file differs between the two builds"
done

unpacked="$scratch/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$one/dist/$zip")
[ "$(cd "$unpacked" && ls -A | LC_ALL=C sort | tr '\n' ' ')" = "README.txt quenlo-cli.exe quenlo.exe 使用说明.txt " ] ||
  fail "the zip holds: $(ls -A "$unpacked" | tr '\n' ' ')"
cp "$one/dist/SHA256SUMS" "$unpacked/"
(cd "$unpacked" && sha256sum --quiet -c SHA256SUMS --ignore-missing) || fail "SHA256SUMS does not match the files"
[ "$(grep -c . "$unpacked/SHA256SUMS")" -eq 5 ] || fail "SHA256SUMS should name the zip and its four files"
(cd "$one/dist" && sha256sum --quiet -c SHA256SUMS --ignore-missing) || fail "SHA256SUMS does not match the zip"
cmp "$unpacked/quenlo.exe" "$one/build/quenlo.exe" || fail "the zip's quenlo.exe is not the one built"
for text in README.txt 使用说明.txt; do
  [ "$(head -c 3 "$unpacked/$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$text has no byte order mark"
  iconv -f UTF-8 -t UTF-8 "$unpacked/$text" >/dev/null || fail "$text is not UTF-8"
  [ "$(tr -cd '\n' <"$unpacked/$text" | wc -c)" -eq "$(grep -c $'\r$' "$unpacked/$text")" ] ||
    fail "$text has a line that does not end in CR LF"
done
grep -q '^定时运行：命令行程序 quenlo-cli' "$unpacked/使用说明.txt" || fail "使用说明.txt lacks the README's Chinese sections"
grep -q '^Scheduled runs: the console program quenlo-cli' "$unpacked/README.txt" || fail "README.txt lacks the English sections"
! grep -q 'make test' "$unpacked/使用说明.txt" "$unpacked/README.txt" || fail "a text holds the developers' sections"

echo "two builds, one zip: $(sha256sum "$one/dist/$zip" | cut -d ' ' -f 1)  $zip"
rm -rf "$scratch"
