"""Resident memory of the UI process while a download streams through it: the page sends
base64 chunks of 2 MiB blocks, 40 MiB first and then on to 1 GiB (512 chunks), the shell
with korvi_dorvan_chunk (then korvi_dorvan_cancel), the bare WebKitGTK program through its
discarding scheme (the sink) and through its decode-and-append scheme (the stage). The page
stops after 40 MiB and after 1 GiB until the harness has read the UI process's VmRSS.
Prints MiB and ratios; asserts nothing. Runs inside the e2e sandbox (bench/run.sh)."""

from __future__ import annotations

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from session import ENCODED_BLOCK, BenchSession, ratio, resident_kib  # noqa: E402

BLOCK = 2 * 1024 * 1024
FIRST = 20    # 40 MiB
TOTAL = 512   # 1 GiB
DEADLINE = 300.0
SETTLE = 0.5  # seconds between the page's stop and the reading

PAGE = r"""
(async function () {
  var BLOCK = %d, FIRST = %d, TOTAL = %d, DISTINCT = 4;
%s
  function post(scheme, body) {
    return fetch(scheme + "://localhost/", {method: "POST", body: body})
      .then(function (r) { return r.json(); })
      .then(function (reply) {
        if (reply.error) throw new Error(reply.error);
        return reply.received;
      });
  }
  try {
    var bodies = [];
    for (var b = 0; b < DISTINCT; ++b) bodies.push(encodedBlock());
    var invoke = kv.invoker(), send, finish = function () { return null; };
    if (invoke) {
      await invoke("korvi_dorvan_begin", {filename: "korvi-bench.AppImage", total: TOTAL * BLOCK});
      send = function (i) { return invoke("korvi_dorvan_chunk", {data: bodies[i %% DISTINCT]}); };
      finish = function () { return invoke("korvi_dorvan_cancel", {}); };
    } else {
      var scheme = location.hash === "#stage" ? "kvstage" : "kvdiscard";
      send = function (i) { return post(scheme, bodies[i %% DISTINCT]); };
    }
    var c = 0;
    await kv.report("memory-start", {chunks: c});
    await kv.wait("memory-start-read");
    for (; c < FIRST; ++c) await send(c);
    await kv.report("memory-first", {chunks: c});
    await kv.wait("memory-first-read");
    for (; c < TOTAL; ++c) await send(c);
    await finish();
    await kv.report("memory-total", {chunks: c});
    await kv.wait("memory-total-read");
  } catch (error) {
    kv.report("memory-start", {error: String(error && error.message || error)});
    kv.report("memory-first", {error: String(error && error.message || error)});
    kv.report("memory-total", {error: String(error && error.message || error)});
  }
})();
""" % (BLOCK, FIRST, TOTAL, ENCODED_BLOCK)


def read_at(session: BenchSession, pid: int, name: str) -> float:
    result = session.server.results.wait(name, DEADLINE)
    if "error" in result:
        raise RuntimeError(f"the page's chunks failed: {result['error']}")
    time.sleep(SETTLE)
    mib = resident_kib(pid) / 1024
    session.server.signal(f"{name}-read")
    return mib


def run(session: BenchSession, kind: str) -> tuple[float, float, float]:
    """The UI process's MiB before the first chunk, after 40 MiB and after 1 GiB."""
    session.server.reset()
    session.server.scripts["panel"] = PAGE
    program = session.start_streaming(kind)
    try:
        start = read_at(session, program.pid, "memory-start")
        first = read_at(session, program.pid, "memory-first")
        total = read_at(session, program.pid, "memory-total")
        return start, first, total
    finally:
        program.stop()


def main() -> int:
    with BenchSession("memory") as session:
        figures = {kind: run(session, kind) for kind in ("bare", "stage", "shell")}
    (sink0, sink40, sink1g), (stage0, stage40, stage1g), (shell0, shell40, shell1g) = (
        figures["bare"], figures["stage"], figures["shell"])
    print(f"memory: resident memory of the UI process before the first chunk, after "
          f"{FIRST * BLOCK >> 20} MiB and after {TOTAL * BLOCK >> 20} MiB of 2 MiB chunks")
    print(f"  bare sink      {sink0:7.1f} MiB, {sink40:7.1f} MiB, {sink1g:7.1f} MiB")
    print(f"  bare stage     {stage0:7.1f} MiB, {stage40:7.1f} MiB, {stage1g:7.1f} MiB")
    print(f"  shell          {shell0:7.1f} MiB, {shell40:7.1f} MiB, {shell1g:7.1f} MiB, "
          f"grew {shell1g - shell40:+.1f} MiB from 40 MiB to 1 GiB")
    print(f"  shell before the first chunk: ratio {ratio(shell0, sink0)} of the sink, "
          f"{ratio(shell0, stage0)} of the stage")
    print(f"  shell after 40 MiB: ratio {ratio(shell40, sink40)} of the sink, "
          f"{ratio(shell40, stage40)} of the stage")
    print(f"  shell after 1 GiB:  ratio {ratio(shell1g, sink1g)} of the sink, "
          f"{ratio(shell1g, stage1g)} of the stage")
    return 0


if __name__ == "__main__":
    sys.exit(main())
