#pragma once
// The user's list of output devices with one prototype of every kind that
// may be added. It lives for one run of the device-list command: made,
// loaded from "flowout.cfg" in the configuration folder, edited, saved on
// OK, destroyed.

#include "output/device.h"

#include <QStringList>
#include <memory>
#include <vector>

class CICParamsCommon;

class CICDeviceKit : public CObject
{
    KV_DECLARE_SERIAL(CICDeviceKit)
public:
    // The 13 prototypes, no configured device.
    CICDeviceKit();
    ~CICDeviceKit() override;
    CICDeviceKit(const CICDeviceKit&) = delete;
    CICDeviceKit& operator=(const CICDeviceKit&) = delete;

    static QString FileName() { return QStringLiteral("flowout.cfg"); }
    static QString FilePath(const QString& cfgFolder);

    // Word 1, the count, the configured devices as objects. Loading first
    // deletes the configured devices and keeps those read completely when
    // the archive breaks off (the exception goes on).
    void Serialize(CArchive& ar) override;

    // Reads "flowout.cfg" of the folder; a missing or damaged file keeps
    // what could be read, and an empty list becomes the default one. The
    // lengths the devices refused while loading are shown in one message.
    void Load(const QString& cfgFolder);
    // The daily backup copy (when settings are given), then the file
    // written beside and renamed: 2143 for a folder, 2004 for a file that
    // cannot be made; an old file then stays as it was.
    void Save(const QString& cfgFolder, const CICParamsCommon* settings);

    // Exactly one device of the first prototype's kind, named by its type.
    void CreateDefaults();
    // Index of the device with exactly that name, -1 when none.
    int FindByName(const QString& name) const;
    // The names of all devices but that one, in list order.
    QStringList GetOtherNames(const CICDevice* except) const;
    void DeleteDevices();

    int GetCount() const { return int(m_devices.size()); }
    CICDevice* GetAt(int index) const { return m_devices[size_t(index)].get(); }
    // A new device of the prototype's kind with the kind's defaults.
    static std::unique_ptr<CICDevice> CreateLike(const CICDevice& prototype);

    std::vector<std::unique_ptr<CICDevice>> m_prototypes;
    std::vector<std::unique_ptr<CICDevice>> m_devices;
};
