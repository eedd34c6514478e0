#pragma once
// One entry of a symbol replacement table: an 8-bit (Windows-1251)
// character and its one or two replacement characters. Texts are UTF-16,
// so the characters are matched and replaced as the Unicode characters they
// stand for.

#include <QChar>
#include <QList>
#include <QString>

struct TranslateTrio
{
    TranslateTrio() = default;
    // Takes the first byte of from and the first two bytes of to.
    TranslateTrio(const char* from, const char* to, short length);
    // The same from Unicode characters (converted to Windows-1251).
    TranslateTrio(QChar from, const QString& to);

    QChar FromChar() const;
    QString ToText() const;

    char from[3] = {0, 0, 0};
    char to[3] = {0, 0, 0};
    short length = 0;
};

// Applies a table to a text in place: the positions from the first, and at
// each the entries in order, so that an entry sees what an earlier one put
// there; an entry of two characters inserts its second after its first and
// the walk goes on after it. An entry without a replacement is passed over.
void ApplyTranslateTable(const QList<TranslateTrio>& table, QString& text);
