/*
 * Loads the records of a DOS size-sign file into memory and hands out their texts. LoadFile takes
 * the count from the head of the file, limits it by the file's real size and lets each record read
 * itself. A record fetches its whole block at once, cuts it into fields in file order and then
 * converts its names and designations in place. The text getters decode as code page 1251, so they
 * depend on that conversion having been done.
 */
#include "ladderon/dossizesign.h"

#include "geometry/textfunctions.h"
#include "platform/codepage.h"
#include "platform/strings.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Reads the next field of a record from its bytes: as much of it as the
// bytes still hold (a short read leaves the rest as it was).
class FieldReader
{
public:
    FieldReader(const char* bytes, qint64 size) : m_bytes(bytes), m_size(size) {}
    void Take(void* field, int width)
    {
        const qint64 n = std::clamp<qint64>(m_size - m_pos, 0, width);
        if (n > 0)
            std::memcpy(field, m_bytes + m_pos, size_t(n));
        // Moves on by the full width even after a short copy, so later fields get nothing instead
        // of bytes from the wrong place.
        m_pos += width;
    }
    // A little-endian 16-bit number.
    void Take(int16_t& value)
    {
        // Starts from the present value, so a byte that the data no longer holds keeps its old
        // content. The bytes 0x2C 0x01 give 300.
        unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF)};
        Take(b, 2);
        value = int16_t(uint16_t(b[0] | (b[1] << 8)));
    }
    template <size_t N>
    void Take(std::array<char, N>& text)
    {
        Take(text.data(), int(N));
    }

private:
    const char* m_bytes;
    qint64 m_size;
    qint64 m_pos = 0;
};

template <size_t N>
QString TextOf(const std::array<char, N>& field)
{
    // A text that fills its field has no zero byte; the field's width then ends it.
    const char* end = static_cast<const char*>(std::memchr(field.data(), 0, N));
    return kv::FromCp1251(field.data(), end != nullptr ? end - field.data() : qsizetype(N));
}

template <size_t N>
void Convert(std::array<char, N>& field)
{
    ConvertDosCyrillic(field.data(), int(N));
}

} // namespace

void ConvertDosCyrillic(char* text, int width)
{
    // The copy supplies the closing zero that a full field lacks. At most 255 bytes are converted,
    // which is more than any field of a record needs.
    char buffer[256] = {};
    const int n = std::clamp(width, 0, int(sizeof(buffer)) - 1);
    std::memcpy(buffer, text, size_t(n));
    ConvertDosToWinCyrillic(buffer);
    std::memcpy(text, buffer, size_t(n));
}

int ParseDosRecordCount(const char* bytes, int length)
{
    const long long count = kv::ParseLong(QString::fromLatin1(bytes, length));
    return int(std::clamp<long long>(count, 0, INT_MAX));
}

void CICDosSizeSign::Read(QIODevice& file, int index)
{
    // Index 32768 would wrap to -32768 and be refused, so 32767 is the last one that can be read.
    const int16_t record = int16_t(uint16_t(index));
    if (record < 0)
        return;
    char bytes[kRecordSize];
    qint64 got = 0;
    // Record 2 starts at 6 + 2 * 5230 = 10466. A failed seek or read leaves got at 0, and no byte
    // of the unset buffer is then copied.
    if (file.seek(kCountSize + qint64(record) * kRecordSize))
        got = std::max<qint64>(file.read(bytes, kRecordSize), 0);
    FieldReader in(bytes, got);
    in.Take(m_szName);
    in.Take(m_nFullness);
    in.Take(m_szSizeRange);
    in.Take(m_szHeightRange);
    in.Take(m_nBaseSize);
    in.Take(m_nBaseHeight);
    in.Take(m_nSizeStep);
    in.Take(m_nHeightStep);
    for (Entry& entry : m_arEntries) {
        in.Take(entry.name);
        in.Take(entry.def);
        in.Take(entry.value);
    }
    for (int16_t& inc : m_arSizeInc)
        in.Take(inc);
    for (int16_t& inc : m_arHeightInc)
        in.Take(inc);
    Convert(m_szName);
    for (Entry& entry : m_arEntries) {
        Convert(entry.def);
        Convert(entry.name);
    }
}

QString CICDosSizeSign::GetName() const
{
    return TextOf(m_szName);
}

QString CICDosSizeSign::GetSizeRange() const
{
    return TextOf(m_szSizeRange);
}

QString CICDosSizeSign::GetHeightRange() const
{
    return TextOf(m_szHeightRange);
}

QString CICDosSizeSign::GetEntryName(int k) const
{
    return TextOf(m_arEntries[size_t(k)].name);
}

QString CICDosSizeSign::GetEntryDef(int k) const
{
    return TextOf(m_arEntries[size_t(k)].def);
}

bool CICDosSizeSignFile::LoadFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    char head[CICDosSizeSign::kCountSize] = {};
    const qint64 got = std::max<qint64>(file.read(head, sizeof(head)), 0);
    int count = ParseDosRecordCount(head, int(got));
    // Records the file holds, at least in part; the others are empty alike.
    const qint64 body = std::max<qint64>(file.size() - CICDosSizeSign::kCountSize, 0);
    // Rounds up so that a partly stored last record counts: 5231 bytes after the head make 2
    // records.
    const qint64 present = (body + CICDosSizeSign::kRecordSize - 1) / CICDosSizeSign::kRecordSize;
    count = std::min(count, int(CICDosSizeSign::kMaxRecords));
    // A stated count of 50 with 3 records present becomes 4, the last one standing for all the
    // empty ones. This keeps a wrong count from allocating thousands of records.
    if (count > present)
        count = int(present) + 1;
    m_arRecords.assign(size_t(count), CICDosSizeSign());
    for (int i = 0; i < count; ++i)
        m_arRecords[size_t(i)].Read(file, i);
    return true;
}

QStringList CICDosSizeSignFile::Names() const
{
    QStringList names;
    for (const CICDosSizeSign& record : m_arRecords) {
        const QString name = record.GetName();
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

CICDosSizeSignFile& DosSizeSignRecords()
{
    // Built on the first call and kept until the program ends, so the reference stays valid
    // between calls.
    static CICDosSizeSignFile records;
    return records;
}
