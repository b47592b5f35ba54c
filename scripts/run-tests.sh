#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (unit, script and e2e tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900
