#!/usr/bin/env bash
# Fails when an include in src/ points up the floors: each folder may include only its
# own files and what stands below it. Prints every offending file and include.
#   base                  nothing of ours
#   http, memmodule, ui   base
#   intake, submit        base, http
#   app                   everything
# The network APIs (winhttp.h, wininet.h) belong to the http floor alone: the floors
# above it call its verbs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="${1:-$root/src}"

allowed() {  # folder include -> 0 when the folder may include it
  local folder="$1" target="$2" top="${2%%/*}"
  [ "$top" = "$folder" ] && return 0
  case "$folder" in
    base) return 1 ;;
    http | memmodule | ui) [ "$top" = base ] ;;
    intake | submit) [[ "$top" = base || "$top" = http ]] ;;
    app) return 0 ;;
    *) return 1 ;;  # a folder the table does not know
  esac
}

bad=0
while IFS= read -r -d '' file; do
  folder="${file#"$src"/}"
  folder="${folder%%/*}"
  while IFS= read -r line; do
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")"
    if ! allowed "$folder" "$target"; then
      echo "check-layers: ${file#"$root"/} includes \"$target\", above the $folder floor" >&2
      bad=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  if [ "$folder" != http ]; then
    while IFS= read -r api; do
      echo "check-layers: ${file#"$root"/} includes <$api>, which only the http floor may" >&2
      bad=1
    done < <(grep -ioE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(winhttp|wininet)\.h>' "$file" |
             sed -E 's/.*<([^>]+)>.*/\1/' || true)
  fi
done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$bad" -ne 0 ]; then
  echo "check-layers: includes must point down the floors (see tools/check-layers.sh)" >&2
  exit 1
fi
echo "check-layers: every include in ${src#"$root"/} points down"
