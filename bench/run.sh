#!/usr/bin/env bash
# Runs the benchmarks that need a real window inside the e2e sandbox, and prints figures:
#   bench/run.sh [BUILD_DIR]        (default: build)
#   KORVI_BENCH_ONLY=chunks bench/run.sh [BUILD_DIR]   runs only the named one
#   (startup, ipc, chunks, memory or decode).
# startup: cold start to the page's first script and resident memory, shell vs bare window;
# ipc: small-command round trip (own command, app and window queries) vs a bare custom-scheme echo;
# chunks: base64 chunks page -> korvi_dorvan_chunk -> staged file, vs the bare program's
#   discarding scheme, its decode-and-append scheme and the serial ceiling;
# memory: the UI process's resident memory after 40 MiB and after 1 GiB of chunks, vs the
#   bare program's.
# Before them, without the sandbox: decode, the chunk decoder vs OpenSSL's EVP_DecodeBlock.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"

cache() {  # a CMake cache value of the build, or the given default
  local value
  value="$(sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null | head -n1)"
  echo "${value:-$2}"
}

export KORVI_E2E_SHELL="$build/src/main/korvi-lantel"
export KORVI_E2E_BARE_WINDOW="$build/bench/startup/bare-window"
page_api="$(cache KORVI_PAGE_API_GLOBAL "")"
if [ -z "$page_api" ]; then
  echo "bench: $build/CMakeCache.txt names no KORVI_PAGE_API_GLOBAL (configure the build first)" >&2
  exit 1
fi
export KORVI_E2E_PAGE_API_INVOKE="$page_api.invoke"
export KORVI_BENCH_LOGS="$build/bench-logs"
decode_bench="$build/bench/decode/decode_bench"
for program in "$KORVI_E2E_SHELL" "$KORVI_E2E_BARE_WINDOW" "$decode_bench"; do
  if [ ! -x "$program" ]; then
    echo "bench: $program is not built (cmake --build $build)" >&2
    exit 2
  fi
done

only="${KORVI_BENCH_ONLY:-}"
case "$only" in
  "") scripts='python3 "$0/bench/startup/startup_bench.py" && python3 "$0/bench/ipc/ipc_bench.py" &&
               python3 "$0/bench/chunks/chunks_bench.py" &&
               python3 "$0/bench/memory/memory_bench.py"' ;;
  startup | ipc | chunks | memory) scripts="python3 \"\$0/bench/$only/${only}_bench.py\"" ;;
  decode) exec "$decode_bench" ;;
  *) echo "bench: KORVI_BENCH_ONLY is startup, ipc, chunks, memory or decode, not $only" >&2; exit 2 ;;
esac
[ -n "$only" ] || "$decode_bench"

exec bash "$repo/tests/e2e/sandbox.sh" \
  --web-host "$(cache KORVI_WEB_HOST www.korvi.ir)" \
  --platform-domain "$(cache KORVI_PLATFORM_DOMAIN korvi.ir)" \
  --product-host "$(cache KORVI_PRODUCT_HOST mivo.korvi.ir)" \
  -- bash -c "$scripts" "$repo"
