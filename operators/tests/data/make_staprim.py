#!/usr/bin/env python3
# Writes the text exports of the Staprim import tests in code page 866:
# staprim.txt with two closed pieces (the second with a spline run through
# a point of type 1) and a skipped grain section, and staprim_damaged.txt
# whose contour breaks off in a word that is no number.
good = """STAPRIM 1 2 3
Лекало
Полочка 2 0
Контур 5
0 0 0
100 0 0
100 200 0
0 200 0
0 0 0
Долевая 1 2 3 4
Лекало
Спинка 1 1
Контур 6
0 0 2
50 -30 1
100 0 2
100 100 0
0 100 0
0 0 0
Конец
"""
damaged = """STAPRIM 1 2 3
Лекало
Полочка 2 0
Контур 4
0 0 0
100 0 0
100 2ОО 0
"""
for name, text in (('staprim.txt', good), ('staprim_damaged.txt', damaged)):
    with open(name, 'wb') as f:
        f.write(text.encode('cp866'))
