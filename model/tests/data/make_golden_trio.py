#!/usr/bin/env python3
"""Writes the golden files of the trio tests byte by byte from the stored
layout: version word 1, then size, height and fullness as texts (UTF-16 with
the marker 0xFF 0xFFFE and a one-byte length, or a one-byte length and
Windows-1251 bytes). Run it in this folder."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import word, text_w, text_a, write  # noqa: E402


write('trio_ansi.bin', word(1) + text_a('48') + text_a('170') + text_a('Ш'))
write('trio_unicode.bin', word(1) + text_w('48') + text_w('170') + text_w('Ш'))
