/*
 * Loads a file into memory in one go, then hands it out piece by piece from a read position that
 * SetData puts back to the start.
 */
#include "output/textlinereader.h"

#include <QFile>

bool CICTextLineReader::Open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetData(file.readAll());
    return true;
}

bool CICTextLineReader::Next(QByteArray& line)
{
    line.clear();
    const qsizetype size = m_bytes.size();
    if (m_nPos >= size)
        return false;
    while (m_nPos < size && line.size() < m_nMax) {
        char c = m_bytes[m_nPos++];
        // A lone CR, even as the last byte, passes unchanged.
        if (c == '\r' && m_nPos < size && m_bytes[m_nPos] == '\n')
            c = m_bytes[m_nPos++];
        line.append(c);
        if (c == '\n')
            break;
    }
    return true;
}
