#!/usr/bin/env bash
# Makes the large fuzz seeds that are not committed: a real chunk body (the base64 of 2 MiB of
# a binary file, as the catalogue bridge sends it, plain and in 76-column lines), the chunk
# call's body around it, and a sign-in reply at the client's 1 MiB cap.
#   fuzz-seeds.sh [OUT]    (default build-fuzz/seeds; one folder per target)
# Pass a target's folder as a second corpus folder for a longer run (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build-fuzz/seeds}"

source_file=""
for candidate in /usr/lib/x86_64-linux-gnu/libwebkit2gtk-4.1.so.0 /usr/bin/cmake /usr/bin/bash; do
  if [ -f "$candidate" ] && [ "$(stat -Lc %s "$candidate")" -ge 2097152 ]; then
    source_file="$candidate"
    break
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -n "$source_file" ]; then
  head -c 2097152 "$source_file" >"$work/download"
else
  head -c 2097152 /dev/urandom >"$work/download"
fi

mkdir -p "$out/base64_chunk_fuzz" "$out/call_arguments_fuzz" "$out/sso_reply_fuzz"
base64 -w 0 "$work/download" >"$out/base64_chunk_fuzz/chunk-2mib-plain"
base64 -w 76 "$work/download" >"$out/base64_chunk_fuzz/chunk-2mib-76-columns"
# The argument fuzzer's first byte picks the key it reads: 2 is "data".
{
  printf '\x02{"data":"'
  cat "$out/base64_chunk_fuzz/chunk-2mib-plain"
  printf '"}'
} >"$out/call_arguments_fuzz/chunk-call-2mib"
# The reply fuzzer's first byte picks the status: 0 is 200. The body is padded to the cap.
head_text='{"ticket":"3f9c1e7a5b2d4c6e8a0f1b3d5e7c9a2b","pad":"'
tail_text='"}'
{
  printf '\x00%s' "$head_text"
  head -c $((1048576 - ${#head_text} - ${#tail_text})) /dev/zero | tr '\0' 'x'
  printf '%s' "$tail_text"
} >"$out/sso_reply_fuzz/reply-at-cap"
echo "fuzz-seeds: large seeds in $out"
