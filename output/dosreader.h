#pragma once
// Reading the binary files of the DOS version held in memory: bounds-
// checked little-endian words, counts and fixed fields. Running past the
// end, or a count the rest cannot hold, throws Short; the readers turn it
// into their own message.

#include "geometry/textfunctions.h"
#include "platform/codepage.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class DosReader
{
public:
    struct Short {};

    explicit DosReader(const QByteArray& data, qsizetype pos = 0) : m_data(data), m_pos(pos) {}

    bool AtEnd() const { return m_pos >= m_data.size(); }
    void Need(qint64 bytes) const
    {
        if (bytes < 0 || bytes > m_data.size() - m_pos)
            throw Short{};
    }
    // Throws unless count records of recordSize bytes are left.
    void NeedRecords(qint64 count, qint64 recordSize) const
    {
        if (count < 0 || (recordSize > 0 && count > (m_data.size() - m_pos) / recordSize))
            throw Short{};
    }
    int Word()
    {
        Need(2);
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + m_pos);
        m_pos += 2;
        return int(int16_t(uint16_t(p[0] | (p[1] << 8))));
    }
    int UWord() { return int(uint16_t(Word())); }
    // A count that sizes what follows: negative is a broken file.
    int Count()
    {
        const int n = Word();
        if (n < 0)
            throw Short{};
        return n;
    }
    QByteArray Bytes(qint64 n)
    {
        Need(n);
        QByteArray b = m_data.mid(m_pos, n);
        m_pos += n;
        return b;
    }
    void Skip(qint64 n)
    {
        Need(n);
        m_pos += n;
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos;
};

// The bytes of a field up to its first zero byte, at most keep of them.
inline QByteArray DosFieldBytes(const QByteArray& field, qsizetype keep)
{
    QByteArray b = field.left(keep);
    const qsizetype zero = b.indexOf('\0');
    return zero >= 0 ? b.left(zero) : b;
}

// The text of a field: its Cyrillic letters moved from code page 866 to
// 1251 and the rest of its bytes kept, read as 1251 (the DOS version's own
// conversion, so that a byte reads the same as in the other programs).
inline QString DosFieldText(const QByteArray& field, qsizetype keep)
{
    QByteArray b = DosFieldBytes(field, keep);
    ConvertDosToWinCyrillic(b.data());
    return kv::FromCp1251(b);
}
