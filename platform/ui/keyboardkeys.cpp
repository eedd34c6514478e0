#include "platform/ui/keyboardkeys.h"

#include <QKeyEvent>

namespace kv {

namespace {

// X key codes (evdev plus 8) of the three letter rows, from the left.
struct LetterRow
{
    unsigned first;
    const char* letters;
};
constexpr LetterRow kLetterRows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};

} // namespace

int PhysicalKey(const QKeyEvent* event)
{
    const quint32 code = event->nativeScanCode();
    // The digit row: key codes 10 to 19 are 1 to 9 and 0.
    if (code >= 10 && code <= 19)
        return code == 19 ? int(Qt::Key_0) : int(Qt::Key_1) + int(code - 10);
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    for (const LetterRow& row : kLetterRows) {
        const unsigned count = unsigned(qstrlen(row.letters));
        if (code >= row.first && code < row.first + count)
            return int(Qt::Key_A) + (row.letters[code - row.first] - 'A');
    }
    return key;
}

} // namespace kv
