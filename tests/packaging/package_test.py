"""The installable packages cpack made (KORVI_PACKAGES) and the plain install rules
(KORVI_BUILD_DIR): file lists and modes, package fields and dependencies, the bundle-type
marker of each kind, the desktop entry and metainfo as the validators see them, lintian's
verdict and a simulated install. Nothing is installed on the system.

    python3 package_test.py DebPackage|RpmPackage|Lintian|PlainInstall"""

from __future__ import annotations

import os
import re
import sys
import tempfile
import unittest
from collections.abc import Callable
from pathlib import Path

from package_files import (COMMON_FILES, DEB_FILES, DESKTOP_ENTRY, ICONS, IDENTIFIER, MARKER,
                           METAINFO, PROGRAM, SOURCE_DIR, desktop_entry, icon_lookup,
                           listed_entries, mode_text, png_size, run, the_package, unpack_deb,
                           unpack_rpm)

SUMMARY = "Korvi desktop standalone \u2014 lantel"
# The desktop entry, key for key: nothing more, nothing less.
DESKTOP_KEYS = {
    "Type": "Application",
    "Name": "Korvi-lantel",
    "Name[fa]": "\u0644\u0627\u0646\u062a\u0644",
    "Comment": SUMMARY,
    "Exec": f"{PROGRAM} %u",
    "Icon": IDENTIFIER,
    "Categories": "Network;",
    "Terminal": "false",
    "StartupWMClass": "Korvi-lantel",
}


class Unpacked(unittest.TestCase):
    """Checks shared by every package kind, on the package unpacked into a temporary root."""

    root: Path
    marker_word = ""
    # Set by each package kind: its file name ending and how it is unpacked into a root.
    suffix = ""
    unpack: Callable[[Path, Path], Path]

    @classmethod
    def setUpClass(cls) -> None:
        cls.package = the_package(cls.suffix)
        cls.temp = tempfile.TemporaryDirectory()
        cls.root = cls.unpack(cls.package, Path(cls.temp.name) / "root")

    @classmethod
    def tearDownClass(cls) -> None:
        cls.temp.cleanup()

    def check_unpacked_root(self) -> None:
        self.assertEqual((self.root / MARKER).read_text(), self.marker_word + "\n")
        self.assertEqual(desktop_entry(self.root / DESKTOP_ENTRY), DESKTOP_KEYS)
        # The icon lookup finds the theme's three sizes, each drawn at its folder's size
        # from the source icon named for it.
        found = icon_lookup(IDENTIFIER, [self.root / "usr/share"])
        self.assertEqual(sorted(found), sorted(ICONS))
        for size, source in ICONS.items():
            with self.subTest(size=size):
                width = int(size.split("x")[0])
                self.assertEqual(png_size(found[size]), (width, width))
                self.assertEqual(found[size].read_bytes(),
                                 (SOURCE_DIR / "config/icons" / source).read_bytes())
        self.assertEqual((self.root / "usr/bin" / PROGRAM).read_bytes()[:4], b"\x7fELF")

    def check_validators(self) -> None:
        desktop = run("desktop-file-validate", self.root / DESKTOP_ENTRY, check=False)
        self.assertEqual((desktop.returncode, desktop.stdout + desktop.stderr), (0, ""))
        metainfo = run("appstreamcli", "validate", "--no-net", "--pedantic", self.root / METAINFO,
                       check=False)
        report = metainfo.stdout + metainfo.stderr
        self.assertEqual(metainfo.returncode, 0, report)
        self.assertNotRegex(report, r"(?m)^[EW]: ")


class DebPackage(Unpacked):
    marker_word = "deb"
    suffix = ".deb"
    unpack = staticmethod(unpack_deb)

    def field(self, name: str) -> str:
        return run("dpkg-deb", "-f", self.package, name).stdout.strip()

    def test_file_list_modes_and_owners(self):
        entries = listed_entries(run("dpkg-deb", "-c", self.package).stdout)
        files = {path: mode for path, (mode, _) in entries.items() if not path.endswith("/")}
        self.assertEqual(files, {path: mode_text(mode) for path, mode in DEB_FILES.items()})
        for path, (mode, owner) in entries.items():
            with self.subTest(path=path):
                self.assertEqual(owner, "root/root")
                if path.endswith("/"):
                    self.assertEqual(mode, "drwxr-xr-x")

    def test_control_fields(self):
        arch = run("dpkg", "--print-architecture").stdout.strip()
        self.assertEqual(self.package.name, f"{PROGRAM}_1.0.0-1_{arch}.deb")
        expected = {
            "Package": PROGRAM,
            "Version": "1.0.0-1",
            "Architecture": arch,
            "Section": "net",
            "Priority": "optional",
            "Recommends": "speech-dispatcher",
        }
        for name, value in expected.items():
            with self.subTest(field=name):
                self.assertEqual(self.field(name), value)
        self.assertRegex(self.field("Maintainer"), r"^Korvi <[^<>@\s]+@[^<>@\s]+>$")
        description = self.field("Description").splitlines()
        self.assertEqual(description[0], SUMMARY)
        self.assertTrue(description[1:], "no long description")

    def test_depends_on_the_libraries_found_and_the_programs_started(self):
        depends = {re.sub(r"\s*\(.*\)", "", d).strip() for d in self.field("Depends").split(",")}
        # The programs the shell starts, and what dpkg-shlibdeps found for the libraries it
        # links (a sample that any build of it links).
        for name in ["pkexec", "xdg-utils", "libwebkit2gtk-4.1-0", "libgtk-3-0",
                     "libsecret-1-0", "libcurl4", "libc6", "libstdc++6"]:
            with self.subTest(depends=name):
                self.assertIn(name, depends)
        self.assertNotIn("speech-dispatcher", depends)

    def test_unpacked_root(self):
        self.check_unpacked_root()
        copyright_text = (self.root / f"usr/share/doc/{PROGRAM}/copyright").read_text()
        self.assertIn("Copyright: 2026 Korvi", copyright_text)

    def test_validators(self):
        self.check_validators()

    def test_simulated_install(self):
        # A path with a "/" in it names a package file rather than a package in a repository.
        simulated = run("apt-get", "install", "--simulate", "--no-install-recommends",
                        f"./{self.package.name}", check=False, cwd=self.package.parent)
        self.assertEqual(simulated.returncode, 0, simulated.stdout + simulated.stderr)
        self.assertRegex(simulated.stdout, rf"(?m)^Inst {PROGRAM} \(1\.0\.0-1 ")
        self.assertRegex(simulated.stdout, rf"(?m)^Conf {PROGRAM} \(1\.0\.0-1 ")


class RpmPackage(Unpacked):
    marker_word = "rpm"
    suffix = ".rpm"
    unpack = staticmethod(unpack_rpm)

    def query(self, *what: str) -> list[str]:
        return run("rpm", "-qp", *what, self.package).stdout.splitlines()

    def test_file_list_and_modes(self):
        # Besides rpmbuild's own build-id links below /usr/lib/.build-id.
        listed = {p for p in self.query("--queryformat", "[%{FILENAMES} %{FILEMODES:perms}\n]")
                  if not p.startswith("/usr/lib/.build-id")}
        expected = {f"/{path} {mode_text(mode)}" for path, mode in COMMON_FILES.items()}
        # The package owns its own data folder and none of the system's shared folders.
        expected.add(f"/usr/share/{PROGRAM} drwxr-xr-x")
        self.assertEqual(listed, expected)

    def test_header(self):
        header = self.query("--queryformat",
                            "%{NAME}\n%{VERSION}\n%{RELEASE}\n%{LICENSE}\n%{SUMMARY}\n")
        self.assertEqual(header, [PROGRAM, "1.0.0", "1", "LicenseRef-proprietary", SUMMARY])
        self.assertNotIn("CPack", "\n".join(self.query("--queryformat", "%{DESCRIPTION}")))

    def test_dependencies(self):
        requires = set(self.query("--requires"))
        for name in ["/usr/bin/pkexec", "/usr/bin/xdg-open", "libwebkit2gtk-4.1.so.0()(64bit)",
                     "libgtk-3.so.0()(64bit)", "libsecret-1.so.0()(64bit)",
                     "libcurl.so.4()(64bit)"]:
            with self.subTest(requires=name):
                self.assertIn(name, requires)
        self.assertEqual(self.query("--recommends"), ["/usr/bin/spd-say"])
        self.assertNotIn("/usr/bin/spd-say", requires)

    def test_unpacked_root(self):
        self.check_unpacked_root()
        self.assertFalse((self.root / "usr/share/doc").exists())

    def test_validators(self):
        self.check_validators()


class Lintian(unittest.TestCase):
    # Tags that stay, and why:
    #   initial-upload-closes-no-bugs  the package is not uploaded to Debian's archive, so no
    #                                  bug asks for it
    #   no-manual-page                 the command line is described in the README
    SUPPRESSED = ["initial-upload-closes-no-bugs", "no-manual-page"]

    def test_no_error_or_warning(self):
        result = run("lintian", "--fail-on", "error,warning", "--suppress-tags",
                     ",".join(self.SUPPRESSED), the_package(".deb"), check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")


class PlainInstall(unittest.TestCase):
    """`cmake --install` on its own: everything but the package-only files, so a hand install
    names no package kind."""

    def test_install_rules(self):
        with tempfile.TemporaryDirectory() as temp:
            prefix = Path(temp) / "usr"
            run("cmake", "--install", os.environ["KORVI_BUILD_DIR"], "--prefix", prefix)
            installed = {str(p.relative_to(temp)): p.stat().st_mode & 0o777
                         for p in Path(temp).rglob("*") if p.is_file()}
            expected = {path: mode for path, mode in COMMON_FILES.items() if path != MARKER}
            self.assertEqual(installed, expected)
            self.assertEqual(desktop_entry(prefix / "share/applications" /
                                           f"{IDENTIFIER}.desktop"), DESKTOP_KEYS)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
