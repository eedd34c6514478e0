/*
 * Gathers a description of the machine from the platform queries and Qt, and writes or reads it as
 * a small archive. The parts are filled when they are constructed, except the network part, which
 * waits for Refresh; Refresh renews the other parts too, but not the operating system. For the
 * processor, Detect puts the kernel's facts into register form and Identify derives vendor and
 * name from that; MeasureSpeed has to follow, since it uses the vendor, family and kernel speed
 * they leave behind. Serialize keeps one field order for both directions and carries only a part
 * of what is collected.
 */
#include "vuredaruzaz/sysinfo.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "platform/sysquery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QThread>
#include <QTimeZone>

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

// The closing zero belongs to the signature: Serialize writes and compares all five bytes.
const char kSignature[5] = {'k', 'v', 's', 'i', '\0'};
constexpr uint16_t kArchiveVersion = 1;
// Eight counters of four bytes each; the value goes into dwLength, itself one of the eight.
constexpr uint32_t kMemoryStatusSize = 32;
// The largest payload of one UDP datagram.
constexpr int kMaxDatagram = 65507;

// Saturates instead of cutting off high bits: 8 GiB becomes 0xFFFFFFFF, where a plain cast would
// give 0.
uint32_t Clamp32(uint64_t value)
{
    return uint32_t(std::min<uint64_t>(value, 0xFFFFFFFFu));
}

// A byte of the cache descriptor registers, the iteration count (lowest
// byte of EAX) left out.
bool HasDescriptor(const uint32_t (&cache)[4], uint8_t value)
{
    for (int r = 0; r < 4; ++r)
        for (int b = r == 0 ? 1 : 0; b < 4; ++b)
            if (uint8_t(cache[r] >> (8 * b)) == value)
                return true;
    return false;
}

// Takes a single kind, not a mask of several: a combination matches no case and gives "Unknown
// drive".
const char* DriveTypeText(unsigned kind)
{
    switch (kind) {
    case kv::DriveFixed: return "Fixed drive";
    case kv::DriveNetwork: return "Network drive";
    case kv::DriveRemovable: return "Removable drive";
    case kv::DriveCdRom: return "CD-ROM drive";
    default: return "Unknown drive";
    }
}

} // namespace

// ---------------------------------------------------------------- processor

CICCpuRegisters CICCpuRegisters::FromFacts(const kv::CpuFacts& facts)
{
    CICCpuRegisters registers;
    if (facts.vendor.isEmpty())
        return registers;   // nothing identified
    registers.hasCpuid = true;
    registers.vendor = facts.vendor;
    // With leaf 1 as the highest, Identify never looks at the cache descriptors, which are not
    // filled here.
    registers.maxLeaf = 1;
    // The signature as leaf 1 packs it: extended family and model above
    // the four-bit fields.
    const uint32_t family = uint32_t(std::clamp(facts.family, 0, 255 + 15));
    // Eight bits are all the signature has for the model: the low four go to bits 4-7, the high
    // four to bits 16-19. Family 6, model 158 (0x9E), stepping 10 gives 0x906EA.
    const uint32_t model = uint32_t(std::clamp(facts.model, 0, 255));
    uint32_t eax = uint32_t(facts.stepping & 0xF) | ((model & 0xF) << 4) | (std::min<uint32_t>(family, 15) << 8);
    // Families above 14 put 15 in the four-bit field and the rest in bits 20-27: family 23 is
    // stored as 15 and 8. The clamp to 270 keeps the rest within 255, so it cannot spill over.
    if (family >= 15)
        eax |= (family - 15) << 20;
    if (family == 6 || family >= 15)
        eax |= (model >> 4) << 16;
    registers.signature[0] = eax;
    registers.signature[3] = facts.mmx ? (1u << 23) : 0u;
    if (!facts.brand.isEmpty()) {
        // Just high enough for Identify to accept the brand, and below the leaves whose cache data
        // would be copied.
        registers.maxExtended = 0x80000004u;
        registers.brand = facts.brand;
    }
    return registers;
}

CpuInfo::CpuInfo()
{
    Detect();
}

// Leaves m_strSpeed alone; the kernel's MHz is only stored here, for MeasureSpeed to turn into
// text.
void CpuInfo::Detect()
{
    const kv::CpuFacts facts = kv::ReadCpuFacts();
    m_strCount = kv::Sprintf(QStringLiteral("%ld"), facts.count);
    m_dKernelMhz = facts.mhz;
    Identify(CICCpuRegisters::FromFacts(facts));
}

// Everything is reset first, so a second call with poorer registers keeps nothing of the first.
// The order of the steps matters: the signature and the descriptors must be in place before
// NameFromTable reads them, and the later extended leaves may overwrite what it used.
void CpuInfo::Identify(const CICCpuRegisters& r)
{
    m_bCpuid = 0;
    m_strVendor = QStringLiteral("Unknown");
    m_strName.clear();
    std::fill(std::begin(m_arSignature), std::end(m_arSignature), 0u);
    std::fill(std::begin(m_arCache), std::end(m_arCache), 0u);
    std::fill(std::begin(m_arLevel2), std::end(m_arLevel2), 0u);
    m_nExtendedFeatures = 0;
    if (!r.hasCpuid)
        return;
    m_bCpuid = 1;
    // Processor information without leaf 1: the vendor stays "Unknown" although m_bCpuid is
    // already 1.
    if (r.maxLeaf == 0)
        return;
    m_strVendor = r.vendor;
    // The lowest byte of EAX counts how often leaf 2 must be read; only a set complete after one
    // reading is taken over.
    if (r.maxLeaf != 1 && uint8_t(r.cache[0]) == 1)
        std::copy(std::begin(r.cache), std::end(r.cache), m_arCache);
    std::copy(std::begin(r.signature), std::end(r.signature), m_arSignature);
    if (GetVendorCode() == 1)
        NameFromTable();
    if (r.maxExtended >= 0x80000006u)
        std::copy(std::begin(r.level2), std::end(r.level2), m_arLevel2);
    // This replaces the leaf 2 descriptors in m_arCache, so it must stay behind NameFromTable,
    // which searches them.
    if (r.maxExtended >= 0x80000005u)
        std::copy(std::begin(r.level1), std::end(r.level1), m_arCache);
    // The processor's own brand text wins over the table name, the " with MMX" ending included.
    if (r.maxExtended >= 0x80000004u && !r.brand.isEmpty())
        m_strName = r.brand;
    if (r.maxExtended >= 0x80000001u)
        m_nExtendedFeatures = r.extendedEdx;
}

// Meaningful only while m_arCache holds leaf 2 descriptors, that is, during NameFromTable;
// afterwards Identify may have put level 1 cache data there.
bool CpuInfo::TestDescriptor(uint8_t value) const
{
    return HasDescriptor(m_arCache, value);
}

void CpuInfo::NameFromTable()
{
    // Both are the bare four-bit fields, without the extended parts: model 158 arrives as 14 and
    // takes the default branch of family 6, and family 23 arrives as 15, which has no name here.
    const int family = GetFamily();
    const int model = GetModel();
    const char* name = nullptr;
    switch (family) {
    case 4:
        switch (model) {
        case 0:
        case 1: name = "Intel486(TM) DX processor"; break;
        case 2: name = "Intel486(TM) SX processor"; break;
        case 3: name = "IntelDX2(TM) processor"; break;
        case 4: name = "Intel486(TM) processor"; break;
        case 5: name = "IntelSX2(TM) processor"; break;
        case 7: name = "Writeback Enhanced IntelDX2(TM) processor"; break;
        case 8: name = "IntelDX4(TM) processor"; break;
        default: name = "Intel 486 processor"; break;
        }
        break;
    case 5: name = "Intel Pentium(R) processor"; break;
    case 6:
        switch (model) {
        case 1: name = "Intel Pentium(R) Pro processor"; break;
        case 3: name = "Intel Pentium(R) II processor, model 3"; break;
        case 5:
        case 7:
            // Models 5 and 7 each cover several products, told apart by their cache descriptors.
            // Without descriptors, as with registers made by FromFacts, every test fails and the
            // last pair of names applies.
            if (TestDescriptor(0x40))
                name = "Intel Celeron(TM) processor, model 5";
            else if (TestDescriptor(0x44) || TestDescriptor(0x45))
                name = model == 5 ? "Intel Pentium(R) II Xeon(TM) processor" : "Intel Pentium(R) III Xeon(TM) processor";
            else
                name = model == 5 ? "Intel Pentium(R) II processor, model 5" : "Intel Pentium(R) III processor";
            break;
        case 6: name = "Intel Celeron(TM) processor, model 6"; break;
        case 8: name = "Intel Pentium(R) III Coppermine processor"; break;
        default:
            // The lowest byte of EBX is the brand index. FromFacts leaves EBX at 0, which ends in
            // the "Unknown" name until Identify puts a brand text over it.
            switch (m_arSignature[1] & 0xFF) {
            case 1: name = "Genuine Intel Celeron(TM) processor"; break;
            case 2: name = "Genuine Intel Pentium(R) III processor"; break;
            case 3: name = "Genuine Intel Pentium(R) III Xeon(TM) processor"; break;
            case 8: name = "Genuine Intel Pentium(R) 4 processor"; break;
            default: name = "Unknown Genuine Intel processor"; break;
            }
            break;
        }
        break;
    default: break;
    }
    if (name != nullptr)
        m_strName = QString::fromLatin1(name);
    // Appended to whatever m_strName holds. For a family without a name this relies on Identify
    // having cleared the text before.
    if (m_arSignature[3] & (1u << 23))
        m_strName += QStringLiteral(" with MMX");
}

// The comparison is exact, case included. Code 1 opens the Intel name table, and codes 1 and 2 let
// MeasureSpeed run.
int CpuInfo::GetVendorCode() const
{
    if (m_strVendor == QLatin1String("GenuineIntel"))
        return 1;
    if (m_strVendor == QLatin1String("AuthenticAMD"))
        return 2;
    if (m_strVendor == QLatin1String("CyrixInstead"))
        return 3;
    if (m_strVendor == QLatin1String("CentaurHauls"))
        return 4;
    return 0;
}

void CpuInfo::MeasureSpeed()
{
    const int vendor = GetVendorCode();
    const int family = GetFamily();
    // For other processors m_strSpeed keeps its earlier text, "0" in a new object.
    if (!((vendor == 1 && family > 4) || (vendor == 2 && family > 5)))
        return;
    // What the kernel knows first; it costs no waiting.
    long mhz = long(m_dKernelMhz + 0.5);
#if defined(__x86_64__) || defined(__i386__)
    if (mhz <= 0) {
        // The time-stamp counter over 300 ms of the monotonic clock.
        QElapsedTimer clock;
        // The real elapsed time is measured because msleep may sleep longer than asked. Ticks per
        // microsecond are MHz: 720,000,000 ticks in 300,000 microseconds give 2400. The calling
        // thread is blocked meanwhile.
        clock.start();
        const unsigned long long start = __rdtsc();
        QThread::msleep(300);
        const unsigned long long ticks = __rdtsc() - start;
        const qint64 micro = clock.nsecsElapsed() / 1000;
        if (micro > 0)
            mhz = long(ticks / (unsigned long long)micro);
    }
#endif
    m_strSpeed = mhz > 0 ? kv::Sprintf(QStringLiteral("%ld MHz"), mhz) : QStringLiteral("Unknown");
}

void CpuInfo::CopyFrom(const CpuInfo& other)
{
    if (&other != this)
        *this = other;
}

// ---------------------------------------------------------------- system, memory, network

void OSInfo::Collect()
{
    const kv::OsFacts facts = kv::ReadOsFacts();
    // On failure m_nCode and m_strLine keep their previous values, 0 and empty in a new object.
    if (facts.system.isEmpty()) {
        m_strName = QStringLiteral("Failed in call to GetOSVersion");
        m_strBuild = m_strVersion = m_strServicePack = QStringLiteral("unknown");
        return;
    }
    m_nCode = OS_LINUX;
    m_strName = facts.prettyName.isEmpty() ? facts.system : facts.prettyName;
    m_strLine = m_strName + u' ' + facts.system + u' ' + facts.release + u' ' + facts.machine;
    m_strBuild = facts.version;
    // "6.01" for a kernel 6.1.x, as the version text has always been made.
    const QStringList numbers = facts.release.split(u'.');
    // A suffix on the second number is cut at the dash, since toInt would give 0 for "1-rc3". A
    // missing number counts as 0, so "6" becomes "6.00".
    m_strVersion = kv::Sprintf(QStringLiteral("%d.%02d"), numbers.value(0).toInt(),
                               numbers.value(1).section(u'-', 0, 0).toInt());
    m_strServicePack.clear();
}

void OSInfo::CopyFrom(const OSInfo& other)
{
    if (&other != this)
        *this = other;
}

void MemoryInfo::Collect()
{
    const kv::MemoryFacts facts = kv::ReadMemoryFacts();
    dwLength = kMemoryStatusSize;
    // Percentage in use: 16 GiB in total with 4 GiB available gives 100 - 25 = 75. A total of 0
    // would divide by zero and gives 0 instead.
    dwMemoryLoad = facts.total > 0 ? uint32_t(100 - facts.available * 100 / facts.total) : 0;
    dwTotalPhys = Clamp32(facts.total);
    dwAvailPhys = Clamp32(facts.available);
    dwTotalPageFile = Clamp32(facts.total + facts.swapTotal);
    dwAvailPageFile = Clamp32(facts.available + facts.swapFree);
    // An address space of 0 is taken as unlimited, so both virtual counters normally end at the
    // 32-bit limit.
    const uint64_t space = facts.addressSpace != 0 ? facts.addressSpace : UINT64_MAX;
    dwTotalVirtual = Clamp32(space);
    dwAvailVirtual = Clamp32(space > facts.processSize ? space - facts.processSize : 0);
}

void MemoryInfo::CopyFrom(const MemoryInfo& other)
{
    if (&other != this)
        *this = other;
}

void SocketInfo::Collect(int major, int minor)
{
    (void)major;
    (void)minor;
    // Sockets need no start-up here: there is no library version to tell.
    m_strVersion = m_strHighVersion = QStringLiteral("Unknown");
    m_strDescription = QStringLiteral("Linux sockets");
    m_strStatus = QStringLiteral("Running");
    const kv::HostFacts host = kv::ReadHostFacts();
    m_strMaxSockets = kv::Sprintf(QStringLiteral("%ld"), (long long)host.maxSockets);
    m_strMaxDatagram = kv::Sprintf(QStringLiteral("%d"), kMaxDatagram);
    m_strHostAddress = host.address.isEmpty() ? QStringLiteral("Unknown") : host.address;
    m_strHostName = host.hostName.isEmpty() ? QStringLiteral("Unknown") : host.hostName;
    // Unlike m_strHostName, the computer and user names stay empty when nothing is known.
    m_strComputerName = host.hostName;
    m_strUserName = host.userName;
}

void SocketInfo::CopyFrom(const SocketInfo& other)
{
    if (&other != this)
        *this = other;
}

void DriveInfo::Collect(unsigned kinds)
{
    m_arDrives.clear();
    for (const kv::DriveFacts& facts : kv::ReadDrives(kinds)) {
        DriveStats drive;
        drive.m_strType = QString::fromLatin1(DriveTypeText(facts.kind));
        drive.m_strRoot = facts.root;
        // The whole number of bytes: drives are far beyond 32 bits now.
        drive.m_strTotal = kv::Sprintf(QStringLiteral("%llu"), (unsigned long long)facts.total);
        drive.m_strFree = kv::Sprintf(QStringLiteral("%llu"), (unsigned long long)facts.free);
        drive.m_strVolume = facts.label;
        drive.m_strSerial = facts.serial;
        drive.m_strFileSystem = facts.fileSystem;
        m_arDrives.append(drive);
    }
}

void DriveInfo::CopyFrom(const DriveInfo& other)
{
    if (&other != this)
        m_arDrives = other.m_arDrives;
}

void MouseInfo::Collect()
{
    QFile devices(QStringLiteral("/proc/bus/input/devices"));
    // The search is case-sensitive and covers at most the first 1 MiB. A list that cannot be
    // opened counts as no mouse.
    m_bPresent = devices.open(QIODevice::ReadOnly) && devices.read(1 << 20).contains("mouse") ? 1 : 0;
}

void LocaleInfo::Collect()
{
    const QLocale locale = QLocale::system();
    // The suite's code pages do not follow the locale.
    m_nAnsiCodePage = 1251;
    m_nOemCodePage = 866;
    m_strCalendar = QStringLiteral("Gregorian - Localized");
    m_strLanguage = QLocale::languageToString(locale.language());
    m_strCountry = QLocale::territoryToString(locale.territory());
    m_strLongDate = locale.dateFormat(QLocale::LongFormat);
    m_strTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    m_strCurrency = locale.currencySymbol();
    // Qt marks a 12-hour format with AP: "h:mm AP" matches, "HH:mm" does not.
    m_strClock = m_strTimeFormat.contains(QLatin1String("AP"), Qt::CaseInsensitive)
        ? QStringLiteral("AM / PM 12-hour format")
        : QStringLiteral("24-hour format");
    m_strSystemLanguage = locale.nativeLanguageName();
    m_strTimeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// ---------------------------------------------------------------- the whole

SysInfo::SysInfo(bool measureSpeed, unsigned driveKinds) : m_drives(driveKinds)
{
    if (measureSpeed)
        m_cpu.MeasureSpeed();
}

// Detect must run before MeasureSpeed. Without measureSpeed the old speed text stays beside the
// new identification.
void SysInfo::Refresh(bool measureSpeed, unsigned driveKinds, int socketMajor, int socketMinor)
{
    m_cpu.Detect();
    if (measureSpeed)
        m_cpu.MeasureSpeed();
    m_drives.Collect(driveKinds);
    m_network.Collect(socketMajor, socketMinor);
    m_memory.Collect();
    m_mouse.Collect();
    m_keyboard.Collect();
    m_locale.Collect();
}

void SysInfo::CopyFrom(const SysInfo& other)
{
    m_cpu.CopyFrom(other.m_cpu);
    m_os.CopyFrom(other.m_os);
    m_memory.CopyFrom(other.m_memory);
    m_network.CopyFrom(other.m_network);
    m_drives.CopyFrom(other.m_drives);
    m_mouse.CopyFrom(other.m_mouse);
    m_keyboard.CopyFrom(other.m_keyboard);
    m_locale.CopyFrom(other.m_locale);
}

CICSysInfo::CICSysInfo() : SysInfo(true, kv::DriveFixed | kv::DriveNetwork)
{
    m_nHeader1 = HEADER_LINUX_FACTS;
}

// The pointer tables serve writing and reading alike, so reordering an entry changes the format in
// both directions. Vendor, caches, mouse, keyboard and locale are not carried: after reading they
// still hold what this object had before.
void CICSysInfo::Serialize(CArchive& ar)
{
    QString* texts[] = {&m_cpu.m_strName,       &m_cpu.m_strSpeed,         &m_cpu.m_strCount};
    QString* osTexts[] = {&m_os.m_strLine, &m_os.m_strBuild, &m_os.m_strName, &m_os.m_strVersion,
                          &m_os.m_strServicePack};
    uint32_t* memory[] = {&m_memory.dwAvailPageFile, &m_memory.dwAvailPhys,     &m_memory.dwAvailVirtual,
                          &m_memory.dwLength,        &m_memory.dwMemoryLoad,    &m_memory.dwTotalPageFile,
                          &m_memory.dwTotalPhys,     &m_memory.dwTotalVirtual};
    SocketInfo& n = m_network;
    QString* network[] = {&n.m_strVersion,  &n.m_strHighVersion, &n.m_strDescription, &n.m_strStatus,
                          &n.m_strMaxSockets, &n.m_strHostAddress, &n.m_strHostName, &n.m_strMaxDatagram,
                          &n.m_strComputerName, &n.m_strUserName};
    if (ar.IsStoring()) {
        ar.Write(kSignature, 5);
        // Header 3 goes before header 2, and the reading side expects the same order.
        ar << kArchiveVersion << m_nHeader1 << m_nHeader3 << m_nHeader2;
        for (QString* text : texts)
            ar.WriteStringW(*text);
        ar << m_cpu.m_arSignature[0] << m_os.m_nCode;
        for (QString* text : osTexts)
            ar.WriteStringW(*text);
        for (uint32_t* counter : memory)
            ar << *counter;
        for (QString* text : network)
            ar.WriteStringW(*text);
        ar << uint32_t(m_drives.m_arDrives.size());
        for (const DriveStats& drive : m_drives.m_arDrives)
            for (const QString& text : {drive.m_strType, drive.m_strRoot, drive.m_strTotal, drive.m_strFree,
                                        drive.m_strVolume, drive.m_strSerial, drive.m_strFileSystem})
                ar.WriteStringW(text);
        return;
    }
    char signature[5] = {};
    ar.ReadExact(signature, 5);
    // Compared without regard to case; another signature reads nothing.
    if (QByteArray(signature, 5).toLower() != QByteArray(kSignature, 5))
        return;
    // Read to move past it; the value does not influence how the rest is read.
    uint16_t version = 0;
    ar >> version >> m_nHeader1 >> m_nHeader3 >> m_nHeader2;
    for (QString* text : texts)
        *text = ar.ReadString();
    ar >> m_cpu.m_arSignature[0] >> m_os.m_nCode;
    for (QString* text : osTexts)
        *text = ar.ReadString();
    for (uint32_t* counter : memory)
        ar >> *counter;
    for (QString* text : network)
        *text = ar.ReadString();
    uint32_t count = 0;
    ar >> count;
    // Seven texts of at least one byte each.
    ar.CheckBytesLeft(uint64_t(count) * 7);
    m_drives.m_arDrives.clear();
    for (uint32_t i = 0; i < count; ++i) {
        DriveStats drive;
        // Must name the seven texts in the order of the writing loop above.
        for (QString* text : {&drive.m_strType, &drive.m_strRoot, &drive.m_strTotal, &drive.m_strFree,
                              &drive.m_strVolume, &drive.m_strSerial, &drive.m_strFileSystem})
            *text = ar.ReadString();
        m_drives.m_arDrives.append(drive);
    }
}
