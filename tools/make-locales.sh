#!/usr/bin/env bash
# Makes the two locales the run and test scripts name: zh_CN.UTF-8 (Wine's code page
# 936) and en_US.UTF-8 (the locale tests' code page 1252). Wine needs the Linux locale
# itself, or non-ASCII arguments and file names are garbled. Quiet when both exist.
set -euo pipefail
sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
for name in zh_CN en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$name.utf8"; then
    sudo_ localedef -i "$name" -f UTF-8 "$name.UTF-8" || true
  fi
done
