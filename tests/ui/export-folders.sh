#!/usr/bin/env bash
# Makes (make) or undoes (drop) the two folders of the export's failure tests:
# read-only/, an empty read-only file system, and small/, one of 64 KB that a larger
# file fills up. In the test run's private mount namespace both hold even for root;
# elsewhere read-only/ loses its write permission and small/ stays an ordinary folder.
set -euo pipefail
action="$1" root="$2"
mounted() { [ "$(id -u)" -eq 0 ] && [ -z "${QUENLO_NO_NAMESPACE:-}" ]; }
if [ "$action" = make ]; then
  mkdir -p "$root/read-only" "$root/small"
  if mounted; then
    mountpoint -q "$root/read-only" || mount -t tmpfs -o ro,size=64k quenlo-read-only "$root/read-only"
    mountpoint -q "$root/small" || mount -t tmpfs -o size=64k quenlo-small "$root/small"
  else
    chmod a-w "$root/read-only"
  fi
else
  for dir in "$root/read-only" "$root/small"; do
    if mountpoint -q "$dir"; then umount "$dir"; fi
    chmod u+w "$dir" 2>/dev/null || true
  done
fi
