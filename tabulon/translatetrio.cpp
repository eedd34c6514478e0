#include "tabulon/translatetrio.h"

#include "platform/codepage.h"

TranslateTrio::TranslateTrio(const char* from_, const char* to_, short length_)
    : length(length_)
{
    if (from_ != nullptr)
        from[0] = from_[0];
    if (to_ != nullptr) {
        to[0] = to_[0];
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
