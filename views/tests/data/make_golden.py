#!/usr/bin/env python3
"""Writes the golden files of the drawing resources byte by byte from their
stored layouts, independently of the C++ writers. Run from this folder:
    python3 make_golden.py
"""

import os
import struct
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word as w16, long32 as i32, dword as u32, double as f64, text_w as cstr, text_a as astr, write as save  # noqa: E402


# ---------------------------------------------------------------- line styles

def line_style(lengths):
    return w16(1) + i32(len(lengths)) + b''.join(i32(v) for v in lengths)


save('linestyle.bin', line_style([10, 5, 2, 5]))
save('linestylenamed.bin', line_style([40, 20]) + w16(1) + w16(7))


# ---------------------------------------------------------- draw parameters

def kind(size, colour, drawn, pen, width):
    return w16(1) + f64(size) + u32(colour) + i32(drawn) + i32(pen) + f64(width)


def scale(shown, mode, fixed, length, width):
    return w16(1) + i32(shown) + i32(mode) + f64(fixed) + f64(length) + f64(width)


def cleave(fixed, wide, base, end, cross, slant_cross):
    return w16(1) + i32(fixed) + i32(wide) + f64(base) + f64(end) + f64(cross) + f64(slant_cross)


def base_line(extend, indent, deviation=None, dev_length=None, version=2):
    out = w16(version) + i32(extend) + f64(indent)
    if version >= 2:
        out += i32(deviation) + f64(dev_length)
    return out


def font_params(max_h, min_h, rise, slant, align):
    return b'\x01\x00' + i32(max_h) + i32(min_h) + i32(rise) + f64(slant) + i32(align)


def block(template, font, in_scale, shown, placement, upside, independent, strip, fp, version=3):
    out = w16(version) + cstr(template) + cstr(font) + i32(in_scale) + i32(shown) + i32(placement) + i32(upside)
    if version >= 2:
        out += i32(independent)
    if version >= 3:
        out += i32(strip)
    return out + fp


KIND_COLOURS = [0x000000, 0x000000, 0xFF8080, 0x0000FF, 0xFF0000, 0x4080FF, 0x0000FF,
                0x0000FF, 0x0000FF, 0x4080FF, 0x4080FF, 0x4080FF, 0x000000]
GENERAL = '%FILENAME% Ширина:%WIDTH%%UNIT% Длина:%LENGTH%%UNIT%'
PIECE = '%DETAL% %AMOUNT%дет %MODEL% @%PARM1%-%PARM2%@ %CLASS%'

# The default set 0 ("Окно чертежа") as the settings make it.
kinds = b''
for i, colour in enumerate(KIND_COLOURS):
    size = {7: 30.0, 6: 50.0}.get(i, 10.0)
    drawn = 0 if i in (2, 12) else 1
    kinds += kind(size, colour, drawn, 1, 0.0)
set0 = (w16(6) + i32(4294) + i32(0) + i32(0) + f64(1.0) + i32(0) + i32(0) + i32(0) + i32(1) + i32(0)
        + u32(0xFFFFFF) + u32(0) + i32(1) + f64(0.0) + i32(0) + i32(0) + i32(13) + kinds
        + scale(0, 1, 1.0, 1690.0, 2570.0)
        + cleave(0, 0, 0.0, 0.0, 0.0, 0.0)
        + base_line(0, 0.0, 0, 100.0)
        + block(PIECE, 'ZEV2AVA', 1, 0, 0, 0, 0, 0, font_params(50, 20, 10, 0.0, 3))
        + block('', 'ZEV2AVA', 1, 0, 0, 0, 0, 0, font_params(50, 20, 10, 0.0, 0))
        + block(GENERAL, 'ZEV2AVA', 1, 0, 0, 0, 0, 0, font_params(50, 20, 10, 0.0, 0))
        + u32(0) + u32(0xFFFFFF) + i32(1) + f64(1.0) + f64(1.0) + f64(10.0))
save('drawparams_set0.bin', set0)


def distinct_kinds(count):
    out = b''
    for i in range(count):
        out += kind(100.0 + i, 0x010000 * (i + 1) + i, i % 2, 20 + i, 0.25 * i)
    return out


# Every field its own value, so that a field read at the wrong place shows.
distinct = (w16(6) + i32(4296) + i32(1) + i32(2) + f64(3.5) + i32(4) + i32(5) + i32(6) + i32(7) + i32(8)
            + u32(0x0A0B0C) + u32(0x0D0E0F) + i32(9) + f64(0.35) + i32(10) + i32(11) + i32(14)
            + distinct_kinds(14)
            + scale(12, 2, 13.5, 1700.0, 2560.0)
            + cleave(14, 15, 16.5, 17.5, 18.5, 19.5)
            + base_line(20, 21.5, 22, 23.5)
            + block('шаблон детали', 'FONTA', 24, 25, 3, 26, 27, 2, font_params(60, 30, 12, 7.5, 1))
            + block('надписи', 'FONTB', 28, 29, 1, 30, 31, 1, font_params(61, 31, 13, -7.5, 2))
            + block('аннотация', 'FONTC', 32, 33, 2, 34, 35, 0, font_params(62, 32, 14, 15.0, 3))
            + u32(0x0ABC) + u32(0x102030) + i32(36) + f64(37.5) + f64(38.5) + f64(39.5))
save('drawparams_distinct.bin', distinct)

# Version 4: no maximum step, smoothness angle or close-notch distance; old
# part versions too (grain line 1, inscription blocks 1 and 2).
v4 = (w16(4) + i32(4297) + i32(0) + i32(1) + f64(25.0) + i32(0) + i32(0) + i32(1) + i32(1) + i32(0)
      + u32(0xFFFFFF) + u32(0x0000FF) + i32(2) + f64(0.5) + i32(0) + i32(1) + i32(13)
      + distinct_kinds(13)
      + scale(1, 0, 2.0, 2800.0, 2040.0)
      + cleave(1, 1, 4.0, 2.0, 3.0, 5.0)
      + base_line(1, 10.0, version=1)
      + block('v1', 'OLDA', 0, 1, 2, 1, 0, 0, font_params(40, 15, 8, 5.0, 2), version=1)
      + block('v2', 'OLDB', 1, 0, 1, 0, 1, 0, font_params(41, 16, 9, 6.0, 1), version=2)
      + block('v3', 'OLDC', 1, 0, 0, 0, 1, 2, font_params(42, 17, 10, 7.0, 0))
      + u32(0x0030) + u32(0x00FF00) + i32(0))
save('drawparams_v4.bin', v4)

# Version 1: the name itself instead of its id, 15 kinds, no flags.
v1 = (w16(1) + astr('Старый набор') + i32(1) + i32(0) + f64(2.0) + i32(0) + i32(0) + i32(0) + i32(0) + i32(1)
      + u32(0xEEEEEE) + u32(0) + i32(3) + f64(0.0) + i32(1) + i32(0) + i32(15)
      + distinct_kinds(15)
      + scale(0, 1, 1.0, 1690.0, 2570.0)
      + cleave(0, 0, 0.0, 0.0, 0.0, 0.0)
      + base_line(0, 0.0, version=1)
      + block('', 'ZEV2AVA', 1, 0, 0, 0, 0, 0, font_params(50, 20, 10, 0.0, 0), version=1)
      + block('', 'ZEV2AVA', 1, 0, 0, 0, 0, 0, font_params(50, 20, 10, 0.0, 0), version=1)
      + block('', 'ZEV2AVA', 1, 0, 0, 0, 0, 0, font_params(50, 20, 10, 0.0, 0), version=1))
save('drawparams_v1.bin', v1)


# ---------------------------------------------------------------- line fonts

PEN_UP, OCTANT, BULGE = -10000, -11000, -12000


def kvfont(glyphs, name='TEST', units=100, descent=20, version=2, signature=b'kvfnt', count=True):
    """glyphs: list of (advance, height, points)."""
    out = signature + w16(version) + i32(PEN_UP) + i32(units) + i32(descent) + cstr(name)
    if count:
        out += i32(len(glyphs))
    for advance, height, _ in glyphs:
        out += i32(advance) + i32(height)
    for _, _, points in glyphs:
        out += i32(len(points)) + b''.join(i32(x) + i32(y) for x, y in points)
    return out


def empty_glyphs(n):
    return [(0, 0, []) for _ in range(n)]


# Glyph 65 ("A"): a stroke, a pen lift, an octant arc and a bulge arc.
small = empty_glyphs(70)
small[65] = (60, 100, [(0, 0), (30, 100), (60, 0), (PEN_UP, 0), (10, 40), (50, 40),
                       (OCTANT, 20), (2, -3), (BULGE, -64), (40, 10)])
small[66] = (50, 100, [(0, 0), (0, 100)])
save('font_v2.kvfont', kvfont(small, name='Проба'))
save('font_upper_signature.kvfont', kvfont(small[:67], signature=b'KVFNT'))

# Version 1: exactly 257 glyphs and no count; glyph 223 is "Я" in the
# 8-bit code page.
v1glyphs = empty_glyphs(257)
v1glyphs[223] = (70, 100, [(0, 0), (70, 100)])
v1glyphs[256] = (10, 10, [(1, 1)])
save('font_v1.kvfont', kvfont(v1glyphs, version=1, count=False))

# 400 glyphs: indexed by Unicode.
big = empty_glyphs(400)
big[223] = (70, 100, [(0, 0), (70, 100)])
big[300] = (30, 100, [(0, 0), (30, 0)])
save('font_400.kvfont', kvfont(big))

# The text form of a three-glyph font.
text = ('100;20;-10000;3;\r\n'
        ' ;0;0;0;\r\n'
        ' ;40;100;3;0;0;40;100;-10000;0;\r\n'
        ' ;25;50;2;1;2;3;4;\r\n')
save('font.kvfonttxt', text.encode('ascii'))

# A shape font: header, a glyph that starts at x = 3, one with an octant arc
# and a bulge arc, and one written with hexadecimal vector bytes.
shape = (';; test shapes\r\n'
         '*0,4,TESTSHP\r\n'
         '10,2,0,0\r\n'
         '*65,9,sh3\r\n'
         '2,8,(3,0),1,8,(4,5),0\r\n'
         '*66,9,arcs\r\n'
         '1,10,(2,-043),12,(4,0,127),0\r\n'
         '*00043,6,vec\r\n'
         '1,040,04C,2,020,0\r\n')
save('font.shp', shape.encode('cp1251'))


# ---------------------------------------------------------------- pictures

def bmp(width, height, bits, rows, palette=(), compression=0, masks=b'', used=0, top_down=False):
    """rows: bottom-up byte strings, each padded here to 32 bits."""
    stride = (width * bits + 31) // 32 * 4
    pixels = b''.join(r + b'\0' * (stride - len(r)) for r in rows)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    header = (u32(40) + i32(width) + i32(-height if top_down else height) + w16(1) + w16(bits)
              + u32(compression) + u32(len(pixels)) + i32(3780) + i32(3780) + u32(used) + u32(0))
    off = 14 + len(header) + len(masks) + len(table)
    return b'BM' + u32(off + len(pixels)) + w16(0) + w16(0) + u32(off) + header + masks + table + pixels


# 8 bits, 3 x 2, four-colour table.
save('pal8.bmp', bmp(3, 2, 8, [bytes([0, 1, 2]), bytes([3, 2, 1])],
                     palette=[(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)], used=4))
# 24 bits, 2 x 2: bottom row blue, white; top row red, green (stored B, G, R).
save('rgb24.bmp', bmp(2, 2, 24, [bytes([255, 0, 0, 255, 255, 255]), bytes([0, 0, 255, 0, 255, 0])]))
# 1 bit, 10 x 2, black and white.
save('mono1.bmp', bmp(10, 2, 1, [bytes([0b10101010, 0b11000000]), bytes([0b11110000, 0b00000000])],
                      palette=[(0, 0, 0), (255, 255, 255)]))
# 4 bits, 3 x 1.
save('pal4.bmp', bmp(3, 1, 4, [bytes([0x12, 0x30])],
                     palette=[(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 255)], used=4))
# 16 bits 5-6-5 with bit-field masks, 2 x 1: pure red, pure blue.
save('bf16.bmp', bmp(2, 1, 16, [struct.pack('<HH', 0xF800, 0x001F)], compression=3,
                     masks=u32(0xF800) + u32(0x07E0) + u32(0x001F)))
# 24 bits stored top-down, 1 x 2: top row red, bottom row blue.
save('topdown24.bmp', bmp(1, 2, 24, [bytes([0, 0, 255]), bytes([255, 0, 0])], top_down=True))

# 16 x 16 images of one value each, for turned copies with filled corners.
N = 16
save('pal8_16.bmp', bmp(N, N, 8, [bytes([1] * N)] * N,
                        palette=[(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)], used=4))
save('pal4_16.bmp', bmp(N, N, 4, [bytes([0x11] * (N // 2))] * N,
                        palette=[(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 255)], used=4))
save('rgb24_16.bmp', bmp(N, N, 24, [bytes([10, 20, 30] * N)] * N))
save('mono1_16.bmp', bmp(N, N, 1, [bytes([0b01010101, 0b01010101])] * N, palette=[(0, 0, 0), (255, 255, 255)]))
save('bf16_16.bmp', bmp(N, N, 16, [struct.pack('<H', 0x07E0) * N] * N, compression=3,
                        masks=u32(0xF800) + u32(0x07E0) + u32(0x001F)))


# Palette images with pixel indexes past a four-colour (or one-colour) table,
# and run-length images of both kinds, sound and with such indexes.
def rle_bmp(width, height, bits, data, palette, used):
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    header = (u32(40) + i32(width) + i32(height) + w16(1) + w16(bits)
              + u32(1 if bits == 8 else 2) + u32(len(data)) + i32(3780) + i32(3780) + u32(used) + u32(0))
    off = 14 + len(header) + len(table)
    return b'BM' + u32(off + len(data)) + w16(0) + w16(0) + u32(off) + header + table + data


FOUR = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
save('bad_index_pal8.bmp', bmp(3, 2, 8, [bytes([0, 1, 2]), bytes([3, 255, 1])], palette=FOUR, used=4))
save('bad_index_pal4.bmp', bmp(3, 1, 4, [bytes([0x12, 0xF0])], palette=FOUR, used=4))
save('bad_index_mono1.bmp', bmp(10, 1, 1, [bytes([0b00000000, 0b01000000])], palette=[(0, 0, 0)], used=1))
# Bits past the width are padding: their values do not matter.
save('padding_index_mono1.bmp', bmp(10, 1, 1, [bytes([0b00000000, 0b00111111])], palette=[(0, 0, 0)], used=1))
# 4 x 2 at 8 bits: a run of 2 of index 1 and an absolute run of 3 (padded),
# end of line, a run of 4 of index 3, end of image.
RLE8_OK = bytes([2, 1, 0, 3, 0, 2, 3, 0, 0, 0, 4, 3, 0, 1])
save('rle8.bmp', rle_bmp(5, 2, 8, RLE8_OK, FOUR, 4))
save('bad_index_rle8_run.bmp', rle_bmp(5, 2, 8, bytes([2, 200]) + RLE8_OK[2:], FOUR, 4))
save('bad_index_rle8_absolute.bmp', rle_bmp(5, 2, 8, bytes([2, 1, 0, 3, 0, 2, 99, 0]) + RLE8_OK[8:], FOUR, 4))
# 4 bits: a run of 3 alternating 1 and 2, an absolute run of 3 nibbles (the
# fourth is padding), end of line, a run of 1 with an unused low nibble.
RLE4_OK = bytes([3, 0x12, 0, 3, 0x30, 0x2F, 0, 0, 1, 0x2F, 0, 1])
save('rle4.bmp', rle_bmp(6, 2, 4, RLE4_OK, FOUR, 4))
save('bad_index_rle4_run.bmp', rle_bmp(6, 2, 4, bytes([3, 0x1E]) + RLE4_OK[2:], FOUR, 4))
save('bad_index_rle4_absolute.bmp', rle_bmp(6, 2, 4, RLE4_OK[:4] + bytes([0x30, 0x8F]) + RLE4_OK[6:], FOUR, 4))
# Run-length images that leave pixels out, 64 x 64 with a two-colour table:
# a few pixels, a move, a few more, then the end of the image; every pixel
# the stream never writes is index 0.
TWO = [(0, 0, 0), (255, 255, 255)]
save('rle8_unwritten.bmp', rle_bmp(64, 64, 8, bytes([3, 1, 0, 2, 5, 3, 2, 1, 0, 1]), TWO, 2))
save('rle4_unwritten.bmp', rle_bmp(64, 64, 4, bytes([4, 0x11, 0, 0, 2, 0x11, 0, 1]), TWO, 2))
