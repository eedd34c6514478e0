#!/usr/bin/env python3
"""Writes the golden files of the job item tests byte by byte from the stored
layouts (little-endian; objects as the new-class tag 0xFFFF, schema and class
name, 0x8000 | index for a later object of a known class, the index alone
for an object read before). Run it in this folder."""
import math
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32, double, text_w as text16, new_class, known_class, write  # noqa: E402


# Item base version, geometry item version, width, pen, then the point with
# its class: object level version, point level version, x, y.
point = new_class(b'CICGeomPoint') + word(1) + word(1) + double(120.5) + double(-40.25)
item = new_class(b'CICFlowGeom') + word(1) + word(1) + double(0.35) + long32(3) + point
write('flowgeom_point.bin', item)

# A second item (class index 1) whose geometry refers back to the first
# item's point (object index 4: class 1, item 2, class 3, point 4).
write('flowgeom_shared.bin', item + word(0x8001) + word(1) + word(1) + double(0.0) + long32(5) + word(4))

# Strip-packing block: version, third, second, real, first.
write('parcelparams.bin', word(1) + long32(0) + long32(2) + double(100.0) + long32(1))


# Jobs and parcels: classes and objects share one index count from 1.
def point_fields(x, y):
    return word(1) + word(1) + double(x) + double(y)


def segment_fields(x1, y1, x2, y2):
    # Object level, line level (start and end parameter), segment level
    # (both ends bounded, the two points).
    length = math.sqrt((x2 - x1) ** 2 + (y2 - y1) ** 2)
    return (word(1) + word(1) + double(0.0) + double(length) + word(1) + long32(1) + long32(1)
            + double(x1) + double(y1) + double(x2) + double(y2))


def geom_fields(width, pen):
    # Item base version, geometry item version, width, pen.
    return word(1) + word(1) + double(width) + long32(pen)


def rotor(x, y, angle, mirror):
    return (word(1) + long32(mirror) + double(angle) + double(math.cos(angle)) + double(math.sin(angle))
            + point_fields(x, y))


# A job "Лист" with one item of each kind and a second plain item, then its
# transform. Indexes: CICFlow 1, job 2, CICFlowGeom 3, item 4,
# CICGeomSegment 5, segment 6, CICFlowCleave 7, item 8, segment 9,
# CICFlowCross 10, item 11, CICGeomPoint 12, point 13, CICFlowDetal 14,
# item 15, CICFlowContourBegin 16, item 17, item 18, segment 19.
items = (
    new_class(b'CICFlowGeom') + geom_fields(0.25, 2)
    + new_class(b'CICGeomSegment') + segment_fields(0, 0, 30, 40)
    + new_class(b'CICFlowCleave') + geom_fields(0.25, 2)
    + known_class(5) + segment_fields(30, 40, 33, 44) + word(1)
    + new_class(b'CICFlowCross') + geom_fields(0.5, 3)
    + new_class(b'CICGeomPoint') + point_fields(10, 20) + word(1) + double(5.0) + double(6.0)
    + new_class(b'CICFlowDetal') + word(1) + word(1) + long32(7)
    + new_class(b'CICFlowContourBegin') + word(1) + word(1)
    + known_class(3) + geom_fields(0.0, 1) + known_class(5) + segment_fields(33, 44, 33, 50)
)
job = (new_class(b'CICFlow') + word(1) + text16('Лист') + long32(6) + items
       + rotor(100.0, 200.0, 0.5, 1))
write('flow_job.bin', job)

# A parcel of two empty jobs "A" and "A~01" with identity transforms.
# Indexes: CICFlowParcel 1, parcel 2, CICFlow 3, job 4, job 5.
empty = long32(0) + rotor(0.0, 0.0, 0.0, 0)
parcel = (new_class(b'CICFlowParcel') + word(1) + long32(2)
          + new_class(b'CICFlow') + word(1) + text16('A') + empty
          + known_class(3) + word(1) + text16('A~01') + empty)
write('flow_parcel.bin', parcel)

# A job whose second item refers back to its first one (object index 4).
write('flow_shared_item.bin', new_class(b'CICFlow') + word(1) + text16('S') + long32(2)
      + new_class(b'CICFlowDetal') + word(1) + word(1) + long32(3) + word(4)
      + rotor(0.0, 0.0, 0.0, 0))
