/*
 * Turns a key tree into registry text and reads such text back into a tree. Export recurses from a
 * key, writing its bracketed full path, then its values as quoted text, dword or hex list, then
 * its subkeys. Import goes line by line: a key line picks the current key, and the value lines
 * after it are stored there until the next key line. An unreadable line is counted and skipped,
 * and only the first is reported; a bad file header ends the parse at once. Whatever one side
 * writes the other must accept, so the escapes, hex wrapping and depth limit have to change
 * together.
 */
#include "platform/regstoreparts.h"

// The text form of a key tree: the hive files and the export and import
// files share it.

#include <QUtf8StringView>
#include <QtEndian>

namespace kv {

using regstore::kMaxDepth;
using regstore::SameName;
using regstore::UnitAt;

namespace {

// Written as the first line and demanded as the first line that is not blank, so changing it makes
// files written earlier unreadable.
const QString kFileHeader = QStringLiteral("Windows Registry Editor Version 5.00");

} // namespace

namespace {

// Escapes just the two characters that ParseQuoted unescapes: C:\a is written as "C:\\a". Line
// breaks are not escaped, so the text must have none.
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
    // The size is checked first because the last two bytes are indexed. Two zero bytes alone pass
    // and are written as "".
    if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0)
        return false;
    text.clear();
    // Stops short of the terminator: with 6 bytes it reads the units at 0 and 2, and the one at 4
    // is the final zero.
    for (qsizetype pos = 0; pos + 2 < d.size(); pos += 2) {
        const char16_t u = UnitAt(d, pos);
        if (u == 0 || u == u'\r' || u == u'\n')
            return false;
        text.append(QChar(u));
    }
    // A lone surrogate cannot be written as UTF-8, so such text goes out as hex.
    return text.isValidUtf16();
}

// The line comes in by value with the name and the hex prefix already in it, so a long name
// shortens the first row.
void AppendHexData(QString& out, QString line, const QByteArray& d)
{
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < d.size(); ++i) {
        const uchar b = uchar(d[i]);
        line += QLatin1Char(digits[b >> 4]);
        line += QLatin1Char(digits[b & 0xF]);
        if (i + 1 < d.size()) {
            line += QLatin1Char(',');
            // A row breaks only after a comma with another byte to come, so the last row never
            // ends in a backslash. A continuation row takes 25 bytes: 2 spaces and 25 times 3
            // characters make 77.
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
    // The path is not escaped. A ']' inside a name does no harm, as the reader strips only the
    // last one, but a backslash would be read as another level.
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
            // The bytes are little-endian but the text shows the number: 0A 00 00 00 becomes
            // dword:0000000a. A RegDword of any other size takes the hex branch, which keeps its
            // bytes.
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
    // The starting key has depth 0, so keys down to kMaxDepth levels below it are written, the
    // same limit Header accepts.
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
            // A backslash needs a partner on the same line; without one the text is refused.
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

// Returns -1 for anything but the ASCII hex digits, in either case.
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

// Leaves out alone on failure. No overflow check is made: maxDigits must stay at 8 or less, or the
// shift drops the upper digits.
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

// An empty list is a valid empty value, but an empty item is not, so 01,,02 and a trailing comma
// fail. Spaces around items are ignored and one digit is enough for a byte.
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

// Serves for one text only, since Parse does not reset the error count or the current key.
class TextParser
{
public:
    TextParser(const QString& keyPath, RegKey& root) : m_root(root)
    {
        // Empty parts are dropped here but not in key lines, so a keyPath with a leading backslash
        // still matches lines without one.
        m_rootParts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    }

    // False means at least one line was bad; the tree still holds the lines that could be read.
    // Text with nothing but blank lines gives true and an empty tree.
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
                // If the lost line was a key line, the values below it must not land in the key
                // before it.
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
    // Stripping white space at the end also removes the CR of CRLF files. Spaces inside quoted
    // text are kept, as the closing quote stands after them.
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
        // For a hex value spread over several rows, m_i is at the last row read, and that row's
        // number is reported.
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
        // The size check also keeps parts[k] below within range. With two root parts, a line of
        // four parts names a key two levels under the root.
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
        // All names are checked before Create runs, so a bad one leaves no half-made path.
        for (const QString& part : rest) {
            if (!IsValidRegKeyName(part)) {
                Bad("invalid key name");
                return;
            }
        }
        // A key listed twice is found again and its values are merged. An empty rest gives the
        // root itself.
        m_key = m_root.Create(rest);
    }

    void Value(const QString& line)
    {
        qsizetype pos = 0;
        QString name;
        // The @ sign leaves the name empty, which is how ExportKey writes the unnamed value.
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
            // A copy of pos runs to the closing quote, which must be the last character of the
            // line.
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
                // For hex(2): the rest is (2): with close at 2, so one digit is parsed. Empty
                // parentheses fail because a number needs a digit.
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
        // Parse calls this only with a key set. If a name comes twice, the later line wins.
        m_key->SetValue(name, value);
    }

    RegKey& m_root;
    QStringList m_rootParts;
    QList<QByteArray> m_lines;
    // Index of the line being read, moved on by both Parse and Value.
    qsizetype m_i = 0;
    // Points into m_root's tree; null before the first key line and after a bad one.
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

// Builds a new tree and moves it into root even when the result is false, so root's old content is
// lost and a partly read tree may take its place. Callers that want all or nothing must pass a
// spare root.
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

} // namespace kv
