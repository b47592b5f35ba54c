"""The release binary's command-line sign-in modes against the sandbox's keyring and the
platform's sign-in API on the test server: --korvi-signin-state tells whether the shared
record is stored; --korvi-signout calls the platform's logout with the stored refresh token,
deletes the record and raises the sign-out marker, also when there is no record; with the
keyring out of reach it fails with exit code 2."""

import time

from harness import Reply, Scenario
from shared_session import SharedSession, record_text
from signin_endpoints import LOGOUT, SigninEndpoints, unavailable

REFRESH_TOKEN = "rt-0123456789abcdef.XYZ~_"


def a_record() -> str:
    return record_text("user-42", REFRESH_TOKEN)


class SigninCli(SharedSession, Scenario):
    def setUp(self):
        super().setUp()
        self.signin = SigninEndpoints(self.server, self.hosts.web)

    def run_shell(self, *args: str, **env_extra):
        shell = self.launch_shell(*args, env=dict(self.env, **env_extra))
        code = shell.wait_exit(60)
        return code, shell.stdout(), shell.stderr()

    def test_state_mode(self):
        rows = [
            # stored secret, line
            (None, "shared sign-in: signed out\n"),
            (a_record(), "shared sign-in: signed in\n"),
            # A damaged entry reads as no entry.
            ('{"v":1,"user_id":"user-42"}', "shared sign-in: signed out\n"),
        ]
        for secret, line in rows:
            with self.subTest(secret=secret):
                self.clear_keyring()
                if secret is not None:
                    self.store(secret)
                code, out, err = self.run_shell("--korvi-signin-state")
                self.assertEqual((code, out, err), (0, line, ""))
                self.assertEqual(self.stored_text(), secret)
        self.assertFalse(self.signin_dir.exists(), "the state mode writes nothing")
        self.assertEqual(self.server.requests(), [])

    def test_sign_out_with_a_record_logs_out_everywhere(self):
        future = int(time.time() * 1000) + 3_600_000
        rows = [
            # logout reply, marker before
            (Reply.json({}), 1000),
            # The platform out of reach does not stop the sign-out.
            (unavailable(), None),
            # A marker ahead of the clock still grows.
            (Reply.json({}), future),
        ]
        for reply, before in rows:
            with self.subTest(logout=reply.status, marker=before):
                self.server.reset()
                self.signin = SigninEndpoints(self.server, self.hosts.web)
                self.signin.script(LOGOUT, reply)
                if before is not None:
                    self.set_marker(before)
                before = self.marker()
                self.store(a_record())

                code, out, err = self.run_shell("--korvi-signout")
                self.assertEqual((code, out, err),
                                 (0, "shared sign-in: signed out (record removed)\n", ""))
                calls = self.signin.calls(LOGOUT)
                self.assertEqual(len(calls), 1)
                self.assertEqual(calls[0].method, "POST")
                self.assertEqual(calls[0].headers.get("content-type"), "application/json")
                self.assertEqual(calls[0].body.decode(),
                                 f'{{"everywhere":true,"refreshToken":"{REFRESH_TOKEN}"}}')
                self.assertIsNone(self.stored_text())
                self.assertGreater(self.marker(), before)
                self.assertFalse(self.lock_path().exists())

    def test_sign_out_without_a_record_only_raises_the_marker(self):
        rows = [
            # stored secret, marker before
            (None, None),
            (None, 5000),
            # An entry that breaks the record rules: no logout for it, but it is deleted.
            ('{"v":2,"user_id":"user-42","refresh_token":"' + REFRESH_TOKEN + '"}', None),
        ]
        for secret, before in rows:
            with self.subTest(secret=secret, marker=before):
                self.clear_keyring()
                if secret is not None:
                    self.store(secret)
                if before is not None:
                    self.set_marker(before)
                before = self.marker()
                code, out, err = self.run_shell("--korvi-signout")
                self.assertEqual((code, out, err),
                                 (0, "shared sign-in: signed out (no record)\n", ""))
                self.assertIsNone(self.stored_text())
                self.assertGreater(self.marker(), before)
        self.assertEqual(self.server.requests(), [])

    def test_sign_out_with_the_keyring_out_of_reach_fails(self):
        record = a_record()
        self.store(record)
        self.set_marker(1000)
        code, out, err = self.run_shell(
            "--korvi-signout", DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.home}/no-bus")
        self.assertEqual((code, out, err), (2, "", "shared sign-in: sign-out failed (no-vault)\n"))
        self.assertEqual(self.server.requests(), [])
        self.assertEqual(self.marker(), 1000)
        self.assertEqual(self.stored_text(), record)
