"""Finds the places outside the framework that name GTK, GDK, WebKit, GLib, GIO or libsoup.

Under src/ and config/ only src/framework may include their headers (or the framework's own
headers that wrap them) and link them. The shared sign-in library's keyring file speaks
GLib through libsecret and is the one exception there. tests/ and bench/ are not scanned.
Run with the source root; prints one line per finding and exits 1 when there is any.
"""

import pathlib
import re
import sys

SCANNED = ("src", "config", "shared-signin")
FRAMEWORK = pathlib.PurePosixPath("src/framework")
# The keyring code: its GLib use stays behind this file.
KEYRING_FILES = {pathlib.PurePosixPath("shared-signin/src/shared_signin/vault.cpp")}
KEYRING_BUILD = pathlib.PurePosixPath("shared-signin/CMakeLists.txt")

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp", ".inc"}
# An include whose path names one of the toolkits, or a framework header that wraps one.
TOOLKIT_INCLUDE = re.compile(
    r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]*(?:gtk|gdk|webkit|glib|gio/|gobject|libsoup|'
    r'javascriptcore|jsc/)[^>"]*)[>"]',
    re.IGNORECASE | re.MULTILINE)
# A link or package line naming one of them in a CMake file.
TOOLKIT_LINK = re.compile(
    r"(PkgConfig::(?:GTK\w*|GDK\w*|WEBKIT\w*|GLIB\w*|GIO\w*|GOBJECT\w*|SOUP\w*|LIBSOUP\w*)"
    r"|gtk\+-[0-9.]+|webkit2gtk-[0-9.]+|glib-2\.0|gio-2\.0|gio-unix-2\.0|gobject-2\.0"
    r"|libsoup-[0-9.]+|korvi_glib_handles)")
# What the keyring code may link: the handle header's target and libsecret.
KEYRING_LINKS = {"korvi_glib_handles"}


def is_cmake(path):
    return path.name == "CMakeLists.txt" or path.suffix == ".cmake"


def findings(root):
    root = pathlib.Path(root)
    found = []
    for top in SCANNED:
        for path in sorted((root / top).rglob("*")):
            if not path.is_file():
                continue
            relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
            if relative.is_relative_to(FRAMEWORK):
                continue
            if path.suffix in SOURCE_SUFFIXES:
                if relative in KEYRING_FILES:
                    continue
                text = path.read_text(encoding="utf-8", errors="replace")
                for match in TOOLKIT_INCLUDE.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    found.append(f"{relative}:{line}: includes {match.group(1)}")
            elif is_cmake(path):
                text = path.read_text(encoding="utf-8", errors="replace")
                for match in TOOLKIT_LINK.finditer(text):
                    if relative == KEYRING_BUILD and match.group(1) in KEYRING_LINKS:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    found.append(f"{relative}:{line}: names {match.group(1)}")
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: layer_scan.py SOURCE_ROOT", file=sys.stderr)
        return 2
    found = findings(argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
