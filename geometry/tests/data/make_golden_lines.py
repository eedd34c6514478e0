#!/usr/bin/env python3
"""Writes the golden files of the line, contour and spline tests byte by byte
from the stored layouts (little-endian; every class level starts with its
16-bit version word; counts as WORD, or 0xFFFF and a DWORD). Run it in this
folder."""
import math
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, dword, long32, double, new_class, write  # noqa: E402


def line_level(start, end):
    """Object level, then the line level: version, start, end."""
    return word(1) + word(1) + double(start) + double(end)


# Segment (0, 0)-(30, 40), bounded: line level, version, both flags, P1, P2.
segment = line_level(0.0, 50.0) + word(1) + long32(1) + long32(1) \
    + double(0.0) + double(0.0) + double(30.0) + double(40.0)
write('segment.bin', segment)
write('segment_object.bin', new_class(b'CICGeomSegment') + segment)

# An unbounded line stored with an end parameter that is not its length.
write('segment_unbounded.bin', line_level(0.0, 7.0) + word(1) + long32(0) + long32(0)
      + double(10.0) + double(20.0) + double(13.0) + double(24.0))

# Spline through (0, 0) ordinary, (100, 0) guide, (200, 100) ordinary: line
# level with the parameters 0 and the chord length, version, then the types,
# x and y as counted arrays.
nodes = [(0, 0.0, 0.0), (1, 100.0, 0.0), (0, 200.0, 100.0)]
end = 100.0 + math.sqrt(100.0 ** 2 + 100.0 ** 2)


def spline_body(count):
    data = word(1)
    data += count(len(nodes)) + b''.join(long32(t) for t, _, _ in nodes)
    data += count(len(nodes)) + b''.join(double(x) for _, x, _ in nodes)
    data += count(len(nodes)) + b''.join(double(y) for _, _, y in nodes)
    return data


spline = line_level(0.0, end) + spline_body(word)
write('spline.bin', spline)
write('spline_object.bin', new_class(b'CICGeomSplain') + spline)
# The same counts in the long form, with stale parameters: readers accept
# both count forms and replace the parameters.
write('spline_longcount.bin', line_level(5.0, 9.0) + spline_body(lambda n: word(0xFFFF) + dword(n)))
# Node x holds one value fewer than the types.
write('spline_mismatch.bin', line_level(0.0, 0.0) + word(1)
      + word(2) + long32(0) + long32(0)
      + word(1) + double(0.0)
      + word(2) + double(0.0) + double(50.0))

# The contour stores its object level only; the line contour its line level.
write('contour_object.bin', new_class(b'CICGeomContour') + word(1))
write('linecontour_object.bin', new_class(b'CICGeomLineContour') + line_level(0.0, 0.0))

# Arc about (10, 20), radius 30, from 0 to pi/2: line level, then the arc
# level. Version 2 stores the radius after the centre; version 1 (the older
# form, still read) stores the centre only.
arch = line_level(0.0, math.pi / 2) + word(2) + double(10.0) + double(20.0) + double(30.0)
write('arch.bin', arch)
write('arch_object.bin', new_class(b'CICGeomArch') + arch)
write('arch_v1.bin', line_level(0.0, math.pi / 2) + word(1) + double(10.0) + double(20.0))
