#!/usr/bin/env python3
# Writes the AAMA DXF and rule-table fixtures of the reader's tests, group
# code by group code. CR LF line ends, as the files arrive from other systems.

def pairs(*items):
    out = []
    for code, value in items:
        out.append("%3d" % code)
        out.append(str(value))
    return out

def entity(name, *items):
    return ["  0", name] + pairs(*items)

def text(s, x, y, layer=1):
    return entity("TEXT", (8, layer), (10, x), (20, y), (30, 0.0), (40, 3.0), (1, s))

def point(x, y, layer, angle=None):
    items = [(8, layer), (10, x), (20, y)]
    if angle is not None:
        items.append((50, angle))
    return entity("POINT", *items)

def polyline(verts, layer=1, flags=0):
    out = entity("POLYLINE", (8, layer), (66, 1), (70, flags))
    for v in verts:
        x, y = v[0], v[1]
        items = [(8, layer), (10, x), (20, y)]
        if len(v) > 2:
            items.append((42, v[2]))
        out += entity("VERTEX", *items)
    out += entity("SEQEND", (8, layer))
    return out

def block(name, body):
    return (entity("BLOCK", (8, 1), (2, name), (70, 0), (10, 0.0), (20, 0.0))
            + body + entity("ENDBLK", (8, 1)))

def dxf(blocks, entities):
    out = entity("SECTION", (2, "HEADER")) + pairs((9, "$ACADVER"), (1, "AC1009"))
    out += entity("ENDSEC")
    out += entity("SECTION", (2, "BLOCKS"))
    for b in blocks:
        out += b
    out += entity("ENDSEC")
    out += entity("SECTION", (2, "ENTITIES"))
    out += entities
    out += entity("ENDSEC") + ["  0", "EOF"]
    return out

def write(name, lines):
    with open(name, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))

front = block("FRONT PANEL",
    text("PIECE NAME: FRONT PANEL", 10, 10)
    + text("SIZE: 48", 10, 20)
    + text("CATEGORY: SHELL", 10, 30)
    + text("QUANTITY: 2,1", 10, 40)
    # counter-clockwise square; curve vertices except the first
    + polyline([(0, 0), (100, 0, 0.5), (100, 100, 0.5), (0, 100, 0.5)], layer=1, flags=1)
    + point(100, 0.3, 2)                 # turn point on (100, 0)
    + text("#3", 100.1, 100)             # grade label on (100, 100)
    + point(0, 100, 4, 45.0)             # notch on (0, 100)
    + text("#4", 0, 100.1)               # a label leaves the notch alone
    + entity("LWPOLYLINE", (8, 1), (90, 2), (10, 0), (20, 0), (10, 5), (20, 5))
    + entity("CIRCLE", (8, 13), (10, 5), (20, 5), (40, 1))
    + entity("INSERT", (8, 1), (2, "OTHER"), (10, 0), (20, 0))
    # two pieces of one internal line, and one on another layer
    + polyline([(200, 0), (210, 0)], layer=8)
    + polyline([(210.004, 0), (220, 0)], layer=8)
    + polyline([(220, 0), (230, 0)], layer=9)
    # flags 9: not closed, so not reoriented
    + polyline([(0, 0), (10, 0), (10, 10)], layer=7, flags=9)
    + polyline([], layer=1)              # no vertices: dropped
    + entity("LINE", (8, 8), (10, 1), (20, 2), (11, 3), (21, 4)))

back = block("BACK",
    text("QUANTITY: 2", 0, -10)
    + text("#5", 0, 0)
    + text("#5", 0.5, 0.5)
    + text("#6", 3, 3)
    + polyline([(0, 0), (50, 0), (50, 50)], layer=1, flags=1))

sleeve = block("SLEEVE", text("QUANTITY: ,3", 0, 0))

write("aama_blocks.dxf", dxf([front, back, sleeve],
      text("SAMPLE SIZE:  48 ", 0, -50) + text("STYLE NAME: JACKET", 0, -60)))

with open("aama_blocks.rul", "wb") as f:
    f.write(b"ANSI/AAMA VERSION: 1.0.0\r\nNUMBER OF SIZES: 2\r\nSIZE LIST: 46 48\r\n"
            b"SAMPLE SIZE: 48\r\nRULE: DELTA 3\r\n -1.0, 2.0\r\n 0.0, 0.0\r\nEND\r\n")

# Pieces given in the ENTITIES section.
write("aama_entities.dxf", dxf([],
    text("SAMPLE SIZE: M", 0, 0)
    + text("PIECE NAME: A", 0, 0)
    + text("QUANTITY: 1,1", 0, 0)
    + polyline([(0, 0), (10, 0)], layer=1)
    + text("#1", 0, 0) + text("#1", 0.9, 0.9)
    + text("PIECE NAME: B", 0, 0)
    + text("SIZE: M", 0, 0)
    + text("CATEGORY: LINING", 0, 0)))

# Rule tables.
with open("sizes.rul", "wb") as f:
    f.write(b"ANSI/AAMA VERSION: 1.0.0\r\n"
            b"AUTHOR: SOMEONE\r\n"
            b"UNITS: METRIC\r\n"
            b"NUMBER OF SIZES: 3\r\n"
            b"SIZE LIST: 46 48 50\r\n"
            b"SAMPLE SIZE: 48\r\n"
            b"RULE: DELTA 12\r\n"
            b"  1.5,  -2.0\r\n"
            b"  0.0,   0.0\r\n"
            b"  -1.5,  2.0\r\n"
            b"RULE: 7\r\n"
            b"  1 2 3 4 5 6\r\n"
            b"rule: delta 12 9, 9\r\n"
            b"END\r\n")

with open("sizes_split.rul", "wb") as f:
    f.write(b"number of sizes:   3\n"
            b"SIZE LIST:   46\n"
            b"\n"
            b"   48 50\n"
            b"sample size:\t48 \n"
            b"RULE: DELTA 1\n"
            b"0,0 0,0 0,0\n")

# A size count at the 64-bit limit: the values that follow still count.
with open("huge_size_count.rul", "wb") as f:
    f.write(b"NUMBER OF SIZES: 9223372036854775807\r\n"
            b"SIZE LIST: 46 48\r\n"
            b"RULE: DELTA 1\r\n"
            b"  1.5,  -2.0\r\n"
            b"  0.5,   3.0\r\n")

# A closed ring that repeats its first vertex, as exported files do, and one
# that does not.
write("aama_closed_repeated.dxf", dxf([block("YOKE",
    text("PIECE NAME: YOKE", 0, 0)
    + polyline([(0, 0), (0, 50), (40, 50), (40, 0), (0, 0)], layer=1, flags=1)
    + polyline([(0, 0), (0, 50), (40, 50), (40, 0)], layer=1, flags=1))], []))

# Pieces that name their size, and annotations that name no sample size, as
# some outside programs write them.
def rectangle(name, w, h, size, quantity):
    return block(name,
        polyline([(0, 0), (0, h), (w, h), (w, 0)], layer=1, flags=1)
        + text("PIECE NAME: " + name, 20, 40)
        + text("SIZE: " + size, 20, 50)
        + text("QUANTITY: " + quantity, 20, 60))

write("aama_no_sample.dxf", dxf([rectangle("FRONT", 300, 600, "M", "2"), rectangle("BACK", 280, 640, "M", "1,1")],
    entity("INSERT", (8, 1), (2, "FRONT"), (10, 0.0), (20, 0.0))
    + entity("INSERT", (8, 1), (2, "BACK"), (10, 400.0), (20, 0.0))
    + text("ANSI/AAMA VERSION: 1.0.0", 0, -20)
    + text("STYLE NAME: TROUSERS", 0, -30)
    + text("CREATION DATE: 01-02-2024", 0, -40)
    + text("UNITS: METRIC", 0, -50)))
