/*
 * Plays a vector job item by item into a command stream, reads such a stream back into jobs, and
 * stores the settings that steer both. On the way out, OutputFlowObject sorts an item by kind,
 * sets pen and width, and hands its line to virtual drawing calls; what they write collects in
 * m_out and reaches m_pFile when the buffer fills or Flush runs. SetFile does not flush, so Flush
 * has to come before the file is changed or closed. On the way in, ImportFile alternates
 * ReadCommand and ParseCommand and opens a new job at a page change.
 */
#include "output/device.h"

#include "geometry/bag.h"
#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "output/flow.h"
#include "output/flowparcel.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

KV_IMPLEMENT_SERIAL(CICDevice, CObject, 1)

namespace {

// No more extra strokes than this for one wide segment.
constexpr int kMaxStrokes = 1000;

int ReadInt(CArchive& ar)
{
    int32_t v = 0;
    ar >> v;
    return v;
}

double ReadDouble(CArchive& ar)
{
    double v = 0;
    ar >> v;
    return v;
}

// A length in the units with their decimals, or with as many as it takes
// to show it when those would round it (0.4 mm is no "0 мм").
QString ShownLength(int units, double dmm)
{
    double factor = 1.0;
    QString name;
    int decimals = 0;
    CICParamsCommon::GetUnitsInfo(units, &factor, &name, &decimals);
    const double shown = dmm / factor;
    QString number = kv::Sprintf(QStringLiteral("%.*f"), decimals, shown);
    // The text is parsed back to see whether rounding changed the value. With a factor of 10 and
    // no decimals, 4 dmm prints as "0", which is not 0.4, so "%g" gives "0.4". The negated
    // comparison also sends NaN and infinity to "%g".
    bool ok = false;
    if (!(std::fabs(kv::ParseDouble(number, &ok) - shown) <= 1e-9 * std::max(1.0, std::fabs(shown))) || !ok)
        number = kv::Sprintf(QStringLiteral("%g"), shown);
    return number + QLatin1Char(' ') + name;
}

} // namespace

// One instance, made at the first call and shared from then on. programPath is read anew at each
// head or tail file lookup, so a change to it counts from the next lookup.
CICDeviceSettings& CICDeviceSettings::Current()
{
    static CICDeviceSettings settings;
    return settings;
}

// The caller must have 24 bytes free at out, enough for a 64-bit long with its sign. No
// terminating zero is written; the returned end is what Commit takes.
char* AppendLong(char* out, long value)
{
    return std::to_chars(out, out + 24, value).ptr;
}

CICDevice::CICDevice()
{
    m_strTypeName = kv::LoadStr(IDS_UNKNOWN_DEVICE);
    m_jobParams.m_nFirst = 0;
    ResetOutputState();
}

// Nothing is flushed here, so bytes still waiting in m_out are lost. The file object and the job
// are plain pointers that the device does not own or delete.
CICDevice::~CICDevice() = default;

// ---------------------------------------------------------------- archive

void CICDevice::SerializeLevelWord(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1);
    } else {
        uint16_t word = 0;
        ar >> word;
    }
}

void CICDevice::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        SerializeStore(ar);
    else
        SerializeLoad(ar);
}

// Writes the fields in exactly the order SerializeLoad reads them. A new field goes at the end,
// with a higher kVersion and a gate for it in the loader; moving an existing one makes stored
// settings unreadable.
void CICDevice::SerializeStore(CArchive& ar)
{
    ar << uint16_t(kVersion);
    ar << m_strName;
    ar << int32_t(m_bSeparateCalibration) << int32_t(m_bFragmentation) << int32_t(m_bSeparator[SideBottom])
       << int32_t(m_bSeparator[SideLeft]) << int32_t(m_bSeparator[SideRight]) << int32_t(m_bSeparator[SideTop])
       << int32_t(m_bSplitByLength) << int32_t(m_bSplitByWidth);
    ar << m_dX1 << m_dX2 << m_dY1 << m_dY2 << m_dFactor << m_dXLength << m_dYLength << m_dFragment
       << m_dFragmentBottom << m_dFragmentLeft << m_dStripLeft << m_dLength << m_dWidth;
    ar << int32_t(m_nUnits) << int32_t(m_nOutputTarget);
    ar << m_strFolder << m_strPort << m_strPrinter;
    ar << int32_t(m_bHeadTail) << m_strHeadFile << m_strTailFile;
    ar << int32_t(m_nSlowDown) << int32_t(m_nSortByPen);
    m_jobParams.Serialize(ar);
    ar << int32_t(m_nRotateStrips) << int32_t(m_nPenSpeed) << int32_t(m_nPenAcceleration) << int32_t(m_bMovePen)
       << int32_t(m_bNewOrigin) << int32_t(m_bRelativeRight) << int32_t(m_bRelativeTop) << m_dParkX << m_dParkY;
    ar << int32_t(m_bPenFilter) << m_strFirstPen << m_strLastPen;
    ar << int32_t(m_bPaperFeed) << int32_t(m_bFeedByFL) << m_dFeedReserve;
    // The first dash pattern stands apart from the other three because the loader gates them
    // separately: the first from version 8, the others from version 9.
    ar << int32_t(m_bDash[0]);
    m_dash[0].Serialize(ar);
    ar << int32_t(m_bDash[1]) << int32_t(m_bDash[2]) << int32_t(m_bDash[3]);
    for (int i = 1; i < 4; ++i)
        m_dash[i].Serialize(ar);
    ar << m_dFeedFactor;
    ar << m_dToolOffsetX << m_dToolOffsetY << int32_t(m_bBlockKnifeLift) << m_dBlockAngle;
    ar << int32_t(m_nOptions) << m_dTolerance << int32_t(m_bMonochrome);
    ar << m_strExtension;
    // The zero after the stop bits holds the reserved place that the loader reads and drops.
    ar << int32_t(m_nPortSpeed) << int32_t(m_nPortParity) << int32_t(m_nPortDataBits) << int32_t(m_nPortStopBits)
       << int32_t(0) << m_strPortCommand;
    ar << m_dMinLineWidth << m_dVerticalWidth << m_dVerticalMinLength << m_dHorizontalWidth << m_dHorizontalMinLength
       << m_dNotchShift << m_dSeparatorWidth;
    CICBag bag;
    bag.m_arrString.append(m_strViewer);
    bag.Serialize(ar);
}

// Reads the fields of the version found, filling later ones by their gates. Some gates assign a
// value; others, such as pen speed before version 3, leave the member as it was, so loading into a
// used device keeps its earlier value there.
void CICDevice::SerializeLoad(CArchive& ar)
{
    m_refusedOnLoad.clear();
    // Taken before the reads overwrite the members, since the check at the end may need to put a
    // length back.
    double before[kBandCount];
    for (int b = 0; b < kBandCount; ++b)
        before[b] = BandSize(Band(b));
    uint16_t word = 0;
    ar >> word;
    const int v = word;
    ar >> m_strName;
    m_bSeparateCalibration = ReadInt(ar);
    m_bFragmentation = ReadInt(ar);
    m_bSeparator[SideBottom] = ReadInt(ar);
    m_bSeparator[SideLeft] = ReadInt(ar);
    m_bSeparator[SideRight] = ReadInt(ar);
    m_bSeparator[SideTop] = ReadInt(ar);
    m_bSplitByLength = ReadInt(ar);
    m_bSplitByWidth = ReadInt(ar);
    for (double* d : {&m_dX1, &m_dX2, &m_dY1, &m_dY2, &m_dFactor, &m_dXLength, &m_dYLength, &m_dFragment,
                      &m_dFragmentBottom, &m_dFragmentLeft, &m_dStripLeft, &m_dLength, &m_dWidth})
        *d = ReadDouble(ar);
    m_nUnits = ReadInt(ar);
    m_nOutputTarget = ReadInt(ar);
    ar >> m_strFolder >> m_strPort >> m_strPrinter;
    m_bHeadTail = ReadInt(ar);
    ar >> m_strHeadFile >> m_strTailFile;
    m_nSlowDown = ReadInt(ar);
    m_nSortByPen = ReadInt(ar);
    m_jobParams.Serialize(ar);

    m_nRotateStrips = v >= 2 ? ReadInt(ar) : 0;
    if (v > 2) {
        m_nPenSpeed = ReadInt(ar);
        m_nPenAcceleration = ReadInt(ar);
    }
    if (v > 3) {
        m_bMovePen = ReadInt(ar);
        m_bNewOrigin = ReadInt(ar);
        m_bRelativeRight = ReadInt(ar);
        m_bRelativeTop = ReadInt(ar);
        m_dParkX = ReadDouble(ar);
        m_dParkY = ReadDouble(ar);
    }
    if (v > 4) {
        m_bPenFilter = ReadInt(ar);
        ar >> m_strFirstPen >> m_strLastPen;
    }
    // Before version 6 paper feed had no switch of its own, so it follows the fragmentation flag
    // read above.
    if (v < 6) {
        m_bPaperFeed = m_bFragmentation;
    } else {
        m_bPaperFeed = ReadInt(ar);
        m_bFeedByFL = ReadInt(ar);
        m_dFeedReserve = ReadDouble(ar);
    }
    if (v < 8) {
        m_bDash[0] = 0;
    } else {
        m_bDash[0] = ReadInt(ar);
        m_dash[0].Serialize(ar);
    }
    if (v < 9) {
        m_bDash[1] = m_bDash[2] = m_bDash[3] = 0;
    } else {
        for (int i = 1; i < 4; ++i)
            m_bDash[i] = ReadInt(ar);
        for (int i = 1; i < 4; ++i)
            m_dash[i].Serialize(ar);
    }
    // Older settings had one factor for both directions. m_dFactor has already been read at this
    // point, so the feed scale starts equal to it.
    m_dFeedFactor = v < 10 ? m_dFactor : ReadDouble(ar);
    if (v < 11) {
        m_dToolOffsetX = m_dToolOffsetY = m_dBlockAngle = 0.0;
        m_bBlockKnifeLift = 0;
    } else {
        m_dToolOffsetX = ReadDouble(ar);
        m_dToolOffsetY = ReadDouble(ar);
        m_bBlockKnifeLift = ReadInt(ar);
        m_dBlockAngle = ReadDouble(ar);
    }
    m_nOptions = v < 12 ? 0 : ReadInt(ar);
    if (v > 12)
        m_dTolerance = ReadDouble(ar);
    if (v > 13)
        m_bMonochrome = ReadInt(ar);
    // This has to follow the read of m_nOptions, which would overwrite the bit. Settings older
    // than version 15 thus load with smooth lines on.
    if (v < 15)
        m_nOptions |= OptSmoothLines;
    if (v < 16)
        m_strExtension.clear();
    else
        ar >> m_strExtension;
    if (v < 17) {
        m_nPortSpeed = 9600;
        m_nPortParity = 0;
        m_nPortDataBits = 8;
        m_nPortStopBits = 1;
        m_strPortCommand.clear();
    } else {
        m_nPortSpeed = ReadInt(ar);
        m_nPortParity = ReadInt(ar);
        m_nPortDataBits = ReadInt(ar);
        m_nPortStopBits = ReadInt(ar);
        ReadInt(ar);   // reserved
        ar >> m_strPortCommand;
    }
    if (v > 17) {
        m_dMinLineWidth = ReadDouble(ar);
        m_dVerticalWidth = ReadDouble(ar);
        m_dVerticalMinLength = ReadDouble(ar);
        m_dHorizontalWidth = ReadDouble(ar);
        m_dHorizontalMinLength = ReadDouble(ar);
    }
    m_dNotchShift = v < 19 ? 0.0 : ReadDouble(ar);
    m_dSeparatorWidth = v < 20 ? 0.0 : ReadDouble(ar);
    if (v > 20) {
        CICBag bag;
        bag.Serialize(ar);
        if (!bag.m_arrString.isEmpty())
            m_strViewer = bag.m_arrString.first();
    }
    // A length no layout can use keeps the value the device had.
    static const char* const captions[kBandCount] = {"Ширина", "Длина", "Фрагмент"};
    for (int b = 0; b < kBandCount; ++b) {
        const Band band = Band(b);
        // A band that is off keeps whatever length was stored, even one under the minimum.
        // CheckBandLengths passes over it in the same way while its switch is off.
        if (!IsBandOn(band) || IsBandLengthAllowed(BandSize(band)))
            continue;
        const double refused = BandSize(band);
        // Goes back to the length held before the load or, if that is refused too, to the default
        // of a new device. With 5 dmm loaded over 4000, the band returns to 4000 and the message
        // shows both lengths.
        BandSize(band) = IsBandLengthAllowed(before[b]) ? before[b] : CICDevice().BandSize(band);
        m_refusedOnLoad.append(kv::FormatStr(IDS_REFUSED_ON_LOAD, m_strName, ShownLength(m_nUnits, refused),
                                             QString::fromUtf8(captions[b]), ShownLength(m_nUnits, BandSize(band))));
    }
}

bool CICDevice::IsBandOn(Band band) const
{
    switch (band) {
    case BandWidth: return m_bSplitByWidth != 0;
    case BandLength: return m_bSplitByLength != 0;
    default: return m_bFragmentation != 0;
    }
}

double& CICDevice::BandSize(Band band)
{
    switch (band) {
    case BandWidth: return m_dWidth;
    case BandLength: return m_dLength;
    default: return m_dFragment;
    }
}

CICException CICDevice::BandLengthError(Band band, double length, int units)
{
    // Indexed by Band, so the order has to stay width, length, fragment.
    static const unsigned ids[kBandCount] = {IDS_SHORT_WIDTH, IDS_SHORT_LENGTH, IDS_SHORT_FRAGMENT};
    return CICException(ids[band], ShownLength(units, length), ShownLength(units, kMinBandLength));
}

void CICDevice::CheckBandLengths() const
{
    for (int b = 0; b < kBandCount; ++b)
        if (IsBandOn(Band(b)) && !IsBandLengthAllowed(BandSize(Band(b))))
            throw BandLengthError(Band(b), BandSize(Band(b)), m_nUnits);
}

// Stores the other device into memory and loads it here, so the copy passes the same band length
// check as a file and resets m_refusedOnLoad. Run-time state outside the stored form, such as the
// file, the job and the pen position, is not copied.
void CICDevice::CopySettingsFrom(CICDevice& other)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        CArchive out(&buffer, CArchive::store);
        // The qualified call bypasses overrides, so just the base settings are written. That lets
        // two different kinds exchange them, as neither meets the extra fields of the other.
        other.CICDevice::Serialize(out);
        out.Flush();
    }
    // The storing archive is flushed and gone by now; reading has to start again from the first
    // byte.
    buffer.seek(0);
    CArchive in(&buffer, CArchive::load);
    CICDevice::Serialize(in);
}

// ---------------------------------------------------------------- conversions

void CICDevice::ResetOutputState()
{
    m_bPenUp = true;
    m_nCurrentPen = 0;
    m_dCurrentWidth = 0.0;
    m_dCurrentX = -2147483647.0;
    m_dCurrentY = -2147483647.0;
}

namespace {

// The coefficient that goes from c1 at 0 to c2 at length along the other axis.
double Coefficient(double c1, double c2, double length, double at)
{
    if (std::fabs(length) < 1e-12)
        return c1;   // no span to vary over
    return (length - at) * c1 / length + at * c2 / length;
}

} // namespace

// The scale of x depends on y and the scale of y on x, which evens out a sheet that stretches
// differently along its edges. With m_dX1 = 1.0, m_dX2 = 1.02 and m_dXLength = 16000, the point
// (1000, 8000) gets x = 1010.
CICDPoint CICDevice::Calibrated(double x, double y) const
{
    if (!m_bSeparateCalibration)
        return CICDPoint(x, y);
    // Both coefficients take the point as given.
    return CICDPoint(x * Coefficient(m_dX1, m_dX2, m_dXLength, y), y * Coefficient(m_dY1, m_dY2, m_dYLength, x));
}

CICDPoint CICDevice::ToDeviceFeed(double x, double y) const
{
    const CICDPoint p = Calibrated(x, y);
    return CICDPoint(p.x * m_dFeedFactor, p.y * m_dFeedFactor);
}

// Divides by the factor alone and leaves the separate calibration in the result. A zero factor
// gives infinity or NaN, which ReadPoint then refuses.
CICDPoint CICDevice::FromDevice(double x, double y) const
{
    return CICDPoint(x / m_dFactor, y / m_dFactor);
}

CICDPoint CICDevice::FromDeviceFeed(double x, double y) const
{
    return CICDPoint(x / m_dFeedFactor, y / m_dFeedFactor);
}

namespace {

// NaN fails this comparison as well, so a damaged number is refused without a test of its own.
bool IsReadLength(double v)
{
    return std::fabs(v) <= CICDevice::kMaxReadLength;
}

} // namespace

bool CICDevice::ReadPoint(double x, double y, CICDPoint& point) const
{
    const CICDPoint p = FromDevice(x, y);
    if (!IsReadLength(p.x) || !IsReadLength(p.y))
        return false;
    point = p;
    return true;
}

bool CICDevice::ReadFeedLength(double x, double& length) const
{
    const double v = FromDeviceFeed(x, 0.0).x;
    if (!IsReadLength(v))
        return false;
    length = v;
    return true;
}

// The extents are one unit larger than the difference of the bounds, and the height also includes
// the fragment's bottom margin. For bounds 999 wide and a factor of 4 the width is (999 + 1) * 4 =
// 4000.
CICDSize CICDevice::GetJobExtents() const
{
    CICDRect rect;
    if (m_pJob != nullptr)
        m_pJob->GetBounds(rect);
    double w = rect.right - rect.left + 1.0;
    double h = rect.top - rect.bottom + 1.0 + m_dFragmentBottom;
    // The scale varies across the sheet, so the larger coefficient of the pair is taken to cover
    // the wider end.
    if (m_bSeparateCalibration) {
        w *= std::max(m_dX1, m_dX2);
        h *= std::max(m_dY1, m_dY2);
    }
    return CICDSize(w * m_dFactor, h * m_dFactor);
}

// The extents are already in device units, so just the park shifts are multiplied by the factor.
// With m_dParkX = 100, a factor of 4 and extents 4000 wide, parking relative to the right edge
// gives x = 400 + 4000 = 4400.
CICDPoint CICDevice::ParkPoint() const
{
    const CICDSize extents = GetJobExtents();
    double x = m_dParkX * m_dFactor, y = m_dParkY * m_dFactor;
    if (m_bRelativeRight)
        x += extents.cx;
    if (m_bRelativeTop)
        y += extents.cy;
    return CICDPoint(x, y);
}

// ---------------------------------------------------------------- items

GeomKind CICDevice::ShapeOf(const CICGeomObject* line) const
{
    return line == m_pShapeOf ? m_shape : KindOfGeometry(line);
}

void CICDevice::DrawCleave(const CICGeomObject& line)
{
    if (ShapeOf(&line) == GeomKind::Segment)
        DrawSegment(static_cast<const CICGeomSegment&>(line));
}

// A smooth line goes out whole when OptSmoothLines is set, as chords when m_bSplineChords is set
// instead, and otherwise not at all. Other shapes, points included, draw nothing here.
void CICDevice::DrawGeom(const CICGeomObject& line)
{
    switch (ShapeOf(&line)) {
    case GeomKind::Segment:
        DrawSegment(static_cast<const CICGeomSegment&>(line));
        break;
    case GeomKind::Spline:
        if (HasOption(OptSmoothLines))
            DrawSpline(static_cast<const CICGeomSplain&>(line));
        else if (m_bSplineChords)
            DrawChords(static_cast<const CICGeomSplain&>(line));
        break;
    default:
        break;
    }
}

void CICDevice::DrawChords(const CICGeomSplain& spline)
{
    // Chords of 1 mm stay far within a plotter's step on garment curves.
    double* xs = nullptr;
    double* ys = nullptr;
    const int n = spline.GetXYByStep(10.0, &xs, &ys);
    // Neighbouring points that practically coincide are passed over, so no zero-length segment
    // reaches the device. Fewer than two points draw nothing.
    for (int k = 1; k < n; ++k)
        if (std::fabs(xs[k] - xs[k - 1]) + std::fabs(ys[k] - ys[k - 1]) >= 0.0001)
            DrawSegment(CICGeomSegment(xs[k - 1], ys[k - 1], xs[k], ys[k]));
    std::free(xs);
    std::free(ys);
}

void CICDevice::DrawWideSegment(const CICGeomSegment& segment, bool vertical)
{
    const double special = vertical ? m_dVerticalWidth : m_dHorizontalWidth;
    const double w = m_dMinLineWidth;
    if (!(w > 0.0))
        return;   // no stroke width to count with
    // The limit is applied before rounding, so a tiny stroke width cannot push the quotient out of
    // the int range. A special width of 5.0 with strokes of 1.0 gives n = 5.
    const int n = std::clamp(RoundToInt(std::min(special / w, double(kMaxStrokes))), 0, kMaxStrokes);
    CICGeomSegment copy(segment.x1, segment.y1, segment.x2, segment.y2);
    const double sx = vertical ? w : 0.0, sy = vertical ? 0.0 : w;
    copy.Move(-n * sx / 2, -n * sy / 2);
    for (int i = 0; i < n; ++i) {
        DrawSegment(copy);
        copy.Move(sx, sy);
        if (i == n / 2)
            copy.Move(sx, sy);
    }
}

void CICDevice::OutputFlowObject(CICFlowObject& item)
{
    const FlowItemKind kind = KindOfItem(item);
    switch (kind) {
    case FlowItemKind::Piece:
        BeginDetal(static_cast<CICFlowDetal&>(item).m_nNumber);
        return;
    case FlowItemKind::Contour:
        BeginContour();
        return;
    case FlowItemKind::Other:
        return;
    default:
        break;
    }
    // Whatever kind gets past the switch is cast to CICFlowGeom, so a new kind without geometry
    // needs its own case above.
    auto& geom = static_cast<CICFlowGeom&>(item);
    // Tested before SelectPen, so an item of another pen causes no pen change in the stream. An
    // empty filter lets every pen through.
    if (m_bPenFilter && !m_strPenFilter.isEmpty() && kv::ParseLong(m_strPenFilter) != geom.m_nPen)
        return;
    SelectPen(geom.m_nPen);
    const CICGeomObject* line = geom.GetGeometry();
    const GeomKind shape = KindOfGeometry(line);
    // The drawing operations below ask about this line again.
    struct Remember
    {
        const CICDevice& device;
        ~Remember() { device.m_pShapeOf = nullptr; }
    } forget{*this};
    m_pShapeOf = line;
    m_shape = shape;
    if ((m_nOptions & (OptVerticalWidth | OptHorizontalWidth)) != 0 && shape == GeomKind::Segment) {
        const auto* segment = static_cast<const CICGeomSegment*>(line);
        const double dx = std::fabs(segment->x2 - segment->x1), dy = std::fabs(segment->y2 - segment->y1);
        // A segment from (100, 0) to (100, 80) has dx = 0 and dy = 80, above the default minimum
        // of 50, so it counts as vertical when that option is on.
        const bool vertical = HasOption(OptVerticalWidth) && dx < 0.0001 && dy > m_dVerticalMinLength;
        const bool horizontal = HasOption(OptHorizontalWidth) && dy < 0.0001 && dx > m_dHorizontalMinLength;
        if (vertical || horizontal) {
            // A device that takes line widths gets the special width through the item itself,
            // which stays changed: 5.0 dmm becomes 0.5 mm. Otherwise extra strokes are drawn, and
            // the segment itself still follows below.
            if (HasOption(OptLineWidth))
                geom.m_dWidth = (vertical ? m_dVerticalWidth : m_dHorizontalWidth) / 10;
            else
                DrawWideSegment(*segment, vertical);
        }
    }
    SetPenWidth(geom.m_dWidth);
    if (line == nullptr)
        return;
    if (kind == FlowItemKind::Notch) {
        DrawCleave(*line);
    } else if (kind == FlowItemKind::Cross) {
        if (shape == GeomKind::Point) {
            const auto& cross = static_cast<const CICFlowCross&>(geom);
            DrawCross(*static_cast<const CICGeomPoint*>(line), cross.m_dHalfWidth, cross.m_dHalfHeight);
        }
    } else {
        DrawGeom(*line);
    }
}

void CICDevice::ApplyOffsetMark(CICFlow& job, double dx, double dy)
{
    if (-1.0 < dx && dx < 1.0 && -1.0 < dy && dy < 1.0)
        return;
    // The bounds are taken before the mark goes in, because they give the old corner to return to.
    // With the corner at (0, 0) and a shift of (50, 20), the mark starts at (-50, -20); moving the
    // job back to (0, 0) puts the mark there and the old contents at (50, 20).
    CICDRect rect;
    job.GetBounds(rect);
    job.InsertGeomAt(0, CICGeomSegment(rect.left - dx, rect.bottom - dy, rect.left - dx + 1.0, rect.bottom - dy));
    job.MoveTo(rect.left, rect.bottom);
}

// ---------------------------------------------------------------- files

namespace {

// A head or tail file names a file of the program folder, nothing else.
QString ProgramFolderFile(const QString& name)
{
    const QString folder = kv::LocalPath(CICDeviceSettings::Current().programPath);
    QString path;
    if (!kv::IsPlainNameInside(folder, name, &path))
        return QString();
    return path;
}

} // namespace

QString CICDevice::HeadFilePath() const
{
    return ProgramFolderFile(m_strHeadFile);
}

QString CICDevice::TailFilePath() const
{
    return ProgramFolderFile(m_strTailFile);
}

QByteArray CICDevice::ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw CICException(IDS_CANNOT_OPEN_FOR_READING, path);
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so the error state is what tells a broken read
    // from an empty file.
    if (file.error() != QFileDevice::NoError)
        throw CICException(IDS_CANNOT_OPEN_FOR_READING, path);
    return bytes;
}

namespace {

// The head or tail file's path for a message when the name fails the check.
QString ShownProgramFile(const QString& name)
{
    return kv::JoinPath(kv::LocalPath(CICDeviceSettings::Current().programPath), name);
}

} // namespace

// Judges just the name. A file that passes but cannot be opened is reported by ReadWholeFile.
QString CICDevice::RequireHeadFile() const
{
    const QString path = HeadFilePath();
    if (path.isEmpty())
        throw CICException(IDS_CANNOT_OPEN_FOR_READING, ShownProgramFile(m_strHeadFile));
    return path;
}

void CICDevice::CopyHeadFile()
{
    if (m_bHeadTail)
        Write(ReadWholeFile(RequireHeadFile()));
}

// Unlike the head file, a tail file that is missing or whose name fails the check is passed over
// in silence. One that exists but cannot be read still throws.
void CICDevice::CopyTailFile()
{
    if (!m_bHeadTail || m_strTailFile.isEmpty())
        return;
    const QString tail = TailFilePath();
    if (!tail.isEmpty() && QFileInfo(tail).isFile())
        Write(ReadWholeFile(tail));
}

// Reserve calls this when there is no buffer yet or fewer than 128 bytes are left. Either way
// m_outSize is 0 afterwards, so the command starts at the front of the buffer.
void CICDevice::MakeRoom()
{
    if (!m_out)
        m_out = std::make_unique<char[]>(size_t(kFlushSize));
    else
        Flush();
}

void CICDevice::Write(const char* data, qsizetype size)
{
    if (!m_out)
        m_out = std::make_unique<char[]>(size_t(kFlushSize));
    // With 65000 bytes waiting, 1000 more would make 66000, over 65536, so the waiting ones go
    // first. This also keeps the order for a large block: nothing is still waiting when it is
    // written directly.
    if (m_outSize + size > kFlushSize)
        Flush();
    if (size >= kFlushSize) {
        // A block larger than the buffer (a big head file) goes straight on.
        WriteThrough(data, size);
        return;
    }
    std::memcpy(m_out.get() + m_outSize, data, size_t(size));
    m_outSize += size;
}

void CICDevice::Write(const char* text)
{
    Write(text, qsizetype(std::strlen(text)));
}

void CICDevice::Flush()
{
    const qsizetype size = m_outSize;
    // Cleared before the write, so if that throws, a later Flush does not send the same bytes
    // again.
    m_outSize = 0;
    if (size > 0)
        WriteThrough(m_out.get(), size);
}

void CICDevice::WriteThrough(const char* data, qsizetype size)
{
    // Write just fills the buffer, so a device without a file may fail here, many commands later.
    if (m_pFile == nullptr)
        throw CInvalidArgException();
    qsizetype done = 0;
    while (done < size) {
        const qint64 n = m_pFile->write(data + done, size - done);
        // A device may take part of the data, and the loop then offers the rest. Zero counts as
        // failure too, since the loop would otherwise never end.
        if (n <= 0)
            throw CICException(IDS_CANNOT_WRITE, m_strFileName);
        done += qsizetype(n);
    }
}

bool CICDevice::ReadByte(char& c)
{
    return m_pFile != nullptr && m_pFile->getChar(&c);
}

void CICDevice::ReadTerminated(char terminator)
{
    m_command.clear();
    char c = 0;
    while (ReadByte(c)) {
        // Bytes beyond the limit are still consumed up to the terminator, so the next command
        // starts at its proper place. The terminator itself is then missing from m_command.
        if (m_command.size() < kCommandBufferSize - 1)
            m_command.append(c);
        // The cast matters where char is signed: there the byte 0xFF would be -1 and never equal
        // 0xFF.
        if (c == terminator || uchar(c) == 0xFF)
            break;
    }
}

void CICDevice::ImportFile(CICFlowParcel& parcel, const QString& path)
{
    parcel.DeleteAll();
    auto* first = new CICFlow;
    parcel.AddFlow(first);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CICException(IDS_CANNOT_OPEN_FOR_READING, path);
    // Declared after the QFile, so it runs before that file is destroyed and m_pFile never points
    // to a dead object, even when parsing throws. The former file comes back, but the current job
    // becomes null.
    struct Guard
    {
        CICDevice* device;
        QIODevice* file;
        ~Guard()
        {
            device->m_pJob = nullptr;
            device->m_pFile = file;
            device->m_command.clear();
        }
    } guard{this, m_pFile};
    m_pFile = &file;
    m_pJob = first;
    ResetOutputState();
    double s = 0.0;
    BeginRead();
    ReadCommand();
    // An empty command means the end of the input, as ReadTerminated leaves m_command empty when
    // no byte is left.
    while (!m_command.isEmpty()) {
        double shift = 0.0;
        if (ParseCommand(shift) == 1) {
            // Shifts add up, since each is relative to the page before: shifts of 5000 and 4000
            // place the second job at 5000 and the third at 9000.
            s += shift;
            auto* next = new CICFlow;
            next->m_transform.Set(s, 0.0, 0.0, 0);
            parcel.AddFlow(next);
            m_pJob = next;
        }
        ReadCommand();
    }
    if (parcel.GetCount() > 1)
        parcel.RemoveLastIfEmpty();
}
