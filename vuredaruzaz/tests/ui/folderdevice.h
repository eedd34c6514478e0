#pragma once
// A device list of one device: a DesignJet writing its jobs into a folder.

#include "output/devicehpgl.h"
#include "output/devicekit.h"

#include <QString>

#include <memory>
#include <utility>

namespace kvtest {

inline void UseFolderDevice(const QString& cfgPath, const QString& folder)
{
    CICDeviceKit kit;
    auto device = std::make_unique<CICDeviceHPGL430>();
    device->m_strName = QStringLiteral("В папку");
    device->m_nOutputTarget = CICDevice::TargetFolder;
    device->m_strFolder = folder;
    kit.m_devices.push_back(std::move(device));
    kit.Save(cfgPath, nullptr);
}

} // namespace kvtest
