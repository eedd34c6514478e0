#pragma once
// The string table (id, text) of the programs, printf-style formatting and
// number parsing, all in the C locale whatever the desktop's locale.

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace kv {

// Loads the common table and the table of one program ("devirevorav",
// "ladderon", "kroveta", "rezoridudarar"); a program's text overrides a
// common text with the same id. Loaded on first use with the common table
// alone when never called.
void SetStringTableProgram(const QString& program);
QString StringTableProgram();

// Where the scopes are found: ":/strings" (compiled in) unless a test points
// it to a folder of its own. Reloads on the next use.
void SetStringTableRoot(const QString& root);

// Faults in every scope under the root: lines that are not "id<TAB>text"
// and ids given twice within one scope ("file:line: what").
QStringList CheckStringTables();

// Text of an id; empty when the id is missing.
QString LoadStr(unsigned id);
bool HasStr(unsigned id);
// Changes whenever the texts are read again (another program's scope or
// root): texts taken from the table may be kept while it stays the same.
unsigned StringTableGeneration();

// One argument of Format: a number or a text.
class FmtArg
{
public:
    enum Kind { Int, UInt, Double, Text };
    FmtArg(int v) : m_kind(Int), m_i(v) {}
    FmtArg(long v) : m_kind(Int), m_i(v) {}
    FmtArg(long long v) : m_kind(Int), m_i(v) {}
    FmtArg(unsigned v) : m_kind(UInt), m_u(v) {}
    FmtArg(unsigned long v) : m_kind(UInt), m_u(v) {}
    FmtArg(unsigned long long v) : m_kind(UInt), m_u(v) {}
    FmtArg(double v) : m_kind(Double), m_d(v) {}
    FmtArg(QChar v) : m_kind(Int), m_i(v.unicode()) {}
    FmtArg(const QString& v) : m_kind(Text), m_s(v) {}
    FmtArg(const char* v) : m_kind(Text), m_s(QString::fromUtf8(v)) {}
    FmtArg(const char16_t* v) : m_kind(Text), m_s(QString::fromUtf16(v)) {}

    Kind kind() const { return m_kind; }
    long long asInt() const;
    unsigned long long asUInt() const;
    double asDouble() const;
    QString asText() const;

private:
    Kind m_kind;
    long long m_i = 0;
    unsigned long long m_u = 0;
    double m_d = 0;
    QString m_s;
};

// printf semantics in the C locale: flags (- + blank # 0), width, precision
// (also "*" taking an int argument; a negative width means "-"), length
// modifiers hh h l ll L j z t I I32 I64, conversions d i u x X o c s S f F e
// E g G a A and %%. %s and %S both take a text, %c a character code; widths
// and precisions of texts count UTF-16 units. Length modifiers do not cut
// values, except that a negative value printed by u x X o is taken modulo
// 2^32 (2^8 with hh, 2^16 with h, 2^64 with ll, I64, j, z, t), as a 32-bit
// int or long would be. A number given for a text prints as the number, a
// text given for a number is parsed. A missing argument formats as 0 or an
// empty text; extra arguments are ignored; an unknown conversion is copied
// as it stands. Widths and precisions are limited to 65536.
QString Format(const QString& format, std::initializer_list<FmtArg> args);

template <class... A>
QString Sprintf(const QString& format, const A&... args)
{
    return Format(format, {FmtArg(args)...});
}

// The text of a string-table id formatted with arguments.
template <class... A>
QString FormatStr(unsigned id, const A&... args)
{
    return Format(LoadStr(id), {FmtArg(args)...});
}

// Number parsing in the C locale with strtod/strtol semantics: leading
// blanks skipped, the longest valid prefix taken; ok (when given) tells
// whether a number was found, nothing but blanks follows it and it did not
// overflow (the result is then HUGE_VAL or the limit, as strtod/strtol
// give). ParseDouble takes decimal forms only (digits, point, exponent):
// no hexadecimal forms, "inf" or "nan", so a name never reads as a number.
// ParseLong takes a base of 2 to 36, or 0 for the C prefixes 0x and 0.
double ParseDouble(const QString& text, bool* ok = nullptr);
long long ParseLong(const QString& text, bool* ok = nullptr, int base = 10);

} // namespace kv
