#!/usr/bin/env python3
"""Draws the window's icon, 129.png, beside this script: a 32x32 square cut
by its diagonals into four triangles, yellow at the top, red at the bottom,
blue left and right, with dark lines along the diagonals.

The desktop's icon (the icon theme's hicolor/kelvara-N.png) is another
drawing, kelvara.svg, rendered by render_icons.sh.

Only the standard library is used; run it again after changing the drawing.
"""
import math
import os
import struct
import zlib

BLACK = (0, 0, 0, 255)
YELLOW = (255, 255, 0, 255)
RED = (255, 0, 0, 255)
BLUE = (0, 0, 255, 255)


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def app_icon(size=32):
    last = size - 1
    # A pixel is on a diagonal when its centre lies within half the line's
    # width (size / 32) of it, measured across the line: |x - y| / sqrt(2).
    reach = size / 32 / math.sqrt(2)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if abs(x - y) < reach or abs(x + y - last) < reach:
                row.append(BLACK)
            elif y < x and y < last - x:
                row.append(YELLOW)
            elif y > x and y > last - x:
                row.append(RED)
            else:
                row.append(BLUE)
        rows.append(row)
    return rows


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "129.png"), app_icon())
