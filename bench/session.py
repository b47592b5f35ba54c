"""What the benchmarks share: inside the e2e sandbox, the test server on the test hosts and
programs started in their own process groups (the same pieces the e2e scenarios use)."""

from __future__ import annotations

import os
import statistics
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from processes import Program, group_members, resident_kib  # noqa: E402,F401
from server import Hosts, TestServer  # noqa: E402

# A page function for the streaming benches: one BLOCK-byte block of random bytes (the page
# defines BLOCK), encoded as the installer bridge does it, 0x8000-byte slices through btoa.
ENCODED_BLOCK = r"""  function encodedBlock() {
    var bytes = new Uint8Array(BLOCK);
    for (var at = 0; at < BLOCK; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
    var text = "";
    for (var i = 0; i < BLOCK; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }"""


class BenchSession:
    def __init__(self, name: str) -> None:
        self.hosts = Hosts.from_env()
        self.logs = Path(os.environ.get("KORVI_BENCH_LOGS") or tempfile.mkdtemp(prefix=name))
        self.logs.mkdir(parents=True, exist_ok=True)
        self.server = TestServer(self.hosts, os.environ["KORVI_E2E_CERT"],
                                 os.environ["KORVI_E2E_KEY"],
                                 log_path=str(self.logs / f"{name}.server.log"))
        self.shell = os.environ["KORVI_E2E_SHELL"]
        self.bare = os.environ["KORVI_E2E_BARE_WINDOW"]
        self.runs = 0

    def __enter__(self) -> "BenchSession":
        self.server.start()
        return self

    def __exit__(self, *exc) -> None:
        self.server.stop()

    def environment(self, **extra: str) -> dict[str, str]:
        """A fresh home for every run, so each start is a first start."""
        self.runs += 1
        home = Path(os.environ.get("KORVI_E2E_ROOT", "/tmp")) / "bench" / str(self.runs)
        env = dict(os.environ)
        for sub in ("home", "data", "config", "cache", "state", "tmp"):
            (home / sub).mkdir(parents=True, exist_ok=True)
        env.update(HOME=str(home / "home"), XDG_DATA_HOME=str(home / "data"),
                   XDG_CONFIG_HOME=str(home / "config"), XDG_CACHE_HOME=str(home / "cache"),
                   XDG_STATE_HOME=str(home / "state"), TMPDIR=str(home / "tmp"))
        env.update(extra)
        return env

    def start_shell(self, *args: str) -> Program:
        return Program(f"shell-{self.runs + 1}", [self.shell, *args], self.environment(),
                       self.logs).start()

    def start_bare(self, url: str, *flags: str) -> Program:
        # The web-engine defaults the shell sets for itself.
        env = self.environment(WEBKIT_DISABLE_DMABUF_RENDERER="1",
                               WEBKIT_DISABLE_COMPOSITING_MODE="1")
        return Program(f"bare-{self.runs}", [self.bare, *flags, url], env, self.logs).start()

    def start_streaming(self, kind: str) -> Program:
        """The program a streaming bench compares: the shell, or the bare window through its
        decode-and-append scheme ("stage") or its discarding scheme (any other kind)."""
        url = self.hosts.start_url
        if kind == "shell":
            return self.start_shell()
        if kind == "stage":
            return self.start_bare(url + "#stage", "--stage-scheme")
        return self.start_bare(url, "--discard-scheme")


def median(values: list[float]) -> float:
    return statistics.median(values) if values else float("nan")


def ratio(value: float, reference: float) -> str:
    return f"{value / reference:.2f}x" if reference else "n/a"
