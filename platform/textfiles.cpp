/*
 * Writes a file through a temporary one that takes the target's place at the end, and cuts text
 * into lines. WriteFileAtomically hands the caller's writer a CheckedSaveFile; writeData notes a
 * failed or partial write in m_bFailed, and CommitChecked looks at that flag before it renames.
 */
#include "platform/textfiles.h"

#include "platform/exceptions.h"
#include "platform/filestatus.h"

#include <QDateTime>

namespace kv {

qint64 CheckedSaveFile::writeData(const char* data, qint64 len)
{
    if (m_bFailed)
        return -1;
    const qint64 written = QSaveFile::writeData(data, len);
    if (written != len) {
        m_bFailed = true;
        return -1;
    }
    return written;
}

bool CheckedSaveFile::CommitChecked()
{
    if (!flush() || m_bFailed || error() != QFileDevice::NoError) {
        cancelWriting();
        return false;
    }
    // The file replaced keeps its creation time in the one that replaces
    // it; a new file is created now.
    int64_t created = CreatedSecs(fileName());
    if (created == 0)
        created = QDateTime::currentSecsSinceEpoch();
    // Must come before commit, which closes the handle.
    KeepCreatedSecs(handle(), created);
    return commit();
}

bool WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& writer, QString* error)
{
    CheckedSaveFile file(path);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why.isEmpty() ? file.errorString() : why;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(QString());
    // An exception of another type passes on to the caller, and the file's destructor drops the
    // temporary file.
    try {
        writer(file);
    } catch (const CException& e) {
        return fail(e.GetErrorMessage());
    }
    // A short write sets no device error, so errorString() could not explain it; the reason is
    // worded here.
    const bool shortWrite = file.WriteFailed() && file.error() == QFileDevice::NoError;
    if (!file.CommitChecked())
        return fail(shortWrite ? QStringLiteral("%1: short write").arg(path) : QString());
    return true;
}

QList<QByteArray> SplitTextLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // "a\r\nb\n" splits into "a\r", "b" and "" and ends as "a" and "b"; empty input gives an empty
    // list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace kv
