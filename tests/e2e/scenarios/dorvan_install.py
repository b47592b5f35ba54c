"""The catalogue page's installer bridge against the real shell: install jobs download from
the test server with the page's cookies, stream into the shell in chunks and install an
AppImage into ~/Applications (or a Debian package through pkexec), which the page can then
list and launch; failed, refused and cancelled jobs leave nothing staged; while one window
stages, another window's job is refused, and a window that closes gives the slot back."""

import json
import os
import stat
import threading

from fixtures import ClosedAfterWriting, RecordingPrograms, appimage_fixture, wait_for
from harness import Reply, Scenario

MIB = 1 << 20
COOKIE = "catalogue=granted-7f3a"

# Runs JOBS (a list of [key, request]) one after another and reports each one's replies
# under "job:<key>"; then runs the requests of AFTER ([name, op, fields]) and reports their
# replies under their names.
RUN_JOBS = r"""
document.cookie = "catalogue=granted-7f3a; path=/; Secure";
(async function () {
  for (var i = 0; i < JOBS.length; ++i) {
    var replies = await catalogue.job(JOBS[i][0], JOBS[i][1]);
    await kv.report("job:" + JOBS[i][0], replies);
  }
  for (var j = 0; j < AFTER.length; ++j) {
    var id = "after-" + j, op = AFTER[j][1];
    var answer = op === "launch" ? "launched" : op;
    var from = catalogue.replies.length;
    var reply = catalogue.next(function (r) {
      return r.op === answer && catalogue.replies.indexOf(r) >= from && (r.id === id || op === "hello");
    });
    var fields = Object.assign({id: id}, AFTER[j][2]);
    catalogue.send(op, fields);
    await kv.report(AFTER[j][0], await reply);
  }
})();
"""


def jobs_script(jobs, after=()):
    return (f"var JOBS = {json.dumps(jobs)};\nvar AFTER = {json.dumps(list(after))};\n"
            + RUN_JOBS)


def states(replies):
    return [r["state"] for r in replies if r["op"] == "state"]


class DorvanInstall(Scenario):
    def setUp(self):
        super().setUp()
        self.programs_bin = RecordingPrograms(self.home / "bin")
        for name in ("pkexec", "xdg-open"):
            self.programs_bin.add(name)
        self.apps = self.home / "home" / "Applications"
        self.staging = self.home / "tmp" / "korvi-dorvan"
        self.release = threading.Event()  # lets paused downloads finish
        self.addCleanup(self.release.set)

    def open_catalogue(self, script):
        self.set_script("catalogue", script)
        return self.launch_shell(f"https://{self.hosts.web}/app/dorvan-desktop",
                                 PATH=self.programs_bin.search_path())

    def serve(self, path, data, need_cookie=False):
        def handler(request):
            if need_cookie and COOKIE not in request.headers.get("cookie", ""):
                return Reply(403, "no catalogue cookie")
            return Reply(200, data)
        self.server.route(self.hosts.web, path, handler)

    def staged_files(self):
        return sorted(p.name for p in self.staging.iterdir()) if self.staging.is_dir() else []

    def test_an_appimage_is_downloaded_installed_listed_and_launched(self):
        marker = self.home / "home" / "launched.txt"
        program = appimage_fixture(marker)
        name = "korvi-tool-1.2.0.AppImage"
        self.serve(f"/files/{name}", program, need_cookie=True)
        installed = str(self.apps / name)
        script = jobs_script(
            [["tool", {"url": f"/files/{name}", "size": len(program), "kind": "AppImage"}]],
            [["hello", "hello", {}],
             ["installed", "installed", {}],
             ["launch", "launch", {"path": f'"{installed}"'}],
             ["launch-other", "launch", {"path": "/usr/bin/true"}],
             ["launch-missing", "launch", {"path": str(self.apps / "korvi-gone.AppImage")}]])
        self.open_catalogue(script)

        replies = self.result("job:tool")
        self.assertEqual(states(replies), ["downloading", "verifying", "installing", "installed"])
        self.assertEqual(replies[-1]["path"], installed)
        final_progress = [r for r in replies if r["op"] == "progress"][-1]
        self.assertEqual((final_progress["received"], final_progress["total"],
                          final_progress["rate"]), (len(program), len(program), 0))

        # The page's cookie went with the download.
        download = self.server.requests(self.hosts.web, f"/files/{name}")
        self.assertEqual(len(download), 1)
        self.assertIn(COOKIE, download[0].headers.get("cookie", ""))

        path = self.apps / name
        self.assertEqual(path.read_bytes(), program)
        self.assertEqual(stat.S_IMODE(path.stat().st_mode), 0o755)
        self.assertEqual(self.staged_files(), [])

        self.assertEqual(self.result("hello"), {"korviDorvanReply": 1, "op": "hello", "ok": True})
        self.assertEqual(self.result("installed")["apps"], [
            {"key": name, "location": installed, "name": "korvi-tool-1.2.0", "version": "1.2.0"}])
        self.assertEqual(self.result("launch"),
                         {"korviDorvanReply": 1, "op": "launched", "id": "after-2"})
        self.assertEqual(wait_for(lambda: marker.exists() and marker.read_text(),
                                  what="the launched program's marker"), f"{installed} \n")
        self.assertEqual(self.result("launch-other")["error"], "not a Korvi program")
        self.assertEqual(self.result("launch-missing")["error"], "not installed")

    def test_a_debian_package_goes_to_pkexec_and_its_exit_decides(self):
        package = b"!<arch>\nnot really a package\n"
        self.serve("/files/korvi-chat.deb", package)
        # pkexec's exit code for each job: success, then authentication refused.
        self.programs_bin.set_exit("pkexec", 0)
        script = (
            "(async function () {\n"
            "  var ok = await catalogue.job('deb-ok', {url: '/files/korvi-chat.deb'});\n"
            "  await kv.report('job:deb-ok', ok);\n"
            "  await kv.wait('refuse');\n"
            "  var refused = await catalogue.job('deb-refused', {url: '/files/korvi-chat.deb'});\n"
            "  await kv.report('job:deb-refused', refused);\n"
            "})();\n")
        self.open_catalogue(script)

        ok = self.result("job:deb-ok")
        self.assertEqual(states(ok), ["downloading", "verifying", "installing", "installed"])
        self.assertEqual(ok[-1]["path"], "")
        staged = str(self.staging / "korvi-chat.deb")
        self.assertEqual(self.programs_bin.calls("pkexec"),
                         [["apt-get", "install", "-y", staged]])

        self.programs_bin.set_exit("pkexec", 126)
        self.server.signal("refuse")
        refused = self.result("job:deb-refused")
        self.assertEqual(states(refused), ["downloading", "verifying", "installing", "failed"])
        self.assertEqual(refused[-1]["reason"], "installer exit 126")
        self.assertEqual(len(self.programs_bin.calls("pkexec")), 2)
        # The package is removed whatever pkexec answered, and nothing went to Applications.
        wait_for(lambda: self.staged_files() == [], what="the staged package's removal")
        self.assertFalse(self.apps.exists())

    def test_five_mib_reach_the_shell_in_three_chunk_calls(self):
        name = "korvi-big.AppImage"
        data = os.urandom(5 * MIB)
        # The server sends the body in three parts, each once the shell has taken the
        # chunk before it: just over 2 MiB, then 2 MiB, then the rest.
        cuts = [2 * MIB + 64 * 1024, 4 * MIB + 64 * 1024, len(data)]
        go_on = [threading.Event(), threading.Event()]

        def produce(write):
            write(data[:cuts[0]])
            go_on[0].wait(60)
            write(data[cuts[0]:cuts[1]])
            go_on[1].wait(60)
            write(data[cuts[1]:])

        self.server.route(self.hosts.web, f"/files/{name}",
                          lambda _req: Reply.streamed(len(data), produce))
        self.addCleanup(lambda: [e.set() for e in go_on])
        self.staging.mkdir(parents=True)
        closes = ClosedAfterWriting(self.staging)
        self.addCleanup(closes.close)
        self.open_catalogue(jobs_script([["big", {"url": f"/files/{name}"}]]))

        # The begin and every chunk call open and close the staged file once.
        staged = self.staging / name
        for part, event in enumerate(go_on):
            closes.wait(name, 2 + part)
            self.assertEqual(staged.stat().st_size, cuts[part])
            event.set()

        replies = self.result("job:big")
        self.assertEqual(states(replies), ["downloading", "verifying", "installing", "installed"])
        self.assertEqual(closes.count(name), 4)
        self.assertEqual((self.apps / name).read_bytes(), data)

    def test_failed_and_refused_jobs(self):
        body = b"x" * 20000
        self.serve("/files/korvi-short.AppImage", body)
        self.serve("/files/", body)
        web = self.hosts.web
        jobs = [
            # key, request, states, reason
            ("missing", {"url": "/files/korvi-missing.AppImage"},
             ["downloading", "failed"], "download 404"),
            ("short", {"url": "/files/korvi-short.AppImage", "size": len(body) + 5000},
             ["downloading", "verifying", "failed"], "size differs from the catalogue"),
            ("foreign", {"url": f"https://{self.hosts.foreign}/files/korvi-short.AppImage"},
             ["failed"], "not a Korvi address"),
            ("plain", {"url": f"http://{web}/files/korvi-short.AppImage"},
             ["failed"], "not a Korvi address"),
            ("port", {"url": f"https://{web}:8443/files/korvi-short.AppImage"},
             ["failed"], "not a Korvi address"),
            # A file name that cannot be percent-decoded: the engine's decoding error.
            ("escape", {"url": "/files/korvi%zz.AppImage"}, ["failed"], None),
            # No file name in the address: the key with ".exe", which the shell does not
            # install; the file stays staged, as the slot no longer names it.
            ("setup", {"url": "/files/"},
             ["downloading", "verifying", "installing", "failed"], "unknown package kind"),
        ]
        self.open_catalogue(jobs_script([[key, request] for key, request, *_ in jobs]))

        for key, _request, expected_states, reason in jobs:
            with self.subTest(job=key):
                replies = self.result(f"job:{key}")
                self.assertEqual(states(replies), expected_states)
                if reason is None:
                    self.assertTrue(replies[-1]["reason"], replies[-1])
                else:
                    self.assertEqual(replies[-1]["reason"], reason)
        self.assertEqual(self.server.requests(self.hosts.foreign), [])
        self.assertEqual([r.port for r in self.server.requests(web, "/files/korvi-short.AppImage")],
                         [443])
        self.assertEqual([r.path for r in self.server.requests(web) if "%" in r.path], [])
        # The short download was discarded; the one the shell would not install stays.
        wait_for(lambda: self.staged_files() == ["setup.exe"], what="the staging folder")
        self.assertEqual((self.staging / "setup.exe").read_bytes(), body)
        self.assertFalse(self.apps.exists())

    def test_a_cancelled_download_ends_cancelled_and_is_discarded(self):
        name = "korvi-slow.AppImage"
        data = b"y" * (1 * MIB)

        def produce(write):
            write(data[: 256 * 1024])
            self.release.wait(60)  # the rest never comes while the test runs
            write(data[256 * 1024:])

        self.server.route(self.hosts.web, f"/files/{name}",
                          lambda _req: Reply.streamed(len(data), produce))
        script = (
            "(async function () {\n"
            "  var done = catalogue.job('slow', {url: '/files/" + name + "'});\n"
            "  await kv.wait('cancel');\n"
            "  catalogue.send('cancel', {key: 'slow'});\n"
            "  await kv.report('job:slow', await done);\n"
            "})();\n")
        self.open_catalogue(script)

        # The shell has begun staging before the cancel is sent.
        wait_for(lambda: (self.staging / name).exists(), what="the staged file")
        self.server.signal("cancel")
        replies = self.result("job:slow")
        self.assertEqual(states(replies), ["downloading", "cancelled"])
        self.assertTrue(replies[-1]["reason"], replies[-1])
        wait_for(lambda: self.staged_files() == [], what="the staged file's removal")
        self.assertFalse(self.apps.exists())

    def test_a_second_window_is_refused_while_the_first_stages(self):
        web = self.hosts.web
        first, other, slow = "korvi-first.AppImage", "korvi-other.AppImage", "korvi-slow.AppImage"
        data = os.urandom(3 * MIB)
        release_slow = threading.Event()
        self.addCleanup(release_slow.set)

        def held_back(body, event):
            def produce(write):
                write(body[: 256 * 1024])
                event.wait(60)
                write(body[256 * 1024:])
            return lambda _req: Reply.streamed(len(body), produce)

        self.server.route(web, f"/files/{first}", held_back(data, self.release))
        self.server.route(web, f"/files/{slow}", held_back(b"z" * MIB, release_slow))
        self.serve(f"/files/{other}", b"o" * 5000)
        self.set_script("catalogue", r"""
(async function () {
  var win = new URLSearchParams(location.search).get("win");
  if (win === null) {
    var first = catalogue.job("first", {url: "/files/""" + first + r""""});
    await kv.wait("open-second");
    await kv.call("open", "korvi_open_window",
                  {url: "https://{{WEB_HOST}}/app/dorvan-desktop?win=second",
                   label: "private-second"});
    await kv.report("job:first", await first);
    await kv.wait("again");
    await kv.report("job:again", await catalogue.job("again", {url: "/files/""" + other + r""""}));
  } else if (win === "second") {
    await kv.report("job:second", await catalogue.job("second", {url: "/files/""" + other + r""""}));
    await kv.wait("second-stages");
    catalogue.job("slow", {url: "/files/""" + slow + r""""});
    await kv.wait("close-second");
    await kv.call("close", "korvi_window_ctl", {op: "close"});
  }
})();
""")
        self.launch_shell(f"https://{web}/app/dorvan-desktop", PATH=self.programs_bin.search_path())

        # The second window's job comes while the first window's download is staged.
        wait_for(lambda: (self.staging / first).exists(), what="the first staged file")
        self.server.signal("open-second")
        self.assertIsNone(self.outcome_ok("open"))
        second = self.result("job:second")
        self.assertEqual(states(second), ["downloading", "failed"])
        self.assertEqual(second[-1]["reason"], "another window's download is in progress")
        self.assertEqual(self.staged_files(), [first])

        self.release.set()
        replies = self.result("job:first")
        self.assertEqual(states(replies), ["downloading", "verifying", "installing", "installed"])
        self.assertEqual((self.apps / first).read_bytes(), data)
        self.assertFalse((self.apps / other).exists())

        # A window that closes while it stages gives the slot back, its file discarded.
        self.server.signal("second-stages")
        wait_for(lambda: (self.staging / slow).exists(), what="the second window's staged file")
        self.server.signal("close-second")
        wait_for(lambda: self.staged_files() == [], what="the closed window's staging discarded")
        self.server.signal("again")
        again = self.result("job:again")
        self.assertEqual(states(again), ["downloading", "verifying", "installing", "installed"])
        self.assertEqual((self.apps / other).read_bytes(), b"o" * 5000)
