#pragma once
// The user's choice in a list box.

class QListWidget;

namespace kv {

// The first selected line, -1 when none is. The focus makes the first line
// current without selecting it, so the current line is not the choice.
int SelectedListRow(const QListWidget* list);

} // namespace kv
