"""The platform's sign-in endpoints on the test server's web host, scripted per scenario.

    signin = SigninEndpoints(self.server, self.hosts.web)
    signin.script(TICKET, ticket_reply("t" * 32))
    signin.script(CLIENT_SESSION, client_session_reply("user-1", "access", "refresh"),
                  refused())              # first call succeeds, every later one is refused
    ...
    self.launch_shell()
    calls = signin.calls(REFRESH)         # what the shell sent: headers, JSON bodies

Make it inside the test (the server forgets routes and scripts between tests). Every
endpoint that is not scripted answers 404, so a scenario sees at once when the shell
calls something it did not expect. The hand-off address (SESSION, loaded by the main window
as a page, not called by the HTTP client) answers by default with a page that reports the
ticket and next path it was given under the result name "sso-session" and then continues
to the next path on the same host; script it like the others to answer otherwise.
"""

from __future__ import annotations

from server import Reply, Request, TestServer

TICKET = "/api/sso/ticket"
CLIENT_SESSION = "/api/sso/client-session"
REFRESH = "/api/auth/refresh"
LOGOUT = "/api/auth/logout"
SESSION = "/api/sso/session"
ALL = (TICKET, CLIENT_SESSION, REFRESH, LOGOUT, SESSION)


def ticket_reply(ticket: str) -> Reply:
    return Reply.json({"ticket": ticket})


def client_session_reply(user_id: str, token: str, refresh_token: str) -> Reply:
    return Reply.json({"user": {"id": user_id}, "token": token, "refreshToken": refresh_token})


def refresh_reply(token: str, refresh_token: str) -> Reply:
    return Reply.json({"token": token, "refreshToken": refresh_token})


def refused(status: int = 401) -> Reply:
    return Reply.json({"error": "refused"}, status)


def unavailable(status: int = 503) -> Reply:
    return Reply(status, "unavailable")


def bad_reply(body: str = "not json") -> Reply:
    return Reply(200, body, content_type="application/json")


_SESSION_PAGE = """<!doctype html><meta charset="utf-8"><title>session hand-off</title>
<script src="/__harness.js"></script>
<script>
  var params = new URLSearchParams(location.search);
  kv.report("sso-session", {ticket: params.get("ticket"), next: params.get("next"),
                            href: location.href})
    .then(function () {
      var next = params.get("next") || "/";
      if (next.charAt(0) === "/" && next.charAt(1) !== "/") location.replace(next);
    });
</script>"""


class SigninEndpoints:
    def __init__(self, server: TestServer, host: str) -> None:
        self.server = server
        self.host = host
        for path in ALL:
            server.route(host, path, self._not_scripted)
        server.page(host, SESSION, _SESSION_PAGE)

    def script(self, path: str, *replies: Reply) -> None:
        """Answers the next calls of `path` with `replies` in order; the last one repeats."""
        self.server.script(self.host, path, list(replies))

    def calls(self, path: str) -> list[Request]:
        return self.server.requests(self.host, path)

    @staticmethod
    def _not_scripted(request: Request) -> Reply:
        return Reply(404, f"{request.path} is not scripted in this scenario")
