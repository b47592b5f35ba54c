"""Chunk streaming through the real shell: the page sends base64 chunks of 2 MiB blocks with
korvi_dorvan_chunk, the shell decodes them and appends them to its staged file; against a
bare WebKitGTK program that takes the same bodies by fetch(POST) on a custom scheme that
reads and discards them. Both measured by the page, alternating, in one run. Prints MB/s of
decoded bytes and the ratio; asserts nothing. Runs inside the e2e sandbox (bench/run.sh)."""

from __future__ import annotations

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from session import BenchSession, median, ratio  # noqa: E402

ROUNDS = int(os.environ.get("KORVI_BENCH_ROUNDS", "3"))
CHUNKS = int(os.environ.get("KORVI_BENCH_CHUNKS", "32"))
BLOCK = 2 * 1024 * 1024
DEADLINE = 180.0

# The page makes a few distinct random blocks, encodes them as the installer bridge does
# (0x8000-byte slices through btoa), sends two chunks to warm up and then CHUNKS more, each
# awaited before the next, as a download is handed over.
PAGE = r"""
(async function () {
  var BLOCK = %d, CHUNKS = %d, WARM = 2, DISTINCT = 4;
  function encodedBlock() {
    var bytes = new Uint8Array(BLOCK);
    for (var at = 0; at < BLOCK; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
    var text = "";
    for (var i = 0; i < BLOCK; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  var result = {};
  try {
    var bodies = [];
    for (var b = 0; b < DISTINCT; ++b) bodies.push(encodedBlock());
    var invoke = kv.invoker(), send;
    if (invoke) {
      result.path = await invoke("korvi_dorvan_begin",
                                 {filename: "korvi-bench.AppImage", total: (WARM + CHUNKS) * BLOCK});
      send = function (i) { return invoke("korvi_dorvan_chunk", {data: bodies[i %% DISTINCT]}); };
    } else {
      send = function (i) {
        return fetch("kvdiscard://localhost/", {method: "POST", body: bodies[i %% DISTINCT]})
          .then(function (r) { return r.json(); })
          .then(function (reply) { return reply.received; });
      };
    }
    for (var w = 0; w < WARM; ++w) await send(w);
    var begin = performance.now(), last = null;
    for (var c = 0; c < CHUNKS; ++c) last = await send(WARM + c);
    result.ms = performance.now() - begin;
    result.bytes = CHUNKS * BLOCK;
    result.last = last;
  } catch (error) {
    result.error = String(error && error.message || error);
  }
  kv.report("chunks", result);
})();
""" % (BLOCK, CHUNKS)


def run(session: BenchSession, kind: str) -> float:
    """One program's MB/s of decoded bytes."""
    session.server.results.clear()
    url = session.hosts.start_url
    program = (session.start_shell() if kind == "shell"
               else session.start_bare(url, "--discard-scheme"))
    try:
        result = session.server.results.wait("chunks", DEADLINE)
        if "error" in result:
            raise RuntimeError(f"{kind}: the page's chunks failed: {result['error']}")
        if kind == "shell":
            # Every byte reached the staged file.
            expected = (CHUNKS + 2) * BLOCK
            size = os.path.getsize(result["path"])
            if result["last"] != expected or size != expected:
                raise RuntimeError(f"shell: staged {size} bytes, answered {result['last']}, "
                                   f"expected {expected}")
        return result["bytes"] / (result["ms"] / 1000.0) / 1e6
    finally:
        program.stop()


def main() -> int:
    figures: dict[str, list[float]] = {"bare": [], "shell": []}
    with BenchSession("chunks") as session:
        session.server.scripts["panel"] = PAGE
        for _ in range(ROUNDS):
            for kind in ("bare", "shell"):
                figures[kind].append(run(session, kind))
    bare, shell = median(figures["bare"]), median(figures["shell"])
    print(f"chunks: {CHUNKS} sequential chunks of {BLOCK // 1024} KiB decoded "
          f"({4 * ((BLOCK + 2) // 3)} bytes of base64) each, median of {ROUNDS} rounds")
    print(f"  bare custom scheme, discarding   {bare:7.0f} MB/s")
    print(f"  shell korvi_dorvan_chunk, staged {shell:7.0f} MB/s, ratio {ratio(shell, bare)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
