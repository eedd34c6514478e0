// Driving jobs through devices: the layout on the medium, the order of the
// operations, and the targets (folder files written beside and renamed,
// serial ports, printers) with their messages.

#include "output/deviceoutput.h"

#include "output/devicehpgl.h"
#include "output/deviceinves.h"
#include "output/devicestd.h"
#include "output/flow.h"
#include "output/tests/devicetestkit.h"

#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

using devicetest::ReadAll;

// A square 0..100 with a notch, drawn with pen 1.
void Square(CICFlow& job, const QString& name = QStringLiteral("Перед"))
{
    job.SetName(name);
    job.AddDetal(1);
    job.AddContourBegin();
    // The fifth point repeats the first, so the loop can read p[i + 1] for its last side (i = 3,
    // from 0,100 back to 0,0) and the outline closes.
    const double p[][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        job.AddGeom(CICGeomSegment(p[i][0], p[i][1], p[i + 1][0], p[i + 1][1]));
    // The notch starts in the middle of the bottom side and runs 10 units inward. It touches no
    // corner, so the pen must be lifted to reach it.
    job.AddCleave(CICGeomSegment(50, 0, 50, 10));
}

QByteArray WriteThrough(CICDevice& device, CICFlow& job)
{
    // The stream is collected in memory, which bypasses the choice of folder, port or printer and
    // leaves the bytes that any target should get.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    kv::output::WriteJob(device, job, out);
    return out.data();
}

class DeviceOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are one object shared by the process. They are reset before each test and
        // again in TearDown, so that a path into a deleted temporary folder does not reach the
        // next test.
        CICDeviceSettings::Current() = {};
        // Head and tail files given by bare name are looked up under this path, so the tests put
        // them straight into the temporary folder.
        CICDeviceSettings::Current().programPath = m_dir.path();
        m_device.m_strName = QStringLiteral("Плоттер");
        m_device.m_nOutputTarget = CICDevice::TargetFolder;
        // The "out" folder is only named here and not created, so a successful output to it also
        // shows that SendJob makes the folder.
        m_device.m_strFolder = m_dir.filePath(QStringLiteral("out"));
    }
    void TearDown() override { CICDeviceSettings::Current() = {}; }
    QTemporaryDir m_dir;
    CICDeviceHPGL m_device;
};

TEST_F(DeviceOutputTest, JobGoesToAFileNamedAfterItInTheDevicesFolder)
{
    CICFlow job;
    Square(job);
    const QString path = kv::output::SendJob(m_device, job);
    EXPECT_EQ(path, m_dir.filePath(QStringLiteral("out/Перед.plt")));
    // Job units are multiplied by 4, so 100 becomes 400. Each side begins where the last one
    // ended, so the outline is drawn with the pen down throughout, and the pen is lifted only to
    // move to the notch at 200,0.
    EXPECT_EQ(ReadAll(path), QByteArray("\x1b.(;IN;SC;VS60;PU;SP1;PA0,0;PD;PA400,0;PA400,400;PA0,400;PA0,0;PU;PA200,0;"
                                        "PD;PA200,40;PU;"));
    // Overwriting is the default; without it the next file gets a number.
    CICFlow again;
    Square(again);
    EXPECT_EQ(kv::output::SendJob(m_device, again), path);
    m_device.SetOption(CICDevice::OptOverwrite, false);
    m_device.m_strExtension = QStringLiteral(".hpgl");
    CICFlow third;
    Square(third, QStringLiteral("a/b"));
    // The slash in the job name becomes an underscore, or it would point to a subfolder. No such
    // file exists yet, so no number is added even with overwriting off.
    EXPECT_EQ(kv::output::SendJob(m_device, third), m_dir.filePath(QStringLiteral("out/a_b.hpgl")));
    CICFlow fourth;
    Square(fourth, QStringLiteral("a/b"));
    // The name "a_b.hpgl" is now taken, so the number goes before the extension and the file stays
    // recognisable by its type.
    EXPECT_EQ(kv::output::SendJob(m_device, fourth), m_dir.filePath(QStringLiteral("out/a_b(1).hpgl")));
}

// The head file opens the output of every kind; the tail file closes the
// text streams, while an STD file ends with its last segment record.
TEST_F(DeviceOutputTest, HeadAndTailFilesFrameTheStream)
{
    // The head is 6 + 94 = 100 bytes long, which enters the exact size check for the STD stream
    // below.
    const QByteArray headBytes = QByteArray("<head>") + QByteArray(94, '.');
    for (const auto& [name, bytes] : {std::pair{"dev.head", headBytes}, {"dev.tail", QByteArray("<tail>")}}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    CICDeviceHPGL hpgl;
    CICDeviceInvesCutter cutter;
    CICDeviceSTD std;
    // An empty ending marks the STD kind, which writes no tail and is checked by its size instead.
    // The HPGL ending includes "PU;" to show that the pen is lifted before the tail.
    struct Case { CICDevice* device; QByteArray ending; };
    for (const Case& c : {Case{&hpgl, "PU;<tail>"}, Case{&cutter, "<tail>"}, Case{&std, QByteArray()}}) {
        SCOPED_TRACE(c.device->m_strTypeName.toStdString());
        c.device->m_bHeadTail = 1;
        c.device->m_strHeadFile = QStringLiteral("dev.head");
        c.device->m_strTailFile = QStringLiteral("dev.tail");
        // Each device writes twice, because state left from the first output could otherwise drop
        // or repeat the head in the second.
        for (int time = 0; time < 2; ++time) {
            CICFlow job;
            Square(job);
            const QByteArray out = WriteThrough(*c.device, job);
            EXPECT_TRUE(out.startsWith("<head>")) << out.constData();
            if (!c.ending.isEmpty()) {
                EXPECT_TRUE(out.endsWith(c.ending)) << out.constData();
                continue;
            }
            // The head, then the four sides and the notch as records.
            ASSERT_EQ(out.size(), headBytes.size() + 5 * CICDeviceSTD::kRecordSize) << time;
            EXPECT_EQ(out.right(CICDeviceSTD::kRecordSize).left(2), QByteArray("\x0f\x0e", 2));
        }
    }
}

TEST_F(DeviceOutputTest, FailedOutputLeavesTheOldFileAndNoTemporaryOne)
{
    CICFlow job;
    Square(job);
    // A good output comes first, so there is an old file that the failing one could spoil.
    const QString path = kv::output::SendJob(m_device, job);
    const QByteArray old = ReadAll(path);
    m_device.m_bHeadTail = 1;
    m_device.m_strHeadFile = QStringLiteral("missing.head");
    CICFlow next;
    Square(next);
    // The extra line makes the new drawing differ from the old one, so an overwritten file could
    // not pass for the kept one.
    next.AddGeom(CICGeomSegment(0, 0, 500, 500));
    try {
        kv::output::SendJob(m_device, next);
        FAIL();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2142u);
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("missing.head")));
    }
    EXPECT_EQ(ReadAll(path), old);
    // The whole folder listing is compared, so a temporary file left beside the plot would show up
    // as a second entry.
    EXPECT_EQ(QDir(m_device.m_strFolder).entryList(QDir::Files), QStringList{QStringLiteral("Перед.plt")});
}

// A medium that takes the first bytes and then refuses.
class FullDisk : public QIODevice
{
public:
    FullDisk() { open(QIODevice::WriteOnly); }
    qint64 readData(char*, qint64) override { return -1; }
    // m_taken counts calls, not bytes. The first call accepts at most 5 bytes and reports that
    // smaller number without an error, and later calls return -1, so a writer that ignores the
    // returned size would lose data unnoticed.
    qint64 writeData(const char*, qint64 size) override { return m_taken++ == 0 ? std::min<qint64>(size, 5) : -1; }
    int m_taken = 0;
};

TEST_F(DeviceOutputTest, AShortWriteFailsTheOutput)
{
    CICFlow job;
    Square(job);
    FullDisk disk;
    // WriteJob gets an open device and no path, so the file name the message should mention is set
    // by hand.
    m_device.m_strFileName = QStringLiteral("/media/full/plot.plt");
    try {
        kv::output::WriteJob(m_device, job, disk);
        FAIL();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2293u);
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("/media/full/plot.plt")));
    }
    // The disk is a local object and the device outlives it, so the device must let go of its
    // pointer even when the output throws.
    EXPECT_EQ(m_device.GetFile(), nullptr);
}

TEST_F(DeviceOutputTest, TargetsNotChosenOrAbsentGiveTheDevicesMessage)
{
    struct Case
    {
        int target;
        QString value;
        unsigned id;
    };
    // The first three rows leave the target's own field empty, which means nothing was chosen. The
    // last two name a port that does not exist, and that has a message of its own.
    const Case cases[] = {
        {CICDevice::TargetFolder, QString(), 19602},
        {CICDevice::TargetPrinter, QString(), 19601},
        {CICDevice::TargetPort, QString(), 19603},
        {CICDevice::TargetPort, QStringLiteral("/dev/kroveta-no-such-port"), 19604},
        {CICDevice::TargetPort, QStringLiteral("COM99"), 19604},
    };
    for (const Case& c : cases) {
        CICFlow job;
        Square(job);
        m_device.m_nOutputTarget = c.target;
        // One value goes into all three fields, so each row needs a single column whichever target
        // it selects.
        m_device.m_strFolder = m_device.m_strPrinter = m_device.m_strPort = c.value;
        try {
            kv::output::SendJob(m_device, job);
            // The loop carries on after a failure, so one run reports every row that goes wrong.
            ADD_FAILURE() << c.target;
        } catch (const CICException& e) {
            EXPECT_EQ(e.GetResourceId(), c.id) << c.target << " " << c.value.toStdString();
            EXPECT_FALSE(e.GetText().isEmpty());
        }
    }
    // A folder that cannot be made.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_device.m_nOutputTarget = CICDevice::TargetFolder;
    // The parent of this folder is the plain file just made, so the folder cannot be created
    // whatever the user's rights are.
    m_device.m_strFolder = m_dir.filePath(QStringLiteral("file/sub"));
    CICFlow job;
    Square(job);
    EXPECT_THROW(kv::output::SendJob(m_device, job), CICException);
}

TEST_F(DeviceOutputTest, PrinterQueueThatCannotBeReachedSaysSo)
{
    // CUPS reads its server from this variable. Pointing it at a socket that does not exist keeps
    // the test away from real queues on the machine and makes the failure certain.
    qputenv("CUPS_SERVER", "/nonexistent/kroveta-cups.sock");
    m_device.m_nOutputTarget = CICDevice::TargetPrinter;
    m_device.m_strPrinter = QStringLiteral("NoSuchPlotter");
    CICFlow job;
    Square(job);
    try {
        kv::output::SendJob(m_device, job);
        // FAIL would return before qunsetenv, and the variable would then stay set for the rest of
        // the process.
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 19605u);
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("NoSuchPlotter")));
    }
    qunsetenv("CUPS_SERVER");
}

TEST_F(DeviceOutputTest, SerialPortGetsTheStream)
{
    // The slave end of the pseudo terminal plays the serial port and is opened by name like a real
    // one, while the master end lets the test read what was sent.
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo terminal";
    m_device.m_nOutputTarget = CICDevice::TargetPort;
    m_device.m_strPort = QString::fromLocal8Bit(name);
    m_device.m_nPortSpeed = 19200;
    CICFlow job;
    Square(job);
    // For a port the returned text is the port's name, where a folder target gives the path of the
    // file.
    EXPECT_EQ(kv::output::SendJob(m_device, job), QString::fromLocal8Bit(name));
    QByteArray got;
    char buffer[512];
    // Without O_NONBLOCK the last read would wait forever for more bytes. With it, read returns -1
    // once the data is used up and the loop ends. The slave descriptor stays open until then, so
    // the master sees no hangup when the device closes the port.
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    close(slave);
    close(master);
    CICFlow same;
    Square(same);
    // The same drawing written to memory gives the expected bytes, so this checks that the port
    // adds, drops and converts nothing.
    EXPECT_EQ(got, WriteThrough(m_device, same));
}

TEST_F(DeviceOutputTest, WideJobIsLaidInStripsAlongTheRollWithSeparators)
{
    // The square is 100 high and the strip 60, so it is cut into parts of 60 and 40. Laid end to
    // end, each behind the offset of 10, they reach 10 + 100 + 10 + 100 = 220.
    m_device.m_bSplitByWidth = 1;
    m_device.m_dWidth = 60;
    m_device.m_dStripLeft = 10;
    CICFlow job;
    Square(job);
    const auto jobs = kv::output::LayOutJob(m_device, job);
    ASSERT_EQ(jobs.size(), 1u);
    CICDRect bounds;
    jobs[0]->GetBounds(bounds);
    // Two strips 60 high, each 100 long behind a 10 offset.
    EXPECT_DOUBLE_EQ(bounds.bottom, 0);
    EXPECT_DOUBLE_EQ(bounds.top, 60);
    EXPECT_DOUBLE_EQ(bounds.left, 10);
    EXPECT_DOUBLE_EQ(bounds.right, 220);
    // The top of the first strip is a separator line of its own.
    int tops = 0;
    // The square's own top side lies at 40 in the second strip (100 - 60), so a line at height 60
    // from 10 to 110 can only be the separator. The x limits leave out anything above the second
    // strip.
    for (int i = 0; i < jobs[0]->GetCount(); ++i)
        if (const auto* g = dynamic_cast<CICFlowGeom*>(jobs[0]->GetAt(i)))
            if (const auto* s = dynamic_cast<CICGeomSegment*>(g->GetGeometry());
                s && s->y1 == 60 && s->y2 == 60 && s->x1 == 10 && s->x2 == 110)
                ++tops;
    EXPECT_EQ(tops, 1);
}

TEST_F(DeviceOutputTest, FragmentsAreFedOneAfterAnother)
{
    m_device.m_bFragmentation = 1;
    // A length of 100 cut every 40 gives 40, 40 and 20, so three jobs come back, the last one
    // partly filled.
    m_device.m_dFragment = 40;
    m_device.m_bPaperFeed = 1;
    CICFlow job;
    Square(job);
    const auto jobs = kv::output::LayOutJob(m_device, job);
    ASSERT_EQ(jobs.size(), 3u);
    for (const auto& fragment : jobs) {
        CICDRect bounds;
        fragment->GetBounds(bounds);
        // Each fragment is moved back to its own origin, so its range is 0 to 40 and not its place
        // in the whole job. The small margin allows for rounding in the cutting.
        EXPECT_GE(bounds.left, -1e-9);
        EXPECT_LE(bounds.right, 40 + 1e-9);
    }
    CICFlow again;
    Square(again);
    const QByteArray out = WriteThrough(m_device, again);
    // WriteJob does the layout itself, so the uncut job is passed in. Three feeds for three
    // fragments mean that the last one is fed out too.
    EXPECT_EQ(out.count("FF;"), 3) << out.constData();
}

TEST_F(DeviceOutputTest, PenFilterWritesOnePassPerPenAndSortingGroupsPens)
{
    CICFlow job;
    // The pens come in the order 2, 1, 2, so written as they stand they would need a return to pen
    // 2. Both modes below have to avoid that.
    job.SetPen(2);
    job.AddGeom(CICGeomSegment(0, 0, 10, 0));
    job.SetPen(1);
    job.AddGeom(CICGeomSegment(0, 10, 10, 10));
    job.SetPen(2);
    job.AddGeom(CICGeomSegment(0, 20, 10, 20));
    m_device.m_bPenFilter = 1;
    m_device.m_bMovePen = 1;
    QByteArray out = WriteThrough(m_device, job);
    // The search for pen 2 starts at pen 1, so it finds a pass that follows it, although the job
    // itself begins with pen 2.
    const int pen1 = out.indexOf("SP1;"), pen2 = out.indexOf("SP2;", pen1);
    ASSERT_GT(pen1, 0) << out.constData();
    EXPECT_GT(pen2, pen1);
    EXPECT_EQ(out.count("SP"), 2);
    EXPECT_EQ(out.count("PA"), 7) << out.constData();   // six ends and the park

    m_device.m_bPenFilter = 0;
    m_device.m_bMovePen = 0;
    m_device.m_nSortByPen = 2;
    // The same job is written a second time, so the first output must have left its three lines in
    // place. Here both lines of pen 2 come together ahead of the line of pen 1, with two pen
    // choices instead of three.
    out = WriteThrough(m_device, job);
    EXPECT_EQ(out.count("SP"), 2) << out.constData();
    EXPECT_LT(out.indexOf("SP2;"), out.indexOf("SP1;"));
}

// Strip and fragment lengths no layout can use, and jobs that would need
// more strips or fragments than a medium takes, are refused with the
// device's message before anything is laid out (no strips by the million,
// no fragments silently left off).
TEST_F(DeviceOutputTest, LayoutsNoMediumTakesAreRefusedWithTheirMessage)
{
    m_device.m_nUnits = 1;   // мм
    // Ten job units make 1 mm, so a band of 5 reads "0.5 мм" and -40 reads "-4 мм". For the limit
    // of 1000, 2000 / 10 gives 200 strips each way, or 40000 together, and 15000 / 10 gives 1500
    // fragments.
    const struct
    {
        int width, length, fragments;
        double band;
        double size;   // of the square job
        const char* message;
    } cases[] = {
        {1, 0, 0, 5, 100, "Ширина полосы \"0.5 мм\" меньше 1 мм, что недопустимо.\nУвеличьте ширину полосы."},
        {0, 1, 0, 0, 100, "Длина полосы \"0 мм\" меньше 1 мм, что недопустимо.\nУвеличьте длину полосы."},
        {0, 0, 1, -40, 100, "Длина фрагмента \"-4 мм\" меньше 1 мм, что недопустимо.\nУвеличьте длину фрагмента."},
        {1, 1, 0, 10, 2000,
         "Для вывода на устройство \"Плоттер\" задание нужно разбить на 40000 полос, а допустимо не больше 1000.\n"
         "Увеличьте ширину или длину полосы."},
        {0, 0, 1, 10, 15000,
         "Для вывода на устройство \"Плоттер\" задание нужно разбить на 1500 фрагментов, а допустимо не больше "
         "1000.\nУвеличьте длину фрагмента."},
    };
    for (const auto& c : cases) {
        m_device.m_bSplitByWidth = c.width;
        m_device.m_bSplitByLength = c.length;
        m_device.m_bFragmentation = c.fragments;
        m_device.m_dWidth = m_device.m_dLength = m_device.m_dFragment = c.band;
        CICFlow job;
        // Two diagonals are enough to stretch the job's bounds over the full square, and the
        // number of strips or fragments follows from those bounds.
        job.AddGeom(CICGeomSegment(0, 0, c.size, c.size));
        job.AddGeom(CICGeomSegment(0, c.size, c.size, 0));
        try {
            kv::output::LayOutJob(m_device, job);
            ADD_FAILURE() << c.message;
        } catch (const CICException& e) {
            EXPECT_EQ(e.GetErrorMessage(), QString::fromUtf8(c.message));
        }
        // A refused job still has its two lines, so the caller can correct the lengths and send it
        // again.
        EXPECT_EQ(job.GetCount(), 2);
    }
    // The least length is taken.
    m_device.m_bSplitByWidth = m_device.m_bSplitByLength = 0;
    CICFlow job;
    Square(job);
    // Fragmentation and its length of 10 (1 mm) are still set from the last row of the table, so
    // the square of 100 falls into 100 / 10 = 10 fragments. Adding a row at the end of the table
    // would change this result.
    EXPECT_EQ(kv::output::LayOutJob(m_device, job).size(), 10u);
}

} // namespace
