"""Menus and images in the shell's own main window, admitted by the real permission tables: a
window menu makes the page shorter, its accelerator pressed on the keyboard reaches the page
as menu-activated, a popup menu maps a window of its own and goes again on Escape, and images
are read only from the app's own folders, a link that leads out of them refused."""

import json
import os
import re
import subprocess
import time
from pathlib import Path

from harness import DEADLINE, Scenario

IDENTIFIER = "io.korvi.desktop.lantel"
PNG = Path(__file__).resolve().parents[2] / "framework" / "images" / "two-by-two.png"

PANEL = r"""
(async function () {
  var api = window["{{PAGE_API_INVOKE}}".split(".")[0]];
  var count = 0;
  await api.listen("menu-activated", function (e) { kv.report("activated:" + (++count), e.payload); });
  var full = innerHeight;
  var made = await kv.invoke("plugin:menu|new", {kind: "Menu", options: {id: "bar", items: [
      {kind: "Submenu", id: "panel", text: "Panel", items: [
          {kind: "MenuItem", id: "refresh", text: "Refresh", accelerator: "<Control><Shift>r"}]}]}});
  await kv.call("window-menu", "plugin:menu|set_as_window_menu", {rid: made.value[0]});
  var shorter = await kv.until(function () { return innerHeight < full; }, 10000);
  await kv.report("shorter", !!shorter);
  await kv.wait("pressed");
  var panel = await kv.invoke("plugin:menu|get", {rid: made.value[0], kind: "Menu", id: "panel"});
  await kv.call("popup", "plugin:menu|popup", {rid: panel.value[0], kind: "Submenu", at: {x: 30, y: 40}});
  await kv.wait("dismissed");
  var cases = {{IMAGE_CASES}};
  for (var name in cases) {
    var image = await kv.invoke("plugin:image|from_path", {path: cases[name]});
    if (image.ok) image = await kv.invoke("plugin:image|size", {rid: image.value});
    await kv.report("image:" + name, image);
  }
})();
"""


def override_redirect_windows() -> int:
    """The mapped windows that no window manager would manage: popup menus and the like."""
    tree = subprocess.run(["xwininfo", "-root", "-children", "-int"], capture_output=True,
                          text=True, timeout=20).stdout
    count = 0
    for window_id in re.findall(r"^\s+(\d+) ", tree, re.MULTILINE):
        info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True,
                              timeout=20).stdout
        if "Map State: IsViewable" in info and "Override Redirect State: yes" in info:
            count += 1
    return count


def wait_for(test, what: str):
    deadline = time.monotonic() + DEADLINE
    while not test():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


class MenusAndImages(Scenario):
    def test_menus_and_images_in_the_main_window(self):
        data = self.home / "data" / IDENTIFIER
        outside = self.home / "data" / "elsewhere"
        data.mkdir(parents=True)
        outside.mkdir(parents=True)
        png = PNG.read_bytes()
        (data / "icon.png").write_bytes(png)
        (outside / "icon.png").write_bytes(png)
        os.symlink(outside / "icon.png", data / "leaves.png")
        cases = {"inside": str(data / "icon.png"), "link-leaves": str(data / "leaves.png"),
                 "outside": str(outside / "icon.png")}
        self.set_script("panel", PANEL.replace("{{IMAGE_CASES}}", json.dumps(cases)))
        self.launch_shell()

        self.assertIsNone(self.outcome_ok("window-menu"))
        self.assertTrue(self.result("shorter"), "a menu bar takes room from the page")
        window = self.windows(lambda ws: len(ws) == 1, what="the main window")[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window.id)], check=True,
                       timeout=20)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+r"], check=True,
                       timeout=20)
        self.assertEqual(self.result("activated:1"), {"id": "refresh"})

        before = override_redirect_windows()
        self.server.signal("pressed")
        self.assertIsNone(self.outcome_ok("popup"))
        wait_for(lambda: override_redirect_windows() > before, "the popup menu to map")
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=20)
        wait_for(lambda: override_redirect_windows() == before, "the popup menu to go")
        self.server.signal("dismissed")

        self.assertEqual(self.result("image:inside"),
                         {"ok": True, "value": {"width": 2, "height": 2}})
        for name in ("link-leaves", "outside"):
            with self.subTest(name):
                self.assertEqual(self.result(f"image:{name}"),
                                 {"ok": False, "error": "path not allowed"})
