#pragma once
// Lines of an 8-bit text file as a C reader in text mode sees them: "\r\n"
// arrives as "\n", every line keeps its end, and a line longer than the
// limit arrives in pieces of at most that many bytes.

#include <QByteArray>
#include <QString>

class CICTextLineReader
{
public:
    explicit CICTextLineReader(int maxChars) : m_nMax(maxChars < 1 ? 1 : maxChars) {}

    // Reads the whole file; false when it cannot be opened.
    bool Open(const QString& path);
    void SetData(const QByteArray& bytes) { m_bytes = bytes; m_nPos = 0; }

    // The next line with its end; false at the end of the file.
    bool Next(QByteArray& line);

private:
    QByteArray m_bytes;
    qsizetype m_nPos = 0;
    int m_nMax;
};
