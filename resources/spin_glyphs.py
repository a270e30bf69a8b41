#!/usr/bin/env python3
"""Writes spin_glyphs.txt: the spin buttons' up and down glyphs as .bmp file images in hex,
ready for UpGlyph.Data / DownGlyph.Data of the form description.

9 x 6 pixels, 32 bits per pixel, uncompressed, rows bottom-up as .bmp files keep them.
A black triangle of rows 1, 3, 5 and 7 pixels on olive (128, 128, 0); the olive of the
bottom-left pixel is the colour drawn transparent.
"""
import os
import struct

WIDTH, HEIGHT = 9, 6
OLIVE = bytes([0, 128, 128, 0])  # blue, green, red, unused
BLACK = bytes([0, 0, 0, 0])


def glyph(up):
    pixels = b""
    for file_row in range(HEIGHT):
        row = HEIGHT - 1 - file_row  # counted from the top
        half_width = -1
        if 1 <= row <= 4:
            half_width = row - 1 if up else 4 - row
        for x in range(WIDTH):
            black = half_width >= 0 and 4 - half_width <= x <= 4 + half_width
            pixels += BLACK if black else OLIVE
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spin_glyphs.txt")
    with open(out, "w", encoding="ascii") as f:
        f.write("# Made by spin_glyphs.py: 9 x 6, 32 bits per pixel, olive drawn transparent.\n")
        f.write("UpGlyph.Data=" + glyph(True).hex().upper() + "\n")
        f.write("DownGlyph.Data=" + glyph(False).hex().upper() + "\n")
