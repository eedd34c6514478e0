#!/usr/bin/env python3
"""Writes the crafted bad inputs of the reader tests byte by byte from the
stored layouts: coordinates that are no finite numbers, and surface mesh
counts far beyond any built surface. Each file is a well-formed record of
its class except for that one value. Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32 as int32, double, write  # noqa: E402

NAN = float('nan')
INF = float('inf')
NULL = word(0)


def line_level(start, end):
    """Object level, then the line level: version, start, end."""
    return word(1) + word(1) + double(start) + double(end)


def point3d(x, y, z):
    """A 3D point as it stores itself: object level, point level, x, y, z."""
    return word(1) + word(1) + double(x) + double(y) + double(z)


# A point whose y is NaN: object level, point level, x, y.
write('point_nan.bin', word(1) + word(1) + double(1.0) + double(NAN))

# A 3D point whose z is infinite.
write('point3d_inf.bin', point3d(1.0, 2.0, INF))

# A spline of three ordinary nodes, the middle one's x NaN: line level,
# version, then the types, x and y as counted arrays (WORD counts).
write('spline_nan.bin', line_level(0.0, 0.0) + word(1)
      + word(3) + int32(0) + int32(0) + int32(0)
      + word(3) + double(0.0) + double(NAN) + double(200.0)
      + word(3) + double(0.0) + double(50.0) + double(0.0))

# An arc (version 2) whose centre x is infinite: line level, version,
# centre x, centre y, radius.
write('arch_inf.bin', line_level(0.0, 1.0) + word(2) + double(INF) + double(0.0) + double(10.0))

# A segment whose end parameter is NaN: line level, version, both bounded
# flags, P1, P2.
write('segment_nan.bin', line_level(0.0, NAN) + word(1) + int32(1) + int32(1)
      + double(0.0) + double(0.0) + double(3.0) + double(4.0))

# A plane whose size is infinite: object level, version, size, origin,
# uPoint, vPoint.
write('plane_inf.bin', word(1) + word(1) + double(INF)
      + point3d(0.0, 0.0, 0.0) + point3d(1.0, 0.0, 0.0) + point3d(0.0, 1.0, 0.0))

# Surfaces claiming a mesh of 40,000 x 40,000 cells over point sections.
# Sweep: object level, version, nu, nv, profile, path, anchor.
write('sweep_mesh.bin', word(1) + word(1) + int32(40000) + int32(40000) + NULL + NULL
      + point3d(0.0, 0.0, 0.0))
# Two-line blend: object level, version, nu, nv, line1, line2, scaleU,
# point1, point2.
write('mix2_mesh.bin', word(1) + word(1) + int32(40000) + int32(40000) + NULL + NULL + double(1.0)
      + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 8.0))
# Guided blend: object level, version, nu, nv, line1, line2, guide1,
# guide2, four scales, start1, start2, end1, end2.
write('mix2guided_mesh.bin', word(1) + word(1) + int32(4) + int32(-6) + NULL + NULL + NULL + NULL
      + double(1.0) + double(1.0) + double(0.125) + double(0.125)
      + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 8.0) + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 8.0))


def mixlines(gap0, gap1, cross):
    """Several-line blend of the point sections (0,0,0) and (0,0,8): object
    level, version, K = 2, per section (null object, gap count, u scale,
    guide-1 span, guide-2 span, guide-1 parameter, guide-2 parameter, start
    point, end point), guide1, guide2, cross count."""
    return word(1) + word(1) + int32(2) \
        + NULL + int32(gap0) + double(1.0) + double(0.125) + double(0.125) + double(0.0) + double(0.0) \
        + point3d(0.0, 0.0, 0.0) + point3d(0.0, 0.0, 0.0) \
        + NULL + int32(gap1) + double(1.0) + double(0.0) + double(0.0) + double(0.0) + double(0.0) \
        + point3d(0.0, 0.0, 8.0) + point3d(0.0, 0.0, 8.0) \
        + NULL + NULL + int32(cross)


write('mixlines_mesh.bin', mixlines(40000, 0, 40000))
# A negative gap count.
write('mixlines_gap.bin', mixlines(-5, 0, 3))

# A rotor whose angle is NaN: version, mirror flag, angle, cos, sin, then
# the origin as a point stores itself.
write('rotor_nan.bin', word(1) + int32(0) + double(NAN) + double(1.0) + double(0.0)
      + word(1) + word(1) + double(0.0) + double(0.0))


def line3d_level(start, end):
    """Object level, then the 3D line level: version, start, end."""
    return word(1) + word(1) + double(start) + double(end)


# A 3D segment (version 2) whose second point's y is infinite: line level,
# version, both bounded flags, P1 and P2 with x, y, z.
write('segment3d_inf.bin', line3d_level(0.0, 5.0) + word(2) + int32(1) + int32(1)
      + double(0.0) + double(0.0) + double(0.0) + double(3.0) + double(INF) + double(0.0))

# A 3D spline of two ordinary nodes, the second one's z NaN: line level,
# version, the types, then x, y and z as counted arrays.
write('spline3d_nan.bin', line3d_level(0.0, 0.0) + word(1) + word(2) + int32(0) + int32(0)
      + word(2) + double(0.0) + double(0.0)
      + word(2) + double(0.0) + double(0.0)
      + word(2) + double(0.0) + double(NAN))
