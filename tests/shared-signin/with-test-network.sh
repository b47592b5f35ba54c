#!/usr/bin/env bash
# Runs a command in private mount and network namespaces: the network is loopback only,
# and a test CA made for this run is trusted through the system CA bundle's path, so
# libcurl trusts the loopback test servers with no setting of its own. The server's
# certificate (for 127.0.0.1 and localhost) and key are in KORVI_TEST_TLS_CERT and
# KORVI_TEST_TLS_KEY. Needs root (as every test machine here has).
#   with-test-network.sh COMMAND [ARGS...]
set -euo pipefail

if [[ -z "${KORVI_TEST_NETWORK:-}" ]]; then
  exec unshare --mount --net env KORVI_TEST_NETWORK=1 "$0" "$@"
fi

ip link set lo up
pki=$(mktemp -d)
trap 'umount /etc/ssl/certs/ca-certificates.crt 2>/dev/null || true; rm -rf "$pki"' EXIT
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/CN=korvi test CA" -keyout "$pki/ca.key" -out "$pki/ca.crt" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -subj "/CN=127.0.0.1" -keyout "$pki/leaf.key" -out "$pki/leaf.csr" 2>/dev/null
printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
  "extendedKeyUsage=serverAuth" >"$pki/leaf.ext"
openssl x509 -req -in "$pki/leaf.csr" -CA "$pki/ca.crt" -CAkey "$pki/ca.key" \
  -CAcreateserial -days 2 -extfile "$pki/leaf.ext" -out "$pki/leaf.crt" 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt "$pki/ca.crt" >"$pki/bundle.crt"
mount --bind "$pki/bundle.crt" /etc/ssl/certs/ca-certificates.crt
export KORVI_TEST_TLS_CERT="$pki/leaf.crt" KORVI_TEST_TLS_KEY="$pki/leaf.key"
status=0
"$@" || status=$?
exit "$status"
