#!/usr/bin/env bash
# Builds quenlo.exe and starts it under Wine: on the current display, or, with no
# display, inside Xvfb in a Wine virtual desktop, saving a screenshot of the window.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/setup.sh"
source "$here/wine-env.sh"
quenlo_build

if [ -n "${DISPLAY:-}" ]; then
  quenlo_start_wine
  exec wine "$QUENLO_BUILD/quenlo.exe"
fi

shot="${QUENLO_SCREENSHOT:-$QUENLO_BUILD/screenshot.png}"
quenlo_start_xvfb
trap 'quenlo_stop_wine; kill "$XVFB_PID" 2>/dev/null || true' EXIT
quenlo_start_wine
# The virtual desktop draws the window's frame, so the screenshot shows it whole.
wine explorer /desktop=Quenlo,800x600 "$QUENLO_BUILD/quenlo.exe" >/dev/null 2>&1 &
app=$!
sleep "${QUENLO_SHOT_DELAY:-6}"
import -window root -crop 800x600+0+0 +repage "$shot"
echo "screenshot saved to $shot"
kill "$app" 2>/dev/null || true
