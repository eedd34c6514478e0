#!/usr/bin/env python3
"""Writes the golden files of the table-variable and dictionary tests byte by
byte from the stored layouts: int32 row and column counts, the two parameter
names, the row headers, the column headers and the cells row by row, every
text with the UTF-16 marker 0xFF 0xFFFE and a one-byte length (or, in older
files, a one-byte length and Windows-1251 bytes). The dictionary file puts
"kvlg", a zero byte and a version word before the table. Run it in this
folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32, text_w, text_a, write  # noqa: E402


def table(rows, columns, name1, name2, row_headers, column_headers, cells, text=text_w):
    assert len(row_headers) == rows and len(column_headers) == columns
    assert len(cells) == rows * columns
    return (long32(rows) + long32(columns) + text(name1) + text(name2)
            + b''.join(text(s) for s in row_headers)
            + b''.join(text(s) for s in column_headers)
            + b''.join(text(s) for s in cells))


# A formula table over size (rows) and height (columns).
write('tablevar_2x3.bin',
      table(2, 3, 'Размер', 'Рост', ['44-48', '50'], ['158', '164', '170'],
            ['1', '2.5', '', 'ОГ/2+1', '4', '5']))
# An empty table: two zero counts and two empty names.
write('tablevar_empty.bin', table(0, 0, '', '', [], [], []))
# Texts in the 8-bit form of older files are widened.
write('tablevar_ansi.bin',
      table(1, 1, 'ОГ', '', ['44'], ['1'], ['Привет'], text=text_a))

DICTIONARY = table(2, 3, '', '', ['Russian', 'English'], ['', '', ''],
                   ['перед', 'спинка', 'рукав', 'front', 'back', 'sleeve'])
write('KvDictionary.dat', b'kvlg\0' + word(1) + DICTIONARY)
# The signature is compared ignoring case, the version is not checked.
write('KvDictionary_upper.dat', b'KVLG\0' + word(7) + DICTIONARY)
# Another signature: the file is ignored.
write('KvDictionary_other.dat', b'kvlx\0' + word(1) + DICTIONARY)
