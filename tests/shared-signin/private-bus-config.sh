#!/usr/bin/env bash
# Prints the configuration of a private session bus listening in the folder $1. It has no
# service folders: nothing is started on demand, so no prompt or other helper can appear,
# and nothing outlives the session.
#   private-bus-config.sh LISTEN_DIR > session.conf
set -euo pipefail
cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
