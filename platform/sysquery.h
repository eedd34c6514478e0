#pragma once
// What the system tells about the machine, for the support package:
// processor, memory, operating system, mounted drives and the host. Read
// from /proc, /sys and /etc/os-release, uname, statvfs, the resolver and
// Qt; never through a shell or another program. Each reader has a parser
// of the file's text beside it, so that the rules can be checked on any
// text.

#include <QList>
#include <QString>
#include <cstdint>

namespace kv {

struct CpuFacts
{
    QString vendor;          // "GenuineIntel"; empty when not told
    QString brand;           // "model name"; empty when not told
    int family = 0;
    int model = 0;
    int stepping = 0;
    bool mmx = false;
    int count = 0;           // processors online
    double mhz = 0.0;        // 0: not told
};
// The first processor of a /proc/cpuinfo text, the count of processors in it.
CpuFacts ParseCpuInfo(const QByteArray& text);
// /proc/cpuinfo, the count from the processors online and the speed from
// cpufreq's maximum when it is there.
CpuFacts ReadCpuFacts();

struct MemoryFacts
{
    uint64_t total = 0;          // bytes of memory
    uint64_t available = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;
    uint64_t addressSpace = 0;   // the process's address space limit (0: none)
    uint64_t processSize = 0;    // the process's virtual size
};
// A /proc/meminfo text (values in kB).
MemoryFacts ParseMemInfo(const QByteArray& text);
MemoryFacts ReadMemoryFacts();

struct OsFacts
{
    QString system;      // uname sysname: "Linux"
    QString release;     // uname release: "6.1.0-13-amd64"
    QString version;     // uname version
    QString machine;     // uname machine: "x86_64"
    QString prettyName;  // PRETTY_NAME of os-release: "Debian GNU/Linux 12 (bookworm)"
};
// PRETTY_NAME of an os-release text (quotes removed); empty without one.
QString ParseOsReleaseName(const QByteArray& text);
OsFacts ReadOsFacts();

// Drive kinds, the bits asked for.
enum DriveKind : unsigned { DriveFixed = 1, DriveNetwork = 2, DriveRemovable = 4, DriveCdRom = 8 };
struct MountEntry
{
    QString device;
    QString mountPoint;
    QString fileSystem;
};
// The lines of a mounts text (/proc/self/mounts), octal escapes decoded.
QList<MountEntry> ParseMounts(const QByteArray& text);
// The kind of a mount (0: not a drive, such as proc, sysfs or tmpfs);
// removable tells whether its block device is removable.
unsigned DriveKindOf(const MountEntry& entry, bool removable);

struct DriveFacts
{
    unsigned kind = 0;
    QString root;
    uint64_t total = 0;   // bytes
    uint64_t free = 0;
    QString label;        // volume name
    QString serial;       // the file system's UUID
    QString fileSystem;
};
// The mounted drives of the kinds asked for, each mount point once.
QList<DriveFacts> ReadDrives(unsigned kinds);

struct HostFacts
{
    QString hostName;
    QString address;     // the last IPv4 address of the interfaces (not loopback), dotted
    QString userName;
    long maxSockets = 0; // the open-file limit
};
HostFacts ReadHostFacts();

} // namespace kv
