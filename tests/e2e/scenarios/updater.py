"""The self-updater from the panel page: chunks raise korvi://update-progress events that the
page receives through the page API's listen; an install starts the staged installer by its
file name (an AppImage itself, anything else through xdg-open, a recording stand-in) and the
shell exits with code 0 shortly after answering; an installer that cannot be started is
reported and the shell keeps running."""

import base64
import json
import math

from fixtures import RecordingPrograms, appimage_fixture, wait_for
from harness import Scenario

# Stages CONTENT in the chunks CHUNKS (base64 texts), collects the progress events, then
# calls korvi_update_install (twice when AGAIN); keeps running for a while after that and
# shows that it can still call the shell.
PANEL = r"""
(async function () {
  var path = "{{PAGE_API_INVOKE}}".split(".");
  var api = window;
  for (var i = 0; i < path.length - 1; ++i) api = api[path[i]];
  var events = [];
  await api.listen("korvi://update-progress", function (event) {
    events.push(JSON.stringify(event.payload));
  });
  await kv.call("begin", "korvi_update_begin", {filename: NAME, total: TOTAL});
  var answers = [];
  for (var c = 0; c < CHUNKS.length; ++c)
    answers.push(await kv.invoke("korvi_update_chunk", {data: CHUNKS[c]}));
  await kv.until(function () { return events.length >= CHUNKS.length; }, 20000);
  await kv.report("chunks", {answers: answers, events: events});
  await kv.call("install", "korvi_update_install", {});
  if (!AGAIN) return;
  await kv.call("install-again", "korvi_update_install", {});
  // Well past the delay after which a started installer ends the shell.
  await new Promise(function (resolve) { setTimeout(resolve, 3000); });
  await kv.call("still-there", "plugin:app|version", {});
})();
"""


def percent(received, total):
    return -1 if total == 0 else min(100, math.floor(received * 100 / total + 0.5))


class Updater(Scenario):
    def setUp(self):
        super().setUp()
        self.bin = RecordingPrograms(self.home / "bin")
        self.bin.add("xdg-open")
        self.staging = self.home / "tmp" / "korvi-update"

    def stage_and_install(self, name, content, again=False):
        # Three pieces and an empty chunk, which still raises an event.
        third = len(content) // 3
        pieces = [content[:third], b"", content[third:2 * third], content[2 * third:]]
        chunks = [base64.b64encode(p).decode() for p in pieces]
        self.set_script("panel", f"var NAME = {json.dumps(name)}, TOTAL = {len(content)};\n"
                        f"var CHUNKS = {json.dumps(chunks)}, AGAIN = {json.dumps(again)};\n"
                        + PANEL)
        shell = self.launch_shell(PATH=self.bin.search_path())

        staged = self.staging / name
        self.assertEqual(self.outcome_ok("begin"), str(staged))
        received, expected = 0, []
        for piece in pieces:
            received += len(piece)
            expected.append(received)
        chunks = self.result("chunks")
        self.assertEqual(chunks["answers"], [{"ok": True, "value": r} for r in expected])
        self.assertEqual(chunks["events"], [
            f'{{"received":{r},"total":{len(content)},"percent":{percent(r, len(content))}}}'
            for r in expected])
        return shell, staged

    def test_a_started_installer_ends_the_shell(self):
        marker = self.home / "home" / "update-ran.txt"
        rows = [
            # staged name, content, what shows that it started
            ("korvi-lantel-1.1.0.AppImage", appimage_fixture(marker) + b"#" * 300, "itself"),
            ("korvi-lantel-1.1.0.deb", b"!<arch>\n" + b"d" * 200, "xdg-open"),
        ]
        for name, content, started in rows:
            with self.subTest(installer=name):
                for program in self.programs:
                    program.stop()
                self.server.reset()
                shell, staged = self.stage_and_install(name, content)
                self.assertEqual(self.outcome_ok("install"), str(staged))
                if started == "itself":
                    self.assertEqual(wait_for(lambda: marker.exists() and marker.read_text(),
                                              what="the installer's marker"), f"{staged} \n")
                else:
                    self.assertEqual(self.bin.wait_calls("xdg-open", 1), [[str(staged)]])
                self.assertEqual(shell.wait_exit(30), 0)
                # The installer stays where it was staged.
                self.assertEqual(staged.read_bytes(), content)

    def test_an_installer_that_cannot_start_leaves_the_shell_running(self):
        shell, staged = self.stage_and_install("Setup.EXE", b"MZ" + b"\0" * 400, again=True)
        # Staged without execute permission: the system refuses to run it.
        failure = "Failed to start installer: Permission denied (os error 13)"
        self.assertEqual(self.outcome_error("install"), failure)
        # The slot still holds the download, so a second try fails the same way.
        self.assertEqual(self.outcome_error("install-again"), failure)
        self.assertEqual(self.outcome_ok("still-there"), "1.0.0")
        self.assertTrue(shell.running())
        self.assertEqual(self.bin.calls("xdg-open"), [])
