#!/usr/bin/env bash
# The test peers' certificates beside the test CA's own server certificate (made by
# tools/make-test-ca.sh): for the HTTP client's peers, those that must fail verification,
# signed by the tests' CA where a CA is involved (one expired, one for another host
# name, one self-signed) and one that names a revocation list; for the sitemap server,
# one for sitemap.quenlo.test that no one vouches for. Made once per test CA.
# Usage: make-certs.sh TESTCA_DIR OUT_DIR
set -euo pipefail
ca="$1"
out="$2"
mkdir -p "$out"
cd "$out"
[ -f test.crl ] && [ untrusted.crt -nt "$ca/ca.crt" ] && [ expired.crt -nt "$ca/ca.crt" ] && exit 0

names="DNS:site.quenlo.test,DNS:localhost,IP:127.0.0.1"
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$names" > local.ext
# A certificate that names a revocation list the test servers publish.
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\ncrlDistributionPoints=URI:http://site.quenlo.test:18000/crl/test.crl\n' "$names" > crl.ext
printf 'subjectAltName=DNS:wrong.quenlo.invalid\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > wrong.ext

# Expired: `openssl ca` is the one tool here that takes explicit start and end dates.
rm -rf ca-db && mkdir ca-db && touch ca-db/index.txt && echo 1000 > ca-db/serial
cat > ca-db/ca.cnf <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
database = $out/ca-db/index.txt
new_certs_dir = $out/ca-db
serial = $out/ca-db/serial
default_md = sha256
policy = any_name
unique_subject = no
default_crl_days = 30
crlnumber = $out/ca-db/crlnumber
[ any_name ]
commonName = supplied
CNF
echo 1000 > ca-db/crlnumber
openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr -subj "/CN=localhost" 2>/dev/null
openssl ca -batch -config ca-db/ca.cnf -cert "$ca/ca.crt" -keyfile "$ca/ca.key" -in expired.csr \
  -out expired.crt -startdate 20200101000000Z -enddate 20210101000000Z -extfile local.ext -notext 2>/dev/null

openssl req -newkey rsa:2048 -nodes -keyout wrongname.key -out wrongname.csr -subj "/CN=wrong.quenlo.invalid" 2>/dev/null
openssl x509 -req -in wrongname.csr -CA "$ca/ca.crt" -CAkey "$ca/ca.key" -CAcreateserial -out wrongname.crt \
  -days 825 -extfile wrong.ext 2>/dev/null

openssl req -x509 -newkey rsa:2048 -nodes -keyout selfsigned.key -out selfsigned.crt -days 825 \
  -subj "/CN=localhost" -addext "subjectAltName=$names" 2>/dev/null

for name in revocable; do
  openssl req -newkey rsa:2048 -nodes -keyout $name.key -out $name.csr -subj "/CN=site.quenlo.test" 2>/dev/null
  openssl ca -batch -config ca-db/ca.cnf -cert "$ca/ca.crt" -keyfile "$ca/ca.key" -in $name.csr -out $name.crt \
    -days 825 -extfile crl.ext -notext 2>/dev/null
done
openssl ca -gencrl -config ca-db/ca.cnf -cert "$ca/ca.crt" -keyfile "$ca/ca.key" -out test.crl.pem 2>/dev/null
openssl crl -in test.crl.pem -outform DER -out test.crl

openssl req -x509 -newkey rsa:2048 -nodes -keyout untrusted.key -out untrusted.crt -days 825 \
  -subj "/CN=sitemap.quenlo.test" -addext "subjectAltName=DNS:sitemap.quenlo.test,IP:127.0.0.1" 2>/dev/null
