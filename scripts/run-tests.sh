#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (unit, script, fuzz and
# e2e tests) in build/, then the same tree built with the sanitizers in build-asan/
# (scripts/sanitize-tests.sh). Fails when either run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Warnings are errors in every tree the suite builds (this one, the fuzz tree inside it and
# the sanitizer tree).
bash scripts/build.sh -DKORVI_WERROR=ON
status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900 || status=1
bash scripts/sanitize-tests.sh || status=1
exit "$status"
