#!/usr/bin/env bash
# Builds quenlo.exe and starts it under Wine: on the current display, or, with no
# display, inside Xvfb in a Wine virtual desktop, saving a screenshot of the window.
# QUENLO_DPI=144 shows it at another display scale (in a copy of the prefix set to that
# DPI; the tests' prefix keeps its own); QUENLO_MAXIMIZED=1 starts it maximized (from a
# folder of its own whose mip_push.ini keeps a maximized place). QUENLO_SCREENSHOT
# names the screenshot (build/screenshot.png by default).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/setup.sh"
source "$here/wine-env.sh"
quenlo_build

program="$QUENLO_BUILD/quenlo.exe"
if [ "${QUENLO_MAXIMIZED:-}" = 1 ]; then
  folder="$QUENLO_BUILD/run-maximized"
  mkdir -p "$folder"
  cp "$program" "$folder/quenlo.exe"
  printf '[mip_push]\r\nwindow=40,40,500,350,1\r\n' > "$folder/mip_push.ini"
  program="$folder/quenlo.exe"
fi

dpi="${QUENLO_DPI:-96}"
scale_prefix() {
  [ "$dpi" = 96 ] && return 0
  [ -f "$WINEPREFIX/system.reg" ] || { quenlo_start_wine; quenlo_stop_wine; }
  local scaled="$QUENLO_BUILD/wineprefix-dpi$dpi"
  bash "$here/scaled-prefix.sh" "$WINEPREFIX" "$scaled" "$dpi"
  export WINEPREFIX="$scaled"
}

if [ -n "${DISPLAY:-}" ]; then
  scale_prefix
  quenlo_start_wine
  # The display's own window manager frames and moves the window.
  quenlo_wine_managed
  exec wine "$program"
fi

shot="${QUENLO_SCREENSHOT:-$QUENLO_BUILD/screenshot.png}"
quenlo_start_xvfb
trap 'quenlo_stop_wine; kill "$XVFB_PID" 2>/dev/null || true' EXIT
scale_prefix
quenlo_start_wine
# The virtual desktop draws the window's frame, so the screenshot shows it whole; it
# grows with the scale, up to the display's size.
width=$(( 800 * dpi / 96 )) height=$(( 600 * dpi / 96 ))
[ "$width" -le 1280 ] || width=1280
[ "$height" -le 1024 ] || height=1024
wine explorer /desktop=Quenlo,${width}x${height} "$program" >/dev/null 2>&1 &
app=$!
sleep "${QUENLO_SHOT_DELAY:-6}"
import -window root -crop ${width}x${height}+0+0 +repage "$shot"
echo "screenshot saved to $shot"
kill "$app" 2>/dev/null || true
