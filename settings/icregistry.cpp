#include "settings/icregistry.h"

#include "geometry/exception.h"
#include "platform/profile.h"
#include "platform/regexport.h"

namespace {
constexpr unsigned IDS_ERROR_CREATING_FILE = 2069;   // "Error by creating file %s."
}

CICRegistry::CICRegistry(kv::RegHive root) : CRegistry(root) {}

CICRegistry::~CICRegistry() = default;

void CICRegistry::Clear()
{
    m_branch = kv::RegKey();
    m_keyStack.clear();
}

void CICRegistry::ExportToFile(const QString& fileName)
{
    kv::RegEdit4Writer writer(kv::RegEdit4Writer::PlainTexts);
    const QString branch = QStringLiteral("Software\\Kroveta\\") + kv::VersionText();
    ExportBranch(kv::RegHive::LocalMachine, branch, &writer);
    ExportBranch(kv::RegHive::CurrentUser, branch, &writer);
    Clear();
    if (!writer.Save(fileName))
        throw CICException(IDS_ERROR_CREATING_FILE, fileName);
}

void CICRegistry::ExportBranch(kv::RegHive root, const QString& keyPath, kv::RegEdit4Writer* writer)
{
    if (writer == nullptr)
        return;
    Clear();
    const kv::RegHive previous = SetRoot(root);
    if (kv::RegStore::KeyExists(root, keyPath)) {
        m_keyStack.push_back(&m_branch);
        Enumerate(keyPath, EnumValues | EnumKeys);
        // The start key gets its own key line, so that its values are not
        // read back into whatever key stood before them in the file.
        writer->AddKey(m_branch, kv::RegStore::RootName(root) + QLatin1Char('\\') + keyPath);
    }
    SetRoot(previous);
    Clear();
}

bool CICRegistry::OnValue(const QString&, const QString& valueName, const CRegistryValue& value, int depth)
{
    if (depth < 0 || size_t(depth) >= m_keyStack.size())
        return false;
    // Support reads texts, numbers and lists; binary and unknown values
    // (tool bar states and the like) give no line.
    switch (value.GetType()) {
    case kv::RegSz:
    case kv::RegExpandSz:
    case kv::RegLink:
    case kv::RegDword:
    case kv::RegDwordBigEndian:
    case kv::RegMultiSz:
        m_keyStack[size_t(depth)]->values.emplace_back(valueName, value.GetRegValue());
        break;
    default:
        break;
    }
    return true;
}

bool CICRegistry::OnKey(const QString& keyName, int depth)
{
    if (depth < 0 || size_t(depth) >= m_keyStack.size())
        return false;
    kv::RegKey* parent = m_keyStack[size_t(depth)];
    auto key = std::make_unique<kv::RegKey>();
    key->name = keyName;
    parent->subkeys.push_back(std::move(key));
    m_keyStack.resize(size_t(depth) + 1);
    m_keyStack.push_back(parent->subkeys.back().get());
    return true;
}
