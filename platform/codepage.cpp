/*
 * Converts text between UTF-16 and two single-byte Cyrillic pages, and turns little-endian UTF-16
 * bytes into units. Bytes below 0x80 stand for themselves in both pages, so each page needs only a
 * table of its upper 128 characters. Decoding indexes that table directly, while encoding uses a
 * reverse table built from the same array on first use, which keeps both directions in step. The
 * public page functions pick the page and pass the work to Decode or Encoder, except the
 * FromCp1251 that fills a caller's buffer, which has a 256-entry table of its own.
 */
#include "platform/codepage.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kv {
namespace {

using UpperHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF of Windows-1251. 0x98 has no character; it maps to
// U+0098 as the system's own conversion does, so that any byte survives a
// round trip.
constexpr UpperHalf kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Bytes 0x80..0xFF of CP866 (DOS Cyrillic).
constexpr UpperHalf kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// The reverse of a page: for every UTF-16 unit its byte, 0 where it has
// none (0 itself is only the form of U+0000).
class Encoder
{
public:
    // Inverts the page: a character's index in the table plus 0x80 is its byte. In kCp1251 the
    // unit 0x0410 stands at index 64, so m_bytes[0x0410] becomes 0xC0.
    explicit Encoder(const UpperHalf& upper)
    {
        for (unsigned c = 0; c < 0x80; ++c)
            m_bytes[c] = static_cast<std::uint8_t>(c);
        for (unsigned i = 0; i < upper.size(); ++i)
            m_bytes[upper[i]] = static_cast<std::uint8_t>(0x80 + i);
    }

    QByteArray Encode(const QString& text) const
    {
        QByteArray out(text.size(), Qt::Uninitialized);
        // One byte per UTF-16 unit is the most EncodeInto writes; the surplus left by surrogate
        // pairs is cut off here.
        out.truncate(EncodeInto(reinterpret_cast<const char16_t*>(text.constData()), text.size(), out.data()));
        return out;
    }

    qsizetype EncodeInto(const char16_t* text, qsizetype length, char* out) const
    {
        qsizetype n = 0;
        for (qsizetype i = 0; i < length; ++i) {
            // Taken before i may step over a low surrogate, so a pair is looked up by its high
            // half, which neither page contains. The units 0x0041 0xD83D 0xDE00 0x0042 give "A?B";
            // a lone surrogate gives '?' too.
            const char16_t c = text[i];
            // A character outside the basic plane is one character: one '?'.
            if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(text[i + 1]))
                ++i;
            const std::uint8_t b = m_bytes[c];
            // A zero entry means no byte, except for U+0000 itself; without the c == 0 test an
            // embedded zero would turn into '?'.
            out[n++] = b != 0 || c == 0 ? static_cast<char>(b) : '?';
        }
        return n;
    }

private:
    // Covers every char16_t value, so a lookup needs no range check. The zero initialiser is what
    // marks the units a page lacks.
    std::array<std::uint8_t, 0x10000> m_bytes{};
};

QString Decode(const UpperHalf& upper, const char* bytes, qsizetype length)
{
    QString out;
    if (bytes == nullptr)
        return out;
    // Has to follow the null test, since strlen needs a real string.
    if (length < 0)
        length = qsizetype(std::strlen(bytes));
    if (length == 0)
        return out;
    out.resize(length);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < length; ++i) {
        // Where char is signed, 0xC0 would otherwise be -64, pass the test below 0x80 and miss the
        // table. As 192 it reads upper[64]: 0x0410 in kCp1251, 0x2514 in kCp866.
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = QChar(b < 0x80 ? char16_t(b) : upper[b - 0x80]);
    }
    return out;
}

const Encoder& Cp1251Encoder()
{
    // Built once, on the first call, even if several threads arrive together; afterwards it is
    // only read.
    static const Encoder encoder(kCp1251);
    return encoder;
}

const Encoder& Cp866Encoder()
{
    static const Encoder encoder(kCp866);
    return encoder;
}

} // namespace

QByteArray ToCp1251(const QString& text)
{
    return Cp1251Encoder().Encode(text);
}

qsizetype ToCp1251(const char16_t* text, qsizetype length, char* out)
{
    return Cp1251Encoder().EncodeInto(text, length, out);
}

QString FromCp1251(const QByteArray& bytes)
{
    return Decode(kCp1251, bytes.constData(), bytes.size());
}

QString FromCp1251(const char* bytes, qsizetype length)
{
    return Decode(kCp1251, bytes, length);
}

void FromCp1251(const char* bytes, qsizetype length, char16_t* out)
{
    // Every byte through one table: no branch per character.
    static constexpr std::array<char16_t, 256> kWhole = [] {
        // Evaluated at compile time, so the first call pays nothing for building the table.
        std::array<char16_t, 256> whole{};
        for (unsigned b = 0; b < 256; ++b)
            whole[b] = b < 0x80 ? char16_t(b) : kCp1251[b - 0x80];
        return whole;
    }();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = kWhole[static_cast<unsigned char>(bytes[i])];
}

QByteArray ToCp866(const QString& text)
{
    return Cp866Encoder().Encode(text);
}

QString FromCp866(const QByteArray& bytes)
{
    return Decode(kCp866, bytes.constData(), bytes.size());
}

QString FromCp866(const char* bytes, qsizetype length)
{
    return Decode(kCp866, bytes, length);
}

QString FromUtf16Le(const char* bytes, qsizetype size)
{
    // Integer division drops an odd last byte: size 5 gives 2 units. A negative size counts as
    // empty.
    const qsizetype units = size > 0 ? size / 2 : 0;
    QString text(units, Qt::Uninitialized);
    if (units != 0)
        FromUtf16Le(bytes, size, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void FromUtf16Le(const char* bytes, qsizetype size, char16_t* out)
{
    const qsizetype units = size > 0 ? size / 2 : 0;
    if (units == 0)
        return;
    // Here the bytes already lie as char16_t does in memory. memcpy also copes with a source that
    // is not aligned for 16-bit access.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, bytes, size_t(units) * 2);
        return;
    }
    // On other byte orders each unit is put together low byte first: 0x10 0x04 becomes 0x0410.
    for (qsizetype i = 0; i < units; ++i)
        out[i] = char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8));
}

} // namespace kv
