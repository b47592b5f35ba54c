"""The permission check on page calls: by the calling frame's own origin (https on the web
host, the product host or any sub-domain of the platform's domain, default port only) and
by the window's label. Covers cross-origin and sandboxed frames, misspelt and unhandled
names, the core commands granted and refused, and the application queries."""

from harness import Scenario

PANEL = r"""
(async function () {
  var calls = [
    ["mivo_devtools", "mivo_devtools", {}],
    ["misspelt:trailing-blank", "korvi_app_ready ", {}],
    ["misspelt:case", "Korvi_app_ready", {}],
    ["misspelt:prefix", "korvi_app", {}],
    ["app:name", "plugin:app|name", {}],
    ["app:version", "plugin:app|version", {}],
    ["app:identifier", "plugin:app|identifier", {}],
    ["app:framework_version", "plugin:app|framework_version", {}],
    ["core:inner_size", "plugin:window|inner_size", {}],
    ["core:set_size", "plugin:window|set_size", {}],
    ["core:set_webview_zoom", "plugin:webview|set_webview_zoom", {}],
  ];
  for (var i = 0; i < calls.length; ++i) await kv.call(calls[i][0], calls[i][1], calls[i][2]);

  var frames = [
    ["foreign", "https://{{FOREIGN_HOST}}/frame.html?role=foreign", null],
    ["sub", "https://{{SUB_HOST}}/frame.html?role=sub", null],
    ["deep", "https://{{DEEP_HOST}}/frame.html?role=deep", null],
    ["product", "https://{{PRODUCT_HOST}}/frame.html?role=product", null],
    ["domain", "https://{{PLATFORM_DOMAIN}}/frame.html?role=domain", null],
    ["port", "https://{{WEB_HOST}}:8443/frame.html?role=port", null],
    ["sandboxed", "https://{{WEB_HOST}}/frame.html?role=sandboxed", "allow-scripts"],
  ];
  frames.forEach(function (f) {
    var frame = document.createElement("iframe");
    if (f[2] !== null) frame.setAttribute("sandbox", f[2]);
    frame.src = f[1];
    frame.style.cssText = "width: 300px; height: 80px";
    document.body.appendChild(frame);
  });
  await kv.wait("frames-done");
  location.href = "http://{{WEB_HOST}}/frame.html?role=http";
})();
"""

# Each frame (and the plain-http page) calls one own command and one core command.
FRAME = r"""
(async function () {
  var role = new URLSearchParams(location.search).get("role");
  await kv.call("frame:" + role + ":own", "mivo_devtools", {});
  await kv.call("frame:" + role + ":core", "plugin:app|version", {});
})();
"""

ADMITTED = ["sub", "deep", "product"]
REFUSED = ["foreign", "domain", "port", "sandboxed"]


class Acl(Scenario):
    def test_origins_labels_and_names(self):
        self.set_script("panel", PANEL)
        self.set_script("frame", FRAME)
        self.launch_shell()

        self.assertEqual(self.outcome_error("mivo_devtools"), "Command mivo_devtools not found")
        for name, command in [("trailing-blank", "korvi_app_ready "),
                              ("case", "Korvi_app_ready"), ("prefix", "korvi_app")]:
            with self.subTest(misspelt=command):
                self.assertEqual(self.outcome_error(f"misspelt:{name}"),
                                 f"Command {command} not allowed by ACL")
        for query, answer in [("name", "Korvi-lantel"), ("version", "1.0.0"),
                              ("identifier", "io.korvi.desktop.lantel")]:
            with self.subTest(query=query):
                self.assertEqual(self.outcome_ok(f"app:{query}"), answer)
        self.assertIsInstance(self.outcome_ok("app:framework_version"), str)
        # Granted: whatever the framework answers, it is not the permission refusal.
        self.assertNotIn("not allowed by ACL", str(self.result("core:inner_size")))
        for command in ["plugin:window|set_size", "plugin:webview|set_webview_zoom"]:
            with self.subTest(core=command):
                name = "core:" + command.split("|")[1]
                self.assertEqual(self.outcome_error(name), f"Command {command} not allowed by ACL")

        for role in ADMITTED:
            with self.subTest(frame=role):
                self.assertEqual(self.outcome_error(f"frame:{role}:own"),
                                 "Command mivo_devtools not found")
                self.assertEqual(self.outcome_ok(f"frame:{role}:core"), "1.0.0")
        for role in REFUSED:
            with self.subTest(frame=role):
                self.assertEqual(self.outcome_error(f"frame:{role}:own"),
                                 "Command mivo_devtools not allowed by ACL")
                self.assertEqual(self.outcome_error(f"frame:{role}:core"),
                                 "Command plugin:app|version not allowed by ACL")
        self.screenshot("frames")

        # The main window itself on the web host over plain http.
        self.server.signal("frames-done")
        self.assertEqual(self.outcome_error("frame:http:own"),
                         "Command mivo_devtools not allowed by ACL")
        self.assertEqual(self.outcome_error("frame:http:core"),
                         "Command plugin:app|version not allowed by ACL")
