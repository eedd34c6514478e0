#!/usr/bin/env python3
"""Writes the golden files of the draft tests byte by byte from the stored
layout of a draft (not from the library's writer):

  data set   tag "20011114" and a zero byte, int32 record count, one
             descriptor per stored field ("Name", "DraftObject", "Color",
             "PSheet": name as an archive text, int32 size 4, int32 flag 1),
             then per record a state byte and per field an info byte and
             its value: the name as int32 length and Windows-1251 bytes with
             the closing zero, the object with its class tag, the colour as
             four bytes, the sheet row (absent when null)
  variable   CICDraftVariable, schema 1: value (double), comment (text)
  version    WORD 2
  names      the name template: WORD 3, int32 prefix count, pairs of text
             and int32 counter, int32 reserved count and texts

Run it from this folder: python3 make_golden.py
"""

import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import DRAFT_STANDARD, word, long32, double, text_w, new_class, known_class, write  # noqa: E402

STANDARD = DRAFT_STANDARD


def header(count):
    out = b'20011114\x00' + long32(count)
    for name in ('Name', 'DraftObject', 'Color', 'PSheet'):
        out += text_w(name) + long32(4) + long32(1)
    return out


def name_value(s):
    data = s.encode('cp1251') + b'\x00'
    return b'\x01' + long32(len(data)) + data


def record(index, name, comment, value, class_name=b'CICDraftVariable'):
    tag = new_class(class_name) if index == 0 else known_class(1)
    out = b'\x00' + name_value(name)
    out += b'\x01' + tag + double(value) + text_w(comment)
    out += b'\x00' + b'\x00' * 4      # Color: null, four bytes
    out += b'\x00'                    # PSheet: null
    return out


def template(prefixes=(), reserved=()):
    out = word(3) + long32(len(prefixes))
    for text, counter in prefixes:
        out += text_w(text) + long32(counter)
    out += long32(len(reserved))
    for text in reserved:
        out += text_w(text)
    return out


def draft(rows, prefixes=()):
    out = header(len(rows))
    for i, (name, comment, value) in enumerate(rows):
        out += record(i, name, comment, value)
    return out + word(2) + template(prefixes)


# A fresh draft as stored.
write('draft_fresh.bin', draft(STANDARD))

# Stored values that loading puts back (near distance 5) or keeps
# (denomination 2, the point-name prefix "р" in the comment of row 0), and
# a name template with one prefix.
changed = list(STANDARD)
changed[0] = ('$CalculatorStep', 'р', 0.5)
changed[5] = ('$NearDistance', 'Near distance', 5.0)
changed[7] = ('$Denomination', 'Denomination', 2.0)
write('draft_changed.bin', draft(changed, prefixes=[('т', 4)]))

# An older draft with seven standard rows.
write('draft_seven.bin', draft(STANDARD[:7]))

# Damaged archives.
whole = draft(changed)
write('draft_truncated.bin', whole[:len(whole) // 2])
write('draft_badcount.bin', header(5000000) + whole[len(header(9)):])
bad = header(1) + b'\x00' + name_value('$CalculatorStep') + b'\x01' + new_class(b'CICNoSuchClass')
bad += double(1.0) + text_w('') + b'\x00' * 5 + b'\x00' + word(2) + template()
write('draft_unknownclass.bin', bad)
