"""The e2e test server: the platform's web hosts as the shell meets them, on loopback.

Listeners: https on 443 for every test host (one leaf certificate names them all), plain
http on 80 and https on 8443 (used to show that the web host over plain http or on another
port is refused). Pages come from tests/e2e/pages/<role>/<path> (roles below), falling back
to pages/any/<path>; a scenario can also add pages and handlers of its own.

Harness endpoints, on every host and listener:
  POST /__result           body {"name": ..., "value": ...}: a page reports an outcome
  GET  /__results          every result so far, as JSON
  GET  /__harness.js       the page-side helpers (pages/harness.js)
  GET  /__scenario/N.js    the script a scenario set under the name N (empty by default);
                           {{WEB_HOST}}, {{START_URL}} ... in it are filled in
  GET  /__signal/N         waits (up to 25 s) until the harness raises signal N: 200 once
                           raised, 204 when not yet (the page asks again)

Scripted endpoints (the platform's sign-in API among them) are set with `script()`: each
call takes the next scripted reply, the last one repeats; every request is recorded.

Run alone (inside the sandbox) with `python3 server.py`; scenarios use `TestServer`.
"""

from __future__ import annotations

import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from typing import Callable, Iterable

PAGES_DIR = Path(__file__).resolve().parent / "pages"

# Dotted path from `window` to the shell's page-side invoke function (the framework's global
# page API, as the build names it); harness.js calls commands through it.
PAGE_API_INVOKE = os.environ["KORVI_E2E_PAGE_API_INVOKE"]

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".css": "text/css; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
}


@dataclass(frozen=True)
class Hosts:
    """The test hosts by role, from the sandbox's environment (the build settings)."""

    web: str = "www.korvi.ir"  # the platform's web host, host of the start address
    domain: str = "korvi.ir"  # the bare platform domain
    product: str = "mivo.korvi.ir"  # the second product host
    foreign: str = "other.test"  # outside the platform

    @property
    def sub(self) -> str:
        return "sub." + self.domain

    @property
    def deep(self) -> str:
        return "a.b." + self.domain

    @property
    def start_url(self) -> str:
        return f"https://{self.web}/app/lantel?standalone=1&sv=1.0.0.12"

    @staticmethod
    def from_env() -> "Hosts":
        return Hosts(
            web=os.environ.get("KORVI_E2E_WEB_HOST", "www.korvi.ir"),
            domain=os.environ.get("KORVI_E2E_PLATFORM_DOMAIN", "korvi.ir"),
            product=os.environ.get("KORVI_E2E_PRODUCT_HOST", "mivo.korvi.ir"),
        )

    def roles(self) -> dict[str, str]:
        """Host name -> page folder."""
        return {
            self.web: "web",
            self.domain: "domain",
            self.product: "product",
            self.sub: "sub",
            self.deep: "deep",
            self.foreign: "foreign",
        }

    def template_values(self) -> dict[str, str]:
        return {
            "WEB_HOST": self.web,
            "PLATFORM_DOMAIN": self.domain,
            "PRODUCT_HOST": self.product,
            "SUB_HOST": self.sub,
            "DEEP_HOST": self.deep,
            "FOREIGN_HOST": self.foreign,
            "START_URL": self.start_url,
            "PAGE_API_INVOKE": PAGE_API_INVOKE,
        }


@dataclass
class Request:
    method: str
    scheme: str
    host: str  # without port, lower case
    port: int  # the listener's port
    path: str
    query: str
    headers: dict[str, str]  # names in lower case
    body: bytes
    at: float = field(default_factory=time.time)

    @property
    def url(self) -> str:
        default = 443 if self.scheme == "https" else 80
        port = "" if self.port == default else f":{self.port}"
        return f"{self.scheme}://{self.host}{port}{self.path}" + (
            f"?{self.query}" if self.query else ""
        )

    @property
    def params(self) -> dict[str, list[str]]:
        return urllib.parse.parse_qs(self.query, keep_blank_values=True)

    def json(self):
        return json.loads(self.body.decode("utf-8"))


@dataclass
class Reply:
    status: int = 200
    body: bytes | str | dict | list | None = b""
    headers: dict[str, str] = field(default_factory=dict)
    content_type: str | None = None
    # A body sent piece by piece: called with a write function once the headers are out
    # (Content-Length comes from `length`), so a handler can pause mid-body.
    stream: Callable[[Callable[[bytes], None]], None] | None = None
    length: int = 0

    @staticmethod
    def streamed(length: int, producer: Callable[[Callable[[bytes], None]], None],
                 content_type: str = "application/octet-stream") -> "Reply":
        return Reply(200, b"", {}, content_type, producer, length)

    @staticmethod
    def json(value, status: int = 200, headers: dict[str, str] | None = None) -> "Reply":
        return Reply(status, json.dumps(value), dict(headers or {}), "application/json")

    def encoded(self) -> tuple[bytes, str]:
        if isinstance(self.body, (dict, list)):
            return json.dumps(self.body).encode(), self.content_type or "application/json"
        if isinstance(self.body, str):
            return self.body.encode("utf-8"), self.content_type or "text/plain; charset=utf-8"
        return self.body or b"", self.content_type or "application/octet-stream"


Handler = Callable[[Request], Reply]


@dataclass
class Result:
    name: str
    value: object
    origin: str  # the Origin header of the report, else the reporting page's host
    at: float


class ResultBoard:
    """Results that pages post back, waited for by name."""

    def __init__(self) -> None:
        self._cond = threading.Condition()
        self._results: list[Result] = []

    def add(self, result: Result) -> None:
        with self._cond:
            self._results.append(result)
            self._cond.notify_all()

    def clear(self) -> None:
        with self._cond:
            self._results.clear()

    def all(self) -> list[Result]:
        with self._cond:
            return list(self._results)

    def values(self, name: str) -> list[object]:
        return [r.value for r in self.all() if r.name == name]

    def wait(self, name: str, timeout: float = 30.0, count: int = 1) -> object:
        """The first value posted under `name` (waits until `count` have arrived)."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                found = [r.value for r in self._results if r.name == name]
                if len(found) >= count:
                    return found[count - 1]
                left = deadline - time.monotonic()
                if left <= 0:
                    names = sorted({r.name for r in self._results})
                    raise TimeoutError(
                        f"no result {name!r} (x{count}) within {timeout:.0f} s; have {names}"
                    )
                self._cond.wait(left)


class TestServer:
    def __init__(
        self,
        hosts: Hosts,
        cert: str,
        key: str,
        pages_dir: Path = PAGES_DIR,
        log_path: str | None = None,
        listen: Iterable[tuple[int, bool]] = ((443, True), (80, False), (8443, True)),
    ) -> None:
        self.hosts = hosts
        self.pages_dir = pages_dir
        self.results = ResultBoard()
        self.scripts: dict[str, str] = {}
        self._signals: set[str] = set()
        self._signal_cond = threading.Condition()
        self._routes: dict[tuple[str | None, str], Handler] = {}
        self._scripted: dict[tuple[str | None, str], list[Reply]] = {}
        self._requests: list[Request] = []
        self._lock = threading.Lock()
        self._request_cond = threading.Condition(self._lock)
        self._log = open(log_path, "a", encoding="utf-8") if log_path else None
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(cert, key)
        self._listen = list(listen)
        self._servers: list[ThreadingHTTPServer] = []
        self._threads: list[threading.Thread] = []

    # --- life cycle -------------------------------------------------------------------
    def start(self) -> "TestServer":
        for port, tls in self._listen:
            server = _Listener(("127.0.0.1", port), _RequestHandler, self, tls)
            if tls:
                server.socket = self._tls.wrap_socket(
                    server.socket, server_side=True, do_handshake_on_connect=False
                )
            thread = threading.Thread(target=server.serve_forever, daemon=True,
                                      name=f"server-{port}")
            thread.start()
            self._servers.append(server)
            self._threads.append(thread)
        return self

    def stop(self) -> None:
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers.clear()
        if self._log:
            self._log.close()
            self._log = None

    def __enter__(self) -> "TestServer":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()

    def reset(self) -> None:
        """Forgets results, requests, signals, scenario scripts and scenario routes."""
        self.results.clear()
        with self._signal_cond:
            self._signals.clear()
        with self._lock:
            self._requests.clear()
            self._routes.clear()
            self._scripted.clear()
            self.scripts.clear()

    # --- what scenarios add -----------------------------------------------------------
    def route(self, host: str | None, path: str, handler: Handler) -> None:
        """Answers `path` on `host` (any host when None) with `handler(request)`."""
        with self._lock:
            self._routes[(host, path)] = handler

    def page(self, host: str | None, path: str, html: str) -> None:
        self.route(host, path, lambda _req: Reply(200, html, content_type=CONTENT_TYPES[".html"]))

    def alias(self, host: str | None, path: str, page_file: str) -> None:
        """Serves the page file `page_file` (relative to the pages folder) at `path`."""
        target = self.pages_dir / page_file
        self.route(host, path, lambda _req: self._file(target))

    def script(self, host: str | None, path: str, replies: list[Reply]) -> None:
        """Scripted answers for `path`: one reply per call, the last one repeats."""
        if not replies:
            raise ValueError("script needs at least one reply")
        with self._lock:
            self._scripted[(host, path)] = list(replies)

    def signal(self, name: str) -> None:
        """Lets a page waiting in kv.wait(name) go on."""
        with self._signal_cond:
            self._signals.add(name)
            self._signal_cond.notify_all()

    def _wait_signal(self, name: str, timeout: float) -> bool:
        with self._signal_cond:
            return self._signal_cond.wait_for(lambda: name in self._signals, timeout)

    # --- what scenarios read ----------------------------------------------------------
    def requests(self, host: str | None = None, path: str | None = None) -> list[Request]:
        with self._lock:
            return [
                r
                for r in self._requests
                if (host is None or r.host == host) and (path is None or r.path == path)
            ]

    def wait_request(self, predicate: Callable[[Request], bool], timeout: float = 30.0) -> Request:
        deadline = time.monotonic() + timeout
        with self._request_cond:
            while True:
                for r in self._requests:
                    if predicate(r):
                        return r
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no matching request within {timeout:.0f} s")
                self._request_cond.wait(left)

    # --- serving ----------------------------------------------------------------------
    def _record(self, request: Request, status: int) -> None:
        with self._request_cond:
            self._requests.append(request)
            self._request_cond.notify_all()
            if self._log:
                self._log.write(f"{time.strftime('%H:%M:%S')} {request.method} {request.url} "
                                f"-> {status}\n")
                self._log.flush()

    def _answer(self, request: Request) -> Reply:
        if request.method == "OPTIONS":
            return Reply(204)
        if request.path == "/__result" and request.method == "POST":
            return self._take_result(request)
        if request.path == "/__results":
            return Reply.json([r.__dict__ for r in self.results.all()])
        if request.path == "/__harness.js":
            return self._file(self.pages_dir / "harness.js")
        if request.path.startswith("/__signal/"):
            raised = self._wait_signal(request.path[len("/__signal/"):], 25.0)
            return Reply(200, "go") if raised else Reply(204)
        if request.path.startswith("/__scenario/") and request.path.endswith(".js"):
            name = request.path[len("/__scenario/"):-len(".js")]
            with self._lock:
                text = self.scripts.get(name, "")
            return Reply(200, self.fill(text), content_type=CONTENT_TYPES[".js"])
        with self._lock:
            for key in ((request.host, request.path), (None, request.path)):
                if key in self._scripted:
                    queue = self._scripted[key]
                    return queue.pop(0) if len(queue) > 1 else queue[0]
                if key in self._routes:
                    handler = self._routes[key]
                    break
            else:
                handler = None
        if handler is not None:
            return handler(request)
        return self._static(request)

    def _take_result(self, request: Request) -> Reply:
        try:
            data = request.json()
            name = str(data["name"])
        except (ValueError, KeyError, TypeError):
            return Reply(400, "bad result")
        origin = request.headers.get("origin") or f"{request.scheme}://{request.host}"
        self.results.add(Result(name, data.get("value"), origin, time.time()))
        return Reply(204)

    def _static(self, request: Request) -> Reply:
        role = self.hosts.roles().get(request.host)
        relative = urllib.parse.unquote(request.path).lstrip("/")
        if ".." in Path(relative).parts:
            return Reply(404, "not found")
        folders = ([role] if role else []) + ["any"]
        for folder in folders:
            base = self.pages_dir / folder
            for candidate in (
                base / relative,
                base / (relative + ".html"),
                base / relative / "index.html",
            ):
                if candidate.is_file():
                    return self._file(candidate)
        return Reply(404, "not found")

    def fill(self, text: str) -> str:
        """Replaces {{WEB_HOST}}, {{START_URL}} ... with this run's values."""
        for name, value in self.hosts.template_values().items():
            text = text.replace("{{" + name + "}}", value)
        return text

    def _file(self, path: Path) -> Reply:
        content_type = CONTENT_TYPES.get(path.suffix, "application/octet-stream")
        data = path.read_bytes()
        if path.suffix in (".html", ".js"):
            data = self.fill(data.decode("utf-8")).encode("utf-8")
        return Reply(200, data, {"Cache-Control": "no-store"}, content_type)


class _Listener(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, owner: TestServer, tls: bool) -> None:
        self.owner = owner
        self.tls = tls
        super().__init__(address, handler)

    def handle_error(self, request, client_address) -> None:
        pass  # a client that rejects our certificate on purpose is not an error here


class _RequestHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server: _Listener

    def handle(self) -> None:
        try:
            if isinstance(self.connection, ssl.SSLSocket):
                self.connection.settimeout(30)
                self.connection.do_handshake()
            super().handle()
        except (ssl.SSLError, ConnectionError, socket.timeout, OSError):
            pass  # a client that goes away mid-request is not the server's failure

    def log_message(self, format: str, *args) -> None:  # noqa: A002 - base class name
        pass  # requests are logged by the owner, once each

    def _serve(self) -> None:
        owner = self.server.owner
        host_header = self.headers.get("Host", "")
        host = host_header.rsplit(":", 1)[0] if not host_header.startswith("[") else host_header
        parts = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        request = Request(
            method=self.command,
            scheme="https" if self.server.tls else "http",
            host=host.lower(),
            port=self.server.server_address[1],
            path=parts.path,
            query=parts.query,
            headers={k.lower(): v for k, v in self.headers.items()},
            body=body,
        )
        try:
            reply = owner._answer(request)
        except Exception as error:  # a broken scenario handler answers 500, visibly
            reply = Reply(500, f"handler failed: {error!r}")
        data, content_type = reply.encoded()
        if reply.stream is not None:
            data = b""
        owner._record(request, reply.status)
        self.send_response(reply.status)
        headers = {"Content-Type": content_type, "Access-Control-Allow-Origin": "*"}
        if request.method == "OPTIONS":
            headers["Access-Control-Allow-Methods"] = "GET, POST, OPTIONS"
            headers["Access-Control-Allow-Headers"] = "*"
        headers.update(reply.headers)
        for name, value in headers.items():
            self.send_header(name, value)
        length = reply.length if reply.stream is not None else len(data)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        if request.method == "HEAD":
            return
        if reply.stream is not None:
            def write(piece: bytes) -> None:
                self.wfile.write(piece)
                self.wfile.flush()
            reply.stream(write)
        else:
            self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = do_OPTIONS = do_HEAD = _serve


def main() -> int:
    hosts = Hosts.from_env()
    server = TestServer(hosts, os.environ["KORVI_E2E_CERT"], os.environ["KORVI_E2E_KEY"],
                        log_path=os.environ.get("KORVI_E2E_SERVER_LOG"))
    server.start()
    print(f"server: serving {hosts.start_url}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
