#!/usr/bin/env python3
"""Writes cnstr_head_v23.bin: the first bytes of a layout-23 algorithm file,
from the stored layout, up to and including the history count. The
document of vuredaruzazdoc_test.cpp (HeaderBytesFollowTheLayout) has the
same field values; the fourth reserved value (the algorithm's offset)
depends on the model's size and is left 0 here."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import int16, long32 as i32, text_w, write  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

fields = (i32(5) + text_w("Заголовок") + text_w("") + i32(1)   # value 1, text, password, ready
          + i32(9)                                               # value 2 (W >= 14)
          + text_w("Юбка прямая") + text_w("Иванова")            # description, author
          + i32(1) + i32(77) + text_w("")                        # lock, kept value, reserved text
          + i32(0) + i32(0))                                     # two reserved values
head_len = 5 + 2 + 24
history = head_len + len(fields)
data = b"kvdem" + int16(23) + i32(head_len) + i32(history) + i32(0) + i32(0) + i32(0) + i32(0) + fields + i32(0)
write(os.path.join(HERE, "cnstr_head_v23.bin"), data)
