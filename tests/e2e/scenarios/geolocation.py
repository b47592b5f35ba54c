"""The main window's permission policy: a location request from a page on the start host is
allowed without asking; the same request from a page on any other host, a sub-domain of the
platform included, is refused."""

from harness import Scenario


class Geolocation(Scenario):
    def test_location_allowed_on_the_start_host_only(self):
        order = [self.hosts.web, self.hosts.sub, self.hosts.foreign]
        self.set_script("panel", f'location.href = "https://{self.hosts.web}/geo.html";')
        self.set_script("geo", f"""
            var order = {order!r};
            askLocation("geo:" + location.hostname).then(function () {{
              var next = order[order.indexOf(location.hostname) + 1];
              if (next) location.href = "https://" + next + "/geo.html";
            }});""")
        self.launch_shell()

        for host, allowed in [(self.hosts.web, True), (self.hosts.sub, False),
                              (self.hosts.foreign, False)]:
            with self.subTest(host=host):
                outcome = self.result(f"geo:{host}")
                self.assertEqual(outcome["allowed"], allowed, outcome)
