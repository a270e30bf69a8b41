#!/usr/bin/env python3
"""Writes resources/tishannik.ico: 32 x 32, 4 bits per pixel with the standard
16-colour palette and a transparency mask. A black disc 31 pixels across with
three yellow blades (top, lower left, lower right) meeting near its centre.

Run it again after changing the drawing: python3 tools/make_icon.py
"""
import math
import os
import struct

SIZE = 32
PALETTE = [  # the standard Windows 16-colour palette, as (r, g, b)
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, YELLOW = 0, 11
CX = CY = 15.0          # the disc spans pixels 0..30
DISC_R = 15.5
BLADE_INNER, BLADE_OUTER = 2.6, 13.2
HUB_R = 1.6             # a small yellow hub where the blades meet
BLADE_HALF_ANGLE = 30.0
BLADE_DIRECTIONS = (90.0, 210.0, 330.0)  # degrees, counter-clockwise, y up


def pixel(x, y):
    """Palette index, or None where the icon is transparent."""
    dx, dy = x - CX, CY - y
    r = math.hypot(dx, dy)
    if r > DISC_R:
        return None
    if r <= HUB_R:
        return YELLOW
    if BLADE_INNER <= r <= BLADE_OUTER:
        angle = math.degrees(math.atan2(dy, dx)) % 360.0
        for d in BLADE_DIRECTIONS:
            diff = abs((angle - d + 180.0) % 360.0 - 180.0)
            if diff <= BLADE_HALF_ANGLE:
                return YELLOW
    return BLACK


def build():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor = b''
    mask = b''
    for y in reversed(range(SIZE)):  # bottom-up
        row = rows[y]
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor += bytes([(hi << 4) | lo])
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += struct.pack('>I', bits)  # 32 pixels: exactly one DWORD-aligned row
    image = header + palette + xor + mask
    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return icondir + entry + image


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'tishannik.ico')
    with open(out, 'wb') as f:
        f.write(build())
    print(os.path.normpath(out))
