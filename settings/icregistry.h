#pragma once
// The registry export of the suite's settings branch for support: a
// registry walk whose hooks gather the branch, written in the registry
// editor's REGEDIT4 form by the platform's writer (secret values left out).

#include "settings/registry.h"

#include <vector>

namespace kv {
class RegEdit4Writer;
}

class CICRegistry : public CRegistry
{
public:
    explicit CICRegistry(kv::RegHive root);
    ~CICRegistry() override;

    // "REGEDIT4", then Software\Kroveta\<version> of HKEY_LOCAL_MACHINE and
    // of HKEY_CURRENT_USER. Throws CICException 2069 with the file name when
    // the file cannot be written; a missing branch just adds nothing.
    void ExportToFile(const QString& fileName);
    // Adds one branch of a hive to the writer; nothing without a writer.
    // A walk that fails part way keeps what it gathered.
    void ExportBranch(kv::RegHive root, const QString& keyPath, kv::RegEdit4Writer* writer);

    bool OnValue(const QString& keyPath, const QString& valueName, const CRegistryValue& value, int depth) override;
    bool OnKey(const QString& keyName, int depth) override;

private:
    void Clear();

    // The branch gathered by the walk, and the key last entered at each
    // depth (element 0: the start key).
    kv::RegKey m_branch;
    std::vector<kv::RegKey*> m_keyStack;
};
