#pragma once
// File helpers shared by every stored format: saves that replace the
// target only when the whole file was written, and text lines of files
// written on either line-break convention.

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QString>

#include <functional>

class QIODevice;

namespace kv {

// A save file that remembers a short write: the kernel may take only part
// of a write (file size limit, full disk) and report no error for it, and a
// writer may not look at what write returned. Every write after a failed
// one fails too.
class CheckedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;
    bool WriteFailed() const { return m_bFailed; }
    // Flushes and renames over the target when every write went through;
    // otherwise false, the temporary file dropped and the target as it was.
    bool CommitChecked();

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool m_bFailed = false;
};

// Writes through a temporary file in the target's folder and renames it
// over the target; false (the old file untouched, the reason in error when
// given) when the writer threw a CException or any write, the flush or the
// rename failed. A write the device took only in part fails the save too,
// whether or not the writer looked at what write returned.
bool WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& writer,
                         QString* error = nullptr);

// Lines without their "\r\n" or "\n"; no empty last line for a final break.
QList<QByteArray> SplitTextLines(const QByteArray& bytes);

} // namespace kv
