#pragma once
// Pieces shared by the readers and writers of the settings files.

#include "platform/archive.h"
#include "platform/exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// A settings archive of another kind or version than this program reads:
// the message to show, filled with the file's path.
class CICConfigFormatException : public CException
{
public:
    CICConfigFormatException(unsigned messageId, const QString& path) : m_nMessageId(messageId), m_strPath(path) {}
    QString GetErrorMessage() const override;

    unsigned m_nMessageId;
    QString m_strPath;
};

namespace kv {

// A list of 32-bit ids or colours: the count (WORD, or 0xFFFF and a DWORD),
// then the items.
void StoreDwordList(CArchive& ar, const std::vector<uint32_t>& items);
std::vector<uint32_t> LoadDwordList(CArchive& ar);

// Writes a file through an archive into a temporary file renamed over the
// target; false (the old file kept) when any of it failed.
bool WriteArchiveFile(const QString& path, const std::function<void(CArchive&)>& write);
// Reads a file through an archive; false when the file cannot be opened
// (silently), and false after the reader's message when reading fails:
// what was read before the fault stays read.
bool ReadArchiveFile(const QString& path, const std::function<void(CArchive&)>& read);

} // namespace kv
