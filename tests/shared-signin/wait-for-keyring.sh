#!/usr/bin/env bash
# Waits until the private gnome-keyring on the session bus serves an unlocked login
# collection. The daemon takes its bus name before it has created and unlocked that
# collection from the password, so on a loaded machine a first store could land in between.
#   wait-for-keyring.sh   (exit 0 when ready, 1 after about 20 s)
set -euo pipefail
gdbus wait --session --timeout 20 org.freedesktop.secrets || exit 1
login_unlocked() {
  gdbus call --session --dest org.freedesktop.secrets \
    --object-path /org/freedesktop/secrets/collection/login \
    --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked \
    2>/dev/null | grep -q '<false>'
}
for _ in $(seq 1 400); do
  login_unlocked && exit 0
  sleep 0.05
done
exit 1
