/*
 * Gives out names for new objects, either a prefix with a number or a run of letters, and keeps
 * track of those taken. For numbered names, two parallel lists hold each registered prefix and its
 * highest number, while a running counter per kind of object remembers what was last given out.
 * Letter names start as used and become reserved by a commit; a reset of the used names drops them
 * and sets the running counters to zero. Registering, releasing, committing and resetting can be
 * logged, and Replay applies such a log. Just the prefix lists and the reserved letters are stored
 * in an archive.
 */
#include "settings/nametemplet.h"

#include "platform/archive.h"
#include "platform/storedcounts.h"
#include "platform/strings.h"

#include <utility>

KV_IMPLEMENT_SERIAL(CICNameTemplet, CObject, 1)

namespace {

// One source for all templets, since the prefixes are looked up through static functions. While it
// is empty, CurrentPrefixes falls back to the default texts.
CICNameTemplet::PrefixSource& PrefixSourceSlot()
{
    static CICNameTemplet::PrefixSource source;
    return source;
}

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

int FirstDigit(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsDigit(name.at(i)))
            return int(i);
    }
    return -1;
}

// Smallest stored size of one text: its one-byte length.
constexpr long long kMinTempletBytes = 1;

} // namespace

CICNameTemplet::CICNameTemplet()
    : m_strAlphabet(kv::LoadStr(IDS_LETTER_ALPHABET))
{
}

void CICNameTemplet::SetPrefixSource(PrefixSource source)
{
    PrefixSourceSlot() = std::move(source);
}

CICNamePrefixes CICNameTemplet::DefaultPrefixes()
{
    return {kv::LoadStr(IDS_POINT_PREFIX), kv::LoadStr(IDS_LINE_PREFIX), kv::LoadStr(IDS_SHEET_PREFIX),
            kv::LoadStr(IDS_SURFACE_PREFIX)};
}

CICNamePrefixes CICNameTemplet::CurrentPrefixes()
{
    const PrefixSource& source = PrefixSourceSlot();
    return source ? source() : DefaultPrefixes();
}

QString CICNameTemplet::NextPointName(int useDefault)
{
    return NextPointName(CurrentPrefixes().point, useDefault);
}

QString CICNameTemplet::NextPointName(const QString& prefix, int useDefault)
{
    return NextNumberedName(prefix, useDefault, IDS_POINT_PREFIX, m_nPointCounter);
}

QString CICNameTemplet::NextLineName(int useDefault)
{
    return NextLineName(CurrentPrefixes().line, useDefault);
}

QString CICNameTemplet::NextLineName(const QString& prefix, int useDefault)
{
    return NextNumberedName(prefix, useDefault, IDS_LINE_PREFIX, m_nLineCounter);
}

// Sheets and surfaces have no fallback: an empty prefix gives an empty name, and the default id of
// 0 is not loaded.
QString CICNameTemplet::NextSheetName()
{
    return NextNumberedName(CurrentPrefixes().sheet, 0, 0, m_nSheetCounter);
}

QString CICNameTemplet::NextSurfaceName()
{
    return NextNumberedName(CurrentPrefixes().surface, 0, 0, m_nSurfaceCounter);
}

// The counter first catches up with the highest registered number, then goes one further. With P7
// registered and the counter at 2, the result is P8, and the next call gives P9 even if P8 was not
// registered. The counter belongs to the kind of object and not to the prefix, so a change of
// prefix goes on counting.
QString CICNameTemplet::NextNumberedName(const QString& prefix, int useDefault, unsigned defaultId,
                                         int32_t& counter)
{
    QString p = prefix.trimmed();
    if (p.isEmpty() && useDefault)
        p = kv::LoadStr(defaultId);
    // Returns before the counter moves, so no number is used up.
    if (p.isEmpty())
        return QString();
    const int index = FindPrefix(p);
    const int32_t highest = index >= 0 ? m_arPrefixCounters.at(index) : 0;
    if (counter < highest)
        counter = highest;
    counter = int32_t(uint32_t(counter) + 1u);   // wraps like the 32-bit original, without overflow
    return kv::Sprintf(QStringLiteral("%s%d"), p, counter);
}

int CICNameTemplet::FindPrefix(QStringView prefix) const
{
    return int(m_arPrefixes.indexOf(prefix));
}

// AB12c3 gives AB and 12, AB gives AB and 0, and 12A is refused because it has no prefix. The
// prefix is a view into the name and is valid only as long as the name's text.
bool CICNameTemplet::SplitNumberedName(QStringView name, QStringView& prefix, int32_t& number)
{
    if (name.isEmpty() || name.startsWith(u'$'))
        return false;
    const int digit = FirstDigit(name);
    if (digit == 0)
        return false;
    if (digit < 0) {
        prefix = name;
        number = 0;
        return true;
    }
    prefix = name.left(digit);
    // The digits as the C library's atoi reads them: a run too long for 32
    // bits keeps its low 32 bits.
    // Up to 18 digits cannot overflow and are read here; a name is posted
    // with every new object.
    long long value = 0;
    qsizetype at = digit;
    for (; at < name.size() && at - digit < 18 && IsDigit(name.at(at)); ++at)
        value = value * 10 + (name.at(at).unicode() - u'0');
    if (at < name.size() && at - digit == 18 && IsDigit(name.at(at)))
        value = kv::ParseLong(name.mid(digit).toString());
    // Keeps the low 32 bits: 4294967301 becomes 5.
    number = int32_t(value);
    return true;
}

void CICNameTemplet::RegisterNumberedName(QStringView name)
{
    Log(Change::Register, name);
    QStringView prefix;
    int32_t number = 0;
    if (!SplitNumberedName(name, prefix, number))
        return;
    const int index = FindPrefix(prefix);
    // Both lists grow together, since an index found in one is used in the other.
    if (index < 0) {
        m_arPrefixes.append(prefix.toString());
        m_arPrefixCounters.append(number);
    } else if (number > m_arPrefixCounters.at(index)) {
        // The number only rises here: P3 after P7 leaves 7.
        m_arPrefixCounters[index] = number;
    }
}

void CICNameTemplet::ReleaseNumberedName(const QString& name)
{
    ReleaseNumbered(name);
}

// Takes back a number only if it is the highest of its prefix: with 7 registered, releasing P7
// leaves 6, while releasing P5 changes nothing. The running counters are not lowered.
void CICNameTemplet::ReleaseNumbered(QStringView name)
{
    Log(Change::Release, name);
    QStringView prefix;
    int32_t number = 0;
    // A name without digits would split into number 0 and could push its prefix's counter to -1,
    // so it is turned away first.
    if (FirstDigit(name) < 0 || !SplitNumberedName(name, prefix, number))
        return;
    const int index = FindPrefix(prefix);
    if (index >= 0 && m_arPrefixCounters.at(index) == number)
        m_arPrefixCounters[index] = int32_t(uint32_t(number) - 1u);
}

qsizetype CICNameTemplet::LetterRunLength(QStringView name) const
{
    qsizetype length = 0;
    while (length < name.size() && m_strAlphabet.contains(name.at(length)))
        ++length;
    return length;
}

// Counts like an odometer on the leading letters and drops what follows them. With an alphabet
// from A to Z, AZ becomes BA, ZZ becomes AAA, A1 becomes B, and an empty name gives A.
QString CICNameTemplet::IncrementLetterName(const QString& name) const
{
    if (m_strAlphabet.isEmpty())
        return QString();
    const QChar first = m_strAlphabet.front();
    const QChar last = m_strAlphabet.back();
    QString result = name.left(LetterRunLength(name));
    if (result.isEmpty())
        return QString(first);
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        const QChar c = result.at(i);
        if (c < first) {
            result[i] = first;
            return result;
        }
        if (c.unicode() + 1 <= last.unicode()) {
            // Steps to the next character code and not to the next entry of the alphabet, which is
            // thus taken to be an unbroken run.
            result[i] = QChar(char16_t(c.unicode() + 1));
            return result;
        }
        result[i] = first;
    }
    return QString(first) + result;
}

// Takes the first name that is neither used nor reserved: with A used and B reserved it gives C,
// which then counts as used.
QString CICNameTemplet::NextLetterName()
{
    QString candidate = IncrementLetterName(QString());
    while (m_arUsedLetterNames.contains(candidate) || m_arReservedLetterNames.contains(candidate))
        candidate = IncrementLetterName(candidate);
    m_arUsedLetterNames.append(candidate);
    return candidate;
}

QString CICNameTemplet::FirstLetterNotPrefix() const
{
    QString candidate = IncrementLetterName(QString());
    // A prefix can block one candidate at most, so this many steps are enough and the loop is sure
    // to end.
    const qsizetype limit = m_arPrefixes.size() + 1;
    qsizetype increments = 0;
    bool moved = true;
    while (moved && increments < limit) {
        moved = false;
        for (qsizetype i = 0; i < m_arPrefixes.size(); ++i) {
            if (m_arPrefixCounters.at(i) > 0 && m_arPrefixes.at(i) == candidate) {
                candidate = IncrementLetterName(candidate);
                ++increments;
                moved = true;
                // The scan starts over because an earlier prefix may equal the new candidate. With
                // B and then A registered, A moves on to B, and only a second pass finds B taken
                // and goes on to C.
                break;
            }
        }
    }
    return candidate;
}

void CICNameTemplet::RegisterLetterName(const QString& name)
{
    RegisterLetter(name, &name);
}

// Names that begin with * or ^ are not recorded, and a leading + is passed over, so +AB3 records
// AB. When the whole name is letters, the caller's string is appended as it is, which shares its
// text instead of copying it.
void CICNameTemplet::RegisterLetter(QStringView name, const QString* whole)
{
    Log(Change::RegisterLetter, name);
    if (name.startsWith(u'*') || name.startsWith(u'^'))
        return;
    const QStringView from = name.startsWith(u'+') ? name.mid(1) : name;
    const qsizetype length = LetterRunLength(from);
    if (length == 0)
        return;
    if (whole != nullptr && length == whole->size())
        m_arUsedLetterNames.append(*whole);
    else
        m_arUsedLetterNames.append(from.left(length).toString());
}

void CICNameTemplet::CommitUsedLetterNames()
{
    Log(Change::Commit);
    for (const QString& name : std::as_const(m_arUsedLetterNames)) {
        // The used list may hold a name twice, as RegisterLetter does not look for duplicates; the
        // reserved list gets it once.
        if (!m_arReservedLetterNames.contains(name))
            m_arReservedLetterNames.append(name);
    }
    m_arUsedLetterNames.clear();
}

// The registered prefixes and the reserved letters stay, so new numbers continue from the highest
// registered one and not from 1.
void CICNameTemplet::ResetUsedNames()
{
    Log(Change::ResetUsed);
    m_arUsedLetterNames.clear();
    m_nLineCounter = m_nPointCounter = m_nSheetCounter = m_nSurfaceCounter = 0;
}

// Order matters, since a commit reserves only what was registered before it. The methods called
// here log in their turn, so the changes must not be this templet's own log.
void CICNameTemplet::Replay(const Changes& changes)
{
    for (const Change& change : changes.entries) {
        switch (change.kind) {
        case Change::Register: RegisterNumberedName(changes.NameOf(change)); break;
        case Change::Release: ReleaseNumbered(changes.NameOf(change)); break;
        case Change::RegisterLetter: RegisterLetter(changes.NameOf(change), nullptr); break;
        case Change::Commit: CommitUsedLetterNames(); break;
        case Change::ResetUsed: ResetUsedNames(); break;
        }
    }
}

void CICNameTemplet::Log(Change::Kind kind, QStringView name)
{
    Changes* log = m_log.changes;
    if (log == nullptr)
        return;
    // Made again, a commit just after a reset or a commit finds no used
    // names, and a reset just after a reset finds them and the counters
    // cleared: every row without names would log two changes.
    if (!log->entries.empty() && (kind == Change::Commit || kind == Change::ResetUsed)) {
        const Change::Kind last = log->entries.back().kind;
        // A reset after a commit is still logged, because it also clears the running counters.
        if (last == Change::ResetUsed || (kind == Change::Commit && last == Change::Commit))
            return;
    }
    // All names lie end to end in one string, and an entry keeps the offset and length. P1 and
    // then AB give 0 with 2, and 2 with 2. The offset must be taken before the name is appended.
    log->entries.push_back({kind, int(log->names.size()), int(name.size())});
    log->names.append(name);
}

void CICNameTemplet::Reset()
{
    m_arPrefixes.clear();
    m_arPrefixCounters.clear();
    m_arReservedLetterNames.clear();
    ResetUsedNames();
}

void CICNameTemplet::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nCurVersion;
        ar << int32_t(m_arPrefixes.size());
        for (qsizetype i = 0; i < m_arPrefixes.size(); ++i)
            ar << m_arPrefixes.at(i) << m_arPrefixCounters.at(i);
        ar << int32_t(m_arReservedLetterNames.size());
        for (const QString& name : std::as_const(m_arReservedLetterNames))
            ar << name;
        return;
    }

    // Read everything first: a broken archive leaves the lists as they were.
    uint16_t version = 0;
    ar >> version;
    // Versions 1 and 2 begin with texts that are no longer used; they are read only to reach what
    // follows.
    if (version == 1) {
        ar.ReadString();
        ar.ReadString();
    } else if (version == 2) {
        ar.ReadString();
    }
    QStringList prefixes;
    QList<int32_t> counters;
    QStringList reserved;
    // A version without a list leaves it empty here, and the empty list then replaces the one in
    // memory.
    if (version >= 2) {
        const int32_t count = kv::ReadStoredCount(ar, kMinTempletBytes + sizeof(int32_t));
        // The count fits the bytes left: room is made once.
        prefixes.reserve(count);
        counters.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            int32_t counter = 0;
            prefixes.append(ar.ReadString());
            ar >> counter;
            counters.append(counter);
        }
    }
    if (version >= 3) {
        const int32_t count = kv::ReadStoredCount(ar, kMinTempletBytes);
        reserved.reserve(count);
        for (int32_t i = 0; i < count; ++i)
            reserved.append(ar.ReadString());
    }
    // Nothing is read from the archive after this point, so the three lists change together.
    m_arPrefixes = std::move(prefixes);
    m_arPrefixCounters = std::move(counters);
    m_arReservedLetterNames = std::move(reserved);
}
