"""korvi_open_window: opens labelled panel windows on the web host (label filtering, default
label and title, size bounds), raises the window that already has the label, hands every
panel window the built-in start address as window.__KV_PANEL_URL, refuses other addresses;
a window whose label the permission tables do not know can call nothing."""

from harness import Scenario

LONG_LABEL = "abcdefghij" * 6  # 60 allowed characters; the label keeps the first 48

PANEL = r"""
(async function () {
  var win = new URLSearchParams(location.search).get("win");
  var panel = "https://{{WEB_HOST}}/app/lantel?win=";
  function open(name, args) { return kv.call("open:" + name, "korvi_open_window", args); }

  if (win === null) {  // the main window
    await open("game", {url: panel + "game"});
    await open("labelled", {url: panel + "labelled", label: "Game #1 (test)", title: "Labelled",
                            width: 200, height: 200});
    await open("same-label-bad-width", {url: panel + "never", label: "Game1test", width: "x"});
    await open("same-label", {url: panel + "never", label: "Game1test", title: "Other"});
    await open("private", {url: panel + "private", label: "private-1", title: ""});
    await open("main", {url: panel + "never", label: "main"});
    await open("long", {url: panel + "long", label: "LONG", title: "Long", width: 10000,
                        height: 100});
    await open("long-again", {url: panel + "never", label: "LONG".slice(0, 48)});
    await open("http", {url: "http://{{WEB_HOST}}/app/lantel?win=never"});
    await open("foreign", {url: "https://{{FOREIGN_HOST}}/app/lantel?win=never"});
    await open("sub", {url: "https://{{SUB_HOST}}/app/lantel?win=never"});
    await open("relative", {url: "/app/lantel?win=never"});
    await open("no-url", {label: "private-2"});
    await kv.report("main-done", true);
  } else if (win === "game" || win === "labelled") {
    // Labels outside the permission tables: every call is refused.
    var calls = [["korvi_window_ctl", {op: "front"}], ["tts_speak", {text: "hello"}],
                 ["korvi_app_ready", {}], ["plugin:app|version", {}],
                 ["korvi_open_window", {url: panel + "never"}]];
    for (var i = 0; i < calls.length; ++i)
      await kv.call(win + ":" + calls[i][0], calls[i][0], calls[i][1]);
  } else if (win === "private") {
    // An admitted label, but not the main window.
    await kv.call("private:korvi_app_ready", "korvi_app_ready", {});
    await kv.call("private:version", "plugin:app|version", {});
    await kv.call("private:size", "korvi_window_ctl", {op: "size", width: 500, height: 400});
  }
})();
""".replace('"LONG"', '"' + LONG_LABEL + '"')


def refused(command):
    return f"Command {command} not allowed by ACL"


class OpenWindow(Scenario):
    def test_labelled_windows(self):
        web = self.hosts.web
        argument = f"https://{web}/app/lantel?from=argument"
        self.set_script("panel", PANEL)
        self.launch_shell(argument)
        self.assertTrue(self.result("main-done", timeout=60))

        for name in ["game", "labelled", "same-label", "private", "main", "long", "long-again"]:
            with self.subTest(opened=name):
                self.assertIsNone(self.outcome_ok(f"open:{name}"))
        self.assertTrue(self.outcome_error("open:same-label-bad-width").startswith(
            "invalid args `width` for command `korvi_open_window`: "))
        self.assertEqual(self.outcome_error("open:no-url"),
                         "invalid args `url` for command `korvi_open_window`: "
                         "command korvi_open_window missing required key url")
        for name in ["http", "foreign", "sub"]:
            with self.subTest(refused=name):
                self.assertEqual(self.outcome_error(f"open:{name}"),
                                 "korvi_open_window: foreign host refused")
        self.assertEqual(self.outcome_error("open:relative"), "korvi_open_window: bad address")

        # Every further window got the built-in start address, not the command-line one.
        self.result("panel-boot", count=5)
        boots = {b["href"].split("win=")[-1] if "win=" in b["href"] else "main": b
                 for b in self.server.results.values("panel-boot")}
        self.assertEqual(sorted(boots), ["game", "labelled", "long", "main", "private"])
        self.assertEqual(boots["main"]["panelUrl"], argument)
        self.assertTrue(boots["main"]["hasBootLang"])
        for name in ["game", "labelled", "long", "private"]:
            with self.subTest(window=name):
                self.assertEqual(boots[name]["panelUrl"], self.hosts.start_url)
                self.assertFalse(boots[name]["hasBootLang"])
        # Raising an existing label never loads the address it was given.
        self.assertEqual([r.url for r in self.server.requests(web, "/app/lantel")
                          if "win=never" in r.query], [])

        for command in ["korvi_window_ctl", "tts_speak", "korvi_app_ready",
                        "plugin:app|version", "korvi_open_window"]:
            for win in ["game", "labelled"]:
                with self.subTest(window=win, command=command):
                    self.assertEqual(self.outcome_error(f"{win}:{command}"), refused(command))
        self.assertEqual(self.outcome_error("private:korvi_app_ready"),
                         "ready: not the application's own page")
        self.assertEqual(self.outcome_ok("private:version"), "1.0.0")
        self.assertIsNone(self.outcome_ok("private:size"))

        def settled(ws):
            titles = sorted(w.title for w in ws)
            private = [w for w in ws if w.title == ""]
            return (titles == sorted(["Lantel", "کوروی", "Labelled", "", "Long"])
                    and private and (private[0].width, private[0].height) == (500, 400))

        windows = {w.title: w for w in self.windows(settled, what="the five panel windows")}
        self.assertEqual((windows["Labelled"].width, windows["Labelled"].height), (480, 360))
        self.assertEqual((windows["Long"].width, windows["Long"].height), (7680, 360))
        self.assertEqual((windows["کوروی"].width, windows["کوروی"].height), (1280, 800))
