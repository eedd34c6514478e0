// The device base: unit conversion and calibration, the dispatch of job
// items with the pen filter and the special widths, the origin mark, and
// the stored form with its version gates.

#include "output/device.h"
#include "output/devicehpgl.h"
#include "output/deviceinves.h"
#include "output/devicestd.h"
#include "output/flow.h"
#include "output/flowparcel.h"
#include "output/tests/storedbytes.h"
#include "platform/readaside.h"

#include "geometry/bag.h"
#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what the item dispatch hands to the drawing operations.
class RecordingDevice : public CICDevice
{
public:
    // QString::arg prints doubles in the short form, 97.5 as "97.5" and 100 as "100", and the
    // expected lists depend on that.
    void DrawSegment(const CICGeomSegment& s) override { calls.push_back(QStringLiteral("seg %1,%2-%3,%4").arg(s.x1).arg(s.y1).arg(s.x2).arg(s.y2)); }
    void DrawSpline(const CICGeomSplain&) override { calls.push_back(QStringLiteral("spline")); }
    void DrawCross(const CICGeomPoint& p, double a, double b) override
    {
        calls.push_back(QStringLiteral("cross %1,%2 %3 %4").arg(p.x).arg(p.y).arg(a).arg(b));
    }
    void SelectPen(int pen) override { calls.push_back(QStringLiteral("pen %1").arg(pen)); }
    void SetPenWidth(double w) override { calls.push_back(QStringLiteral("width %1").arg(w)); }
    void BeginDetal(int n) override { calls.push_back(QStringLiteral("detal %1").arg(n)); }
    void BeginContour() override { calls.push_back(QStringLiteral("contour")); }
    // Holds the calls in the order they were made. Tests compare the whole list, so an additional
    // or reordered call fails too, and they clear it between dispatches.
    QStringList calls;
};

TEST(DeviceTest, ToDeviceAppliesTheSeparateCalibrationBeforeTheFactor)
{
    CICDevice device;
    device.m_dFactor = 4.0;
    CICDPoint p = device.ToDevice(10, 50);
    EXPECT_DOUBLE_EQ(p.x, 40.0);
    EXPECT_DOUBLE_EQ(p.y, 200.0);
    device.m_bSeparateCalibration = 1;
    device.m_dX1 = 1;
    device.m_dX2 = 2;
    device.m_dXLength = 100;
    p = device.ToDevice(10, 50);
    // The expected 15 is 10 x 1.5, and 1.5 lies halfway from X1 = 1 to X2 = 2, just as y = 50 is
    // half of the length 100. Going by x = 10 would give a scale of 1.1 and so 11.
    EXPECT_DOUBLE_EQ(p.x, 15.0 * 4.0);
    EXPECT_DOUBLE_EQ(p.y, 200.0);   // Y1 = Y2 = 1
    device.m_dFeedFactor = 0.1;
    // The feed conversion has the same calibration but its own factor: 15 x 0.1 = 1.5.
    EXPECT_DOUBLE_EQ(device.ToDeviceFeed(10, 50).x, 1.5);
    // Reading divides by the factor only.
    EXPECT_DOUBLE_EQ(device.FromDevice(60, 200).x, 15.0);
    // 1200 / 0.1, again with the calibration left in: reading is not the inverse of writing while
    // the separate calibration is on.
    EXPECT_DOUBLE_EQ(device.FromDeviceFeed(1200, 0).x, 12000.0);
    // A calibration span of 0 does not divide by zero.
    device.m_dXLength = 0;
    // With no span the result is 10 x 4, as if the x scale were 1.
    EXPECT_DOUBLE_EQ(device.ToDevice(10, 50).x, 40.0);
}

// Strokes run from half the width left of the line, 97.5, to half the width right of it, 102.5, in
// steps of the smallest line width 1. The expected list has none at 100.5. The line itself is
// drawn last, after its pen width is set.
TEST(DeviceTest, VerticalSegmentOfSpecialWidthGetsFiveStrokesThenItself)
{
    RecordingDevice device;
    device.m_nOptions = CICDevice::OptVerticalWidth;
    device.m_dVerticalWidth = 5.0;
    device.m_dMinLineWidth = 1.0;
    device.m_dVerticalMinLength = 50.0;
    CICFlow job;
    job.AddGeom(CICGeomSegment(100, 0, 100, 200));
    device.OutputFlowObject(*job.GetAt(0));
    const QStringList expected = {"pen 1",          "seg 97.5,0-97.5,200", "seg 98.5,0-98.5,200", "seg 99.5,0-99.5,200",
                                  "seg 101.5,0-101.5,200", "seg 102.5,0-102.5,200", "width 0", "seg 100,0-100,200"};
    EXPECT_EQ(device.calls, expected);

    // Exactly the minimum length is not widened; a device that takes
    // widths gets the width on the item instead.
    device.calls.clear();
    // The length equals m_dVerticalMinLength, 50, so the comparison has to be strictly greater for
    // a line to be widened.
    CICFlow edge;
    edge.AddGeom(CICGeomSegment(0, 0, 0, 50));
    device.OutputFlowObject(*edge.GetAt(0));
    EXPECT_EQ(device.calls, (QStringList{"pen 1", "width 0", "seg 0,0-0,50"}));
    device.calls.clear();
    device.m_nOptions |= CICDevice::OptLineWidth;
    device.OutputFlowObject(*job.GetAt(0));
    // The special width 5.0 arrives as 0.5, a tenth of it, and the strokes are gone.
    EXPECT_EQ(device.calls, (QStringList{"pen 1", "width 0.5", "seg 100,0-100,200"}));

    // Horizontal ones move along y.
    device.calls.clear();
    // Assigning instead of adding the bit drops OptLineWidth again, so widening goes back to
    // separate strokes. The smallest line width is still 1 from above: 10 - 1.5 = 8.5 is the first
    // stroke and 10 + 1.5 = 11.5 the last.
    device.m_nOptions = CICDevice::OptHorizontalWidth;
    device.m_dHorizontalWidth = 3.0;
    CICFlow flat;
    flat.AddGeom(CICGeomSegment(0, 10, 100, 10));
    device.OutputFlowObject(*flat.GetAt(0));
    EXPECT_EQ(device.calls, (QStringList{"pen 1", "seg 0,8.5-100,8.5", "seg 0,9.5-100,9.5", "seg 0,11.5-100,11.5",
                                         "width 0", "seg 0,10-100,10"}));
}

TEST(DeviceTest, PenFilterAndSmoothLinesDecideWhatIsWritten)
{
    RecordingDevice device;
    device.m_nOptions = 0;
    CICFlow job;
    // The pen applies to the items added after it, so the four drawn items below carry pen 2.
    job.SetPen(2);
    job.AddGeom(CICGeomSegment(0, 0, 10, 0));
    CICGeomSplain spline;
    for (int i = 0; i < 3; ++i)
        spline.AddNode(CICGeomPoint(i * 10, i % 2), SplainPointNode);
    spline.Rebuild(0);
    job.AddGeom(spline);
    job.AddCross(CICGeomPoint(5, 6), 2, 3);
    job.AddCleave(CICGeomSegment(1, 1, 2, 2));
    job.AddDetal(4);
    job.AddContourBegin();

    device.m_bPenFilter = 1;
    device.m_strPenFilter = QStringLiteral("3");
    for (int i = 0; i < job.GetCount(); ++i)
        device.OutputFlowObject(*job.GetAt(i));
    // A filter on pen 3 removes the drawn items of pen 2, but piece and contour marks pass
    // whatever the filter says.
    EXPECT_EQ(device.calls, (QStringList{"detal 4", "contour"}));

    device.calls.clear();
    // The filter switch stays on; an empty pen list lets the items through.
    device.m_strPenFilter.clear();
    for (int i = 0; i < job.GetCount(); ++i)
        device.OutputFlowObject(*job.GetAt(i));
    // The spline is dropped without option bit 4; a notch is a segment.
    EXPECT_EQ(device.calls, (QStringList{"pen 2", "width 0", "seg 0,0-10,0", "pen 2", "width 0", "pen 2", "width 0",
                                         "cross 5,6 2 3", "pen 2", "width 0", "seg 1,1-2,2", "detal 4", "contour"}));
    device.calls.clear();
    device.SetOption(CICDevice::OptSmoothLines, true);
    // Index 1 is the spline, following the order of adding above.
    device.OutputFlowObject(*job.GetAt(1));
    EXPECT_EQ(device.calls, (QStringList{"pen 2", "width 0", "spline"}));
}

TEST(DeviceTest, OriginMarkMovesTheJobAndMarksTheOldCorner)
{
    CICDeviceHPGL device;
    CICFlow job;
    job.AddGeom(CICGeomSegment(100, 200, 300, 400));
    // Offsets this small in both directions change nothing: no mark is added.
    device.ApplyOffset(job, 0.5, 0.9);
    ASSERT_EQ(job.GetCount(), 1);

    device.ApplyOffset(job, 10, 0);
    // The mark is put before the moved line, so the indices of the job's existing items shift by
    // one.
    ASSERT_EQ(job.GetCount(), 2);
    // These casts are unchecked. They hold because the job contains nothing but segments here: the
    // one added above and the mark.
    const auto* mark = static_cast<CICGeomSegment*>(static_cast<CICFlowGeom*>(job.GetAt(0))->GetGeometry());
    const auto* moved = static_cast<CICGeomSegment*>(static_cast<CICFlowGeom*>(job.GetAt(1))->GetGeometry());
    EXPECT_DOUBLE_EQ(mark->x1, 100);
    EXPECT_DOUBLE_EQ(mark->y1, 200);
    // The mark starts at the old lower left corner (100, 200) and is one unit long in x, while the
    // job itself moves by 10.
    EXPECT_DOUBLE_EQ(mark->x2, 101);
    EXPECT_DOUBLE_EQ(moved->x1, 110);
    EXPECT_DOUBLE_EQ(moved->y1, 200);
    EXPECT_DOUBLE_EQ(moved->x2, 310);
}

TEST(DeviceTest, JobExtentsCountTheFragmentOffsetAndTheCalibration)
{
    CICDeviceHPGL device;
    CICFlow job;
    job.AddGeom(CICGeomSegment(10, 20, 110, 70));
    device.SetCurrentJob(&job);
    device.m_dFragmentBottom = 100;
    CICDSize size = device.GetJobExtents();
    // The line spans 100 in x and 50 in y. One unit is added to each, and the fragment's bottom
    // offset to y only: 50 + 1 + 100 = 151. The 4.0 is the factor this device starts with.
    EXPECT_DOUBLE_EQ(size.cx, 101 * 4.0);
    EXPECT_DOUBLE_EQ(size.cy, 151 * 4.0);
    device.m_bSeparateCalibration = 1;
    device.m_dX2 = 1.5;
    device.m_dY1 = 2.0;
    size = device.GetJobExtents();
    // The larger scale of each pair fits the expected size: X2 = 1.5 over X1 = 1, and Y1 = 2 over
    // Y2 = 1.
    EXPECT_DOUBLE_EQ(size.cx, 101 * 1.5 * 4.0);
    EXPECT_DOUBLE_EQ(size.cy, 151 * 2.0 * 4.0);
}

// ---------------------------------------------------------------- stored form

// The values a stored device carries in the test: each field distinct.
struct DeviceValues
{
    QString name = QStringLiteral("Мой плоттер");
    // In order: separate calibration, fragmentation, the separators bottom, left, right and top,
    // then splitting by length and by width. FillDevice assigns by these positions, so both must
    // change together.
    int ints[8] = {1, 1, 0, 1, 0, 1, 1, 0};   // step 3
    // In order: X1, X2, Y1, Y2, factor, x length, y length, fragment, fragment bottom, fragment
    // left, strip left, length, width.
    double reals[13] = {1.1, 1.2, 1.3, 1.4, 4.0, 15000, 9000, 3000, 50, 60, 70, 140000, 15000};
    int units = 1, target = 2;
    QString folder = QStringLiteral("/tmp/out"), port = QStringLiteral("ttyUSB0"), printer = QStringLiteral("HP");
    int headTail = 1;
    QString head = QStringLiteral("hp.head"), tail = QStringLiteral("hp.tail");
    int slowDown = 7, sortByPen = 2;
    // Strip rotation, pen speed, pen acceleration, pen movement, new origin, relative right and
    // relative top. The first value is stored from version 2, the next two from 3 and the other
    // four from 4.
    int step10[7] = {3, 70, 80, 1, 1, 0, 1};
    double park[2] = {120, 30};
    int penFilter = 1;
    QString firstPen = QStringLiteral("2"), lastPen = QStringLiteral("5");
    int paperFeed = 1, feedFL = 1;
    double reserve = 250;
    int dash[4] = {1, 0, 1, 0};
    // Patterns 0 and 2 are filled and 1 and 3 empty, so styles written in the wrong order show up.
    std::vector<int32_t> patterns[4] = {{10, 5}, {}, {20, 10, 5, 5}, {}};
    double feedFactor = 0.2;
    double tool[2] = {3, 4};
    int block = 1;
    double blockAngle = 15;
    // OptSmoothLines is deliberately absent from the value that is stored: that way the version
    // check can tell an option bit added while loading from one that was in the file.
    int options = 32 | 2 | 256;
    double tolerance = 2.5;
    int mono = 0;
    QString extension = QStringLiteral("plt");
    // Speed, parity, data bits and stop bits, each different from the 9600, 0, 8 and 1 that a
    // version without them gives.
    int portValues[4] = {19200, 2, 7, 2};
    QString command = QStringLiteral("cmd");
    // Smallest line width, vertical width and its minimum length, horizontal width and its minimum
    // length, notch shift, separator width. Versions 18, 19 and 20 add the first five, the sixth
    // and the seventh.
    double widths[7] = {1.5, 6, 60, 7, 70, 12, 3};
    QString viewer = QStringLiteral("/usr/bin/viewer");
};

// The documented stored form, field by field, of version v (the fields a
// version lacks are left out by the gates of the loader).
QByteArray DocumentedForm(const DeviceValues& s, int v, int levelWords)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    // The casts fix the stored size: a 16-bit version word and 32-bit integers. Without them the
    // stream operator would follow the C++ type of the value.
    ar << uint16_t(v) << s.name;
    for (int i : s.ints)
        ar << int32_t(i);
    for (double d : s.reals)
        ar << d;
    ar << int32_t(s.units) << int32_t(s.target) << s.folder << s.port << s.printer;
    ar << int32_t(s.headTail) << s.head << s.tail << int32_t(s.slowDown) << int32_t(s.sortByPen);
    // These have no counterpart in DeviceValues and FillDevice does not set them, so they must
    // match what a newly built device stores.
    ar << uint16_t(1) << int32_t(0) << int32_t(2) << 100.0 << int32_t(0);   // job parameters of a device
    // From here the fields follow the order in which versions added them, and a new field belongs
    // at the end of this chain. The mixed forms mean the same: "> 2" is version 3 and up. Versions
    // 7 and 15 add no field.
    if (v >= 2)
        ar << int32_t(s.step10[0]);
    if (v > 2)
        ar << int32_t(s.step10[1]) << int32_t(s.step10[2]);
    if (v > 3)
        ar << int32_t(s.step10[3]) << int32_t(s.step10[4]) << int32_t(s.step10[5]) << int32_t(s.step10[6]) << s.park[0]
           << s.park[1];
    if (v > 4)
        ar << int32_t(s.penFilter) << s.firstPen << s.lastPen;
    if (v >= 6)
        ar << int32_t(s.paperFeed) << int32_t(s.feedFL) << s.reserve;
    auto style = [&](int i) {
        ar << int32_t(s.patterns[i].size());
        for (int32_t length : s.patterns[i])
            ar << length;
    };
    // Version 8 stored a single dash style; version 9 appends the other three, with their switches
    // together before the patterns.
    if (v >= 8) {
        ar << int32_t(s.dash[0]);
        CICLineStyle first;
        first.SetLengths(s.patterns[0]);
        first.Serialize(ar);
    }
    if (v >= 9) {
        ar << int32_t(s.dash[1]) << int32_t(s.dash[2]) << int32_t(s.dash[3]);
        for (int i = 1; i < 4; ++i) {
            CICLineStyle style;
            style.SetLengths(s.patterns[i]);
            style.Serialize(ar);
        }
    }
    (void)style;
    if (v >= 10)
        ar << s.feedFactor;
    if (v >= 11)
        ar << s.tool[0] << s.tool[1] << int32_t(s.block) << s.blockAngle;
    if (v >= 12)
        ar << int32_t(s.options);
    if (v > 12)
        ar << s.tolerance;
    if (v > 13)
        ar << int32_t(s.mono);
    if (v >= 16)
        ar << s.extension;
    // The zero before the command is a fixed value in the stored form, with no field in
    // DeviceValues behind it.
    if (v >= 17)
        ar << int32_t(s.portValues[0]) << int32_t(s.portValues[1]) << int32_t(s.portValues[2])
           << int32_t(s.portValues[3]) << int32_t(0) << s.command;
    if (v > 17)
        for (int i = 0; i < 5; ++i)
            ar << s.widths[i];
    if (v >= 19)
        ar << s.widths[5];
    if (v >= 20)
        ar << s.widths[6];
    if (v > 20) {
        // The extension bag: version 1, then its four arrays, the strings last.
        CICBag bag;
        bag.m_arrString.append(s.viewer);
        bag.Serialize(ar);
    }
    // Each class level below the base adds its own version word after the base fields, so a
    // dialect of HPGL has two and the base none.
    for (int i = 0; i < levelWords; ++i)
        ar << uint16_t(1);
    // The archive holds bytes back in its own buffer; without the flush the returned copy could be
    // short.
    ar.Flush();
    return buffer.data();
}

// Puts the same values into the members that DocumentedForm writes as bytes. A value missing here
// would show as a byte difference in the stored form test.
void FillDevice(CICDevice& d, const DeviceValues& s)
{
    d.m_strName = s.name;
    d.m_bSeparateCalibration = s.ints[0];
    d.m_bFragmentation = s.ints[1];
    // Indexed by the side constants and not by position, as the stored order of the sides is
    // bottom, left, right, top.
    d.m_bSeparator[CICDevice::SideBottom] = s.ints[2];
    d.m_bSeparator[CICDevice::SideLeft] = s.ints[3];
    d.m_bSeparator[CICDevice::SideRight] = s.ints[4];
    d.m_bSeparator[CICDevice::SideTop] = s.ints[5];
    d.m_bSplitByLength = s.ints[6];
    d.m_bSplitByWidth = s.ints[7];
    // The order of these pointers is the order of DeviceValues::reals. Swapping two of them moves
    // values between fields without a compiler error.
    double* reals[] = {&d.m_dX1, &d.m_dX2, &d.m_dY1, &d.m_dY2, &d.m_dFactor, &d.m_dXLength, &d.m_dYLength,
                       &d.m_dFragment, &d.m_dFragmentBottom, &d.m_dFragmentLeft, &d.m_dStripLeft, &d.m_dLength,
                       &d.m_dWidth};
    for (int i = 0; i < 13; ++i)
        *reals[i] = s.reals[i];
    d.m_nUnits = s.units;
    d.m_nOutputTarget = s.target;
    d.m_strFolder = s.folder;
    d.m_strPort = s.port;
    d.m_strPrinter = s.printer;
    d.m_bHeadTail = s.headTail;
    d.m_strHeadFile = s.head;
    d.m_strTailFile = s.tail;
    d.m_nSlowDown = s.slowDown;
    d.m_nSortByPen = s.sortByPen;
    d.m_nRotateStrips = s.step10[0];
    d.m_nPenSpeed = s.step10[1];
    d.m_nPenAcceleration = s.step10[2];
    d.m_bMovePen = s.step10[3];
    d.m_bNewOrigin = s.step10[4];
    d.m_bRelativeRight = s.step10[5];
    d.m_bRelativeTop = s.step10[6];
    d.m_dParkX = s.park[0];
    d.m_dParkY = s.park[1];
    d.m_bPenFilter = s.penFilter;
    d.m_strFirstPen = s.firstPen;
    d.m_strLastPen = s.lastPen;
    d.m_bPaperFeed = s.paperFeed;
    d.m_bFeedByFL = s.feedFL;
    d.m_dFeedReserve = s.reserve;
    for (int i = 0; i < 4; ++i) {
        d.m_bDash[i] = s.dash[i];
        d.m_dash[i].SetLengths(s.patterns[i]);
    }
    d.m_dFeedFactor = s.feedFactor;
    d.m_dToolOffsetX = s.tool[0];
    d.m_dToolOffsetY = s.tool[1];
    d.m_bBlockKnifeLift = s.block;
    d.m_dBlockAngle = s.blockAngle;
    d.m_nOptions = s.options;
    d.m_dTolerance = s.tolerance;
    d.m_bMonochrome = s.mono;
    d.m_strExtension = s.extension;
    d.m_nPortSpeed = s.portValues[0];
    d.m_nPortParity = s.portValues[1];
    d.m_nPortDataBits = s.portValues[2];
    d.m_nPortStopBits = s.portValues[3];
    d.m_strPortCommand = s.command;
    // Same rule as above, here for DeviceValues::widths.
    double* widths[] = {&d.m_dMinLineWidth, &d.m_dVerticalWidth, &d.m_dVerticalMinLength, &d.m_dHorizontalWidth,
                        &d.m_dHorizontalMinLength, &d.m_dNotchShift, &d.m_dSeparatorWidth};
    for (int i = 0; i < 7; ++i)
        *widths[i] = s.widths[i];
    d.m_strViewer = s.viewer;
}

void ReadDevice(CICDevice& device, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    device.Serialize(ar);
    // Nothing may be left over: a gate that skips a field the version has would leave bytes behind
    // even if the fields checked by the test look right. A loading error leaves by exception
    // before this point.
    EXPECT_EQ(ar.BytesLeft(), 0);
}

TEST(DeviceArchiveTest, StoredFormIsTheDocumentedOneForEveryKindLevel)
{
    const DeviceValues s;
    CICDevice base;
    CICDeviceHPGL hpgl;
    CICDeviceHPGLSummaCut dialect;
    CICDeviceInvesIsoPlotter iso;
    // A variable called std does not hide the namespace: a name before "::" is looked up among
    // namespaces and types only.
    CICDeviceSTD std;
    const struct { CICDevice* device; int levelWords; } kinds[] = {
        {&base, 0}, {&hpgl, 1}, {&dialect, 2}, {&iso, 1}, {&std, 1}};
    for (const auto& k : kinds) {
        FillDevice(*k.device, s);
        // Compared byte for byte at version 21, the one devices write. The trace names the class,
        // since the loop covers five kinds.
        EXPECT_EQ(kv::StoreSnapshot(*k.device), DocumentedForm(s, 21, k.levelWords))
            << k.device->GetRuntimeClass()->m_lpszClassName;
    }

    // Read back it is the same device.
    CICDeviceHPGLSummaCut again;
    // Reads the documented bytes and not the device's own output, so a mistake made alike in
    // storing and loading cannot cancel out.
    ReadDevice(again, DocumentedForm(s, 21, 2));
    EXPECT_EQ(kv::StoreSnapshot(again), DocumentedForm(s, 21, 2));
    EXPECT_EQ(again.m_strViewer, s.viewer);
    EXPECT_EQ(again.m_dash[2].GetLengths(), s.patterns[2]);
}

TEST(DeviceArchiveTest, OlderVersionsTakeTheValuesOfTheirGates)
{
    const DeviceValues s;
    struct Case
    {
        int version;
        std::function<void(const CICDeviceHPGL&)> check;
    };
    // Supplies the constructor's values: a field the stored version lacks is expected either to
    // keep these or to take a value set by its gate.
    const CICDeviceHPGL fresh;
    const Case cases[] = {
        {1, [&](const CICDeviceHPGL& d) {
             // Version 1 has no strip rotation, and the expected value is a plain 0, while the pen
             // speed keeps the constructor's value.
             EXPECT_EQ(d.m_nRotateStrips, 0);
             EXPECT_EQ(d.m_nPenSpeed, fresh.m_nPenSpeed);
             EXPECT_EQ(d.m_bPenFilter, fresh.m_bPenFilter);
             EXPECT_EQ(d.m_bPaperFeed, s.ints[1]);   // follows fragmentation
             EXPECT_EQ(d.m_dFeedFactor, s.reals[4]); // the device factor
             // No options are stored yet, so smooth lines are the only bit set.
             EXPECT_EQ(d.m_nOptions, CICDevice::OptSmoothLines);
             EXPECT_EQ(d.m_bMonochrome, fresh.m_bMonochrome);
         }},
        {2, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_nRotateStrips, 3);
             EXPECT_EQ(d.m_nPenSpeed, fresh.m_nPenSpeed);
         }},
        {4, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_dParkX, 120);
             EXPECT_EQ(d.m_strLastPen, fresh.m_strLastPen);
         }},
        {5, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_strLastPen, QStringLiteral("5"));
             EXPECT_EQ(d.m_dFeedReserve, fresh.m_dFeedReserve);
         }},
        {7, [&](const CICDeviceHPGL& d) {
             // Version 7 stores nothing new, so the reserve that came with version 6 must still be
             // read.
             EXPECT_EQ(d.m_dFeedReserve, 250);
             EXPECT_EQ(d.m_bDash[0], 0);
             EXPECT_TRUE(d.m_dash[0].IsEmpty());
         }},
        {8, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_bDash[0], 1);
             // The stored set has this switch on, but version 8 carries only the first style, so
             // it must come out off.
             EXPECT_EQ(d.m_bDash[2], 0);
         }},
        {11, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_bDash[2], 1);
             // From version 10 the feed factor has its own stored value, so it no longer follows
             // the device factor 4.0.
             EXPECT_EQ(d.m_dFeedFactor, 0.2);
             EXPECT_EQ(d.m_dBlockAngle, 15);
             EXPECT_EQ(d.m_nOptions, 0 | CICDevice::OptSmoothLines);
         }},
        {14, [&](const CICDeviceHPGL& d) {
             // Options are stored from version 12 on, yet version 14 still gets smooth lines added
             // to them.
             EXPECT_EQ(d.m_nOptions, s.options | CICDevice::OptSmoothLines);
             EXPECT_EQ(d.m_dTolerance, 2.5);
             EXPECT_EQ(d.m_bMonochrome, 0);
             EXPECT_TRUE(d.m_strExtension.isEmpty());
         }},
        {16, [&](const CICDeviceHPGL& d) {
             // Here the stored options are taken as they are, without the smooth lines bit.
             EXPECT_EQ(d.m_nOptions, s.options);
             EXPECT_EQ(d.m_strExtension, QStringLiteral("plt"));
             EXPECT_EQ(d.m_nPortSpeed, 9600);
             EXPECT_EQ(d.m_nPortParity, 0);
             EXPECT_EQ(d.m_nPortDataBits, 8);
             EXPECT_EQ(d.m_nPortStopBits, 1);
             EXPECT_TRUE(d.m_strPortCommand.isEmpty());
         }},
        {17, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_nPortSpeed, 19200);
             EXPECT_EQ(d.m_dMinLineWidth, fresh.m_dMinLineWidth);
             EXPECT_EQ(d.m_dNotchShift, 0);
         }},
        {18, [&](const CICDeviceHPGL& d) {
             // The last of the five values that version 18 brings, so the whole group has been
             // read; the notch shift is one version later.
             EXPECT_EQ(d.m_dHorizontalMinLength, 70);
             EXPECT_EQ(d.m_dNotchShift, 0);
         }},
        {19, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_dNotchShift, 12);
             EXPECT_EQ(d.m_dSeparatorWidth, 0);
         }},
        {20, [&](const CICDeviceHPGL& d) {
             EXPECT_EQ(d.m_dSeparatorWidth, 3);
             EXPECT_TRUE(d.m_strViewer.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        CICDeviceHPGL device;
        // One level word, because the device read here is the plain HPGL one.
        ReadDevice(device, DocumentedForm(s, c.version, 1));
        SCOPED_TRACE(c.version);
        // Name and pen sorting belong to the part that every version stores, before the first
        // gate.
        EXPECT_EQ(device.m_strName, s.name);
        EXPECT_EQ(device.m_nSortByPen, 2);
        c.check(device);
    }
}

TEST(DeviceArchiveTest, DamagedStoredFormThrowsTheArchiveError)
{
    CICDeviceHPGL430 device;
    const QByteArray bytes = kv::StoreSnapshot(device);
    // The lengths cut the form at its start, inside the version word, in the early fields, in the
    // middle and one byte before the end. A form short of a single byte must fail like an empty
    // one.
    for (int size : {0, 1, 10, int(bytes.size() / 2), int(bytes.size() - 1)}) {
        // A new device each time, since a failed load may leave the previous one partly filled.
        CICDeviceHPGL430 again;
        EXPECT_THROW(ReadDevice(again, bytes.left(size)), CArchiveException) << size;
    }
}

// ---------------------------------------------------------------- files

TEST(DeviceTest, ReadingAMissingFileGivesTheMessageAndOneEmptyJob)
{
    CICDeviceHPGL device;
    CICFlowParcel parcel;
    // Two jobs are put in first, so the single empty job found afterwards shows that the parcel
    // was cleared and not merely left alone.
    parcel.AddFlow(new CICFlow);
    parcel.AddFlow(new CICFlow);
    try {
        device.ImportFile(parcel, QStringLiteral("/nonexistent/plot.plt"));
        // Reached only if nothing was thrown.
        FAIL();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2142u);
        EXPECT_EQ(e.GetText(), QStringLiteral("Невозможно открыть файл \"/nonexistent/plot.plt\" для чтения."));
    }
    ASSERT_EQ(parcel.GetCount(), 1);
    EXPECT_EQ(parcel.GetAt(0)->GetCount(), 0);
    // A failed import must not leave the device pointing at a job of the parcel.
    EXPECT_EQ(device.GetCurrentJob(), nullptr);
}

TEST(DeviceTest, HeadFileIsCopiedFromTheProgramFolderOnly)
{
    QTemporaryDir dir;
    QFile head(dir.filePath(QStringLiteral("hp.head")));
    ASSERT_TRUE(head.open(QIODevice::WriteOnly));
    head.write("HEAD\x1b%");
    // Closed here so that the bytes are on disk before the device opens the file by name.
    head.close();
    // This setting is shared by the whole process; it is cleared at the end because the folder
    // vanishes with the test.
    CICDeviceSettings::Current().programPath = dir.path();
    CICDeviceHPGL device;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    device.SetFile(&out);
    device.m_bHeadTail = 1;
    device.m_strHeadFile = QStringLiteral("hp.head");
    device.CopyHeadFile();
    // The device may still hold the copied bytes; they are compared only after the flush.
    device.Flush();
    EXPECT_EQ(out.data(), QByteArray("HEAD\x1b%"));
    // A name that leaves the folder is refused like a missing file.
    for (const char* name : {"../hp.head", "missing.head", ""}) {
        device.m_strHeadFile = QString::fromLatin1(name);
        try {
            device.CopyHeadFile();
            // Records the failure and goes on to the next name, where FAIL would end the test
            // before the shared settings are restored.
            ADD_FAILURE() << name;
        } catch (const CICException& e) {
            EXPECT_EQ(e.GetResourceId(), 2142u) << name;
        }
    }
    // The buffer was declared after the device and is destroyed before it, so the device has to
    // let go of it first.
    device.SetFile(nullptr);
    CICDeviceSettings::Current().programPath.clear();
}

} // namespace
