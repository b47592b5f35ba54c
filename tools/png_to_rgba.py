#!/usr/bin/env python3
"""Build-time tool: decodes the window icon PNG to straight-alpha RGBA rows (top to
bottom) and writes them as a C++ constant.

Usage: png_to_rgba.py <input.png> <output.cpp>

Accepts 8-bit RGBA PNGs without interlacing (what the icon files are). The build fails
when a corner pixel is not fully transparent (all four bytes zero), since every window
shows the icon with those corners cut away.
"""
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        if pos + 8 > len(data):
            raise ValueError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc_end = pos + 12 + length
        if crc_end > len(data):
            raise ValueError("truncated chunk")
        (crc,) = struct.unpack(">I", data[pos + 8 + length:crc_end])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in chunk %r" % kind)
        yield kind, body
        if kind == b"IEND":
            return
        pos = crc_end
    raise ValueError("missing IEND")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    out = bytearray()
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        if pos + 1 + stride > len(raw):
            raise ValueError("image data too short")
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            up_left = prev[i - bpp] if i >= bpp else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = left
            elif kind == 2:
                pred = up
            elif kind == 3:
                pred = (left + up) // 2
            elif kind == 4:
                pred = paeth(left, up, up_left)
            else:
                raise ValueError("unknown filter type %d" % kind)
            line[i] = (line[i] + pred) & 0xFF
        out += line
        prev = line
    return bytes(out)


def decode_rgba(data):
    header = None
    compressed = bytearray()
    for kind, body in read_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise ValueError("missing IHDR")
    width, height, depth, colour, compression, filtering, interlace = header
    if depth != 8 or colour != 6 or compression != 0 or filtering != 0 or interlace != 0:
        raise ValueError("only 8-bit RGBA PNGs without interlacing are supported")
    return width, height, unfilter(zlib.decompress(bytes(compressed)), width, height, 4)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: png_to_rgba.py <input.png> <output.cpp>\n")
        return 2
    with open(argv[1], "rb") as f:
        width, height, pixels = decode_rgba(f.read())
    corners = [0, width - 1, (height - 1) * width, height * width - 1]
    for index in corners:
        if pixels[index * 4:index * 4 + 4] != b"\0\0\0\0":
            sys.stderr.write("png_to_rgba: corner pixel %d of %s is not fully transparent\n"
                             % (index, argv[1]))
            return 1
    rows = []
    for start in range(0, len(pixels), 16):
        rows.append("    " + " ".join("%d," % b for b in pixels[start:start + 16]))
    text = (
        "// Generated at build time by png_to_rgba.py from the window icon; do not edit.\n"
        "#include \"app_context/generated_data.hpp\"\n\n"
        "namespace korvi::config::generated {\n\n"
        "extern const std::uint32_t kWindowIconWidth = %d;\n"
        "extern const std::uint32_t kWindowIconHeight = %d;\n"
        "extern const std::size_t kWindowIconSize = %d;\n"
        "alignas(4) extern const std::uint8_t kWindowIconRgba[%d] = {\n%s\n};\n\n"
        "}  // namespace korvi::config::generated\n"
        % (width, height, len(pixels), len(pixels), "\n".join(rows)))
    with open(argv[2], "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (OSError, ValueError, zlib.error) as error:
        sys.stderr.write("png_to_rgba: %s\n" % error)
        sys.exit(1)
