/*
 * Reads and writes zero-terminated UTF-16 text at any byte address, and turns numbers and texts
 * into 32-bit values held within range. ReadText measures with TextLength before it copies, so one
 * limit governs both.
 */
#include "tabulon/tabulondefs.h"

#include "platform/strings.h"

#include <bit>
#include <climits>
#include <cmath>

// Record bytes and archive texts are little-endian as stored.
static_assert(std::endian::native == std::endian::little);

namespace tabulon {

qsizetype TextLength(const void* p, qsizetype maxChars)
{
    if (p == nullptr)
        return 0;
    const BYTE* bytes = static_cast<const BYTE*>(p);
    qsizetype n = 0;
    // With a negative limit only a zero unit ends the loop, so the memory must hold one.
    while (maxChars < 0 || n < maxChars) {
        if (Peek<char16_t>(bytes + 2 * n) == 0)
            break;
        ++n;
    }
    return n;
}

QString ReadText(const void* p, qsizetype maxChars)
{
    const qsizetype n = TextLength(p, maxChars);
    QString text(n, Qt::Uninitialized);
    if (n > 0)
        std::memcpy(text.data(), p, size_t(n) * 2);
    return text;
}

void WriteText(void* p, const QString& text)
{
    BYTE* bytes = static_cast<BYTE*>(p);
    if (!text.isEmpty())
        std::memcpy(bytes, text.constData(), size_t(text.size()) * 2);
    // Written for an empty text too: the target needs 2 * (size + 1) bytes, 8 for "abc".
    Poke<char16_t>(bytes + 2 * text.size(), 0);
}

int RoundHalfAway(double x)
{
    const double r = x > 0 ? x + 0.5 : x - 0.5;
    // NaN would pass both range checks below, and converting it to int is undefined.
    if (std::isnan(r))
        return 0;
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

int LeadingInt(const QString& text)
{
    const long long v = kv::ParseLong(text);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

double LeadingDouble(const QString& text)
{
    return kv::ParseDouble(text);
}

int CompareOrdinal(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace tabulon
