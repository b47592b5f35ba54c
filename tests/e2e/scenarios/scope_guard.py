"""The launcher scope guard: a main window that lands on the web host's launcher page "/"
is sent back to the panel, at most three times in a row within 15 s; the fourth landing
stays."""

from harness import Scenario


class ScopeGuard(Scenario):
    def test_landing_on_the_launcher_bounces_back_three_times_then_stays(self):
        # The panel sends the window to the launcher page every time it loads.
        self.set_script("panel", 'location.href = "/";')
        self.launch_shell()

        # The guard sends a bounced page on before the page's own scripts run, so only
        # the landing that stays reports.
        stayed = self.result("root-stayed")
        self.assertEqual(stayed["href"], f"https://{self.hosts.web}/")
        self.assertRegex(stayed["bounce"], r'^\{"n":3,"t":\d+(\.\d+)?\}$')

        web = self.hosts.web
        self.assertEqual(len(self.server.requests(web, "/")), 4)
        self.assertEqual(len(self.server.requests(web, "/app/lantel")), 4)
        panels = self.server.results.values("panel-boot")
        self.assertTrue(all(p["href"] == self.hosts.start_url for p in panels), panels)

    def test_a_launcher_address_with_a_keep_key_is_left_alone(self):
        self.set_script("panel", 'location.href = "/?next=/app/lantel";')
        self.launch_shell()
        stayed = self.result("root-stayed")
        self.assertEqual(stayed["landing"], 1)
        self.assertIsNone(stayed["bounce"])
        self.assertEqual(len(self.server.requests(self.hosts.web, "/app/lantel")), 1)
