"""The framework's core commands of the app, window, webview and path areas, called by the
page through the page API and checked against what the test sees itself: the window's
geometry, frame, title and state on the X display under a real window manager (openbox),
the monitor Xvfb offers, the pointer placed with xdotool, maximise toggling, the `label` rule
across two windows; the path commands against Node's path.posix; the numbered folders under
a controlled environment, with and without XDG_RUNTIME_DIR; the package marker."""

import json
import os
import shutil
import subprocess
from pathlib import Path

import x11
from harness import Scenario

W, V, A, P = "plugin:window|", "plugin:webview|", "plugin:app|", "plugin:path|"

# Queries that take no argument but the optional label; asked of the main window.
WINDOW_QUERIES = [
    "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
    "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
    "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible",
    "is_enabled", "is_always_on_top", "title", "current_monitor", "primary_monitor",
    "available_monitors", "cursor_position", "theme",
]
WEBVIEW_QUERIES = ["webview_position", "webview_size"]

# [name, command, arguments], answered as kv.invoke outcomes ({ok, value} / {ok, error}).
CALLS = [
    ["get_all_windows", W + "get_all_windows", {}],
    ["get_all_webviews", V + "get_all_webviews", {}],
    ["point:inside", W + "monitor_from_point", {"x": 1919, "y": 0}],
    ["point:outside", W + "monitor_from_point", {"x": 1920, "y": 5}],
    ["point:no-y", W + "monitor_from_point", {"x": 10}],
    ["activity_name", W + "activity_name", {}],
    ["scene_identifier", W + "scene_identifier", {}],
    ["title:unknown-label", W + "title", {"label": "nowhere"}],
    ["title:bad-label", W + "title", {"label": 5}],
    ["devtools", V + "internal_toggle_devtools", {}],
    ["tray", "plugin:tray|new", {}],
    ["bundle_type", A + "bundle_type", {}],
    ["supports_multiple_windows", A + "supports_multiple_windows", {}],
    ["register_listener", A + "register_listener", {"event": "ready", "handler": 3}],
    ["remove_listener", A + "remove_listener", {"event": "ready", "handler": 3}],
    ["register_listener:no-event", A + "register_listener", {"handler": 3}],
]

WINDOW_PANEL = r"""
(async function () {
  var WINDOW_QUERIES = %(window)s, WEBVIEW_QUERIES = %(webview)s, CALLS = %(calls)s;
  var win = new URLSearchParams(location.search).get("win");
  async function ask(command, args) { return kv.invoke(command, args || {}); }
  async function snapshot(args) {
    var out = {page: [innerWidth, innerHeight]};
    for (var i = 0; i < WINDOW_QUERIES.length; ++i)
      out[WINDOW_QUERIES[i]] = await ask("plugin:window|" + WINDOW_QUERIES[i], args);
    for (var j = 0; j < WEBVIEW_QUERIES.length; ++j)
      out[WEBVIEW_QUERIES[j]] = await ask("plugin:webview|" + WEBVIEW_QUERIES[j], args);
    return out;
  }
  async function until(command, args, wanted) {
    for (var i = 0; i < 200; ++i) {
      var outcome = await ask(command, args);
      if (JSON.stringify(outcome.value) === JSON.stringify(wanted)) return true;
      await new Promise(function (r) { setTimeout(r, 50); });
    }
    return false;
  }
  // Once the window manager is done: the window's size holds still and the page's own
  // viewport has followed the web view's.
  async function settled(name) {
    var last = null;
    for (var i = 0; i < 100; ++i) {
      var now = JSON.stringify([(await ask("plugin:window|inner_size")).value,
                                (await ask("plugin:webview|webview_size")).value,
                                {width: innerWidth, height: innerHeight}]);
      var sizes = JSON.parse(now);
      if (now === last && JSON.stringify(sizes[1]) === JSON.stringify(sizes[2])) break;
      last = now;
      await new Promise(function (r) { setTimeout(r, 100); });
    }
    await kv.report(name, await snapshot());
  }

  if (win === "second") {
    await kv.report("second:ready", true);
    await kv.wait("close-second");
    await kv.invoke("korvi_window_ctl", {op: "close"});
    return;
  }
  await settled("state:initial");
  var calls = {};
  for (var i = 0; i < CALLS.length; ++i) calls[CALLS[i][0]] = await ask(CALLS[i][1], CALLS[i][2]);
  await kv.report("calls", calls);

  await kv.wait("toggle");
  await kv.report("toggle:restore", await ask("plugin:window|internal_toggle_maximize"));
  await until("plugin:window|is_maximized", {}, false);
  await settled("state:restored");
  await kv.wait("toggle-back");
  await kv.report("toggle:maximize", await ask("plugin:window|internal_toggle_maximize"));
  await until("plugin:window|is_maximized", {}, true);
  await settled("state:maximized");

  await kv.call("open-second", "korvi_open_window",
                {url: "https://{{WEB_HOST}}/app/lantel?win=second", label: "private-two",
                 title: "Second window", width: 640, height: 480});
  await kv.wait("second-shown");
  var two = {label: "private-two"};
  await kv.report("labels", {
    windows: await ask("plugin:window|get_all_windows"),
    webviews: await ask("plugin:webview|get_all_webviews"),
    title: await ask("plugin:window|title", two),
    inner_size: await ask("plugin:window|inner_size", two),
    inner_position: await ask("plugin:window|inner_position", two),
    own_title: await ask("plugin:window|title"),
  });
  kv.report("close-second", true);
  await kv.wait("second-closed");
  await kv.report("after-close", {
    windows: await ask("plugin:window|get_all_windows"),
    title: await ask("plugin:window|title", two),
    webview_size: await ask("plugin:webview|webview_size", two),
  })
})();
""" % {"window": json.dumps(WINDOW_QUERIES), "webview": json.dumps(WEBVIEW_QUERIES),
       "calls": json.dumps(CALLS)}

# Path cases: [command, arguments]; every one is also run through Node's path.posix.
PATH_TEXTS = ["", ".", "..", "/", "//", "///", "a", "a/", "a//", "/a", "//a", "///a", "a/b",
              "a//b/", "/a/b/../c", "a/./b", "./a", "../a", "../../a/..", "/..", "/../a",
              "a/..", "a/../..", ".a", ".a.", "..a", "a..", "a.b", "a.b.c", "a.", "a.b/",
              "/a/b.c/", "dir/.hidden", "x/y.tar.gz", "/é/ü.txt", "a/b//", "...", "./",
              "/a/b/c/.."]
EXTS = ["", ".c", ".txt", "b", "b.c", "x.y", ".", "/"]
PATH_CASES = (
    [["normalize", {"path": p}] for p in PATH_TEXTS]
    + [["dirname", {"path": p}] for p in PATH_TEXTS]
    + [["extname", {"path": p}] for p in PATH_TEXTS]
    + [["basename", {"path": p}] for p in PATH_TEXTS]
    + [["basename", {"path": p, "ext": e}] for p in PATH_TEXTS for e in EXTS if e]
    + [["is_absolute", {"path": p}] for p in PATH_TEXTS]
    + [[command, {"paths": paths}] for command in ("resolve", "join") for paths in [
        [], [""], ["", ""], ["a"], ["/a", "b"], ["a", "/b", "c"], ["a/", "b/"], ["a", "", "b"],
        ["/a/b", "../c"], ["..", "a"], ["a", "..", ".."], ["/", ".."], ["a//b", "./c/"],
        ["/x/", "y", "//z/"], [".", "."], ["é", "ü"]]]
)

NODE_PATHS = r"""
const p = require("path").posix;
const cases = JSON.parse(require("fs").readFileSync(0, "utf8"));
const names = {is_absolute: "isAbsolute"};
const out = cases.map(([command, a]) => {
  const fn = p[names[command] || command];
  if (command === "resolve" || command === "join") return fn(...a.paths);
  if (command === "basename" && a.ext !== undefined) return fn(a.path, a.ext);
  return fn(a.path);
});
process.stdout.write(JSON.stringify(out));
"""

PATH_PANEL = r"""
(async function () {
  var CASES = %(cases)s, out = [];
  for (var i = 0; i < CASES.length; ++i)
    out.push(await kv.invoke("plugin:path|" + CASES[i][0], CASES[i][1]));
  await kv.report("paths", out);
  var failures = {};
  failures.no_path = await kv.invoke("plugin:path|normalize", {});
  failures.number_path = await kv.invoke("plugin:path|dirname", {path: 5});
  failures.null_ext = await kv.invoke("plugin:path|basename", {path: "a/b.txt", ext: null});
  failures.text_paths = await kv.invoke("plugin:path|join", {paths: "a/b"});
  failures.mixed_paths = await kv.invoke("plugin:path|resolve", {paths: ["a", 1]});
  await kv.report("path-failures", failures);
})();
""" % {"cases": json.dumps(PATH_CASES)}

DIRECTORY_NUMBERS = list(range(0, 25)) + [2.5, -1]
# [name, arguments] beyond one call per number.
DIRECTORY_CASES = [
    ["in-data", {"directory": 4, "path": "sub/file.txt"}],
    ["dotted", {"directory": 4, "path": "./a//b/"}],
    ["dots-in-name", {"directory": 4, "path": "a..b/..c"}],
    ["empty", {"directory": 4, "path": ""}],
    ["absolute", {"directory": 4, "path": "/etc/passwd"}],
    ["parent", {"directory": 4, "path": "a/../../b"}],
    ["only-parent", {"directory": 21, "path": ".."}],
    ["runtime-with-path", {"directory": 22, "path": "x"}],
    ["unknown-with-path", {"directory": 99, "path": "x"}],
    ["no-directory", {"path": "x"}],
    ["text-directory", {"directory": "4"}],
]

DIRECTORY_PANEL = r"""
(async function () {
  var NUMBERS = %(numbers)s, CASES = %(cases)s, out = {};
  for (var i = 0; i < NUMBERS.length; ++i)
    out[String(NUMBERS[i])] = await kv.invoke("plugin:path|resolve_directory",
                                              {directory: NUMBERS[i]});
  for (var j = 0; j < CASES.length; ++j)
    out[CASES[j][0]] = await kv.invoke("plugin:path|resolve_directory", CASES[j][1]);
  out.bundle_type = await kv.invoke("plugin:app|bundle_type", {});
  out.theme = await kv.invoke("plugin:window|theme", {});
  await kv.report("folders", out);
})();
""" % {"numbers": json.dumps(DIRECTORY_NUMBERS), "cases": json.dumps(DIRECTORY_CASES)}


def ok(value):
    return {"ok": True, "value": value}


def fail(text):
    return {"ok": False, "error": text}


def missing(command, key):
    return fail(f"invalid args `{key}` for command `{command}`: command {command} "
                f"missing required key {key}")


def size(width, height):
    return {"width": width, "height": height}


def position(x, y):
    return {"x": x, "y": y}


def xdotool(*args: str) -> str:
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20,
                          check=True).stdout.strip()


class CoreCommands(Scenario):
    def shell_window(self, predicate, what):
        windows = self.windows(lambda ws: any(predicate(w) for w in ws), what=what, managed=True)
        return next(w for w in windows if predicate(w))

    def assert_geometry(self, state, window):
        """The page's answers against the X window and its frame; no menu, so the web view
        fills the window and the page's own viewport is its size."""
        left, right, top, bottom = window.frame_extents
        self.assertEqual(state["inner_position"], ok(position(window.x, window.y)))
        self.assertEqual(state["inner_size"], ok(size(window.width, window.height)))
        self.assertEqual(state["outer_position"], ok(position(window.x - left, window.y - top)))
        self.assertEqual(state["outer_size"],
                         ok(size(window.width + left + right, window.height + top + bottom)))
        self.assertEqual(state["webview_position"], ok(position(0, 0)))
        self.assertEqual(state["webview_size"], ok(size(window.width, window.height)))
        self.assertEqual(state["page"], [window.width, window.height])
        self.assertEqual(state["is_maximized"], ok(window.maximized))

    def test_window_webview_and_app_queries(self):
        self.set_script("panel", WINDOW_PANEL)
        self.launch_window_manager()
        xdotool("mousemove", "321", "234")
        self.launch_shell()

        state = self.result("state:initial")
        main = self.shell_window(lambda w: w.maximized, "the maximised main window")
        self.assert_geometry(state, main)
        self.assertGreater(main.frame_extents[2], 0, "openbox frames the window")
        self.assertEqual(state["title"], ok(main.title))
        self.assertEqual(state["is_focused"], ok(int(xdotool("getactivewindow")) == main.id))
        self.assertEqual(state["is_focused"], ok(True))
        for query, value in [("is_fullscreen", False), ("is_minimized", False),
                             ("is_decorated", True), ("is_resizable", True),
                             ("is_maximizable", True), ("is_minimizable", True),
                             ("is_closable", True), ("is_visible", True), ("is_enabled", True),
                             ("is_always_on_top", False), ("scale_factor", 1),
                             ("theme", "light"), ("cursor_position", position(321, 234))]:
            with self.subTest(query=query):
                self.assertEqual(state[query], ok(value))

        # Xvfb offers one 1920 x 1080 screen; openbox reserves no part of it.
        work_x, work_y, work_width, work_height = x11.root_numbers("_NET_WORKAREA")[:4]
        monitor = state["available_monitors"]["value"][0]
        self.assertEqual(len(state["available_monitors"]["value"]), 1)
        self.assertEqual({k: v for k, v in monitor.items() if k != "name"}, {
            "size": size(1920, 1080), "position": position(0, 0),
            "workArea": {"size": size(work_width, work_height),
                         "position": position(work_x, work_y)},
            "scaleFactor": 1})
        self.assertIsInstance(monitor["name"], (str, type(None)))
        self.assertEqual(state["current_monitor"], ok(monitor))
        self.assertEqual(state["primary_monitor"], ok(monitor))

        calls = self.result("calls")
        expected = {
            "get_all_windows": ok(["main"]),
            "get_all_webviews": ok([{"label": "main", "windowLabel": "main"}]),
            "point:inside": ok(monitor),
            "point:outside": ok(None),
            "point:no-y": missing(W + "monitor_from_point", "y"),
            "activity_name": fail("not available on this platform"),
            "scene_identifier": fail("not available on this platform"),
            "title:unknown-label": fail("window nowhere no longer exists"),
            "devtools": ok(None),
            "tray": fail("Command plugin:tray|new not found"),
            "bundle_type": ok(None),  # a build tree has no package marker
            "supports_multiple_windows": ok(True),
            "register_listener": ok(None),
            "remove_listener": ok(None),
            "register_listener:no-event": missing(A + "register_listener", "event"),
        }
        for name, answer in expected.items():
            with self.subTest(call=name):
                self.assertEqual(calls[name], answer)
        self.assertTrue(calls["title:bad-label"]["error"].startswith(
            "invalid args `label` for command `plugin:window|title`: "), calls["title:bad-label"])

        # Maximise toggling, as the window manager carries it out.
        self.server.signal("toggle")
        self.assertEqual(self.result("toggle:restore"), ok(None))
        restored = self.result("state:restored")
        window = self.shell_window(lambda w: w.id == main.id and not w.maximized,
                                   "the main window restored")
        self.assert_geometry(restored, window)
        self.assertLess(window.width, main.width)
        self.server.signal("toggle-back")
        self.assertEqual(self.result("toggle:maximize"), ok(None))
        maximized = self.result("state:maximized")
        self.assert_geometry(maximized, self.shell_window(
            lambda w: w.id == main.id and w.maximized, "the main window maximised again"))

        # The label names the window a query is about.
        self.assertEqual(self.result("open-second"), ok(None))
        second = self.shell_window(lambda w: w.title == "Second window", "the second window")
        self.result("second:ready")
        self.server.signal("second-shown")
        labels = self.result("labels")
        self.assertEqual(labels["windows"], ok(["main", "private-two"]))
        self.assertEqual(labels["webviews"], ok([
            {"label": "main", "windowLabel": "main"},
            {"label": "private-two", "windowLabel": "private-two"}]))
        self.assertEqual(labels["title"], ok("Second window"))
        self.assertEqual(labels["inner_size"], ok(size(second.width, second.height)))
        self.assertEqual(labels["inner_position"], ok(position(second.x, second.y)))
        self.assertEqual(labels["own_title"], ok(main.title))

        self.result("close-second")
        self.server.signal("close-second")
        self.windows(lambda ws: all(w.id != second.id for w in ws), what="the second closed",
                     managed=True)
        self.server.signal("second-closed")
        after = self.result("after-close")
        self.assertEqual(after["windows"], ok(["main"]))
        self.assertEqual(after["title"], fail("window private-two no longer exists"))
        self.assertEqual(after["webview_size"], fail("window private-two no longer exists"))

    def test_physical_pixels_at_scale_two(self):
        # GTK lays the window out in logical pixels, two physical ones each; the X display
        # and the answers count physical pixels, the page's viewport logical ones.
        self.set_script("panel", WINDOW_PANEL)
        self.launch_window_manager()
        xdotool("mousemove", "300", "202")
        self.launch_shell(GDK_SCALE="2")
        state = self.result("state:initial")
        main = self.shell_window(lambda w: w.maximized, "the maximised main window")
        self.assertEqual(state["scale_factor"], ok(2))
        # An odd physical size or position is known to GTK only to the whole logical pixel:
        # sizes round up, positions down.
        width, height = -(-main.width // 2), -(-main.height // 2)
        self.assertEqual(state["inner_size"], ok(size(width * 2, height * 2)))
        self.assertEqual(state["inner_position"], ok(position(main.x // 2 * 2, main.y // 2 * 2)))
        self.assertEqual(state["webview_size"], ok(size(width * 2, height * 2)))
        self.assertEqual(state["page"], [width, height])
        self.assertEqual(state["cursor_position"], ok(position(300, 202)))
        monitor = state["current_monitor"]["value"]
        self.assertEqual((monitor["size"], monitor["position"], monitor["scaleFactor"]),
                         (size(1920, 1080), position(0, 0), 2))
        calls = self.result("calls")
        self.assertEqual(calls["point:inside"], ok(monitor))
        self.assertEqual(calls["point:outside"], ok(None))

    def test_paths_answer_as_node_posix_path(self):
        self.set_script("panel", PATH_PANEL)
        shell = self.launch_shell()
        answers = self.result("paths")
        cwd = os.readlink(f"/proc/{shell.pid}/cwd")
        node = subprocess.run(["node", "-e", NODE_PATHS], input=json.dumps(PATH_CASES),
                              capture_output=True, text=True, timeout=60, cwd=cwd, check=True)
        for case, answer, wanted in zip(PATH_CASES, answers, json.loads(node.stdout)):
            with self.subTest(case=case):
                self.assertEqual(answer, ok(wanted))
        self.assertEqual(len(answers), len(PATH_CASES))

        failures = self.result("path-failures")
        self.assertEqual(failures["no_path"], missing(P + "normalize", "path"))
        self.assertEqual(failures["null_ext"], ok("b.txt"))
        for name, command, key in [("number_path", "dirname", "path"),
                                   ("text_paths", "join", "paths"),
                                   ("mixed_paths", "resolve", "paths")]:
            with self.subTest(failure=name):
                self.assertFalse(failures[name]["ok"])
                self.assertTrue(failures[name]["error"].startswith(
                    f"invalid args `{key}` for command `{P}{command}`: "), failures[name])

    def folders_run(self, program: Path, **env):
        self.server.reset()
        self.set_script("panel", DIRECTORY_PANEL)
        shell = self.launch("shell", [str(program)], self.environment(**env))
        try:
            return self.result("folders")
        finally:
            shell.stop()

    def test_numbered_folders_under_a_controlled_environment(self):
        # The shell run from a package-like tree: <prefix>/bin/korvi-lantel beside
        # <prefix>/share/korvi-lantel holding the package marker.
        prefix = self.home / "prefix"
        (prefix / "bin").mkdir(parents=True, exist_ok=True)
        program = prefix / "bin" / "korvi-lantel"
        shutil.copy2(self.shell_path(), program)
        (prefix / "share" / "korvi-lantel").mkdir(parents=True, exist_ok=True)
        (prefix / "share" / "korvi-lantel" / "bundle-type").write_text("deb\n")

        home = self.home / "home"
        config, data, cache = self.home / "config", self.home / "data", self.home / "cache"
        (config / "user-dirs.dirs").write_text(
            'XDG_MUSIC_DIR="$HOME/Tunes"\nXDG_DOCUMENTS_DIR="/srv/papers"\n')
        (config / "gtk-3.0").mkdir(exist_ok=True)
        (config / "gtk-3.0" / "settings.ini").write_text(
            "[Settings]\ngtk-application-prefer-dark-theme=1\n")
        runtime = self.home / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        identifier = "io.korvi.desktop.lantel"
        app_data = f"{data}/{identifier}"
        folders = {
            1: f"{home}/Tunes", 2: str(cache), 3: str(config), 4: str(data), 5: str(data),
            6: "/srv/papers", 7: f"{home}/Downloads", 8: f"{home}/Pictures",
            9: f"{home}/Public", 10: f"{home}/Videos", 11: f"{prefix}/share/korvi-lantel",
            12: str(self.home / "tmp"), 13: f"{config}/{identifier}", 14: app_data,
            15: app_data, 16: f"{cache}/{identifier}", 17: f"{app_data}/logs",
            18: f"{home}/Desktop", 19: str(self.home / "bin"), 20: f"{data}/fonts",
            21: str(home), 22: str(runtime), 23: f"{home}/Templates",
        }
        unknown = fail("unknown directory")
        outside = fail("path must stay inside the folder")
        cases = {
            "in-data": ok(f"{data}/sub/file.txt"), "dotted": ok(f"{data}/a/b/"),
            "dots-in-name": ok(f"{data}/a..b/..c"), "empty": ok(str(data)),
            "absolute": outside, "parent": outside, "only-parent": outside,
            "runtime-with-path": ok(f"{runtime}/x"), "unknown-with-path": unknown,
            "no-directory": missing(P + "resolve_directory", "directory"),
        }

        answers = self.folders_run(program, XDG_RUNTIME_DIR=str(runtime),
                                   XDG_BIN_HOME=str(self.home / "bin"))
        for number in DIRECTORY_NUMBERS:
            with self.subTest(directory=number):
                wanted = folders.get(number)
                self.assertEqual(answers[str(number)], ok(wanted) if wanted else unknown)
        for name, wanted in cases.items():
            with self.subTest(case=name):
                self.assertEqual(answers[name], wanted)
        self.assertTrue(answers["text-directory"]["error"].startswith(
            "invalid args `directory` for command `plugin:path|resolve_directory`: "))
        self.assertEqual(answers["bundle_type"], ok("deb"))
        self.assertEqual(answers["theme"], ok("dark"))

        # No runtime folder, no bin folder variable, no TMPDIR.
        answers = self.folders_run(program, XDG_RUNTIME_DIR=None, XDG_BIN_HOME=None, TMPDIR=None)
        self.assertEqual(answers["22"], fail("unknown path"))
        self.assertEqual(answers["runtime-with-path"], fail("unknown path"))
        self.assertEqual(answers["19"], ok(f"{home}/.local/bin"))
        self.assertEqual(answers["12"], ok("/tmp"))
        self.assertEqual(answers["1"], ok(f"{home}/Tunes"))
