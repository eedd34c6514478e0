#include "platform/textfiles.h"

#include "platform/exceptions.h"

#include <QSaveFile>

namespace {

// A save file that remembers a short write: the kernel may take only part
// of a write (file size limit, full disk) and report no error for it, and a
// writer may not look at what write returned.
class CheckedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;
    bool WriteFailed() const { return m_bFailed; }

protected:
    qint64 writeData(const char* data, qint64 len) override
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

private:
    bool m_bFailed = false;
};

} // namespace

namespace kv {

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
    try {
        writer(file);
    } catch (const CException& e) {
        return fail(e.GetErrorMessage());
    }
    if (!file.flush() || file.WriteFailed() || file.error() != QFileDevice::NoError)
        return fail(file.error() == QFileDevice::NoError ? QStringLiteral("%1: short write").arg(path) : QString());
    if (!file.commit())
        return fail(QString());
    return true;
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
