#!/usr/bin/env python3
"""Writes the algorithm-head fixtures of algorithmdescription_test.cpp from the
stored layout: signature, version, the skipped header fields and the
description as an archive string (8-bit Windows-1251 or UTF-16 form)."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import int16, long32 as i32, text_a as str_a, text_w as str_w, write as write_file  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def header(version):
    out = b""
    if version >= 11:
        out += b"".join(i32(100 + i) for i in range(6))
    if version >= 6:
        out += i32(7) + str_w("Заголовок") + str_w("секрет") + i32(1)
    if version >= 14:
        out += i32(9)
    return out


def write(name, data):
    write_file(os.path.join(HERE, name), data)


# cnstr heads: four digits of version text and a fifth ignored byte.
write("alg_cnstr_v5.cnstr", b"cnstr" + b"0005 " + header(5) + str_a("Описание пять"))
write("alg_cnstr_v10_caps.cnstr", b"CNSTR" + b"  10x" + header(10) + str_a("Описание десять"))
write("alg_cnstr_v13.cnstr", b"cnstr" + b"0013 " + header(13) + str_w("Тринадцать"))
# kvstu and kvdem heads: a 16-bit version.
write("alg_kvstu_v14.cnstr", b"kvstu" + int16(14) + header(14) + str_w("Четырнадцать\r\nстрока 2"))
write("alg_kvdem_v23.cnstr", b"KvDem" + int16(23) + header(23) + str_w("Версия 23"))
# Anything else: no description.
write("alg_other.cnstr", b"kvwrk" + int16(14) + header(14) + str_w("не читается"))
# A head that ends inside the password text.
write("alg_truncated.cnstr", (b"kvstu" + int16(14) + header(14))[:40])
