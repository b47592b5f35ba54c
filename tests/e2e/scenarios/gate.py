"""The own-page guard: korvi_gate_open, korvi_gate_show and korvi_app_ready answer null on
the main window's https page of the web host and their refusal texts on every other page
the permission tables admit; pages the tables refuse get the ACL text instead."""

import json

from harness import Scenario

# Runs in the panel and in frame.html: calls the three commands, reports each under
# "<tag>:<command>", then goes on to the next page of the walk (NEXT, by address).
GATE = r"""
(async function () {
  var tag = new URLSearchParams(location.search).get("tag") || "panel";
  var commands = ["korvi_gate_open", "korvi_gate_show", "korvi_app_ready"];
  for (var i = 0; i < commands.length; ++i)
    await kv.call(tag + ":" + commands[i], commands[i], {});
  var next = NEXT[location.href];
  if (next) location.href = next;
})();
"""

GATE_REFUSED = "gate: not the application's own page"
READY_REFUSED = "ready: not the application's own page"


class Gate(Scenario):
    def test_gate_and_ready_answer_on_the_own_page_only(self):
        web, sub = self.hosts.web, self.hosts.sub
        # The main window walks from the panel through these pages, in this order.
        walk = [
            # page address as sent, as the page sees it, expected answers (gate, ready)
            (f"https://{web.upper()}/frame.html?tag=caps", None, None),
            (f"https://{sub}/frame.html?tag=sub", GATE_REFUSED, READY_REFUSED),
            (f"http://{web}/frame.html?tag=http", "acl", "acl"),
            (f"https://{web}:8443/frame.html?tag=port", "acl", "acl"),
        ]
        addresses = [self.hosts.start_url] + [url for url, *_ in walk]
        seen_as = [a.replace(web.upper(), web) for a in addresses]
        nxt = {here: there for here, there in zip(seen_as, addresses[1:])}
        script = "var NEXT = " + json.dumps(nxt) + ";\n" + GATE
        self.set_script("panel", script)
        self.set_script("frame", script)
        self.launch_shell()

        expected = [("panel", None, None)] + [
            (url.split("tag=")[1], gate, ready) for url, gate, ready in walk]
        for tag, gate, ready in expected:
            for command, refusal in [("korvi_gate_open", gate), ("korvi_gate_show", gate),
                                     ("korvi_app_ready", ready)]:
                with self.subTest(tag=tag, command=command):
                    name = f"{tag}:{command}"
                    if refusal is None:
                        self.assertIsNone(self.outcome_ok(name))
                    elif refusal == "acl":
                        self.assertEqual(self.outcome_error(name),
                                         f"Command {command} not allowed by ACL")
                    else:
                        self.assertEqual(self.outcome_error(name), refusal)

    def test_a_sub_domain_frame_inside_the_own_page_is_refused(self):
        # The own page embeds a frame of a platform sub-domain, which the permission tables
        # admit; the frame's guarded calls are refused, the own page's still pass.
        self.set_script("panel", r"""
(async function () {
  await kv.call("top:korvi_app_ready", "korvi_app_ready", {});
  await kv.call("top:korvi_gate_show", "korvi_gate_show", {});
  await kv.call("top:korvi_signin_state", "korvi_signin_state", {});
  var frame = document.createElement("iframe");
  frame.src = "https://{{SUB_HOST}}/frame.html";
  document.body.appendChild(frame);
})();
""")
        self.set_script("frame", r"""
(async function () {
  await kv.report("frame:origin", self.origin);
  await kv.call("frame:korvi_app_ready", "korvi_app_ready", {});
  await kv.call("frame:korvi_gate_open", "korvi_gate_open", {});
  await kv.call("frame:korvi_gate_show", "korvi_gate_show", {});
  await kv.call("frame:korvi_signin_state", "korvi_signin_state", {});
  await kv.call("frame:korvi_signin_mint", "korvi_signin_mint", {access: "frame-access-0123"});
  await kv.call("frame:korvi_signin_share", "korvi_signin_share", {ticket: "frame-ticket-0123"});
  await kv.call("frame:korvi_signin_forget_here", "korvi_signin_forget_here", {});
})();
""")
        self.launch_shell()

        self.assertIsNone(self.outcome_ok("top:korvi_app_ready"))
        self.assertIsNone(self.outcome_ok("top:korvi_gate_show"))
        self.assertEqual(self.outcome_ok("top:korvi_signin_state"), {"signed_in": False})
        self.assertEqual(self.result("frame:origin"), f"https://{self.hosts.sub}")
        for command, refusal in [("korvi_app_ready", READY_REFUSED),
                                 ("korvi_gate_open", GATE_REFUSED),
                                 ("korvi_gate_show", GATE_REFUSED),
                                 ("korvi_signin_state", "no"),
                                 ("korvi_signin_mint", "no"),
                                 ("korvi_signin_share", "no"),
                                 ("korvi_signin_forget_here", "no")]:
            with self.subTest(command=command):
                self.assertEqual(self.outcome_error(f"frame:{command}"), refusal)
        # None of the frame's sign-in calls reached the platform.
        self.assertEqual([r.path for r in self.server.requests()
                          if r.path.startswith("/api/sso/") or r.path == "/api/auth/logout"], [])
