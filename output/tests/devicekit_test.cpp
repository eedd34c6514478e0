// The device list in "flowout.cfg": the default list, damaged files, the
// name rules and the atomic save.

#include "output/devicehpgl.h"
#include "output/deviceinves.h"
#include "output/devicekit.h"
#include "output/devicestd.h"
#include "output/tests/devicetestkit.h"

#include "geometry/exception.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using devicetest::ReadAll;
using devicetest::WriteAll;

// Three devices of three kinds, saved in the folder.
void SaveThree(const QString& folder)
{
    // The devices go straight into m_devices, so the file holds exactly these three in this order,
    // each of a different class. The damage tests rely on the second one being
    // CICDeviceInvesCutter.
    CICDeviceKit kit;
    kit.m_devices.push_back(std::make_unique<CICDeviceHPGL430>());
    kit.m_devices.push_back(std::make_unique<CICDeviceInvesCutter>());
    kit.m_devices.push_back(std::make_unique<CICDeviceSTD>());
    const char* names[] = {"Первый", "Второй", "Третий"};
    for (int i = 0; i < 3; ++i)
        kit.GetAt(i)->m_strName = QString::fromUtf8(names[i]);
    // One setting besides the name is changed on the first device, so a load that restored names
    // but lost other fields would be noticed.
    kit.GetAt(0)->m_strFolder = QStringLiteral("/out");
    kit.Save(folder, nullptr);
}

TEST(DeviceKitTest, PrototypesAreTheThirteenKindsInTheirOrder)
{
    CICDeviceKit kit;
    ASSERT_EQ(kit.m_prototypes.size(), 13u);
    const char* types[] = {"Плоттер HP DesignJet 510", "Плоттер HP DesignJet 500", "Плоттер Algotex",
                           "Плоттер Encad Cadjet2", "Плоттер Calcomp TechJet", "Плоттер SummaCut", "Плоттер FlyPen",
                           "Плоттер HPGL перьевой", "Плоттер Microdinamics", "Раскройная машина Investronica",
                           "Плоттер Investronica", "ISO файл для вывода на АРК", "ISO файл для вывода на плоттер"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(kit.m_prototypes[size_t(i)]->m_strTypeName, QString::fromUtf8(types[i])) << i;
    // Constructing a kit fills the prototypes only. The device list stays empty until Load or
    // CreateDefaults runs or a caller pushes devices.
    EXPECT_EQ(kit.GetCount(), 0);
}

TEST(DeviceKitTest, WithoutTheFileTheListHoldsTheDefaultDevice)
{
    QTemporaryDir dir;
    CICDeviceKit kit;
    // The temporary folder is new and holds no list file, so Load has to fall back to the default
    // list without throwing.
    kit.Load(dir.path());
    ASSERT_EQ(kit.GetCount(), 1);
    EXPECT_EQ(kit.GetAt(0)->m_strName, QStringLiteral("Плоттер HP DesignJet 510"));
    EXPECT_STREQ(kit.GetAt(0)->GetRuntimeClass()->m_lpszClassName, "CICDeviceHPGL430");

    // A stored list with no device loads as the default list too.
    CICDeviceKit empty;
    empty.Save(dir.path(), nullptr);
    // The length 6 has to be given, because the literal contains zero bytes and QByteArray would
    // otherwise stop at the first of them.
    EXPECT_EQ(ReadAll(CICDeviceKit::FilePath(dir.path())), QByteArray("\x01\x00\x00\x00\x00\x00", 6));
    CICDeviceKit again;
    again.Load(dir.path());
    EXPECT_EQ(again.GetCount(), 1);
}

TEST(DeviceKitTest, SavedListLoadsBackWithItsKindsAndSettings)
{
    QTemporaryDir dir;
    SaveThree(dir.path());
    CICDeviceKit kit;
    kit.Load(dir.path());
    ASSERT_EQ(kit.GetCount(), 3);
    // The class name shows that Load rebuilt the concrete kind. A kit that created some base
    // device with the right name would pass the name check below but fail here.
    EXPECT_STREQ(kit.GetAt(1)->GetRuntimeClass()->m_lpszClassName, "CICDeviceInvesCutter");
    EXPECT_EQ(kit.GetAt(1)->m_strName, QStringLiteral("Второй"));
    EXPECT_EQ(kit.GetAt(0)->m_strFolder, QStringLiteral("/out"));
    EXPECT_EQ(kit.FindByName(QStringLiteral("Третий")), 2);
    // The same name with a small first letter is not found, so the search is case sensitive and -1
    // means no match.
    EXPECT_EQ(kit.FindByName(QStringLiteral("третий")), -1);
    // The device passed in is left out of the list, which lets its own name stay usable when names
    // are compared. A null device leaves nothing out, hence three names in the next check.
    EXPECT_EQ(kit.GetOtherNames(kit.GetAt(1)), (QStringList{"Первый", "Третий"}));
    EXPECT_EQ(kit.GetOtherNames(nullptr).size(), 3);
}

TEST(DeviceKitTest, DamagedSecondDeviceLeavesTheFirstOnly)
{
    QTemporaryDir dir;
    SaveThree(dir.path());
    const QString path = CICDeviceKit::FilePath(dir.path());
    const QByteArray good = ReadAll(path);
    // The class name is stored as plain text, so its position marks where the second device
    // begins. Later cuts are measured from it, and indexOf gives -1 if it is missing, so the test
    // stops there.
    const int second = good.indexOf("CICDeviceInvesCutter");
    ASSERT_GT(second, 0);

    // An unknown class in place of the second device.
    QByteArray unknown = good;
    // The replacement also has 20 characters, so every later byte keeps its place and the class
    // name is the only thing wrong in the file.
    unknown.replace(second, 20, "CICDeviceXxxxxCutter");
    WriteAll(path, unknown);
    CICDeviceKit kit;
    kit.Load(dir.path());
    ASSERT_EQ(kit.GetCount(), 1);
    EXPECT_EQ(kit.GetAt(0)->m_strName, QStringLiteral("Первый"));

    // The file cut inside the second device.
    WriteAll(path, good.left(second + 60));
    // The kit still holds a device from the load before. A count of 1 therefore also shows that
    // Load replaces the list instead of adding to it.
    kit.Load(dir.path());
    ASSERT_EQ(kit.GetCount(), 1);
    EXPECT_EQ(kit.GetAt(0)->m_strName, QStringLiteral("Первый"));

    // Cut inside the first: nothing read, so the default list.
    WriteAll(path, good.left(40));
    kit.Load(dir.path());
    ASSERT_EQ(kit.GetCount(), 1);
    EXPECT_EQ(kit.GetAt(0)->m_strName, QStringLiteral("Плоттер HP DesignJet 510"));

    // A count far beyond the file reads what is there.
    QByteArray counted = good;
    // Bytes 2 and 3 hold the device count, low byte first, so FF 7F claims 32767 devices. Load
    // must stop at the end of the data and keep the three it has read.
    counted[2] = char(0xFF);
    counted[3] = char(0x7F);
    WriteAll(path, counted);
    kit.Load(dir.path());
    EXPECT_EQ(kit.GetCount(), 3);
}

TEST(DeviceKitTest, SaveThatCannotWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    SaveThree(dir.path());
    const QString path = CICDeviceKit::FilePath(dir.path());
    const QByteArray old = ReadAll(path);
    CICDeviceKit kit;
    // The kit being saved has to differ from the three stored devices, or the byte comparison at
    // the end could not tell a kept file from a rewritten one.
    kit.CreateDefaults();
    // The write right is taken from the folder and not from the file, since creating or renaming
    // an entry beside the old file needs the folder to be writable.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir.path()).isWritable())
        GTEST_SKIP() << "the folder stays writable (run as root)";
    try {
        kit.Save(dir.path(), nullptr);
        // ADD_FAILURE lets the test run on, while FAIL would return here and leave the folder
        // read-only, so that the temporary folder could not be removed.
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2004u);
    }
    // The right to write comes back before QTemporaryDir is destroyed, because its destructor has
    // to delete the file inside.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(path), old);
}

TEST(DeviceKitTest, FolderThatCannotBeMadeGivesItsMessage)
{
    QTemporaryDir dir;
    // A plain file stands where a parent folder is needed, so "file/sub" cannot be created by any
    // user, root included, and no skip is needed here.
    WriteAll(dir.filePath(QStringLiteral("file")), "x");
    CICDeviceKit kit;
    kit.CreateDefaults();
    try {
        kit.Save(dir.filePath(QStringLiteral("file/sub")), nullptr);
        FAIL();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2143u);
    }
}

// A stored strip or fragment length no layout can use (a damaged list)
// keeps the kind's value, and the load says so once for all devices; a
// length whose switch is off is kept as stored.
TEST(DeviceKitTest, StoredLengthsNoLayoutCanUseAreReplacedWithAMessage)
{
    QTemporaryDir dir;
    {
        CICDeviceKit kit;
        kit.m_devices.push_back(std::make_unique<CICDeviceHPGL430>());      // split by width
        kit.m_devices.push_back(std::make_unique<CICDeviceInvesCutter>());  // fragmentation
        kit.m_devices.push_back(std::make_unique<CICDeviceSTD>());          // neither
        const char* names[] = {"Первый", "Второй", "Третий"};
        for (int i = 0; i < 3; ++i)
            kit.GetAt(i)->m_strName = QString::fromUtf8(names[i]);
        // Lengths are kept in hundredths of a centimetre: 0.001 appears as "1e-05 см" in the
        // message below, and the kind's own 8800 as "88.0 см".
        kit.GetAt(0)->m_dWidth = 0.001;
        kit.GetAt(0)->m_strFolder = QStringLiteral("/out");
        kit.GetAt(1)->m_dFragment = 0.0;
        kit.GetAt(2)->m_dWidth = 0.0;
        kit.Save(dir.path(), nullptr);
    }
    // The recording service is shared by the whole process, so messages shown earlier must be
    // dropped before the count below means anything.
    kv::CurrentRecordingService()->Clear();
    CICDeviceKit kit;
    kit.Load(dir.path());
    ASSERT_EQ(kit.GetCount(), 3);
    EXPECT_EQ(kit.GetAt(0)->m_dWidth, 8800.0);
    EXPECT_EQ(kit.GetAt(0)->m_strFolder, QStringLiteral("/out"));
    EXPECT_EQ(kit.GetAt(1)->m_dFragment, 12000.0);
    EXPECT_EQ(kit.GetAt(2)->m_dWidth, 0.0);
    const auto& shown = kv::CurrentRecordingService()->shown;
    // Two devices are repaired but one message is shown, with a line for each, joined by a line
    // break in list order.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("У устройства \"Первый\" в списке устройств сохранено недопустимое "
                                            "значение \"1e-05 см\" поля \"Ширина\". Взято значение \"88.0 см\".\n"
                                            "У устройства \"Второй\" в списке устройств сохранено недопустимое "
                                            "значение \"0.0 см\" поля \"Фрагмент\". Взято значение \"120.0 см\"."));
    // Loaded again, a sound list says nothing.
    kit.Save(dir.path(), nullptr);
    kv::CurrentRecordingService()->Clear();
    kit.Load(dir.path());
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

} // namespace
