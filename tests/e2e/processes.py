"""Programs under test, each in a process group of its own so that stopping one stops every
process it started (WebKit's helper processes, a second shell it launched)."""

from __future__ import annotations

import os
import re
import signal
import subprocess
import time
from pathlib import Path


class Program:
    def __init__(self, name: str, argv: list[str], env: dict[str, str], log_dir: Path) -> None:
        self.name = name
        self.argv = argv
        self.env = env
        self.stdout_path = log_dir / f"{name}.stdout.log"
        self.stderr_path = log_dir / f"{name}.stderr.log"
        self.process: subprocess.Popen | None = None
        self.started_at = 0.0  # wall clock (time.time()), comparable with a page's Date.now()

    def start(self) -> "Program":
        self.stdout_path.parent.mkdir(parents=True, exist_ok=True)
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.started_at = time.time()
            self.process = subprocess.Popen(
                self.argv,
                env=self.env,
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=err,
                start_new_session=True,
            )
        return self

    @property
    def pid(self) -> int:
        assert self.process is not None
        return self.process.pid

    def running(self) -> bool:
        return self.process is not None and self.process.poll() is None

    def exit_code(self) -> int | None:
        return None if self.process is None else self.process.poll()

    def wait_exit(self, timeout: float = 30.0) -> int:
        assert self.process is not None
        return self.process.wait(timeout)

    def stdout(self) -> str:
        return _read(self.stdout_path)

    def stderr(self) -> str:
        return _read(self.stderr_path)

    def wait_output(self, pattern: str, timeout: float = 30.0, stream: str = "stdout") -> re.Match:
        """Waits until the program has written a line matching `pattern`."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern, re.MULTILINE)
        while True:
            text = self.stdout() if stream == "stdout" else self.stderr()
            match = regex.search(text)
            if match:
                return match
            if time.monotonic() > deadline:
                raise TimeoutError(
                    f"{self.name}: no {stream} line matching {pattern!r} within {timeout:.0f} s"
                )
            if not self.running() and not regex.search(text):
                # It may have written the line just before it ended.
                text = self.stdout() if stream == "stdout" else self.stderr()
                match = regex.search(text)
                if match:
                    return match
                raise RuntimeError(f"{self.name} ended with {self.exit_code()} before {pattern!r}")
            time.sleep(0.05)

    def stop(self, grace: float = 5.0) -> None:
        """Stops the whole process group: SIGTERM, then SIGKILL after `grace` seconds."""
        if self.process is None:
            return
        group = self.process.pid
        _signal_group(group, signal.SIGTERM)
        try:
            self.process.wait(grace)
        except subprocess.TimeoutExpired:
            pass
        # Helpers of the group may outlive its leader; they go too.
        _signal_group(group, signal.SIGKILL)
        try:
            self.process.wait(grace)
        except subprocess.TimeoutExpired:
            pass


def group_members(group: int) -> list[int]:
    """Processes (by PID) whose process group is `group`."""
    members = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group:
            members.append(int(entry.name))
    return members


def command_line(pid: int) -> list[str]:
    try:
        raw = Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return []
    return [part.decode("utf-8", "replace") for part in raw.split(b"\0") if part]


def executable(pid: int) -> str:
    """The resolved path of the program a process runs ("" when it is gone)."""
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


def resident_kib(pid: int) -> int:
    """VmRSS of a process in KiB (0 when it is gone)."""
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def _signal_group(group: int, sig: int) -> None:
    try:
        os.killpg(group, sig)
    except ProcessLookupError:
        pass


def _read(path: Path) -> str:
    try:
        return path.read_bytes().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""
