#!/usr/bin/env bash
# Makes the tests' own certificate authority and a server certificate for every test
# host name (tests/harness/hosts), once per build folder.
set -euo pipefail
dir="$1"
hosts_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/harness/hosts"
mkdir -p "$dir"
cd "$dir"
[ -f server.crt ] && [ server.crt -nt "$hosts_file" ] && exit 0

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 3650 \
  -subj "/CN=Quenlo Test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

san="IP:127.0.0.1,DNS:localhost"
for name in $(awk '!/^#/ && NF > 1 { for (i = 2; i <= NF; i++) print $i }' "$hosts_file"); do
  san="$san,DNS:$name"
done
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" > server.ext
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 825 \
  -extfile server.ext 2>/dev/null
