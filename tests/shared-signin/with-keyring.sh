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
gdbus wait --session --timeout 10 org.freedesktop.secrets
# The daemon owns its bus name before it has created and unlocked the login collection from
# the password; on a loaded machine a first store could land in between and fail.
login_unlocked() {
  gdbus call --session --dest org.freedesktop.secrets \
    --object-path /org/freedesktop/secrets/collection/login \
    --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked \
    2>/dev/null | grep -q '<false>'
}
for _ in $(seq 1 200); do
  login_unlocked && break
  sleep 0.05
done
login_unlocked || { echo "with-keyring: the login collection never came up unlocked" >&2; exit 1; }
status=0
"$@" || status=$?
exit "$status"
