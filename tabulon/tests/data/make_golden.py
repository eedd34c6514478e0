#!/usr/bin/env python3
"""Writes the data-set archive golden files of the tabulon tests, byte by
byte from the stored layout (not from the library's writer):

  tag        9 bytes: "2001", four version digits, a zero byte
  N          int32 record count
  descriptor per stored or calculated field: name (framework string),
             int32 size, int32 flag (1 stored, 0 calculated)
  record     state byte, then per stored field its info byte and value

Run it from this folder: python3 make_golden.py
"""

import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import long32 as i32, double, text_w as wstr, new_class, known_class, write  # noqa: E402


def tag(version=1114):
    return b'2001' + str(version).encode('ascii') + b'\x00'


def descriptor(name, size, stored=1):
    return wstr(name) + i32(size) + i32(stored)


# ---- every value form, 8-bit texts ---------------------------------------
# Fields: Id int, Value double, Name text, Code fixed text of 64 bytes,
# Raw 3 bytes, Calc calculated int, Row display-only (absent).
# Row 0: Id 7, Value 2.5, Name "abc", Code "яz", Raw 01 02 03.
# Row 1 (comment): every value null.
def every_form(unicode):
    present = 0x41 if unicode else 0x01
    null = 0x40 if unicode else 0x00
    out = tag() + i32(2)
    out += descriptor('Id', 4) + descriptor('Value', 8) + descriptor('Name', 4)
    out += descriptor('Code', 64 if unicode else 32) + descriptor('Raw', 3)
    out += descriptor('Calc', 4, 0)
    # row 0
    out += b'\x00'
    out += bytes([present]) + i32(7)
    out += bytes([present]) + double(2.5)
    if unicode:
        out += bytes([present]) + i32(8) + 'abc\0'.encode('utf-16-le')
        out += bytes([present]) + ('яz'.encode('utf-16-le') + b'\x00' * 64)[:64]
    else:
        out += bytes([present]) + i32(4) + b'abc\x00'
        out += bytes([present]) + (b'\xffz' + b'\x00' * 32)[:32]
    out += bytes([present]) + b'\x01\x02\x03'
    # row 1: comment, all null
    out += b'\x04'
    out += bytes([null]) + i32(0)
    out += bytes([null]) + double(0.0)
    out += bytes([null])
    out += bytes([null]) + b'\x00' * (64 if unicode else 32)
    out += bytes([null]) + b'\x00\x00\x00'
    return out


write('dataset_text8.bin', every_form(False))
write('dataset_text16.bin', every_form(True))

# ---- no records: one int field "Id" ---------------------------------------
write('dataset_empty.bin', tag() + i32(0) + descriptor('Id', 4))

# ---- record references: field "Ref" of the data set itself ---------------
# Six records; row 0 refers to row 5, the others are null.
out = tag() + i32(6) + descriptor('Ref', 4)
out += b'\x00' + b'\x01' + i32(5)
for _ in range(5):
    out += b'\x00' + b'\x00'
write('dataset_recref.bin', out)

# Three records; row 0 refers to row 2, row 1 to row 5 (missing).
out = tag() + i32(3) + descriptor('Ref', 4)
out += b'\x00' + b'\x01' + i32(2)
out += b'\x00' + b'\x01' + i32(5)
out += b'\x00' + b'\x00'
write('dataset_recref_missing.bin', out)

# ---- object field "Object" holding CTestObject (schema 1, an int32) -----
# Row 0: new class tag FFFF, schema 1, name; class index 1, object 2.
# Row 1: known class 0x8001, then the object's data. Row 2: null.
out = tag() + i32(3) + descriptor('Object', 4)
name = b'CTestObject'
out += b'\x00' + b'\x01' + new_class(name) + i32(5)
out += b'\x00' + b'\x01' + known_class(1) + i32(6)
out += b'\x00' + b'\x00'
write('dataset_object.bin', out)

# ---- record counts against the least bytes a record takes -----------------
# The fields of dataset_text8.bin; two records of the least size each (every
# value null): state 1, Id 1+4, Value 1+8, Name 1, Code 1+32, Raw 1+3 = 53.
out = tag() + i32(2)
out += descriptor('Id', 4) + descriptor('Value', 8) + descriptor('Name', 4)
out += descriptor('Code', 32) + descriptor('Raw', 3) + descriptor('Calc', 4, 0)
null_row = b'\x00' + b'\x00' + i32(0) + b'\x00' + double(0.0) + b'\x00'
null_row += b'\x00' + b'\x00' * 32 + b'\x00' + b'\x00' * 3
assert len(null_row) == 53
out += null_row * 2
write('dataset_least.bin', out)

# 200 records claimed for a raw field of 65536 bytes, 300 bytes following.
out = tag() + i32(200) + descriptor('Raw', 65536) + b'\x00' * 300
write('dataset_overclaim.bin', out)

# ---- two data sets in one archive, the second referring back -------------
# Set 1: one record holding CTestObject 5 (class index 1, object 2).
# Set 2: one record whose object is the back reference 0x0002 to it.
out = tag() + i32(1) + descriptor('Object', 4)
out += b'\x00' + b'\x01' + new_class(b'CTestObject') + i32(5)
out += tag() + i32(1) + descriptor('Object', 4)
out += b'\x00' + b'\x01' + b'\x02\x00'
write('dataset_object_crossref.bin', out)
