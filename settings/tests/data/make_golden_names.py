#!/usr/bin/env python3
"""Writes the golden files of the name-template and correspondence-table
tests byte by byte from the stored layouts (little-endian; texts with the
UTF-16 marker 0xFF 0xFFFE and a one-byte length, or as a one-byte length and
Windows-1251 bytes; data-set archives with the tag "20011114"). Run it in
this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32, text_w, text_a, write  # noqa: E402


# Name templates: version, [discarded texts], prefix count and pairs,
# reserved count and names.
write('nametemplet_v3.bin',
      word(3)
      + long32(3) + text_w('т') + long32(12) + text_w('узел') + long32(0) + text_w('л') + long32(7)
      + long32(2) + text_w('а') + text_w('б'))
# Version 2: one discarded text, then the prefixes (8-bit texts are read too).
write('nametemplet_v2.bin',
      word(2) + text_a('старое') + long32(2) + text_a('т') + long32(5) + text_w('р') + long32(3))
# Version 1: two discarded texts and nothing else.
write('nametemplet_v1.bin', word(1) + text_w('один') + text_a('два'))


# Correspondence tables.
def varchar_a(s):
    data = s.encode('cp1251') + b'\0'
    return b'\x01' + long32(len(data)) + data


def varchar_w(s):
    data = (s + '\0').encode('utf-16-le')
    return b'\x41' + long32(len(data)) + data


NULL = b'\x00'


def table(rows, names=('Name1', 'Name2')):
    """rows: (state byte, Name1 value, Name2 value); values are bytes of a
    value form, None for a null text."""
    out = b'20011114\0' + long32(len(rows))
    for n in names:
        out += text_w(n) + long32(4) + long32(1)
    for state, a, b in rows:
        out += bytes([state]) + (a if a is not None else NULL) + (b if b is not None else NULL)
    return out


sizes = table([(0, varchar_a('88'), varchar_a('44')),
               (0x04, varchar_a('92'), varchar_a('46')),
               (0, None, None)])
heights = table([(0, varchar_a('164'), varchar_a('3'))])
fullnesses = table([(0, varchar_a('1'), varchar_a('I'))])
others = table([(0, varchar_a('ОбхватГруди'), varchar_a('Ог')), (0, None, None)])

write('accord_v2.accord', word(2) + text_w('Женский') + sizes + heights + fullnesses + others)

# Version 1: three tables, an 8-bit name, one UTF-16 value.
write('accord_v1.accord',
      word(1) + text_a('Старый')
      + table([(0, varchar_a('96'), varchar_w('48'))])
      + table([(0, varchar_a('170'), varchar_a('4'))])
      + table([(0, varchar_a('2'), varchar_a('II'))]))

# A table whose second column has a foreign name: the data-set archive
# refuses it.
write('accord_badfield.accord',
      word(2) + text_w('Плохой')
      + table([(0, varchar_a('88'), varchar_a('44'))], names=('Name1', 'Name3'))
      + heights + fullnesses + others)
