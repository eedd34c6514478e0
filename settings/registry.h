#pragma once
// Registry access bound to one hive: typed values under key paths relative
// to the hive's root, whole-tree deletes, and a depth-first walk that calls
// two overridable hooks for every value and every subkey. Every operation
// gives false on any failure; the caller decides what to tell the user.

#include "platform/regstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// A value with its registry type and exact bytes. Texts are UTF-16 with a
// terminating zero character that the size counts.
class CRegistryValue
{
public:
    CRegistryValue() = default;
    explicit CRegistryValue(uint32_t number) { SetDword(number); }
    explicit CRegistryValue(const QString& text) { SetString(text); }
    explicit CRegistryValue(const QStringList& list) { SetMultiString(list); }
    CRegistryValue(const CRegistryValue&) = delete;
    CRegistryValue& operator=(const CRegistryValue&) = delete;

    // Frees any old bytes and makes count zero bytes; the type is kept.
    void Allocate(uint32_t count);
    void Free();

    void SetDword(uint32_t number);
    void SetString(const QString& text, bool expandable = false);
    void SetMultiString(const QStringList& list);

    // Each leaves its output as it was and gives false for another type.
    bool GetDword(uint32_t& number) const;
    bool GetString(QString& text) const;
    bool GetMultiString(QStringList& list) const;

    uint32_t GetType() const { return m_value.type; }
    void SetType(uint32_t type) { m_value.type = type; }
    uint32_t GetSize() const { return uint32_t(m_value.data.size()); }
    const QByteArray& GetData() const { return m_value.data; }
    QByteArray& GetData() { return m_value.data; }

    const kv::RegValue& GetRegValue() const { return m_value; }
    void SetRegValue(const kv::RegValue& value) { m_value = value; }

private:
    kv::RegValue m_value;
};

class CRegistry
{
public:
    // Walk flags of Enumerate.
    enum : unsigned { EnumValues = 1, EnumKeys = 2 };

    explicit CRegistry(kv::RegHive root);
    virtual ~CRegistry();

    // Walk hooks: return true to go on. Both stop the walk here.
    virtual bool OnValue(const QString& keyPath, const QString& valueName, const CRegistryValue& value, int depth);
    virtual bool OnKey(const QString& keyName, int depth);

    kv::RegHive GetRoot() const { return m_root; }
    // Returns the previous root.
    kv::RegHive SetRoot(kv::RegHive root);

    bool ReadValue(const QString& keyPath, const QString& valueName, CRegistryValue& value) const;
    // Creates the key when missing.
    bool WriteValue(const QString& keyPath, const QString& valueName, const CRegistryValue& value) const;

    // The output is changed only on success; a value of another type fails.
    bool ReadDword(const QString& keyPath, const QString& valueName, uint32_t& number) const;
    bool ReadString(const QString& keyPath, const QString& valueName, QString& text) const;
    bool ReadMultiString(const QString& keyPath, const QString& valueName, QStringList& list) const;
    bool WriteDword(const QString& keyPath, const QString& valueName, uint32_t number) const;
    bool WriteString(const QString& keyPath, const QString& valueName, const QString& text) const;
    bool WriteMultiString(const QString& keyPath, const QString& valueName, const QStringList& list) const;

    // With a value name deletes that value (an empty name is the default
    // value); without one deletes the key with its whole subtree.
    bool Delete(const QString& keyPath, const std::optional<QString>& valueName = std::nullopt) const;

    // Walks the tree under the key depth first: at each key its values
    // (EnumValues: OnValue), then its subkeys in index order (EnumKeys:
    // OnKey before the subkey is entered). False when the key is missing,
    // a key cannot be queried or a hook says stop.
    bool Enumerate(const QString& keyPath, unsigned flags);

private:
    bool EnumerateKey(const QString& keyPath, unsigned flags, int depth);

    kv::RegHive m_root;
};
