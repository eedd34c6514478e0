#!/usr/bin/env python3
# Writes the report templates that a first start copies into the documents
# folder (resources/reports/<set>, mapped to their report folders and names
# by reports/reports.cmake): per report its parts as UTF-16LE text with a
# byte-order mark, and ".keep" for the empty folder the report is written
# into. Parts whose last line carries a width placeholder end without a line
# end: the report's own empty line ends them.
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reports")


def columns(*cells):
    return "".join(text.ljust(width) if left else text.rjust(width) for text, width, left in cells)


SPEC_TITLES = columns(("N", 5, True), ("Деталь", 22, True), ("Кол", 4, True), ("Площадь", 10, False),
                      ("Периметр", 11, False), ("Пл. всех", 11, False), ("Пер. всех", 11, False))

# Keyed by the set names of reports/reports.cmake.
TEMPLATES = {
    "pieces": {
        ".head": "СПЕЦИФИКАЦИЯ ДЕТАЛЕЙ МОДЕЛИ\n"
                 "Модель: $name$ $typename$\n"
                 "$def$\n"
                 "Алгоритм от $algdate$ $algtime$, автор: $author$\n"
                 "$parm1$ $curparm1$, $parm2$ $curparm2$, $parm3$ $curparm3$\n",
        ".headband": "Класс: $curclass$\n" + SPEC_TITLES,
        ".band": "$curnum$#03  $curdetalname$#20  $curdetalamount$#03 $cursquare$ $curperimeter$ "
                 "$curdetsquare$ $curdetperimeter$",
        ".tailband": "Итого по классу: деталей $curamount$, к раскрою $curdetamount$\n"
                     "Площадь $allleksquare$, периметр $alllekperimeter$\n"
                     "Всех: площадь $alldetsquare$, периметр $alldetperimeter$\n\n",
    },
    "norms": {
        ".head": "ANSI/AAMA VERSION: 1.0.0\n"
                 "AUTHOR: $author$\n"
                 "PRODUCT: $name$\n"
                 "CREATION DATE: $algdate$\n"
                 "CREATION TYME: $algtime$\n"
                 "UNITS: METRIC\n"
                 "GRADE RULE TABLE: $name$\n"
                 "NUMBER OF SIZES: $NUMSIZES$\n"
                 "SIZE LIST:$STRSIZES$\n"
                 "SAMPLE SIZE: $STRBASESIZE$",
        ".tail": "END",
    },
    "measures": {
        ".head": "ТАБЕЛЬ МЕР\n"
                 "Модель: $name$\n"
                 "$def$\n"
                 "Автор: $author$, $algdate$ $algtime$\n\n",
    },
}


def main():
    for key, parts in TEMPLATES.items():
        folder = os.path.join(ROOT, key)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, ".keep"), "wb"):
            pass
        for extension, text in parts.items():
            with open(os.path.join(folder, extension.lstrip(".")), "wb") as f:
                f.write(b"\xff\xfe" + text.encode("utf-16-le"))


if __name__ == "__main__":
    main()
