"""Byte helpers of the golden-file scripts of this folder: little-endian
numbers, framework texts (UTF-16 with the marker 0xFF 0xFFFE and a one-byte
length, or a one-byte length and Windows-1251 bytes) and WORD-counted lists
of 32-bit items."""
import struct


def word(v):
    return struct.pack('<H', v)


def dword(v):
    return struct.pack('<I', v)


def long32(v):
    return struct.pack('<i', v)


def double(v):
    return struct.pack('<d', v)


def text_w(s):
    data = s.encode('utf-16-le')
    return b'\xff' + word(0xFFFE) + bytes([len(s)]) + data


def text_a(s):
    data = s.encode('cp1251')
    return bytes([len(data)]) + data


def dword_list(items):
    return word(len(items)) + b''.join(dword(i) for i in items)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)
