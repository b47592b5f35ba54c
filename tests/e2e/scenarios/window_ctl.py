"""korvi_window_ctl: sizes with their defaults and bounds (in a further panel window, which
has no minimum size, and in the main window, whose 480 x 360 minimum wins), frame on and
off, maximise, fullscreen and raise, the unknown-operation and argument failures, and close,
which ends the shell when it closes its last window."""

from harness import Scenario

PANEL = r"""
(async function () {
  async function size(name, args, width, height) {
    var outcome = await kv.invoke("korvi_window_ctl", Object.assign({op: "size"}, args));
    await kv.until(function () { return innerWidth === width && innerHeight === height; }, 10000);
    outcome.size = [innerWidth, innerHeight];
    await kv.report(name, outcome);
  }
  var win = new URLSearchParams(location.search).get("win");
  if (win === "sized") {
    await size("sized:narrow", {width: 100}, 320, 800);
    await size("sized:tall", {height: 10000}, 1280, 4320);
    await size("sized:defaults", {width: null}, 1280, 800);
    await size("sized:given", {width: 1000, height: 700}, 1000, 700);
    await size("sized:small", {width: 10, height: 10}, 320, 240);
    await kv.invoke("korvi_window_ctl", {op: "close"});  // no answer: the page goes with it
    return;
  }

  await kv.call("open-sized", "korvi_open_window",
                {url: "https://{{WEB_HOST}}/app/lantel?win=sized", label: "private-sized"});
  await kv.wait("sized-closed");
  await size("main:narrow", {width: 100, height: 100}, 480, 360);
  await size("main:defaults", {}, 1280, 800);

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

    def assert_sizes(self, cases):
        for name, size in cases:
            with self.subTest(name):
                self.assertEqual(self.result(name), {"ok": True, "value": None, "size": size})

    def test_window_operations(self):
        self.set_script("panel", PANEL)
        shell = self.launch_shell()

        self.assertIsNone(self.outcome_ok("open-sized"))
        self.assert_sizes([("sized:narrow", [320, 800]), ("sized:tall", [1280, 4320]),
                           ("sized:defaults", [1280, 800]), ("sized:given", [1000, 700]),
                           ("sized:small", [320, 240])])
        self.main_window(what="only the main window, after the sized one closed")
        self.assertTrue(shell.running())  # closing a further window leaves the shell up
        self.server.signal("sized-closed")
        self.assert_sizes([("main:narrow", [480, 360]), ("main:defaults", [1280, 800])])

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
        self.assertEqual((window.width, window.height), (1280, 800))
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
