#include "settings/gearkit.h"

#include "settings/databaseib.h"
#include "settings/gear.h"
#include "settings/paramsconfig.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/archive.h"
#include "platform/objectcopy.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "platform/storedcounts.h"

#include <new>

KV_IMPLEMENT_SERIAL(CICGearKit, CObject, 1)

namespace {

constexpr uint16_t kGearKitVersion = 1;
// The shortest stored entry: a two-byte class or object tag.
constexpr int kMinEntryBytes = 2;
constexpr unsigned IDS_GEAR_CATALOGUE_FILE = 2249;   // "Фурнитура"

const QString kGearQuery = QStringLiteral(
    "SELECT MT.MTNAME, M.MATFURARTICUL, M.MATFURNAME from MATERIAL M left join MATERIALTYPE MT on "
    "MT.MTID=M.MTID where MT.ISMATERIAL != '1'");

// A stored entry met a second time (a back reference) gets its own copy, so
// that no entry is owned twice.
std::unique_ptr<CICGear> CopyOf(const CICGear& gear)
{
    std::unique_ptr<CICGear> copy = kv::NewCopyOfClass(gear);
    if (copy == nullptr)
        throw CArchiveException(CArchiveException::badClass);
    return copy;
}

} // namespace

CICGearKit::CICGearKit() = default;
CICGearKit::~CICGearKit() = default;

CICGear* CICGearKit::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
    return m_arGears[size_t(index)].get();
}

void CICGearKit::Add(std::unique_ptr<CICGear> gear)
{
    if (gear)
        m_arGears.push_back(std::move(gear));
}

void CICGearKit::DeleteAll()
{
    m_arGears.clear();
}

void CICGearKit::TakeFrom(CICGearKit& other)
{
    m_arGears = std::move(other.m_arGears);
    other.m_arGears.clear();
    m_strName = other.m_strName;
}

void CICGearKit::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kGearKitVersion;
        if (m_bUnicode)
            ar.WriteStringW(m_strName);
        else
            ar.WriteStringA(m_strName);
        ar << int32_t(m_arGears.size());
        for (const std::unique_ptr<CICGear>& gear : m_arGears) {
            gear->m_bUnicode = m_bUnicode;
            ar.WriteObject(gear.get());
        }
        return;
    }
    // Read aside: a damaged list leaves the kit as it was.
    CICGearKit read;
    read.ReadEntries(ar, kMinEntryBytes);
    m_arGears = std::move(read.m_arGears);
    m_strName = read.m_strName;
}

void CICGearKit::LoadKeepingWhatWasRead(CArchive& ar)
{
    m_arGears.clear();
    m_strName.clear();
    // A count the rest of the file cannot hold ends at the file's end.
    ReadEntries(ar, 0);
}

void CICGearKit::ReadEntries(CArchive& ar, int minEntryBytes)
{
    uint16_t version = 0;
    int32_t count = 0;
    ar >> version;   // every version reads alike
    m_strName = ar.ReadString();
    ar >> count;
    kv::CheckStoredCount(ar, count, minEntryBytes);
    for (int32_t i = 0; i < count; ++i) {
        bool backReference = false;
        CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICGear), &backReference);
        if (object == nullptr)
            continue;   // a null entry has nothing to show
        auto* gear = static_cast<CICGear*>(object);
        m_arGears.push_back(backReference ? CopyOf(*gear) : std::unique_ptr<CICGear>(gear));
    }
}

int CICGearKit::IsEqual(const CICGearKit& other) const
{
    if (m_strName != other.m_strName || m_arGears.size() != other.m_arGears.size())
        return 0;
    for (size_t i = 0; i < m_arGears.size(); ++i) {
        const CICGear& a = *m_arGears[i];
        const CICGear& b = *other.m_arGears[i];
        if (a.GetRuntimeClass() != b.GetRuntimeClass() || !a.IsEqual(b))
            return 0;
    }
    return 1;
}

int CICGearKit::LoadFromDatabase(CICDatabaseIB& connection)
{
    // The marker row stays only when the query never got to its rows.
    QList<QVariantList> rows {QVariantList()};
    const int ok = connection.SelectRows(rows, kGearQuery);
    const bool ran = !(rows.size() == 1 && rows.front().isEmpty());
    if (!ok) {
        if (ran)
            DeleteAll();
        return 0;
    }
    DeleteAll();
    for (const QVariantList& row : rows) {
        std::unique_ptr<CICGear> gear;
        try {
            gear = std::make_unique<CICGear>();
        } catch (const std::bad_alloc&) {
            throw CICException(QStringLiteral("Insufficient memory in LoadFromDatabase"));
        }
        // A NULL column gives an empty text.
        gear->m_strKind = row.value(0).toString();
        gear->m_strCode = row.value(1).toString();
        gear->m_strName = row.value(2).toString();
        m_arGears.push_back(std::move(gear));
    }
    return 1;
}

QString GetGearCatalogueFilePath(const QString& sizeSignPath)
{
    return kv::JoinPath(kv::LocalPath(sizeSignPath), kv::LoadStr(IDS_GEAR_CATALOGUE_FILE));
}

int LoadGearCatalogue(CICGearKit& kit, const QString& sizeSignPath, CICDatabaseIB* dispatcher, bool* damaged)
{
    if (damaged != nullptr)
        *damaged = false;
    if (dispatcher != nullptr)
        return kit.LoadFromDatabase(*dispatcher);
    // A damaged file is reported, and the kit takes the entries read before
    // the fault: they are all of the catalogue that is left.
    CICGearKit read;
    bool opened = false;
    if (kv::ReadArchiveFile(GetGearCatalogueFilePath(sizeSignPath), [&](CArchive& ar) {
            opened = true;
            read.LoadKeepingWhatWasRead(ar);
        })) {
        kit.TakeFrom(read);
        return 1;
    }
    if (opened) {
        kit.TakeFrom(read);
        if (damaged != nullptr)
            *damaged = true;
    }
    return 0;
}

void SaveGearCatalogue(CICGearKit& kit, const QString& sizeSignPath)
{
    kit.m_bUnicode = 1;
    SaveObjectToFile(kit, GetGearCatalogueFilePath(sizeSignPath));
}
