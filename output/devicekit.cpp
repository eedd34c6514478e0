/*
 * Keeps the user's devices and carries them between memory and the configuration file. Load and
 * Save both go through Serialize, which writes or replaces the configured list but leaves the
 * prototypes alone. Prototypes exist from construction on; the first one supplies the kind of the
 * default device when loading ends with an empty list.
 */
#include "output/devicekit.h"

#include "geometry/pathfunctions.h"
#include "output/devicehpgl.h"
#include "output/deviceinves.h"
#include "output/devicestd.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"

KV_IMPLEMENT_SERIAL(CICDeviceKit, CObject, 1)

CICDeviceKit::CICDeviceKit()
{
    // The first entry decides the default kind, because CreateDefaults takes the front prototype.
    // Reordering the list changes what a user without a device file starts with.
    m_prototypes.push_back(std::make_unique<CICDeviceHPGL430>());
    m_prototypes.push_back(std::make_unique<CICDeviceHPGL500>());
    m_prototypes.push_back(std::make_unique<CICDeviceHPGLAlgotex>());
    m_prototypes.push_back(std::make_unique<CICDeviceHPGLEncad>());
    m_prototypes.push_back(std::make_unique<CICDeviceHPGLCalcomp>());
    m_prototypes.push_back(std::make_unique<CICDeviceHPGLSummaCut>());
    m_prototypes.push_back(std::make_unique<CICDeviceHPGLFlyPen>());
    m_prototypes.push_back(std::make_unique<CICDeviceHPGLPen>());
    m_prototypes.push_back(std::make_unique<CICDeviceSTD>());
    m_prototypes.push_back(std::make_unique<CICDeviceInvesCutter>());
    m_prototypes.push_back(std::make_unique<CICDeviceInvesPlotter>());
    m_prototypes.push_back(std::make_unique<CICDeviceInvesIso>());
    m_prototypes.push_back(std::make_unique<CICDeviceInvesIsoPlotter>());
}

CICDeviceKit::~CICDeviceKit()
{
    DeleteDevices();
    m_prototypes.clear();
}

QString CICDeviceKit::FilePath(const QString& cfgFolder)
{
    return kv::JoinPath(kv::LocalPath(cfgFolder), FileName());
}

void CICDeviceKit::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << int32_t(m_devices.size());
        for (const auto& device : m_devices)
            ar.WriteObject(device.get());
        return;
    }
    DeleteDevices();
    uint16_t version = 0;
    int32_t count = 0;
    ar >> version >> count;
    for (int32_t i = 0; i < count; ++i) {
        // The object comes back as a raw pointer and is owned only once emplace_back below takes
        // it. A null entry is skipped, so the list can end up shorter than the stored count.
        CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICDevice));
        auto* device = static_cast<CICDevice*>(object);
        if (device == nullptr)
            continue;
        // A device stored twice comes back as a reference: keep one.
        bool known = false;
        for (const auto& d : m_devices)
            known = known || d.get() == device;
        // Two unique_ptrs to the same device would delete it twice when the list is cleared.
        if (!known)
            m_devices.emplace_back(device);
    }
}

void CICDeviceKit::Load(const QString& cfgFolder)
{
    // A damaged file keeps the devices read completely; no message.
    LoadObjectFromFile(*this, FilePath(cfgFolder));
    // This also covers a readable file that holds no devices, so the list has at least one entry
    // after loading.
    if (m_devices.empty())
        CreateDefaults();
    // A length the layout cannot use was replaced: say so once.
    QStringList refused;
    for (const auto& device : m_devices)
        refused += device->m_refusedOnLoad;
    if (!refused.isEmpty())
        kv::MessageBox(refused.join(QLatin1Char('\n')), kv::MsgOk | kv::MsgIconWarning);
}

void CICDeviceKit::Save(const QString& cfgFolder, const CICParamsCommon* settings)
{
    const QString path = FilePath(cfgFolder);
    // The backup has to come before the save, which replaces the file it copies. Without settings
    // no backup is made.
    if (settings != nullptr)
        settings->BackupFileDaily(path);
    SaveObjectToFile(*this, path);
}

std::unique_ptr<CICDevice> CICDeviceKit::CreateLike(const CICDevice& prototype)
{
    // The runtime class builds a fresh object, so settings changed on the prototype itself do not
    // carry over.
    return std::unique_ptr<CICDevice>(static_cast<CICDevice*>(prototype.GetRuntimeClass()->CreateObject()));
}

void CICDeviceKit::CreateDefaults()
{
    DeleteDevices();
    std::unique_ptr<CICDevice> device = CreateLike(*m_prototypes.front());
    device->m_strName = device->m_strTypeName;
    m_devices.push_back(std::move(device));
}

int CICDeviceKit::FindByName(const QString& name) const
{
    // When names repeat, the first device in list order wins.
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i]->m_strName == name)
            return int(i);
    return -1;
}

QStringList CICDeviceKit::GetOtherNames(const CICDevice* except) const
{
    QStringList names;
    for (const auto& device : m_devices)
        if (device.get() != except)
            names.append(device->m_strName);
    return names;
}

void CICDeviceKit::DeleteDevices()
{
    m_devices.clear();
}
