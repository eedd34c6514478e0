// The command streams of the device kinds, written from their documented
// formats, and the reading of such streams back into jobs.

#include "output/devicehpgl.h"
#include "output/deviceinves.h"
#include "output/devicestd.h"
#include "output/flow.h"
#include "output/flowparcel.h"
#include "output/tests/devicetestkit.h"

#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The caller's steps of an output, as the devices expect them.
QByteArray PlayJob(CICDevice& device, CICFlow& job, int pageEnd = -1)
{
    // Plays the whole sequence into memory and returns the bytes. ResetOutputState comes before
    // the header, so a device can be played several times in one test and still give a full stream
    // each time.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    device.SetFile(&out);
    device.ResetOutputState();
    device.SetCurrentJob(&job);
    device.PrepareFlow(job);
    device.CopyHeadFile();
    device.WriteHeader();
    device.WriteExtents();
    for (int i = 0; i < job.GetCount(); ++i)
        device.OutputFlowObject(*job.GetAt(i));
    // The flag 0 or 1 goes on to EndPage; the default -1 leaves the page end out, for tests of the
    // drawing commands alone.
    if (pageEnd >= 0)
        device.EndPage(pageEnd);
    device.EndStrip();
    // Flush has to come before the buffer is detached and read. The buffer dies with this call
    // while the device lives on, so no pointer to it may stay there.
    device.Flush();
    device.SetFile(nullptr);
    device.SetCurrentJob(nullptr);
    return out.data();
}

std::unique_ptr<CICFlowParcel> ImportBytes(CICDevice& device, const QByteArray& bytes)
{
    // One directory serves all calls, and each call writes over the same input file. EXPECT is
    // used below because the ASSERT macros do not compile in a function that returns a value.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    auto parcel = std::make_unique<CICFlowParcel>();
    device.ImportFile(*parcel, path);
    return parcel;
}

using namespace devicetest;

// ---------------------------------------------------------------- HPGL

class HpglTest : public ::testing::Test
{
protected:
    // The settings are shared by the whole process. Clearing them on both sides keeps a flag set
    // in one test out of the next, even when a test ends early.
    void SetUp() override { CICDeviceSettings::Current() = {}; }
    void TearDown() override { CICDeviceSettings::Current() = {}; }
    // Two chained segments drawn with pen 1 at 0.35 mm.
    static void Chained(CICFlow& job)
    {
        job.SetPen(1);
        job.SetWidth(0.35);
        job.AddGeom(CICGeomSegment(0, 0, 100, 0));
        job.AddGeom(CICGeomSegment(100, 0, 100, 50));
    }
};

TEST_F(HpglTest, ChainedSegmentsKeepThePenDownAndTheHeaderSizesAWideJob)
{
    CICDeviceHPGL device;
    CICFlow job;
    Chained(job);
    // At 4 units to a dmm the point (100, 50) is 400,200, and PS carries 4 more each way. The
    // second segment begins where the first ends, so no PU or PA stands between PD and the last
    // point.
    EXPECT_EQ(PlayJob(device, job), QByteArray("\x1b.(;IN;SC;PS404,204;VS60;PU;SP1;PW0.350000;PA0,0;PD;PA400,0;PA400,200;PU;"));

    // A job higher than wide, or the setting, leaves out the page size.
    CICFlow tall;
    tall.AddGeom(CICGeomSegment(0, 0, 0, 100));
    EXPECT_EQ(PlayJob(device, tall), QByteArray("\x1b.(;IN;SC;VS60;PU;SP1;PA0,0;PD;PA0,400;PU;"));
    CICDeviceSettings::Current().noAddGabaritsToHPGLFile = 1;
    EXPECT_EQ(PlayJob(device, job), QByteArray("\x1b.(;IN;SC;VS60;PU;SP1;PW0.350000;PA0,0;PD;PA400,0;PA400,200;PU;"));
}

// The target rides on the pen command itself. The third segment starts at (0, 10), away from (100,
// 50), so it needs the lifted move PU0,40 before PD0,80, and SP0 takes the place of the closing
// PU.
TEST_F(HpglTest, SimplifiedHpglMovesWithThePenCommandsAndEndsWithPenZero)
{
    CICDeviceHPGL device;
    device.SetOption(CICDevice::OptSimplifiedHpgl, true);
    CICFlow job;
    Chained(job);
    job.AddGeom(CICGeomSegment(0, 10, 0, 20));
    EXPECT_EQ(PlayJob(device, job),
              QByteArray("\x1b.(;IN;SC;PS404,204;VS60;PU;SP1;PW0.350000;PU0,0;PD400,0;PD400,200;PU0,40;PD0,80;SP0;"));
}

TEST_F(HpglTest, PageEndsFollowFragmentationAndPaperFeed)
{
    CICDeviceHPGL device;
    CICFlow job;
    job.AddGeom(CICGeomSegment(0, 0, 100, 0));
    // Returns what follows the drawn line. The sought text is 8 characters long, so the cut falls
    // right after its semicolon; it must be in the stream, since indexOf would otherwise give -1
    // and the cut would start at 7.
    auto pageEnd = [&](int flag) {
        const QByteArray all = PlayJob(device, job, flag);
        return all.mid(all.indexOf("PA400,0;") + 8);
    };
    EXPECT_EQ(pageEnd(1), QByteArray("PU;"));
    // The flags pile up from here on: each case keeps those set before it unless it resets them.
    device.m_bFragmentation = 1;
    EXPECT_EQ(pageEnd(1), QByteArray(";PU;"));
    device.m_bPaperFeed = 1;
    EXPECT_EQ(pageEnd(1), QByteArray("FF;PU;"));
    device.m_bFeedByFL = 1;
    EXPECT_EQ(pageEnd(0), QByteArray("FF;PU;"));
    EXPECT_EQ(pageEnd(1), QByteArray("FL800;PU;"));   // (100 + reserve 100) dmm × 4
    // The park move after the output, and the new origin there.
    device.m_bFragmentation = 0;
    // With fragmentation off no feed is written, although m_bPaperFeed and m_bFeedByFL are still
    // 1. The park position 804 is the 800 of the FL case plus 4.
    device.m_bMovePen = 1;
    device.m_bNewOrigin = 1;
    EXPECT_EQ(pageEnd(1), QByteArray("PU;PA804,0;IP804,0;"));
    // With the pen filter the park waits for the pass of the last pen.
    device.m_bPenFilter = 1;
    device.m_strPenFilter = QStringLiteral("1");
    EXPECT_EQ(pageEnd(1), QByteArray("PU;"));
    device.m_strPenFilter = QStringLiteral("2");
    // Played directly and not through pageEnd, because the filter keeps out the very line that
    // pageEnd looks for.
    const QByteArray last = PlayJob(device, job, 1);
    EXPECT_FALSE(last.contains("PA400,0;"));   // the pen 1 line waits for its pass
    EXPECT_TRUE(last.endsWith("PU;PA804,0;IP804,0;")) << last.constData();
}

TEST_F(HpglTest, PenSelectionAndWidthAreWrittenOnlyWhenTheyChange)
{
    CICDeviceHPGL device;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    device.SetFile(&out);
    // The second SP3 is dropped as a repeat, and 0.50005 is dropped because it differs from the
    // width in force by only 0.00005; 0.6 is far enough away to be written.
    device.SelectPen(3);
    device.SelectPen(3);
    device.SetPenWidth(0.5);
    device.SetPenWidth(0.50005);
    device.SetPenWidth(0.6);
    device.Flush();
    EXPECT_EQ(out.data(), QByteArray("SP3;PW0.500000;PW0.600000;"));
}

TEST_F(HpglTest, HeadersOfThePenPlottersCarrySpeedAndAcceleration)
{
    CICFlow job;
    job.AddGeom(CICGeomSegment(0, 0, 100, 50));
    CICDeviceHPGLFlyPen fly;
    fly.m_bHeadTail = 0;
    fly.m_bFragmentation = 0;
    fly.m_dFragmentBottom = 0;
    EXPECT_TRUE(PlayJob(fly, job).startsWith("IN;IP0,0,404,204;DF;PU;VS60;AS60;SP1;"));
    CICDeviceHPGLPen pen;
    pen.m_bHeadTail = 0;
    EXPECT_TRUE(PlayJob(pen, job).startsWith("IN;SC;PS404,204;VS60;AS60;PU;SP1;"));
    // A speed of -1 takes VS out and OptNoExtents takes PS out, while AS60 stays.
    pen.m_nPenSpeed = -1;
    pen.SetOption(CICDevice::OptNoExtents, true);
    EXPECT_TRUE(PlayJob(pen, job).startsWith("IN;SC;AS60;PU;SP1;"));
}

TEST_F(HpglTest, SplineIsOneBezierCommandFromItsFirstNode)
{
    CICDeviceHPGL device;
    device.SetOption(CICDevice::OptSmoothLines, true);
    CICFlow job;
    job.AddGeom(*ZigzagSpline(3, 100));
    const QByteArray out = PlayJob(device, job);
    const int bz = out.indexOf("PA0,0;PD;BZ");
    ASSERT_GE(bz, 0) << out.constData();
    // PA0,0;PD; is 9 characters long, so the cut starts at BZ and stops before its semicolon.
    // Three nodes make two cubic pieces of three points each: six points, twelve numbers, 11
    // commas. The last node (200, 0) becomes 800,0.
    const QByteArray command = out.mid(bz + 9, out.indexOf(';', bz + 9) - bz - 9);
    EXPECT_EQ(command.count(','), 11);   // six points after the first
    EXPECT_TRUE(command.endsWith(",800,0")) << command.constData();
    // Read back it is a spline through the same three nodes.
    auto parcel = ImportBytes(device, out);
    ASSERT_EQ(parcel->GetCount(), 1);
    const CICFlow& read = *parcel->GetAt(0);
    ASSERT_EQ(read.GetCount(), 1);
    const auto* spline = dynamic_cast<CICGeomSplain*>(static_cast<CICFlowGeom*>(read.GetAt(0))->GetGeometry());
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->GetNodeCount(), 3);
    double x = 0, y = 0;
    spline->GetNodeXY(1, &x, &y);
    // One unit of the file is 0.25 dmm, so a node may come back off by that much.
    EXPECT_NEAR(x, 100, 0.25);
    EXPECT_NEAR(y, 100, 0.25);
}

TEST_F(HpglTest, ReadingFollowsThePenAndStartsPagesAtPageCommands)
{
    CICDeviceHPGL device;
    device.m_dFragment = 4000;
    // Positions are divided by 4, so PA100,200 is (25, 50). Only moves with the pen down make
    // segments, a PD with coordinates draws as well, and lower-case pw is read like PW. The page
    // after FF is shifted by m_dFragment.
    auto parcel = ImportBytes(device, "IN;PA100,200;PD;PA200,200;PU;PA300,300;PD300,400;SP3;pw0.5;PD400,400;FF;PU;PA0,0;PD;PA40,0;");
    ASSERT_EQ(parcel->GetCount(), 2);
    const CICFlow& first = *parcel->GetAt(0);
    ASSERT_EQ(first.GetCount(), 3);
    ExpectJobSegment(first, 0, 25, 50, 50, 50);
    ExpectJobSegment(first, 1, 75, 75, 75, 100);
    ExpectJobSegment(first, 2, 75, 100, 100, 100);
    // Not monochrome: the pen and width of later items follow the file.
    EXPECT_EQ(static_cast<CICFlowGeom*>(first.GetAt(1))->m_nPen, 1);
    EXPECT_EQ(static_cast<CICFlowGeom*>(first.GetAt(2))->m_nPen, 3);
    EXPECT_EQ(static_cast<CICFlowGeom*>(first.GetAt(2))->m_dWidth, 0.5);
    const CICFlow& second = *parcel->GetAt(1);
    EXPECT_EQ(second.m_transform.m_origin.x, 4000);
    ExpectJobSegment(second, 0, 0, 0, 10, 0);

    // A monochrome device keeps the pen; bad positions change nothing.
    CICDeviceHPGL430 mono;
    // PA,5 and PA5 each lack a number and are passed over, so the one segment comes from PA4,4.
    parcel = ImportBytes(mono, "SP3;PD;PA,5;PA5;PA4,4;");
    ASSERT_EQ(parcel->GetCount(), 1);
    ASSERT_EQ(parcel->GetAt(0)->GetCount(), 1);
    EXPECT_EQ(static_cast<CICFlowGeom*>(parcel->GetAt(0)->GetAt(0))->m_nPen, 1);
    // ";" alone is a page break with no shift; an empty last page goes.
    parcel = ImportBytes(device, "PA0,0;PD;PA4,0;;");
    EXPECT_EQ(parcel->GetCount(), 1);
    parcel = ImportBytes(device, "PA0,0;PD;PA4,0;;PU;PA0,0;PD;PA4,4;");
    ASSERT_EQ(parcel->GetCount(), 2);
    EXPECT_EQ(parcel->GetAt(1)->m_transform.m_origin.x, 0);
}

TEST_F(HpglTest, ACommandLongerThanTheBufferIsCutAndReadingGoesOn)
{
    CICDeviceHPGL device;
    QByteArray bytes = "PA0,0;PD;LB";
    // The label alone is 10 bytes longer than the command buffer. The single segment from (0, 0)
    // to (2, 0) shows that neither its kept part nor its excess moved or lifted the pen.
    bytes.append(QByteArray(CICDevice::kCommandBufferSize + 10, 'x'));
    bytes.append(";PA8,0;");
    auto parcel = ImportBytes(device, bytes);
    ASSERT_EQ(parcel->GetAt(0)->GetCount(), 1);
    ExpectJobSegment(*parcel->GetAt(0), 0, 0, 0, 2, 0);
}

// ---------------------------------------------------------------- Investronica

TEST(InvesTest, CutterBreaksASplineLineAfterEveryFourthNode)
{
    CICDeviceInvesCutter device;
    // A factor of 1 makes the coordinates of the file equal those of the job.
    device.m_dFactor = 1.0;
    device.SetOption(CICDevice::OptSmoothLines, true);
    CICFlow job;
    CICGeomSplain spline;
    for (int i = 0; i < 10; ++i)
        spline.AddNode(CICGeomPoint(i * 10, 0), SplainPointNode);
    spline.Rebuild(0);
    job.AddGeom(spline);
    const QByteArray out = PlayJob(device, job);
    // The first break comes after x 40, the fifth node, because the starting node is not counted;
    // the next comes four nodes later, after x 80. P10 is the number of points, and the 9 in the
    // head line is the width 90 divided by 10.
    EXPECT_EQ(out, QByteArray("0 9\nC25;\n"
                              "C49414P10X0Y0X10Y0X20Y0X30Y0X40Y0\nX50Y0X60Y0X70Y0X80Y0\nX90Y0;\n"
                              "C0;\nC-1;\n"));
}

TEST(InvesTest, CutterClosesABlockBeforeTheCommandThatPassesTheLimit)
{
    CICDeviceInvesCutter device;
    device.m_dFactor = 1.0;
    CICFlow job;
    job.AddDetal(1);
    job.AddCleave(CICGeomSegment(0, 0, 0, 10));
    job.AddCross(CICGeomPoint(5, 6), 1, 1);
    for (int i = 0; i < 12; ++i)
        job.AddGeom(CICGeomSegment(0, 0, 100, 0));   // 20 bytes each
    const QByteArray out = PlayJob(device, job);
    const QByteArray segment = "C49414P2X0Y0X100Y0;\n";
    // 4 + 19 + 8 + 10 × 20 = 231; the eleventh segment passes 246.
    QByteArray expected = "1 10\nC25;\nC8;\nC41222P2X0Y0X0Y10;\nC2X5Y6;\n";
    for (int i = 0; i < 10; ++i)
        expected += segment;
    // The count of 231 starts at C8; the head line and C25 are left out of it. Another 20 bytes
    // would make 251, so C0 closes the block first and the last two segments go into the next one.
    expected += "C0;\n" + segment + segment + "C0;\nC-1;\n";
    EXPECT_EQ(out, expected);
}

TEST(InvesTest, CutterReadsSegmentsNotchesCrossesAndPieces)
{
    CICDeviceInvesCutter device;
    device.m_dFactor = 1.0;
    // The three-point line runs over a line break up to its semicolon and becomes a spline. The
    // last line command is dropped since its first X has no number, and C0 and C-1 add no item,
    // which leaves five.
    auto parcel = ImportBytes(device, "11 101\nC25;\nC8;\nC41222P2X0Y0X0Y10;\nC2X5Y6;\nC49414P2X0Y0X100Y0;\n"
                                 "C49414P3X0Y0X50Y50\nX100Y0;\nC49414P2XY0X1Y1;\nC0;\nC-1;\n");
    ASSERT_EQ(parcel->GetCount(), 1);
    const CICFlow& job = *parcel->GetAt(0);
    ASSERT_EQ(job.GetCount(), 5);
    EXPECT_NE(dynamic_cast<CICFlowDetal*>(job.GetAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<CICFlowCleave*>(job.GetAt(1)), nullptr);
    const auto* cross = dynamic_cast<CICFlowCross*>(job.GetAt(2));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(static_cast<CICGeomPoint*>(cross->GetGeometry())->x, 5);
    ExpectJobSegment(job, 3, 0, 0, 100, 0);
    EXPECT_NE(dynamic_cast<CICGeomSplain*>(static_cast<CICFlowGeom*>(job.GetAt(4))->GetGeometry()), nullptr);
}

TEST(InvesTest, PlotterUsesTheToolsPenCodeAndFeedsAfterABlockEnd)
{
    CICDeviceInvesPlotter device;
    device.m_dFactor = 1.0;
    CICFlow job;
    job.SetPen(2);
    job.AddGeom(CICGeomSegment(0, 0, 1000, 0));
    job.AddGeom(*ZigzagSpline(3, 10));
    job.AddCross(CICGeomPoint(5, 5), 3, 3);
    device.SetOption(CICDevice::OptSmoothLines, true);
    const QByteArray out = PlayJob(device, job, 1);
    // Pen 2 is written as C262, the spline keeps its three nodes in one command, and the cross
    // leaves nothing. Feeds are written in tenths: the width 1000 gives C20 100, and a further 100
    // gives C20 10.
    EXPECT_EQ(out, QByteArray("1 100 1 qq\nC25;\n"
                              "C262P2X0Y0X1000Y0;\n"
                              "C262P3X0Y0X10Y10X20Y0;\n"
                              "C4;\nC20 100.000000;\nC4;\nC20 10.000000;\n"
                              "C4;\nC-1;\n"));
    // Fed by the fragment when the flag is off.
    const QByteArray fragment = PlayJob(device, job, 0);
    EXPECT_TRUE(fragment.contains("C4;\nC20 1200.000000;\nC4;\nC-1;\n")) << fragment.constData();
}

TEST(InvesTest, PlotterFeedStartsAPageShiftedByTheFedLength)
{
    CICDeviceInvesPlotter device;
    // The factor stays at its default here. The feed does not depend on it, 1200 × 10 = 12000,
    // while points are divided by it, so the 100 on the second page comes back as 100 / 0.3937,
    // about 254.
    auto parcel = ImportBytes(device, "1 100 1 qq\nC25;\nC518P2X0Y0X100Y0;\nC4;\nC20 1200.000000;\nC262P2X0Y0X0Y100;\nC4;\nC-1;\n");
    ASSERT_EQ(parcel->GetCount(), 2);
    EXPECT_EQ(parcel->GetAt(1)->m_transform.m_origin.x, 12000);
    ASSERT_EQ(parcel->GetAt(0)->GetCount(), 1);
    EXPECT_EQ(static_cast<CICFlowGeom*>(parcel->GetAt(0)->GetAt(0))->m_nPen, 1);
    ASSERT_EQ(parcel->GetAt(1)->GetCount(), 1);
    EXPECT_EQ(static_cast<CICFlowGeom*>(parcel->GetAt(1)->GetAt(0))->m_nPen, 2);
    ExpectJobSegment(*parcel->GetAt(1), 0, 0, 0, 0, 100 / 0.3937);
}

TEST(IsoTest, ProgramOfTwoPiecesWithAContourAndACross)
{
    CICDeviceSettings::Current() = {};
    CICDeviceInvesIso device;
    device.m_dFactor = 1.0;
    CICFlow job;
    job.AddDetal(1);
    job.AddContourBegin();
    job.AddGeom(CICGeomSegment(0, 0, 100, 0));
    job.AddGeom(CICGeomSegment(100, 0, 100, 100));
    job.AddDetal(2);
    job.AddCross(CICGeomPoint(50, 50), 5, 5);
    // M15 goes with the move to the start, M14 with the first cut point, and the chained point
    // X100Y100 needs neither. Each piece opens with its number, N1 or N2, and the cross is a
    // single M43 at its centre.
    EXPECT_EQ(PlayJob(device, job), QByteArray("H1*M70*M20*M15*N1*D2*M15*X0Y0M15*X100Y0M14*X100Y100*"
                                            "M15*N2*D2*M15*M15*X50Y50M43*M15*M0*"));
    EXPECT_EQ(device.m_bBlockKnifeLift, 1);

    // Line ends, the job's header text, tool 2 and the knife moved first.
    device.SetNewLines(true);
    CICDeviceSettings::Current().isoMoveKnifeToKrest = 1;
    CICFlow cross;
    // The text is written in Windows-1251, one byte a letter: Ю is DE, б is E1. With
    // isoMoveKnifeToKrest on, the cross point appears twice, first with M15 and then with M44,
    // which pen 2 gets in place of M43.
    cross.m_strHeaderText = QStringLiteral("Юбка");
    cross.SetPen(2);
    cross.AddCross(CICGeomPoint(10, 20), 1, 1);
    EXPECT_EQ(PlayJob(device, cross), QByteArray("H1*M70*M20*\xDE\xE1\xEA\xE0*M15*\nX10Y20M15*X10Y20M44*\nM15*\nM0*\n"));
    // No fixture resets the settings for this test, so it clears them itself at both ends.
    CICDeviceSettings::Current() = {};
}

TEST(IsoTest, NotchesAndSplinesFollowTheKnife)
{
    CICDeviceInvesIso device;
    device.m_dFactor = 1.0;
    device.m_bBlockKnifeLift = 0;
    device.SetOption(CICDevice::OptSmoothLines, true);
    CICFlow job;
    job.AddContourBegin();
    job.AddGeom(CICGeomSegment(0, 0, 100, 0));
    job.AddCleave(CICGeomSegment(100, 0, 100, 10));   // at the knife
    job.AddCleave(CICGeomSegment(50, 0, 50, 10));     // away from it
    job.AddGeom(*ZigzagSpline(3, 100));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    device.SetFile(&out);
    device.ResetOutputState();
    device.SetCurrentJob(&job);
    // BeginContour stands in for the first item, so the loop starts at 1, and the stream holds no
    // header or tail.
    device.BeginContour();
    for (int i = 1; i < job.GetCount(); ++i)
        device.OutputFlowObject(*job.GetAt(i));
    device.Flush();
    // The notch at (100, 0) starts where the knife stands: it is cut out to (100, 10), and after
    // M15 the knife returns to (100, 0) and goes on with M14. The notch at (50, 0) needs a move of
    // its own first.
    EXPECT_EQ(out.data(), QByteArray("X0Y0M15*X100Y0M14*"
                                     "M19*X100Y10*M15*X100Y0*M14*"
                                     "X50Y0M15*M15*X50Y10M14*M19*"
                                     "X0Y0M15*X100Y100M14*X200Y0*"));
    device.SetFile(nullptr);
    device.SetCurrentJob(nullptr);
}

TEST(IsoTest, ReadingBuildsPiecesLinesAndCrossesMovedByTheToolOffsets)
{
    CICDeviceInvesIso device;
    device.m_dFactor = 1.0;
    device.m_bBlockKnifeLift = 0;
    device.m_dToolOffsetX = 10;
    device.m_dToolOffsetY = 20;
    // The offsets are taken off the cross alone, 100 - 10 = 90 and 200 - 20 = 180. The point with
    // M14 makes a segment, and the two bare points after it join its end (100, 0) in one line of
    // three nodes.
    auto parcel = ImportBytes(device, "H1*M70*M20*M15*\nN1*D2*M15*\nX0Y0M15*\nX100Y0M14*\nX100Y100*\nX0Y100*\nM15*\n"
                                 "X100Y200M43*\nM0*\n");
    ASSERT_EQ(parcel->GetCount(), 1);
    const CICFlow& job = *parcel->GetAt(0);
    ASSERT_EQ(job.GetCount(), 4);
    EXPECT_EQ(static_cast<CICFlowDetal*>(job.GetAt(0))->m_nNumber, 1);
    ExpectJobSegment(job, 1, 0, 0, 100, 0);
    const auto* rest = dynamic_cast<CICGeomSplain*>(static_cast<CICFlowGeom*>(job.GetAt(2))->GetGeometry());
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetNodeCount(), 3);
    const auto* cross = dynamic_cast<CICFlowCross*>(job.GetAt(3));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(static_cast<CICGeomPoint*>(cross->GetGeometry())->x, 90);
    EXPECT_EQ(static_cast<CICGeomPoint*>(cross->GetGeometry())->y, 180);
}

// ---------------------------------------------------------------- STD

QByteArray Record(int32_t x1, int16_t y1, int32_t x2, int16_t y2)
{
    // One record is 16 bytes: a 4-byte mark, then for each end x in 4 bytes and y in 2, low byte
    // first. The mark is appended with its length because it holds zero bytes.
    QByteArray r;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            r.append(char((v >> (8 * i)) & 0xFF));
    };
    r.append("\x0F\x0E\x00\x00", 4);
    put(uint32_t(x1), 4);
    put(uint16_t(y1), 2);
    put(uint32_t(x2), 4);
    put(uint16_t(y2), 2);
    return r;
}

TEST(StdTest, JobBecomesSortedRecordsOfSegmentsRunningTowardsGrowingX)
{
    CICDeviceSTD device;
    device.m_bHeadTail = 0;
    CICFlow job;
    job.AddDetal(1);
    job.AddCross(CICGeomPoint(1000, 2000), 50, 30);
    job.AddGeom(CICGeomSegment(500, 100, 300, 100));
    job.AddGeom(*ZigzagSpline(3, 100));
    job.AddCleave(CICGeomSegment(2.5, -2.5, 10, -40000));   // y past 16 bits keeps its low ones
    // Records are ordered by their first x: 3, 300, 950, 1000. The segment from 500 to 300 is
    // turned round, the cross becomes two lines, and the piece and the spline give no record. The
    // numbers fit adding 0.5 and cutting the fraction: 2.5 becomes 3, -2.5 becomes -2 and -40000
    // becomes -39999, whose low 16 bits are 25537.
    EXPECT_EQ(PlayJob(device, job), Record(3, -2, 10, int16_t(-39999)) + Record(300, 100, 500, 100) +
                                     Record(950, 2000, 1050, 2000) + Record(1000, 1970, 1000, 2030));
}

TEST(StdTest, HeadIsPatchedFromThePlacedRightEdgeAndSkippedOnReading)
{
    EXPECT_EQ(CICDeviceSTD::HeadPatch(12345), 12);
    QTemporaryDir dir;
    QByteArray head(100, 'h');
    QFile file(dir.filePath(QStringLiteral("STD.head")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    file.close();
    CICDeviceSettings::Current().programPath = dir.path();
    CICDeviceSTD device;
    CICFlow job;
    job.AddGeom(CICGeomSegment(0, 0, 12245, 10));
    job.m_transform.Set(100, 0, 0, 0);   // right edge 12345 once placed
    const QByteArray out = PlayJob(device, job);
    // That is 100 head bytes and one record of 16. The patch follows the placed edge 12245 + 100,
    // yet the record keeps the unplaced 12245.
    ASSERT_EQ(out.size(), 116);
    EXPECT_EQ(uchar(out[87]), 207);
    EXPECT_EQ(uchar(out[88]), 0);
    EXPECT_EQ(out.left(87), head.left(87));
    EXPECT_EQ(out.mid(100), Record(0, 0, 12245, 10));

    // The two extra bytes are too few for a record and add no item.
    auto parcel = ImportBytes(device, out + QByteArray("\x01\x02", 2));
    ASSERT_EQ(parcel->GetAt(0)->GetCount(), 1);
    ExpectJobSegment(*parcel->GetAt(0), 0, 0, 0, 12245, 10);
    // Without its head file nothing is read and the message says which.
    CICDeviceSettings::Current().programPath = dir.filePath(QStringLiteral("none"));
    EXPECT_THROW(ImportBytes(device, out), CICException);
    CICDeviceSettings::Current() = {};
}

// ---------------------------------------------------------------- numbers out of range

// A number a reader would convert beyond what it can hold (a pen past int,
// a point count that is no whole count, a point or a fed length beyond
// 10 km, infinity) skips its command; the commands around it are read.
TEST(ReadNumbersTest, NumbersBeyondTheirRangeSkipTheirCommand)
{
    CICDeviceHPGL hpgl;   // pens are read, 4 units a dmm
    CICDeviceInvesPlotter plotter;
    plotter.m_dFactor = 1.0;
    CICDeviceInvesCutter cutter;
    cutter.m_dFactor = 1.0;
    CICDeviceInvesIso iso;
    iso.m_dFactor = 1.0;
    iso.m_bBlockKnifeLift = 0;
    // A variable named std does not hide the namespace in std::string below, because a name before
    // :: is looked up only among namespaces and types.
    CICDeviceSTD std;
    std.m_bHeadTail = 0;
    std.m_dFactor = 1e-5;   // 2000 units are 20 km
    // Each case mixes good commands with bad ones, and items counts what the good ones add. In the
    // iso case N3 gives the piece, the blocks with 1e300 and M1e10 are dropped, and the cut runs
    // from (0, 0) to (100, 100). In the last case 500 units are 5 km, within the limit.
    const struct
    {
        CICDevice* device;
        QByteArray bytes;
        int items;
    } cases[] = {
        {&hpgl, "SP3;PU0,0;PD;PA40,40;SP1e10;SPnan;PA4e12,0;PAinf,0;BZ1,1,2,2,1e300,3;PW1e9;PA80,80;FL1e15;", 2},
        {&plotter, "C518P2.5X0Y0X10Y10X20Y20;\nC518P1e300X0Y0X10Y10;\nC518P2X0Y0X1e300Y0;\nC518P2X0Y0X100Y0;\n"
                   "C20 1e30;\n", 1},
        {&cutter, "C2X1e300Y0;\nC49414P-2X0Y0X1Y1;\nC2X10Y10;\n", 1},
        {&iso, "N1e10*N3*X1e300Y0M15*X0Y0M15*X100Y0M1e10*X100Y100M14*", 2},
        {&std, Record(0, 0, 2000, 0) + Record(0, 0, 500, 0), 1},
    };
    for (const auto& c : cases) {
        const std::string kind = c.device->GetRuntimeClass()->m_lpszClassName;
        auto parcel = ImportBytes(*c.device, c.bytes);
        ASSERT_EQ(parcel->GetCount(), 1) << kind;   // no page from a fed length out of range
        const CICFlow& job = *parcel->GetAt(0);
        ASSERT_EQ(job.GetCount(), c.items) << kind;
        CICDRect bounds;
        job.GetBounds(bounds);
        EXPECT_LE(std::max({std::fabs(bounds.left), std::fabs(bounds.right), std::fabs(bounds.top),
                            std::fabs(bounds.bottom)}),
                  CICDevice::kMaxReadLength)
            << kind;
        for (int i = 0; i < job.GetCount(); ++i) {
            if (const auto* geom = dynamic_cast<const CICFlowGeom*>(job.GetAt(i))) {
                EXPECT_EQ(geom->m_nPen, c.device == &hpgl ? 3 : 1) << kind;
                EXPECT_EQ(geom->m_dWidth, 0.0) << kind;
            } else {
                // The item that is no geometry is the piece of the iso case, numbered by N3 after
                // N1e10 was skipped.
                EXPECT_EQ(static_cast<const CICFlowDetal*>(job.GetAt(i))->m_nNumber, 3) << kind;
            }
        }
    }
    // The pen stayed down and the position where the last good point left it.
    ExpectJobSegment(*ImportBytes(hpgl, cases[0].bytes)->GetAt(0), 1, 10, 10, 20, 20);
}

} // namespace
