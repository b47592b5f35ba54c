"""korvi_window_ctl from the main window on the web host: sizes with their defaults and
bounds, frame on and off, maximise, fullscreen and raise, the unknown-operation and argument
failures, and close, which ends the shell when it closes its last window."""

from harness import Scenario

PANEL = r"""
(async function () {
  async function size(name, args, width, height) {
    var outcome = await kv.invoke("korvi_window_ctl", Object.assign({op: "size"}, args));
    await kv.until(function () { return innerWidth === width && innerHeight === height; }, 10000);
    outcome.size = [innerWidth, innerHeight];
    await kv.report(name, outcome);
  }
  await size("size:narrow", {width: 100}, 320, 800);
  await size("size:tall", {height: 10000}, 1280, 4320);
  await size("size:defaults", {width: null}, 1280, 800);
  await size("size:given", {width: 1000, height: 700}, 1000, 700);
  await size("size:small", {width: 10, height: 10}, 320, 240);

  var unknown = ["Size", "frame", "maximise", "", "close "];
  for (var i = 0; i < unknown.length; ++i)
    await kv.call("unknown:" + unknown[i], "korvi_window_ctl", {op: unknown[i]});
  await kv.call("no-op", "korvi_window_ctl", {});
  await kv.call("close-with-bad-width", "korvi_window_ctl", {op: "close", width: "wide"});

  await kv.call("frameless", "korvi_window_ctl", {op: "frameless"});
  await kv.wait("frameless-seen");
  await kv.call("framed", "korvi_window_ctl", {op: "framed"});
  await kv.wait("framed-seen");
  await kv.call("maximize", "korvi_window_ctl", {op: "maximize"});
  await kv.call("fullscreen", "korvi_window_ctl", {op: "fullscreen"});
  await kv.call("front", "korvi_window_ctl", {op: "front"});
  await kv.wait("close");
  await kv.call("close", "korvi_window_ctl", {op: "close"});
})();
"""


class WindowCtl(Scenario):
    def main_window(self, predicate=lambda w: True, what="the main window"):
        return self.windows(lambda ws: len(ws) == 1 and predicate(ws[0]), what=what)[0]

    def test_window_operations_from_the_own_page(self):
        self.set_script("panel", PANEL)
        shell = self.launch_shell()

        for name, size in [("size:narrow", [320, 800]), ("size:tall", [1280, 4320]),
                           ("size:defaults", [1280, 800]), ("size:given", [1000, 700]),
                           ("size:small", [320, 240])]:
            with self.subTest(name):
                outcome = self.result(name)
                self.assertEqual(outcome, {"ok": True, "value": None, "size": size})

        for op in ["Size", "frame", "maximise", "", "close "]:
            with self.subTest(op=op):
                self.assertEqual(self.outcome_error(f"unknown:{op}"),
                                 "korvi_window_ctl: unknown op")
        self.assertEqual(
            self.outcome_error("no-op"),
            "invalid args `op` for command `korvi_window_ctl`: "
            "command korvi_window_ctl missing required key op")
        # Every argument is read before the operation: a bad width fails even "close".
        self.assertTrue(self.outcome_error("close-with-bad-width").startswith(
            "invalid args `width` for command `korvi_window_ctl`: "))

        self.assertIsNone(self.outcome_ok("frameless"))
        window = self.main_window(lambda w: not w.decorated, "a frameless main window")
        self.assertEqual((window.width, window.height), (320, 240))
        self.server.signal("frameless-seen")
        self.assertIsNone(self.outcome_ok("framed"))
        self.main_window(lambda w: w.decorated, "a framed main window")
        self.server.signal("framed-seen")

        for op in ["maximize", "fullscreen", "front"]:
            with self.subTest(op=op):
                self.assertIsNone(self.outcome_ok(op))
        self.screenshot("before-close")

        # Closing the only window ends the event loop; the process exits with 0.
        self.server.signal("close")
        self.assertEqual(shell.wait_exit(30), 0)
