#pragma once
// The description of the machine for a support package: processor,
// operating system, memory, network identity and drives, collected when
// the object is made, and written as the small archive "kvsi". The facts
// come from the platform layer's system queries; the records keep the
// fields and texts the archive has always carried.

#include "platform/cobject.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace kv {
struct CpuFacts;
}

// The processor's identification as the processor reports it.
struct CICCpuRegisters
{
    bool hasCpuid = false;
    QString vendor;                 // 12 characters of leaf 0
    uint32_t maxLeaf = 0;
    uint32_t signature[4] = {};     // leaf 1: EAX (signature), EBX, ECX, EDX
    uint32_t cache[4] = {};         // leaf 2
    uint32_t maxExtended = 0;
    uint32_t extendedEdx = 0;       // leaf 0x80000001
    QString brand;                  // leaves 0x80000002-4; empty: none
    uint32_t level1[4] = {};        // leaf 0x80000005
    uint32_t level2[4] = {};        // leaf 0x80000006

    // What the kernel tells of the processor, in the form it reports.
    static CICCpuRegisters FromFacts(const kv::CpuFacts& facts);
};

class CpuInfo
{
public:
    CpuInfo();
    virtual ~CpuInfo() = default;
    virtual void Detect();
    virtual void MeasureSpeed();
    virtual void CopyFrom(const CpuInfo& other);
    // The identification over the registers (the first steps of Detect).
    virtual void Identify(const CICCpuRegisters& registers);
    // The Intel name of family and model, " with MMX" when bit 23 of the
    // signature's EDX is set; null without a name for the family.
    virtual void NameFromTable();
    int GetVendorCode() const;
    int GetFamily() const { return int((m_arSignature[0] >> 8) & 0xF); }
    int GetModel() const { return int((m_arSignature[0] >> 4) & 0xF); }

    uint8_t m_bCpuid = 0;
    uint32_t m_nExtendedFeatures = 0;
    QString m_strVendor = QStringLiteral("Unknown");
    QString m_strName;
    uint32_t m_arSignature[4] = {};
    uint32_t m_arCache[4] = {};
    uint32_t m_arLevel2[4] = {};
    QString m_strSpeed = QStringLiteral("0");
    QString m_strCount;
    // The speed that MeasureSpeed found, in MHz (tests set the source).
    double m_dKernelMhz = 0.0;

private:
    bool TestDescriptor(uint8_t value) const;
};

class OSInfo
{
public:
    // The code of a Linux system (the other codes name Windows versions).
    static constexpr uint32_t OS_LINUX = 100;
    OSInfo() { Collect(); }
    virtual ~OSInfo() = default;
    virtual void CopyFrom(const OSInfo& other);
    virtual void Collect();

    uint32_t m_nCode = 0;
    QString m_strLine;
    QString m_strBuild;
    QString m_strName;
    QString m_strVersion;
    QString m_strServicePack;
};

class MemoryInfo
{
public:
    MemoryInfo() { Collect(); }
    virtual ~MemoryInfo() = default;
    virtual void Collect();
    virtual void CopyFrom(const MemoryInfo& other);

    // The eight counters of the memory status record (bytes, limited to 32
    // bits as that record has them).
    uint32_t dwLength = 0, dwMemoryLoad = 0, dwTotalPhys = 0, dwAvailPhys = 0, dwTotalPageFile = 0,
             dwAvailPageFile = 0, dwTotalVirtual = 0, dwAvailVirtual = 0;
};

class SocketInfo
{
public:
    SocketInfo() = default;
    virtual ~SocketInfo() = default;
    virtual void Collect(int major, int minor);
    virtual void CopyFrom(const SocketInfo& other);

    // Version, highest version, description, system status, maximum
    // sockets, host address, host name, maximum datagram, user, computer.
    QString m_strVersion, m_strHighVersion, m_strDescription, m_strStatus, m_strMaxSockets, m_strHostAddress,
        m_strHostName, m_strMaxDatagram, m_strUserName, m_strComputerName;
};

class DriveStats
{
public:
    virtual ~DriveStats() = default;
    virtual void CopyFrom(const DriveStats& other) { *this = other; }

    QString m_strType = QStringLiteral("Unknown");
    QString m_strRoot, m_strTotal, m_strFree, m_strVolume, m_strSerial, m_strFileSystem;
};

class DriveInfo
{
public:
    explicit DriveInfo(unsigned kinds) { Collect(kinds); }
    virtual ~DriveInfo() = default;
    virtual void Collect(unsigned kinds);
    virtual void CopyFrom(const DriveInfo& other);

    QList<DriveStats> m_arDrives;
};

class MouseInfo
{
public:
    MouseInfo() { Collect(); }
    virtual ~MouseInfo() = default;
    virtual void Collect();
    virtual void CopyFrom(const MouseInfo& other) { *this = other; }

    uint8_t m_bPresent = 0, m_bSwapped = 0;
    int32_t m_nThreshold1 = 0, m_nThreshold2 = 0, m_nAcceleration = 0;
};

class KeyboardInfo
{
public:
    KeyboardInfo() { Collect(); }
    virtual ~KeyboardInfo() = default;
    virtual void Collect() {}
    virtual void CopyFrom(const KeyboardInfo& other) { *this = other; }

    int32_t m_nSpeed = 0, m_nDelay = 0;
};

class LocaleInfo
{
public:
    LocaleInfo() { Collect(); }
    virtual ~LocaleInfo() = default;
    virtual void Collect();
    virtual void CopyFrom(const LocaleInfo& other) { *this = other; }

    uint32_t m_nAnsiCodePage = 0;
    QString m_strCalendar;
    uint32_t m_nOemCodePage = 0;
    QString m_strLanguage, m_strLongDate, m_strCountry;
    uint32_t m_nCountryCode = 0;
    QString m_strTimeFormat, m_strCurrency, m_strClock, m_strSystemLanguage, m_strTimeZone;
};

class SysInfo : public CObject
{
public:
    // measureSpeed: the processor's speed too; driveKinds: the kinds of
    // drives listed (kv::DriveKind bits). The network part stays empty
    // until Refresh.
    SysInfo(bool measureSpeed, unsigned driveKinds);
    virtual void Refresh(bool measureSpeed, unsigned driveKinds, int socketMajor, int socketMinor);
    virtual void CopyFrom(const SysInfo& other);

    CpuInfo m_cpu;
    OSInfo m_os;
    MemoryInfo m_memory;
    SocketInfo m_network;
    DriveInfo m_drives;
    MouseInfo m_mouse;
    KeyboardInfo m_keyboard;
    LocaleInfo m_locale;
};

class CICSysInfo : public SysInfo
{
public:
    // Header value 1: the layout of the collected facts; values 2 and 3
    // are the program's (its version number and its document layout).
    static constexpr uint32_t HEADER_LINUX_FACTS = 1;

    CICSysInfo();
    void Serialize(CArchive& ar) override;

    QString GetCpuName() const { return m_cpu.m_strName; }
    QString GetCpuSpeed() const { return m_cpu.m_strSpeed; }
    QString GetCpuCount() const { return m_cpu.m_strCount; }
    QString GetOsText() const { return m_os.m_strLine; }
    QString GetOsBuild() const { return m_os.m_strBuild; }
    QString GetOsName() const { return m_os.m_strName; }
    QString GetOsVersion() const { return m_os.m_strVersion; }
    QString GetOsServicePack() const { return m_os.m_strServicePack; }
    QString GetWinsockVersion() const { return m_network.m_strVersion; }
    QString GetWinsockHighVersion() const { return m_network.m_strHighVersion; }
    QString GetWinsockDescription() const { return m_network.m_strDescription; }
    QString GetWinsockStatus() const { return m_network.m_strStatus; }
    QString GetMaxSockets() const { return m_network.m_strMaxSockets; }
    QString GetHostAddress() const { return m_network.m_strHostAddress; }
    QString GetHostName() const { return m_network.m_strHostName; }
    QString GetMaxDatagram() const { return m_network.m_strMaxDatagram; }
    QString GetComputerNameText() const { return m_network.m_strComputerName; }
    QString GetUserNameText() const { return m_network.m_strUserName; }

    uint32_t m_nHeader1 = HEADER_LINUX_FACTS;
    uint32_t m_nHeader2 = 0;
    uint32_t m_nHeader3 = 0;
};
