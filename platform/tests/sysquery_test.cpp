// The machine's facts: the parsers of the system files on known texts, and
// the readers on this machine.

#include "platform/sysquery.h"

#include <gtest/gtest.h>

// Two processor blocks feed the parser. Identity, speed and flags must come from the first block,
// while the count covers both.
TEST(SysQuery, CpuInfoTakesTheFirstProcessorAndCountsThemAll)
{
    // The second block differs on purpose: if later lines overwrote earlier ones, the vendor would
    // read AuthenticAMD and mmx would turn false. The keys end in one or two tabs and "model" is a
    // prefix of "model name", so the parser has to match the whole trimmed key.
    const QByteArray text = "processor\t: 0\n"
                            "vendor_id\t: GenuineIntel\n"
                            "cpu family\t: 6\n"
                            "model\t\t: 158\n"
                            "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
                            "stepping\t: 10\n"
                            "cpu MHz\t\t: 3192.000\n"
                            "flags\t\t: fpu vme mmx sse\n"
                            "\n"
                            "processor\t: 1\n"
                            "vendor_id\t: AuthenticAMD\n"
                            "flags\t\t: fpu\n";
    const kv::CpuFacts cpu = kv::ParseCpuInfo(text);
    EXPECT_EQ(cpu.vendor, QStringLiteral("GenuineIntel"));
    EXPECT_EQ(cpu.brand, QStringLiteral("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    EXPECT_EQ(cpu.family, 6);
    EXPECT_EQ(cpu.model, 158);
    EXPECT_EQ(cpu.stepping, 10);
    EXPECT_TRUE(cpu.mmx);
    EXPECT_DOUBLE_EQ(cpu.mhz, 3192.0);
    EXPECT_EQ(cpu.count, 2);
    // Empty input gives a count of zero, not an assumed single processor.
    EXPECT_EQ(kv::ParseCpuInfo(QByteArray()).count, 0);
}

TEST(SysQuery, MemInfoInBytesWithAnEstimateForOldKernels)
{
    const kv::MemoryFacts memory = kv::ParseMemInfo("MemTotal:       16318480 kB\n"
                                                    "MemFree:         1000000 kB\n"
                                                    "MemAvailable:    8000000 kB\n"
                                                    "SwapTotal:       2000000 kB\n"
                                                    "SwapFree:        1500000 kB\n");
    // The file counts in kB and the facts in bytes. 16318480 * 1024 is about 16.7 billion, beyond
    // 32 bits, hence the ull factor.
    EXPECT_EQ(memory.total, 16318480ull * 1024);
    EXPECT_EQ(memory.available, 8000000ull * 1024);
    EXPECT_EQ(memory.swapTotal, 2000000ull * 1024);
    EXPECT_EQ(memory.swapFree, 1500000ull * 1024);
    const kv::MemoryFacts old = kv::ParseMemInfo("MemTotal: 100 kB\nMemFree: 10 kB\nBuffers: 5 kB\nCached: 20 kB\n");
    // With no MemAvailable line the estimate is free plus buffers plus cached: 10 + 5 + 20 = 35
    // kB.
    EXPECT_EQ(old.available, 35ull * 1024);
}

TEST(SysQuery, MountsAndTheirDriveKinds)
{
    // The mount table writes a space inside a path as octal \040, so the fourth entry must come
    // back as "my share".
    const QList<kv::MountEntry> mounts = kv::ParseMounts("/dev/sda1 / ext4 rw 0 0\n"
                                                         "proc /proc proc rw 0 0\n"
                                                         "tmpfs /run tmpfs rw 0 0\n"
                                                         "server:/share /mnt/my\\040share nfs4 rw 0 0\n"
                                                         "/dev/sr0 /media/cd iso9660 ro 0 0\n"
                                                         "/dev/loop3 /snap/core squashfs ro 0 0\n"
                                                         "/dev/sdb1 /media/stick vfat rw 0 0\n");
    // An assertion, because the checks below index entries up to 6.
    ASSERT_EQ(mounts.size(), 7);
    EXPECT_EQ(mounts[3].mountPoint, QStringLiteral("/mnt/my share"));
    // Expected kinds in the order of the lines above. Zero means the mount counts as no drive:
    // proc, tmpfs and the loop-mounted squashfs image.
    const unsigned kinds[] = {kv::DriveFixed, 0, 0, kv::DriveNetwork, kv::DriveCdRom, 0, kv::DriveRemovable};
    // The second argument is true for the last entry alone, which is expected to be removable;
    // sda1 gets false and is fixed.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kv::DriveKindOf(mounts[i], i == 6), kinds[i]) << i;
}

TEST(SysQuery, OsReleaseNameLosesItsQuotes)
{
    // NAME stands first and is also the tail of PRETTY_NAME, so a loose key match would return
    // Debian alone.
    EXPECT_EQ(kv::ParseOsReleaseName("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(kv::ParseOsReleaseName("PRETTY_NAME=Plain\n"), QStringLiteral("Plain"));
    // NAME does not stand in for a missing PRETTY_NAME; the result is empty.
    EXPECT_TRUE(kv::ParseOsReleaseName("NAME=x\n").isEmpty());
}

TEST(SysQuery, ThisMachineTellsItsFacts)
{
    // The values differ from machine to machine, so the checks below are mostly bounds and
    // relations.
    const kv::CpuFacts cpu = kv::ReadCpuFacts();
    EXPECT_GT(cpu.count, 0);
    const kv::MemoryFacts memory = kv::ReadMemoryFacts();
    EXPECT_GT(memory.total, 0u);
    EXPECT_LE(memory.available, memory.total);
    EXPECT_GT(memory.processSize, 0u);
    const kv::OsFacts os = kv::ReadOsFacts();
    EXPECT_EQ(os.system, QStringLiteral("Linux"));
    EXPECT_FALSE(os.release.isEmpty());
    const kv::HostFacts host = kv::ReadHostFacts();
    EXPECT_FALSE(host.hostName.isEmpty());
    EXPECT_FALSE(host.userName.isEmpty());
    EXPECT_NE(host.maxSockets, 0);
    // Whatever is mounted, each root is listed once with its size.
    QStringList roots;
    // The kinds are bits joined into a mask; CD-ROM drives are not asked for here.
    for (const kv::DriveFacts& drive : kv::ReadDrives(kv::DriveFixed | kv::DriveNetwork | kv::DriveRemovable)) {
        EXPECT_FALSE(roots.contains(drive.root)) << drive.root.toStdString();
        roots << drive.root;
        EXPECT_LE(drive.free, drive.total);
    }
}
