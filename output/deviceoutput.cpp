/*
 * Lays a job out for a device, writes it in the device's language and delivers it to a folder, a
 * serial port or a printer. SendJob picks the destination, opens it and hands it to WriteJob.
 * WriteJob first builds the layout, which removes coincident lines, lays strips, sorts by pen and
 * cuts fragments in that order, and then drives the device from header to tail. LayOutJob runs the
 * same layout but returns copies of the fragments. Jobs beyond the size limits are refused with an
 * exception during layout, before the device is given its file.
 */
#include "output/deviceoutput.h"

#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/transformrotor.h"
#include "output/device.h"
#include "output/flow.h"
#include "platform/paths.h"
#include "platform/printspool.h"
#include "platform/serialport.h"
#include "platform/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv::output {

namespace {

// Message numbers for CICException; the arguments that follow the number at each throw are the
// device name, path, count or error text to show.
enum : unsigned {
    IDS_CANNOT_OPEN_FOR_WRITING = 2004,
    IDS_CANNOT_CREATE_FOLDER = 2143,
    IDS_NO_PRINTER = 19601,
    IDS_NO_FOLDER = 19602,
    IDS_NO_PORT = 19603,
    IDS_PORT_FAILED = 19604,
    IDS_SPOOL_FAILED = 19605,
    IDS_TOO_MANY_STRIPS = 19624,
    IDS_TOO_MANY_FRAGMENTS = 19625,
    IDS_TOO_MANY_ITEMS = 19626,
};

// A job that needs more strips, fragments or laid-out items than these fits
// no medium (a job kilometres long, or lines from a damaged file): it is
// refused before laying it out would hold the program.
constexpr int kMaxStrips = 1000;
constexpr int kMaxFragments = 1000;
constexpr qsizetype kMaxLaidItems = 500000;
// Unlike the limits above, this one does not refuse the job: WriteJob shortens a longer pen range
// to this many passes.
constexpr int kMaxPenPasses = 256;
// A dashed separator of more dashes than this cannot be told from a solid
// line: it is drawn solid.
constexpr double kMaxDashes = 10000;

// The bands of `band` that cover the extent: one for a short extent or no
// band; not bounded.
double BandCount(double extent, double band)
{
    // The negated comparisons send NaN here as well. An extent of 250 with a band of 100 gives 3
    // bands and an extent of 200 gives 2. The result stays a double so that callers can compare a
    // huge count with their limit before converting it to int.
    if (!(band > 0.0) || !(extent > band))
        return 1;
    return std::ceil(extent / band);
}

QString CountText(double count)
{
    return kv::Sprintf(QStringLiteral("%.0f"), count);
}

// The jobs a layout makes hold no more than kMaxLaidItems items together.
class LaidItems
{
public:
    explicit LaidItems(const CICDevice& device) : m_device(device) {}
    // Items of finished jobs.
    void Keep(qsizetype count) { m_kept += count; }
    // The kept items and the job being made.
    void Check(const CICFlow& growing) const { Check(growing.GetCount()); }
    // Callers run this after each item they split, so a runaway layout stops while it grows.
    // Exactly kMaxLaidItems items still pass.
    void Check(qsizetype growing) const
    {
        if (m_kept + growing > kMaxLaidItems)
            throw CICException(IDS_TOO_MANY_ITEMS, m_device.m_strName, CountText(double(kMaxLaidItems)));
    }

private:
    const CICDevice& m_device;
    qsizetype m_kept = 0;
};

// The reach of an item along the axis (0 x, else y); false for an item
// without a line (a marker), which goes into every band.
bool ItemReach(const CICFlowObject& item, int axis, double& lo, double& hi)
{
    const auto* geom = dynamic_cast<const CICFlowGeom*>(&item);
    if (geom == nullptr || geom->GetGeometry() == nullptr)
        return false;
    CICDRect rect;
    geom->GetBounds(rect, false);
    // A cross is stored as a point, so its arms are added by hand. The larger half size serves
    // both axes; a reach that is too wide only offers the cross to more bands.
    double arm = 0.0;
    if (const auto* cross = dynamic_cast<const CICFlowCross*>(geom))
        arm = std::max(std::fabs(cross->m_dHalfWidth), std::fabs(cross->m_dHalfHeight));
    lo = (axis == 0 ? rect.left : rect.bottom) - arm;
    hi = (axis == 0 ? rect.right : rect.top) + arm;
    // An item with an infinite or NaN bound is reported as having no reach, and ItemsByBand then
    // offers it to every band.
    return std::isfinite(lo) && std::isfinite(hi);
}

// For each of count bands of `band` from origin along the axis, the indexes
// of the job's items that may reach into it, in job order: a line goes into
// the bands its bounds meet (and a neighbour each side against rounding), a
// marker into every band. Splitting only these into a band gives what
// splitting every item gives.
std::vector<std::vector<int>> ItemsByBand(const CICFlow& job, int axis, double origin, double band, int count)
{
    std::vector<std::vector<int>> bands(size_t(std::max(count, 1)));
    const double last = double(bands.size() - 1);
    for (int i = 0; i < job.GetCount(); ++i) {
        // The starting range covers every band and is narrowed only when the reach is known and
        // finite.
        double first = 0.0, until = last, lo = 0.0, hi = 0.0;
        if (band > 0.0 && ItemReach(*job.GetAt(i), axis, lo, hi)) {
            // With origin 0 and band 100, an item from 120 to 180 lies in band 1 and is listed for
            // bands 0 to 2.
            const double a = std::floor((lo - origin) / band) - 1.0, b = std::floor((hi - origin) / band) + 1.0;
            if (std::isfinite(a) && std::isfinite(b)) {
                // The clamp comes before the conversion to int, which is undefined for a double
                // out of range. Taking first as the lower bound of until keeps at least one band
                // for each item.
                first = std::clamp(a, 0.0, last);
                until = std::clamp(b, first, last);
            }
        }
        for (int k = int(first); k <= int(until); ++k)
            bands[size_t(k)].push_back(i);
    }
    return bands;
}

bool HasGeometry(const CICFlow& job)
{
    for (int i = 0; i < job.GetCount(); ++i) {
        const FlowItemKind kind = KindOfItem(*job.GetAt(i));
        if (kind == FlowItemKind::Line || kind == FlowItemKind::Notch || kind == FlowItemKind::Cross)
            return true;
    }
    return false;
}

void RemoveCoincident(CICFlow& job, double tolerance)
{
    // Going backwards keeps the indexes still to be visited valid after a deletion, and the
    // earliest of several coincident items is the one that stays. Every line is compared with all
    // items before it, so the time grows with the square of the job.
    for (int i = job.GetCount() - 1; i > 0; --i) {
        const CICFlowObject* item = job.GetAt(i);
        if (dynamic_cast<const CICFlowGeom*>(item) == nullptr)
            continue;
        for (int k = 0; k < i; ++k)
            if (item->IsCoincident(job.GetAt(k), tolerance) == 2) {
                job.DeleteAt(i);
                break;
            }
    }
}

// Items of equal pen together; a marker goes with the line that follows it.
std::unique_ptr<CICFlow> SortByPen(const CICFlow& job, bool descending)
{
    const int n = job.GetCount();
    std::vector<int> keys(static_cast<size_t>(n), 0);
    int next = 0;
    // The backward walk lets a marker take the pen of the next line. A marker, a line of pen 2 and
    // a line of pen 1 get the keys 2, 2, 1, so ascending order puts the pen 1 line first and keeps
    // the marker in front of its own line. Markers after the last line keep the key 0.
    for (int i = n - 1; i >= 0; --i) {
        if (const auto* geom = dynamic_cast<const CICFlowGeom*>(job.GetAt(i)))
            next = geom->m_nPen;
        keys[size_t(i)] = next;
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // The sort has to be stable: equal keys must stay in job order, or a marker could land behind
    // its line.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? keys[size_t(a)] > keys[size_t(b)] : keys[size_t(a)] < keys[size_t(b)];
    });
    auto sorted = std::make_unique<CICFlow>();
    sorted->SetName(job.GetName());
    sorted->m_transform = job.m_transform;
    for (int i : order)
        AppendItemCopy(*sorted, *job.GetAt(i));
    return sorted;
}

// One side of a strip, solid or dashed with the pattern.
void AddSeparator(CICFlow& target, double x1, double y1, double x2, double y2, const CICLineStyle* dash)
{
    const double length = std::hypot(x2 - x1, y2 - y1);
    // A side this short is left out, which also keeps the division by length below away from zero.
    if (length < 0.0001)
        return;
    const double period = dash != nullptr ? dash->GetTotalLength() : 0.0;
    // The estimate counts dashes and gaps: a length of 1000 with a four-entry pattern of total 10
    // gives 400 steps. A pattern without a positive total is drawn solid, since the loop below
    // would never reach the end of the line.
    if (!(period > 0) || !(length / period * dash->GetCount() <= kMaxDashes)) {
        target.AddGeom(CICGeomSegment(x1, y1, x2, y2));
        return;
    }
    const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
    double at = 0.0;
    // Even entries of the pattern are drawn and odd ones are gaps. The pattern 5, 3 on a length of
    // 12 draws 0 to 5 and 8 to 12, the last dash being cut at the end of the line.
    for (int i = 0; at < length; i = (i + 1) % dash->GetCount()) {
        const double step = dash->GetAt(i);
        if (i % 2 == 0) {
            const double end = std::min(length, at + step);
            target.AddGeom(CICGeomSegment(x1 + ux * at, y1 + uy * at, x1 + ux * end, y1 + uy * end));
        }
        at += step;
    }
}

bool RotatesStrip(int rule, int index)
{
    // The index counts from 0. Rule 1 turns every strip but the first, rule 2 the second, fourth
    // and so on, rule 3 the first, third and so on; other values turn none.
    switch (rule) {
    case 1: return index > 0;
    case 2: return (index + 1) % 2 == 0;
    case 3: return (index + 1) % 2 == 1;
    default: return false;
    }
}

// Strips across the width (bands of y) and along the length (bands of x),
// laid one after another along x, each behind the strip offset.
std::unique_ptr<CICFlow> LayStrips(const CICDevice& device, const CICFlow& job, const CICDRect& bounds,
                                   LaidItems& items)
{
    const double height = bounds.top - bounds.bottom, length = bounds.right - bounds.left;
    const double rowCount = device.m_bSplitByWidth ? BandCount(height, device.m_dWidth) : 1;
    const double columnCount = device.m_bSplitByLength ? BandCount(length, device.m_dLength) : 1;
    // The product is checked while still a double, since it may not fit an int; the negated test
    // also refuses NaN.
    if (!(rowCount * columnCount <= kMaxStrips))
        throw CICException(IDS_TOO_MANY_STRIPS, device.m_strName, CountText(rowCount * columnCount),
                           CountText(kMaxStrips));
    // Null tells MakeLayout to go on with the job as it is, so a job that fits one strip gets
    // neither the strip offset nor separators.
    const int rows = int(rowCount), columns = int(columnCount);
    if (rows * columns <= 1)
        return nullptr;
    // In a direction that is not split, the single band is as large as the job itself.
    const double bandH = rows > 1 ? device.m_dWidth : height;
    const double bandW = columns > 1 ? device.m_dLength : length;
    auto laid = std::make_unique<CICFlow>();
    laid->SetName(job.GetName());
    const std::vector<std::vector<int>> byRow = ItemsByBand(job, 1, bounds.bottom, bandH, rows);
    double x = bounds.left;
    int index = 0;
    // The cutting goes in two stages: a row is cut out of the job into across, then each column is
    // cut out of across. The index runs on over all rows, so the rotation rule follows the order
    // in which strips are laid.
    for (int row = 0; row < rows; ++row) {
        const double y0 = bounds.bottom + row * bandH, y1 = y0 + bandH;
        CICFlow across;
        for (int i : byRow[size_t(row)]) {
            job.GetAt(i)->SplitInto(1, y0, y1, &across);
            items.Check(laid->GetCount() + across.GetCount());
        }
        const std::vector<std::vector<int>> byColumn = ItemsByBand(across, 0, bounds.left, bandW, columns);
        for (int column = 0; column < columns; ++column, ++index) {
            const double x0 = bounds.left + column * bandW, x1 = x0 + bandW;
            CICFlow strip;
            for (int i : byColumn[size_t(column)]) {
                across.GetAt(i)->SplitInto(0, x0, x1, &strip);
                items.Check(laid->GetCount() + across.GetCount() + strip.GetCount());
            }
            // Strips follow each other with the offset in front of each. With bounds.left 0, a
            // strip length of 100 and an offset of 10, the left edges are 10, 120 and 230. The
            // last strip takes its full band even when the job fills only part of it.
            const double left = x + device.m_dStripLeft;
            // The band's own corner goes to the strip's new place, so strips of every row end up
            // on the same bottom line.
            strip.OffsetAll(left - x0, bounds.bottom - y0);
            const double right = left + bandW, bottom = bounds.bottom, top = bottom + bandH;
            if (RotatesStrip(device.m_nRotateStrips, index)) {
                CICTransformRotor half;
                // A half turn negates both coordinates, and the shift by the sums of opposite
                // sides brings the strip back onto its own rectangle, with left landing on right.
                // It is done before the separators are added, so their sides are not swapped.
                half.Set(left + right, bottom + top, std::numbers::pi, 0);
                for (int i = 0; i < strip.GetCount(); ++i)
                    strip.GetAt(i)->Transform(half);
            }
            for (int i = 0; i < strip.GetCount(); ++i)
                AppendItemCopy(*laid, *strip.GetAt(i));
            // Pen and width are set again for each strip, because AppendItemCopy has just left
            // those of the last copied line in the target.
            laid->SetPen(1);
            laid->SetWidth(device.m_dSeparatorWidth / 10.0);
            using S = CICDevice;
            auto dash = [&](int i) { return device.m_bDash[i] ? &device.m_dash[i] : nullptr; };
            if (device.m_bSeparator[S::SideTop])
                AddSeparator(*laid, left, top, right, top, dash(0));
            if (device.m_bSeparator[S::SideBottom])
                AddSeparator(*laid, left, bottom, right, bottom, dash(1));
            if (device.m_bSeparator[S::SideLeft])
                AddSeparator(*laid, left, bottom, left, top, dash(2));
            if (device.m_bSeparator[S::SideRight])
                AddSeparator(*laid, right, bottom, right, top, dash(3));
            items.Check(laid->GetCount() + across.GetCount());
            x = right;
        }
    }
    // The strips stay alive while fragments are cut from them later, so they go on counting
    // towards the limit.
    items.Keep(laid->GetCount());
    return laid;
}

// A plain file name of a text: separators and characters that files
// cannot carry become "_".
QString PlainFileName(const QString& text)
{
    QString name = text.trimmed();
    for (QChar& c : name)
        if (c < QChar(32) || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // These two names mean folders. An empty result makes OutputFileName move on to its next
    // choice.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    return name;
}

struct Layout
{
    // Holds the flows made by the layout. The plain pointers below lead either into this list or
    // to the caller's job, so the job must outlive the layout. Moving the struct keeps them valid,
    // since the flows themselves do not move.
    std::vector<std::unique_ptr<CICFlow>> owned;
    CICFlow* whole = nullptr;
    std::vector<CICFlow*> fragments;
};

Layout MakeLayout(CICDevice& device, CICFlow& job)
{
    device.CheckBandLengths();
    Layout layout;
    layout.whole = &job;
    LaidItems items(device);
    // The whole is still the caller's own job here, so coincident items are deleted from that job
    // for good. Doing this first keeps the test away from separators, which may lie on each other
    // or on lines of the job.
    if (device.HasOption(CICDevice::OptRemoveCoincident))
        RemoveCoincident(*layout.whole, device.m_dTolerance);
    if ((device.m_bSplitByWidth || device.m_bSplitByLength) && HasGeometry(*layout.whole)) {
        CICDRect bounds;
        layout.whole->GetBounds(bounds);
        if (std::unique_ptr<CICFlow> laid = LayStrips(device, *layout.whole, bounds, items)) {
            layout.whole = laid.get();
            layout.owned.push_back(std::move(laid));
        }
    }
    // Sorting after the strips are laid puts the separators among the lines of pen 1. It has to
    // precede the fragments, which are cut in the order of the whole.
    if (device.m_nSortByPen == 1 || device.m_nSortByPen == 2) {
        layout.owned.push_back(SortByPen(*layout.whole, device.m_nSortByPen == 2));
        layout.whole = layout.owned.back().get();
    }
    if (device.m_bFragmentation && device.m_dFragment > 0.0 && HasGeometry(*layout.whole)) {
        // The bounds are taken anew, because laying the strips has moved and lengthened the job.
        CICDRect bounds;
        layout.whole->GetBounds(bounds);
        const double fragment = device.m_dFragment;
        const double needed = BandCount(bounds.right - bounds.left, fragment);
        if (!(needed <= kMaxFragments))
            throw CICException(IDS_TOO_MANY_FRAGMENTS, device.m_strName, CountText(needed), CountText(kMaxFragments));
        const int count = int(needed);
        const CICFlow& whole = *layout.whole;
        const std::vector<std::vector<int>> byFragment = ItemsByBand(whole, 0, bounds.left, fragment, count);
        for (int k = 0; k < count; ++k) {
            auto piece = std::make_unique<CICFlow>();
            piece->SetName(whole.GetName());
            const double from = bounds.left + k * fragment;
            for (int i : byFragment[size_t(k)]) {
                whole.GetAt(i)->SplitInto(0, from, from + fragment, piece.get());
                items.Check(*piece);
            }
            items.Keep(piece->GetCount());
            // Every fragment starts again at the left of the job, behind the fragment offset. With
            // bounds.left 0, a fragment of 500 and an offset of 20, a line at x 1100 belongs to
            // the third fragment and moves to 120.
            piece->OffsetAll(bounds.left - from + device.m_dFragmentLeft, 0.0);
            layout.fragments.push_back(piece.get());
            layout.owned.push_back(std::move(piece));
        }
    } else {
        // Without fragmentation the only fragment is the whole itself, which WriteJob recognises
        // by comparing the pointers.
        layout.fragments.push_back(layout.whole);
    }
    return layout;
}

} // namespace

void AppendItemCopy(CICFlow& target, const CICFlowObject& item)
{
    if (const auto* geom = dynamic_cast<const CICFlowGeom*>(&item)) {
        const CICGeomObject* line = geom->GetGeometry();
        if (line == nullptr)
            return;
        // The target's current pen and width are set before the line is added, and they stay
        // changed afterwards. Callers that add their own lines next must set both again.
        target.SetPen(geom->m_nPen);
        target.SetWidth(geom->m_dWidth);
        // Crosses and cleaves are flow geometry too, so they are tested before the general case,
        // which would add them as ordinary lines.
        if (const auto* cross = dynamic_cast<const CICFlowCross*>(geom)) {
            if (const auto* point = dynamic_cast<const CICGeomPoint*>(line))
                target.AddCross(*point, cross->m_dHalfWidth, cross->m_dHalfHeight);
        } else if (dynamic_cast<const CICFlowCleave*>(geom) != nullptr) {
            target.AddCleave(*line);
        } else {
            target.AddGeom(*line);
        }
    } else if (const auto* detal = dynamic_cast<const CICFlowDetal*>(&item)) {
        target.AddDetal(detal->m_nNumber);
    } else if (dynamic_cast<const CICFlowContourBegin*>(&item) != nullptr) {
        target.AddContourBegin();
    }
}

std::vector<std::unique_ptr<CICFlow>> LayOutJob(CICDevice& device, CICFlow& job)
{
    Layout layout = MakeLayout(device, job);
    // The fragments are copied because the flows behind them end with the layout, and one of them
    // may be the caller's own job.
    std::vector<std::unique_ptr<CICFlow>> jobs;
    for (CICFlow* fragment : layout.fragments) {
        auto copy = std::make_unique<CICFlow>();
        copy->SetName(fragment->GetName());
        for (int i = 0; i < fragment->GetCount(); ++i)
            AppendItemCopy(*copy, *fragment->GetAt(i));
        jobs.push_back(std::move(copy));
    }
    return jobs;
}

void WriteJob(CICDevice& device, CICFlow& job, QIODevice& file)
{
    // The layout may throw, so it is made before the device is given the file or any output state.
    Layout layout = MakeLayout(device, job);
    struct Restore
    {
        // Runs on every way out, including exceptions. The file and the flows belong to this call
        // or its caller, so the device must not keep pointers to them.
        CICDevice& device;
        ~Restore()
        {
            device.m_bSplineChords = false;
            device.SetFile(nullptr);
            device.SetCurrentJob(nullptr);
            device.m_strPenFilter.clear();
        }
    } restore{device};
    device.SetFile(&file);
    device.m_bSplineChords = true;
    device.ResetOutputState();
    device.m_strPenFilter.clear();
    for (CICFlow* fragment : layout.fragments)
        device.PrepareFlow(*fragment);
    // The whole needs its own preparation unless it is the only fragment, which the loop above has
    // already prepared.
    if (layout.fragments.size() != 1 || layout.fragments.front() != layout.whole)
        device.PrepareFlow(*layout.whole);
    // The header and extents are written with the whole job as the current one; the loop below
    // then switches to each fragment in turn.
    device.SetCurrentJob(layout.whole);
    device.CopyHeadFile();
    device.WriteHeader();
    device.WriteExtents();

    QStringList passes;
    if (device.m_bPenFilter) {
        // Pens given in reverse are swapped, so 3 and 1 give the passes 1, 2, 3. A range from 1 to
        // 1000 is cut to 1 to 256.
        long first = kv::ParseLong(device.m_strFirstPen), last = kv::ParseLong(device.m_strLastPen);
        if (last < first)
            std::swap(first, last);
        last = std::min(last, first + kMaxPenPasses - 1);
        for (long pen = first; pen <= last; ++pen)
            passes.append(QString::number(pen));
    }
    // Without the pen filter there is one pass with a blank filter; with no entry at all the loop
    // below would write nothing.
    if (passes.isEmpty())
        passes.append(QString());
    const size_t count = layout.fragments.size();
    for (size_t k = 0; k < count; ++k) {
        CICFlow* fragment = layout.fragments[k];
        device.SetCurrentJob(fragment);
        // The whole fragment is sent again for each pen, with the filter naming the pen of that
        // pass. The page ends only after the last pass.
        for (const QString& pen : passes) {
            device.m_strPenFilter = pen;
            for (int i = 0; i < fragment->GetCount(); ++i)
                device.OutputFlowObject(*fragment->GetAt(i));
        }
        // The flag is 1 for the last fragment and 0 while others follow.
        device.EndPage(k + 1 < count ? 0 : 1);
    }
    device.SetCurrentJob(layout.whole);
    device.m_strPenFilter = device.m_bPenFilter ? device.m_strLastPen : QString();
    device.EndStrip();
    device.CopyTailFile();
    // The callers close, commit or spool the destination right after this call, so nothing may
    // remain in the device.
    device.Flush();
}

QString OutputFileName(const CICDevice& device, const CICFlow& job)
{
    // The job's name comes first, then the device's, then a fixed word, so the result is never
    // empty.
    QString name = PlainFileName(job.GetName());
    if (name.isEmpty())
        name = PlainFileName(device.m_strName);
    if (name.isEmpty())
        name = QStringLiteral("plot");
    QString extension = device.m_strExtension.trimmed();
    // Leading dots are dropped, so "plt" and ".plt" give the same file name.
    while (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    extension = PlainFileName(extension);
    if (extension.isEmpty())
        extension = device.DefaultExtension();
    return extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}

namespace {

QString SendToFolder(CICDevice& device, CICFlow& job)
{
    if (device.m_strFolder.trimmed().isEmpty())
        throw CICException(IDS_NO_FOLDER, device.m_strName);
    const QString folder = kv::LocalPath(device.m_strFolder.trimmed());
    if (!kv::MakeFolder(folder))
        throw CICException(IDS_CANNOT_CREATE_FOLDER, folder);
    const QString name = OutputFileName(device, job);
    QString path = kv::JoinPath(folder, name);
    if (!device.HasOption(CICDevice::OptOverwrite)) {
        const QFileInfo info(name);
        const QString base = info.suffix().isEmpty() ? name : info.completeBaseName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        // Without the overwrite option the first free name is taken: "a.b.plt" becomes
        // "a.b(1).plt", then "a.b(2).plt". Numbers from 1 to 9999 are tried.
        for (int n = 1; QFileInfo::exists(path) && n < 10000; ++n)
            path = kv::JoinPath(folder, QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix));
    }
    // QSaveFile writes beside the target and replaces it only on commit, so a failed job leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CICException(IDS_CANNOT_OPEN_FOR_WRITING, path);
    device.m_strFileName = path;
    try {
        WriteJob(device, job, file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    // The commit also fails when an earlier write to the file went wrong, so this check covers the
    // whole job.
    if (!file.commit())
        throw CICException(CICDevice::IDS_CANNOT_WRITE, path);
    return path;
}

QString SendToPort(CICDevice& device, CICFlow& job)
{
    if (device.m_strPort.trimmed().isEmpty())
        throw CICException(IDS_NO_PORT, device.m_strName);
    const QString node = kv::SerialPortNode(device.m_strPort);
    kv::SerialPort port;
    kv::SerialSettings settings;
    settings.speed = device.m_nPortSpeed;
    settings.parity = device.m_nPortParity;
    settings.dataBits = device.m_nPortDataBits;
    settings.stopBits = device.m_nPortStopBits;
    // When the port name gives no node, the message shows the name from the settings instead.
    if (!port.Open(node, settings))
        throw CICException(IDS_PORT_FAILED, node.isEmpty() ? device.m_strPort : node, port.errorString());
    device.m_strFileName = node;
    // The job goes straight to the port with no commit step, so bytes sent before an exception
    // stay sent.
    WriteJob(device, job, port);
    port.close();
    return node;
}

QString SendToPrinter(CICDevice& device, CICFlow& job)
{
    const QString printer = device.m_strPrinter.trimmed();
    if (printer.isEmpty())
        throw CICException(IDS_NO_PRINTER, device.m_strName);
    // The temporary file is deleted when this function returns, so the spooler must have taken its
    // data by the time SpoolRawFile comes back.
    QTemporaryFile file(kv::JoinPath(QDir::tempPath(), QStringLiteral("kroveta-job-XXXXXX")));
    if (!file.open())
        throw CICException(IDS_CANNOT_OPEN_FOR_WRITING, file.fileTemplate());
    device.m_strFileName = file.fileName();
    WriteJob(device, job, file);
    // The spooler gets the file by name, so the bytes still buffered here have to be written out
    // first.
    if (!file.flush())
        throw CICException(CICDevice::IDS_CANNOT_WRITE, file.fileName());
    QString error;
    if (!kv::SpoolRawFile(printer, file.fileName(), OutputFileName(device, job), &error))
        throw CICException(IDS_SPOOL_FAILED, printer, error);
    return printer;
}

} // namespace

QString SendJob(CICDevice& device, CICFlow& job)
{
    // The result names the destination: the file's path, the port's node or the printer. Any
    // target value other than folder and port goes to the printer.
    switch (device.m_nOutputTarget) {
    case CICDevice::TargetFolder:
        return SendToFolder(device, job);
    case CICDevice::TargetPort:
        return SendToPort(device, job);
    default:
        return SendToPrinter(device, job);
    }
}

} // namespace kv::output
