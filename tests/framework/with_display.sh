#!/usr/bin/env bash
# Runs a command with a display of its own (Xvfb, a free display number chosen by the server
# itself, so parallel runs never collide), inside a D-Bus session of its own, with fresh XDG
# folders; everything is removed when the command ends. With --window-manager, openbox manages
# the display's windows (for what only a window manager does: maximising, frames).
#   with_display.sh [--window-manager] COMMAND [ARGS...]
set -euo pipefail
if [ -z "${KORVI_WITH_DISPLAY_INNER:-}" ]; then
  exec env KORVI_WITH_DISPLAY_INNER=1 dbus-run-session -- bash "$0" "$@"
fi
unset KORVI_WITH_DISPLAY_INNER
window_manager=""
if [ "${1:-}" = "--window-manager" ]; then
  window_manager=openbox
  shift
fi

root="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  local status=$?
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  # A web process the command left behind may still be writing its shader cache for a
  # moment; the command's own status is the answer either way.
  for _ in $(seq 1 50); do
    rm -rf "$root" 2>/dev/null && break
    sleep 0.1
  done
  exit "$status"
}
trap cleanup EXIT

mkdir -p "$root/home" "$root/data" "$root/cache" "$root/config" "$root/runtime"
chmod 0700 "$root/runtime"
export NO_AT_BRIDGE=1
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache" \
  XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 600); do  # 30 s: generous on a loaded machine
  [ -s "$root/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$root/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$root/display" ] || { echo "with_display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$root/display")"

if [ -n "$window_manager" ]; then
  # Started again if it could not reach a display that was still busy starting up; managing
  # once it has claimed the screen's window manager selection.
  for _ in $(seq 1 10); do
    openbox --sm-disable >"$root/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    sleep 0.2
  done
  [ -n "$wm_pid" ] || { cat "$root/wm.log" >&2; echo "with_display: openbox did not start" >&2; exit 1; }
fi

"$@"
