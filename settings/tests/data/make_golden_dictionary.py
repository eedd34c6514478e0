#!/usr/bin/env python3
"""Writes the golden files of the dictionary tests byte by byte from the
stored layout: "kvlg", a zero byte and a version word, then the text table
(int32 row and column counts, the two parameter names, the row headers, the
column headers and the cells row by row, every text with the UTF-16 marker
0xFF 0xFFFE and a one-byte length). Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, text_table, write  # noqa: E402


DICTIONARY = text_table(2, 3, '', '', ['Russian', 'English'], ['', '', ''],
                        ['перед', 'спинка', 'рукав', 'front', 'back', 'sleeve'])
write('KvDictionary.dat', b'kvlg\0' + word(1) + DICTIONARY)
# The signature is compared ignoring case, the version is not checked.
write('KvDictionary_upper.dat', b'KVLG\0' + word(7) + DICTIONARY)
# Another signature: the file is ignored.
write('KvDictionary_other.dat', b'kvlx\0' + word(1) + DICTIONARY)
