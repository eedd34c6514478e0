/*
 * Looks up texts by number, converts numbers independently of the user's locale, and formats text
 * in the manner of printf. The texts come from tab-separated files and stand in one shared table
 * behind a mutex; each thread keeps copies in front of it, which count only while their generation
 * matches the table's. Number parsing and printing use the C locale, so the decimal sign is a dot.
 * The formatter walks the format once, converts each argument to the kind its conversion asks for,
 * and relies on those number helpers.
 */
#include "platform/strings.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <string>

namespace kv {

// ---------------------------------------------------------------------------
// The string table

namespace {

// The mutex guards every field except ready. Changing the program or root clears loaded and ready
// together and EnsureLoaded sets both again, so under the mutex ready is either 0 or equal to
// generation.
struct StringTable
{
    std::mutex mutex;
    QString root = QStringLiteral(":/strings");
    QString program;
    bool loaded = false;
    unsigned generation = 0;   // counts the loads
    // The generation while the texts stand loaded, 0 until they are read
    // (again): threads check it without the mutex.
    std::atomic<unsigned> ready {0};
    QHash<unsigned, QString> texts;
};

StringTable& Table()
{
    static StringTable table;
    return table;
}

// Replaces the pairs \n, \t and \\; a backslash before another character, or at the end, stays as
// it is. Because a double backslash is used up as a pair, a\\nb becomes a, one backslash, n, b and
// not a line feed.
QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == u'n') { out += u'\n'; ++i; continue; }
            if (n == u't') { out += u'\t'; ++i; continue; }
            if (n == u'\\') { out += u'\\'; ++i; continue; }
        }
        out += c;
    }
    return out;
}

// Reads one table file into texts; faults go to problems when given.
void ParseTableFile(const QString& path, QHash<unsigned, QString>& texts,
                    QHash<unsigned, QString>* origins, QStringList* problems)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problems)
            problems->append(path + QStringLiteral(": cannot be read"));
        return;
    }
    QString all = QString::fromUtf8(file.readAll());
    // A byte order mark left in front would belong to the first line, whose id would then fail the
    // digit test.
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    const QList<QStringView> lines = QStringView(all).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = path + u':' + QString::number(n + 1);
        const qsizetype tab = line.indexOf(u'\t');
        // With no tab, or with the tab in first place, the id is empty and the line is reported
        // and skipped.
        const QStringView idText = tab > 0 ? line.first(tab) : QStringView();
        // The digit test is needed because toUInt would also accept a sign, as in "+5". toUInt in
        // turn catches what the digit test lets through: numbers too large for an unsigned.
        bool ok = !idText.isEmpty()
            && std::all_of(idText.begin(), idText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const unsigned id = ok ? idText.toUInt(&ok, 10) : 0;
        if (!ok) {
            if (problems)
                problems->append(where + QStringLiteral(": not \"id<TAB>text\""));
            continue;
        }
        if (origins) {
            const auto it = origins->constFind(id);
            if (it != origins->constEnd() && problems)
                problems->append(where + QStringLiteral(": id %1 already given at %2").arg(id).arg(*it));
            origins->insert(id, where);
        }
        // Only the first tab separates; later ones belong to the text. A repeated id replaces the
        // earlier text, which is also how a program's files override the common ones.
        texts.insert(id, Unescape(line.sliced(tab + 1)));
    }
}

// Sorted by name, so the file that wins a repeated id does not depend on the order the directory
// happens to give. A missing directory yields an empty list.
QStringList ScopeFiles(const QString& root, const QString& scope)
{
    QDir dir(root + u'/' + scope);
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

// Passes no problem list, so unreadable files and malformed lines are skipped silently here;
// CheckStringTables is the way to see them.
void LoadScope(const QString& root, const QString& scope, QHash<unsigned, QString>& texts)
{
    for (const QString& file : ScopeFiles(root, scope))
        ParseTableFile(file, texts, nullptr, nullptr);
}

// Caller holds the mutex.
void EnsureLoaded(StringTable& t)
{
    if (t.loaded)
        return;
    // The order matters: the common texts go in first so that the program's own can replace them.
    t.texts.clear();
    LoadScope(t.root, QStringLiteral("common"), t.texts);
    if (!t.program.isEmpty() && t.program != QStringLiteral("common"))
        LoadScope(t.root, t.program, t.texts);
    t.loaded = true;
    ++t.generation;
    // Published last, when the texts are complete. A thread that sees this number uses it only to
    // judge its own copies; the shared map is still read under the mutex.
    t.ready.store(t.generation, std::memory_order_release);
}

// Each thread's own copies of the texts it has asked for. Threads that
// build side by side ask for the same texts; one mutex and one shared
// count of each text's references would be written by all of them.
// Trivially destructible, so it is usable while the thread's other
// objects go; the copies go with the thread (ThreadTextsEnd).
struct ThreadTexts
{
    unsigned generation;
    QHash<unsigned, QString>* texts;
    bool ended;
};
// Thread storage starts zeroed, so a new thread has no map, generation 0 and ended false.
thread_local ThreadTexts t_texts;

// Frees the thread's copies when it ends. Setting ended keeps a LoadStr called from a later
// destructor from making a new map that nothing would delete.
struct ThreadTextsEnd
{
    ~ThreadTextsEnd()
    {
        delete t_texts.texts;
        t_texts.texts = nullptr;
        t_texts.ended = true;
    }
    // Empty on purpose: a thread_local object is constructed, and its destructor registered, only
    // once the thread uses it, and this call is that use.
    void Touch() {}
};
thread_local ThreadTextsEnd t_textsEnd;

} // namespace

// Reads the files at once, even for an unchanged name, while SetStringTableRoot leaves that to the
// next lookup. Setting the root first and the program second therefore reads them once instead of
// twice.
void SetStringTableProgram(const QString& program)
{
    StringTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.program = program;
    t.loaded = false;
    t.ready.store(0, std::memory_order_release);
    EnsureLoaded(t);
}

QString StringTableProgram()
{
    StringTable& t = Table();
    std::lock_guard lock(t.mutex);
    return t.program;
}

void SetStringTableRoot(const QString& root)
{
    StringTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.root = root;
    t.loaded = false;
    t.ready.store(0, std::memory_order_release);
}

// Only the root is copied under the lock; the files are parsed into local maps without it, so a
// check neither holds up lookups nor changes the loaded texts.
QStringList CheckStringTables()
{
    QString root;
    {
        StringTable& t = Table();
        std::lock_guard lock(t.mutex);
        root = t.root;
    }
    QStringList problems;
    const QStringList scopes = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& scope : scopes) {
        // Fresh maps for each scope: an id repeated within one directory is a problem, the same id
        // in two directories is not.
        QHash<unsigned, QString> texts;
        QHash<unsigned, QString> origins;
        for (const QString& file : ScopeFiles(root, scope))
            ParseTableFile(file, texts, &origins, &problems);
    }
    return problems;
}

// Answers from the thread's own copies when they match the current load, without the mutex.
// Otherwise it reads the shared table under the mutex, loading it if needed, and keeps a copy. An
// unknown id gives a null string, which is kept as well, so asking for it again does not lock
// either.
QString LoadStr(unsigned id)
{
    StringTable& t = Table();
    ThreadTexts& mine = t_texts;
    const unsigned ready = t.ready.load(std::memory_order_acquire);
    // A ready of 0 means the table is due to be read again, so the copies are passed over even
    // though their generation has not been overtaken yet.
    if (mine.texts != nullptr && ready != 0 && ready == mine.generation) {
        const auto it = mine.texts->constFind(id);
        if (it != mine.texts->constEnd())
            return *it;
    }
    QString text;
    unsigned generation = 0;
    {
        std::lock_guard lock(t.mutex);
        EnsureLoaded(t);
        text = t.texts.value(id);
        // Taken under the same lock as the text. Read later, it could belong to a newer load, and
        // an old text would be filed as current.
        generation = t.generation;
    }
    if (mine.ended)
        return text;
    if (mine.texts == nullptr) {
        t_textsEnd.Touch();
        mine.texts = new QHash<unsigned, QString>;
    }
    // Copies from another load are dropped all at once, since one number stands for the whole map.
    if (mine.generation != generation) {
        mine.texts->clear();
        mine.generation = generation;
    }
    // A copy of the characters, not of the table's reference.
    const QString own = text.isNull() ? QString() : QString(text.constData(), text.size());
    mine.texts->insert(id, own);
    return own;
}

// Changes with each load, so a caller holding texts can compare numbers to see whether they are
// outdated. It loads the table first if needed, so the number stands for texts that have been
// read.
unsigned StringTableGeneration()
{
    StringTable& t = Table();
    if (const unsigned ready = t.ready.load(std::memory_order_acquire); ready != 0)
        return ready;
    std::lock_guard lock(t.mutex);
    EnsureLoaded(t);
    return t.generation;
}

bool HasStr(unsigned id)
{
    StringTable& t = Table();
    std::lock_guard lock(t.mutex);
    EnsureLoaded(t);
    return t.texts.contains(id);
}

// ---------------------------------------------------------------------------
// C-locale number conversion

namespace {

// Created once and never freed, as both the strto*_l calls and CLocaleScope keep using it.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// Switches this thread (only) to the C locale for its lifetime.
class CLocaleScope
{
public:
    // uselocale returns the locale it replaces, and the destructor puts that one back, so scopes
    // may nest.
    CLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// The characters isspace accepts in the C locale, but independent of the current locale and
// defined for negative char values, which the bytes of UTF-8 text can have.
bool IsCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Also true when pos is at the end, so a number with nothing after it passes.
bool OnlyBlanksFrom(const QByteArray& bytes, qsizetype pos)
{
    for (; pos < bytes.size(); ++pos)
        if (!IsCBlank(bytes[pos]))
            return false;
    return true;
}

// snprintf of one conversion in the C locale, into a buffer of the size
// the result needs.
template <class T>
QString CFormat(const std::string& spec, T value)
{
    // snprintf takes no locale argument, so the thread's locale is switched around the call;
    // otherwise a user's locale could print a comma as the decimal sign.
    CLocaleScope scope;
    char small[128];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return QString();
    // n leaves out the closing null, so 127 characters still fit the 128 bytes while 128 need the
    // second buffer of n + 1.
    if (n < int(sizeof small))
        return QString::fromLatin1(small, n);
    std::string big(std::size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    return QString::fromLatin1(big.data(), n);
}

// "%.*f" of a value whose decimals, times 10^precision, come out as a whole
// number below 2^52 (whole numbers, halves and most values a user types):
// that product is then at most a quarter unit from the exact one, so the
// C library would print the same digits. False for every other value.
bool FixedDigits(double value, int precision, QString& out)
{
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (precision < 0 || precision > 9)
        return false;
    const double scaled = std::fabs(value) * kScale[precision];
    // Written as a negated "less than" so that NaN is refused too, along with infinity. For
    // example, 1.25 at precision 2 gives 125 and goes on, while at precision 1 it gives 12.5,
    // which is not whole and is left to snprintf.
    if (!(scaled < 4503599627370496.0) || scaled != std::floor(scaled))
        return false;
    const auto units = static_cast<unsigned long long>(scaled);
    const auto scale = static_cast<unsigned long long>(kScale[precision]);
    // Below 2^52 there are at most 16 digits, so with the point and the sign the text stays well
    // within 40.
    char text[40];
    char* end = text + sizeof text;
    char* at = end;
    unsigned long long fraction = units % scale;
    // Digits are written backwards from the end of the buffer. The loop runs precision times
    // rather than until fraction is 0, which keeps leading zeros: 1.05 at precision 2 has units
    // 105 and fraction 5, written as "05".
    for (int k = 0; k < precision; ++k, fraction /= 10)
        *--at = char('0' + fraction % 10);
    if (precision > 0)
        *--at = '.';
    unsigned long long whole = units / scale;
    // Runs at least once, so 0.5 prints as "0.5" and not ".5".
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    // signbit also sees the sign of negative zero, which printf prints as well.
    if (std::signbit(value))
        *--at = '-';
    out += QLatin1StringView(at, end - at);
    return true;
}

} // namespace

// Finds the extent of a plain decimal number itself and hands only that to strtod_l, so the
// hexadecimal, "inf" and "nan" forms strtod knows are not taken up. The leading number is returned
// even if other text follows: "12 mm" gives 12 with ok false.
double ParseDouble(const QString& text, bool* ok)
{
    const QByteArray bytes = text.toUtf8();
    const char* s = bytes.constData();
    qsizetype i = 0;
    while (i < bytes.size() && IsCBlank(s[i]))
        ++i;
    const qsizetype start = i;
    if (i < bytes.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "-" are
    // not.
    qsizetype digits = 0;
    while (i < bytes.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < bytes.size() && s[i] == '.') {
        ++i;
        while (i < bytes.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    if (i < bytes.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Looks ahead with j and moves i only when a digit follows the e. "3e" is thus read as 3,
        // and the leftover "e" makes ok false.
        qsizetype j = i + 1;
        if (j < bytes.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < bytes.size() && IsDigit(s[j])) {
            while (j < bytes.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    const std::string number(s + start, std::size_t(i - start));
    errno = 0;
    const double value = strtod_l(number.c_str(), nullptr, CLocale());
    // ERANGE is also set for results too small to represent, which are accepted as the tiny or
    // zero value strtod returns; only an infinite result is an overflow.
    const bool overflow = errno == ERANGE && std::isinf(value);
    if (ok)
        *ok = !overflow && OnlyBlanksFrom(bytes, i);
    return value;
}

long long ParseLong(const QString& text, bool* ok, int base)
{
    // Base 0 lets strtoll choose by the prefix: 0x for hexadecimal, 0 for octal. Bases strtoll
    // does not support are refused before the call.
    if (base != 0 && (base < 2 || base > 36)) {
        if (ok)
            *ok = false;
        return 0;
    }
    const QByteArray bytes = text.toUtf8();
    char* end = nullptr;
    errno = 0;
    // On overflow this is the largest or smallest long long, and it is still returned, with ok
    // false.
    const long long value = strtoll_l(bytes.constData(), &end, base, CLocale());
    const bool overflow = errno == ERANGE;
    const qsizetype used = end - bytes.constData();
    // strtoll consumes nothing when it finds no digits.
    const bool found = used > 0;
    if (ok)
        *ok = found && !overflow && OnlyBlanksFrom(bytes, used);
    return value;
}

// ---------------------------------------------------------------------------
// Format arguments

long long FmtArg::asInt() const
{
    // The stored kind decides how the value is converted, so an argument that does not fit its
    // conversion letter is converted instead of being misread as it would be in C's printf.
    switch (m_kind) {
    case Int: return m_i;
    case UInt: return static_cast<long long>(m_u);
    case Double:
        // Out of range or NaN has no integer value; casting it would be
        // undefined.
        if (m_d > -9.2e18 && m_d < 9.2e18)
            return static_cast<long long>(m_d);
        return 0;
    case Text: return ParseLong(m_s);
    }
    return 0;
}

unsigned long long FmtArg::asUInt() const
{
    switch (m_kind) {
    case Int: return static_cast<unsigned long long>(m_i);
    case UInt: return m_u;
    case Double:
        // Casting a negative double straight to unsigned would be undefined, so it goes through
        // asInt: -1.0 becomes 2^64-1, just as the integer -1 does. NaN and values too large come
        // out of asInt as 0.
        if (m_d >= 0 && m_d < 1.8e19)
            return static_cast<unsigned long long>(m_d);
        return static_cast<unsigned long long>(asInt());
    case Text: return static_cast<unsigned long long>(ParseLong(m_s));
    }
    return 0;
}

double FmtArg::asDouble() const
{
    switch (m_kind) {
    case Int: return static_cast<double>(m_i);
    case UInt: return static_cast<double>(m_u);
    case Double: return m_d;
    case Text: return ParseDouble(m_s);
    }
    return 0;
}

QString FmtArg::asText() const
{
    switch (m_kind) {
    case Int: return QString::number(m_i);
    case UInt: return QString::number(m_u);
    // %g keeps six significant digits: 0.1234567 becomes "0.123457".
    case Double: return CFormat("%g", m_d);
    case Text: return m_s;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Format

namespace {

// The bound on width and precision, whether written in the format or given through "*", so neither
// can overflow an int or ask for an enormous result.
constexpr int kMaxField = 65536;

// Matters only to Mask: arguments are already held as 64-bit values, and the length just says how
// many bits of a negative one an unsigned conversion prints. None stands for 32 bits.
enum class Length { None, Char, Short, Long64 };

// Holds a reference to the format and a pointer to the arguments, not copies, so it must not
// outlive the call they came from. Run appends plain stretches and lets Conversion handle each
// percent sign.
class Formatter
{
public:
    Formatter(const QString& format, std::initializer_list<FmtArg> args)
        : m_fmt(format), m_args(args.begin()), m_count(args.size())
    {
    }

    QString Run()
    {
        m_out.reserve(m_fmt.size() + 16);
        qsizetype i = 0;
        while (i < m_fmt.size()) {
            const qsizetype pct = m_fmt.indexOf(u'%', i);
            if (pct < 0) {
                m_out += QStringView(m_fmt).sliced(i);
                break;
            }
            m_out += QStringView(m_fmt).sliced(i, pct - i);
            i = Conversion(pct);
        }
        return m_out;
    }

private:
    // "*" fields and conversions draw from the same sequence, in format order. Once the arguments
    // run out, callers get null and use 0 or empty text.
    const FmtArg* NextArg()
    {
        return m_next < m_count ? &m_args[m_next++] : nullptr;
    }

    // Gives a null character past the end, so the parser can look ahead without testing the length
    // each time.
    QChar At(qsizetype i) const { return i < m_fmt.size() ? m_fmt[i] : QChar(); }

    // Reads digits or "*" at i; -1 when neither (or a negative "*" for
    // precision).
    int Number(qsizetype& i, bool* fromStar)
    {
        *fromStar = false;
        if (At(i) == u'*') {
            ++i;
            *fromStar = true;
            const FmtArg* a = NextArg();
            const long long v = a ? a->asInt() : 0;
            // The lower bound keeps a negative width small enough to be negated in Conversion.
            return int(std::clamp<long long>(v, -kMaxField, kMaxField));
        }
        if (At(i).unicode() < '0' || At(i).unicode() > '9')
            return -1;
        long long v = 0;
        while (At(i).unicode() >= '0' && At(i).unicode() <= '9') {
            // Limited at every digit, so a long run of digits cannot overflow v; "99999999" stays
            // at 65536 from the fifth digit on.
            v = qMin<long long>(v * 10 + (At(i).unicode() - '0'), kMaxField);
            ++i;
        }
        return int(v);
    }

    // Handles the conversion that starts with the '%' at pct; returns the
    // position after it.
    qsizetype Conversion(qsizetype pct)
    {
        qsizetype i = pct + 1;
        bool minus = false, plus = false, space = false, hash = false, zero = false;
        // Flags may come in any order and repeat. A 0 is taken as a flag here, before the width is
        // read, so "%05d" means zero padding and width 5.
        for (;; ++i) {
            const QChar c = At(i);
            if (c == u'-') minus = true;
            else if (c == u'+') plus = true;
            else if (c == u' ') space = true;
            else if (c == u'#') hash = true;
            else if (c == u'0') zero = true;
            else break;
        }
        bool star = false;
        int width = Number(i, &star);
        // As in C, a negative "*" width means left alignment in a field of the positive width.
        if (star && width < 0) {
            minus = true;
            width = -width;
        }
        int precision = -1;
        if (At(i) == u'.') {
            ++i;
            precision = Number(i, &star);
            // A negative precision from "*" is left negative, which counts below as no precision
            // given.
            if (precision < 0 && !star)
                precision = 0;   // "." alone means 0
        }
        Length length = ReadLength(i);
        const QChar conv = At(i);
        if (conv.isNull()) {
            // A format ending inside a conversion: copy it as it stands.
            m_out += QStringView(m_fmt).sliced(pct);
            return m_fmt.size();
        }
        ++i;

        // A bare %f or %.nf can skip the locale switch and snprintf. FixedDigits appends nothing
        // when it returns false, so the result of CFormat then goes in alone. Without a precision,
        // six decimals apply, as in C.
        if ((conv == u'f' || conv == u'F') && !minus && !plus && !space && !hash && !zero && width < 0) {
            const FmtArg* a = NextArg();
            const double value = a ? a->asDouble() : 0.0;
            if (FixedDigits(value, precision < 0 ? 6 : precision, m_out))
                return i;
            std::string spec = "%";
            if (precision >= 0) {
                spec += '.';
                spec += std::to_string(precision);
            }
            m_out += CFormat(spec + char(conv.unicode()), value);
            return i;
        }

        std::string flags;
        if (minus) flags += '-';
        if (plus) flags += '+';
        if (space) flags += ' ';
        if (hash) flags += '#';
        if (zero) flags += '0';
        // Appended piece by piece: GCC 12 warns (-Wrestrict) on a
        // literal + std::string temporary in optimised builds.
        std::string spec = "%";
        // Only flags, width and precision are carried over. The length modifier is left out,
        // because each conversion below adds the one that matches the type it really passes.
        spec += flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0) {
            spec += '.';
            spec += std::to_string(precision);
        }

        switch (conv.unicode()) {
        case u'%':
            m_out += u'%';
            break;
        case u'd':
        case u'i': {
            const FmtArg* a = NextArg();
            // asInt gives a long long whatever length the format named, so "ll" must stand here; a
            // mismatch in snprintf would be undefined.
            m_out += CFormat(spec + "lld", a ? a->asInt() : 0LL);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            const FmtArg* a = NextArg();
            unsigned long long v = 0;
            if (a) {
                v = a->asUInt();
                // A negative value is cut to the named size: -1 prints as ffffffff with "%x" and
                // as ff with "%hhx". Arguments stored as unsigned, and values that are not
                // negative, keep all their bits.
                if (a->kind() != FmtArg::UInt && a->asInt() < 0)
                    v &= Mask(length);
            }
            m_out += CFormat(spec + "ll" + char(conv.unicode()), v);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            const FmtArg* a = NextArg();
            m_out += CFormat(spec + char(conv.unicode()), a ? a->asDouble() : 0.0);
            break;
        }
        case u'c': {
            const FmtArg* a = NextArg();
            QString text;
            if (a && a->kind() == FmtArg::Text) {
                text = a->asText().left(1);
            } else if (a) {
                const long long code = a->asInt();
                // A code outside this range prints as empty text, though the width is still filled
                // with blanks.
                if (code > 0 && code <= 0x10FFFF) {
                    const char32_t c = char32_t(code);
                    text = QString::fromUcs4(&c, 1);
                }
            }
            Pad(text, width, minus);
            break;
        }
        case u's':
        case u'S': {
            const FmtArg* a = NextArg();
            QString text = a ? a->asText() : QString();
            // For text the precision is the most UTF-16 units kept: "%.3s" of "abcdef" gives
            // "abc".
            if (precision >= 0 && precision < text.size()) {
                qsizetype keep = precision;
                // Never split a character outside the basic plane.
                if (keep > 0 && text.at(keep - 1).isHighSurrogate())
                    --keep;
                text.truncate(keep);
            }
            Pad(text, width, minus);
            break;
        }
        default:
            // An unknown letter is copied together with its percent sign and fields. It takes no
            // argument, but a "*" before it has already used one.
            m_out += QStringView(m_fmt).sliced(pct, i - pct);
            break;
        }
        return i;
    }

    // Moves i past the modifier and leaves it alone when there is none. Longer forms are tested
    // first, otherwise the second h of "hh" would be taken for the conversion letter.
    Length ReadLength(qsizetype& i) const
    {
        const QChar c = At(i);
        if (c == u'h') {
            if (At(i + 1) == u'h') { i += 2; return Length::Char; }
            ++i;
            return Length::Short;
        }
        if (c == u'l') {
            if (At(i + 1) == u'l') { i += 2; return Length::Long64; }
            ++i;
            return Length::None;   // long is 32 bits in the stored world
        }
        if (c == u'L') { ++i; return Length::None; }
        if (c == u'j' || c == u'z' || c == u't' || c == u'q') { ++i; return Length::Long64; }
        if (c == u'I') {
            if (At(i + 1) == u'6' && At(i + 2) == u'4') { i += 3; return Length::Long64; }
            if (At(i + 1) == u'3' && At(i + 2) == u'2') { i += 3; return Length::None; }
            ++i;
            return Length::Long64;   // pointer-sized
        }
        return Length::None;
    }

    static unsigned long long Mask(Length length)
    {
        switch (length) {
        case Length::Char: return 0xFFull;
        case Length::Short: return 0xFFFFull;
        case Length::None: return 0xFFFFFFFFull;
        case Length::Long64: return ~0ull;
        }
        return ~0ull;
    }

    // Pads %c and %s here because CFormat reads its result as Latin-1 and could not carry other
    // characters. Width counts UTF-16 units, and a width of -1, none given, adds nothing.
    void Pad(const QString& text, int width, bool left)
    {
        const qsizetype fill = width > text.size() ? width - text.size() : 0;
        if (!left)
            m_out += QString(fill, u' ');
        m_out += text;
        if (left)
            m_out += QString(fill, u' ');
    }

    const QString& m_fmt;
    const FmtArg* m_args;
    std::size_t m_count;
    std::size_t m_next = 0;
    QString m_out;
};

} // namespace

// The array behind args lives until the end of the caller's full expression, so the pointer the
// Formatter keeps stays valid throughout Run.
QString Format(const QString& format, std::initializer_list<FmtArg> args)
{
    return Formatter(format, args).Run();
}

} // namespace kv
