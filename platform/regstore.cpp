/*
 * Turns each call of the store into a small function that runs on a hive's in-memory tree while
 * the store's mutex is held. Paths are split and checked first, so a bad path is refused before a
 * hive file is touched. Reads then go through ReadKey to ReadHive, changes through ModifyHive. A
 * change function reports through its changed flag whether there is anything to write. Under a
 * deferred write it is kept and may run again over a re-read tree, so it captures copies, never
 * references to the caller's arguments.
 */
#include "platform/regstore.h"

// The public calls of the registry store; the parts behind them are in
// regvalue.cpp, regtext.cpp and reghive.cpp.

#include "platform/regdefer.h"
#include "platform/regstoreparts.h"

#include <memory>

namespace kv {

using regstore::ModifyHive;
using regstore::ReadHive;
using regstore::SameName;

namespace {

// Runs fn on the key at path, inside ReadHive's lock. The mutex is not recursive, so fn must not
// call the store again, and it has to copy out what it needs because the key may be gone after the
// lock is released. ReadHive stops only on IoError: a corrupt hive still answers from the lines
// that did read.
template <class Fn>
RegStatus ReadKey(RegHive which, const QString& path, Fn&& fn)
{
    QStringList parts;
    if (!SplitRegPath(path, parts))
        return RegStatus::BadName;
    return ReadHive(which, [&](const RegKey& root) {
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
    return regstore::HiveFileOf(hive);
}

// Changes still waiting for the old file are written there before the switch.
void RegStore::SetHiveFile(RegHive hive, const QString& file)
{
    regstore::SetHiveFileOf(hive, file);
}

RegStatus RegStore::HiveStatus(RegHive hive, QString* message)
{
    return regstore::HiveStatusOf(hive, message);
}

// False also covers a bad path and a hive that cannot be read, so it does not prove that the key
// is missing.
bool RegStore::KeyExists(RegHive hive, const QString& path)
{
    return ReadKey(hive, path, [](const RegKey&) { return RegStatus::Ok; }) == RegStatus::Ok;
}

RegStatus RegStore::CreateKey(RegHive hive, const QString& path)
{
    QStringList parts;
    if (!SplitRegPath(path, parts))
        return RegStatus::BadName;
    return ModifyHive(hive, [=](RegKey& root, bool& changed) {
        // Has to be asked before Create, which would make the answer always "present". An existing
        // key leaves changed false and causes no write of its own.
        changed = !root.Find(parts);
        root.Create(parts);
        return RegStatus::Ok;
    });
}

RegStatus RegStore::QueryKeyInfo(RegHive hive, const QString& path, RegKeyInfo& info)
{
    return ReadKey(hive, path, [&](const RegKey& key) {
        // Reset only once the key is found; on a failure the caller's info stays untouched.
        info = RegKeyInfo();
        info.subkeys = int(key.subkeys.size());
        info.values = int(key.values.size());
        for (const auto& k : key.subkeys)
            info.maxSubkeyNameLength = std::max(info.maxSubkeyNameLength, int(k->name.size()));
        for (const auto& [name, v] : key.values) {
            info.maxValueNameLength = std::max(info.maxValueNameLength, int(name.size()));
            // Bytes with the terminator, unlike the name lengths above: the text "abc" stored by
            // FromString counts 2 * 3 + 2 = 8 here.
            info.maxValueSize = std::max(info.maxValueSize, int(v.data.size()));
        }
        return RegStatus::Ok;
    });
}

// Each call locks on its own, so a key deleted between two calls shifts the later indexes down and
// a walk can skip one. SubkeyNames takes the whole list under one lock.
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
    return ModifyHive(hive, [=](RegKey& root, bool& changed) {
        RegKey* key = root.Find(parts);
        if (!key) {
            key = root.Create(parts);
            changed = true;
        }
        // Setting a value that is already held returns false, which spares the file a rewrite.
        if (key->SetValue(name, value))
            changed = true;
        return RegStatus::Ok;
    });
}

// Removing the last value leaves the key itself in place.
RegStatus RegStore::DeleteValue(RegHive hive, const QString& path, const QString& name)
{
    QStringList parts;
    if (!SplitRegPath(path, parts))
        return RegStatus::BadName;
    return ModifyHive(hive, [=](RegKey& root, bool& changed) {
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
    // The root has no parent to be removed from, so an empty path is refused.
    if (!SplitRegPath(path, parts) || parts.isEmpty())
        return RegStatus::BadName;
    // The search needs the parent, whose list owns the key: "Software\Kroveta\325" becomes the
    // parent path "Software\Kroveta" and last "325".
    const QString last = parts.takeLast();
    return ModifyHive(hive, [=](RegKey& root, bool& changed) {
        RegKey* parent = root.Find(parts);
        if (!parent)
            return RegStatus::NotFound;
        for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it) {
            if (!SameName((*it)->name, last))
                continue;
            if (!withSubkeys && !(*it)->subkeys.empty())
                return RegStatus::HasSubkeys;
            // Frees the key with its whole subtree and invalidates the iterator, so the loop must
            // end here.
            parent->subkeys.erase(it);
            changed = true;
            return RegStatus::Ok;
        }
        return RegStatus::NotFound;
    });
}

} // namespace

RegStatus RegStore::ReplaceKey(RegHive hive, const QString& path,
                               const std::vector<std::pair<QString, RegValue>>& values)
{
    if (values.empty()) {
        const RegStatus status = RemoveKey(hive, path, true);
        // A key that is already missing is the wanted result, not a failure.
        return status == RegStatus::NotFound ? RegStatus::Ok : status;
    }
    QStringList parts;
    if (!SplitRegPath(path, parts) || parts.isEmpty())
        return RegStatus::BadName;
    for (const auto& value : values)
        if (!IsValidRegValueName(value.first))
            return RegStatus::BadName;
    return ModifyHive(hive, [=](RegKey& root, bool& changed) {
        RegKey* key = root.Find(parts);
        // The comparison covers order, spelling of names, types and bytes: A, B held against B, A
        // given counts as different and is written.
        if (key && key->subkeys.empty() && key->values == values)
            return RegStatus::Ok;
        if (!key)
            key = root.Create(parts);
        key->subkeys.clear();
        key->values = values;
        changed = true;
        return RegStatus::Ok;
    });
}

RegStatus RegStore::DeleteKey(RegHive hive, const QString& path)
{
    return RemoveKey(hive, path, false);
}

RegStatus RegStore::DeleteTree(RegHive hive, const QString& path)
{
    return RemoveKey(hive, path, true);
}

namespace {

// The member pointer picks the conversion. A missing value keeps QueryValue's status; WrongType
// means that the value was found but did not convert.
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

// The depth is counted per thread, so these objects nest, and each must be destroyed on the thread
// that made it.
RegStore::DeferSync::DeferSync()
{
    regstore::DeferSyncDepth(1);
}

RegStore::DeferSync::~DeferSync()
{
    regstore::DeferSyncDepth(-1);
}

// Also writes changes still held back by RegDeferWrite before flushing.
RegStatus RegStore::Sync(RegHive hive)
{
    return regstore::SyncHive(hive);
}

RegStatus RegStore::WriteString(RegHive hive, const QString& path, const QString& name, const QString& text)
{
    return SetValue(hive, path, name, RegValue::FromString(text));
}

RegStatus RegStore::WriteStringUnderChosenName(RegHive hive, const QString& path,
                                               const std::function<QString(const QStringList&)>& choose,
                                               const QString& text, QString& name)
{
    QStringList parts;
    if (!SplitRegPath(path, parts)) {
        // The caller gets a name even though nothing will be stored.
        name = choose(QStringList());
        return RegStatus::BadName;
    }
    const RegValue value = RegValue::FromString(text);
    // Chosen on the first run; a replay over a re-read file keeps it.
    auto chosen = std::make_shared<QString>();
    // Copies of this function share one choice through the pointer, including a copy kept for a
    // later replay. choose runs under the store's mutex here, so it must not call the store.
    const RegStatus status = ModifyHive(hive, [=](RegKey& root, bool& changed) {
        RegKey* key = root.Find(parts);
        // Null means that no choice was made yet; a null answer from choose is therefore replaced
        // below by a non-null one, or a replay would ask again.
        if (chosen->isNull()) {
            QStringList taken;
            if (key)
                for (const auto& entry : key->values)
                    taken.append(entry.first);
            *chosen = choose(taken);
            if (chosen->isNull())
                *chosen = QLatin1String("");
        }
        if (!IsValidRegValueName(*chosen))
            return RegStatus::BadName;
        if (!key) {
            key = root.Create(parts);
            changed = true;
        }
        if (key->SetValue(*chosen, value))
            changed = true;
        return RegStatus::Ok;
    });
    // Still null when the hive was refused before the function ran.
    name = chosen->isNull() ? choose(QStringList()) : *chosen;
    return status;
}

RegStatus RegStore::WriteMultiString(RegHive hive, const QString& path, const QString& name, const QStringList& list)
{
    return SetValue(hive, path, name, RegValue::FromMultiString(list));
}

// While the depth is above zero, this thread's changes reach only the tree and wait in the hive's
// pending list. This takes precedence over DeferSync.
RegDeferWrite::RegDeferWrite()
{
    regstore::DeferWriteDepth(1);
}

// Writes nothing itself: waiting changes go out with the queued flush, the next direct write,
// RegFlush, Sync or process exit.
RegDeferWrite::~RegDeferWrite()
{
    regstore::DeferWriteDepth(-1);
}

// Replaces the file without forcing it to the disk; Sync does that.
RegStatus RegFlush(RegHive hive)
{
    return regstore::FlushHive(hive);
}

} // namespace kv
