"""Byte writers shared by the golden-file scripts of the test folders:
little-endian numbers, the archive's text forms and counts, and class tags.

A script finds this module through a sys.path line relative to its own file:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    '..', '..', '..', 'tests', 'golden'))
"""
import struct


def word(v):
    return struct.pack('<H', v)


def int16(v):
    return struct.pack('<h', v)


def dword(v):
    return struct.pack('<I', v)


def long32(v):
    return struct.pack('<i', v)


def double(v):
    return struct.pack('<d', v)


def doubles(*vs):
    return b''.join(double(v) for v in vs)


def _length(n):
    # One byte below 0xFF, else 0xFF and a WORD.
    return bytes([n]) if n < 0xFF else b'\xff' + word(n)


def text_w(s):
    """Archive text, UTF-16 form: 0xFF, 0xFFFE, length in UTF-16 units, text."""
    data = s.encode('utf-16-le')
    return b'\xff' + word(0xFFFE) + _length(len(data) // 2) + data


def text_a(s):
    """Archive text, 8-bit form: length, Windows-1251 bytes."""
    data = s.encode('cp1251')
    return _length(len(data)) + data


def counted(values, pack):
    """A WORD count, then each value packed."""
    return word(len(values)) + b''.join(pack(v) for v in values)


def dword_list(items):
    return counted(items, dword)


def new_class(name):
    """Tag of a class's first object: 0xFFFF, schema 1, name length, name."""
    return word(0xFFFF) + word(1) + word(len(name)) + name


def known_class(index):
    """Tag of a later object of a class already read."""
    return word(0x8000 | index)


def text_table(rows, columns, name1, name2, row_headers, column_headers, cells, text=text_w):
    """A text table: int32 row and column counts, the two parameter names,
    the row headers, the column headers and the cells row by row."""
    assert len(row_headers) == rows and len(column_headers) == columns
    assert len(cells) == rows * columns
    return (long32(rows) + long32(columns) + text(name1) + text(name2)
            + b''.join(text(s) for s in row_headers)
            + b''.join(text(s) for s in column_headers)
            + b''.join(text(s) for s in cells))


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


# The nine standard variables of a fresh draft as stored: name, comment and
# value, in row order.
DRAFT_STANDARD = [
    ('$CalculatorStep', '', 1e-9),
    ('$SplainParamStep', '', 1.0),
    ('$ArchStep', 'Step in arch', 1.0),
    ('$SegmentStep', 'Step in segment', 1.0),
    ('$DistanceStep', 'Step in distance', 1.0),
    ('$NearDistance', 'Near distance', 12.0),
    ('$SplainAddStep', 'Step in splain', 300.0),
    ('$Denomination', 'Denomination', 1.0),
    ('$SplainAngleDist', 'Angle dist in splain', 15.0),
]
