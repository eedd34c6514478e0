/*
 * Stateless text helpers: searching, splitting, in-place byte conversion, number formatting and
 * sort callbacks. Several build on one another: the DOS field writers cut, convert and pad through
 * one routine, range parsing splits first and then checks the characters, and both table
 * translations end in ApplyTranslateTable. The char* functions work in the caller's buffer and
 * find its end by the terminating zero, so each step has to leave that zero in place for the next.
 * The QString functions work on lengths and do not need it.
 */
#include "geometry/textfunctions.h"

#include "platform/codepage.h"
#include "platform/strings.h"
#include "tabulon/translatetrio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QString GetVersionText()
{
    return QStringLiteral("325");
}

int FindOneOf(QStringView text, QStringView set)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (set.contains(text[i]))
            return int(i);
    return int(text.size());
}

int ReverseFindOneOf(QStringView text, QStringView set)
{
    // The index must be signed: an empty text starts at -1 and a failed search counts down to it,
    // which ends the loop.
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (set.contains(text[i]))
            return int(i);
    return -1;
}

int FindUnquotedChar(QStringView text, int start, QChar ch)
{
    if (start < 0 || start >= text.size())
        return -1;
    bool backslash = false;
    bool bar = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        // Tested before the marks toggle, so a search for a bar or backslash finds the opening
        // one: "|" in "a|b" is at 1. Both marks count as closed at start, so a start inside a
        // group takes its closing mark for an opening one.
        if (c == ch && !backslash && !bar)
            return int(i);
        if (c == QLatin1Char('\\'))
            backslash = !backslash;
        else if (c == QLatin1Char('|'))
            bar = !bar;
    }
    return -1;
}

int FindTextNoCase(QStringView text, QStringView what, bool ignoreCase)
{
    if (what.size() > text.size())
        return -1;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An empty what matches at 0, even in an empty text, because the bound still admits i = 0.
    for (qsizetype i = 0; i + what.size() <= text.size(); ++i)
        if (text.mid(i, what.size()).compare(what, cs) == 0)
            return int(i);
    return -1;
}

void SplitParenthesized(const QString& text, QString* name, QString* args)
{
    QString n = text;
    QString a;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open >= 0) {
        n = text.left(open);
        a = text.mid(open + 1);
        // Searched only after the "(", so a ")" before it does not count. Brackets do not nest:
        // "f(g(1),2)" gives the arguments "g(1".
        const qsizetype close = a.indexOf(QLatin1Char(')'));
        if (close >= 0)
            a.truncate(close);
        else
            a.clear();
    }
    if (name)
        *name = n;
    if (args)
        *args = a;
}

int ConvertDosToWinCyrillic(char* text)
{
    int n = 0;
    for (; text[n]; ++n) {
        // Where char is signed, bytes from 0x80 up are negative and the range tests below would
        // miss them.
        const unsigned char b = static_cast<unsigned char>(text[n]);
        // Two blocks move by different amounts: 0x80..0xAF to 0xC0..0xEF and 0xE0..0xEF to
        // 0xF0..0xFF. The bytes 0xB0..0xDF between them stay.
        if (b >= 0x80 && b <= 0xAF)
            text[n] = char(b + 0x40);
        else if (b >= 0xE0 && b <= 0xEF)
            text[n] = char(b + 0x10);
    }
    return n;
}

int ConvertWinToDosCyrillic(char* text)
{
    int n = 0;
    for (; text[n]; ++n) {
        const unsigned char b = static_cast<unsigned char>(text[n]);
        // The reverse shifts: 0xC0 becomes 0x80 and 0xF0 becomes 0xE0. Bytes 0x80..0xBF stay, so
        // 0x80 and 0xC0 both end as 0x80 and only letters survive a round trip.
        if (b >= 0xC0 && b <= 0xEF)
            text[n] = char(b - 0x40);
        else if (b >= 0xF0)
            text[n] = char(b - 0x10);
    }
    return n;
}

namespace {

void PadWith(char* text, int n, char fill)
{
    if (n < 0)
        return;
    const size_t len = std::strlen(text);
    if (len > size_t(n))
        return;
    // With len equal to n nothing is filled, and the zero written at n replaces the one already
    // there.
    std::memset(text + len, fill, size_t(n) - len);
    text[n] = 0;
}

void CopyToField(char* field, const char* text, int size, char fill)
{
    if (size <= 0)
        return;
    // One byte of the field is kept for the terminator. With size 6, "abcdefg" is cut to "abcde"
    // and "abc" gets two fill characters.
    const size_t len = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(field, text, len);
    // The conversion and the padding both look for this zero, so it must be set first. Converting
    // the copy leaves the source text unchanged, and the length stays the same.
    field[len] = 0;
    ConvertWinToDosCyrillic(field);
    PadWith(field, size - 1, fill);
}

} // namespace

void PadWithBlanks(char* text, int n)
{
    PadWith(text, n, ' ');
}

void PadWithZeros(char* text, int n)
{
    PadWith(text, n, 0);
}

void CopyToDosField(char* field, const char* text, int size)
{
    CopyToField(field, text, size, ' ');
}

void CopyToDosFieldZeros(char* field, const char* text, int size)
{
    CopyToField(field, text, size, 0);
}

void AppendUnderscoreAfterUpperCase(QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : std::as_const(text)) {
        out += c;
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // A character without case equals its upper-case form, so digits need the separate test
        // while punctuation and blanks do get the underscore.
        if (!digit && c.toUpper() == c)
            out += QLatin1Char('_');
    }
    text = out;
}

void ComplementChars(int k, QByteArray& text)
{
    // The mask wraps negative differences: with k = 10 the byte 200 gives -190, stored as 66, and
    // 66 gives 200 again.
    for (char& b : text)
        b = char((k - static_cast<unsigned char>(b)) & 0xFF);
}

int ComplementWideChars(int k, QString& text)
{
    for (QChar& c : text) {
        // Computed in 64 bits, since a k near the lower int limit would overflow when c is
        // subtracted.
        const long long d = (long long)k - c.unicode();
        long long r;
        // A negative d wraps, so k = 5 and c = 7 give 0xFFFE. The other branch yields 1..0xFFFF
        // and no zero: 0x10000 gives 1, 0x1FFFE gives 0xFFFF and 0x1FFFF gives 1 again.
        if (d < 0x10000)
            r = d & 0xFFFF;
        else
            r = (d - 0x10000) % 0xFFFF + 1;
        c = QChar(char16_t(r));
    }
    return int(text.size());
}

bool FormatMinDecimals(int maxDecimals, double value, QString* out)
{
    int d = 0;
    double w = value;
    bool found = false;
    // 2.5 passes at w = 25, so d is 1. The count maxDecimals itself is not tested: 1.25 with a
    // limit of 2 prints as "1.25" but returns false.
    while (d < maxDecimals) {
        // std::round is the kernel's rounding (halves away from zero) without
        // the 32-bit limit, so large values still find their decimals.
        if (std::fabs(w - std::round(w)) < 0.0001) {
            found = true;
            break;
        }
        w *= 10;
        ++d;
    }
    if (!found)
        d = maxDecimals;
    if (out)
        *out = kv::Sprintf(QStringLiteral("%.*lf"), d, value);
    return found;
}

namespace {

bool StartsWithOneOf(const QString& text, const QString& set)
{
    // Here the separator is a set of characters, whereas SplitText finds the end of a part by the
    // whole separator string.
    return !text.isEmpty() && set.contains(text[0]);
}

} // namespace

void SplitText(QString text, QStringList& parts, const QString& separator, const QString& quote)
{
    parts.clear();
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    text.remove(0, lead);
    while (!text.isEmpty()) {
        qsizetype p = 0;
        // Starting the separator search at the closing quote protects what lies between: "a-b"-c
        // in quotes like these splits into a-b and c. Without a closing quote p is -1 and the rest
        // becomes one part.
        if (!quote.isEmpty() && text.startsWith(quote))
            p = text.indexOf(quote, quote.size());
        qsizetype c = -1;
        if (p >= 0 && !separator.isEmpty())
            c = text.indexOf(separator, p);
        QString part;
        if (c < 0) {
            part = text;
            text.clear();
        } else {
            part = text.left(c);
            text.remove(0, c);
            // A run of separators ends one part, so "a--b" gives two. A leading separator still
            // gives an empty first part, and a trailing one adds no part.
            while (StartsWithOneOf(text, separator))
                text.remove(0, 1);
        }
        qsizetype b = 0;
        qsizetype e = part.size();
        while (b < e && quote.contains(part[b]))
            ++b;
        while (e > b && quote.contains(part[e - 1]))
            --e;
        parts.append(part.mid(b, e - b));
    }
}

bool ParseRange(const QString& text, double* first, double* second)
{
    *first = 0;
    *second = 0;
    if (text.isEmpty())
        return true;
    QStringList parts;
    SplitText(text, parts, QStringLiteral("-"), QStringLiteral("\""));
    // A text of white space alone yields no parts and counts as an empty range.
    if (parts.isEmpty())
        return true;
    // "-5-7" would read as 0 and 5: neither a range nor a negative bound.
    if (text.startsWith(QLatin1Char('-')) && parts.size() >= 3)
        return false;
    static const QString allowed = QStringLiteral("-.1234567890");
    // Parts after the second are neither checked nor used. Both used parts are checked before any
    // parsing, so a refusal leaves the outputs at 0.
    const qsizetype used = std::min<qsizetype>(parts.size(), 2);
    for (qsizetype i = 0; i < used; ++i)
        for (QChar c : std::as_const(parts[i]))
            if (!allowed.contains(c))
                return false;
    *first = kv::ParseDouble(parts[0]);
    if (used > 1)
        *second = kv::ParseDouble(parts[1]);
    return true;
}

void TranslateCharacters(const QList<TranslateEntry>& table, QString& text)
{
    // Copied into the library's entry type so that both overloads share one walk; the order of
    // entries is kept because it decides which applies first.
    QList<TranslateTrio> trios;
    trios.reserve(table.size());
    for (const TranslateEntry& e : table) {
        TranslateTrio trio;
        trio.from[0] = e.from;
        trio.to[0] = e.to[0];
        trio.to[1] = e.to[1];
        trio.length = e.length;
        trios.append(trio);
    }
    ApplyTranslateTable(trios, text);
}

void TranslateCharacters(const QList<TranslateTrio>& table, QString& text)
{
    ApplyTranslateTable(table, text);
}

int CompareStringsAscending(const QString* a, const QString* b)
{
    const int r = a->compare(*b, Qt::CaseSensitive);
    // Reduced to -1, 0 or 1, so the descending callback can simply negate it.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareStringsDescending(const QString* a, const QString* b)
{
    return -CompareStringsAscending(a, b);
}

int CompareDoublesAscending(const double* a, const double* b)
{
    // Compared, not subtracted: 0.2 against 0.1 gives 1, where a difference cut to int would give
    // 0. A NaN on either side gives 0.
    if (*a > *b)
        return 1;
    if (*a < *b)
        return -1;
    return 0;
}

int CompareDoublesDescending(const double* a, const double* b)
{
    return -CompareDoublesAscending(a, b);
}

void SortStrings(QStringList& array, bool descending)
{
    auto compare = descending ? CompareStringsDescending : CompareStringsAscending;
    // std::sort needs a strict order, so equal texts must answer false; "<= 0" would break that.
    std::sort(array.begin(), array.end(),
              [compare](const QString& a, const QString& b) { return compare(&a, &b) < 0; });
}
