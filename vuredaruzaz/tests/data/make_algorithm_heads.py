#!/usr/bin/env python3
"""Writes the algorithm-head fixtures of algorithmdescription_test.cpp from the
stored layout: signature, version, the skipped header fields and the
description as an archive string (8-bit Windows-1251 or UTF-16 form)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def str_a(text):
    data = text.encode("cp1251")
    assert len(data) < 0xFF
    return bytes([len(data)]) + data


def str_w(text):
    data = text.encode("utf-16-le")
    n = len(data) // 2
    if n < 0xFF:
        return b"\xff\xfe\xff" + bytes([n]) + data
    return b"\xff\xfe\xff\xff" + struct.pack("<H", n) + data


def i32(v):
    return struct.pack("<i", v)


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
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# cnstr heads: four digits of version text and a fifth ignored byte.
write("alg_cnstr_v5.cnstr", b"cnstr" + b"0005 " + header(5) + str_a("Описание пять"))
write("alg_cnstr_v10_caps.cnstr", b"CNSTR" + b"  10x" + header(10) + str_a("Описание десять"))
write("alg_cnstr_v13.cnstr", b"cnstr" + b"0013 " + header(13) + str_w("Тринадцать"))
# kvstu and kvdem heads: a 16-bit version.
write("alg_kvstu_v14.cnstr", b"kvstu" + struct.pack("<h", 14) + header(14) + str_w("Четырнадцать\r\nстрока 2"))
write("alg_kvdem_v23.cnstr", b"KvDem" + struct.pack("<h", 23) + header(23) + str_w("Версия 23"))
# Anything else: no description.
write("alg_other.cnstr", b"kvwrk" + struct.pack("<h", 14) + header(14) + str_w("не читается"))
# A head that ends inside the password text.
write("alg_truncated.cnstr", (b"kvstu" + struct.pack("<h", 14) + header(14))[:40])
