#!/usr/bin/env python3
"""Writes the golden files of the settings tests byte by byte from the stored
layouts (little-endian; texts with the UTF-16 marker 0xFF 0xFFFE and a
one-byte length; counts as WORD). The draw-parameter sets inside the
settings archive are the views' golden set 0. Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, dword, long32, double, text_w, write, dword_list  # noqa: E402


HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, '..', '..', '..', 'views', 'tests', 'data', 'drawparams_set0.bin'), 'rb') as f:
    SET0 = f.read()


def draw_set(index):
    # Version word, then the name id: set i is named from text 4294 + i.
    return SET0[:2] + long32(4294 + index) + SET0[6:]


def common_level(version, sets, stored=None):
    stored = sets if stored is None else stored
    data = b'kvcfg' + word(version)
    data += text_w('Courier New') + long32(12) + dword(0x101010) + dword(0xF0F0F0)
    data += dword(0x0000AA) + dword(0x00AA00) + long32(0) + long32(0)
    data += dword(0x123456) + dword(0x654321) + long32(1) + double(1.25)
    data += long32(1) + long32(2) + long32(90) + long32(110)     # speech
    data += long32(0) + long32(300)                                # autosave
    data += long32(1) + long32(1) + long32(1)                      # marks, frame, page number
    data += long32(5) + long32(6) + long32(7) + long32(8)          # margins
    data += long32(sets) + long32(0) + long32(0) + double(100.0)
    data += long32(1) + double(20.0) + double(1.5) + long32(3)     # units, zoom
    data += long32(stored) + b''.join(draw_set(i) for i in range(stored))
    if version >= 21:
        data += long32(1) + long32(1)
    if version >= 22:
        data += dword(0x00FFFF) + dword(0x808080)
    if version >= 23:
        data += long32(1)
    if version >= 24:
        data += word(1) + word(0) * 4                              # empty bag
    return data


def behaviour_table():
    data = word(0) + long32(2)
    data += bytes([0x00]) + long32(1026) + long32(1) + text_w('Деталь') \
        + long32(1) + long32(0) + long32(1) + long32(0)
    data += bytes([0x04]) + long32(1001) + long32(2) + text_w('') \
        + long32(0) + long32(1) + long32(0) + long32(1)
    return data


def construction_level(version):
    data = word(version)
    data += text_w('Tahoma') + long32(14) + dword(0x0080FF) + long32(0) + long32(1)
    data += long32(0) + long32(0) + long32(0)                      # auto start, skip name, autosave
    data += b''.join(long32(v) for v in (5, 41, 61, 21, 22, 9, 6))
    data += long32(1) * 4 + long32(1) + double(2.5)
    data += long32(1)                                              # copy of RecalcCommentDocument
    data += long32(0) + long32(0) + text_w('ln') + text_w('pt')
    data += long32(75) + long32(2)                                 # copies of document width and units
    if version == 0:
        return data
    data += text_w('sh') + text_w('sf')
    data += word(1) + long32(7) + long32(8) + double(55.5) + long32(9)   # strip packing
    data += long32(1) + long32(1) + dword(0x00AAAA) + long32(2)
    data += long32(2)                                              # copy of DocumentSpecUnits
    data += long32(1)
    data += long32(2) + long32(75)                                 # copies of the norm units and width
    data += long32(0) + text_w('?') + long32(1)
    data += dword(0x000011) + dword(0x000022) + dword(0x000033)
    data += long32(0) + long32(8) + long32(0) + long32(0) + dword(0x00080081)
    data += behaviour_table()
    data += dword_list([1000, 1001, 1002])
    data += long32(60) + dword(0x0000FF)
    data += dword_list([0xFF000000, 0x00FF00])
    data += long32(0) + long32(32) + b''.join(dword(i * 0x010101) for i in range(32))
    data += dword_list([1005])
    data += long32(300) + long32(200) + double(2.0)
    data += dword_list([]) + dword_list([1010, 1011])
    data += dword(0x401) + long32(0) + long32(1) + double(0.98)
    data += word(1) + word(0) + word(0) + word(3) + long32(3) + long32(180) + long32(15) + word(0)
    return data


write('devirevorav_v24_v28.cfg', common_level(24, 2) + construction_level(28))
write('devirevorav_v20_v0.cfg', common_level(20, 2) + construction_level(0))
write('devirevorav_12sets.cfg', common_level(24, 12) + construction_level(28))
write('devirevorav_v25.cfg', b'kvcfg' + word(25) + b'\x00' * 16)
write('devirevorav_upper_v24_v29.cfg', b'KVCFG' + common_level(24, 2)[5:] + word(29) + b'\x00' * 16)

# Possible operand values: two empty rows, then a selected row of operator
# 1026, operand 1.
values = word(0) + long32(3)
values += (bytes([0]) + long32(0) + long32(0) + text_w('')) * 2
values += bytes([0x08]) + long32(1026) + long32(1) + text_w('Спинка')
write('defaultvalues.dff', b'kvdvl' + values)
write('defaultvalues_upper.dff', b'KVDVL' + values)
