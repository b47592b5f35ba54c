#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (Debug, -O1) and runs its tests there: the suites that open no window with
# leak detection on, then the framework's real-window tests and the end-to-end scenarios
# once with leak detection off (the shell's windows keep library caches to the end).
# Fails when a test fails or when any sanitizer report was written, also by a process
# whose exit status no test looks at. Warnings are errors, as in the main test tree. Extra
# arguments are passed on to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build-asan"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVI_SANITIZE=ON \
  -DKORVI_BUILD_BENCH=OFF -DKORVI_WERROR=ON
cmake --build "$build" --parallel "$(nproc)"

# Every instrumented process writes its report to a file of its own here (the name ends in
# its process id), so a report of a program started by a test is seen as well.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
supp="$root/tests/sanitizers"
asan_common="halt_on_error=1:abort_on_error=0:log_path=$reports/asan:suppressions=$supp/asan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# GLib's slice allocator would hide its blocks from the leak checker.
export G_SLICE=always-malloc

status=0
ASAN_OPTIONS="$asan_common:detect_leaks=1" \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900 \
  --label-exclude 'window|e2e|scripts' "$@" || status=1
ASAN_OPTIONS="$asan_common:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900 \
  --label-regex 'window|e2e' "$@" || status=1

shopt -s nullglob
found=("$reports"/*)
if [ "${#found[@]}" -gt 0 ]; then
  echo "sanitize-tests: ${#found[@]} sanitizer report(s):" >&2
  for report in "${found[@]}"; do
    echo "==== $report" >&2
    cat "$report" >&2
  done
  status=1
fi
exit "$status"
