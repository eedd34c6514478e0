#!/usr/bin/env python3
"""Writes the golden files of the geometry tests byte by byte from the
stored layouts (little-endian; counts as WORD; texts with the UTF-16 marker
0xFF 0xFFFE and a one-byte length, or as a one-byte length and
Windows-1251 bytes). Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, dword, long32, double, text_w, text_a, write  # noqa: E402


# A point: version word of the object level, of the point level, x, y.
point = word(1) + word(1) + double(12.5) + double(-3.25)
write('point.bin', point)

# The same point stored with its class: new-class tag, schema, class name.
name = b'CICGeomPoint'
write('point_object.bin', word(0xFFFF) + word(1) + word(len(name)) + name + point)

# A placement: version, mirror, angle, cosine, sine (deliberately not those of
# the angle), then the origin as a point stores itself. 50 bytes.
rotor = word(1) + long32(1) + double(0.5) + double(0.75) + double(-0.125) \
    + word(1) + word(1) + double(10.0) + double(20.0)
assert len(rotor) == 50
write('rotor.bin', rotor)

# Bags: version word, doubles, unsigned, signed, texts.
write('bag_empty.bin', word(1) + word(0) * 4)
full = word(3) \
    + word(2) + double(1.5) + double(-2.0) \
    + word(2) + dword(0xFFFFFFFF) + dword(7) \
    + word(2) + long32(-1) + long32(42)
write('bag_full.bin', full + word(2) + text_w('ab') + text_w('Линия'))
write('bag_full_ansi.bin', full + word(2) + text_a('ab') + text_a('Линия'))
