#include "platform/regexport.h"

#include "platform/codepage.h"
#include "platform/textfiles.h"

namespace kv {

namespace {

// Deeper trees than the store accepts cannot exist; this only guards the
// recursion against a hand-made tree.
constexpr int kMaxDepth = 512;

// The UTF-16LE units of a stored text as they are.
QString Units(const QByteArray& data)
{
    return FromUtf16Le(data.constData(), data.size());
}

// An expandable string or a link as a plain text line, as support reads
// them; false for a text that quotes cannot carry (a zero, CR or LF).
bool AsPlainText(const RegValue& v, RegValue& plain)
{
    if ((v.type != RegExpandSz && v.type != RegLink) || v.data.size() % 2 != 0)
        return false;
    QString text = Units(v.data);
    if (text.endsWith(QChar(0)))
        text.chop(1);
    if (text.contains(QChar(0)) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return false;
    plain = RegValue::FromString(text);
    return true;
}

// The tree as the 8-bit form stores it: no secret values, expandable
// strings and links as plain texts when asked, and the texts left of
// REG_EXPAND_SZ and REG_MULTI_SZ as Windows-1251 bytes, since the form reads
// their hex lists as 8-bit text (a REG_SZ in hex keeps its UTF-16 bytes).
void Copy8Bit(const RegKey& from, RegKey& to, bool plainTexts, int depth)
{
    to.name = from.name;
    for (const auto& [name, value] : from.values) {
        if (IsSecretRegValueName(name))
            continue;
        RegValue v = value;
        if (!(plainTexts && AsPlainText(value, v)) && (v.type == RegExpandSz || v.type == RegMultiSz) && v.data.size() % 2 == 0)
            v.data = ToCp1251(Units(v.data));
        to.values.emplace_back(name, v);
    }
    if (depth >= kMaxDepth)
        return;
    for (const auto& sub : from.subkeys) {
        auto child = std::make_unique<RegKey>();
        Copy8Bit(*sub, *child, plainTexts, depth + 1);
        to.subkeys.push_back(std::move(child));
    }
}

RegStatus ReadTree(RegHive hive, const QString& path, const QString& keyName, RegKey& tree, int depth)
{
    if (!RegStore::KeyExists(hive, path))
        return RegStatus::NotFound;
    RegKey fresh;
    fresh.name = keyName;
    for (int i = 0;; ++i) {
        QString name;
        RegValue value;
        const RegStatus s = RegStore::EnumValue(hive, path, i, name, value);
        if (s == RegStatus::NotFound)
            break;
        if (s != RegStatus::Ok)
            return s;
        fresh.values.emplace_back(name, value);
    }
    QStringList subkeys;
    if (const RegStatus s = RegStore::SubkeyNames(hive, path, subkeys); s != RegStatus::Ok)
        return s;
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('\\');
    if (depth < kMaxDepth) {
        for (const QString& sub : std::as_const(subkeys)) {
            auto child = std::make_unique<RegKey>();
            const RegStatus s = ReadTree(hive, prefix + sub, sub, *child, depth + 1);
            if (s == RegStatus::NotFound)
                continue;   // deleted meanwhile
            if (s != RegStatus::Ok)
                return s;
            fresh.subkeys.push_back(std::move(child));
        }
    }
    tree = std::move(fresh);
    return RegStatus::Ok;
}

} // namespace

RegStatus ReadRegTree(RegHive hive, const QString& path, RegKey& tree)
{
    QStringList parts;
    if (!SplitRegPath(path, parts))
        return RegStatus::BadName;
    const QString clean = parts.join(QLatin1Char('\\'));
    return ReadTree(hive, clean, parts.isEmpty() ? QString() : parts.last(), tree, 0);
}

void RegEdit4Writer::AddKey(const RegKey& key, const QString& keyPath)
{
    // The store's text form of the 8-bit values, without its head line and
    // with one empty line before each key line.
    RegKey copy;
    Copy8Bit(key, copy, m_texts == PlainTexts, 0);
    QString block = QString::fromUtf8(RegExportText(copy, keyPath));
    block.remove(0, block.indexOf(QLatin1Char('\n')) + 1);
    if (block.endsWith(QLatin1String("\n\n")))
        block.chop(1);
    m_text += block;
}

RegStatus RegEdit4Writer::AddBranch(RegHive hive, const QString& path)
{
    RegKey tree;
    const RegStatus s = ReadRegTree(hive, path, tree);
    if (s != RegStatus::Ok)
        return s;
    QString full = RegStore::RootName(hive);
    QStringList parts;
    if (SplitRegPath(path, parts) && !parts.isEmpty())
        full += QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
    AddKey(tree, full);
    return RegStatus::Ok;
}

QByteArray RegEdit4Writer::Bytes() const
{
    QString text = QLatin1String("REGEDIT4\n") + m_text + QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return ToCp1251(text);
}

bool RegEdit4Writer::Save(const QString& file, QString* error) const
{
    const QByteArray bytes = Bytes();
    return WriteFileAtomically(file, [&](QIODevice& device) { device.write(bytes); }, error);
}

RegStatus ExportRegEdit4(RegHive hive, const QString& path, const QString& file)
{
    RegEdit4Writer writer;
    const RegStatus s = writer.AddBranch(hive, path);
    if (s != RegStatus::Ok)
        return s;
    return writer.Save(file) ? RegStatus::Ok : RegStatus::IoError;
}

} // namespace kv
