#!/usr/bin/python3
# Writes AAMA DXF files the way an outside CAD program does, with ezdxf
# (Debian package python3-ezdxf), and their rule tables:
#
#   aama_jacket.dxf / .rul   two graded pieces in blocks, sizes 44..52
#   aama_odd.dxf / .rul      the awkward cases: empty model and paper
#                            space blocks, a repeated block name, a block
#                            without a PIECE NAME text, QUANTITY: 0 and a
#                            stray boundary vertex far away
#   aama_jacket.expected     per piece and size: the outline vertices
#                            (clockwise from the first corner), notches,
#                            the grain line and drill holes, in file units
#   aama_slits.dxf / .rul    slit notches as lines of layer 4 that start on
#                            the cut line and point inward, as some outside
#                            programs write them, and one line off the
#                            outline
#   aama_slits.expected      per size: each notch's point on the outline
#                            and the inner end of its line, in file units
#
# The expected positions are computed here independently of the program:
# a grade point moves by its rule; a vertex between two grade points moves
# by the similarity that takes the source segment to the graded one.
#
# Run: cd output/tests/data && ./make_aama_files.py [jacket|odd|slits ...]

import ezdxf

SIZES = ["44", "46", "48", "50", "52"]
SAMPLE = "48"
STEP = {s: i - SIZES.index(SAMPLE) for i, s in enumerate(SIZES)}


def rule(dx, dy):
    return [(dx * STEP[s], dy * STEP[s]) for s in SIZES]


RULES = {
    1: rule(0, 0),
    2: rule(0, 10),
    3: rule(5, 10),
    4: rule(10, 10),
    5: rule(10, 0),
    6: rule(0, 12),
    7: rule(10, 12),
}

# Outline vertices clockwise (y up): (x, y, kind, rule or None, notch).
# kind "T" turn point, "C" curve point.
FRONT = [
    (0, 0, "T", 1, False),
    (0, 250, "T", None, True),       # notch between two grade points
    (0, 500, "T", 2, False),
    (60, 560, "C", None, True),      # notch on the armhole curve
    (100, 585, "C", None, False),
    (150, 600, "T", 3, False),
    (300, 600, "T", 4, False),
    (300, 0, "T", 5, False),
]
FRONT_GRAIN = ((150, 100), (150, 450))
FRONT_DART = [(100, 0), (120, 150), (140, 0)]
FRONT_DRILL = [(120, 170)]
FRONT_SEW = [(10, 10), (10, 495), (150, 590), (290, 590), (290, 10)]

BACK = [
    (0, 0, "T", 1, False),
    (0, 620, "T", 6, False),
    (140, 640, "C", None, False),
    (280, 620, "T", 7, False),
    (280, 300, "T", None, True),
    (280, 0, "T", 5, False),
]
BACK_GRAIN = ((140, 100), (140, 500))


def graded(points, size):
    """The outline of a size: grade points by their rules, the rest by
    the similarity of the nearest grade points before and after."""
    si = SIZES.index(size)
    moved = []
    for x, y, _, r, _ in points:
        if r is None:
            moved.append(None)
        else:
            dx, dy = RULES[r][si]
            moved.append(complex(x + dx, y + dy))
    out = []
    for i, (x, y, _, r, _) in enumerate(points):
        if moved[i] is not None:
            out.append(moved[i])
            continue
        a = max(j for j in range(i) if moved[j] is not None)
        b = min(j for j in range(i + 1, len(points)) if moved[j] is not None)
        p1 = complex(points[a][0], points[a][1])
        p2 = complex(points[b][0], points[b][1])
        q = complex(x, y)
        out.append(moved[a] + (moved[b] - moved[a]) / (p2 - p1) * (q - p1))
    return out


def add_piece(doc, name, points, grain, size_text, quantity, category, ccw=False, dart=None, drill=(),
              sew=None, piece_name=True, stray=None):
    blk = doc.blocks.new(name=name)
    ring = [(x, y) for x, y, *_ in points]
    if stray is not None:
        ring.insert(stray[0], stray[1])
    if ccw:
        ring = [ring[0]] + ring[:0:-1]
    blk.add_polyline2d(ring, close=True, dxfattribs={"layer": "1"})
    for x, y, kind, r, notch in points:
        blk.add_point((x, y), dxfattribs={"layer": "2" if kind == "T" else "3"})
        if notch:
            blk.add_point((x, y), dxfattribs={"layer": "4", "angle": 0.0})
        if r is not None:
            blk.add_text("#%d" % r, dxfattribs={"layer": "1", "insert": (x, y), "height": 3})
    blk.add_line(grain[0], grain[1], dxfattribs={"layer": "7"})
    if dart:
        blk.add_polyline2d(dart, dxfattribs={"layer": "8"})
    for x, y in drill:
        blk.add_point((x, y), dxfattribs={"layer": "13"})
    if sew:
        blk.add_polyline2d(sew, close=True, dxfattribs={"layer": "14"})
    texts = []
    if piece_name:
        texts.append("PIECE NAME: " + name)
    texts += ["SIZE: " + size_text, "CATEGORY: " + category]
    if quantity is not None:
        texts.append("QUANTITY: " + quantity)
    for i, t in enumerate(texts):
        blk.add_text(t, dxfattribs={"layer": "1", "insert": (20, 40 + 10 * i), "height": 5})


def annotate(doc, style, sizes):
    msp = doc.modelspace()
    for i, t in enumerate(["ANSI/AAMA VERSION: 1.0.0", "STYLE NAME: " + style, "SAMPLE SIZE: " + SAMPLE,
                           "UNITS: METRIC", "GRADE RULE TABLE: " + style, "NUMBER OF SIZES: %d" % len(sizes)]):
        msp.add_text(t, dxfattribs={"layer": "1", "insert": (0, -20 - 10 * i), "height": 5})


def write_rules(path, rules, sizes):
    lines = ["ANSI/AAMA VERSION: 1.0.0", "AUTHOR: OUTSIDE CAD", "UNITS: METRIC",
             "NUMBER OF SIZES: %d" % len(sizes), "SIZE LIST: " + " ".join(sizes), "SAMPLE SIZE: " + SAMPLE]
    for number in sorted(rules):
        lines.append("RULE: DELTA %d" % number)
        for dx, dy in rules[number]:
            lines.append("%10.2f,%10.2f" % (dx, dy))
    lines.append("END")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def jacket():
    doc = ezdxf.new("R12")
    add_piece(doc, "FRONT", FRONT, FRONT_GRAIN, SAMPLE, "2", "SHELL", dart=FRONT_DART, drill=FRONT_DRILL,
              sew=FRONT_SEW)
    add_piece(doc, "BACK", BACK, BACK_GRAIN, SAMPLE, "1,1", "SHELL", ccw=True)
    msp = doc.modelspace()
    msp.add_blockref("FRONT", (0, 0))
    msp.add_blockref("BACK", (400, 0))
    annotate(doc, "JACKET", SIZES)
    doc.saveas("aama_jacket.dxf")
    write_rules("aama_jacket.rul", RULES, SIZES)

    with open("aama_jacket.expected", "w") as f:
        f.write("# piece size kind x y (file units)\n")
        for name, points, grain, drill in (("FRONT", FRONT, FRONT_GRAIN, FRONT_DRILL),
                                           ("BACK", BACK, BACK_GRAIN, [])):
            for size in SIZES:
                outline = graded(points, size)
                for p in outline:
                    f.write("%s %s outline %.9f %.9f\n" % (name, size, p.real, p.imag))
                for p, (_, _, _, _, notch) in zip(outline, points):
                    if notch:
                        f.write("%s %s notch %.9f %.9f\n" % (name, size, p.real, p.imag))
                for x, y in grain:
                    f.write("%s %s grain %.9f %.9f\n" % (name, size, x, y))
                for x, y in drill:
                    f.write("%s %s drill %.9f %.9f\n" % (name, size, x, y))


def odd():
    # Three sizes; every piece is a 200 x 300 rectangle graded by rule 2.
    sizes = ["46", "48", "50"]
    global SIZES, STEP
    SIZES, STEP = sizes, {s: i - 1 for i, s in enumerate(sizes)}
    rules = {1: rule(0, 0), 2: rule(10, 10)}
    rect = [(0, 0, "T", 1, False), (0, 300, "T", 1, False), (200, 300, "T", 2, False), (200, 0, "T", 1, False)]
    doc = ezdxf.new("R12")
    add_piece(doc, "PANEL", rect, ((100, 50), (100, 250)), SAMPLE, "1", "SHELL")
    add_piece(doc, "PANEL_SECOND", rect, ((100, 60), (100, 240)), SAMPLE, "1", "LINING")
    add_piece(doc, "YOKE", rect, ((100, 50), (100, 250)), SAMPLE, "2", "SHELL", piece_name=False)
    add_piece(doc, "POCKET", rect, ((100, 50), (100, 250)), SAMPLE, "0", "SHELL")
    add_piece(doc, "FACING", rect, ((100, 50), (100, 250)), SAMPLE, "1", "SHELL", stray=(2, (250000, 180000)))
    msp = doc.modelspace()
    for i, name in enumerate(["PANEL", "PANEL_SECOND", "YOKE", "POCKET", "FACING"]):
        msp.add_blockref(name, (300 * i, 0))
    annotate(doc, "ODD", sizes)
    doc.saveas("aama_odd.dxf")
    # Two blocks of one name: the second block and its texts take the first's.
    with open("aama_odd.dxf") as f:
        text = f.read()
    text = text.replace("PANEL_SECOND", "PANEL")
    with open("aama_odd.dxf", "w") as f:
        f.write(text)
    write_rules("aama_odd.rul", rules, sizes)


def slits():
    # Three sizes; the diagonal edge from (200, 400) to (300, 300) turns
    # from size to size.
    sizes = ["46", "48", "50"]
    global SIZES, STEP, RULES
    SIZES, STEP = sizes, {s: i - 1 for i, s in enumerate(sizes)}
    rules = RULES = {1: rule(0, 0), 2: rule(0, 10), 3: rule(5, 10), 4: rule(10, 0)}
    outline = [(0, 0, "T", 1, False), (0, 200, "T", None, True), (0, 400, "T", 2, False),
               (200, 400, "T", 3, True), (250, 350, "T", None, True), (300, 300, "T", 4, False),
               (300, 0, "T", 4, False), (150, 0, "T", None, True)]
    h = 6 / 2 ** 0.5
    # Per notched vertex the line from it: square to the edge (ordinary
    # notches) or slanted; the corner's points straight down.
    slit = {1: (6, 0), 3: (0, -6), 4: (-h, -h), 7: (3, 6 * 3 ** 0.5 / 2)}
    doc = ezdxf.new("R12")
    blk = doc.blocks.new(name="PANEL")
    blk.add_polyline2d([(x, y) for x, y, *_ in outline], close=True, dxfattribs={"layer": "1"})
    for i, (x, y, kind, r, notch) in enumerate(outline):
        blk.add_point((x, y), dxfattribs={"layer": "2"})
        if notch:
            dx, dy = slit[i]
            blk.add_line((x, y), (x + dx, y + dy), dxfattribs={"layer": "4"})
        if r is not None:
            blk.add_text("#%d" % r, dxfattribs={"layer": "1", "insert": (x, y), "height": 3})
    # A program that writes the notch point as well: the line gives it its
    # direction.
    blk.add_point((150, 0), dxfattribs={"layer": "4", "angle": 0.0})
    # A notch line that touches no cut line cannot be placed.
    blk.add_line((100, 100), (106, 100), dxfattribs={"layer": "4"})
    blk.add_line((150, 50), (150, 350), dxfattribs={"layer": "7"})
    for i, t in enumerate(["PIECE NAME: PANEL", "SIZE: " + SAMPLE, "CATEGORY: SHELL", "QUANTITY: 1"]):
        blk.add_text(t, dxfattribs={"layer": "1", "insert": (20, 40 + 10 * i), "height": 5})
    doc.modelspace().add_blockref("PANEL", (0, 0))
    annotate(doc, "SLITS", sizes)
    doc.saveas("aama_slits.dxf")
    write_rules("aama_slits.rul", rules, sizes)

    with open("aama_slits.expected", "w") as f:
        f.write("# size notch x y end_x end_y (file units)\n")
        for size in sizes:
            # The closed ring ends on its first vertex again.
            moved = graded(outline + outline[:1], size)
            for i in sorted(slit):
                # The line turns with the edge that ends at its vertex.
                before = complex(outline[i - 1][0], outline[i - 1][1])
                edge = complex(outline[i][0], outline[i][1]) - before
                turned = (moved[i] - moved[i - 1]) / edge
                end = moved[i] + complex(*slit[i]) * turned / abs(turned)
                f.write("%s notch %.9f %.9f %.9f %.9f\n" % (size, moved[i].real, moved[i].imag, end.real, end.imag))


if __name__ == "__main__":
    import sys
    for make in sys.argv[1:] or ["jacket", "odd", "slits"]:
        globals()[make]()
