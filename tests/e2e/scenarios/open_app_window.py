"""korvi_open_app_window: starts a second shell process whose main window opens on the given
panel address; that process is a shell of its own (its page is its own page) and outlives
the first. Other addresses are refused with the command's bare texts."""

from harness import Scenario
import os

from processes import command_line, executable, group_members

PANEL = r"""
(async function () {
  var inst = new URLSearchParams(location.search).get("inst");
  function open(name, args) { return kv.call("app:" + name, "korvi_open_app_window", args); }
  if (inst === null) {
    await open("http", {url: "http://{{WEB_HOST}}/app/lantel?inst=never"});
    await open("foreign", {url: "https://{{FOREIGN_HOST}}/app/lantel?inst=never"});
    await open("bad", {url: "not an address"});
    await open("no-url", {});
    await open("second", {url: "https://{{WEB_HOST}}/app/lantel?inst=second"});
    await kv.wait("close-first");
    await kv.call("first:close", "korvi_window_ctl", {op: "close"});
  } else {
    await kv.call(inst + ":ready", "korvi_app_ready", {});
    await kv.wait("first-gone");
    await kv.call(inst + ":ready-after", "korvi_app_ready", {});
  }
})();
"""


class OpenAppWindow(Scenario):
    def test_second_shell_process(self):
        self.set_script("panel", PANEL)
        first = self.launch_shell()

        for name in ["http", "foreign"]:
            with self.subTest(refused=name):
                self.assertEqual(self.outcome_error(f"app:{name}"), "foreign host refused")
        self.assertEqual(self.outcome_error("app:bad"), "bad address")
        self.assertTrue(self.outcome_error("app:no-url").startswith(
            "invalid args `url` for command `korvi_open_app_window`: "))
        self.assertIsNone(self.outcome_ok("app:second"))

        second_url = f"https://{self.hosts.web}/app/lantel?inst=second"
        boots = self.server.results.values("panel-boot")
        second_boot = self.result("panel-boot", count=2)
        self.assertEqual(second_boot["href"], second_url, boots)
        self.assertEqual(second_boot["panelUrl"], second_url)
        self.assertTrue(second_boot["hasBootLang"])  # it is that process's main window
        self.assertIsNone(self.outcome_ok("second:ready"))

        shell_exe = os.path.realpath(first.argv[0])
        shells = [pid for pid in group_members(first.pid) if executable(pid) == shell_exe]
        self.assertEqual(len(shells), 2, shells)
        self.assertIn(second_url, command_line(max(shells)))
        self.windows(lambda ws: [w.title for w in ws] == ["Lantel", "Lantel"],
                     what="two main windows")

        # The first shell closes its window and ends; the second goes on.
        self.server.signal("close-first")
        self.assertEqual(first.wait_exit(30), 0)
        self.server.signal("first-gone")
        self.assertIsNone(self.outcome_ok("second:ready-after"))
