#!/usr/bin/env bash
# setup: makes, under build/readonly/, what the program may not write, mounted read-only
# over itself (as root in the test's own mount namespace only; elsewhere it all stays
# writable and the tests that use it skip):
#   folder/     a program folder: the program, a success log with one line, settings
#   nolog/      a program folder: the program and settings, no success log
#   log/        a writable folder whose success.txt (one line) is read-only
#   settings/   a writable folder whose mip_push.ini is read-only
#   history/    a writable program folder (the program, settings, an empty success log)
#               whose push ledger folder history/ is read-only
# cleanup: undoes it.
set -uo pipefail
root="${QUENLO_BUILD:?}/readonly"
old='http://site.quenlo.test:18201/old/logged.html'
endpoint='http://push.quenlo.test:18202/urls?site=http://site.quenlo.test:18201&token=quenlo-token'
unmount_all() {
  for m in "$root/folder" "$root/nolog" "$root/log/success.txt" "$root/settings/mip_push.ini" \
    "$root/history/history"; do
    umount "$m" 2>/dev/null
  done
}
read_only() {
  [ "$(id -u)" -eq 0 ] && [ -z "${QUENLO_NO_NAMESPACE:-}" ] || return 0
  mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"
}
case "$1" in
  setup)
    unmount_all
    rm -rf "$root" && mkdir -p "$root/folder" "$root/nolog" "$root/log" "$root/settings" "$root/history/history"
    cp "$QUENLO_BUILD/quenlo.exe" "$root/folder/quenlo.exe"
    cp "$QUENLO_BUILD/quenlo.exe" "$root/nolog/quenlo.exe"
    cp "$QUENLO_BUILD/quenlo.exe" "$root/history/quenlo.exe"
    : >"$root/history/success.txt"
    printf '%s\r\n' "$old" | tee "$root/folder/success.txt" "$root/log/success.txt" >"$root/settings/success.txt"
    printf '[mip_push]\r\napiurl=%s\r\n' "$endpoint" | tee "$root/folder/mip_push.ini" "$root/nolog/mip_push.ini" \
      >"$root/history/mip_push.ini"
    printf '[mip_push]\r\napiurl=http://old.endpoint/\r\n' >"$root/settings/mip_push.ini"
    read_only "$root/folder"
    read_only "$root/nolog"
    read_only "$root/log/success.txt"
    read_only "$root/settings/mip_push.ini"
    read_only "$root/history/history"
    exit 0
    ;;
  cleanup)
    unmount_all
    rm -rf "$root"
    exit 0
    ;;
esac
exit 1
