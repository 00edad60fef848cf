#!/usr/bin/env bash
# One-time machine set-up for building and testing Quenlo: cross compiler, Wine,
# the host compilers of the sanitizer and fuzz builds (gcc, clang with libFuzzer),
# Xvfb, fonts, Boost, nlohmann/json and GoogleTest sources, the test servers' npm
# packages and the zh_CN locale; faketime and unzip for the release zip's test.
# Idempotent and quiet when everything is already there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  cmake ninja-build make
  wine wine32:i386 xvfb xauth x11-utils x11-apps imagemagick
  fonts-wqy-microhei fonts-wine locales
  libboost1.81-dev nlohmann-json3-dev googletest libz-mingw-w64-dev
  g++ clang-14 libclang-rt-14-dev libfuzzer-14-dev zlib1g-dev
  openssl curl python3 util-linux iproute2 faketime unzip
)

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo_ dpkg --add-architecture i386
  fi
  echo "setup: installing ${missing[*]}"
  sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

bash "$here/tools/make-locales.sh"

# Node (from the machine, or Debian if absent) serves the test peers, pinned by the lockfile.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  DEBIAN_FRONTEND=noninteractive sudo_ apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
if [ -f "$here/tests/peers/package.json" ] && [ ! -d "$here/tests/peers/node_modules" ]; then
  (cd "$here/tests/peers" && npm ci --silent --no-audit --no-fund >/dev/null)
fi
