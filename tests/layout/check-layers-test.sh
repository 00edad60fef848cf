#!/usr/bin/env bash
# The layer check over small trees: each upward include is named with its file, a tree
# whose includes all point down passes.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{base,http,ui,intake,submit,app}
printf '#include <winhttp.h>\n#include "base/Text.h"\n' >"$tree/http/Ok_win.cpp"
printf '#include <wininet.h>\n' >"$tree/http/Get_win.cpp"
printf '#include "base/Text.h"\n#include "http/HttpRequest.h"\n' >"$tree/intake/Ok.cpp"
printf '#include "base/Text.h"\n#include "http/HttpSession.h"\n' >"$tree/submit/Ok.cpp"
printf '#include "submit/Submissions.h"\n#include "intake/Intake.h"\n#include "ui/UrlList.h"\n' >"$tree/app/Ok.cpp"
bash "$check" "$tree" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_caught() {  # file include
  local out
  mkdir -p "$(dirname "$tree/$1")"
  printf '#include "%s"\n' "$2" >"$tree/$1"
  if out="$(bash "$check" "$tree" 2>&1)"; then fail "$1 including $2 passed"; fi
  grep -q "$1 includes \"$2\"" <<<"$out" || fail "no line naming $1 and $2 in: $out"
  rm -f "$tree/$1"
}
expect_caught base/Up.cpp ui/UrlList.h
expect_caught ui/MainWindow_win.cpp submit/Submissions.h
expect_caught ui/Window.h app/AppState.h
expect_caught submit/Ports.cpp ui/MainWindow_win.h
expect_caught submit/Engine.cpp ui/UrlList.h
expect_caught submit/Post.cpp ui/UiThread_win.h
expect_caught intake/Fetch.cpp ui/UiThread_win.h
expect_caught intake/Drop.cpp ui/UrlList.h
expect_caught submit/Row.cpp intake/UrlFile.h
expect_caught memmodule/Kit.cpp app/AppState.h
expect_caught http/Req.cpp intake/Intake.h
expect_api_caught() {  # file header
  local out
  printf '#include <%s>\n' "$2" >"$tree/$1"
  if out="$(bash "$check" "$tree" 2>&1)"; then fail "$1 including <$2> passed"; fi
  grep -q "$1 includes <$2>" <<<"$out" || fail "no line naming $1 and <$2> in: $out"
  rm -f "$tree/$1"
}
expect_api_caught intake/Fetch_win.cpp wininet.h
expect_api_caught submit/Post_win.cpp winhttp.h
expect_api_caught app/Main_win.cpp wininet.h
expect_api_caught base/Net_win.h winhttp.h
bash "$check" "$tree" >/dev/null
echo "layer check: every upward include and every network API outside http caught"
