# Sourced by the run and test scripts: the build folder, the private Wine prefix and
# a display. Callers set QUENLO_BUILD before sourcing when they want another folder.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QUENLO_BUILD="${QUENLO_BUILD:-$root/build}"
export WINEPREFIX="$QUENLO_BUILD/wineprefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs on a new prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The locale is made before it is named, so no shell ever warns that it cannot set it.
quenlo_locale="${QUENLO_LOCALE:-zh_CN.UTF-8}"
if ! locale -a 2>/dev/null | grep -qix "${quenlo_locale%%.*}.utf8"; then
  bash "$root/tools/make-locales.sh" >/dev/null 2>&1 || true
fi
export LC_ALL="$quenlo_locale"

quenlo_build() {
  cmake -S "$root" -B "$QUENLO_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$QUENLO_BUILD" -- -j"$(nproc)" | grep -v '^\[' || true
  test "${PIPESTATUS[0]}" -eq 0
}

# Starts an Xvfb on a free display unless one is given; sets DISPLAY and XVFB_PID.
quenlo_start_xvfb() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start" >&2
  return 1
}

# Creates the prefix on first use and keeps a wineserver running for this prefix, its
# services started once before any test. "wineserver -p" returns once its server
# listens, so the programs after it find that one; started in the background instead,
# it would lose to the next program's own server, which ends with its last program.
# The first program of a new server starts the services by itself; a "wineboot -i"
# then would start a second service manager beside the first, and each service asked
# for later would start under either of them, some twice.
quenlo_start_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  wineserver -p >/dev/null 2>&1 || true
  wineboot >/dev/null 2>&1 || true
  quenlo_wine_fonts
}

# Debian's Wine 8 looks for its own fonts at "<data dir>\../fonts", a path its file
# lookup cannot resolve, so Marlett, Tahoma and the bitmap fonts in fonts-wine never
# load; the caption buttons then come out as the letters "0 1 r" in a fallback font.
# The prefix's extra font path (HKCU\Software\Wine\Fonts, Path) is pointed at the
# folder fonts-wine fills, once per prefix; the marker remembers which folder.
quenlo_wine_fonts() {
  local dir=/usr/share/wine/fonts marker="$WINEPREFIX/.quenlo-font-path"
  if [ ! -f "$dir/marlett.ttf" ]; then
    echo "wine-env: $dir/marlett.ttf missing (is fonts-wine installed?)" >&2
    return 0
  fi
  [ "$(cat "$marker" 2>/dev/null)" = "$dir" ] && return 0
  if wine reg add 'HKCU\Software\Wine\Fonts' /v Path /t REG_SZ \
       /d "$(winepath -w "$dir")" /f >/dev/null 2>&1; then
    echo "$dir" > "$marker"
  else
    echo "wine-env: could not set the Wine font path to $dir" >&2
  fi
}

# Starts tools/desktopholder (built as $QUENLO_BUILD/desktopholder.exe) with its output
# on /dev/null and waits until the desktop is up. Wine starts the desktop's process on
# demand from the first program that needs it, and that process keeps the starter's
# Unix standard error until the desktop has been idle for a second; started from a test,
# it would hold the test's output pipe, and so the test open, for as long as any other
# program used the desktop. Held from here, the desktop lives for the whole run and no
# test starts it. Sets HOLDER_PID.
quenlo_hold_desktop() {
  local ready="$QUENLO_BUILD/.desktop-ready"
  rm -f "$ready"
  wine "$QUENLO_BUILD/desktopholder.exe" "$(winepath -w "$ready")" </dev/null >/dev/null 2>&1 &
  HOLDER_PID=$!
  for _ in $(seq 600); do
    [ -e "$ready" ] && return 0
    kill -0 "$HOLDER_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "the desktop holder did not start" >&2
  return 1
}

# The test display has no window manager, and Wine waits up to two seconds for one each
# time a window it left to the manager is hidden (a message box answered, a window
# closed). The test runs tell Wine to leave no window to a manager: it places, shows and
# hides every window itself, at once. Such a window also takes the X focus whenever it
# takes the focus, and the window that loses it is told to cancel its mode: a popup menu
# or a drag in another test would close under it. The test programs that hold menus and
# drags open or follow the pointer keep Wine's default for their own windows, which
# never take the X focus: the build lists them (each marked QUENLO_WINE_MANAGED_WINDOWS
# where it is declared) in $QUENLO_BUILD/tests/wine-managed.txt. Kept in the prefix
# until make run shows the program on a real display; a virtual desktop manages its
# windows either way. The marker holds the programs last set.
quenlo_wine_unmanaged() {
  local marker="$WINEPREFIX/.quenlo-unmanaged" list="$QUENLO_BUILD/tests/wine-managed.txt" ok=1 exe wanted
  if [ ! -f "$list" ]; then
    echo "wine-env: $list is missing (the build writes it)" >&2
    return 1
  fi
  wanted="$(sort -u "$list")"
  [ -f "$marker" ] && [ "$(cat "$marker")" = "$wanted" ] && return 0
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || ok=0
  # A program no longer listed goes back to the prefix's setting.
  for exe in $(cat "$marker" 2>/dev/null); do
    grep -qxF "$exe" <<<"$wanted" && continue
    wine reg delete "HKCU\\Software\\Wine\\AppDefaults\\$exe\\X11 Driver" /v Managed /f >/dev/null 2>&1 || true
  done
  for exe in $wanted; do
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\X11 Driver" /v Managed /t REG_SZ /d Y /f \
      >/dev/null 2>&1 || ok=0
  done
  if [ "$ok" = 1 ]; then
    printf '%s\n' "$wanted" > "$marker"
  else
    echo "wine-env: could not set Wine's window management for the tests" >&2
  fi
}

# Back to Wine's default, for a program shown on a real display with its own manager.
quenlo_wine_managed() {
  local marker="$WINEPREFIX/.quenlo-unmanaged"
  [ -f "$marker" ] || return 0
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  rm -f "$marker"
}

quenlo_stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
