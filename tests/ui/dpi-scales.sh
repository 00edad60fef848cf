#!/usr/bin/env bash
# The windows at the display scales users have: the main window's, the history window's,
# the IndexNow dialog's and the skin's scale cases, which the suite runs at 96 DPI, run
# again under Wine at 120, 144 and 192 DPI, with the program's own start at each (its
# size, and the place it keeps). Wine takes the scale from HKCU\Control Panel\Desktop
# LogPixels when a program starts, so each scale runs in a prefix of this test's own (a
# copy of the suite's, tools/scaled-prefix.sh), with its own wineserver and its own Xvfb
# display: the suite's prefix keeps its 96 DPI and the suite's windows never meet these.
# QUENLO_EXPECT_DPI tells the cases which scale was set, so a LogPixels that did not take
# fails them instead of testing 96 again.
# Usage: dpi-scales.sh BUILD_DIR UI_TESTS_EXE SKIN_TESTS_EXE [DPI...] (default 120 144 192)
set -euo pipefail
build="$1" ui_tests="$2" skin_tests="$3"
shift 3
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(120 144 192)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export QUENLO_BUILD="$build"
source "$root/tools/wine-env.sh"
suite_prefix="$WINEPREFIX"
work="$build/tests/ui/dpi-scales-$(IFS=-; echo "${scales[*]}")"
prefix="$work/wineprefix"
mkdir -p "$work"

# The suite's display and prefix are left alone; this test's own go at the end.
unset DISPLAY
quenlo_start_xvfb
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

ui_cases='WindowScaleTest.*:WindowPaint.*:HistoryScale.*:HistoryPaint.*:IndexNowDialogScale.*:IndexNowDialogPaint.*:CellTips.ATipWrapsAtItsWidthForTheDisplaysScale:ProgramWindow.StartsWithTheSampleRowAndTakesDrops:ProgramWindow.KeepsItsPlace*'
skin_cases='Skin.CaptionShowsTheWindowsSmallIcon:Skin.SizingFrameAndCaptionButtonsAtTheDisplaysScale'
failed=()
for dpi in "${scales[@]}"; do
  echo "== $dpi DPI"
  bash "$root/tools/scaled-prefix.sh" "$suite_prefix" "$prefix" "$dpi"
  export WINEPREFIX="$prefix" QUENLO_EXPECT_DPI="$dpi"
  wine "$ui_tests" --gtest_filter="$ui_cases" || failed+=("window at $dpi DPI")
  wine "$skin_tests" --gtest_filter="$skin_cases" || failed+=("skin at $dpi DPI")
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
