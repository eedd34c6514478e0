#pragma once
// Keys by the key pressed, not by the character the keyboard layout puts
// on it: the programs' own key commands, and the keys a cell editor keeps,
// work the same on a Russian layout.

class QKeyEvent;

namespace kv {

// A key of the digit row is its digit, whatever Shift and the layout make
// of it; a letter key that types no Latin letter is the Latin letter of its
// place on the standard keyboard, as the original key codes were; every
// other key is Qt's key.
int PhysicalKey(const QKeyEvent* event);

} // namespace kv
