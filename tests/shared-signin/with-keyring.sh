#!/usr/bin/env bash
# Runs a command against a private, unlocked gnome-keyring on a D-Bus session of its own.
# HOME and the XDG directories point into a fresh temporary folder, so nothing of the
# user's desktop is seen or touched. The daemon's PID is in KORVI_TEST_KEYRING_PID.
#   with-keyring.sh COMMAND [ARGS...]
set -euo pipefail

if [[ -z "${KORVI_KEYRING_SESSION:-}" ]]; then
  root=$(mktemp -d)
  trap 'rm -rf "$root" 2>/dev/null || true' EXIT
  mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime"
  chmod 0700 "$root/runtime"
  bash "$(dirname "${BASH_SOURCE[0]}")/private-bus-config.sh" "$root/runtime" >"$root/session.conf"
  export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
    XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
  status=0
  KORVI_KEYRING_SESSION=1 dbus-run-session --config-file="$root/session.conf" -- "$0" "$@" ||
    status=$?
  exit "$status"
fi

# Inside the session: the daemon takes its password from standard input up to EOF.
gnome-keyring-daemon --foreground --unlock --components=secrets \
  < <(printf %s test) >"$XDG_RUNTIME_DIR/keyring-daemon.log" 2>&1 &
daemon=$!
trap 'kill -CONT "$daemon" 2>/dev/null; kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null || true' EXIT
export KORVI_TEST_KEYRING_PID="$daemon"
bash "$(dirname "${BASH_SOURCE[0]}")/wait-for-keyring.sh" ||
  { echo "with-keyring: the keyring did not come up unlocked" >&2; exit 1; }
status=0
"$@" || status=$?
exit "$status"
