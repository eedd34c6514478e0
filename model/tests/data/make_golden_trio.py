#!/usr/bin/env python3
"""Writes the golden files of the trio tests byte by byte from the stored
layout: version word 1, then size, height and fullness as texts (UTF-16 with
the marker 0xFF 0xFFFE and a one-byte length, or a one-byte length and
Windows-1251 bytes). Run it in this folder."""
import struct


def word(v):
    return struct.pack('<H', v)


def text_w(s):
    return b'\xff' + word(0xFFFE) + bytes([len(s)]) + s.encode('utf-16-le')


def text_a(s):
    data = s.encode('cp1251')
    return bytes([len(data)]) + data


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


write('trio_ansi.bin', word(1) + text_a('48') + text_a('170') + text_a('Ш'))
write('trio_unicode.bin', word(1) + text_w('48') + text_w('170') + text_w('Ш'))
