/*
 * Converts replacement entries between Windows-1251 bytes and Unicode, and runs a whole table over
 * a text after decoding its entries once into a local list.
 */
#include "tabulon/translatetrio.h"

#include "platform/codepage.h"

#include <utility>
#include <vector>

TranslateTrio::TranslateTrio(const char* from_, const char* to_, short length_)
    : length(length_)
{
    if (from_ != nullptr)
        from[0] = from_[0];
    if (to_ != nullptr) {
        to[0] = to_[0];
        // The second byte is read only behind a non-zero first one, so an empty string is not read
        // past its terminator.
        if (to_[0] != 0)
            to[1] = to_[1];
    }
}

TranslateTrio::TranslateTrio(QChar from_, const QString& to_)
{
    const QByteArray f = kv::ToCp1251(QString(from_));
    const QByteArray t = kv::ToCp1251(to_.left(2));
    from[0] = f.isEmpty() ? 0 : f.at(0);
    for (qsizetype i = 0; i < t.size(); ++i)
        to[i] = t.at(i);
    length = short(t.size());
}

QChar TranslateTrio::FromChar() const
{
    const QString text = kv::FromCp1251(from, 1);
    return text.isEmpty() ? QChar() : text.at(0);
}

QString TranslateTrio::ToText() const
{
    return kv::FromCp1251(to, length >= 2 ? 2 : 1);
}

void ApplyTranslateTable(const QList<TranslateTrio>& table, QString& text)
{
    std::vector<std::pair<QChar, QString>> entries;
    entries.reserve(size_t(table.size()));
    for (const TranslateTrio& entry : table)
        if (QString to = entry.ToText(); !to.isEmpty())
            entries.emplace_back(entry.FromChar(), std::move(to));
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        // After an insertion pos stands on the second character, and the remaining entries are
        // compared with that one: "a" under a→"bc", then c→"d", becomes "bd".
        for (const auto& [from, to] : entries) {
            if (text.at(pos) != from)
                continue;
            text[pos] = to.at(0);
            if (to.size() == 2) {
                text.insert(pos + 1, to.at(1));
                ++pos;
            }
        }
    }
}
