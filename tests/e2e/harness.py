"""Scenario support: a `Scenario` test case starts the test server once per scenario file,
starts programs in their own process groups with a fresh home for every test, waits for what
pages report, keeps a screenshot and the programs' output as artefacts, and stops everything
it started.

Runs inside sandbox.sh, which provides the hosts, the certificates and the display."""

from __future__ import annotations

import json
import os
import re
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from processes import Program  # noqa: E402
from server import Hosts, Reply, Request, TestServer  # noqa: E402,F401 - re-exported
import x11  # noqa: E402

DEADLINE = 30.0  # seconds; generous bound for anything a page or window should do


def artifacts_dir() -> Path:
    path = Path(os.environ.get("KORVI_E2E_ARTIFACTS") or Path.cwd() / "e2e-artifacts")
    path.mkdir(parents=True, exist_ok=True)
    return path


def _safe(name: str) -> str:
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", name)


class Scenario(unittest.TestCase):
    """Base class of every scenario. Subclasses use:

    self.hosts                  the test hosts (self.hosts.web, .sub, .foreign, .start_url ...)
    self.server                 the TestServer (pages, routes, scripted replies, requests)
    self.set_script(name, js)   the script served at /__scenario/<name>.js ({{WEB_HOST}},
                                {{SUB_HOST}}, {{FOREIGN_HOST}}, {{START_URL}} ... filled in);
                                the test panel runs "panel", frame.html "frame"
    self.launch_shell(*args)    starts the shell binary (env: LANG and extra variables)
    self.launch_bare(url)       starts the bare WebKitGTK window
    self.result(name)           waits for a page's report and answers its value
    self.windows(...)           waits for the display's top-level windows
    self.launch_window_manager() starts openbox (then pass managed=True to self.windows)
    """

    server: TestServer
    hosts: Hosts
    artifacts: Path
    scenario_name: str
    needs_shell = True  # the scenario fails at once when the shell binary is missing

    @classmethod
    def setUpClass(cls) -> None:
        cls.hosts = Hosts.from_env()
        cls.artifacts = artifacts_dir()
        cls.scenario_name = _safe(cls.__module__.rsplit(".", 1)[-1])
        cls.server = TestServer(
            cls.hosts,
            os.environ["KORVI_E2E_CERT"],
            os.environ["KORVI_E2E_KEY"],
            log_path=str(cls.artifacts / f"{cls.scenario_name}.server.log"),
        ).start()

    @classmethod
    def tearDownClass(cls) -> None:
        cls.server.stop()

    def setUp(self) -> None:
        if self.needs_shell:
            self.shell_path()
        self.server.reset()
        self.programs: list[Program] = []
        self.test_name = _safe(f"{self.scenario_name}.{self._testMethodName}")
        root = Path(os.environ.get("KORVI_E2E_ROOT", "/tmp")) / "tests" / self.test_name
        self.home = root
        for sub in ("home", "data", "config", "cache", "state", "tmp"):
            (root / sub).mkdir(parents=True, exist_ok=True)
        self.addCleanup(self._finish)

    def _finish(self) -> None:
        # The screen as it was at the end of the test (once a page has painted, when one
        # is up), then every program stops.
        if any(p.running() for p in self.programs):
            try:
                self.result("painted", timeout=5)
            except TimeoutError:
                pass
        x11.screenshot(self.artifacts / f"{self.test_name}.png")
        for program in reversed(self.programs):
            program.stop()
        results = [r.__dict__ for r in self.server.results.all()]
        (self.artifacts / f"{self.test_name}.results.json").write_text(
            json.dumps(results, ensure_ascii=False, indent=1, default=str))

    # --- environment and programs -----------------------------------------------------
    def environment(self, lang: str | None = "C.UTF-8", **extra: str | None) -> dict[str, str]:
        """The sandbox's environment with this test's own home and folders."""
        env = dict(os.environ)
        env.update(
            HOME=str(self.home / "home"),
            XDG_DATA_HOME=str(self.home / "data"),
            XDG_CONFIG_HOME=str(self.home / "config"),
            XDG_CACHE_HOME=str(self.home / "cache"),
            XDG_STATE_HOME=str(self.home / "state"),
            TMPDIR=str(self.home / "tmp"),
        )
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"):
            env.pop(name, None)
        if lang is not None:
            env["LANG"] = lang
        for name, value in extra.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def launch(self, name: str, argv: list[str], env: dict[str, str] | None = None) -> Program:
        taken = sum(1 for p in self.programs if p.name.split(".")[-1].startswith(name))
        label = name if taken == 0 else f"{name}{taken + 1}"
        program = Program(f"{self.test_name}.{label}", argv, env or self.environment(),
                          self.artifacts)
        self.programs.append(program)
        return program.start()

    def shell_path(self) -> str:
        path = os.environ.get("KORVI_E2E_SHELL", "")
        if not path or not os.access(path, os.X_OK):
            self.fail(f"the shell binary is missing: {path!r}")
        return path

    def launch_shell(self, *args: str, env: dict[str, str] | None = None, **env_extra) -> Program:
        """Starts the release shell binary with `args`; `env_extra` goes into its environment
        (LANG="fa_IR.UTF-8", LC_ALL=None to remove ...)."""
        environment = env or self.environment(**env_extra)
        return self.launch("shell", [self.shell_path(), *args], environment)

    def launch_bare(self, url: str, *flags: str) -> Program:
        path = os.environ.get("KORVI_E2E_BARE_WINDOW", "")
        if not path or not os.access(path, os.X_OK):
            self.fail(f"the bare window program is missing: {path!r}")
        # The environment the shell gives WebKit by default, so both are measured alike.
        env = self.environment(WEBKIT_DISABLE_DMABUF_RENDERER="1",
                               WEBKIT_DISABLE_COMPOSITING_MODE="1")
        return self.launch("bare", [path, *flags, url], env)

    # --- pages and results ------------------------------------------------------------
    def set_script(self, name: str, js: str) -> None:
        self.server.scripts[name] = js

    def result(self, name: str, timeout: float = DEADLINE, count: int = 1):
        return self.server.results.wait(name, timeout, count)

    def outcome_ok(self, name: str, timeout: float = DEADLINE):
        """A kv.call outcome that must have succeeded; answers its value."""
        outcome = self.result(name, timeout)
        self.assertTrue(outcome.get("ok"), f"{name}: {outcome}")
        return outcome.get("value")

    def outcome_error(self, name: str, timeout: float = DEADLINE) -> str:
        """A kv.call outcome that must have failed; answers its error text."""
        outcome = self.result(name, timeout)
        self.assertFalse(outcome.get("ok"), f"{name}: {outcome}")
        return outcome.get("error")

    # --- the display ------------------------------------------------------------------
    def windows(self, predicate=lambda ws: bool(ws), timeout: float = DEADLINE,
                what: str = "windows", managed: bool = False) -> list[x11.X11Window]:
        """Top-level windows; `managed`: the windows a window manager lists."""
        lister = x11.managed_windows if managed else x11.top_level_windows
        return x11.wait_windows(predicate, timeout, what, lister)

    def launch_window_manager(self) -> Program:
        """Starts openbox on the display, for what only a window manager decides (maximising,
        frames, focus), and waits until it has taken over the screen."""
        program = self.launch("openbox", ["openbox", "--sm-disable"])
        deadline = time.monotonic() + DEADLINE
        while not x11.window_manager_running():
            if not program.running() or time.monotonic() > deadline:
                raise RuntimeError(f"openbox did not start: {program.stderr()}")
            time.sleep(0.05)
        return program

    def screenshot(self, label: str) -> Path:
        path = self.artifacts / f"{self.test_name}.{_safe(label)}.png"
        x11.screenshot(path)
        return path


def main() -> None:
    """Runs the scenario module(s) named on the command line."""
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for name in sys.argv[1:]:
        path = Path(name)
        if path.suffix == ".py":
            sys.path.insert(0, str(path.resolve().parent))
            name = path.stem
        suite.addTests(loader.loadTestsFromName(name))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    # A scenario passes only when every one of its tests ran and passed: a skip would hide a
    # missing piece.
    if not result.wasSuccessful() or result.skipped or not result.testsRun:
        sys.exit(1)


if __name__ == "__main__":
    main()
