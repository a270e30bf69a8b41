#!/usr/bin/env python3
"""The spin buttons' glyphs, from one place.

Writes lib/vcl/SpinGlyphs.h (the glyph data: .bmp file images as bytes, which the spin
button draws by default and the tests use), and puts the same bytes as hex into every
UpGlyph.Data / DownGlyph.Data block of resources/Unit1.dfm, the form description.

Each glyph is 9 x 6 pixels, 32 bits per pixel, uncompressed, rows bottom-up as .bmp files
keep them: a black triangle of rows 1, 3, 5 and 7 pixels on olive (128, 128, 0), the
colour of the bottom-left pixel, which is drawn transparent. The glyph is a mask: the
spin button draws the triangle in the button text colour of the scheme or theme.

Run: python3 tools/make_glyphs.py          (writes both files)
     python3 tools/make_glyphs.py --check  (exit status 1 when either is out of date)
"""
import os
import re
import struct
import sys

W, H = 9, 6
OLIVE = (128, 128, 0)
BLACK = (0, 0, 0)
# Black pixels per row, top to bottom.
WIDTHS = {'Up': [0, 1, 3, 5, 7, 0], 'Down': [0, 7, 5, 3, 1, 0]}

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = os.path.join(ROOT, 'lib', 'vcl', 'SpinGlyphs.h')
FORM = os.path.join(ROOT, 'resources', 'Unit1.dfm')


def bmp(widths):
    rows = []
    for w in widths:
        left = (W - w) // 2
        rows.append([BLACK if left <= x < left + w else OLIVE for x in range(W)])
    pixels = b''
    for row in reversed(rows):  # bottom-up
        for r, g, b in row:
            pixels += struct.pack('<BBBB', b, g, r, 0)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def header_text(glyphs):
    out = ['// The spin button\'s glyphs: .bmp file images, 9 x 6 pixels at 32 bits per pixel, a',
           '// black triangle pointing up or down on olive, the colour drawn transparent. A mask:',
           '// the triangle is drawn in the button text colour.',
           '// Made by tools/make_glyphs.py, which writes the same bytes into the form',
           '// description: change the script, not this file.',
           '#pragma once', '', '#include <cstdint>', '', 'namespace vcl {', '']
    for kind in ('Up', 'Down'):
        data = glyphs[kind]
        out.append('inline constexpr std::uint8_t kSpin%sGlyph[%d] = {' % (kind, len(data)))
        for i in range(0, len(data), 12):
            out.append('    ' + ', '.join('0x%02X' % b for b in data[i:i + 12]) + ',')
        out.append('};')
        out.append('')
    out.append('}  // namespace vcl')
    return '\n'.join(out) + '\n'


def form_text(text, glyphs):
    def block(match):
        indent, kind = match.group(1), match.group(2)
        h = glyphs[kind].hex().upper()
        lines = [indent + '  ' + h[i:i + 64] for i in range(0, len(h), 64)]
        return indent + kind + 'Glyph.Data = {\n' + '\n'.join(lines) + '}'
    return re.sub(r'( *)(Up|Down)Glyph\.Data = \{[^}]*\}', block, text)


def main():
    glyphs = {kind: bmp(widths) for kind, widths in WIDTHS.items()}
    with open(FORM, encoding='utf-8', newline='') as f:
        form = f.read()
    wanted = {HEADER: header_text(glyphs), FORM: form_text(form, glyphs)}
    stale = []
    for path, text in wanted.items():
        current = None
        if os.path.exists(path):
            with open(path, encoding='utf-8', newline='') as f:
                current = f.read()
        if current == text:
            continue
        stale.append(os.path.relpath(path, ROOT))
        if '--check' not in sys.argv:
            with open(path, 'w', encoding='utf-8', newline='') as f:
                f.write(text)
    if '--check' in sys.argv:
        for path in stale:
            print('out of date: ' + path)
        return 1 if stale else 0
    for path in stale:
        print('wrote ' + path)
    return 0


if __name__ == '__main__':
    sys.exit(main())
