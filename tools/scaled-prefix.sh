#!/usr/bin/env bash
# Makes a Wine prefix whose display scale is DPI: a copy of SOURCE (a prefix set up by
# tools/wine-env.sh, so a copy costs a second where a new prefix costs a minute) with
# HKCU\Control Panel\Desktop LogPixels set, which Wine reads when each program starts.
# SOURCE itself is never changed, so the tests' prefix stays at its own scale. Files
# other programs may be writing meanwhile (the temporary folders) are not copied.
# Usage: scaled-prefix.sh SOURCE DEST DPI   (DEST is replaced when it exists)
set -euo pipefail
source_prefix="$1" dest="$2" dpi="$3"
case "$dpi" in
  '' | *[!0-9]*) echo "scaled-prefix: DPI must be a whole number, not '$dpi'" >&2; exit 2 ;;
esac
if [ "$dpi" -lt 48 ] || [ "$dpi" -gt 480 ]; then
  echo "scaled-prefix: DPI $dpi is outside 48..480" >&2
  exit 2
fi
if [ ! -f "$source_prefix/system.reg" ]; then
  echo "scaled-prefix: $source_prefix is no Wine prefix" >&2
  exit 1
fi
if [ -d "$dest" ]; then
  WINEPREFIX="$dest" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$dest"
fi
mkdir -p "$dest"
# A file that changes or goes while it is read (another program's) is no error: tar
# then ends with 1, a real failure with 2. Debian's Wine keeps in the prefix's file
# "wineserver" the name of the folder under /tmp where the prefix's server has its
# socket; a copy of it would put the copy's server in the source's folder, beside the
# server of the run the copy was made from, and the two would share what each tidies
# away when it ends. Without it the copy's first program makes a folder of its own.
{
  tar -C "$source_prefix" --exclude='./wineserver' --exclude='./drive_c/users/*/Temp/*' \
    --exclude='./drive_c/windows/temp/*' \
    --ignore-failed-read --warning=no-file-changed --warning=no-file-removed -cf - . || [ $? -eq 1 ]
} | tar -C "$dest" -xf -
WINEPREFIX="$dest" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || {
  echo "scaled-prefix: could not set LogPixels in $dest" >&2
  exit 1
}
