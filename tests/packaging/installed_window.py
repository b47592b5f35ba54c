"""The Debian package unpacked into a temporary root and started the way a desktop starts it:
the desktop entry's Exec names the unpacked program (found on a search path that holds only
the unpacked bin folder), its Icon resolves through the unpacked hicolor folders, and the
program opens its window on the test panel with the WM class that StartupWMClass names.

Runs in the end-to-end sandbox (tests/e2e/sandbox.sh with its harness)."""

from __future__ import annotations

import shlex
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import Scenario  # noqa: E402
from package_files import (DESKTOP_ENTRY, ICONS, PROGRAM, desktop_entry,  # noqa: E402
                           icon_lookup, the_package, unpack_deb)


class InstalledWindow(Scenario):
    needs_shell = False  # the program under test is the unpacked one

    def test_desktop_entry_starts_the_unpacked_program(self):
        root = unpack_deb(the_package(".deb"), self.home / "root")
        entry = desktop_entry(root / DESKTOP_ENTRY)
        bin_dir = root / "usr/bin"
        data_dir = root / "usr/share"

        # Exec as a launcher runs it: the field code %u stands for no address here.
        argv = [word for word in shlex.split(entry["Exec"]) if word != "%u"]
        program = shutil.which(argv[0], path=str(bin_dir))
        self.assertEqual(program, str(bin_dir / PROGRAM))
        self.assertEqual(sorted(icon_lookup(entry["Icon"], [data_dir])), sorted(ICONS))

        # The unpacked data folder first, as an install under /usr would be, and the system's
        # own after it (GLib's settings schemas live there).
        env = self.environment(PATH=f"{bin_dir}:/usr/bin:/bin",
                               XDG_DATA_DIRS=f"{data_dir}:/usr/local/share:/usr/share")
        self.launch("shell", [program, *argv[1:]], env)
        boot = self.result("panel-boot")
        self.assertEqual(boot["href"], self.hosts.start_url)
        windows = self.windows(lambda ws: len(ws) == 1, what="the main window")
        self.assertEqual(windows[0].wm_class[1:], (entry["StartupWMClass"],))
