#!/usr/bin/env python3
"""Writes the damaged module file of vuredaruzazdoc_test.cpp byte by byte
from the stored layout of an algorithm document of layout 13:

  "kvdem", int16 13, six int32, int32, text, text (password), int32,
  text (designation), text (author), int32, int32, text, two int32,
  int32 history count and the tagged CICBlack entries (version word 1,
  int32 time, five 8-bit texts), then the model: version word 4, file
  name, int32 flags, int32 outdated, int32 individual, int32 trio count and
  the trios as tagged objects.

The one trio is a back reference to object 2: the history entry, which the
module reader drops as soon as it has read it.

Run it from this folder: python3 make_damaged_module.py
"""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tests', 'golden'))
from kvbytes import int16, long32 as i32, text_a, text_w, new_class, word, write  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

head = b'kvdem' + int16(13) + b''.join(i32(0) for _ in range(6))
head += i32(0) + text_w('') + text_w('') + i32(0)
head += text_w('Модуль') + text_w('Автор') + i32(0) + i32(0) + text_a('') + i32(0) + i32(0)
entry = new_class(b'CICBlack') + word(1) + i32(1000) + b''.join(text_a(t) for t in ('p', 'u', 't', 'o', 'd'))
history = i32(1) + entry
model = word(4) + text_a('') + i32(0) + i32(1) + i32(0) + i32(1) + word(2)
write(os.path.join(HERE, 'module_model_dead_reference.cnstr'), head + history + model)
