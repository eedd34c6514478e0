#!/usr/bin/env python3
"""Writes alg_cnstr_v10_formulas.cnstr, an algorithm document of layout 10,
byte by byte from the stored layout of the document file:

  signature    "cnstr", then the version as five characters "0010 " (the
               first four a decimal number)
  header       int32 header value 1, text header text, text password,
               int32 ready flag (v >= 6); text description; text author,
               int32 lock, int32 kept value, text reserved (v >= 5)
  model        read and dropped (10 <= v <= 14): WORD version 1, int32
               outdated, int32 individual, int32 trio count 0, base trio
               (WORD 1 and three texts)
  main set     text name, nine int32 indexes (v < 16)
  algorithm    data-set archive "20011114": Operator, Operand
  formulas     data-set archive "20011114" of the seven old fields: N (not
               stored), FormulaName, FormulaDef, FormulaFormula (texts),
               FormulaValue (calculated double: a descriptor, no values),
               FormulaTable (object), FormulaType (fixed text, 5 bytes in
               the 8-bit form)
  draft        data-set archive of the nine standard variables ("Name",
               "DraftObject", "Color", "PSheet"), WORD 2, the name template
  documents    int32 count 0 (2 <= v < 16)

Texts in the 8-bit form (layouts below 19); values of the data sets carry
the info byte 0x01 (0x00 when null). Run it from this folder:
python3 make_old_formulas.py
"""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import DRAFT_STANDARD, word, long32 as i32, double, text_a, text_w, new_class, known_class, write  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TAG = b'20011114\x00'


def descriptor(name, size, stored=1):
    return text_w(name) + i32(size) + i32(stored)


def varchar(text):
    data = text.encode('cp1251') + b'\x00'
    return b'\x01' + i32(len(data)) + data


def fixed(text, size):
    return b'\x01' + (text.encode('cp1251') + b'\x00' * size)[:size]


def header():
    out = b'cnstr' + b'0010 '
    out += i32(0) + text_a('') + text_a('') + i32(0)
    out += text_a('Юбка старая')
    out += text_a('Петрова') + i32(0) + i32(0) + text_a('')
    return out


def model():
    base_trio = word(1) + text_a('') + text_a('') + text_a('')
    return word(1) + i32(0) + i32(0) + i32(0) + base_trio


def main_set():
    return text_a('') + b''.join(i32(0) for _ in range(9))


def algorithm(rows):
    out = TAG + i32(len(rows)) + descriptor('Operator', 4) + descriptor('Operand', 4)
    for op, text in rows:
        out += b'\x00' + b'\x01' + i32(op) + (b'\x00' if text is None else varchar(text))
    return out


# (state, explanation, designation, formula, type); state 0x04 comment,
# 0x08 selected.
FORMULAS = [
    (0x00, 'Обхват талии', 'От', '70', 's'),
    (0x08, 'Ширина', 'Шр', 'От/2+3', 'f'),
    (0x04, 'Старая', 'Ср', 'От-1', 'f'),
    (0x08, 'Длина', 'Дл', '(Шр+4', 'f'),
]


def formulas(rows):
    out = TAG + i32(len(rows))
    out += descriptor('FormulaName', 4) + descriptor('FormulaDef', 4) + descriptor('FormulaFormula', 4)
    out += descriptor('FormulaValue', 8, 0) + descriptor('FormulaTable', 4) + descriptor('FormulaType', 5)
    for state, name, designation, formula, kind in rows:
        out += bytes([state]) + varchar(name) + varchar(designation) + varchar(formula)
        out += b'\x00'   # no table
        out += fixed(kind, 5)
    return out


# Centimetres: "$Denomination" holds the units code + 1.
STANDARD = [(name, comment, 3.0 if name == '$Denomination' else value) for name, comment, value in DRAFT_STANDARD]


def draft(rows):
    # The first object of the whole archive: its class takes index 1.
    out = TAG + i32(len(rows))
    for name in ('Name', 'DraftObject', 'Color', 'PSheet'):
        out += descriptor(name, 4)
    for i, (name, comment, value) in enumerate(rows):
        tag = new_class(b'CICDraftVariable') if i == 0 else known_class(1)
        out += b'\x00' + varchar(name)
        out += b'\x01' + tag + double(value) + text_a(comment)
        out += b'\x00' + b'\x00' * 4   # Color: null
        out += b'\x00'                 # PSheet: null
    return out + word(2) + word(3) + i32(0) + i32(0)


document = (header() + model() + main_set()
            + algorithm([(1029, None), (1011, 'Z10 7'), (1030, None)])
            + formulas(FORMULAS) + draft(STANDARD) + i32(0))
write(os.path.join(HERE, 'alg_cnstr_v10_formulas.cnstr'), document)
