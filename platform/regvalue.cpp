/*
 * Converts between typed values and their raw bytes, searches and extends key trees, and checks
 * names and paths. Text is kept as UTF-16LE with a zero unit at its end; the readers also accept
 * data without that zero. Lookups run through the lists in order and ignore case. Create and
 * SetValue take names as given, so callers must run the name checks or SplitRegPath first.
 */
#include "platform/regstoreparts.h"

// Value encoding: typed values and their bytes, keys and the checks of key
// and value names and paths.

#include <QtEndian>

namespace kv {

using regstore::SameName;
using regstore::UnitAt;

namespace {

// Both limits count UTF-16 units, so a character outside the basic plane counts as two.
constexpr int kMaxKeyNameLength = 255;
constexpr int kMaxValueNameLength = 16383;

// The buffer starts uninitialized, so the terminator must be set by hand. "Ab" gives 6 bytes: 41
// 00 62 00 00 00.
QByteArray Utf16Bytes(const QString& text)
{
    QByteArray out(text.size() * 2 + 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), out.data());
    out[out.size() - 2] = '\0';
    out[out.size() - 1] = '\0';
    return out;
}

// The units from pos up to a zero unit or the end of the data (an odd last
// byte is not a unit); pos ends after the zero. False when no unit is left.
bool NextText(const QByteArray& data, qsizetype& pos, QString& text)
{
    text.clear();
    // True with an empty text means a zero unit was read, while false means the data is used up.
    if (pos + 1 >= data.size())
        return false;
    while (pos + 1 < data.size()) {
        const char16_t u = UnitAt(data, pos);
        pos += 2;
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return true;
}

} // namespace

const char* RegStatusText(RegStatus status)
{
    switch (status) {
    case RegStatus::Ok: return "ok";
    case RegStatus::NotFound: return "not found";
    case RegStatus::WrongType: return "value of another type";
    case RegStatus::HasSubkeys: return "key has subkeys";
    case RegStatus::BadName: return "invalid key or value name";
    case RegStatus::Corrupt: return "hive file is corrupt";
    case RegStatus::IoError: return "hive file cannot be read or written";
    }
    return "unknown";
}

bool IsSecretRegValueName(const QString& valueName)
{
    // Value names compare without case, as the registry does; "PasswordPath"
    // (a folder) and "CanSetPasswordForFile" (a flag) are no secrets.
    return valueName.endsWith(QLatin1String("Password"), Qt::CaseInsensitive);
}

// ---- values ---------------------------------------------------------------

RegValue RegValue::FromDword(uint32_t number)
{
    RegValue v{RegDword, QByteArray(4, '\0')};
    qToLittleEndian(number, v.data.data());
    return v;
}

// Same number, other byte order: 0x12345678 is stored as 12 34 56 78 here and as 78 56 34 12 by
// FromDword.
RegValue RegValue::FromDwordBigEndian(uint32_t number)
{
    RegValue v{RegDwordBigEndian, QByteArray(4, '\0')};
    qToBigEndian(number, v.data.data());
    return v;
}

RegValue RegValue::FromString(const QString& text, bool expandable)
{
    return RegValue{expandable ? RegExpandSz : RegSz, Utf16Bytes(text)};
}

RegValue RegValue::FromLink(const QString& target)
{
    return RegValue{RegLink, Utf16Bytes(target)};
}

// Each text has its own zero and one more ends the list: "a" and "b" take 4 + 4 + 2 = 10 bytes. An
// empty list becomes two zero units. An empty entry reads as the end, so ToMultiString returns
// nothing after it.
RegValue RegValue::FromMultiString(const QStringList& list)
{
    RegValue v;
    v.type = RegMultiSz;
    for (const QString& s : list)
        v.data += Utf16Bytes(s);
    v.data.append(2, '\0');
    if (list.isEmpty())
        v.data.append(2, '\0');
    return v;
}

RegValue RegValue::FromBinary(const QByteArray& bytes)
{
    return RegValue{RegBinary, bytes};
}

// Needs exactly four bytes and one of the two dword types; otherwise out stays as it was.
bool RegValue::ToDword(uint32_t& out) const
{
    if (data.size() != 4)
        return false;
    if (type == RegDword)
        out = qFromLittleEndian<uint32_t>(data.constData());
    else if (type == RegDwordBigEndian)
        out = qFromBigEndian<uint32_t>(data.constData());
    else
        return false;
    return true;
}

// False means only that the type is wrong. Data without a whole unit reads as empty text, and
// anything after the first zero is ignored.
bool RegValue::ToString(QString& out) const
{
    if (type != RegSz && type != RegExpandSz && type != RegLink)
        return false;
    qsizetype pos = 0;
    if (!NextText(data, pos, out))
        out.clear();
    return true;
}

bool RegValue::ToMultiString(QStringList& out) const
{
    if (type != RegMultiSz)
        return false;
    out.clear();
    qsizetype pos = 0;
    QString s;
    // Ends at the empty text that closes the list, or at the end of the data if that is missing.
    while (NextText(data, pos, s) && !s.isEmpty())
        out.append(s);
    return true;
}

// ---- keys -----------------------------------------------------------------

RegKey* RegKey::FindSubkey(const QString& subkeyName) const
{
    for (const auto& k : subkeys)
        if (SameName(k->name, subkeyName))
            return k.get();
    return nullptr;
}

int RegKey::FindValue(const QString& valueName) const
{
    for (size_t i = 0; i < values.size(); ++i)
        if (SameName(values[i].first, valueName))
            return int(i);
    return -1;
}

// An empty path gives this key. The pointer is writable although the method is const, so code that
// only reads must not change the tree through it.
RegKey* RegKey::Find(const QStringList& path) const
{
    const RegKey* key = this;
    for (const QString& part : path) {
        key = key->FindSubkey(part);
        if (!key)
            return nullptr;
    }
    return const_cast<RegKey*>(key);
}

// Adds only the levels that are missing and keeps the spelling of those found. Each key is its own
// heap object, so the returned pointer stays good when siblings are added later.
RegKey* RegKey::Create(const QStringList& path)
{
    RegKey* key = this;
    for (const QString& part : path) {
        RegKey* sub = key->FindSubkey(part);
        if (!sub) {
            key->subkeys.push_back(std::make_unique<RegKey>());
            sub = key->subkeys.back().get();
            sub->name = part;
        }
        key = sub;
    }
    return key;
}

// Returns whether anything changed, so setting an equal value again counts as no change.
bool RegKey::SetValue(const QString& valueName, const RegValue& value)
{
    const int i = FindValue(valueName);
    if (i < 0) {
        values.emplace_back(valueName, value);
        return true;
    }
    if (values[size_t(i)].second == value)
        return false;
    values[size_t(i)].second = value;   // the name keeps its first spelling
    return true;
}

// A backslash would split the name in a path, and a line break would split its key line in the
// text form.
bool IsValidRegKeyName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxKeyNameLength || !name.isValidUtf16())
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7F)
            return false;
    return true;
}

// Unlike a key name it may be empty, which is the unnamed value, and may hold backslashes, since
// the text form escapes them.
bool IsValidRegValueName(const QString& name)
{
    if (name.size() > kMaxValueNameLength || !name.isValidUtf16())
        return false;
    for (QChar c : name)
        if (c.unicode() == 0 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

static bool SplitRegPathUncached(const QString& path, QStringList& parts)
{
    parts.clear();
    qsizetype b = 0, e = path.size();
    while (b < e && path[b] == QLatin1Char('\\'))
        ++b;
    while (e > b && path[e - 1] == QLatin1Char('\\'))
        --e;
    if (b == e)
        return true;
    QStringList split = path.mid(b, e - b).split(QLatin1Char('\\'));
    if (split.size() > regstore::kMaxDepth)
        return false;
    for (const QString& part : split)
        if (!IsValidRegKeyName(part))
            return false;
    parts = std::move(split);
    return true;
}

bool SplitRegPath(const QString& path, QStringList& parts)
{
    // A program asks for the same few keys again and again (the open-file
    // list at every open): the last path split is remembered per thread.
    thread_local QString lastPath;
    thread_local QStringList lastParts;
    // A null lastPath means nothing is remembered yet. The comparison is exact, so another
    // spelling is split again and keeps its own case.
    if (!lastPath.isNull() && path == lastPath) {
        parts = lastParts;
        return true;
    }
    if (!SplitRegPathUncached(path, parts))
        return false;
    // Reached only after a good split; a refused path is checked anew each time and leaves the
    // remembered one in place.
    lastPath = path;
    lastParts = parts;
    return true;
}

} // namespace kv
