// The Tabulon library: data sets, fields, indexes, filters and the grid.

#include "tabulon/tabulon.h"

namespace tabulon {

namespace {
ClipboardWriter& Writer()
{
    static ClipboardWriter writer;
    return writer;
}
} // namespace

void SetClipboardWriter(ClipboardWriter writer)
{
    Writer() = std::move(writer);
}

const ClipboardWriter& GetClipboardWriter()
{
    return Writer();
}

} // namespace tabulon
