#!/usr/bin/env bash
# Configures and builds korvi-shell into ./build (Release), passing extra CMake options through
# (scripts/run-tests.sh passes -DKORVI_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build --parallel "$(nproc)"
