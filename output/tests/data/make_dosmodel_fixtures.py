#!/usr/bin/env python3
"""Writes the DOS model fixtures byte by byte from the file layout:
tagged 20000810 and 20010401 files with whole forms, a 20010401 file with
flag 0 (set "0000", standard and vector pieces), an untagged file with its
set in a DOS set file, and a "sets.dat"."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import int16, word as uw, write  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dosmodel")


def w(*values):
    return b"".join(int16(v) for v in values)


def field(text, size):
    raw = text.encode("cp866") if isinstance(text, str) else text
    assert len(raw) <= size
    return raw + b"\0" * (size - len(raw))


def put(name, data):
    write(os.path.join(HERE, name), data)


# ---- layout B pieces (forms stored whole) ----
def form(fix, base, outline, crosses, inners):
    b = w(*fix)
    for x, y in base:
        b += w(x, y)
    b += w(len(outline)) + b"".join(w(x, y, t) for x, y, t in outline)
    b += w(len(crosses)) + b"".join(w(x, y, t) for x, y, t in crosses)
    b += w(len(inners)) + b"".join(w(len(pts), sub) for sub, pts in inners)
    for sub, pts in inners:
        b += b"".join(w(x, y, t) for x, y, t in pts)
    return b


def piece_b(code, main, mirror, name, tag0401, forms):
    b = field(code, 6) + w(main, mirror)
    if tag0401:
        b += w(38) + field(name, 38)
    else:
        b += field(name, 12)
    b += w(90, 45, -500, 150, 100, 50, 25, 100)   # angles, sixth, 5th..2nd, first
    b += w(2) + b"\0" * 64
    if tag0401:
        b += w(32, 1) + field("Надпись", 32)
    return b + b"".join(forms)


def header1(name, base, sizes, heights, table, form_count, piece_count):
    b = field(name, 16)
    b += b"".join(field(t, 10) for t in base)
    b += w(len(sizes)) + b"".join(field(s, 10) for s in sizes)
    b += w(len(heights)) + b"".join(field(h, 10) for h in heights)
    for row in table:
        b += w(*row)
    return b + w(form_count, piece_count) + field("Kroveta", 30)


def two_forms(tag0401, extra=0):
    forms = []
    for g in range(2 + extra):
        d = 10 * g
        forms.append(form((5 + g, 6 + g), [(0, 0), (0, 500 + d)],
                          [(0, 0, 2), (300 + d, 0, 1), (300 + d, 400, 2)],
                          [(100, 100, 2)],
                          [(10, [(50, 50, 2), (60, 60, 2)])]))
    return forms


# Tagged 20010401, flag 1: sizes 44 and 46, height 170.
data = b"MODVERSION20010401" + w(1)
data += header1("Юбка", ["44", "170", "2"], ["44", "46"], [" 170"], [[1, 2]], 2, 1)
data += piece_b("ЮБ1", 1, 1, "Перед юбки", True, two_forms(True))
put("tagged0401.mod", data)

# Tagged 20000810: two size texts with one number, so form 2 repeats the
# combination of form 1; a third form has no cell.
data = b"MODVERSION20000810"
data += header1("Брюки", ["44", "170", "2"], ["44", "44"], ["170"], [[1, 2]], 3, 1)
data += piece_b("БР1", 2, 0, "Брюки перед", False, two_forms(False, extra=1))
put("tagged0810.mod", data)


# ---- layout A pieces ----
def piece_a(code, kind, name, tag0401, outline, base_lines, kept, skip, crosses, inners,
            steps=0, vec_outline=None, vec_inner=None, vec_cross=None):
    b = field(code, 6) + w(kind, 2, 1)
    if tag0401:
        raw = name.encode("cp866")
        b += w(len(raw)) + raw
    else:
        b += field(name, 12)
    b += w(90, 0, -1250 if kind == 0 else 1250, 150, 100, 50, 25, 3)
    b += w(len(outline), 2 * len(base_lines), len(kept), 1 if skip else 0, len(crosses), len(inners))
    for t, x, y, inc in outline:
        b += w(t, x, y, *inc)
    for (x1, y1), (x2, y2) in base_lines:
        b += w(x1, y1, x2, y2)
    for x, y in kept:
        b += w(x, y)
    if skip:
        b += b"\xee" * 12
    for x, y, inc in crosses:
        b += w(x, y) + b"\xee\xee" + w(*inc)
    for sub, pts in inners:
        b += w(len(pts), sub)
    for sub, pts in inners:
        for x, y, t, inc in pts:
            b += w(x, y, t, *inc)
    if tag0401:
        b += w(2, 3) + b"\xee" * 6
    b += w(0)
    if kind > 0:
        b += w(0)
        for g in range(steps):
            for (t, _, _, _), inc in zip(outline, vec_outline[g]):
                if inc is not None:
                    b += w(*inc)
        for g in range(steps):
            for pair in vec_inner[g]:
                b += w(*pair)
        for g in range(steps):
            for pair in vec_cross[g]:
                b += w(*pair)
    return b


def header2(code, base_size, base_height, min_size, max_size, min_h, max_h, fullness,
            size_step, height_step, in_use, piece_count):
    b = field(code, 5) + b"\xee" * 30
    b += w(base_size, base_height, min_size, max_size, min_h, max_h, fullness) + b"\xee" * 4
    b += w(size_step, height_step) + b"\xee" * 2
    return b + w(len(in_use), *in_use) + w(piece_count)


# 20010401 with flag 0: set "0000", a standard and a vector piece.
data = b"MODVERSION20010401" + w(0)
data += header2("0000", 96, 170, 88, 104, 158, 170, 2, 4, 6, [1, 2, 3], 2)
data += piece_a("СТ1", 0, "Спинка", True,
                [(2, 0, 0, (1, 2, 3, 4)), (1, 100, 0, (5, 6, 7, 8))],
                [((0, 0), (0, 200))], [], False, [], [])
data += piece_a("ВК2", 1, "Рукав", True,
                [(0, 0, 0, (9, 9, 9, 9)), (1, 10, 0, (9, 9, 9, 9)), (2, 20, 0, (9, 9, 9, 9))],
                [((0, 0), (0, 1)), ((1, 0), (1, 1)), ((2, 0), (2, 1))], [], False,
                [(30, 30, (9, 9, 9, 9))], [(5, [(40, 40, 2, (9, 9, 9, 9))])],
                steps=3,
                vec_outline=[[(g + 1, -(g + 1)), None, (10 * (g + 1), 20 * (g + 1))] for g in range(3)],
                vec_inner=[[(100 + g, 200 + g)] for g in range(3)],
                vec_cross=[[(300 + g, 400 + g)] for g in range(3)])
put("flag0.mod", data)

# Untagged: begins with its title, set "S01" in a DOS set file, name at
# the end stored complemented.
data = field("kurtka", 13)
data += header2("S01", 92, 164, 0, 0, 0, 0, 3, 4, 6, [1, 2, 3, 5], 1)
data += piece_a("ПЛ1", 0, "Полочка", False,
                [(2, 0, 0, (1, 2, 3, 4)), (1, 100, 0, (5, 6, 7, 8)), (2, 100, 200, (-1, -2, -3, -4))],
                [((0, 0), (0, 100)), ((10, 0), (10, 100))], [(7, 8)], True,
                [(50, 60, (11, 12, 13, 14))],
                [(7, [(1, 2, 2, (21, 22, 23, 24)), (3, 4, 1, (25, 26, 27, 28))])])
name = field("Модель", 16)
data += bytes((~c) & 0xFF if c else 0 for c in name)
put("KURTKA.MOD", data)

# DOS set file S01: heights "158-164" and "170", sizes 88..100; form 4 is
# not in the model's forms-in-use list.
s = b"\xee" * 30
s += uw(2) + field("158-164   ", 10) + field("170", 10)
s += uw(4) + b"".join(field(t, 10) for t in ["88", "92", "96", "100"])
s += w(1, 2, 0, 0) + w(0, 3, 5, 4)
os.makedirs(os.path.join(HERE, "dosset"), exist_ok=True)
with open(os.path.join(HERE, "dosset", "S01"), "wb") as f:
    f.write(s)


# sets.dat: sets "S09" and "S02", 8-byte heights and 4-byte sizes.
def set_record(code, heights, sizes, table):
    b = field(code, 5) + b"\xee" * 30
    b += uw(len(heights)) + b"".join(field(h, 8) for h in heights)
    b += uw(len(sizes)) + b"".join(field(t, 4) for t in sizes)
    for row in table:
        b += w(*row)
    return b


sets = set_record("S09", ["176"], ["50"], [[1]])
sets += set_record("S02", ["164  ", "170"], ["88", "92"], [[1, 2], [3, 0]])
os.makedirs(os.path.join(HERE, "kroveta2"), exist_ok=True)
with open(os.path.join(HERE, "kroveta2", "sets.dat"), "wb") as f:
    f.write(sets)
