"""The desktop speech bridge in the main window: speech messages from a platform sub-domain
frame run spd-say (a recording stand-in on PATH), those from a foreign frame are ignored,
and pings are answered only while speech is available. The remote-desktop commands refuse
in this build and run nothing."""

import json
import os

from fixtures import RecordingPrograms
from harness import Scenario

GREETING = "سلام، این یک آزمایش است"
DASHED = "-n is not an option here"

# The panel adds the foreign frame, then (once that frame has posted its messages) the
# sub-domain frame; when the sub-domain frame is done, the foreign frame reports.
PANEL = r"""
kv.report("panel-marks", [window.__KORVI_DESKTOP__, window.__KORVI_DESKTOP_BRIDGE_INSTALLED__]);
document.addEventListener("DOMContentLoaded", function () {
  var frames = {};
  function add(host) {
    var frame = document.createElement("iframe");
    frame.src = "https://" + host + "/frame.html";
    document.body.appendChild(frame);
    frames[host] = frame;
  }
  window.addEventListener("message", function (event) {
    var data = event.data || {};
    if (data.type === "e2e.posted" && event.origin === "https://{{FOREIGN_HOST}}") add("{{SUB_HOST}}");
    if (data.type === "e2e.posted" && event.origin === "https://{{SUB_HOST}}")
      frames["{{FOREIGN_HOST}}"].contentWindow.postMessage({type: "e2e.report"}, "*");
  });
  add("{{FOREIGN_HOST}}");
});
"""

# In both frames: posts the speech messages to the panel, counts the pongs it gets back.
FRAME = r"""
var pongs = 0;
(function () {
  var host = location.hostname;
  kv.report(host + ":marks", [window.__KORVI_DESKTOP__ === true,
                              window.__KORVI_DESKTOP_BRIDGE_INSTALLED__ === true]);
  window.addEventListener("message", function (event) {
    var data = event.data || {};
    if (data.type === "korvi.tts.pong") {
      pongs += 1;
      kv.report(host + ":pong", {origin: event.origin, pongs: pongs});
    }
    if (data.type === "e2e.report") kv.report(host + ":pongs", pongs);
  });
  var speech = SPEECH[host === "{{SUB_HOST}}" ? "sub" : "foreign"];
  for (var i = 0; i < speech.length; ++i) parent.postMessage(speech[i], "*");
  parent.postMessage({type: "e2e.posted"}, "*");
})();
"""


def frame_script(sub_messages, foreign_messages):
    return (f"var SPEECH = {json.dumps({'sub': sub_messages, 'foreign': foreign_messages})};\n"
            + FRAME)


class Speech(Scenario):
    def setUp(self):
        super().setUp()
        self.bin = RecordingPrograms(self.home / "bin")

    def test_platform_frames_are_spoken_foreign_ones_ignored(self):
        self.bin.add("spd-say")
        sub, foreign = self.hosts.sub, self.hosts.foreign
        self.set_script("panel", PANEL)
        self.set_script("frame", frame_script(
            [{"type": "korvi.tts.speak", "text": GREETING, "lang": "fa-IR"},
             {"type": "korvi.tts.speak", "text": DASHED, "rate": 1.5},
             {"type": "korvi.tts.stop"},
             {"type": "korvi.tts.ping"}],
            [{"type": "korvi.tts.speak", "text": "from the foreign frame"},
             {"type": "korvi.tts.stop"},
             {"type": "korvi.tts.ping"}]))
        self.launch_shell(PATH=self.bin.search_path())

        # The bridge runs in the top frame only.
        self.assertEqual(self.result("panel-marks"), [True, True])
        self.assertEqual(self.result(f"{sub}:marks"), [False, False])
        self.assertEqual(self.result(f"{sub}:pong"), {"origin": f"https://{self.hosts.web}",
                                                      "pongs": 1})
        # The foreign frame posted first; a pong for it would have come before the other.
        self.assertEqual(self.result(f"{foreign}:pongs"), 0)
        # Each speech runs the stop first and waits for it, then starts spd-say without
        # waiting; so a speaking run may record itself after a later stop run.
        calls = self.bin.wait_calls("spd-say", 5)
        self.assertEqual(calls[0], ["-C"])
        self.assertCountEqual(calls, [
            ["-C"],
            ["-r", "0", "-l", "fa", "--", GREETING],
            ["-C"],
            # No language given: the bridge's default, Persian.
            ["-r", "50", "-l", "fa", "--", DASHED],
            ["-C"],  # the stop message
        ])

    def test_no_pong_without_speech(self):
        # A search path with `which` but no spd-say.
        bare = self.home / "bare-bin"
        bare.mkdir()
        os.symlink("/usr/bin/which", bare / "which")
        self.set_script("panel", PANEL)
        self.set_script("frame", frame_script(
            [{"type": "korvi.tts.ping"}, {"type": "korvi.tts.ping"}], [])
            + r"""
if (location.hostname === "{{SUB_HOST}}") (async function () {
  // By the time the shell has answered this, the bridge has had its own answer; a pong
  // would follow at once.
  await kv.call("available", "tts_available", {});
  await kv.call("speak", "tts_speak", {text: "hello"});
  await kv.call("stop", "tts_stop", {});
  await new Promise(function (r) { setTimeout(r, 1000); });
  kv.report("sub-pongs", pongs);
})();
""")
        self.launch_shell(PATH=str(bare))

        self.assertIs(self.outcome_ok("available"), False)
        self.assertEqual(self.outcome_error("speak"), "no tts backend")
        self.assertIsNone(self.outcome_ok("stop"))
        self.assertEqual(self.result("sub-pongs"), 0)

    def test_remote_desktop_commands_refuse_in_this_build(self):
        for name in ("pkexec", "systemctl"):
            self.bin.add(name)
        self.set_script("panel", r"""
(async function () {
  await kv.call("korvi_rd_start", "korvi_rd_start", {});
  await kv.call("korvi_rd_info", "korvi_rd_info", {});
  await kv.call("korvi_rd_new_password", "korvi_rd_new_password", {});
  await kv.call("korvi_rd_set_password", "korvi_rd_set_password", {password: "a-long-secret"});
  await kv.call("set_password_without", "korvi_rd_set_password", {});
})();
""")
        self.launch_shell(PATH=self.bin.search_path())
        for command in ("korvi_rd_start", "korvi_rd_info", "korvi_rd_new_password",
                        "korvi_rd_set_password"):
            with self.subTest(command=command):
                self.assertEqual(self.outcome_error(command), "not the remote-desktop app")
        self.assertEqual(self.outcome_error("set_password_without"),
                         "invalid args `password` for command `korvi_rd_set_password`: "
                         "command korvi_rd_set_password missing required key password")
        self.assertEqual(self.bin.calls("pkexec"), [])
        self.assertEqual(self.bin.calls("systemctl"), [])
