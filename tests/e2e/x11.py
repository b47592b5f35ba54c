"""What the X display shows: top-level windows with their titles, states and geometry, and
screenshots. Uses x11-utils (xwininfo, xprop) and ImageMagick's /usr/bin/import."""

from __future__ import annotations

import os
import re
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

IMPORT = "/usr/bin/import"  # ImageMagick's; the `convert` on PATH may be something else


@dataclass
class X11Window:
    id: int
    title: str  # _NET_WM_NAME (UTF-8), else WM_NAME
    wm_class: tuple[str, ...]
    state: tuple[str, ...]  # _NET_WM_STATE atoms
    x: int
    y: int
    width: int
    height: int
    mapped: bool
    motif_hints: tuple[int, ...] | None  # _MOTIF_WM_HINTS (flags, functions, decorations, ...)
    frame_extents: tuple[int, ...] | None = None  # _NET_FRAME_EXTENTS (left, right, top, bottom)

    @property
    def decorated(self) -> bool:
        """What the window asks of a window manager: a frame unless the Motif hints turn
        decorations off (flag bit 2 set and decorations 0)."""
        hints = self.motif_hints
        return not (hints and len(hints) >= 3 and hints[0] & 2 and hints[2] == 0)

    @property
    def maximized(self) -> bool:
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= set(self.state)


def _env() -> dict[str, str]:
    env = dict(os.environ)
    env["LC_ALL"] = "C.UTF-8"  # xprop prints UTF-8 titles as they are only in a UTF-8 locale
    return env


def _run(argv: list[str]) -> str:
    return subprocess.run(argv, env=_env(), capture_output=True, text=True, timeout=20).stdout


def _unquote(value: str) -> str:
    """An xprop string value ("...", with backslash escapes) as text."""
    value = value.strip()
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        value = value[1:-1]
    raw = bytearray()
    i = 0
    data = value.encode("utf-8")
    while i < len(data):
        if data[i] == 0x5C and i + 1 < len(data):  # backslash
            nxt = data[i + 1 : i + 4]
            if re.fullmatch(rb"[0-7]{3}", nxt):
                raw.append(int(nxt, 8))
                i += 4
                continue
            raw.append(data[i + 1])
            i += 2
            continue
        raw.append(data[i])
        i += 1
    return raw.decode("utf-8", "replace")


def window_info(window_id: int) -> X11Window:
    props = _run(["xprop", "-id", str(window_id), "_NET_WM_NAME", "WM_NAME", "WM_CLASS",
                  "_NET_WM_STATE", "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS"])
    values: dict[str, str] = {}
    for line in props.splitlines():
        match = re.match(r"^(\w+)\([^)]*\) = (.*)$", line)
        if match:
            values[match.group(1)] = match.group(2)
        else:
            match = re.match(r"^(\w+):\s+(.*)$", line)
            if match:
                values.setdefault(match.group(1), "")
    title = _unquote(values["_NET_WM_NAME"]) if "_NET_WM_NAME" in values else (
        _unquote(values.get("WM_NAME", '""')))
    wm_class = tuple(_unquote(part) for part in re.findall(r'"(?:[^"\\]|\\.)*"',
                                                             values.get("WM_CLASS", "")))
    state = tuple(s.strip() for s in values.get("_NET_WM_STATE", "").split(",") if s.strip())

    motif_hints = _numbers(values.get("_MOTIF_WM_HINTS"))

    geometry = _run(["xwininfo", "-id", str(window_id)])

    def number(label: str) -> int:
        match = re.search(rf"{label}:\s+(-?\d+)", geometry)
        return int(match.group(1)) if match else 0

    return X11Window(
        id=window_id,
        title=title,
        wm_class=wm_class,
        state=state,
        x=number("Absolute upper-left X"),
        y=number("Absolute upper-left Y"),
        width=number("Width"),
        height=number("Height"),
        mapped="Map State: IsViewable" in geometry,
        motif_hints=motif_hints,
        frame_extents=_numbers(values.get("_NET_FRAME_EXTENTS")),
    )


def _numbers(value: str | None) -> tuple[int, ...] | None:
    """An xprop list of cardinals ("1, 2, 3") as numbers; None when the property is unset."""
    if not value or not re.match(r"^\s*-?\d", value):
        return None
    return tuple(int(v.strip(), 0) for v in value.split(","))


def root_numbers(name: str) -> tuple[int, ...] | None:
    """A cardinal list property of the root window (_NET_WORKAREA ...)."""
    match = re.match(rf"^{name}\([^)]*\) = (.*)$", _run(["xprop", "-root", name]).strip())
    return _numbers(match.group(1)) if match else None


def window_manager_running() -> bool:
    """Whether an EWMH window manager has announced itself on the root window."""
    return "window id #" in _run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])


def managed_windows() -> list[X11Window]:
    """The mapped application windows a window manager lists (_NET_CLIENT_LIST): under a
    window manager the root's children are its frames, the applications' windows sit inside."""
    match = re.search(r"window id # (.*)$", _run(["xprop", "-root", "_NET_CLIENT_LIST"]))
    ids = [int(v.strip(), 16) for v in match.group(1).split(",")] if match else []
    return [info for info in map(window_info, ids) if info.mapped]


def top_level_windows() -> list[X11Window]:
    """Mapped application windows (children of the root that carry a WM_CLASS)."""
    tree = _run(["xwininfo", "-root", "-children", "-int"])
    ids = [int(m.group(1)) for m in re.finditer(r"^\s+(\d+) ", tree, re.MULTILINE)]
    windows = []
    for window_id in ids:
        info = window_info(window_id)
        if info.mapped and info.wm_class:
            windows.append(info)
    return windows


def wait_windows(predicate, timeout: float = 30.0, what: str = "windows",
                 lister=top_level_windows) -> list[X11Window]:
    """Polls the display until `predicate(windows)` holds; answers the windows then."""
    deadline = time.monotonic() + timeout
    while True:
        windows = lister()
        if predicate(windows):
            return windows
        if time.monotonic() > deadline:
            raise TimeoutError(f"no {what} within {timeout:.0f} s; have {windows}")
        time.sleep(0.2)


def screenshot(path: Path) -> bool:
    path.parent.mkdir(parents=True, exist_ok=True)
    done = subprocess.run([IMPORT, "-window", "root", str(path)], env=_env(),
                          capture_output=True, timeout=30)
    return done.returncode == 0
