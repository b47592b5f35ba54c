"""The shared sign-in as another of the platform's applications sees it, for scenarios: the
keyring entry (through secret-tool), the sign-in directory with its sign-out marker and
device lock, and the shell's sign-in log lines.

    class MyScenario(SharedSession, Scenario): ...
"""

from __future__ import annotations

import json
import os
import subprocess
import time
from pathlib import Path

SERVICE = ["service", "ir.korvi.desktop.signin", "username", "shared", "target", "default"]
LOG_PREFIX = "[korvi-signin] "
REACTION = ("signed out elsewhere: clearing this app's cookies and showing the sign-in wall")


def home_hash(text: str) -> int:
    """The low 32 bits of the 64-bit FNV-1a hash, as the sign-in directory's name uses."""
    h = 0xCBF29CE484222325
    for byte in text.encode("utf-8"):
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h & 0xFFFFFFFF


def record_text(user_id: str, refresh_token: str, updated_at: int | None = None) -> str:
    return json.dumps({"v": 1, "user_id": user_id, "refresh_token": refresh_token,
                       "updated_at": updated_at or int(time.time() * 1000)},
                      separators=(",", ":"))


def signin_lines(stderr: str) -> list[str]:
    return [line[len(LOG_PREFIX):] for line in stderr.splitlines() if line.startswith(LOG_PREFIX)]


class SharedSession:
    """Mixin for a Scenario: a clean keyring entry and this test's sign-in directory."""

    def setUp(self):
        super().setUp()
        self.clear_keyring()
        self.addCleanup(self.clear_keyring)
        self.env = self.environment()
        self.signin_dir = (Path(self.env["XDG_RUNTIME_DIR"])
                           / f"korvi-signin-{home_hash(self.env['HOME']):08x}")

    # --- keyring ------------------------------------------------------------------------
    def store(self, secret: str) -> None:
        subprocess.run(["secret-tool", "store", "--label", "shared sign-in (e2e)", *SERVICE],
                       input=secret.encode(), check=True, timeout=30)

    def stored_text(self) -> str | None:
        """The entry's secret as it is stored, damaged or not."""
        found = subprocess.run(["secret-tool", "lookup", *SERVICE], capture_output=True,
                               timeout=30)
        return found.stdout.decode() if found.returncode == 0 else None

    def stored(self) -> dict | None:
        text = self.stored_text()
        return json.loads(text) if text else None

    def clear_keyring(self) -> None:
        subprocess.run(["secret-tool", "clear", *SERVICE], capture_output=True, timeout=30)

    # --- sign-in directory --------------------------------------------------------------
    def marker(self) -> int:
        try:
            return int((self.signin_dir / "signed-out-at").read_text())
        except FileNotFoundError:
            return 0

    def set_marker(self, value: int) -> None:
        self.signin_dir.mkdir(mode=0o700, parents=True, exist_ok=True)
        (self.signin_dir / "signed-out-at").write_text(f"{value}\n")

    def lock_path(self) -> Path:
        return self.signin_dir / "device.lock"

    def hold_lock(self) -> None:
        """A fresh lock file, as another application holding the device lock leaves it."""
        self.signin_dir.mkdir(mode=0o700, parents=True, exist_ok=True)
        fd = os.open(self.lock_path(), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(fd, b"1\n")
        os.close(fd)
        self.addCleanup(lambda: self.lock_path().unlink(missing_ok=True))

    # --- programs -----------------------------------------------------------------------
    def sign_out_elsewhere(self) -> None:
        """Another process signs out everywhere (the release binary's sign-out mode)."""
        other = self.launch_shell("--korvi-signout", env=dict(self.env))
        self.assertEqual(other.wait_exit(60), 0, other.stderr())

    def assert_no_secrets(self, stderr: str, *secrets: str) -> None:
        for secret in secrets:
            self.assertNotIn(secret, stderr)
