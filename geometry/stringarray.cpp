/*
 * The exact lookup by text, left to the list's own search.
 */
#include "geometry/stringarray.h"

int CICStringArray::Find(const QString& text) const
{
    return int(indexOf(text));
}
