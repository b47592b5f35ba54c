#!/usr/bin/env bash
# Builds the installable packages of korvi-shell, a .deb and an .rpm, into build-package/packages
# (a Release build of its own, without tests and benchmarks), passing extra CMake options through.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVI_BUILD_TESTS=OFF \
  -DKORVI_BUILD_BENCH=OFF "$@"
cmake --build build-package --parallel "$(nproc)"
rm -rf build-package/packages
cpack --config build-package/CPackConfig.cmake -G "DEB;RPM" -B build-package/packages
echo "package: made"
ls -1 build-package/packages/*.deb build-package/packages/*.rpm
