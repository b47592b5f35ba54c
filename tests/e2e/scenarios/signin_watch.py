"""Signed out elsewhere: another process signs out everywhere while the shell runs, and the
shell reacts exactly once (one log line, the page's cookies gone, the main window back on
its start address); the page's own korvi_signin_forget_here signs this window out at once
(built-in start address) without a second reaction, while korvi_signin_forget from the page
is met by the watcher like any other sign-out."""

import time

from harness import Reply, Scenario
from shared_session import REACTION, SharedSession, record_text, signin_lines
from signin_endpoints import LOGOUT, SigninEndpoints

USER = "user-e2e-watch"
REFRESH = "refresh-e2e-watch-0123456789"

# Every load of the main window reports its address and cookies, then sets a cookie; the
# first load (by the server's count) then runs ACTION.
PANEL = r"""
(async function () {
  kv.report("load", {href: location.href, cookie: document.cookie});
  document.cookie = "kv-e2e=1; path=/; max-age=3600; secure; samesite=lax";
  var first = await fetch("/__e2e/first-load", {cache: "no-store"}).then(function (r) {
    return r.text();
  });
  if (first !== "first") return;
  kv.report("cookie-set", document.cookie);
  ACTION
})();
"""

# Long enough for two more checks of the watcher (every 1.5 s) after a reaction.
QUIET = 4.0


class SigninWatch(SharedSession, Scenario):
    def setUp(self):
        super().setUp()
        self.signin = SigninEndpoints(self.server, self.hosts.web)
        self.signin.script(LOGOUT, Reply.json({}))
        loads = []

        def first_load(_request):
            loads.append(1)
            return Reply(200, "first" if len(loads) == 1 else "again")

        self.server.route(self.hosts.web, "/__e2e/first-load", first_load)
        # A start address other than the built-in one, to tell the two apart.
        self.start = f"https://{self.hosts.web}/app/lantel?from=argument"

    def start_shell(self, action: str = ""):
        self.set_script("panel", PANEL.replace("ACTION", action))
        shell = self.launch_shell(self.start, env=dict(self.env))
        self.assertEqual(self.result("load"), {"href": self.start, "cookie": ""})
        self.assertEqual(self.result("cookie-set"), "kv-e2e=1")
        return shell

    def reactions(self, shell) -> int:
        return signin_lines(shell.stderr()).count(REACTION)

    def test_sign_out_in_another_process_is_met_once(self):
        shell = self.start_shell()
        self.store(record_text(USER, REFRESH))
        before = self.marker()
        self.sign_out_elsewhere()
        self.assertGreater(self.marker(), before)

        shell.wait_output(REACTION, timeout=10, stream="stderr")
        # Back on the start address, with the cookie gone.
        self.assertEqual(self.result("load", count=2), {"href": self.start, "cookie": ""})
        time.sleep(QUIET)
        self.assertEqual(self.reactions(shell), 1)
        self.assertEqual(len(self.server.results.values("load")), 2)
        self.assertEqual(signin_lines(shell.stderr()), ["start: own sign-in (no-record)", REACTION])
        self.assertIsNone(self.stored())
        self.assert_no_secrets(shell.stderr(), USER, REFRESH)

    def test_forget_here_signs_this_window_out_without_a_second_reaction(self):
        shell = self.start_shell(
            'await kv.wait("forget"); await kv.call("forget-here", "korvi_signin_forget_here", {});')
        self.store(record_text(USER, REFRESH))
        before = self.marker()
        self.server.signal("forget")
        # The command navigates the calling window itself, so its answer (true) races the
        # navigation: the page either gets it or sees its call torn down with the old page.
        outcome = self.result("forget-here")
        self.assertIn(outcome, [{"ok": True, "value": True}, {"ok": False, "error": "Load failed"}])
        self.assertGreater(self.marker(), before)
        self.assertIsNone(self.stored())
        self.assertEqual(len(self.signin.calls(LOGOUT)), 1)

        # The built-in start address this time, with the cookie gone.
        self.assertEqual(self.result("load", count=2),
                         {"href": self.hosts.start_url, "cookie": ""})
        time.sleep(QUIET)
        self.assertEqual(self.reactions(shell), 0)
        self.assertEqual(signin_lines(shell.stderr()),
                         ["start: own sign-in (no-record)", "forget: record removed",
                          "forget: this app clears its cookies now"])
        self.assert_no_secrets(shell.stderr(), USER, REFRESH)

    def test_forget_from_the_page_is_met_by_the_watcher(self):
        shell = self.start_shell('await kv.call("forget", "korvi_signin_forget", {});')
        self.assertFalse(self.outcome_ok("forget"))
        self.assertGreater(self.marker(), 0)
        shell.wait_output(REACTION, timeout=10, stream="stderr")
        self.assertEqual(self.result("load", count=2), {"href": self.start, "cookie": ""})
        time.sleep(QUIET)
        self.assertEqual(self.reactions(shell), 1)
