"""Stand-ins for the desktop programs the shell starts (spd-say, pkexec, xdg-open,
systemctl): each records its arguments, one JSON array a line, and ends with the exit code
the test chose. They go first on the shell's PATH."""

from __future__ import annotations

import json
import os
import sys
import time
from pathlib import Path

_RECORDER = """#!{python}
import json, sys
with open({record!r}, "a", encoding="utf-8") as out:
    out.write(json.dumps(sys.argv[1:], ensure_ascii=False) + "\\n")
try:
    code = int(open({exit_file!r}).read())
except (OSError, ValueError):
    code = 0
sys.exit(code)
"""


class RecordingPrograms:
    def __init__(self, folder: Path) -> None:
        self.folder = folder
        self.folder.mkdir(parents=True, exist_ok=True)

    def add(self, name: str, exit_code: int = 0) -> Path:
        path = self.folder / name
        path.write_text(_RECORDER.format(python=sys.executable, record=str(self._record(name)),
                                         exit_file=str(self._exit_file(name))))
        path.chmod(0o755)
        self.set_exit(name, exit_code)
        return path

    def set_exit(self, name: str, exit_code: int) -> None:
        self._exit_file(name).write_text(str(exit_code))

    def calls(self, name: str) -> list[list[str]]:
        try:
            lines = self._record(name).read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in lines if line]

    def wait_calls(self, name: str, count: int, timeout: float = 30.0) -> list[list[str]]:
        deadline = time.monotonic() + timeout
        while True:
            calls = self.calls(name)
            if len(calls) >= count:
                return calls
            if time.monotonic() > deadline:
                raise TimeoutError(f"{name} ran {len(calls)} times, not {count}, "
                                   f"within {timeout:.0f} s: {calls}")
            time.sleep(0.05)

    def search_path(self, rest: str | None = None) -> str:
        """This folder first, then `rest` (the sandbox's PATH by default)."""
        rest = os.environ.get("PATH", "/usr/bin:/bin") if rest is None else rest
        return f"{self.folder}:{rest}" if rest else str(self.folder)

    def _record(self, name: str) -> Path:
        return self.folder / f".{name}.calls"

    def _exit_file(self, name: str) -> Path:
        return self.folder / f".{name}.exit"


def wait_for(predicate, timeout: float = 30.0, what: str = "the condition", poll: float = 0.05):
    """Polls `predicate` until it answers a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"{what} did not come about within {timeout:.0f} s")
        time.sleep(poll)


def appimage_fixture(marker: Path) -> bytes:
    """A program that appends its own path and arguments to `marker` when it runs."""
    return (f"#!/bin/sh\nprintf '%s\\n' \"$0 $*\" >> '{marker}'\n").encode()


class ClosedAfterWriting:
    """Counts, by file name, how often files in `folder` were closed after being opened for
    writing (inotify's IN_CLOSE_WRITE): every begin and every chunk call opens and closes
    the staged file once."""

    _IN_CLOSE_WRITE = 0x00000008

    def __init__(self, folder: Path) -> None:
        import ctypes
        import threading

        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_CLOEXEC | os.O_NONBLOCK)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self._libc.inotify_add_watch(self._fd, os.fsencode(folder), self._IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
        self._counts: dict[str, int] = {}
        self._cond = threading.Condition()
        self._stop = False
        self._thread = threading.Thread(target=self._read, daemon=True, name="inotify")
        self._thread.start()

    def _read(self) -> None:
        import select
        import struct

        while not self._stop:
            ready, _, _ = select.select([self._fd], [], [], 0.2)
            if not ready:
                continue
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                continue
            at = 0
            while at + 16 <= len(data):
                _wd, _mask, _cookie, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16: at + 16 + length].split(b"\0", 1)[0].decode()
                at += 16 + length
                with self._cond:
                    self._counts[name] = self._counts.get(name, 0) + 1
                    self._cond.notify_all()

    def count(self, name: str) -> int:
        with self._cond:
            return self._counts.get(name, 0)

    def wait(self, name: str, count: int, timeout: float = 30.0) -> None:
        with self._cond:
            if not self._cond.wait_for(lambda: self._counts.get(name, 0) >= count, timeout):
                raise TimeoutError(f"{name} was closed after writing "
                                   f"{self._counts.get(name, 0)} times, not {count}")

    def close(self) -> None:
        self._stop = True
        self._thread.join()
        os.close(self._fd)
