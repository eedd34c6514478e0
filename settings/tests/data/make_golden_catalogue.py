#!/usr/bin/env python3
"""Writes the golden files of the line-style and default-behaviour tests
byte by byte from the stored layouts (little-endian; texts with the UTF-16
marker 0xFF 0xFFFE and a one-byte length, or a one-byte length and
Windows-1251 bytes; lists as a WORD count and 32-bit items). Run it in this
folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, long32, text_w, text_a, dword_list, write  # noqa: E402


# Standard line styles: signature, version, count, then identifier and
# pattern text per style.
write('linestyles_v1.stdlnst',
      b'kvstdlnstl' + word(1) + long32(2)
      + word(1) + text_w('10 5 ')
      + word(2) + text_w('30 10 5 10 '))
# Capital signature, an 8-bit pattern with an odd count, a pattern with a
# zero and a negative length, an empty pattern.
write('linestyles_upper.stdlnst',
      b'KVSTDLNSTL' + word(1) + long32(3)
      + word(3) + text_a('10 5 7 ')
      + word(4) + text_w('20 0 5 -3 4 ')
      + word(5) + text_w(''))
write('linestyles_v2.stdlnst', b'kvstdlnstl' + word(2) + long32(0))


# DefaultBehaviour.dff: file version, the behaviour table (version 0, row
# count, rows of state byte, operator, operand, default text and four
# switches), then operator lists 1 to 4.
def behaviour_row(state, operator, operand, value, switches):
    return (bytes([state]) + long32(operator) + long32(operand) + text_w(value)
            + b''.join(long32(s) for s in switches))


write('defaultbehaviour.dff',
      word(1)
      + word(0) + long32(2)
      + behaviour_row(0, 1026, 1, 'Перед', (1, 0, 1, 0))
      + behaviour_row(4, 1000, 2, '', (0, 1, 0, 1))
      + dword_list([1008, 1111, 1007])
      + dword_list([1152])
      + dword_list([])
      + dword_list([1002, 1003]))
