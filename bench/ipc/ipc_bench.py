"""Small-command round trip through the real web view: the shell's command path (page API
invoke -> permission check -> dispatcher -> answer), a core query and the window query
plugin:window|inner_size (read from GTK on the main thread), against a bare WebKitGTK program
whose custom scheme echoes the request body, measured by the page in the same run. Prints
figures and the ratio; asserts nothing. Runs inside the e2e sandbox (bench/run.sh)."""

from __future__ import annotations

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from session import BenchSession, ratio  # noqa: E402

CALLS = int(os.environ.get("KORVI_BENCH_CALLS", "500"))
DEADLINE = 120.0

# Sequential calls, each awaited before the next; the first 50 warm up and are not counted.
# The page's clock ticks in whole milliseconds, so only the mean over all calls is exact.
PAGE = r"""
(async function () {
  var CALLS = %d, WARM = 50;
  async function measure(call) {
    for (var i = 0; i < WARM; ++i) await call();
    var begin = performance.now();
    for (var j = 0; j < CALLS; ++j) await call();
    return {mean: (performance.now() - begin) / CALLS};
  }
  var invoke = kv.invoker();
  var result = {};
  if (invoke) {
    result.command = await measure(function () { return invoke("korvi_app_ready", {}); });
    result.core = await measure(function () { return invoke("plugin:app|version", {}); });
    result.window = await measure(function () { return invoke("plugin:window|inner_size", {}); });
  } else {
    result.echo = await measure(function () {
      return fetch("kvecho://localhost/", {method: "POST", body: '{"cmd":"korvi_app_ready"}'})
        .then(function (r) { return r.text(); });
    });
  }
  kv.report("ipc", result);
})();
""" % CALLS


def run(session: BenchSession, kind: str) -> dict:
    session.server.results.clear()
    url = session.hosts.start_url
    program = (session.start_shell() if kind == "shell"
               else session.start_bare(url, "--echo-scheme"))
    try:
        return session.server.results.wait("ipc", DEADLINE)
    finally:
        program.stop()


def main() -> int:
    with BenchSession("ipc") as session:
        session.server.scripts["panel"] = PAGE
        bare = run(session, "bare")["echo"]
        shell = run(session, "shell")
    print(f"ipc: {CALLS} sequential small calls each")

    def line(label: str, figures: dict) -> None:
        print(f"  {label:<32} {figures['mean'] * 1000:7.0f} us a call, "
              f"ratio {ratio(figures['mean'], bare['mean'])}")

    line("bare custom-scheme echo", bare)
    if "command" in shell:
        line("shell korvi_app_ready", shell["command"])
        line("shell plugin:app|version", shell["core"])
        line("shell plugin:window|inner_size", shell["window"])
    else:
        print("  shell: the page saw no page API")
    return 0


if __name__ == "__main__":
    sys.exit(main())
