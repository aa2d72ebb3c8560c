#!/usr/bin/env python3
"""Writes icon.png and icon.ico, the 16 x 16 default window icon, and
quillmere.svg, the same design on a 16-unit grid from which the build renders
the launcher icons of every size. Drawn with the same rules as
src/app/window_icon.cc. Python standard library only.

    python3 icons/make_icons.py
"""
import os
import struct
import zlib

SIZE = 16
GLYPH = [
    "..####..",
    ".#....#.",
    "#......#",
    "#......#",
    "#...#..#",
    "#....#.#",
    ".#....#.",
    "..####.#",
]


def pixel(x, y):
    if x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return (0xE8, 0xF0, 0xFA, 0xA0)
    if 4 <= x < 12 and 4 <= y < 12 and GLYPH[y - 4][x - 4] == "#":
        return (0xFF, 0xFF, 0xFF, 0xFF)
    return (0x14, 0x56, 0xA0, 0xFF)


def png_bytes():
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def ico_bytes(png):
    # One image, stored as PNG (allowed since Windows Vista).
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(png), 6 + 16)
    return directory + entry + png


def svg_text():
    # One unit a pixel, edges kept sharp, so whole-number scales give the
    # pixels of the window icon, only larger.
    background = "#%02X%02X%02X" % pixel(2, 2)[:3]
    frame = pixel(0, 0)
    glyph = "".join("M%d %dh1v1h-1z" % (x, y)
                    for y in range(4, 12) for x in range(4, 12) if GLYPH[y - 4][x - 4] == "#")
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16"'
        ' shape-rendering="crispEdges">\n'
        '  <path fill="#%02X%02X%02X" fill-opacity="%.4f" fill-rule="evenodd"'
        ' d="M0 0h16v16h-16z M1 1v14h14v-14z"/>\n'
        '  <rect x="1" y="1" width="14" height="14" fill="%s"/>\n'
        '  <path fill="#FFFFFF" d="%s"/>\n'
        "</svg>\n" % (frame[0], frame[1], frame[2], frame[3] / 255, background, glyph))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "quillmere.svg"), "w") as out:
        out.write(svg_text())
    png = png_bytes()
    with open(os.path.join(here, "icon.png"), "wb") as out:
        out.write(png)
    with open(os.path.join(here, "icon.ico"), "wb") as out:
        out.write(ico_bytes(png))


if __name__ == "__main__":
    main()
