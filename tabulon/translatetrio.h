#pragma once
// One entry of a symbol replacement table: an 8-bit (Windows-1251)
// character and its one or two replacement characters. Texts are UTF-16,
// so the characters are matched and replaced as the Unicode characters they
// stand for.

#include <QChar>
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
