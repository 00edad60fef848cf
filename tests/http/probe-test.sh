#!/usr/bin/env bash
# Black-box checks of httpprobe against the HTTP peers: flags reach the request and
# every output is printed in the documented format.
set -euo pipefail
probe="$QUENLO_BUILD/tools/httpprobe/httpprobe.exe"
fail() { echo "FAIL: $*" >&2; echo "$out" >&2; exit 1; }

out=$(wine "$probe" "http://127.0.0.1:18000/headers?h=Set-Cookie:%20k=v;%20path=/&h=Location:%20/there" \
        --cookies "a=1" --no-redirect | tr -d '\r')
grep -qx 'statusText: 200 OK' <<<"$out" || fail "status line"
grep -qx 'redirectLocation: /there' <<<"$out" || fail "redirect location"
grep -qx 'returnedCookies: k=v' <<<"$out" || fail "returned cookies"
grep -qx 'cookies: a=1;k=v;' <<<"$out" || fail "merged cookies"
grep -qx 'responseBytes: 7' <<<"$out" || fail "byte count"
grep -qx 'responseHeaders:' <<<"$out" || fail "headers heading"
grep -qx 'Set-Cookie: k=v; path=/' <<<"$out" || fail "raw header line"
[ "$(tail -n 1 <<<"$out")" = headers ] || fail "result text"

out=$(wine "$probe" http://127.0.0.1:18000/probe/post --method 1 --body 'x=中文' --header 'X-Probe: 1' | tr -d '\r')
grep -qx 'cookies: (omitted)' <<<"$out" || fail "omitted cookies"
[ "$(tail -n 1 <<<"$out")" = 'x=中文' ] || fail "echoed body shown in UTF-8"
sent=$(curl -s "http://127.0.0.1:18000/__log?url=/probe/post" | tr -d '\r')
grep -qx 'X-Probe: 1' <<<"$sent" || fail "extra header sent"
# The body went out in GBK: 中文 is D6 D0 CE C4.
curl -s "http://127.0.0.1:18000/__log?url=/probe/post" | tail -c 6 | od -An -tx1 | tr -d ' \n' | grep -qx '783dd6d0cec4' \
  || fail "body bytes"

out=$(wine "$probe" http://127.0.0.1:18003/ | tr -d '\r') && fail "exit code for a failed request"
grep -qx 'statusText: 711 发送请求失败!' <<<"$out" || fail "failure text"
echo "httpprobe checks passed"
