#pragma once
// A text list with an exact lookup.

#include <QStringList>

class CICStringArray : public QStringList
{
public:
    using QStringList::QStringList;

    // Index of the first element equal to the text (case-sensitive), -1 if none.
    int Find(const QString& text) const;
};
