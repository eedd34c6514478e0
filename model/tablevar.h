#pragma once
// The table of a table-type formula: rows and columns chosen by the values
// of one or two parameters, each cell an expression.

#include "settings/texttable.h"

#include <QStringList>

class CICTableVar : public CICTextTable
{
    KV_DECLARE_SERIAL(CICTableVar)
public:
    CICTableVar() = default;

    // The index of the first header that holds the value, -1 when none. A
    // header is a single value ("48") or a range low-high split at its first
    // '-' ("44-52", both ends included, with a margin of 1e-9). A header text
    // stands for the number it begins with (0 when none), or, when
    // positionValues is given, for its position in that list (-1 when
    // absent); in that mode a range whose high end lies below its low end
    // covers the low end alone.
    static int FindHeader(const QStringList& headers, double value, const QStringList* positionValues = nullptr);
    int FindRow(double value, const QStringList* positionValues = nullptr) const
    {
        return FindHeader(m_arRowHeaders, value, positionValues);
    }
    int FindColumn(double value, const QStringList* positionValues = nullptr) const
    {
        return FindHeader(m_arColumnHeaders, value, positionValues);
    }
};
