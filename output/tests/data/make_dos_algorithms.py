#!/usr/bin/python3
# Writes algorithm files of the DOS version for the import tests, block by
# block as the DOS program stored them (little-endian words, fixed fields
# in code page 866, operator records bit-inverted from version 20010501):
#
#   dosalg/full.alg   version 20020609: formulas with a continuation,
#                     the five value sections, the operator examples,
#                     three table records (plain, turned over, nameless),
#                     three measurement sections, designation and trailer
#   dosalg/old.alg    version 19990427: 20 designation lines of 60 bytes,
#                     no trailer, the set named by a "Модель" line
#   dosalg/runs.alg   version 20010304: a small algorithm that runs
#
# Run: cd output/tests/data && ./make_dos_algorithms.py

import os
import struct


def w(*values):
    return b"".join(struct.pack("<h", v) for v in values)


def field(text, size):
    data = text.encode("cp866")
    assert len(data) <= size, text
    return data + b"\0" * (size - len(data))


def invert(data):
    return bytes(255 - b if b else 0 for b in data)


def algorithm(version, formulas=(), values=((),) * 5, operators=(), tables=(), measurements=((),) * 3,
              lines=None, trailer=None):
    out = b"ALGVERSION" + str(version).encode()
    out += b"\x11" * 16
    out += w(2) + b"\x22" * 96                      # two ignored 48-byte blocks
    if version == 20020609:
        out += b"\x33" * 4
    out += w(len(formulas))
    for name, designation, formula in formulas:
        out += field(name, 20) + field(designation, 10) + field(formula, 36)
    for section in values:
        out += w(len(section))
        for designation, formula in section:
            out += field(designation, 16) + field(formula, 24)
    out += w(len(operators))
    for keyword, operand in operators:
        record = field(keyword, 11) + field(operand, 28)
        out += invert(record) if version >= 20010501 else record
    if version >= 20010501:
        out += w(7) + invert(b"ignored block!")
    out += w(len(tables))
    for designation, p1, p2, rows, columns, cells in tables:
        record = field(designation, 10) + field(p1, 6) + field(p2, 6)
        record += b"".join(field(rows.get(r, ""), 12) for r in range(16))
        record += b"".join(field(columns.get(c, ""), 12) for c in range(19))
        record += b"".join(field(cells.get((r, c), ""), 12) for c in range(19) for r in range(16))
        assert len(record) == 4090
        out += record
    for section in measurements:
        out += w(len(section))
        for name, designation, formula, comment in section:
            out += field(name, 24) + field(designation, 8) + field(formula, 24) + b"\x44" * 8 + field(comment, 10)
    if version >= 20010304:
        length = 40
        out += w(len(lines), length) + b"".join(field(line, length) for line in lines)
    else:
        lines = list(lines) + [""] * (20 - len(lines))
        out += b"".join(field(line, 60) for line in lines)
    if version >= 20010304:
        name, fullness, size, height, sizes, heights = trailer
        out += field(name, 4) + w(fullness, size, height) + field(sizes, 8) + field(heights, 8)
    return out


def put(name, data):
    os.makedirs("dosalg", exist_ok=True)
    with open(os.path.join("dosalg", name), "wb") as f:
        f.write(data)


put("full.alg", algorithm(
    20020609,
    formulas=[("Длина", "Дл", "Ст + 10   "), ("изделия", "+", "+ 5"), ("Ширина", "Ш", "Ог / 4")],
    values=[[("Раздел0", "1")], [("Раздел1", "")], [("Раздел2", " 7")], [("Раздел3", "33")], [("Раздел4", "44")]],
    operators=[
        ("Сплайн", "Л5(2) т1 т2 т3"),
        ("КРИВАЯ", "Л6(2) т1 т2 т3"),
        ("Шов", "Д1 т 1 т1 1(2) т2 3(4)"),
        ("Типы", "Д1 т1 4 т2 10 т3 т4 8"),
        ("Эллипс", "а б"),
        ("Коррекция", "Л1 (1 2)"),
        ("+", " (3 4)"),
        ("*", "конец"),
        ("КонтурМ", "Д1 4 а б в"),
        ("КонтурМ", "Д1 5 а б в"),
        ("Отражение2", "Д1 +т1"),
        ("Отражение2", "Д1 т1"),
        ("МОДЕЛЬ", "48 44-56 170 164-176 х ТИП 2"),
    ],
    tables=[
        ("Табл1", "Р", "Ро", {0: "44", 1: "48", 2: "52"}, {0: "164", 4: "176"}, {(0, 0): "1", (2, 4): "9"}),
        ("Табл2", "А", "Б", {}, {0: "x", 1: "y"}, {(0, 0): "10", (0, 1): "11"}),
        ("Пусто", "", "", {0: "1"}, {0: "2"}, {}),
    ],
    measurements=[[("Длина спинки", "Дс", "Дс + 1", "прим")], [("Обхват", "Ог", "Ог", "")], []],
    lines=["Жакет женский", "с отрезным бочком"],
    trailer=("ТИП", 3, 48, 170, "44-56", "164-176"),
))

put("old.alg", algorithm(
    19990427,
    operators=[("Модель", "а б 48 44-52 170 164-176"), ("*", "в НАБ 2"), ("Рисунок", "Л 100 100")],
    lines=["Старый алгоритм"],
))

put("runs.alg", algorithm(
    20010304,
    formulas=[("Ширина", "Ш", "200")],
    operators=[
        ("Рисунок", "Л 1000 1000"),
        ("ТочкаК", "т1 100 100"),
        ("ТочкаК", "т2 100 300"),
        ("ТочкаК", "т3 Ш 300"),
        ("Линия2т", "л1 т1 т2"),
        ("Сплайн", "л2(3) т1 т3 т2"),
        ("Эллипс", "а б"),
    ],
    lines=["Проба"],
    trailer=("", 0, 0, 0, "", ""),
))
