#!/usr/bin/env python3
"""Draws Kelvara's icons beside this script, all one image: a square cut by
its diagonals into four triangles, yellow at the top, red at the bottom,
blue left and right, with dark lines along the diagonals (kelvara.svg is
the same image as a drawing).

- 129.png: the window's icon, 32x32, pixel for pixel in its four colours
  and black, as it has always been;
- hicolor/kelvara-N.png: the icon theme's sizes (res/CMakeLists.txt's
  KELVARA_ICON_SIZES), smoothed, each diagonal at least a pixel wide; the
  window takes them too, so the desktop's menu, the title bar and the About
  box show one image at every size.

Only the standard library is used; run it again after changing the drawing
and commit the PNGs.
"""
import math
import os
import re
import struct
import zlib

BLACK = (0, 0, 0, 255)
YELLOW = (255, 255, 0, 255)
RED = (255, 0, 0, 255)
BLUE = (0, 0, 255, 255)
# The smoothed sizes' lines: dark, as the window icon's black is.
LINE = (32, 32, 32, 255)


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


def colour_at(x, y, size, reach, line):
    """The colour of the point (x, y) of a square `size` wide, whose
    diagonals are lines `reach` wide on each side, measured across."""
    last = size
    if abs(x - y) / math.sqrt(2) < reach or abs(x + y - last) / math.sqrt(2) < reach:
        return line
    if y < x and y < last - x:
        return YELLOW
    if y > x and y > last - x:
        return RED
    return BLUE


def app_icon(size=32):
    """Pixel for pixel: a pixel takes the colour of its centre."""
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


def theme_icon(size, samples=4):
    """Smoothed: each pixel the mean of samples x samples points in it. The
    lines are size / 32 wide, as in the window's icon, and never thinner
    than a pixel, so that they show at 16 pixels too."""
    reach = max(size / 32, 1.0) / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    colour = colour_at(px, py, size, reach, LINE)
                    for i in range(4):
                        total[i] += colour[i]
            row.append(tuple(round(c / samples ** 2) for c in total))
        rows.append(row)
    return rows


def theme_sizes(here):
    with open(os.path.join(here, "..", "CMakeLists.txt")) as cmake:
        found = re.search(r"^set\(KELVARA_ICON_SIZES ([0-9 ]+)\)$", cmake.read(), re.M)
    return [int(size) for size in found.group(1).split()]


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "129.png"), app_icon())
    os.makedirs(os.path.join(here, "hicolor"), exist_ok=True)
    for size in theme_sizes(here):
        write_png(os.path.join(here, "hicolor", "kelvara-%d.png" % size), theme_icon(size))
