#!/usr/bin/env python3
"""Writes the golden files of the surface tests byte by byte from the stored
layouts (little-endian; every class level starts with its 16-bit version
word; the surface base level stores nothing of its own, and the ranges and
mesh counts are in no stored form). Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32 as int32, double, new_class, write  # noqa: E402


def point3d(x, y, z):
    """A 3D point as it stores itself: object level, point level, x, y, z."""
    return word(1) + word(1) + double(x) + double(y) + double(z)


# Plane through (1, 2, 3) with the axes x and z, drawn as a square of 250:
# object level, plane version, size, origin, uPoint, vPoint.
plane = word(1) + word(1) + double(250.0) \
    + point3d(1.0, 2.0, 3.0) + point3d(2.0, 2.0, 3.0) + point3d(1.0, 2.0, 4.0)
write('plane.bin', plane)
write('plane_object.bin', new_class(b'CICGeomSurfacePlane') + plane)


def segment3d(start, end, p1, p2):
    """A 3D segment's own form: line level (object level, version, start,
    end), version 2, both bounded flags, P1 and P2 with x, y, z."""
    return word(1) + word(1) + double(start) + double(end) + word(2) + int32(1) + int32(1) \
        + b''.join(double(c) for c in p1) + b''.join(double(c) for c in p2)


NULL = word(0)

# Sweep of the profile (0,0,0)-(10,0,0) along the path (0,0,0)-(0,0,5),
# anchor (0,0,0), 2 x 3 cells: object level, version, nu, nv, profile
# (first object of its class: class 1, object 2), path (known class 1:
# 0x8001), anchor.
sweep = word(1) + word(1) + int32(2) + int32(3) \
    + new_class(b'CICGeomSegment3d') + segment3d(0.0, 10.0, (0, 0, 0), (10, 0, 0)) \
    + word(0x8001) + segment3d(0.0, 5.0, (0, 0, 0), (0, 0, 5)) \
    + point3d(0.0, 0.0, 0.0)
write('sweep.bin', sweep)

# Two-line blend of the point sections (0,0,0) and (0,0,8) (no lines: null
# objects), scaleU 1:
# object level, version, nu, nv, line1, line2, scaleU, point1, point2.
write('mix2.bin', word(1) + word(1) + int32(4) + int32(6) + NULL + NULL + double(1.0)
      + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 8.0))

# Guided blend of the point sections (0,0,0) and (0,0,8) without guides: object level,
# version, nu, nv, line1, line2, guide1, guide2, scaleU1, scaleU2, scaleV1,
# scaleV2, start1, start2, end1, end2.
write('mix2guided.bin', word(1) + word(1) + int32(4) + int32(6) + NULL + NULL + NULL + NULL
      + double(1.0) + double(1.0) + double(0.125) + double(0.125)
      + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 8.0) + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 8.0))

# Several-line blend of the point sections (0,0,0) and (0,0,8), one gap of 4
# u intervals, 3 cross intervals, no guides: object level, version, K, per
# section (object or null, gap count, u scale, guide-1 span, guide-2 span,
# guide-1 parameter, guide-2 parameter, start point, end point), guide1,
# guide2, cross count. The last section's gap entries are 0.
mixlines = word(1) + word(1) + int32(2) \
    + NULL + int32(4) + double(1.0) + double(0.125) + double(0.125) + double(0.0) + double(0.0) \
    + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 0.0) \
    + NULL + int32(0) + double(1.0) + double(0.0) + double(0.0) + double(0.0) + double(0.0) \
    + point3d(0.0, 0.0, 8.0) + point3d(0.0, 0.0, 8.0) \
    + NULL + NULL + int32(3)
write('mixlines.bin', mixlines)
# The same with a section count far beyond what the file holds.
write('mixlines_count.bin', word(1) + word(1) + int32(0x7FFFFFFF) + mixlines[8:])
