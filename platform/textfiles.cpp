#include "platform/textfiles.h"

#include "platform/exceptions.h"

#include <QSaveFile>

namespace kv {

bool WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& writer)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        writer(file);
    } catch (const CException&) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QList<QByteArray> SplitTextLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace kv
