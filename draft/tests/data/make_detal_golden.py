#!/usr/bin/env python3
"""Writes the golden files of the pattern-piece tests byte by byte from the
stored layout of a piece (not from the library's writer):

  piece      WORD 1, int32 element count, the elements as objects, the info
  element    WORD 1, the kind as an object (0 when none); a contour, point
             or vector adds WORD 1; a model point adds WORD 1 and its
             CICGeomPoint, a model vector WORD 1, its start and end points
  kind       WORD 1, then: Border, Annotation, FixedPoint, StartCutPoint,
             BendPoint, Cross, MarkCross, BaseLine: WORD 1; Mark: the style
             as a 16-bit word; Matching: WORD 1, int32 number; Coupon:
             WORD 1, wide text, int32 number; Inscription: WORD 1, int32
             flag, wide text
  info       WORD 1, alignment, mirrored warp, mirrored weft, deviation,
             warp, weft (doubles), int32 main count, int32 mirrored count,
             class (wide with the Unicode flag, else 8-bit)
  point      CICGeomPoint: WORD 1 (object level), WORD 1, x, y (doubles)

Objects and classes share one index map from 1: a class's first object is
tagged 0xFFFF, schema, name and takes two indexes (class, then object);
a later object of a known class is tagged 0x8000|class index and takes one.

Run it from this folder: python3 make_detal_golden.py
"""

import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, int16, long32, double, doubles, text_w, text_a, new_class, known_class, write  # noqa: E402


class Archive:
    """Object tags with the shared index map of one archive."""

    def __init__(self):
        self.classes = {}
        self.next = 1

    def tag(self, name):
        if name in self.classes:
            out = known_class(self.classes[name])
            self.next += 1          # the object
            return out
        self.classes[name] = self.next
        self.next += 2              # the class, then the object
        return new_class(name)


def kind(ar, name, body=b''):
    return ar.tag(name) + word(1) + body


def plain_kind(ar, name):
    return kind(ar, name, word(1))


def element(ar, cls, kind_bytes, family=False, tail=lambda: b''):
    """kind_bytes and tail are functions: the element's tag takes its
    indexes before those of its kind and points."""
    out = ar.tag(cls) + word(1) + kind_bytes()
    if family:
        out += word(1)
    return out + tail()


def geom_point(ar, x, y):
    return ar.tag(b'CICGeomPoint') + word(1) + word(1) + doubles(x, y)


def info(alignment, mwarp, mweft, deviation, warp, weft, main, mirrored, cls, wide):
    out = word(1) + doubles(alignment, mwarp, mweft, deviation, warp, weft)
    out += long32(main) + long32(mirrored)
    return out + (text_w(cls) if wide else text_a(cls))


# Twelve plain elements, one of each kind, and an 8-bit class text.
ar = Archive()
elements = [
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindBorder')),
    element(ar, b'CICDetalObject', lambda: kind(ar, b'CICDetalKindMark', int16(-5))),
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindAnnotation')),
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindFixedPoint')),
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindStartCutPoint')),
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindBendPoint')),
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindCross')),
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindMarkCross')),
    element(ar, b'CICDetalObject', lambda: plain_kind(ar, b'CICDetalKindBaseLine')),
    element(ar, b'CICDetalObject', lambda: kind(ar, b'CICDetalKindMatching', word(1) + long32(7))),
    element(ar, b'CICDetalObject', lambda: kind(ar, b'CICDetalKindCoupon', word(1) + text_w('Т1') + long32(3))),
    element(ar, b'CICDetalObject', lambda: kind(ar, b'CICDetalKindInscription', word(1) + long32(1) + text_w('Надпись'))),
]
piece = word(1) + long32(len(elements)) + b''.join(elements)
piece += info(1.5, 2.0, 1.0, 0.05, 4.0, 3.0, 2, 1, 'Пальто', False)
write('detal_kinds.bin', piece)

# The element families: a contour, a point and a vector of the base
# classes, model points and vectors owning their points, an element
# without a kind; the class text in the wide form.
ar = Archive()
elements = [
    element(ar, b'CICDetalContour', lambda: plain_kind(ar, b'CICDetalKindBorder'), True),
    element(ar, b'CICDetalPoint', lambda: plain_kind(ar, b'CICDetalKindCross'), True),
    element(ar, b'CICDetalVector', lambda: plain_kind(ar, b'CICDetalKindBaseLine'), True),
    element(ar, b'CICDetalPointModel', lambda: plain_kind(ar, b'CICDetalKindFixedPoint'), True,
            lambda: word(1) + geom_point(ar, 10.0, 20.0)),
    element(ar, b'CICDetalVectorModel', lambda: kind(ar, b'CICDetalKindMatching', word(1) + long32(2)), True,
            lambda: word(1) + geom_point(ar, 1.0, 2.0) + geom_point(ar, 30.0, 40.0)),
    element(ar, b'CICDetalObject', lambda: word(0)),
]
piece = word(1) + long32(len(elements)) + b''.join(elements)
piece += info(0.0, 0.0, 0.0, -1000.0, 0.0, 0.0, 1, 0, 'Класс А', True)
write('detal_family.bin', piece)

# A damaged piece: its second element is the first one again (a back
# reference to object 2), and its third element takes the first one's kind
# (object 4) and point (object 6) by back references too.
ar = Archive()
first = element(ar, b'CICDetalPointModel', lambda: plain_kind(ar, b'CICDetalKindFixedPoint'), True,
                lambda: word(1) + geom_point(ar, 10.0, 20.0))
again = word(2)
third = ar.tag(b'CICDetalPointModel') + word(1) + word(4) + word(1) + word(1) + word(6)
piece = word(1) + long32(3) + first + again + third
piece += info(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 0, 'Общий', True)
write('detal_shared_elements.bin', piece)
