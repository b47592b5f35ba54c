"""What the packages should hold and how to read them: the packages cpack made, their file
lists, a package unpacked into a folder, the desktop entry's keys, and the pixel size of a PNG."""

from __future__ import annotations

import os
import struct
import subprocess
from pathlib import Path

PROGRAM = "korvi-lantel"
IDENTIFIER = "io.korvi.desktop.lantel"
DESKTOP_ENTRY = f"usr/share/applications/{IDENTIFIER}.desktop"
METAINFO = f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml"
MARKER = f"usr/share/{PROGRAM}/bundle-type"
# The icon theme's size folders and the source icon each one is made from.
ICONS = {
    "32x32": "32x32.png",
    "128x128": "128x128.png",
    "256x256": "128x128@2x.png",
}

# Every package kind installs these files (paths below the root, no leading "/").
COMMON_FILES = {
    f"usr/bin/{PROGRAM}": 0o755,
    DESKTOP_ENTRY: 0o644,
    METAINFO: 0o644,
    MARKER: 0o644,
    **{f"usr/share/icons/hicolor/{size}/apps/{IDENTIFIER}.png": 0o644 for size in ICONS},
}
DEB_FILES = {
    **COMMON_FILES,
    f"usr/share/doc/{PROGRAM}/copyright": 0o644,
    f"usr/share/doc/{PROGRAM}/changelog.Debian.gz": 0o644,
}

SOURCE_DIR = Path(__file__).resolve().parents[2]


def packages_dir() -> Path:
    return Path(os.environ["KORVI_PACKAGES"])


def the_package(suffix: str) -> Path:
    """The one package file of a kind that cpack made."""
    found = sorted(packages_dir().glob(f"*{suffix}"))
    if len(found) != 1:
        raise AssertionError(f"expected one {suffix} package in {packages_dir()}, found {found}")
    return found[0]


def run(*argv: str | Path, check: bool = True, cwd: Path | None = None
        ) -> subprocess.CompletedProcess:
    return subprocess.run([str(a) for a in argv], capture_output=True, text=True, check=check,
                          cwd=cwd, timeout=300)


def listed_entries(listing: str) -> dict[str, tuple[str, str]]:
    """`tar -tv` / `dpkg-deb -c` lines as {path: (mode text, owner/group)}, folders with a
    trailing "/"."""
    entries = {}
    for line in listing.splitlines():
        fields = line.split(None, 5)
        if len(fields) < 6:
            continue
        mode, owner, name = fields[0], fields[1], fields[5].split(" -> ")[0]
        entries[name.removeprefix("./")] = (mode, owner)
    return entries


def mode_text(mode: int) -> str:
    """0o755 as "-rwxr-xr-x"."""
    bits = "rwxrwxrwx"
    return "-" + "".join(bits[i] if mode & (1 << (8 - i)) else "-" for i in range(9))


def unpack_deb(package: Path, root: Path) -> Path:
    run("dpkg-deb", "-x", package, root)
    return root


def unpack_rpm(package: Path, root: Path) -> Path:
    root.mkdir(parents=True, exist_ok=True)
    archive = root.parent / f"{root.name}.tgz"
    with open(package, "rb") as source, open(archive, "wb") as out:
        subprocess.run(["rpm2archive", "-"], stdin=source, stdout=out, check=True, timeout=300)
    run("tar", "-xzf", archive, "-C", root)
    archive.unlink()
    return root


def desktop_entry(path: Path) -> dict[str, str]:
    """The keys of the [Desktop Entry] group, in file order."""
    keys: dict[str, str] = {}
    group = None
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("["):
            group = line.strip()
            continue
        if group == "[Desktop Entry]":
            key, _, value = line.partition("=")
            if key in keys:
                raise AssertionError(f"{path}: key {key} twice")
            keys[key] = value
    return keys


def png_size(path: Path) -> tuple[int, int]:
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG image")
    return struct.unpack(">II", data[16:24])


def icon_lookup(name: str, data_dirs: list[Path]) -> dict[str, Path]:
    """An application icon looked up the way the icon theme rules do for the hicolor theme:
    <data dir>/icons/hicolor/<size>/apps/<name>.png, by size folder."""
    found: dict[str, Path] = {}
    for data_dir in data_dirs:
        theme = data_dir / "icons" / "hicolor"
        for folder in sorted(theme.glob("*/apps")):
            candidate = folder / f"{name}.png"
            if candidate.is_file():
                found.setdefault(folder.parent.name, candidate)
    return found
