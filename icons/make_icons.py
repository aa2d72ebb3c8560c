#!/usr/bin/env python3
"""Writes icon.png and icon.ico: the 16 x 16 default window icon, drawn with
the same rules as src/app/window_icon.cc. Python standard library only.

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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    png = png_bytes()
    with open(os.path.join(here, "icon.png"), "wb") as out:
        out.write(png)
    with open(os.path.join(here, "icon.ico"), "wb") as out:
        out.write(ico_bytes(png))


if __name__ == "__main__":
    main()
