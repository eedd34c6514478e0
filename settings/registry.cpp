/*
 * Reads, writes, deletes and walks registry data of one hive through kv::RegStore, turning the
 * store's status codes into true or false. CRegistryValue carries a value's type and bytes, and
 * the typed reads and writes all pass through ReadValue and WriteValue. Enumerate checks the start
 * key and leaves the recursion to EnumerateKey, which reports to the virtual hooks OnValue and
 * OnKey. A derived class overrides the hooks to take part in the walk.
 */
#include "settings/registry.h"

using kv::RegStatus;
using kv::RegStore;

// ---- CRegistryValue --------------------------------------------------------

void CRegistryValue::Allocate(uint32_t count)
{
    m_value.data = QByteArray(qsizetype(count), '\0');
}

void CRegistryValue::Free()
{
    m_value.data.clear();
}

void CRegistryValue::SetDword(uint32_t number)
{
    m_value = kv::RegValue::FromDword(number);
}

void CRegistryValue::SetString(const QString& text, bool expandable)
{
    m_value = kv::RegValue::FromString(text, expandable);
}

void CRegistryValue::SetMultiString(const QStringList& list)
{
    m_value = kv::RegValue::FromMultiString(list);
}

bool CRegistryValue::GetDword(uint32_t& number) const
{
    return m_value.ToDword(number);
}

bool CRegistryValue::GetString(QString& text) const
{
    return m_value.ToString(text);
}

bool CRegistryValue::GetMultiString(QStringList& list) const
{
    return m_value.ToMultiString(list);
}

// ---- CRegistry --------------------------------------------------------------

CRegistry::CRegistry(kv::RegHive root) : m_root(root) {}

CRegistry::~CRegistry() = default;

bool CRegistry::OnValue(const QString&, const QString&, const CRegistryValue&, int)
{
    return false;
}

bool CRegistry::OnKey(const QString&, int)
{
    return false;
}

kv::RegHive CRegistry::SetRoot(kv::RegHive root)
{
    const kv::RegHive old = m_root;
    m_root = root;
    return old;
}

bool CRegistry::ReadValue(const QString& keyPath, const QString& valueName, CRegistryValue& value) const
{
    // Reading into a local first keeps the caller's value as it was when the query fails.
    kv::RegValue read;
    if (RegStore::QueryValue(m_root, keyPath, valueName, read) != RegStatus::Ok)
        return false;
    value.SetRegValue(read);
    return true;
}

bool CRegistry::WriteValue(const QString& keyPath, const QString& valueName, const CRegistryValue& value) const
{
    return RegStore::SetValue(m_root, keyPath, valueName, value.GetRegValue()) == RegStatus::Ok;
}

bool CRegistry::ReadDword(const QString& keyPath, const QString& valueName, uint32_t& number) const
{
    CRegistryValue value;
    return ReadValue(keyPath, valueName, value) && value.GetDword(number);
}

bool CRegistry::ReadString(const QString& keyPath, const QString& valueName, QString& text) const
{
    CRegistryValue value;
    return ReadValue(keyPath, valueName, value) && value.GetString(text);
}

bool CRegistry::ReadMultiString(const QString& keyPath, const QString& valueName, QStringList& list) const
{
    CRegistryValue value;
    return ReadValue(keyPath, valueName, value) && value.GetMultiString(list);
}

bool CRegistry::WriteDword(const QString& keyPath, const QString& valueName, uint32_t number) const
{
    return WriteValue(keyPath, valueName, CRegistryValue(number));
}

bool CRegistry::WriteString(const QString& keyPath, const QString& valueName, const QString& text) const
{
    return WriteValue(keyPath, valueName, CRegistryValue(text));
}

bool CRegistry::WriteMultiString(const QString& keyPath, const QString& valueName, const QStringList& list) const
{
    return WriteValue(keyPath, valueName, CRegistryValue(list));
}

bool CRegistry::Delete(const QString& keyPath, const std::optional<QString>& valueName) const
{
    // Tests whether a name was passed, not whether it is empty: a test for empty text would turn
    // deleting the default value into deleting the whole tree.
    if (valueName)
        return RegStore::DeleteValue(m_root, keyPath, *valueName) == RegStatus::Ok;
    // The store deletes the tree in one write, so a failure part way
    // cannot leave half a tree behind.
    return RegStore::DeleteTree(m_root, keyPath) == RegStatus::Ok;
}

bool CRegistry::Enumerate(const QString& keyPath, unsigned flags)
{
    if (!RegStore::KeyExists(m_root, keyPath))
        return false;
    return EnumerateKey(keyPath, flags, 0);
}

// Depth is 0 at the start key and grows by one per level. A false from a hook or from a nested
// call is passed straight up, so it ends the walk at every level.
bool CRegistry::EnumerateKey(const QString& keyPath, unsigned flags, int depth)
{
    // The counts serve only to bound the skipping of entries that do not read; the normal end of
    // both loops is NotFound.
    kv::RegKeyInfo info;
    if (RegStore::QueryKeyInfo(m_root, keyPath, info) != RegStatus::Ok)
        return false;

    if (flags & EnumValues) {
        CRegistryValue value;
        for (int index = 0;; ++index) {
            QString name;
            kv::RegValue read;
            const RegStatus status = RegStore::EnumValue(m_root, keyPath, index, name, read);
            if (status == RegStatus::NotFound)
                break;
            if (status != RegStatus::Ok) {
                // A value that does not read is passed over; past the
                // counted ones a lasting failure ends the list.
                if (index >= info.values)
                    break;
                continue;
            }
            // One object is reused for all values of the key, so a hook that wants to keep the
            // data has to copy the bytes out before it returns.
            value.SetRegValue(read);
            if (!OnValue(keyPath, name, value, depth))
                return false;
        }
    }

    for (int index = 0;; ++index) {
        QString name;
        const RegStatus status = RegStore::EnumKey(m_root, keyPath, index, name);
        if (status == RegStatus::NotFound)
            return true;
        if (status != RegStatus::Ok) {
            // The same bound as for values: with 2 subkeys a failure at index 1 is passed over,
            // while one at index 2 ends this key as a success instead of looping on.
            if (index >= info.subkeys)
                return true;
            continue;
        }
        // Without EnumKeys the hook is left out but the subkeys are still entered, so EnumValues
        // alone reports the values of the whole tree.
        if ((flags & EnumKeys) && !OnKey(name, depth))
            return false;
        const QString subPath = keyPath + QLatin1Char('\\') + name;
        // A listed name that is not found as a key is passed over here, since the nested call
        // would fail on it and end the whole walk.
        if (!RegStore::KeyExists(m_root, subPath))
            continue;
        if (!EnumerateKey(subPath, flags, depth + 1))
            return false;
    }
}
