"""Chunk streaming through the real shell: the page sends base64 chunks of 2 MiB blocks with
korvi_dorvan_chunk, the shell decodes them and appends them to its staged file. Against it,
in one run and alternating, the bare WebKitGTK program takes the same bodies by fetch(POST)
on a custom scheme that reads and discards them (the sink), and on one that decodes them with
the shell's decoder and appends them to a file in the shell's staging folder (the stage).
The serial ceiling adds up, per chunk, the sink's transfer, the stage's decode and the
stage's append, each timed apart: the shell's work with no command path and no overlap.
Prints MB/s of decoded bytes and ratios; asserts nothing. Runs inside the e2e sandbox
(bench/run.sh)."""

from __future__ import annotations

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from session import ENCODED_BLOCK, BenchSession, median, ratio  # noqa: E402

ROUNDS = int(os.environ.get("KORVI_BENCH_ROUNDS", "5"))
CHUNKS = int(os.environ.get("KORVI_BENCH_CHUNKS", "32"))
BLOCK = 2 * 1024 * 1024
DEADLINE = 180.0

# The page makes a few distinct random blocks, encodes them as the installer bridge does
# (0x8000-byte slices through btoa), sends two chunks to warm up and then CHUNKS more, each
# awaited before the next, as a download is handed over.
PAGE = r"""
(async function () {
  var BLOCK = %d, CHUNKS = %d, WARM = 2, DISTINCT = 4;
%s
  var result = {};
  try {
    var bodies = [];
    for (var b = 0; b < DISTINCT; ++b) bodies.push(encodedBlock());
    var invoke = kv.invoker(), send, stage = location.hash === "#stage";
    result.decode_us = 0;
    result.append_us = 0;
    if (invoke) {
      result.path = await invoke("korvi_dorvan_begin",
                                 {filename: "korvi-bench.AppImage", total: (WARM + CHUNKS) * BLOCK});
      send = function (i) { return invoke("korvi_dorvan_chunk", {data: bodies[i %% DISTINCT]}); };
    } else if (stage) {
      send = function (i) {
        return fetch("kvstage://localhost/", {method: "POST", body: bodies[i %% DISTINCT]})
          .then(function (r) { return r.json(); })
          .then(function (reply) {
            if (reply.error) throw new Error(reply.error);
            result.decode_us += reply.decode_us;
            result.append_us += reply.append_us;
            return reply.received;
          });
      };
    } else {
      send = function (i) {
        return fetch("kvdiscard://localhost/", {method: "POST", body: bodies[i %% DISTINCT]})
          .then(function (r) { return r.json(); })
          .then(function (reply) { return reply.received; });
      };
    }
    for (var w = 0; w < WARM; ++w) await send(w);
    result.decode_us = 0;
    result.append_us = 0;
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
""" % (BLOCK, CHUNKS, ENCODED_BLOCK)


def run(session: BenchSession, kind: str) -> dict:
    """One program's page result."""
    session.server.results.clear()
    program = session.start_streaming(kind)
    try:
        result = session.server.results.wait("chunks", DEADLINE)
        if "error" in result:
            raise RuntimeError(f"{kind}: the page's chunks failed: {result['error']}")
        expected = (CHUNKS + 2) * BLOCK
        if kind in ("shell", "stage") and result["last"] != expected:
            raise RuntimeError(f"{kind}: answered {result['last']}, expected {expected}")
        if kind == "shell":
            # Every byte reached the staged file.
            size = os.path.getsize(result["path"])
            if result["last"] != expected or size != expected:
                raise RuntimeError(f"shell: staged {size} bytes, answered {result['last']}, "
                                   f"expected {expected}")
        return result
    finally:
        program.stop()


def mb_per_s(bytes_: int, ms: float) -> float:
    return bytes_ / (ms / 1000.0) / 1e6


def main() -> int:
    kinds = ("bare", "stage", "shell")
    figures: dict[str, list[float]] = {kind: [] for kind in kinds}
    ceilings: list[float] = []
    with BenchSession("chunks") as session:
        session.server.scripts["panel"] = PAGE
        for _ in range(ROUNDS):
            results = {kind: run(session, kind) for kind in kinds}
            for kind in kinds:
                figures[kind].append(mb_per_s(results[kind]["bytes"], results[kind]["ms"]))
            # Transfer (sink), decode and append (stage), timed apart, added up.
            stage = results["stage"]
            serial_ms = results["bare"]["ms"] + (stage["decode_us"] + stage["append_us"]) / 1000
            ceilings.append(mb_per_s(results["bare"]["bytes"], serial_ms))
    bare, stage, shell = (median(figures[kind]) for kind in kinds)
    ceiling = median(ceilings)
    print(f"chunks: {CHUNKS} sequential chunks of {BLOCK // 1024} KiB decoded "
          f"({4 * ((BLOCK + 2) // 3)} bytes of base64) each, median of {ROUNDS} rounds")
    print(f"  bare custom scheme, discarding     {bare:7.0f} MB/s")
    print(f"  bare custom scheme, decode+append  {stage:7.0f} MB/s, ratio {ratio(stage, bare)}")
    print(f"  serial ceiling (sink+decode+append){ceiling:7.0f} MB/s, ratio {ratio(ceiling, bare)}")
    print(f"  shell korvi_dorvan_chunk, staged   {shell:7.0f} MB/s, ratio {ratio(shell, bare)} "
          f"of the sink, {ratio(shell, stage)} of the bare stage, "
          f"{ratio(shell, ceiling)} of the serial ceiling")
    return 0


if __name__ == "__main__":
    sys.exit(main())
