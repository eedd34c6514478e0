/*
 * Reads the selection, not the current row, and turns its first item into a row number.
 */
#include "platform/ui/listselection.h"

#include <QListWidget>

namespace kv {

int SelectedListRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

} // namespace kv
