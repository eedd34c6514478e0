#!/usr/bin/env python3
"""Writes the golden ".grd" files of the size-sign set tests byte by byte
from the stored layout. Run it in this folder.

File: 8 signature bytes ("grd0001" or "grd0002" and a zero byte), then the
set: int32 version (3: 8-bit texts, 4: UTF-16 texts; below 3 the units of an
old file), int32 units, description and the three base values, the three
parameter names, int32 count and the sizes, int32 count and the heights
(always UTF-16), int32 count and the fullnesses, the presence cells of each
fullness (sizes x heights, size-major, no count), int32 table count and the
tables as archive objects of class CICGradTableInfo schema 1 (first one with
the new-class record, later ones with the class reference 0x8001), int32
size-sign count and per sign its name and designation.

Table body: nine int32 (size min, max, base; height min, max, base;
fullness min, max, base), two 8-bit texts (name, description), int32 entry
count, entries of four doubles (delta 1, delta 2, delta 3, value)."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32 as i32, double as dbl, text_w, text_a, write  # noqa: E402


SIZES = ['88', '92', '96']
HEIGHTS = ['164', '170']
FULLNESSES = ['1', '2']
PRESENCE = [[1, 1, 1, 1, 1, 0], [0, 2, 3, 4, 5, 6]]
TABLES = [
    ((0, 2, 1, 0, 1, 1, 0, 0, 0), 'Т1', 'Комментарий',
     [(1.5, 0.5, 0.0, 96.0), (2.0, 0.0, 0.0, 80.5), (0.0, 0.0, 0.0, 0.0)]),
    ((0, 2, 1, 0, 1, 1, 1, 1, 1), '', '',
     [(1.0, 0.25, 0.0, 100.0), (2.0, 0.0, 0.0, 84.0), (0.0, 0.0, 0.0, 0.0)]),
]
SIGNS = [('Обхват груди', 'Ог'), ('Обхват талии', 'От'), ('', '')]


def table_body(ranges, name, comment, entries):
    out = b''.join(i32(v) for v in ranges)
    out += text_a(name) + text_a(comment)
    out += i32(len(entries))
    for e in entries:
        out += b''.join(dbl(v) for v in e)
    return out


def grading_set(version, presence=PRESENCE, with_head=True):
    put = text_w if version == 4 else text_a
    out = b''
    if with_head:
        out += i32(version) + i32(2)
        out += put('Описание') + put('92') + put('170') + put('2')
    else:
        out += i32(version)   # an old file: the units
    out += put('Размер') + put('Рост') + put('Полнота')
    out += i32(len(SIZES)) + b''.join(put(s) for s in SIZES)
    out += i32(len(HEIGHTS)) + b''.join(text_w(s) for s in HEIGHTS)
    out += i32(len(FULLNESSES)) + b''.join(put(s) for s in FULLNESSES)
    for cells in presence:
        out += b''.join(i32(c) for c in cells)
    out += i32(len(TABLES))
    for k, table in enumerate(TABLES):
        if k == 0:
            out += word(0xFFFF) + word(1) + word(16) + b'CICGradTableInfo'
        else:
            out += word(0x8001)
        out += table_body(*table)
    out += i32(len(SIGNS))
    for name, designation in SIGNS:
        out += put(name) + put(designation)
    return out


write('grd_program_v3.grd', b'grd0001\0' + grading_set(3))
write('grd_editor_v4.grd', b'grd0002\0' + grading_set(4))
write('grd_units_v2.grd', b'grd0001\0' + grading_set(2, with_head=False))
write('grd_no_presence.grd', b'grd0001\0' + grading_set(3, presence=[[0] * 6, [0] * 6]))

# Table 0 holds one entry although the second size sign is defined: the
# load must fail.
_tables = TABLES
TABLES = [(TABLES[0][0], TABLES[0][1], TABLES[0][2], TABLES[0][3][:1]), TABLES[1]]
write('grd_missing_entry.grd', b'grd0001\0' + grading_set(3))
TABLES = _tables

# 600 sizes, heights and fullnesses of empty names and no presence cells
# after them: the counts fit the file, the table of 600^3 cells does not.
_n = 600
write('grd_huge_counts.grd', b'grd0001\0' + i32(3) + i32(2) + text_a('') * 7
      + b''.join(i32(_n) + text_a('') * _n for _ in range(3)) + i32(0) * 4)
