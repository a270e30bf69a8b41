#!/usr/bin/env python3
"""Prints the spin-button glyphs as hex lines for the form description: 9 x 6 pixels,
32 bits per pixel, a black triangle on olive (128, 128, 0), the colour drawn
transparent (that of the bottom-left pixel). Run: python3 tools/make_glyphs.py"""
import struct

W, H = 9, 6
OLIVE = (128, 128, 0)
BLACK = (0, 0, 0)
WIDTHS_UP = [0, 1, 3, 5, 7, 0]  # pixels per row, top to bottom


def bmp(widths):
    rows = []
    for y in range(H):
        w = widths[y]
        left = (W - w) // 2
        rows.append([BLACK if left <= x < left + w else OLIVE for x in range(W)])
    pixels = b''
    for row in reversed(rows):  # bottom-up
        for r, g, b in row:
            pixels += struct.pack('<BBBB', b, g, r, 0)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def hexlines(data, indent):
    h = data.hex().upper()
    return '\n'.join(indent + h[i:i + 64] for i in range(0, len(h), 64))


if __name__ == '__main__':
    up = bmp(WIDTHS_UP)
    down = bmp([0, 7, 5, 3, 1, 0])
    print('UpGlyph.Data = {\n' + hexlines(up, '  ') + '}')
    print('DownGlyph.Data = {\n' + hexlines(down, '  ') + '}')
