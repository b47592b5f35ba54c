#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing korvi-shell need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  clang-16 libclang-rt-16-dev  # the libFuzzer build (clang 16 reads libstdc++ 12's <expected>)
  # libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libsimdjson-dev nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev libsecret-1-dev libbrotli-dev libidn2-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev
  # run time
  speech-dispatcher pkexec xdg-utils
  # tests
  nodejs python3 openssl ca-certificates xvfb xauth dbus dbus-x11 gnome-keyring
  libsecret-tools imagemagick iproute2 util-linux procps psmisc x11-utils openbox xdotool
  # packages (scripts/package.sh) and their checks
  dpkg-dev file rpm rpm2cpio lintian desktop-file-utils appstream
)

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
