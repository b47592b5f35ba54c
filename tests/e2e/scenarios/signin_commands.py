"""The page's sign-in commands: on the own page state, mint, share and forget work against
the keyring and the platform's sign-in API; in another window or on another host every
guarded command answers "no" while korvi_signin_forget, which has no guard, still answers."""

from harness import Scenario
from shared_session import SharedSession, record_text, signin_lines
from signin_endpoints import (CLIENT_SESSION, LOGOUT, TICKET, SigninEndpoints,
                              client_session_reply, ticket_reply)
from server import Reply

ACCESS = "page-access-e2e-0123"
TICKET_TEXT = "platform-ticket-e2e-" + "k" * 20
PAGE_TICKET = "page-ticket-e2e-" + "p" * 20
USER = "user-e2e-commands"
REFRESH = "client-refresh-e2e-0123456789"
SECRETS = (ACCESS, TICKET_TEXT, PAGE_TICKET, USER, REFRESH)

OWN_PAGE = r"""
(async function () {
  var first = await fetch("/__e2e/first-load", {cache: "no-store"}).then(function (r) {
    return r.text();
  });
  if (first !== "first") return;
  await kv.call("state-before", "korvi_signin_state", {});
  await kv.call("mint-without-access", "korvi_signin_mint", {});
  await kv.call("mint", "korvi_signin_mint", {access: "ACCESS"});
  await kv.call("state-after-mint", "korvi_signin_state", {});
  await kv.wait("share");
  await kv.call("share", "korvi_signin_share", {ticket: "PAGE_TICKET"});
  await kv.wait("forget");
  await kv.call("forget", "korvi_signin_forget", {});
  await kv.call("state-after-forget", "korvi_signin_state", {});
})();
""".replace("ACCESS", ACCESS).replace("PAGE_TICKET", PAGE_TICKET)

# The guarded commands, then the unguarded one, reported under "<tag>:<command>".
GUARDED = r"""
async function guarded(tag) {
  await kv.call(tag + ":state", "korvi_signin_state", {});
  await kv.call(tag + ":mint", "korvi_signin_mint", {access: "ACCESS"});
  await kv.call(tag + ":share", "korvi_signin_share", {ticket: "PAGE_TICKET"});
  await kv.call(tag + ":forget_here", "korvi_signin_forget_here", {});
  await kv.wait(tag + "-forget");
  await kv.call(tag + ":forget", "korvi_signin_forget", {});
}
""".replace("ACCESS", ACCESS).replace("PAGE_TICKET", PAGE_TICKET)

ELSEWHERE = GUARDED + r"""
(async function () {
  var win = new URLSearchParams(location.search).get("win");
  if (location.hostname === "{{SUB_HOST}}") return guarded("sub");
  if (win === "other") return guarded("window");
  var first = await fetch("/__e2e/first-load", {cache: "no-store"}).then(function (r) {
    return r.text();
  });
  if (first !== "first") return;
  await kv.call("open", "korvi_open_window",
                {url: "https://{{WEB_HOST}}/app/lantel?win=other", label: "private-1"});
  await kv.wait("to-sub");
  location.href = "https://{{SUB_HOST}}/app/lantel";
})();
"""


class SigninCommands(SharedSession, Scenario):
    def setUp(self):
        super().setUp()
        self.signin = SigninEndpoints(self.server, self.hosts.web)
        loads = []

        def first_load(_request):
            loads.append(1)
            return Reply(200, "first" if len(loads) == 1 else "again")

        self.server.route(self.hosts.web, "/__e2e/first-load", first_load)

    def test_on_the_own_page(self):
        self.signin.script(TICKET, ticket_reply(TICKET_TEXT))
        self.signin.script(CLIENT_SESSION, client_session_reply(USER, "session-token", REFRESH))
        self.signin.script(LOGOUT, Reply.json({}))
        self.set_script("panel", OWN_PAGE)
        shell = self.launch_shell(env=dict(self.env))

        self.assertEqual(self.outcome_ok("state-before"), {"signed_in": False})
        self.assertEqual(self.outcome_error("mint-without-access"),
                         "invalid args `access` for command `korvi_signin_mint`: "
                         "command korvi_signin_mint missing required key access")
        self.assertIs(self.outcome_ok("mint"), True)
        self.assertEqual(self.outcome_ok("state-after-mint"), {"signed_in": True})
        ticket_calls = self.signin.calls(TICKET)
        self.assertEqual(len(ticket_calls), 1)
        self.assertEqual(ticket_calls[0].headers.get("authorization"), f"Bearer {ACCESS}")
        session_calls = self.signin.calls(CLIENT_SESSION)
        self.assertEqual([c.json() for c in session_calls], [{"ticket": TICKET_TEXT}])
        record = self.stored()
        self.assertEqual((record["user_id"], record["refresh_token"]), (USER, REFRESH))

        self.clear_keyring()
        self.server.signal("share")
        self.assertIs(self.outcome_ok("share"), True)
        self.assertEqual([c.json() for c in self.signin.calls(CLIENT_SESSION)][1:],
                         [{"ticket": PAGE_TICKET}])
        self.assertEqual(len(self.signin.calls(TICKET)), 1, "share mints no ticket")
        self.assertEqual(self.stored()["user_id"], USER)

        self.server.signal("forget")
        self.assertIs(self.outcome_ok("forget"), True)
        self.assertEqual(self.outcome_ok("state-after-forget"), {"signed_in": False})
        self.assertIsNone(self.stored())
        self.assertGreater(self.marker(), 0)
        self.assertEqual([c.json() for c in self.signin.calls(LOGOUT)],
                         [{"everywhere": True, "refreshToken": REFRESH}])

        self.assertEqual(signin_lines(shell.stderr())[:4],
                         ["start: own sign-in (no-record)", "mint: shared record written",
                          "adopt: shared record written", "forget: record removed"])
        self.assert_no_secrets(shell.stderr(), *SECRETS)

    def test_guarded_commands_answer_no_elsewhere(self):
        self.server.alias(self.hosts.sub, "/app/lantel", "web/app/lantel.html")
        self.store(record_text(USER, REFRESH))
        self.signin.script(LOGOUT, Reply.json({}))
        self.set_script("panel", ELSEWHERE)
        # The record stays put (the hand-off's refresh call is not answered) until the
        # unguarded forget.
        shell = self.launch_shell(env=dict(self.env))
        self.assertIsNone(self.outcome_ok("open"))

        for tag in ["window", "sub"]:
            for command in ["state", "mint", "share", "forget_here"]:
                with self.subTest(where=tag, command=command):
                    self.assertEqual(self.outcome_error(f"{tag}:{command}"), "no")
            if tag == "window":
                self.server.signal("to-sub")
        self.assertIsNotNone(self.stored())
        # The sign-out from the other host first: the main window's watcher then takes it
        # back to the start address.
        for tag, answer in [("sub", True), ("window", False)]:
            self.server.signal(f"{tag}-forget")
            with self.subTest(where=tag, command="forget"):
                self.assertIs(self.outcome_ok(f"{tag}:forget"), answer)

        # Nothing but the two sign-outs reached the platform.
        self.assertEqual([r.path for r in self.server.requests(self.hosts.web)
                          if r.path.startswith("/api/")], ["/api/auth/refresh", "/api/auth/logout"])
        self.assertIsNone(self.stored())
        self.assert_no_secrets(shell.stderr(), *SECRETS)
