#!/usr/bin/env bash
# Runs one command in a sealed test world: fresh mount, network and PID namespaces with only
# loopback (plus one inert address), the platform's test hosts mapped to 127.0.0.1, a test CA
# trusted system-wide, a private home and XDG folders, a D-Bus session with its own
# gnome-keyring, and an Xvfb display. When the command ends, or the sandbox is killed,
# everything started inside dies with the PID namespace and the private files go with the
# namespace's tmpfs.
#
#   sandbox.sh [--web-host H] [--platform-domain D] [--product-host P] -- COMMAND [ARGS...]
#
# The command sees:
#   KORVI_E2E_WEB_HOST, KORVI_E2E_PLATFORM_DOMAIN, KORVI_E2E_PRODUCT_HOST   the build hosts
#   KORVI_E2E_HOSTS      every test host, space-separated
#   KORVI_E2E_CERT, KORVI_E2E_KEY, KORVI_E2E_CA    the leaf certificate, its key, the test CA
#   KORVI_E2E_ROOT       the sandbox's private folder
#   DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME, XDG_*, TMPDIR
# and exits with the command's exit code.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
stage="outer"
web_host="${KORVI_E2E_WEB_HOST:-www.korvi.ir}"
platform_domain="${KORVI_E2E_PLATFORM_DOMAIN:-korvi.ir}"
product_host="${KORVI_E2E_PRODUCT_HOST:-mivo.korvi.ir}"

while [ $# -gt 0 ]; do
  case "$1" in
    --stage=*) stage="${1#--stage=}"; shift ;;
    --web-host) web_host="$2"; shift 2 ;;
    --platform-domain) platform_domain="$2"; shift 2 ;;
    --product-host) product_host="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "sandbox: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: sandbox.sh [--web-host H] [--platform-domain D] [--product-host P] -- COMMAND..." >&2
  exit 2
fi
host_args=(--web-host "$web_host" --platform-domain "$platform_domain" --product-host "$product_host")

log() { echo "sandbox: $*" >&2; }

case "$stage" in
outer)
  if [ "$(id -u)" -ne 0 ]; then
    log "needs root (unshare of mount and network namespaces)"
    exit 2
  fi
  # --kill-child: when unshare dies, the namespace's first process gets SIGKILL, and with it
  # every process of the PID namespace. unshare ignores SIGTERM and SIGINT while it waits,
  # so those (a ctest time-out, ^C) are turned into SIGKILL here.
  unshare --mount --net --pid --fork --kill-child --mount-proc \
    bash "${BASH_SOURCE[0]}" --stage=namespace "${host_args[@]}" -- "$@" &
  namespace_pid=$!
  trap 'kill -KILL "$namespace_pid" 2>/dev/null' TERM INT HUP
  while true; do
    set +e
    wait "$namespace_pid"
    rc=$?
    set -e
    kill -0 "$namespace_pid" 2>/dev/null || break
  done
  exit "$rc"
  ;;

namespace)
  # Nothing mounted here may leak back to the host.
  mount --make-rprivate /

  # Network: loopback, plus one address that is not loopback so that getaddrinfo's
  # AI_ADDRCONFIG (used by GLib's resolver) accepts IPv4 names. Nothing is routed there.
  ip link set lo up
  ip link add kv-inert0 type veth peer name kv-inert1
  ip addr add 198.18.0.1/32 dev kv-inert0
  ip link set kv-inert0 up
  ip link set kv-inert1 up

  # Private files live on a tmpfs that disappears with the mount namespace.
  root="$(mktemp -d /tmp/korvi-e2e.XXXXXX)"
  mount -t tmpfs -o mode=0755 korvi-e2e "$root"
  trap 'umount -l "$root" 2>/dev/null; rmdir "$root" 2>/dev/null || true' EXIT

  # Test hosts. The bare domain and sub-domains at two depths exercise the permission
  # tables' host patterns; other.test is a foreign host.
  hosts=("$web_host" "$platform_domain" "$product_host" "sub.$platform_domain"
         "a.b.$platform_domain" "other.test")
  {
    echo "127.0.0.1 localhost"
    echo "::1 localhost"
    echo "127.0.0.1 ${hosts[*]}"
  } >"$root/hosts"
  mount --bind "$root/hosts" /etc/hosts
  # Any name outside the hosts file fails at once on loopback instead of waiting.
  printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$root/resolv.conf"
  mount --bind "$root/resolv.conf" /etc/resolv.conf

  # A test CA and one leaf certificate for every test host, made fresh for this run.
  pki="$root/pki"
  mkdir -m 0700 "$pki"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$pki/ca.key" -out "$pki/ca.pem" -days 2 -subj "/CN=korvi e2e test CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  san=""
  for h in "${hosts[@]}"; do san="${san:+$san,}DNS:$h"; done
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$pki/leaf.key" -out "$pki/leaf.csr" -subj "/CN=$web_host" 2>/dev/null
  printf '%s\n' "subjectAltName=$san" "basicConstraints=critical,CA:FALSE" \
    "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth" >"$pki/leaf.ext"
  openssl x509 -req -in "$pki/leaf.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" \
    -CAcreateserial -days 2 -extfile "$pki/leaf.ext" -out "$pki/leaf.pem" 2>/dev/null
  # The system bundle plus the test CA, seen by GnuTLS (WebKit) and OpenSSL (libcurl) alike.
  cat /etc/ssl/certs/ca-certificates.crt "$pki/ca.pem" >"$pki/bundle.crt"
  mount --bind "$pki/bundle.crt" /etc/ssl/certs/ca-certificates.crt

  # X sockets of this sandbox only.
  mkdir -p -m 1777 /tmp/.X11-unix 2>/dev/null || true
  mkdir -m 1777 "$root/x11-unix"
  mount --bind "$root/x11-unix" /tmp/.X11-unix

  # A private home and XDG folders; the runtime folder is 0700, as the XDG base-directory rules require.
  mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/state" "$root/tmp"
  mkdir -m 0700 "$root/run"
  unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER \
    XDG_SESSION_TYPE XDG_CURRENT_DESKTOP LANGUAGE LC_ALL LC_MESSAGES SSL_CERT_FILE \
    SSL_CERT_DIR CURL_CA_BUNDLE http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy \
    NO_PROXY all_proxy ALL_PROXY
  export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
    XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/run" \
    TMPDIR="$root/tmp" LANG=C.UTF-8
  # No settings daemon and no accessibility bus exist here; don't let GTK look for them.
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
  export KORVI_E2E_ROOT="$root" KORVI_E2E_WEB_HOST="$web_host" \
    KORVI_E2E_PLATFORM_DOMAIN="$platform_domain" KORVI_E2E_PRODUCT_HOST="$product_host" \
    KORVI_E2E_HOSTS="${hosts[*]}" KORVI_E2E_CERT="$pki/leaf.pem" KORVI_E2E_KEY="$pki/leaf.key" \
    KORVI_E2E_CA="$pki/ca.pem"

  bash "$here/../shared-signin/private-bus-config.sh" "$root/run" >"$root/session.conf"
  set +e
  dbus-run-session --config-file="$root/session.conf" -- \
    bash "${BASH_SOURCE[0]}" --stage=session "${host_args[@]}" -- "$@"
  rc=$?
  set -e
  exit "$rc"
  ;;

session)
  children=()
  cleanup() {
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  }
  trap cleanup EXIT

  # The keyring: the password is standard input up to its end; --foreground keeps the
  # daemon our child so that it is killed with us.
  gnome-keyring-daemon --foreground --unlock --components=secrets \
    < <(printf %s test) >"$KORVI_E2E_ROOT/keyring.log" 2>&1 &
  children+=($!)
  if ! bash "$here/../shared-signin/wait-for-keyring.sh"; then
    log "gnome-keyring did not come up unlocked on the session bus"
    cat "$KORVI_E2E_ROOT/keyring.log" >&2 || true
    exit 1
  fi

  # Xvfb picks a free display and writes its number to the pipe.
  display_file="$KORVI_E2E_ROOT/display"
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset \
    9>"$display_file" >"$KORVI_E2E_ROOT/xvfb.log" 2>&1 &
  children+=($!)
  for _ in $(seq 1 600); do  # 30 s: generous on a loaded machine
    [ -s "$display_file" ] && grep -q $'\n' "$display_file" && break
    sleep 0.05
  done
  if ! [ -s "$display_file" ]; then
    log "Xvfb did not start"
    cat "$KORVI_E2E_ROOT/xvfb.log" >&2 || true
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"

  set +e
  "$@"
  rc=$?
  set -e
  exit "$rc"
  ;;

*)
  log "unknown stage $stage"
  exit 2
  ;;
esac
