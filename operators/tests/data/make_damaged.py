#!/usr/bin/env python3
# Writes damaged.bmp: a BMP file header as documented followed by a DIB
# header that claims 7 bits a pixel (no such depth) and 500 x 400 pixels,
# cut off after 16 bytes of pixel data.
import struct

w, h, bits = 500, 400, 7
row = ((w * 3 + 3) // 4) * 4
size = 54 + row * h
data = b'BM' + struct.pack('<IHHI', size, 0, 0, 54)
data += struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, row * h, 2835, 2835, 0, 0)
data += b'\x00' * 16
with open('damaged.bmp', 'wb') as f:
    f.write(data)
