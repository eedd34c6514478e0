#!/usr/bin/env python3
"""Writes the golden files of the table-variable tests byte by byte from the
stored layout: int32 row and column counts, the two parameter names, the row
headers, the column headers and the cells row by row, every text with the
UTF-16 marker 0xFF 0xFFFE and a one-byte length (or, in older files, a
one-byte length and Windows-1251 bytes). Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import text_a, text_table, write  # noqa: E402


# A formula table over size (rows) and height (columns).
write('tablevar_2x3.bin',
      text_table(2, 3, 'Размер', 'Рост', ['44-48', '50'], ['158', '164', '170'],
                 ['1', '2.5', '', 'ОГ/2+1', '4', '5']))
# An empty table: two zero counts and two empty names.
write('tablevar_empty.bin', text_table(0, 0, '', '', [], [], []))
# Texts in the 8-bit form of older files are widened.
write('tablevar_ansi.bin',
      text_table(1, 1, 'ОГ', '', ['44'], ['1'], ['Привет'], text=text_a))
