"""The main window: opens maximised on the built-in start address, or on a first argument
that is an https address on the web host (kept exactly as typed), and gives the page
window.__KV_PANEL_URL and window.__KV_BOOT_LANG before the page's own first script."""

from harness import Scenario


class StartupAddress(Scenario):
    def main_window(self, title="Lantel"):
        windows = self.windows(lambda ws: any(w.title == title for w in ws),
                               what=f"a window titled {title!r}")
        self.assertEqual(len(windows), 1, windows)
        return windows[0]

    def test_opens_maximised_on_the_start_address_with_the_globals_in_place(self):
        shell = self.launch_shell()
        boot = self.result("panel-boot")
        self.assertEqual(boot["href"], self.hosts.start_url)
        self.assertTrue(boot["hasPanelUrl"])
        self.assertEqual(boot["panelUrl"], self.hosts.start_url)
        self.assertTrue(boot["hasBootLang"])
        self.assertEqual(boot["bootLang"], "")  # C.UTF-8 names no two-letter language
        self.assertTrue(boot["hasPageApi"])

        window = self.main_window()
        self.assertTrue(window.maximized, window.state)
        self.assertTrue(shell.running())

    def test_first_argument_rule(self):
        web = self.hosts.web
        self.server.alias(web, "/app/lantel/other", "web/app/lantel.html")
        cases = [
            # argument, address the window opens, expected window.__KV_PANEL_URL
            (f"https://{web}/app/lantel/other?x=1#top",
             f"https://{web}/app/lantel/other?x=1#top", None),
            (f"https://{web.upper()}:8443/app/lantel?case=caps",
             f"https://{web}:8443/app/lantel?case=caps", None),
            (f"http://{web}/app/lantel?case=http", self.hosts.start_url, self.hosts.start_url),
            (f"https://{self.hosts.sub}/app/lantel", self.hosts.start_url, self.hosts.start_url),
            (f"https://{self.hosts.foreign}/app/lantel", self.hosts.start_url,
             self.hosts.start_url),
            ("lantel", self.hosts.start_url, self.hosts.start_url),
        ]
        for argument, opened, panel_url in cases:
            with self.subTest(argument=argument):
                self.server.results.clear()
                shell = self.launch_shell(argument)
                boot = self.result("panel-boot")
                self.assertEqual(boot["href"], opened)
                # An accepted argument is handed on exactly as it was typed.
                self.assertEqual(boot["panelUrl"], panel_url or argument)
                shell.stop()

    def test_a_scheme_in_capitals_or_a_leading_blank_opens_the_address_with_its_policy(self):
        # The start-address rule accepts these forms; the window opens the address itself
        # (not the empty stub page) and the start host's permission policy is in place.
        web = self.hosts.web
        self.set_script("panel", f'location.href = "https://{web}/geo.html" + location.search;')
        self.set_script("geo", 'askLocation("geo:" + new URLSearchParams(location.search)'
                               '.get("case"));')
        for argument, case in [(f"HTTPS://{web}/app/lantel?case=upper", "upper"),
                               (f"Https://{web}/app/lantel?case=mixed", "mixed"),
                               (f" https://{web}/app/lantel?case=blank", "blank")]:
            with self.subTest(argument=argument):
                self.server.results.clear()
                shell = self.launch_shell(argument)
                boot = self.result("panel-boot")
                self.assertEqual(boot["href"], f"https://{web}/app/lantel?case={case}")
                self.assertEqual(boot["panelUrl"], argument)
                self.assertTrue(boot["hasPageApi"])
                outcome = self.result(f"geo:{case}")
                self.assertTrue(outcome["allowed"], outcome)
                shell.stop()

    def test_only_the_first_argument_counts(self):
        shell = self.launch_shell("first-word", f"https://{self.hosts.web}/app/lantel?case=second")
        boot = self.result("panel-boot")
        self.assertEqual(boot["href"], self.hosts.start_url)
        self.assertTrue(shell.running())
