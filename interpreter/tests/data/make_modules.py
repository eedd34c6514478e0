#!/usr/bin/env python3
"""Writes the module-file fixtures of algorithmmodule_test.cpp, byte by byte
from the stored layout of an algorithm document as the module reader takes
it:

  1  signature     5 bytes: "cnstr", "kvalg" or "kvdem"
  2  version       "cnstr": 5 ASCII bytes, the first four a decimal number;
                   otherwise int16 ("kvalg" above 5 counts as 5)
  3  v >= 11       six int32
  4  v >= 6        int32, text, text (the password), int32
  5  v >= 14       int32
  6  always        text (the designation)
  7  v >= 5        text (author), int32, int32, text
  8  v >= 11       two int32
  9  v >= 13       int32 count, then that many tagged history entries
 10  v >= 17       int64, int64, int32
 11-13             the model section (the tests' stand-in below)
     v >= 11       two int32
 14  always        the algorithm table: a data-set archive; v > 17 stores
                   the columns Operator, Operand and FolderRef, older
                   versions Operator and Operand

The model section belongs to the model library; the tests install a reader
that takes this stand-in: int32 "MODL" (v >= 10), int32 "GRAD" (v <= 15),
int32 "ADDL" (v >= 11).

Run it from this folder: python3 make_modules.py
"""
import base64
import hashlib
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import int16, long32 as i32, text_a, text_w, new_class, known_class, word, write  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MODL, GRAD, ADDL = 0x4C444F4D, 0x44415247, 0x4C444441


def i64(v):
    return v.to_bytes(8, 'little', signed=True)


def history_entry(first):
    # Tagged CICBlack: version word 1, time, five 8-bit texts.
    tag = new_class(b'CICBlack') if first else known_class(1)
    return tag + word(1) + i32(1000) + b''.join(text_a(t) for t in ('p', 'u', 't', 'o', 'd'))


def header(sig, version, password='', designation='Модуль', history=0, version_bytes=None):
    out = sig
    if version_bytes is not None:
        out += version_bytes
    else:
        out += int16(version)
    v = version if sig.lower() != b'kvalg' else min(version, 5)
    if v >= 11:
        out += b''.join(i32(10 + i) for i in range(6))
    if v >= 6:
        out += i32(1) + text_w('Заголовок') + text_w(password) + i32(0)
    if v >= 14:
        out += i32(2)
    out += text_w(designation)
    if v >= 5:
        out += text_w('Автор') + i32(0) + i32(0) + text_a('')
    if v >= 11:
        out += i32(0) + i32(0)
    if v >= 13:
        out += i32(history) + b''.join(history_entry(i == 0) for i in range(history))
    if v >= 17:
        out += i64(1600000000) + i64(1600000100) + i32(77)
    if v >= 10:
        out += i32(MODL)
    if v <= 15:
        out += i32(GRAD)
    if v >= 11:
        out += i32(ADDL) + i32(0) + i32(0)
    return out


def descriptor(name):
    return text_w(name) + i32(4) + i32(1)


def table(rows, new_layout, count=None):
    """rows: (operator id, operand text or None, comment). Texts in UTF-16: every
    info byte carries the Unicode bit 0x40 (0x41 with a value)."""
    out = b'2001' + b'1114' + b'\x00'
    out += i32(len(rows) if count is None else count)
    out += descriptor('Operator') + descriptor('Operand')
    if new_layout:
        out += descriptor('FolderRef')
    for row in rows:
        op, text, comment = row[:3]
        folder = row[3] if len(row) > 3 else None
        out += bytes([0x04 if comment else 0x00])
        out += b'\x41' + i32(op)
        if text is None:
            out += b'\x40'   # no operand
        else:
            data = text.encode('utf-16-le') + b'\x00\x00'
            out += b'\x41' + i32(len(data)) + data
        if new_layout:
            out += b'\x40' if folder is None else b'\x41' + i32(folder)
    return out


def hashed(password, salt=b'kroveta-salt-16b', iterations=1000):
    digest = hashlib.pbkdf2_hmac('sha256', password.encode('utf-8'), salt, iterations, 32)
    return 'pbkdf2-sha256$%d$%s$%s' % (iterations, base64.b64encode(salt).decode(), base64.b64encode(digest).decode())


def module(name, sig, version, rows, **kw):
    write(os.path.join(HERE, name), header(sig, version, **kw) + table(rows, version > 17 and sig.lower() != b'kvalg'))


PARAMS = [(1029, 'a b', False),
          (1104, '"Ширина[10][20]" Глубина', False),
          (1001, 'т1 10 20', False),
          (1030, None, True)]

module('kvdem_v23.cnstr', b'kvdem', 23, PARAMS, history=2)
# "kvalg" with the stored version 7: layout 5 (no password, no reserved values).
module('kvalg_v7.cnstr', b'kvalg', 7, [(1001, 'a,b', False)])
# "kvalg" version 4: old operator ids.
module('kvalg_v4.cnstr', b'kvalg', 4, [(1054, 'x', False), (1055, 'y', False), (1056, 'z', False), (1001, 'w', False)])
# "cnstr" whose five version bytes begin with 0, 0, 1, 7: version 17.
module('cnstr_0017x.cnstr', b'cnstr', 17, [(1001, 'p,q', False)], version_bytes=b'0017x', history=1)
# Version 20: separator commas become semicolons, decimal and quoted ones stay.
module('kvdem_v20.cnstr', b'kvdem', 20, [(1001, 'V(10,0,90) 1,5 "x,y" a,b', False)])
# Version 21: the document's reordering is not applied to modules.
module('kvdem_v21.cnstr', b'kvdem', 21, [(1157, 'a b c', False), (1162, 'a b c d e', False)])
# Refused: version 24, a document signature the module reader does not take.
module('kvdem_v24.cnstr', b'kvdem', 24, PARAMS)
module('kvstu_v14.cnstr', b'kvstu', 14, PARAMS)
# Passwords: a legacy plain value and a salted hash, both of "секрет".
module('kvdem_v23_plain_password.cnstr', b'kvdem', 23, PARAMS, password='секрет')
module('kvdem_v23_hashed_password.cnstr', b'kvdem', 23, PARAMS, password=hashed('секрет'))

# Damaged files: cut inside the table; a record count larger than the file;
# a history count larger than the file.
whole = header(b'kvdem', 23) + table(PARAMS, True)
write(os.path.join(HERE, 'truncated.cnstr'), whole[:-7])
write(os.path.join(HERE, 'huge_count.cnstr'), header(b'kvdem', 23) + table(PARAMS, True, count=0x7FFFFFF0))
write(os.path.join(HERE, 'huge_history.cnstr'), b'kvdem' + int16(13) + b''.join(i32(0) for _ in range(6)) + i32(1) + text_w('') + text_w('') + i32(0)
      + text_w('d') + text_w('') + i32(0) + i32(0) + text_a('') + i32(0) + i32(0) + i32(0x7FFFFFFF))

# Damaged folder references: a row placed in a row that is no folder, and a
# row placed in a later row. A copy of the table must not point into the
# table it was read into.
module('folder_ref_plain_row.cnstr', b'kvdem', 23,
       [(1001, 'a 1 2', False), (1001, 'b 3 4', False, 0), (1030, None, False)])
module('folder_ref_forward.cnstr', b'kvdem', 23,
       [(1001, 'a 1 2', False, 2), (1001, 'b 3 4', False), (1030, None, False)])
