/*
 * Gathers facts about the machine from the kernel's text files and from libc calls. The processor,
 * memory, system and drive readers fetch text through one bounded file reader, hand it to parsers
 * that work on bytes alone and add what system calls report. A file that cannot be opened reads as
 * empty text, so a failure shows as fields left at their defaults, not as an error. Mounts take
 * the longest path: text to entries, entry to kind, then size, label and UUID for the kinds asked
 * for.
 */
#include "platform/sysquery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace kv {

namespace {

// A file that cannot be opened and an empty one look the same to callers: both give no bytes. The
// read stops at 1 << 20 bytes, 1 MiB.
QByteArray ReadSystemFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Files of /proc tell no size: read to their end, within reason.
    return file.read(1 << 20);
}

// "key<blanks>: value" lines.
bool SplitKeyValue(const QByteArray& line, QByteArray* key, QByteArray* value)
{
    // Splits at the first colon, so a value may hold colons of its own: "a : b:c" gives "a" and
    // "b:c". Without a colon key and value stay untouched, so use them only after true.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return false;
    *key = line.left(colon).trimmed();
    *value = line.mid(colon + 1).trimmed();
    return true;
}

// Octal escapes of mount fields ("\040" for a blank).
QString DecodeMountField(const QByteArray& field)
{
    // Bytes are gathered first and read as UTF-8 at the end, because one character may be spelled
    // by several escapes in a row.
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash: in "\040" at index 0 the test is 3
        // < 4, and octal 040 is 32, a blank. What is shorter, not octal or above 255, such as
        // "\777" (511), is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

// The name of the link in a /dev/disk/by-* folder that points at device.
QString DiskLinkName(const QString& folder, const QString& device)
{
    // Both sides are resolved to their real path, so a device given under an alias still matches
    // the link. The octal decoder leaves udev's "\x20" alone, since x20 is no octal number; the
    // replace after it makes that a blank.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    // The links lead to block devices, which Qt lists only with QDir::System.
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links)
        if (link.canonicalFilePath() == target)
            return DecodeMountField(link.fileName().toUtf8()).replace(QStringLiteral("\\x20"), QStringLiteral(" "));
    return QString();
}

// Whether the block device (or the disk it is a partition of) is removable.
bool IsRemovableDevice(const QString& device)
{
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    QString block = QStringLiteral("/sys/class/block/") + name;
    // A partition's directory sits inside its disk's, and the removable flag belongs to the disk:
    // a real path ending in block/sdb/sdb1 is cut to block/sdb.
    if (QFileInfo::exists(block + QStringLiteral("/partition")))
        block = QFileInfo(QFileInfo(block).canonicalFilePath()).absolutePath();
    return ReadSystemFile(block + QStringLiteral("/removable")).trimmed() == "1";
}

} // namespace

// Each "processor" line opens a block and raises the count, but details come from the first block
// alone: the second such line makes count 2 and first false, and later blocks are merely counted.
CpuFacts ParseCpuInfo(const QByteArray& text)
{
    CpuFacts facts;
    bool first = true;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray key, value;
        if (!SplitKeyValue(line, &key, &value))
            continue;
        if (key == "processor") {
            ++facts.count;
            first = facts.count == 1;
            continue;
        }
        if (!first)
            continue;
        if (key == "vendor_id")
            facts.vendor = QString::fromLatin1(value);
        else if (key == "model name")
            facts.brand = QString::fromUtf8(value);
        else if (key == "cpu family")
            facts.family = value.toInt();
        else if (key == "model")
            facts.model = value.toInt();
        else if (key == "stepping")
            facts.stepping = value.toInt();
        else if (key == "cpu MHz")
            facts.mhz = value.toDouble();
        else if (key == "flags")
            facts.mmx = value.split(' ').contains("mmx");
    }
    return facts;
}

CpuFacts ReadCpuFacts()
{
    CpuFacts facts = ParseCpuInfo(ReadSystemFile(QStringLiteral("/proc/cpuinfo")));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        facts.count = int(online);
    else if (facts.count == 0)
        facts.count = QThread::idealThreadCount();
    // The processor's rated speed, when the kernel knows it (kHz).
    const QByteArray max = ReadSystemFile(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    if (const double khz = max.trimmed().toDouble(); khz > 0)
        facts.mhz = khz / 1000.0;
    return facts;
}

MemoryFacts ParseMemInfo(const QByteArray& text)
{
    MemoryFacts facts;
    uint64_t free = 0, buffers = 0, cached = 0;
    // A flag of its own, because an estimate of 0 is a valid value and must not trigger the
    // fallback sum.
    bool haveAvailable = false;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray key, value;
        if (!SplitKeyValue(line, &key, &value))
            continue;
        // The first word is the number and the unit after it is dropped: "2048 kB" gives 2048 *
        // 1024 = 2097152 bytes. Text that is no number gives 0.
        const uint64_t bytes = value.split(' ').value(0).toULongLong() * 1024u;
        if (key == "MemTotal")
            facts.total = bytes;
        else if (key == "MemAvailable") {
            facts.available = bytes;
            haveAvailable = true;
        } else if (key == "MemFree")
            free = bytes;
        else if (key == "Buffers")
            buffers = bytes;
        else if (key == "Cached")
            cached = bytes;
        else if (key == "SwapTotal")
            facts.swapTotal = bytes;
        else if (key == "SwapFree")
            facts.swapFree = bytes;
    }
    // Kernels before 3.14 tell no estimate.
    if (!haveAvailable)
        facts.available = free + buffers + cached;
    return facts;
}

MemoryFacts ReadMemoryFacts()
{
    MemoryFacts facts = ParseMemInfo(ReadSystemFile(QStringLiteral("/proc/meminfo")));
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        facts.addressSpace = uint64_t(limit.rlim_cur);
    for (const QByteArray& line : ReadSystemFile(QStringLiteral("/proc/self/status")).split('\n')) {
        QByteArray key, value;
        if (SplitKeyValue(line, &key, &value) && key == "VmSize")
            facts.processSize = value.split(' ').value(0).toULongLong() * 1024u;
    }
    return facts;
}

QString ParseOsReleaseName(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        QByteArray value = line.mid(12).trimmed();
        // Quotes go only as a matching pair. The size test comes first because front and back need
        // a non-empty value, and a lone quote is no pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return QString();
}

OsFacts ReadOsFacts()
{
    OsFacts facts;
    utsname names {};
    if (uname(&names) == 0) {
        facts.system = QString::fromUtf8(names.sysname);
        facts.release = QString::fromUtf8(names.release);
        facts.version = QString::fromUtf8(names.version);
        facts.machine = QString::fromUtf8(names.machine);
    }
    facts.prettyName = ParseOsReleaseName(ReadSystemFile(QStringLiteral("/etc/os-release")));
    if (facts.prettyName.isEmpty())
        facts.prettyName = ParseOsReleaseName(ReadSystemFile(QStringLiteral("/usr/lib/os-release")));
    return facts;
}

QList<MountEntry> ParseMounts(const QByteArray& text)
{
    QList<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        // Splitting comes before decoding: a blank inside a path is still "\040" here and cannot
        // be taken for a field separator. The empty piece after the last newline has too few
        // fields and is dropped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        entries.append({DecodeMountField(fields[0]), DecodeMountField(fields[1]), QString::fromUtf8(fields[2])});
    }
    return entries;
}

// The order of the tests decides. Network file systems come first since their device is often no
// /dev path. Optical ones come before loop devices, so an ISO image on /dev/loop0 is DriveCdRom
// while an ext4 image there gives 0.
unsigned DriveKindOf(const MountEntry& entry, bool removable)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"),  QStringLiteral("nfs4"), QStringLiteral("cifs"),       QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("9p"),  QStringLiteral("fuse.sshfs"), QStringLiteral("afs"),
        QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("davfs"),
    };
    static const QSet<QString> optical = {QStringLiteral("iso9660"), QStringLiteral("udf")};
    if (network.contains(entry.fileSystem))
        return DriveNetwork;
    if (!entry.device.startsWith(QStringLiteral("/dev/")))
        return 0;   // proc, sysfs, tmpfs, overlays and the like
    if (optical.contains(entry.fileSystem) || QFileInfo(entry.device).fileName().startsWith(QStringLiteral("sr")))
        return DriveCdRom;
    if (entry.device.startsWith(QStringLiteral("/dev/loop")))
        return 0;   // images such as snaps
    return removable ? DriveRemovable : DriveFixed;
}

QList<DriveFacts> ReadDrives(unsigned kinds)
{
    QList<DriveFacts> drives;
    QSet<QString> seen;
    for (const MountEntry& entry : ParseMounts(ReadSystemFile(QStringLiteral("/proc/self/mounts")))) {
        const bool blockDevice = entry.device.startsWith(QStringLiteral("/dev/"));
        const unsigned kind = DriveKindOf(entry, blockDevice && IsRemovableDevice(entry.device));
        // Kind 0 shares no bit with the mask, so such mounts drop out whatever was asked for. The
        // kind is tested first, which spares unwanted mounts the look at their directory; the
        // first entry of a mount point wins.
        if ((kind & kinds) == 0 || seen.contains(entry.mountPoint) || !QFileInfo(entry.mountPoint).isDir())
            continue;
        seen.insert(entry.mountPoint);
        DriveFacts drive;
        drive.kind = kind;
        drive.root = entry.mountPoint;
        drive.fileSystem = entry.fileSystem;
        // A drive that does not answer (a network share gone) keeps 0.
        struct statvfs space {};
        if (statvfs(QFile::encodeName(entry.mountPoint).constData(), &space) == 0) {
            // The counts are in f_frsize units and are widened before multiplying. f_bavail leaves
            // out blocks reserved for root, so free can be less than total minus used.
            drive.total = uint64_t(space.f_blocks) * space.f_frsize;
            drive.free = uint64_t(space.f_bavail) * space.f_frsize;
        }
        if (blockDevice) {
            drive.label = DiskLinkName(QStringLiteral("/dev/disk/by-label"), entry.device);
            drive.serial = DiskLinkName(QStringLiteral("/dev/disk/by-uuid"), entry.device);
        }
        drives.append(drive);
    }
    return drives;
}

HostFacts ReadHostFacts()
{
    HostFacts facts;
    // Zeroed and offered one byte short, so the name stays terminated even when it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0)
        facts.hostName = QString::fromUtf8(name);
    // The addresses of the interfaces, not the resolver: no name server is
    // asked, so nothing waits on the network.
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
        for (ifaddrs* a = interfaces; a != nullptr; a = a->ifa_next) {
            if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK))
                continue;
            char text[INET_ADDRSTRLEN] = {};
            // The cast holds because the family was tested to be AF_INET. A later interface
            // overwrites an earlier address.
            const auto* address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
                facts.address = QString::fromLatin1(text);
        }
        freeifaddrs(interfaces);
    }
    if (const passwd* user = getpwuid(getuid()))
        facts.userName = QString::fromUtf8(user->pw_name);
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0)
        facts.maxSockets = files.rlim_cur == RLIM_INFINITY ? -1 : long(files.rlim_cur);
    return facts;
}

} // namespace kv
