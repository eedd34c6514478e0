#!/usr/bin/env python3
"""Writes the golden files of the 3D point, segment and spline tests byte by
byte from the stored layouts (little-endian; every class level starts with
its 16-bit version word; counts as WORD). Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32, double, doubles, counted, new_class, write  # noqa: E402


def line3d_level(start, end):
    """Object level, then the 3D line level: version, start, end."""
    return word(1) + word(1) + double(start) + double(end)


# 3D point (1.5, -2, 3): object level, point level, x, y, z (28 bytes).
point = word(1) + word(1) + doubles(1.5, -2.0, 3.0)
write('point3d.bin', point)
write('point3d_object.bin', new_class(b'CICGeomPoint3d') + point)

# Segment (1, 2, 3)-(4, 6, 15), length 13, bounded: version 2 adds P2.z.
segment_fields = long32(1) + long32(1) + doubles(1.0, 2.0, 3.0, 4.0, 6.0)
write('segment3d.bin', line3d_level(0.0, 13.0) + word(2) + segment_fields + double(15.0))
write('segment3d_object.bin', new_class(b'CICGeomSegment3d') + line3d_level(0.0, 13.0) + word(2)
      + segment_fields + double(15.0))
# Version 1 holds no P2.z; an unbounded one with a stale end parameter.
write('segment3d_v1.bin', line3d_level(0.0, 99.0) + word(1) + long32(0) + long32(0)
      + doubles(1.0, 2.0, 3.0, 4.0, 6.0))

# Spline through (0, 0, 0) ordinary, (30, 0, 40) guide, (30, 60, 40)
# ordinary: line level with the chord length, version, types, x, y, z.
nodes = [(0, 0.0, 0.0, 0.0), (1, 30.0, 0.0, 40.0), (0, 30.0, 60.0, 40.0)]


spline = line3d_level(0.0, 110.0) + word(1) + counted([n[0] for n in nodes], long32)
for axis in (1, 2, 3):
    spline += counted([n[axis] for n in nodes], double)
write('spline3d.bin', spline)
write('spline3d_object.bin', new_class(b'CICGeomSplain3d') + spline)
# Node z holds one value fewer than the types.
write('spline3d_mismatch.bin', line3d_level(0.0, 0.0) + word(1) + counted([0, 0], long32)
      + counted([0.0, 50.0], double) + counted([0.0, 0.0], double) + counted([0.0], double))
