"""Cold start to the page's first script, and resident memory once the page has painted:
the shell against the bare WebKitGTK window on the same page, alternating, in one run.
Prints figures and ratios; asserts nothing. Runs inside the e2e sandbox (bench/run.sh)."""

from __future__ import annotations

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from session import BenchSession, group_members, median, ratio, resident_kib  # noqa: E402

ROUNDS = int(os.environ.get("KORVI_BENCH_ROUNDS", "5"))
DEADLINE = 60.0


def one_start(session: BenchSession, kind: str) -> tuple[float, int, int]:
    session.server.results.clear()
    url = session.hosts.start_url
    program = session.start_shell() if kind == "shell" else session.start_bare(url)
    try:
        boot = session.server.results.wait("panel-boot", DEADLINE)
        session.server.results.wait("painted", DEADLINE)
        first_script_ms = boot["t"] - program.started_at * 1000.0
        own = resident_kib(program.pid)
        total = sum(resident_kib(pid) for pid in group_members(program.pid))
        return first_script_ms, own, total
    finally:
        program.stop()


def main() -> int:
    figures: dict[str, list[tuple[float, int, int]]] = {"bare": [], "shell": []}
    with BenchSession("startup") as session:
        one_start(session, "bare")  # warms the page cache of the disk, not measured
        one_start(session, "shell")
        for _ in range(ROUNDS):
            for kind in ("bare", "shell"):
                figures[kind].append(one_start(session, kind))

    start = {k: median([f[0] for f in v]) for k, v in figures.items()}
    own = {k: median([f[1] for f in v]) / 1024 for k, v in figures.items()}
    total = {k: median([f[2] for f in v]) / 1024 for k, v in figures.items()}
    print(f"startup: {ROUNDS} rounds, medians")
    print(f"  cold start to first page script: shell {start['shell']:.0f} ms, "
          f"bare {start['bare']:.0f} ms, ratio {ratio(start['shell'], start['bare'])}")
    print(f"  resident memory, UI process:     shell {own['shell']:.1f} MiB, "
          f"bare {own['bare']:.1f} MiB, ratio {ratio(own['shell'], own['bare'])}")
    print(f"  resident memory, with WebKit's helper processes: shell {total['shell']:.1f} MiB, "
          f"bare {total['bare']:.1f} MiB, ratio {ratio(total['shell'], total['bare'])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
