// Drawing of a piece contour: notches drawn as strokes or cut into the
// outline as shapes, close notches merged, lines or dash pieces, and the
// walk that writes the outline with its notch shapes into a device job.

#include "draft/detalcontour.h"
#include "draft/detaldevicejob.h"

#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "geometry/planarmath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Whether a point lies within |dx| + |dy| < 1 of one of the first `count`.
template <class Get>
bool NearEarlier(int count, double x, double y, Get get)
{
    // Earlier points count even if they were themselves skipped: of points at x = 0, 0.6 and 1.2
    // only the first is kept, since the third is close to the second.
    for (int j = 0; j < count; ++j) {
        const CICGeomPoint* q = get(j);
        if (q && ManhattanDistance2d(q->x, q->y, x, y) < 1)
            return true;
    }
    return false;
}

// Converts both ends to device coordinates before clipping, because the clip rectangle is compared
// with device values.
void DrawWorldSegment(QPainter* dc, CICDrawVector* dv, const CICDPoint& a, const CICDPoint& b, bool clip)
{
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    dv->WorldToDeviceExact(a.x, a.y, X1, Y1);
    dv->WorldToDeviceExact(b.x, b.y, X2, Y2);
    // A device job records the whole drawing: a target without a clip
    // area keeps every stroke.
    const CICDRect& area = dv->m_rectClip;
    const bool hasArea = area.left != area.right || area.top != area.bottom;
    if (clip && hasArea && !dv->ClipSegment(X1, Y1, X2, Y2))
        return;
    dv->DrawSegment(X1, Y1, X2, Y2, dc);
}

void StrokeBetween(QPainter* dc, CICDrawVector* dv, const CICDPoint& a, const CICDPoint& b)
{
    CICGeomSegment s(a.x, a.y, b.x, b.y);
    s.DrawNotch(dc, dv);
}

// A target without parameters counts as having narrow notches.
bool WideNotchOn(const CICDrawVector* dv)
{
    return dv->m_pParams && dv->m_pParams->m_cleave.m_bWideNotch != 0;
}

} // namespace

void CICDetalContour::Draw(QPainter* dc, CICDrawVector* dv)
{
    DrawContour(dc, dv);
}

// Orders the records by the line and parameter where each notch begins. RemoveCloseNotches
// compares neighbours and WriteLineWithNotches cuts a line from left to right, so both rely on
// this order. Notches at the same place keep the order in which they were made.
void CICDetalContour::SortNotchRecords()
{
    std::stable_sort(m_notchRecords.begin(), m_notchRecords.end(), [](const ICCleaveInfo& a, const ICCleaveInfo& b) {
        return a.lineA != b.lineA ? a.lineA < b.lineA : a.paramA < b.paramA;
    });
}

// Records a notch that will be part of the outline: its corner points, and where it leaves the
// contour (lineA, paramA) and comes back (lineB, paramB). The record is stored only when complete,
// so a base point that cannot be found on the contour means no record at all.
void CICDetalContour::MakeNotchRecord(CICDrawVector* dv, const CICGeomSegment& s, int line, double param, bool wide,
                                      int oblique)
{
    ICCleaveInfo r;
    r.oblique = oblique;
    if (!wide) {
        r.type = ICCleaveInfo::TYPE_STROKE;
        r.p1 = CICDPoint(s.x1, s.y1);
        r.p2 = CICDPoint(s.x2, s.y2);
        // A stroke leaves and returns at one point, so p3 repeats p1; the closeness test reads p3
        // as the end of a notch.
        r.p3 = r.p1;
        r.lineA = r.lineB = line;
        r.paramA = r.paramB = param;
        m_notchRecords.push_back(r);
        return;
    }
    const double e = dv->GetWideNotchBaseWidth() / 2;
    const double f = dv->GetWideNotchEndWidth() / 2;
    CICGeomPoint p;
    int foundLine = line;
    double foundParam = param;
    // With a base width of 4 the base runs from -2 to 2 around the notch position. An end width of
    // -2 or less selects a one-sided form instead, from 0.1 to 4.
    const double d1 = f <= -1 ? 0.1 : -e;
    if (!PointAtContourDistance(param, line, d1, p, foundLine, foundParam))
        return;
    r.p1 = CICDPoint(p.x, p.y);
    r.lineA = foundLine;
    r.paramA = foundParam;
    // A half width under 0.5, that is an end narrower than 1, is drawn as a pointed notch.
    if (f < 0.5) {
        r.type = ICCleaveInfo::TYPE_TRIANGLE;
        r.p2 = CICDPoint(s.x2, s.y2);
        // Measured again from the notch's own line and parameter, not from the first corner found,
        // so the two distances do not add up.
        if (!PointAtContourDistance(param, line, f <= -1 ? 2 * e : e, p, foundLine, foundParam))
            return;
        r.p3 = CICDPoint(p.x, p.y);
    } else {
        r.type = ICCleaveInfo::TYPE_TRAPEZOID;
        // The inner ends of the notch's two sides, f to either side of its end.
        double ux = s.x2 - s.x1, uy = s.y2 - s.y1;
        const double length = std::hypot(ux, uy);
        if (length > 0) {
            ux /= length;
            uy /= length;
        }
        const CICDPoint left(s.x2 - uy * f, s.y2 + ux * f), right(s.x2 + uy * f, s.y2 - ux * f);
        // The inner corner nearer to p1 comes next, so the sides do not cross. For a notch from
        // (0, 0) to (0, 10) with f = 1 the corners are (-1, 10) and (1, 10); from p1 = (-2, 0)
        // they are 11 and 13 away, so the left one is p2.
        const bool leftFirst = ManhattanDistance2d(left.x, left.y, r.p1.x, r.p1.y) <= ManhattanDistance2d(right.x, right.y, r.p1.x, r.p1.y);
        r.p2 = leftFirst ? left : right;
        r.p3 = leftFirst ? right : left;
        if (!PointAtContourDistance(param, line, e, p, foundLine, foundParam))
            return;
        r.p4 = CICDPoint(p.x, p.y);
    }
    // Near a corner of the contour the return point may lie on another line than the start; the
    // writing code relies on lineB to see this.
    r.lineB = foundLine;
    r.paramB = foundParam;
    m_notchRecords.push_back(r);
}

// Builds a wide notch as three strokes: out[0] and out[2] are the sides, spaced by half the base
// width at the start and half the end width at the end, and out[1] joins their inner ends. Given
// an outline, the sides are lengthened or shortened to begin exactly on it.
void CICDetalContour::MakeWideNotch(CICDrawVector* dv, const CICGeomSegment& notch, CICGeomSegment out[3],
                                    const QVector<QPoint>* outline) const
{
    const double e = dv->GetWideNotchBaseWidth() / 2;
    const double f = dv->GetWideNotchEndWidth() / 2;
    notch.MakeOffsetCurve(e, f, &out[0], notch.GetStartParam(), notch.GetEndParam());
    notch.MakeOffsetCurve(-e, -f, &out[2], notch.GetStartParam(), notch.GetEndParam());
    if (outline && outline->size() > 2) {
        for (CICGeomSegment* side : {&out[0], &out[2]}) {
            double dx = side->x1 - side->x2, dy = side->y1 - side->y2;
            const double length = std::hypot(dx, dy);
            if (!(length > 0))
                continue;
            dx /= length;
            dy /= length;
            // The probe starts three half widths outside the side's outer end, so an outline that
            // lies a little beyond that end is still met.
            const double ax = side->x1 + dx * 3 * e, ay = side->y1 + dy * 3 * e;
            const QVector<double> hits = dv->IntersectContour(*outline, ax, ay, side->x2, side->y2, 1, 0.0001);
            if (hits.isEmpty())
                continue;
            // Hits are fractions of the way from the probe's start to the inner end; the smallest
            // is the outermost crossing. For a side from (0, 0) to (0, 10) with e = 2 the probe
            // starts at (0, -6), and a hit at 0.25 puts the new start at (0, -2).
            const double t = *std::min_element(hits.begin(), hits.end());
            side->x1 = ax + (side->x2 - ax) * t;
            side->y1 = ay + (side->y2 - ay) * t;
            side->RecalcLength();
        }
    }
    // Uses only the inner ends, which the fitting above leaves in place.
    SetSegmentPoints(out[1], out[0].x2, out[0].y2, out[2].x2, out[2].y2);
}

// Sets a bar of the given length across the notch, centred on its inner end. A notch from (0, 0)
// to (0, 5) with length 4 gives a bar from (-2, 5) to (2, 5); a notch of zero length has no
// direction and gives a bar of zero length.
void CICDetalContour::MakeCrossbar(const CICGeomSegment& notch, double length, CICGeomSegment& out)
{
    double ux = notch.x2 - notch.x1, uy = notch.y2 - notch.y1;
    const double size = std::hypot(ux, uy);
    if (size > 0) {
        ux /= size;
        uy /= size;
    }
    const double h = length / 2;
    SetSegmentPoints(out, notch.x2 - uy * h, notch.y2 + ux * h, notch.x2 + uy * h, notch.y2 - ux * h);
}

void CICDetalContour::DrawNotchStroke(QPainter* dc, CICDrawVector* dv, const CICGeomSegment& s, bool wide,
                                      double crossbar)
{
    if (wide) {
        CICGeomSegment strokes[3];
        MakeWideNotch(dv, s, strokes, GetOutline());
        for (CICGeomSegment& stroke : strokes)
            stroke.DrawNotch(dc, dv);
    } else {
        CICGeomSegment copy(s.x1, s.y1, s.x2, s.y2);
        copy.DrawNotch(dc, dv);
    }
    // The bar is placed on the notch's centre line, also when the notch itself was drawn wide.
    if (crossbar > 0.0001) {
        CICGeomSegment bar;
        MakeCrossbar(s, crossbar, bar);
        bar.DrawNotch(dc, dv);
    }
}

// Draws notches at once as strokes, or, when they are set to be part of the contour, collects them
// in m_notchRecords for WriteToDevice. For a device job the plain outline is not drawn here,
// because WriteToDevice writes it with the notches let in; so this method has to run first.
void CICDetalContour::DrawContour(QPainter* dc, CICDrawVector* dv)
{
    // Must precede the reading of points, notches and lines below, which are taken from the
    // refreshed geometry.
    RefreshDerivedGeometry();
    const bool border = IsBorderLike();
    const bool mark = HasKind(KV_RUNTIME_CLASS(CICDetalKindMark));
    // Borders use kind 3 and marks kind 5; for other contours the pen stays -1, `active` is false
    // and nothing is drawn.
    const int pen = border ? 3 : (mark ? 5 : -1);
    // Records from an earlier drawing would otherwise pile up and be written again.
    m_notchRecords.clear();
    const int kinds = dv->GetKindCount();
    if (kinds < 4)
        throw CInvalidArgException();
    const bool active = (pen == 3 && dv->IsKindDrawn(3)) || (pen == 5 && kinds >= 6 && dv->IsKindDrawn(5));
    CICDetalDeviceJob* job = DeviceJobOf(dv);
    const CICDrawParams* params = dv->m_pParams;
    if (active) {
        if (kinds < 9)
            throw CInvalidArgException();
        if (dv->IsKindDrawn(8)) {
            CICSelectedPen selected(dv, 8, GetColour(), dc);
            const double l8 = dv->GetObjectSize(8);
            const bool fixed = params && params->m_cleave.m_bFixedSlantLength != 0;
            const int count = GetObliqueNotchCount();
            for (int i = 0; i < count; ++i) {
                const CICGeomPoint* p = GetObliqueNotchPoint(i);
                const CICGeomPoint* end = GetObliqueNotchEnd(i);
                if (!p || !end
                    || NearEarlier(i, p->x, p->y, [this](int j) { return GetObliqueNotchPoint(j); }))
                    continue;
                const double own = GetObliqueNotchLength(i);
                CICGeomSegment s(p->x, p->y, end->x, end->y);
                if (params && params->IsSlantNotchInContour()) {
                    int line = 0;
                    double param = 0;
                    // This call finds the line and parameter the notch sits on and its start; the
                    // length of 10 does not last, as the end is replaced by the notch's own end
                    // point right after.
                    if (!MakeNotchSegment(p->x, p->y, 10.0, s, line, param))
                        continue;
                    s.SetEndPoint(*end);
                    s.RecalcLength();
                    // The fixed length wins over the notch's own; with neither, the notch reaches
                    // to its stored end point.
                    if (fixed)
                        s.SetLength(l8);
                    else if (own > 0)
                        s.SetLength(own);
                    MakeNotchRecord(dv, s, line, param, params->IsWideSlantNotch(), 1);
                } else {
                    if (fixed)
                        s.SetLength(l8);
                    else if (own > 0)
                        s.SetLength(own);
                    DrawNotchStroke(dc, dv, s, WideNotchOn(dv), dv->GetNotchCrossbar(1));
                }
            }
        }
        const int notchCount = GetNotchPointCount();
        if (dv->IsKindDrawn(7) && notchCount > 0) {
            CICSelectedPen selected(dv, 7, GetColour(), dc);
            for (int i = 0; i < notchCount; ++i) {
                const CICGeomPoint* q = GetNotchPoint(i);
                if (!q || NearEarlier(i, q->x, q->y, [this](int j) { return GetNotchPoint(j); }))
                    continue;
                const double l7 = dv->GetObjectSize(7);
                CICGeomSegment s(q->x, q->y, q->x, q->y);
                GetNotchSegment(i, l7, s);
                if (params && params->IsNotchInContour()) {
                    int line = 0;
                    double param = 0;
                    CICGeomSegment made;
                    // A notch for which no place on the contour is found is left out.
                    if (MakeNotchSegment(s.x1, s.y1, l7, made, line, param))
                        MakeNotchRecord(dv, made, line, param, WideNotchOn(dv), 0);
                } else {
                    DrawNotchStroke(dc, dv, s, WideNotchOn(dv), dv->GetNotchCrossbar(0));
                }
            }
        }
    }
    // Held in an optional because the pen is chosen only for a border or a mark, yet has to stay
    // selected until the method ends.
    std::optional<CICSelectedPen> selected;
    if (pen > 0)
        selected.emplace(dv, pen, GetColour(), dc);
    // Sorting has to come before the removal, which looks only at neighbouring records.
    SortNotchRecords();
    if (params && params->IsCloseNotchRemoval()) {
        const int removed = RemoveCloseNotches(params->m_dCloseNotchDistance);
        // One line per piece; the output shows the job's lines together.
        if (job && removed > 0)
            job->AddReport(kv::FormatStr(IDS_CLOSE_NOTCHES_REMOVED, job->CountPieces(), removed));
    }
    if (!active)
        return;
    // A job that refuses dashes falls through to the branches below, and there a job draws
    // nothing: its solid outline is left to WriteToDevice.
    if (m_pDashStyle && !m_dashPieces.empty() && !(job && job->IsNoDash())) {
        for (const auto& piece : m_dashPieces)
            piece->DrawRange(dc, dv, piece->GetStartParam(), piece->GetEndParam());
    } else if (!job) {
        const int n = GetLineCount();
        for (int i = 0; i < n; ++i) {
            if (CICGeomLine* line = GetLine(i))
                line->DrawRange(dc, dv, GetLineStartParam(i), GetLineEndParam(i));
        }
    }
}

// Drops the earlier notch of each pair that is too close and returns how many were dropped. With
// strokes at 0, 3 and 20 along a straight line and a distance of 5, the one at 0 goes and the
// result is 1. The last and first records are not compared with each other.
int CICDetalContour::RemoveCloseNotches(double distance)
{
    int removed = 0;
    size_t i = 1;
    // Removing record i - 1 changes only the pair that now meets at i - 1,
    // so the scan goes on from there rather than from the start.
    while (i < m_notchRecords.size()) {
        const ICCleaveInfo& prev = m_notchRecords[i - 1];
        const ICCleaveInfo& cur = m_notchRecords[i];
        // The gap is measured from where one notch ends to where the next begins, so wide notches
        // count by their edges and not by their centres.
        if (std::hypot(cur.p1.x - prev.p3.x, cur.p1.y - prev.p3.y) < distance) {
            m_notchRecords.erase(m_notchRecords.begin() + std::ptrdiff_t(i - 1));
            ++removed;
            // After erasing at i - 1 the current record sits there, and its new neighbour is the
            // one before: from i = 3 the scan goes on at 2. The lower bound of 1 keeps a previous
            // record in range. Both references are stale after the erase and are not used again.
            i = std::max<size_t>(1, i - 1);
            continue;
        }
        ++i;
    }
    return removed;
}

// Gives the parameter from which the line's own outline is to be drawn: past a notch that began on
// another line and ends on this one, or the line's start when there is none.
double CICDetalContour::GetFirstParamEndingOn(int line) const
{
    for (const ICCleaveInfo& r : m_notchRecords) {
        if (r.lineA != line && r.lineB == line)
            return r.paramB;
    }
    return GetLineStartParam(line);
}

double CICDetalContour::GetParamLeavingLine(int line) const
{
    for (const ICCleaveInfo& r : m_notchRecords) {
        if (r.lineA == line && r.lineB != line)
            return r.paramB;
    }
    return GetLineStartParam(line);
}

// Writes the notch as an open path from p1 to its last corner; the base is left out, since the
// shape takes the outline's place there.
void CICDetalContour::WriteShape(QPainter* dc, CICDrawVector* dv, const ICCleaveInfo& r, bool backwards)
{
    if (r.type == ICCleaveInfo::TYPE_STROKE) {
        StrokeBetween(dc, dv, r.p1, r.p2);
        return;
    }
    std::vector<CICDPoint> points{r.p1, r.p2, r.p3};
    if (r.type == ICCleaveInfo::TYPE_TRAPEZOID)
        points.push_back(r.p4);
    // When the contour is walked backwards the corners are reversed too, so the path continues
    // from where the last range stopped.
    if (backwards)
        std::reverse(points.begin(), points.end());
    for (size_t k = 0; k + 1 < points.size(); ++k)
        DrawWorldSegment(dc, dv, points[k], points[k + 1], true);
}

// Writes one contour line with its notches let in. The line is first split into ranges and shapes
// in forward order, and that list is then played forwards, or from its end on a reversed copy. It
// needs m_notchRecords in sorted order.
void CICDetalContour::WriteLineWithNotches(int a, int backwards, QPainter* dc, CICDrawVector* dv, int first)
{
    CICGeomLine* line = GetLine(a);
    if (!line)
        return;
    const double start = GetLineStartParam(a), end = GetLineEndParam(a);
    // The line's pieces in forward order: ranges between the shapes.
    struct Piece
    {
        const ICCleaveInfo* shape;
        double t1, t2;
    };
    std::vector<Piece> pieces;
    if (m_notchRecords.empty()) {
        pieces.push_back({nullptr, start, end});
    } else {
        // A shape is written with the line it begins on. At the start of a walk that line has not
        // been written yet, so a triangle reaching over from it is put in front here.
        if (first) {
            for (const ICCleaveInfo& r : m_notchRecords) {
                if (r.type == ICCleaveInfo::TYPE_TRIANGLE && r.lineA != a && r.lineB == a)
                    pieces.push_back({&r, 0, 0});
            }
        }
        double u = GetFirstParamEndingOn(a);
        bool ended = false;
        for (const ICCleaveInfo& r : m_notchRecords) {
            if (r.lineA != a)
                continue;
            // With a line from 0 to 10 and a notch from 4 to 6 the pieces are 0 to 4, the shape,
            // and 6 to 10. A stroke has equal parameters, so the outline goes on from the same
            // place.
            pieces.push_back({nullptr, u, r.paramA});
            u = r.paramB;
            pieces.push_back({&r, 0, 0});
            // The notch runs over the end of this line, so no tail is left to draw; the next line
            // resumes at the notch's end through GetFirstParamEndingOn.
            if (r.lineB != a) {
                ended = true;
                break;
            }
        }
        if (!ended)
            pieces.push_back({nullptr, u, end});
    }
    if (!backwards) {
        for (const Piece& p : pieces) {
            if (p.shape)
                WriteShape(dc, dv, *p.shape, false);
            else
                line->DrawRange(dc, dv, p.t1, p.t2);
        }
        return;
    }
    // Backwards: a reversed copy of the line runs from the end to the start.
    std::unique_ptr<CICGeomLine> reversed = CopyGeomLine(line);
    reversed->Reverse(1);
    // Parameters of the original need not fit the reversed copy, so each is carried over by taking
    // its point and projecting that onto the copy.
    auto onReversed = [&](double t) {
        CICGeomPoint p;
        line->GetPointAt(t, &p.x, &p.y);
        double r = t;
        reversed->Project(&p, nullptr, &r);
        return r;
    };
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->shape)
            WriteShape(dc, dv, *it->shape, true);
        else
            reversed->DrawRange(dc, dv, onReversed(it->t2), onReversed(it->t1));
    }
}

// Walks `count` lines from `from`, wrapping round the contour. `first` is passed on for the
// starting line only, so that a shape reaching over from another line is added at most at the
// beginning of the walk.
void CICDetalContour::WriteLines(QPainter* dc, CICDrawVector* dv, int from, int count, int step, bool backwards,
                                 int first)
{
    const int n = GetLineCount();
    int k = from;
    for (int i = 0; i < count; ++i) {
        WriteLineWithNotches(k, backwards ? 1 : 0, dc, dv, i == 0 ? first : 0);
        k = ((k + step) % n + n) % n;
    }
}

// Writes the outline together with the notch records left by DrawContour. The marked start and end
// lines decide where the walk begins, and whether it is one run round the contour or two runs that
// set out from the start in opposite directions and meet at the end.
void CICDetalContour::WriteToDevice(QPainter* dc, CICDrawVector* dv, int, std::vector<CICDeviceSegment>& changed,
                                    int reverse)
{
    RefreshDerivedGeometry();
    CICDetalDeviceJob* job = DeviceJobOf(dv);
    if (job)
        job->AddContourBegin();
    const int kinds = dv->GetKindCount();
    if (kinds < 4)
        throw CInvalidArgException();
    if (kinds < 6)
        throw CInvalidArgException();
    const int c = GetLineCount();
    const bool border = IsBorderLike();
    const bool mark = HasKind(KV_RUNTIME_CLASS(CICDetalKindMark));
    // A border needs kind 3 to be drawn and a mark kind 5; other contours, and those without
    // lines, leave here, so the walks below can divide by c.
    if (c <= 0 || (border && !dv->IsKindDrawn(3)) || (!border && (!mark || !dv->IsKindDrawn(5))))
        return;
    CICSelectedPen selected(dv, 3, GetColour(), dc);
    const CICDrawParams* params = dv->m_pParams;
    const bool uniform = job && params && params->IsUniformCurveStep();
    // With a uniform curve step the job joins pieces shorter than 95 percent of the step, 9.5 for
    // a step of 10. A new contour is then begun, so the next run is kept apart from the pieces
    // already merged.
    auto merge = [&]() {
        if (!uniform)
            return;
        job->MergeShortPieces(0.95 * params->m_dCurveStep, changed);
        job->AddContourBegin();
    };
    if (!m_pDashStyle || m_dashPieces.empty() || (job && job->IsNoDash())) {
        int s = m_nStartLine, e = m_nEndLine;
        // A line index out of range counts as not set, and an end equal to the start is dropped,
        // which leaves a full round from the start.
        if (s < 0 || s >= c)
            s = -1;
        if (e < 0 || e >= c)
            e = -1;
        if (e == s)
            e = -1;
        if (s < 0) {
            WriteLines(dc, dv, 0, c, 1, false, 1);
        } else if (e < 0) {
            if (!reverse)
                WriteLines(dc, dv, s, c, 1, false, 1);
            else
                WriteLines(dc, dv, (s - 1 + c) % c, c, -1, true, 1);
        } else {
            if (reverse)
                std::swap(s, e);
            WriteLines(dc, dv, s, ((e - s) % c + c) % c, 1, false, 1);
            merge();
            WriteLines(dc, dv, (s - 1 + c) % c, ((s - 1 - e) % c + c) % c + 1, -1, true, 0);
        }
    } else {
        for (const auto& piece : m_dashPieces)
            piece->DrawRange(dc, dv, piece->GetStartParam(), piece->GetEndParam());
    }
    // Closes the last run; in the two-run case the first was already merged on its own.
    merge();
}
