/*
 * Turns the platform's exceptions into text for the user. The cause code is mapped to a string id
 * by its offset from genericException, the text is loaded, and a file name is worked in when the
 * exception carries one.
 */
#include "platform/exceptions.h"

#include "platform/strings.h"

namespace {

// Texts in resources/strings/common/platform_archive.tsv.
constexpr unsigned kIdsWithFileName = 61740;
constexpr unsigned kIdsArchiveGeneric = 61741;     // + cause - 1 for causes 1..7
// Equals kIdsArchiveGeneric + 3 - 1, the archive's own endOfFile text, which file exceptions
// share.
constexpr unsigned kIdsArchiveEndOfFile = 61743;
constexpr unsigned kIdsFileGeneric = 61750;        // + cause - 1 for causes 1..13
constexpr unsigned kIdsMemory = 61770;
constexpr unsigned kIdsInvalidArg = 61771;

QString withFileName(const QString& text, const QString& fileName)
{
    return fileName.isEmpty() ? text : kv::FormatStr(kIdsWithFileName, text, fileName);
}

} // namespace

QString CInvalidArgException::GetErrorMessage() const
{
    return kv::LoadStr(kIdsInvalidArg);
}

QString CMemoryException::GetErrorMessage() const
{
    return kv::LoadStr(kIdsMemory);
}

QString CArchiveException::GetErrorMessage() const
{
    // A cause outside 1..7, none included, gets the generic text, so the sum cannot run into
    // unrelated ids.
    const bool known = m_cause >= genericException && m_cause <= badSchema;
    const unsigned id = known ? kIdsArchiveGeneric + unsigned(m_cause - genericException)
                              : kIdsArchiveGeneric;
    return withFileName(kv::LoadStr(id), m_strFileName);
}

QString CFileException::GetErrorMessage() const
{
    unsigned id = kIdsFileGeneric;
    // endOfFile is 14, past the consecutive range that ends with diskFull (13, id 61762).
    if (m_cause == endOfFile)
        id = kIdsArchiveEndOfFile;
    else if (m_cause >= genericException && m_cause <= diskFull)
        id = kIdsFileGeneric + unsigned(m_cause - genericException);
    QString text = withFileName(kv::LoadStr(id), m_strFileName);
    if (!m_strDetail.isEmpty())
        text += QLatin1Char('\n') + m_strDetail;
    return text;
}
