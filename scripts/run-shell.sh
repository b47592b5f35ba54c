#!/usr/bin/env bash
# Installs what is missing, builds, and starts the shell; arguments go to the shell.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/src/main/korvi-lantel "$@"
