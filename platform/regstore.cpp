#include "platform/regstore.h"

// Where the hives live:
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/kroveta/HKEY_CURRENT_USER.reg
//                       (XDG_CONFIG_HOME defaults to ~/.config)
//   HKEY_LOCAL_MACHINE  $KROVETA_MACHINE_DIR/HKEY_LOCAL_MACHINE.reg, where the
//                       folder defaults to /etc/kroveta when it exists and to
//                       $XDG_DATA_HOME/kroveta/machine otherwise
//                       (XDG_DATA_HOME defaults to ~/.local/share)
// Next to each hive file is its lock file ("HKEY_CURRENT_USER.lock").

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUtf8StringView>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

const QString kFileHeader = QStringLiteral("Windows Registry Editor Version 5.00");

// Deeper trees are refused so that reading, writing and freeing a hostile
// file cannot exhaust the stack.
constexpr int kMaxDepth = 512;
constexpr int kMaxKeyNameLength = 255;
constexpr int kMaxValueNameLength = 16383;
constexpr qint64 kMaxHiveFileSize = 64 * 1024 * 1024;
constexpr int kLockTimeoutMs = 10000;

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QByteArray Utf16Bytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2 + 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    out.append(2, '\0');
    return out;
}

char16_t UnitAt(const QByteArray& data, qsizetype pos)
{
    return char16_t(uchar(data[pos]) | (uchar(data[pos + 1]) << 8));
}

// The units from pos up to a zero unit or the end of the data (an odd last
// byte is not a unit); pos ends after the zero. False when no unit is left.
bool NextText(const QByteArray& data, qsizetype& pos, QString& text)
{
    text.clear();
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

bool IsValidRegKeyName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxKeyNameLength || !name.isValidUtf16())
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7F)
            return false;
    return true;
}

bool IsValidRegValueName(const QString& name)
{
    if (name.size() > kMaxValueNameLength || !name.isValidUtf16())
        return false;
    for (QChar c : name)
        if (c.unicode() == 0 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

bool SplitRegPath(const QString& path, QStringList& parts)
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
    if (split.size() > kMaxDepth)
        return false;
    for (const QString& part : split)
        if (!IsValidRegKeyName(part))
            return false;
    parts = std::move(split);
    return true;
}

// ---- text form ------------------------------------------------------------

namespace {

void AppendQuoted(QString& line, const QString& text)
{
    line += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            line += QLatin1Char('\\');
        line += c;
    }
    line += QLatin1Char('"');
}

// A REG_SZ goes into quotes only when the quotes give back the very same
// bytes: one text without zero, CR or LF, and its terminator.
bool QuotableText(const RegValue& v, QString& text)
{
    if (v.type != RegSz)
        return false;
    const QByteArray& d = v.data;
    if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0)
        return false;
    text.clear();
    for (qsizetype pos = 0; pos + 2 < d.size(); pos += 2) {
        const char16_t u = UnitAt(d, pos);
        if (u == 0 || u == u'\r' || u == u'\n')
            return false;
        text.append(QChar(u));
    }
    return text.isValidUtf16();
}

void AppendHexData(QString& out, QString line, const QByteArray& d)
{
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < d.size(); ++i) {
        const uchar b = uchar(d[i]);
        line += QLatin1Char(digits[b >> 4]);
        line += QLatin1Char(digits[b & 0xF]);
        if (i + 1 < d.size()) {
            line += QLatin1Char(',');
            if (line.size() >= 77) {
                out += line;
                out += QLatin1String("\\\n");
                line = QStringLiteral("  ");
            }
        }
    }
    out += line;
    out += QLatin1Char('\n');
}

void ExportKey(QString& out, const RegKey& key, const QString& fullPath, int depth)
{
    out += QLatin1Char('[') + fullPath + QLatin1String("]\n");
    for (const auto& [name, v] : key.values) {
        QString line;
        if (name.isEmpty())
            line = QStringLiteral("@");
        else
            AppendQuoted(line, name);
        line += QLatin1Char('=');
        QString text;
        if (QuotableText(v, text)) {
            AppendQuoted(line, text);
            out += line + QLatin1Char('\n');
        } else if (v.type == RegDword && v.data.size() == 4) {
            out += line + QStringLiteral("dword:%1\n").arg(qFromLittleEndian<uint32_t>(v.data.constData()), 8, 16, QLatin1Char('0'));
        } else {
            if (v.type == RegBinary)
                line += QLatin1String("hex:");
            else
                line += QStringLiteral("hex(%1):").arg(v.type, 0, 16);
            AppendHexData(out, line, v.data);
        }
    }
    out += QLatin1Char('\n');
    if (depth >= kMaxDepth)
        return;
    for (const auto& sub : key.subkeys)
        ExportKey(out, *sub, fullPath + QLatin1Char('\\') + sub->name, depth + 1);
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the
// closing quote. Only \\ and \" are escapes.
bool ParseQuoted(const QString& line, qsizetype& pos, QString& text)
{
    text.clear();
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c == QLatin1Char('\\')) {
            if (pos + 1 >= line.size())
                return false;
            const QChar n = line[pos + 1];
            if (n != QLatin1Char('\\') && n != QLatin1Char('"'))
                return false;
            text += n;
            pos += 2;
            continue;
        }
        text += c;
        ++pos;
    }
    return false;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool ParseHexNumber(QStringView s, int maxDigits, uint32_t& out)
{
    if (s.isEmpty() || s.size() > maxDigits)
        return false;
    uint32_t n = 0;
    for (QChar c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        n = (n << 4) | uint32_t(d);
    }
    out = n;
    return true;
}

bool ParseHexBytes(const QString& list, QByteArray& out)
{
    out.clear();
    const QString trimmed = list.trimmed();
    if (trimmed.isEmpty())
        return true;
    const QStringList items = trimmed.split(QLatin1Char(','));
    out.reserve(items.size());
    for (const QString& item : items) {
        uint32_t b = 0;
        if (!ParseHexNumber(QStringView(item).trimmed(), 2, b))
            return false;
        out.append(char(b));
    }
    return true;
}

class TextParser
{
public:
    TextParser(const QString& keyPath, RegKey& root) : m_root(root)
    {
        m_rootParts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    }

    bool Parse(const QByteArray& text, QString* error)
    {
        m_lines = text.split('\n');
        bool seenHeader = false;
        for (m_i = 0; m_i < m_lines.size(); ++m_i) {
            bool valid = true;
            const QString line = Line(m_i, valid);
            if (!valid) {
                // Its bytes would come back as replacement characters.
                Bad("text is not UTF-8");
                if (!seenHeader)
                    break;
                if (line.startsWith(QLatin1Char('[')))
                    m_key = nullptr;
                continue;
            }
            if (line.isEmpty())
                continue;
            if (!seenHeader) {
                if (line.trimmed() != kFileHeader) {
                    Bad("not a registry file");
                    break;   // nothing of an unknown file is trusted
                }
                seenHeader = true;
                continue;
            }
            if (line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('[')))
                Header(line);
            else if (!m_key)
                Bad("value outside a readable key");
            else
                Value(line.trimmed());
        }
        if (error)
            *error = m_firstError;
        return m_bad == 0;
    }

private:
    QString Line(qsizetype i, bool& valid) const
    {
        valid = QUtf8StringView(m_lines[i]).isValidUtf8();
        QString line = QString::fromUtf8(m_lines[i]);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        return line;
    }

    void Bad(const char* why)
    {
        if (m_bad++ == 0)
            m_firstError = QStringLiteral("line %1: %2").arg(m_i + 1).arg(QLatin1String(why));
    }

    void Header(const QString& line)
    {
        m_key = nullptr;   // values after a bad header belong to no key
        if (line.size() < 2 || !line.endsWith(QLatin1Char(']'))) {
            Bad("unreadable key line");
            return;
        }
        const QStringList parts = line.mid(1, line.size() - 2).split(QLatin1Char('\\'));
        if (parts.size() < m_rootParts.size() || parts.size() - m_rootParts.size() > kMaxDepth) {
            Bad("key outside the hive");
            return;
        }
        for (qsizetype k = 0; k < m_rootParts.size(); ++k) {
            if (!SameName(parts[k], m_rootParts[k])) {
                Bad("key outside the hive");
                return;
            }
        }
        const QStringList rest = parts.mid(m_rootParts.size());
        for (const QString& part : rest) {
            if (!IsValidRegKeyName(part)) {
                Bad("invalid key name");
                return;
            }
        }
        m_key = m_root.Create(rest);
    }

    void Value(const QString& line)
    {
        qsizetype pos = 0;
        QString name;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!ParseQuoted(line, pos, name)) {
            Bad("unreadable value name");
            return;
        }
        if (pos >= line.size() || line[pos] != QLatin1Char('=')) {
            Bad("missing '=' after the value name");
            return;
        }
        ++pos;
        if (!IsValidRegValueName(name)) {
            Bad("invalid value name");
            return;
        }
        const QStringView data = QStringView(line).mid(pos);
        RegValue value;
        if (data.startsWith(QLatin1Char('"'))) {
            QString text;
            qsizetype p = pos;
            if (!ParseQuoted(line, p, text) || p != line.size()) {
                Bad("unreadable text value");
                return;
            }
            value = RegValue::FromString(text);
        } else if (data.startsWith(QLatin1String("dword:"))) {
            uint32_t n = 0;
            if (!ParseHexNumber(data.mid(6), 8, n)) {
                Bad("unreadable dword value");
                return;
            }
            value = RegValue::FromDword(n);
        } else if (data.startsWith(QLatin1String("hex"))) {
            QStringView rest = data.mid(3);
            uint32_t type = RegBinary;
            if (rest.startsWith(QLatin1Char('('))) {
                const qsizetype close = rest.indexOf(QLatin1Char(')'));
                if (close < 0 || !ParseHexNumber(rest.mid(1, close - 1), 8, type)) {
                    Bad("unreadable value type");
                    return;
                }
                rest = rest.mid(close + 1);
            }
            if (!rest.startsWith(QLatin1Char(':'))) {
                Bad("unreadable hex value");
                return;
            }
            QString list = rest.mid(1).toString();
            while (list.endsWith(QLatin1Char('\\')) && m_i + 1 < m_lines.size()) {
                list.chop(1);
                ++m_i;
                bool valid = true;
                list += Line(m_i, valid).trimmed();
                if (!valid) {
                    Bad("text is not UTF-8");
                    return;
                }
            }
            value.type = type;
            if (!ParseHexBytes(list, value.data)) {
                Bad("unreadable hex value");
                return;
            }
        } else {
            Bad("unreadable value");
            return;
        }
        m_key->SetValue(name, value);
    }

    RegKey& m_root;
    QStringList m_rootParts;
    QList<QByteArray> m_lines;
    qsizetype m_i = 0;
    RegKey* m_key = nullptr;
    int m_bad = 0;
    QString m_firstError;
};

} // namespace

QByteArray RegExportText(const RegKey& key, const QString& keyPath)
{
    QString out = kFileHeader + QLatin1String("\n\n");
    ExportKey(out, key, keyPath, 0);
    return out.toUtf8();
}

bool RegImportText(const QByteArray& text, const QString& keyPath, RegKey& root, QString* error)
{
    RegKey fresh;
    fresh.name = keyPath.section(QLatin1Char('\\'), -1);
    QByteArray bytes = text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    TextParser parser(keyPath, fresh);
    const bool ok = parser.Parse(bytes, error);
    root = std::move(fresh);
    return ok;
}

// ---- the hive files -------------------------------------------------------

namespace {

struct Hive
{
    QString overrideFile;
    QString file;             // the file the tree below was read from
    bool loaded = false;      // tree and signature belong to file
    bool exists = false;
    // The file last read is held open: while it is, its inode number cannot
    // pass to a new file, so device and inode tell a rewrite reliably.
    int fd = -1;
    struct stat sig {};
    RegKey root;
    RegStatus status = RegStatus::Ok;
    QString message;
    QString logged;           // the last failure logged, so that retries do not flood the log

    ~Hive() { Forget(); }

    void Forget()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        loaded = false;
        exists = false;
        root = RegKey();
        status = RegStatus::Ok;
        message.clear();
    }
};

QMutex g_mutex;

Hive& HiveOf(RegHive which)
{
    static Hive hives[2];
    return hives[which == RegHive::CurrentUser ? 0 : 1];
}

QString EnvFolder(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(v) ? v : fallback;
}

QString DefaultFile(RegHive which)
{
    const QString home = QDir::homePath();
    if (which == RegHive::CurrentUser)
        return EnvFolder("XDG_CONFIG_HOME", home + QLatin1String("/.config"))
            + QLatin1String("/kroveta/HKEY_CURRENT_USER.reg");
    QString dir = qEnvironmentVariable("KROVETA_MACHINE_DIR");
    if (dir.isEmpty()) {
        if (QFileInfo(QStringLiteral("/etc/kroveta")).isDir())
            dir = QStringLiteral("/etc/kroveta");
        else
            dir = EnvFolder("XDG_DATA_HOME", home + QLatin1String("/.local/share"))
                + QLatin1String("/kroveta/machine");
    }
    return dir + QLatin1String("/HKEY_LOCAL_MACHINE.reg");
}

QString CurrentFile(const Hive& h, RegHive which)
{
    return h.overrideFile.isEmpty() ? DefaultFile(which) : h.overrideFile;
}

QString LockFile(const QString& file)
{
    if (file.endsWith(QLatin1String(".reg")))
        return file.left(file.size() - 4) + QLatin1String(".lock");
    return file + QLatin1String(".lock");
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The hive could not be read: empty, writes refused, read again next time.
void Fail(Hive& h, const QString& message)
{
    h.Forget();
    h.status = RegStatus::IoError;
    h.message = message;
    if (h.logged != message) {
        h.logged = message;
        qWarning("registry: cannot read %s", qPrintable(message));
    }
}

// Brings the tree up to the hive file as it stands now.
void Refresh(Hive& h, RegHive which)
{
    const QString file = CurrentFile(h, which);
    if (file != h.file) {
        h.Forget();
        h.file = file;
    }
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) {
            if (!(h.loaded && !h.exists)) {
                h.Forget();
                h.loaded = true;
            }
            return;
        }
        Fail(h, file + QLatin1String(": ") + ErrnoText(err));
        return;
    }
    if (h.loaded && h.exists && SameFile(st, h.sig))
        return;

    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail(h, file + QLatin1String(": ") + ErrnoText(errno));
        return;
    }
    struct stat fst {};
    if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode) || fst.st_size > kMaxHiveFileSize) {
        ::close(fd);
        Fail(h, file + QLatin1String(": not a hive file"));
        return;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(fst.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            Fail(h, file + QLatin1String(": ") + ErrnoText(err));
            return;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > kMaxHiveFileSize)
            break;
    }

    RegKey fresh;
    QString error;
    const bool ok = bytes.size() <= kMaxHiveFileSize
        && RegImportText(bytes, RegStore::RootName(which), fresh, &error);
    if (error.isEmpty() && !ok)
        error = QStringLiteral("file too large");
    h.Forget();
    h.fd = fd;
    h.sig = fst;
    h.loaded = true;
    h.exists = true;
    h.root = std::move(fresh);
    h.logged.clear();
    if (!ok) {
        // Only positions go to the log: a line may hold a password.
        h.status = RegStatus::Corrupt;
        h.message = file + QLatin1String(": ") + error;
        qWarning("registry: %s; changes to this hive are refused until the file is repaired",
                 qPrintable(h.message));
    }
}

bool MakeFolders(const QString& dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        ::mkdir(QFile::encodeName(path).constData(), 0700);   // existing folders just fail
    }
    return QFileInfo(clean).isDir();
}

// The hive's lock file, held from before the hive is re-read until its
// replacement is in place; closing the descriptor releases it.
class HiveLock
{
public:
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Acquire(const QString& path, QString& why)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            why = path + QLatin1String(": ") + ErrnoText(errno);
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                why = path + QLatin1String(": ") + ErrnoText(errno);
                return false;
            }
            if (waited.elapsed() > kLockTimeoutMs) {
                why = path + QLatin1String(": held by another program");
                return false;
            }
            QThread::usleep(500);
        }
        return true;
    }

private:
    int m_fd = -1;
};

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Writes the tree to a new file next to the hive and renames it over the
// hive; on failure the old file stays as it was.
bool WriteHive(Hive& h, RegHive which, QString& why)
{
    const QByteArray text = RegExportText(h.root, RegStore::RootName(which));
    const QByteArray target = QFile::encodeName(h.file);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = h.file + QLatin1String(": ") + ErrnoText(errno);
        return false;
    }
    if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, text) || ::fsync(fd) != 0
        || ::rename(temp.constData(), target.constData()) != 0) {
        why = h.file + QLatin1String(": ") + ErrnoText(errno);
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    }
    const QByteArray dir = QFile::encodeName(QFileInfo(h.file).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    struct stat st {};
    ::fstat(fd, &st);
    if (h.fd >= 0)
        ::close(h.fd);
    h.fd = fd;
    h.sig = st;
    h.loaded = true;
    h.exists = true;
    return true;
}

// One change: lock, re-read, apply, write, unlock. fn(root, changed)
// returns the status and sets changed when the tree must be written.
template <class Fn>
RegStatus Modify(RegHive which, Fn&& fn)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    const QString file = CurrentFile(h, which);
    QString why;
    HiveLock lock;
    if (!MakeFolders(QFileInfo(file).absolutePath())) {
        qWarning("registry: cannot create the folder of %s", qPrintable(file));
        return RegStatus::IoError;
    }
    if (!lock.Acquire(LockFile(file), why)) {
        qWarning("registry: cannot lock %s", qPrintable(why));
        return RegStatus::IoError;
    }
    Refresh(h, which);
    if (h.status != RegStatus::Ok)
        return h.status;
    bool changed = false;
    const RegStatus status = fn(h.root, changed);
    if (status != RegStatus::Ok || !changed)
        return status;
    if (!WriteHive(h, which, why)) {
        h.Forget();   // the tree no longer matches the file: read it again
        qWarning("registry: cannot write %s", qPrintable(why));
        return RegStatus::IoError;
    }
    return RegStatus::Ok;
}

template <class Fn>
RegStatus Read(RegHive which, Fn&& fn)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(which);
    Refresh(h, which);
    if (h.status == RegStatus::IoError)
        return h.status;
    return fn(static_cast<const RegKey&>(h.root));
}

template <class Fn>
RegStatus ReadKey(RegHive which, const QString& path, Fn&& fn)
{
    QStringList parts;
    if (!SplitRegPath(path, parts))
        return RegStatus::BadName;
    return Read(which, [&](const RegKey& root) {
        const RegKey* key = root.Find(parts);
        return key ? fn(*key) : RegStatus::NotFound;
    });
}

} // namespace

QString RegStore::RootName(RegHive hive)
{
    return hive == RegHive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                        : QStringLiteral("HKEY_LOCAL_MACHINE");
}

QString RegStore::HiveFile(RegHive hive)
{
    QMutexLocker guard(&g_mutex);
    return CurrentFile(HiveOf(hive), hive);
}

void RegStore::SetHiveFile(RegHive hive, const QString& file)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(hive);
    h.Forget();
    h.file.clear();
    h.overrideFile = file;
}

RegStatus RegStore::HiveStatus(RegHive hive, QString* message)
{
    QMutexLocker guard(&g_mutex);
    Hive& h = HiveOf(hive);
    Refresh(h, hive);
    if (message)
        *message = h.message;
    return h.status;
}

bool RegStore::KeyExists(RegHive hive, const QString& path)
{
    return ReadKey(hive, path, [](const RegKey&) { return RegStatus::Ok; }) == RegStatus::Ok;
}

RegStatus RegStore::CreateKey(RegHive hive, const QString& path)
{
    QStringList parts;
    if (!SplitRegPath(path, parts))
        return RegStatus::BadName;
    return Modify(hive, [&](RegKey& root, bool& changed) {
        changed = !root.Find(parts);
        root.Create(parts);
        return RegStatus::Ok;
    });
}

RegStatus RegStore::QueryKeyInfo(RegHive hive, const QString& path, RegKeyInfo& info)
{
    return ReadKey(hive, path, [&](const RegKey& key) {
        info = RegKeyInfo();
        info.subkeys = int(key.subkeys.size());
        info.values = int(key.values.size());
        for (const auto& k : key.subkeys)
            info.maxSubkeyNameLength = std::max(info.maxSubkeyNameLength, int(k->name.size()));
        for (const auto& [name, v] : key.values) {
            info.maxValueNameLength = std::max(info.maxValueNameLength, int(name.size()));
            info.maxValueSize = std::max(info.maxValueSize, int(v.data.size()));
        }
        return RegStatus::Ok;
    });
}

RegStatus RegStore::EnumKey(RegHive hive, const QString& path, int index, QString& name)
{
    return ReadKey(hive, path, [&](const RegKey& key) {
        if (index < 0 || size_t(index) >= key.subkeys.size())
            return RegStatus::NotFound;
        name = key.subkeys[size_t(index)]->name;
        return RegStatus::Ok;
    });
}

RegStatus RegStore::EnumValue(RegHive hive, const QString& path, int index, QString& name, RegValue& value)
{
    return ReadKey(hive, path, [&](const RegKey& key) {
        if (index < 0 || size_t(index) >= key.values.size())
            return RegStatus::NotFound;
        name = key.values[size_t(index)].first;
        value = key.values[size_t(index)].second;
        return RegStatus::Ok;
    });
}

RegStatus RegStore::SubkeyNames(RegHive hive, const QString& path, QStringList& names)
{
    return ReadKey(hive, path, [&](const RegKey& key) {
        names.clear();
        for (const auto& k : key.subkeys)
            names.append(k->name);
        return RegStatus::Ok;
    });
}

RegStatus RegStore::ValueNames(RegHive hive, const QString& path, QStringList& names)
{
    return ReadKey(hive, path, [&](const RegKey& key) {
        names.clear();
        for (const auto& [name, v] : key.values)
            names.append(name);
        return RegStatus::Ok;
    });
}

RegStatus RegStore::QueryValue(RegHive hive, const QString& path, const QString& name, RegValue& value)
{
    return ReadKey(hive, path, [&](const RegKey& key) {
        const int i = key.FindValue(name);
        if (i < 0)
            return RegStatus::NotFound;
        value = key.values[size_t(i)].second;
        return RegStatus::Ok;
    });
}

RegStatus RegStore::SetValue(RegHive hive, const QString& path, const QString& name, const RegValue& value)
{
    QStringList parts;
    if (!SplitRegPath(path, parts) || !IsValidRegValueName(name))
        return RegStatus::BadName;
    return Modify(hive, [&](RegKey& root, bool& changed) {
        RegKey* key = root.Find(parts);
        if (!key) {
            key = root.Create(parts);
            changed = true;
        }
        if (key->SetValue(name, value))
            changed = true;
        return RegStatus::Ok;
    });
}

RegStatus RegStore::DeleteValue(RegHive hive, const QString& path, const QString& name)
{
    QStringList parts;
    if (!SplitRegPath(path, parts))
        return RegStatus::BadName;
    return Modify(hive, [&](RegKey& root, bool& changed) {
        RegKey* key = root.Find(parts);
        const int i = key ? key->FindValue(name) : -1;
        if (i < 0)
            return RegStatus::NotFound;
        key->values.erase(key->values.begin() + i);
        changed = true;
        return RegStatus::Ok;
    });
}

namespace {

RegStatus RemoveKey(RegHive hive, const QString& path, bool withSubkeys)
{
    QStringList parts;
    if (!SplitRegPath(path, parts) || parts.isEmpty())
        return RegStatus::BadName;
    const QString last = parts.takeLast();
    return Modify(hive, [&](RegKey& root, bool& changed) {
        RegKey* parent = root.Find(parts);
        if (!parent)
            return RegStatus::NotFound;
        for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it) {
            if (!SameName((*it)->name, last))
                continue;
            if (!withSubkeys && !(*it)->subkeys.empty())
                return RegStatus::HasSubkeys;
            parent->subkeys.erase(it);
            changed = true;
            return RegStatus::Ok;
        }
        return RegStatus::NotFound;
    });
}

} // namespace

RegStatus RegStore::DeleteKey(RegHive hive, const QString& path)
{
    return RemoveKey(hive, path, false);
}

RegStatus RegStore::DeleteTree(RegHive hive, const QString& path)
{
    return RemoveKey(hive, path, true);
}

namespace {

template <class T>
RegStatus ReadTyped(RegHive hive, const QString& path, const QString& name, T& out,
                    bool (RegValue::*get)(T&) const)
{
    RegValue v;
    const RegStatus status = RegStore::QueryValue(hive, path, name, v);
    if (status != RegStatus::Ok)
        return status;
    return (v.*get)(out) ? RegStatus::Ok : RegStatus::WrongType;
}

} // namespace

RegStatus RegStore::ReadDword(RegHive hive, const QString& path, const QString& name, uint32_t& out)
{
    return ReadTyped(hive, path, name, out, &RegValue::ToDword);
}

RegStatus RegStore::ReadString(RegHive hive, const QString& path, const QString& name, QString& out)
{
    return ReadTyped(hive, path, name, out, &RegValue::ToString);
}

RegStatus RegStore::ReadMultiString(RegHive hive, const QString& path, const QString& name, QStringList& out)
{
    return ReadTyped(hive, path, name, out, &RegValue::ToMultiString);
}

RegStatus RegStore::WriteDword(RegHive hive, const QString& path, const QString& name, uint32_t number)
{
    return SetValue(hive, path, name, RegValue::FromDword(number));
}

RegStatus RegStore::WriteString(RegHive hive, const QString& path, const QString& name, const QString& text)
{
    return SetValue(hive, path, name, RegValue::FromString(text));
}

RegStatus RegStore::WriteMultiString(RegHive hive, const QString& path, const QString& name, const QStringList& list)
{
    return SetValue(hive, path, name, RegValue::FromMultiString(list));
}

} // namespace kv
