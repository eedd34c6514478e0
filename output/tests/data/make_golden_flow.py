#!/usr/bin/env python3
"""Writes the golden files of the job item tests byte by byte from the stored
layouts (little-endian; objects as the new-class tag 0xFFFF, schema and class
name, 0x8000 | index for a later object of a known class, the index alone
for an object read before). Run it in this folder."""
import struct


def word(v):
    return struct.pack('<H', v)


def long32(v):
    return struct.pack('<i', v)


def double(v):
    return struct.pack('<d', v)


def new_class(name):
    return word(0xFFFF) + word(1) + word(len(name)) + name


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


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
