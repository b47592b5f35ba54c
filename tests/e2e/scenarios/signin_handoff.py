"""Start-up hand-off of the shared sign-in: with a stored session the main window opens on
the platform's session hand-off address (rotated refresh token in the keyring, device lock
gone before the window loads), the page still gets the start address as
window.__KV_PANEL_URL; every way it cannot be done logs its one line and opens the start
address; with the switch off nothing of the shared sign-in runs."""

from harness import Reply, Scenario
from shared_session import REACTION, SharedSession, record_text, signin_lines
from signin_endpoints import (REFRESH, SESSION, TICKET, SigninEndpoints, refresh_reply,
                              refused, ticket_reply, unavailable)

USER = "user-e2e-77"
STORED_REFRESH = "stored-refresh-e2e-0123456789"
ROTATED_REFRESH = "rotated-refresh-e2e-0123456789"
ACCESS = "access-e2e-from-refresh"
TICKET_TEXT = "ticket-e2e-" + "t" * 24

SECRETS = (USER, STORED_REFRESH, ROTATED_REFRESH, ACCESS, TICKET_TEXT)

# Reports what the main window's page was given and what it holds, on every page it loads.
PANEL = r"""
kv.report("panel-seen", {href: location.href, panelUrl: window.__KV_PANEL_URL});
"""


class SigninHandoff(SharedSession, Scenario):
    def setUp(self):
        super().setUp()
        self.signin = SigninEndpoints(self.server, self.hosts.web)
        self.set_script("panel", PANEL)

    def test_stored_session_opens_the_hand_off_address(self):
        web = self.hosts.web
        start = f"https://{web}/app/lantel/settings?tab=2"
        self.server.alias(web, "/app/lantel/settings", "web/app/lantel.html")
        self.store(record_text(USER, STORED_REFRESH, 5))
        self.signin.script(REFRESH, refresh_reply(ACCESS, ROTATED_REFRESH))
        self.signin.script(TICKET, ticket_reply(TICKET_TEXT))

        # The hand-off page, as the platform serves it: notes whether the device lock was
        # still there when the window asked for it, tells what the page sees, moves on.
        lock_seen = []

        def session(request):
            lock_seen.append(self.lock_path().exists())
            return Reply(200, """<!doctype html><meta charset="utf-8">
<script src="/__harness.js"></script>
<script>
  var params = new URLSearchParams(location.search);
  kv.report("sso-session", {ticket: params.get("ticket"), next: params.get("next"),
                            href: location.href, panelUrl: window.__KV_PANEL_URL})
    .then(function () { location.replace(params.get("next")); });
</script>""", content_type="text/html; charset=utf-8")
        self.server.route(web, SESSION, session)

        shell = self.launch_shell(start)
        seen = self.result("sso-session")
        self.assertEqual(seen["ticket"], TICKET_TEXT)
        self.assertEqual(seen["next"], "/app/lantel/settings?tab=2")
        self.assertTrue(seen["href"].startswith(f"https://{web}{SESSION}?ticket="), seen)
        self.assertEqual(seen["panelUrl"], start)
        self.assertEqual(lock_seen, [False])

        # The hand-off page moves on to the start address's page.
        after = self.result("panel-seen")
        self.assertEqual(after, {"href": start, "panelUrl": start})

        refresh_calls = self.signin.calls(REFRESH)
        self.assertEqual(len(refresh_calls), 1)
        self.assertEqual(refresh_calls[0].json(), {"refreshToken": STORED_REFRESH})
        ticket_calls = self.signin.calls(TICKET)
        self.assertEqual(len(ticket_calls), 1)
        self.assertEqual(ticket_calls[0].headers.get("authorization"), f"Bearer {ACCESS}")
        record = self.stored()
        self.assertEqual((record["user_id"], record["refresh_token"]), (USER, ROTATED_REFRESH))
        self.assertGreater(record["updated_at"], 5)

        shell.wait_output("ticket hand-off", stream="stderr")
        self.assertEqual(signin_lines(shell.stderr()),
                         ["start: shared session \u2192 ticket hand-off"])
        self.assert_no_secrets(shell.stderr(), *SECRETS)

    def test_every_failed_hand_off_logs_its_word_and_opens_the_start_address(self):
        start = self.hosts.start_url
        cases = [
            # name, record stored, refresh reply, ticket reply, word, the log line's detail,
            # record afterwards
            ("no record", False, None, None, "no-record", "", None),
            ("refresh 401", True, refused(401), None, "refused", "HTTP status 401", None),
            ("refresh 500", True, unavailable(500), None, "offline", "HTTP status 500",
             STORED_REFRESH),
            ("10-character refresh token", True, refresh_reply(ACCESS, "0123456789"), None,
             "no-vault", "the refreshed session breaks the record rules", STORED_REFRESH),
            ("ticket 403", True, refresh_reply(ACCESS, ROTATED_REFRESH), refused(403),
             "refused", "HTTP status 403", None),
            ("lock held by another application", True, None, None, "busy", "", STORED_REFRESH),
        ]
        for name, has_record, refresh, ticket, word, detail, afterwards in cases:
            with self.subTest(name):
                self.server.reset()
                self.set_script("panel", PANEL)
                self.signin = SigninEndpoints(self.server, self.hosts.web)
                self.clear_keyring()
                if has_record:
                    self.store(record_text(USER, STORED_REFRESH, 5))
                if refresh is not None:
                    self.signin.script(REFRESH, refresh)
                if ticket is not None:
                    self.signin.script(TICKET, ticket)
                if word == "busy":
                    self.hold_lock()

                shell = self.launch_shell()
                self.assertEqual(self.result("panel-seen"), {"href": start, "panelUrl": start})
                shell.wait_output(r"start: own sign-in", stream="stderr")
                tail = f" ({detail})" if detail else ""
                self.assertEqual(signin_lines(shell.stderr()),
                                 [f"start: own sign-in ({word}){tail}"])
                self.assert_no_secrets(shell.stderr(), *SECRETS)
                self.assertEqual(len(self.signin.calls(REFRESH)), int(refresh is not None))
                self.assertEqual(len(self.signin.calls(TICKET)), int(ticket is not None))
                self.assertEqual(self.signin.calls(SESSION), [])
                record = self.stored()
                self.assertEqual(record and record["refresh_token"], afterwards)
                shell.stop()
                if word == "busy":
                    self.lock_path().unlink()

    def test_switch_off_runs_no_shared_sign_in(self):
        self.store(record_text(USER, STORED_REFRESH, 5))
        self.set_script("panel", PANEL + r"""
(async function () {
  await kv.wait("look-again");
  kv.report("panel-later", {href: location.href, cookie: document.cookie});
})();
document.cookie = "kv-e2e=kept; path=/; max-age=3600; secure; samesite=lax";
""")
        shell = self.launch_shell(KORVI_SHARED_SIGNIN="0")
        start = self.hosts.start_url
        self.assertEqual(self.result("panel-seen"), {"href": start, "panelUrl": start})
        shell.wait_output(r"start: off", stream="stderr")

        # A sign-out elsewhere meets no watcher and no focus listener here.
        before = self.marker()
        self.sign_out_elsewhere()
        self.assertGreater(self.marker(), before)
        try:
            shell.wait_output(REACTION, timeout=5, stream="stderr")
            self.fail("a sign-out reaction ran with shared sign-in off")
        except TimeoutError:
            pass
        self.server.signal("look-again")
        later = self.result("panel-later")
        self.assertEqual(later, {"href": start, "cookie": "kv-e2e=kept"})
        self.assertEqual(signin_lines(shell.stderr()), ["start: off"])
        self.assertFalse(self.signin_dir.joinpath("device.lock").exists())
        self.assertEqual([r.path for r in self.server.requests(self.hosts.web)
                          if r.path.startswith("/api/")], ["/api/auth/logout"])
