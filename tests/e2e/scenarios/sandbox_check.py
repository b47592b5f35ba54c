"""The sandbox itself, proved with the bare WebKitGTK window: the test hosts resolve to the
test server, WebKit (GnuTLS) and curl (OpenSSL) trust the test CA and still reject a name the
certificate does not cover, pages report back, and the keyring answers on the session bus."""

import subprocess

from harness import Scenario


class SandboxCheck(Scenario):
    needs_shell = False

    def test_bare_window_loads_the_panel_over_tls_and_reports(self):
        bare = self.launch_bare(self.hosts.start_url)
        bare.wait_output(r"^bare-window: load (finished|failed) ")
        self.assertIn(f"bare-window: load finished {self.hosts.start_url}", bare.stdout())

        boot = self.result("panel-boot")
        self.assertEqual(boot["href"], self.hosts.start_url)
        self.assertFalse(boot["hasPanelUrl"])  # nothing injects globals into a bare view
        seen = self.server.requests(self.hosts.web, "/app/lantel")
        self.assertEqual([(r.scheme, r.port) for r in seen], [("https", 443)])

    def test_every_listener_and_host_loads_and_a_name_outside_the_certificate_fails(self):
        cases = [
            (f"https://{self.hosts.foreign}/frame.html", "finished"),
            (f"https://{self.hosts.deep}/frame.html", "finished"),
            (f"http://{self.hosts.web}/frame.html", "finished"),
            (f"https://{self.hosts.web}:8443/frame.html", "finished"),
            ("https://localhost/frame.html", "failed"),
        ]
        for url, expected in cases:
            with self.subTest(url=url):
                bare = self.launch_bare(url)
                line = bare.wait_output(r"^bare-window: load (finished|failed) .*$").group(0)
                self.assertIn(f"load {expected} ", line)
                bare.stop()

    def test_curl_trusts_the_test_ca_and_the_keyring_answers(self):
        self.server.page(self.hosts.web, "/curl", "seen by curl")
        done = subprocess.run(["curl", "-sS", "--fail", f"https://{self.hosts.web}/curl"],
                              capture_output=True, text=True, timeout=30)
        self.assertEqual((done.returncode, done.stdout), (0, "seen by curl"), done.stderr)

        env = self.environment()
        subprocess.run(["secret-tool", "store", "--label=e2e", "service", "korvi-e2e"],
                       input="sandbox-secret", text=True, env=env, check=True, timeout=30)
        lookup = subprocess.run(["secret-tool", "lookup", "service", "korvi-e2e"],
                                capture_output=True, text=True, env=env, timeout=30)
        self.assertEqual(lookup.stdout, "sandbox-secret")
