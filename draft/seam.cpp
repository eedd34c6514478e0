/*
 * Builds a seam allowance round a contour: it copies the sides, offsets each by its widths, finds
 * the corners where neighbours meet and trims the lines to them. The steps share m_infos, where
 * entry i holds a contour point, the side that starts there, and the lines and corners made for
 * them. Contour, line count and allowances must be set before Build, with the count ahead of the
 * allowances because setting it empties the entries. Build either fills a display list or adds
 * records to the draft, and FillContour turns those records into a contour.
 */
#include "draft/seam.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "geometry/planarmath.h"

namespace {


// The copy of a line is again a line, so the cast down needs no check. Ownership passes from the
// released pointer to the one returned.
std::unique_ptr<CICGeomLine> NewLineLike(const CICGeomLine* line)
{
    std::unique_ptr<CICGeomObject> copy = CopyGeomObject(line);
    return std::unique_ptr<CICGeomLine>(static_cast<CICGeomLine*>(copy.release()));
}

// The target of an offset: a spline's parallel appends its nodes to what
// the target holds, so a spline copy starts without nodes.
std::unique_ptr<CICGeomLine> OffsetTargetLike(const CICGeomLine* line)
{
    auto out = NewLineLike(line);
    if (auto* spline = dynamic_cast<CICGeomSplain*>(out.get()))
        spline->ClearNodes();
    return out;
}

// The sum of the two coordinate distances, never less than the straight distance: 3 across and 4
// up give 7, not 5. It serves for nearness tests, where no square root is needed.
double Manhattan(const CICGeomPoint& a, const CICGeomPoint& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

} // namespace

CICSeam::CICSeam() = default;

CICSeam::~CICSeam()
{
    m_infos.clear();
    m_resultPoints.clear();
    m_resultLines.clear();
    size_t lines = 0, corners = 0;
    for (const CICSeamInfo& info : m_infos) {
        lines += info.m_lines.size();
        corners += info.m_corners.size();
    }
    m_resultLines.reserve(lines);
    m_resultPoints.reserve(corners);
}

CICSeamInfo& CICSeam::GetInfo(int i)
{
    if (i < 0 || size_t(i) >= m_infos.size())
        throw CInvalidArgException();
    return m_infos[size_t(i)];
}

int CICSeam::SetContour(CICDetalContourDraft* contour)
{
    // Whether the contour is closed is read once, here; closing or opening it later is not noticed
    // until this is called again.
    m_pContour = contour;
    m_bClosed = contour != nullptr && contour->IsClosed() ? 1 : 0;
    return m_bClosed;
}

void CICSeam::SetLineCount(int n)
{
    // Clearing first gives every entry its default values, where a bare resize would keep the old
    // ones. A negative count gives no entries.
    m_infos.clear();
    m_infos.resize(size_t(std::max(n, 0)));
}

double CICSeam::NearDistance() const
{
    return m_pDraft ? m_pDraft->GetNearDistance() : 12.0;
}

double CICSeam::LengthOfBorderLine(int k) const
{
    const CICDetalContour* border = m_pDetal ? m_pDetal->GetDetal().GetBorder() : nullptr;
    const int start = border != nullptr ? m_nBorderStart : 0;
    if (border == nullptr)
        border = m_pContour;
    const int n = border != nullptr ? border->GetLineCount() : 0;
    if (k < 0 || k >= n)
        return 0.0;
    return border->GetLineLength((k + start) % n);
}

void CICSeam::SetLineAllowance(int index, double a, double b, double p1, double p2, int type, int setHere,
                               CICDetalDraft* piece, CICDraftObject* seamPoint, CICDraftObject* contourPoint)
{
    CICSeamInfo& info = GetInfo(index);
    info.m_nCornerType = type;
    info.m_dCorner1 = p1;
    info.m_dCorner2 = p2;
    info.m_pJoinedDetal = piece;
    info.m_pJoinedSeamPoint = seamPoint;
    info.m_pJoinedContourPoint = contourPoint;
    // The first call, or one with setHere, gives the widths to this line alone. Later calls spread
    // them over the lines since the last point set, so calls have to come in contour order.
    if (setHere || m_nLastSetIndex < 0) {
        info.m_dWidthStart = a;
        info.m_dWidthEnd = b;
        m_nLastSetIndex = index;
        return;
    }
    // The stretch from the last point set up to this one; the same point
    // again means all the way round.
    std::vector<int> stretch;
    const int n = int(m_infos.size());
    int k = m_nLastSetIndex;
    // The test comes last so that the same index twice takes in the whole round. With 5 entries,
    // last index 3 and new index 1, the stretch is 3, 4, 0; the new index itself is left for the
    // next call.
    do {
        stretch.push_back(k);
        k = (k + 1) % n;
    } while (k != index);
    if (std::fabs(a - b) < 0.0001) {
        for (int line : stretch) {
            m_infos[size_t(line)].m_dWidthStart = a;
            m_infos[size_t(line)].m_dWidthEnd = b;
        }
    } else {
        double total = 0.0;
        for (int line : stretch)
            total += LengthOfBorderLine(line);
        // Keeps the divisions below from dividing by zero when the stretch has no length.
        if (total <= 0.0001)
            total = m_pDraft ? m_pDraft->GetDistanceStep() : 1.0;
        double s = 0.0;
        for (int line : stretch) {
            CICSeamInfo& li = m_infos[size_t(line)];
            // The width changes evenly with the length walked. From 10 to 20 over sides of 30 and
            // 70, the first runs from 10 to 13 and the second from 13 to 20, so neighbours agree
            // where they meet.
            li.m_dWidthStart = a + (b - a) * s / total;
            s += LengthOfBorderLine(line);
            li.m_dWidthEnd = a + (b - a) * s / total;
        }
    }
    // Type 0 would keep these sides out of the display list in Output, so they become type 1;
    // types already given stay.
    for (int line : stretch)
        if (m_infos[size_t(line)].m_nCornerType == 0)
            m_infos[size_t(line)].m_nCornerType = 1;
    m_nLastSetIndex = index;
}

void CICSeam::Build()
{
    // The order matters: each step reads what the one before left in m_infos. Special corners go
    // only to points still without one, and trimming throws when a corner is missing.
    PrepareLines();
    MakePlainCorners();
    MakeSpecialCorners();
    TrimLines();
    Output();
}

void CICSeam::PrepareLines()
{
    if (m_pDraft == nullptr || m_pContour == nullptr)
        throw CInvalidArgException();
    // Sides without length are dropped before the offsets are made, since an offset takes widths
    // and end points from its neighbours.
    CopyGeometry();
    DropZeroLengthSides();
    PrepareDarts();
    MakeOffsets();
}

void CICSeam::DropZeroLengthSides()
{
    // A side without length has no direction: its allowance line would run
    // any way and meet its neighbours in the wrong place. It goes with its
    // first point; the next point, at the same place, takes over that
    // point's corner when it has none of its own.
    for (int i = 0; i < LineCount() && m_infos.size() > 2;) {
        const int next = Next(i);
        if (Manhattan(*m_infos[size_t(i)].m_pPointCopy, *m_infos[size_t(next)].m_pPointCopy) >= 0.0001) {
            ++i;
            continue;
        }
        CICSeamInfo& gone = m_infos[size_t(i)];
        CICSeamInfo& kept = m_infos[size_t(next)];
        if (kept.m_nCornerType == 0 && gone.m_nCornerType != 0) {
            kept.m_nCornerType = gone.m_nCornerType;
            kept.m_dCorner1 = gone.m_dCorner1;
            kept.m_dCorner2 = gone.m_dCorner2;
            kept.m_pJoinedDetal = gone.m_pJoinedDetal;
            kept.m_pJoinedSeamPoint = gone.m_pJoinedSeamPoint;
            kept.m_pJoinedContourPoint = gone.m_pJoinedContourPoint;
        }
        // The corner data had to be moved first, as erasing shifts the entries. The index stays,
        // because the following point now sits at i and is tested in turn; a row of equal points
        // shrinks to one, as long as more than two entries remain.
        m_infos.erase(m_infos.begin() + i);
    }
}

void CICSeam::CopyGeometry()
{
    const int n = int(m_infos.size());
    if (n > m_pContour->GetPointRecordCount())
        throw CInvalidArgException();
    for (int i = 0; i < n; ++i) {
        CICSeamInfo& info = m_infos[size_t(i)];
        // The position is the number in the contour and is not renumbered when entries are dropped
        // later.
        info.m_nPosition = i;
        info.m_pPoint = m_pDraft->GetObjectOf(m_pContour->GetPointRecord(i));
        const auto* p = info.m_pPoint ? dynamic_cast<const CICGeomPoint*>(info.m_pPoint->GetGeom()) : nullptr;
        if (p == nullptr)
            throw CInvalidArgException();
        // Later steps work on this copy of the point and on the copied line, not on the draft's
        // own geometry.
        info.m_pPointCopy = std::make_unique<CICGeomPoint>(p->x, p->y);
        // An open contour's last point has no side starting at it.
        if (i >= LineCount())
            continue;
        info.m_pLine = m_pDraft->GetObjectOf(m_pContour->GetLineRecord(i));
        const auto* line = info.m_pLine ? dynamic_cast<const CICGeomLine*>(info.m_pLine->GetGeom()) : nullptr;
        if (line == nullptr)
            throw CInvalidArgException();
        // An arch is turned into a spline over its own parameter range. TrimLines can close gaps
        // at the ends of segments and splines only.
        if (line->IsKindOf(KV_RUNTIME_CLASS(CICGeomArch))) {
            auto spline = std::make_unique<CICGeomSplain>();
            spline->MakeFromLine(line, line->GetStartParam(), line->GetEndParam(), 0);
            info.m_pLineCopy = std::move(spline);
        } else {
            info.m_pLineCopy = NewLineLike(line);
        }
    }
}

std::unique_ptr<CICGeomLine> CICSeam::MakeOffset(int i, int sign) const
{
    const CICSeamInfo& info = m_infos[size_t(i)];
    const CICSeamInfo& prev = m_infos[size_t(Prev(i))];
    const CICSeamInfo& next = m_infos[size_t(Next(i))];
    const CICGeomLine* line = info.m_pLineCopy.get();
    const double ts = info.m_dStartParam;
    const double te = info.m_dEndParam;
    // The sign of d tells whether the side runs along its line or against it. With a line from 0
    // to 1, ts 1 and te 0, d is -1 and a width of 10 is passed as -10, which keeps the allowance
    // on the same side of the walk round the contour.
    const double d = (line->GetEndParam() - line->GetStartParam()) * (te - ts);
    const bool forward = sign > 0 ? d > 0 : d < 0;
    double ws = info.m_dWidthStart;
    double we = info.m_dWidthEnd;
    auto out = OffsetTargetLike(line);
    // Equal widths make a plain parallel; widths that differ need the curve whose distance changes
    // along the side.
    if (std::fabs(ws - we) < 0.0001) {
        line->MakeParallel(forward ? ws : -ws, out.get());
    } else if (d > 0) {
        const double k = forward ? 1.0 : -1.0;
        line->MakeOffsetCurve(k * ws, k * we, out.get(), ts, te);
    } else {
        // Against the line's direction: from the end width at t_e to the
        // start width at t_s, on the same side as the constant parallel.
        const double k = forward ? 1.0 : -1.0;
        line->MakeOffsetCurve(k * we, k * ws, out.get(), te, ts);
    }
    double m = 0.0;
    if (sign > 0) {
        m = std::max({std::fabs(prev.m_dWidthEnd), std::fabs(ws), std::fabs(we), std::fabs(next.m_dWidthStart), 2.0});
    } else {
        m = std::max({prev.m_dWidthEnd, ws, we, next.m_dWidthStart});
    }
    // The line is made longer both ways so that it can reach its neighbours. With a largest width
    // of 15 among this side and its neighbours, the two calls get -150 and 150.
    out->Extend(0, -10.0 * m, nullptr);
    out->Extend(0, 10.0 * m, nullptr);
    return out;
}

void CICSeam::MakeOffsets()
{
    const int n = int(m_infos.size());
    for (int i = 0; i < LineCount(); ++i) {
        CICSeamInfo& info = m_infos[size_t(i)];
        const CICSeamInfo& next = m_infos[size_t((i + 1) % n)];
        // The parameters tell where the side starts and ends on its line; a start above the end
        // means that the contour runs against it. The index of the next point wraps, so the last
        // side of a closed contour ends at point 0.
        info.m_pLineCopy->Project(info.m_pPointCopy.get(), nullptr, &info.m_dStartParam);
        info.m_pLineCopy->Project(next.m_pPointCopy.get(), nullptr, &info.m_dEndParam);
    }
    for (int i = 0; i < LineCount(); ++i)
        m_infos[size_t(i)].m_lines.push_back(MakeOffset(i, 1));
}

void CICSeam::MakePlainCorners()
{
    const int n = int(m_infos.size());
    // Corner c lies between sides ni and ni + 1. An open contour of 5 points stops at ni = 2 and
    // treats corners 1 to 3 here; its two ends are left to MakeSpecialCorners.
    const int last = m_bClosed ? n - 1 : n - 3;
    auto isDart = [](int t) { return t == 23 || t == 24; };
    for (int ni = 0; ni <= last; ++ni) {
        const int c = (ni + 1) % n;
        CICSeamInfo& in = m_infos[size_t(ni)];
        CICSeamInfo& ic = m_infos[size_t(c)];
        const int tn = in.m_nCornerType;
        const int tc = ic.m_nCornerType;
        // A plain corner needs a type of at most 3, or 23 or 24, at c itself, and a type other
        // than 2, 4 or 31 at the point before. The rest go to FormCorner if they are still empty
        // then.
        if (tn == 2 || tn == 4 || tn == 31)
            continue;
        if (!(tc <= 3 || isDart(tc)))
            continue;
        if (ic.m_lines.empty() || in.m_lines.empty())
            continue;
        const CICGeomLine* first = in.m_lines.front().get();
        const CICGeomLine* second = ic.m_lines.front().get();
        // Declared outside the branches, because first and second may point to them until the
        // lines are intersected.
        CICGeomSegment firstLeg, secondLeg;
        bool replaced = false;
        // When the point before c is of type 23 or 24, a straight leg from that point as drawn in
        // the draft to c takes the place of the second line. The same type at the point after c
        // replaces the first line in the same way, so both can be replaced at once.
        if (isDart(tn)) {
            const auto* drawn = static_cast<const CICGeomPoint*>(in.m_pPoint->GetGeom());
            secondLeg.SetStartPoint(*drawn);
            secondLeg.SetEndPoint(*ic.m_pPointCopy);
            secondLeg.SetBounded(0);
            second = &secondLeg;
            replaced = true;
        }
        const int c1 = (c + 1) % n;
        if (isDart(m_infos[size_t(c1)].m_nCornerType)) {
            const auto* drawn = static_cast<const CICGeomPoint*>(m_infos[size_t(c1)].m_pPoint->GetGeom());
            firstLeg.SetStartPoint(*drawn);
            firstLeg.SetEndPoint(*ic.m_pPointCopy);
            firstLeg.SetBounded(0);
            first = &firstLeg;
            replaced = true;
        }
        if (!replaced) {
            // Nearly parallel allowance lines get no plain corner.
            auto angleOf = [&](const CICGeomLine* line, const CICSeamInfo& info) {
                // Both tangents are taken at the foot of the corner point and turned to the
                // direction of the walk. Without the half turn, two sides in one straight line,
                // one drawn along the contour and one against it, would differ by pi and pass for
                // a sharp corner.
                double t = 0.0;
                line->Project(ic.m_pPointCopy.get(), nullptr, &t);
                double a = line->GetTangentAngle(t);
                if (info.m_dStartParam < info.m_dEndParam)
                    a += kGeomPi;
                return a;
            };
            const double u = std::fabs(angleOf(first, in) - angleOf(second, ic));
            // Angles of 0.01 and 6.28 differ by 6.27 yet point almost the same way, so a
            // difference close to a full turn counts as parallel too.
            if (u < m_dThreshold || std::fabs(u - 2 * kGeomPi) < m_dThreshold)
                continue;
        }
        CICGeomPoint x;
        // When the lines do not meet, the corner stays empty and FormCorner makes it.
        if (first->IntersectNearest(second, &x, 0, ic.m_pPointCopy.get()))
            ic.m_corners.push_back(std::make_unique<CICGeomPoint>(x.x, x.y));
    }
}

void CICSeam::MakeSpecialCorners()
{
    const int n = int(m_infos.size());
    if (!m_bClosed && n >= 2) {
        CICSeamInfo& first = m_infos.front();
        CICSeamInfo& lastInfo = m_infos.back();
        // An open contour with n points has n - 1 sides, so the last side is entry n - 2. Each end
        // gets the foot of its point on the outermost line there: the last line of the last side,
        // the first line of the first.
        CICSeamInfo& lastLine = m_infos[size_t(n - 2)];
        if (lastInfo.m_corners.empty()) {
            CICGeomPoint foot;
            lastLine.m_lines.back()->Project(lastInfo.m_pPointCopy.get(), &foot, nullptr);
            lastInfo.m_corners.push_back(std::make_unique<CICGeomPoint>(foot.x, foot.y));
        }
        if (first.m_corners.empty()) {
            CICGeomPoint foot;
            first.m_lines.front()->Project(first.m_pPointCopy.get(), &foot, nullptr);
            first.m_corners.push_back(std::make_unique<CICGeomPoint>(foot.x, foot.y));
        }
    }
    for (int g = 0; g < n; ++g) {
        if (!m_bClosed && (g == 0 || g == n - 1))
            continue;
        // Corners already found are kept; only points still without one are formed.
        if (m_infos[size_t(g)].m_corners.empty())
            FormCorner(g);
    }
}

void CICSeam::TrimLines()
{
    const double s = 0.1 * NearDistance();
    const int n = int(m_infos.size());
    for (int i = 0; i < LineCount(); ++i) {
        CICSeamInfo& info = m_infos[size_t(i)];
        CICSeamInfo& next = m_infos[size_t((i + 1) % n)];
        const int count = int(info.m_lines.size());
        for (int k = 0; k < count; ++k) {
            // Line k runs from corner k to corner k + 1 of its own point, and the last line to the
            // first corner of the next point. A side with two lines therefore needs two corners
            // here and one at the next point.
            if (size_t(k) >= info.m_corners.size())
                throw CInvalidArgException();
            const CICGeomPoint& a = *info.m_corners[size_t(k)];
            const CICGeomPoint* bp = nullptr;
            if (k + 1 < count) {
                if (size_t(k + 1) >= info.m_corners.size())
                    throw CInvalidArgException();
                bp = info.m_corners[size_t(k + 1)].get();
            } else {
                if (next.m_corners.empty())
                    throw CInvalidArgException();
                bp = next.m_corners.front().get();
            }
            const CICGeomPoint& b = *bp;
            CICGeomLine* line = info.m_lines[size_t(k)].get();
            line->CutByPoints(&a, &b);
            CICGeomPoint ls, le;
            line->GetStartPoint(&ls);
            line->GetEndPoint(&le);
            if (auto* seg = dynamic_cast<CICGeomSegment*>(line)) {
                // Negative when the allowance segment runs against the side; its start then
                // belongs at b and its end at a.
                const double e = (info.m_dStartParam - info.m_dEndParam) * (seg->GetStartParam() - seg->GetEndParam());
                const CICGeomPoint& from = e < 0 ? b : a;
                const CICGeomPoint& to = e < 0 ? a : b;
                // Ends that already lie within a tenth of the near distance are left alone;
                // otherwise both are set exactly on the corners.
                if (Manhattan(ls, from) >= s || Manhattan(le, to) >= s) {
                    seg->SetStartPoint(from);
                    seg->SetEndPoint(to);
                    // The line is drawn over its parameter range: it has to
                    // run from the new start to the new end.
                    seg->SetStartParam(0);
                    seg->RecalcLength();
                }
            } else if (auto* spline = dynamic_cast<CICGeomSplain*>(line)) {
                // A spline's direction is judged by which corner its start is nearer to, not by
                // parameters as for a segment.
                const bool reversed = Manhattan(ls, b) < Manhattan(ls, a);
                const CICGeomPoint& from = reversed ? b : a;
                const CICGeomPoint& to = reversed ? a : b;
                if (Manhattan(ls, from) >= s || Manhattan(le, to) >= s)
                    spline->FitToPoints(from, to);
            }
        }
    }
}

void CICSeam::Output()
{
    const int n = int(m_infos.size());
    // With a display list and a piece record, only copies for showing are made: nothing is added
    // to the draft, and the result lists FillContour reads keep what they held.
    if (m_pDisplayList != nullptr && m_pDetalRecord != nullptr) {
        auto show = [&](const CICGeomObject* geom) {
            auto object = std::make_unique<CICDraftGeomObject>(CopyGeomObject(geom));
            object->SetRecord(m_pDraft, m_pDetalRecord);
            m_pDisplayList->push_back(std::move(object));
        };
        for (int i = 0; i < n; ++i) {
            const CICSeamInfo& info = m_infos[size_t(i)];
            // A side is shown only when its own point and the next one have a type other than 0;
            // the last entry looks at its own type alone.
            if (info.m_nCornerType == 0)
                continue;
            if (i != n - 1 && m_infos[size_t(i + 1)].m_nCornerType == 0)
                continue;
            for (const auto& line : info.m_lines)
                show(line.get());
            for (const auto& p : info.m_corners)
                show(p.get());
        }
        return;
    }
    m_resultPoints.clear();
    m_resultLines.clear();
    auto addNew = [&](const CICGeomObject* geom, QString name, BYTE* parent) {
        // The name is made unique before the record is added. The new record is then fetched as
        // the last one of the draft, so nothing else may be added in between.
        m_pDraft->MakeNameUnique(name);
        m_pDraft->AddGeomObject(geom, name, parent);
        return m_pDraft->GetRecordPtr(m_pDraft->GetNumRecords() - 1);
    };
    // The source's name, the template and, from the second on, the
    // number: made in one piece.
    auto seamName = [&](const CICDraftObject* from, int count) {
        QString spare;
        const QStringView base = from ? from->GetNameView(spare) : QStringView();
        char digits[16];
        // The first object gets no number: source "A" with template "s" gives "As", then "As1",
        // "As2".
        const int length = count > 0 ? std::snprintf(digits, sizeof digits, "%d", count) : 0;
        QString name;
        if (base.isEmpty() && m_strNameTemplate.isEmpty() && length == 0)
            return from ? from->GetName() : QString();
        name.reserve(base.size() + m_strNameTemplate.size() + length);
        name.append(base).append(m_strNameTemplate).append(QLatin1StringView(digits, length));
        return name;
    };
    for (int i = 0; i < n; ++i) {
        const CICSeamInfo& info = m_infos[size_t(i)];
        // Counts the allowance lines already made from the same contour line, so that a line met
        // again goes on numbering instead of starting over.
        int earlier = 0;
        for (int j = 0; j < i; ++j)
            if (m_infos[size_t(j)].m_pLine == info.m_pLine)
                earlier += int(m_infos[size_t(j)].m_lines.size());
        for (size_t k = 0; k < info.m_lines.size(); ++k) {
            m_resultLines.push_back(addNew(info.m_lines[k].get(), seamName(info.m_pLine, earlier + int(k)), nullptr));
        }
        // A point met twice (a stretch round the whole contour back to its
        // start) numbers on, as a line met twice does.
        int earlierCorners = 0;
        for (int j = 0; j < i; ++j)
            if (m_infos[size_t(j)].m_pPoint == info.m_pPoint)
                earlierCorners += int(m_infos[size_t(j)].m_corners.size());
        for (size_t k = 0; k < info.m_corners.size(); ++k) {
            // A corner is added under the record of its contour point, whereas the lines above get
            // no parent.
            m_resultPoints.push_back(
                addNew(info.m_corners[k].get(), seamName(info.m_pPoint, earlierCorners + int(k)), info.m_pPoint->GetRecord()));
        }
    }
}

CICDetalContourDraft* CICSeam::FillContour(CICDetalContourDraft* contour)
{
    contour->Clear();
    const size_t lines = m_resultLines.size();
    for (size_t i = 0; i < lines; ++i) {
        CICDraftObject* object = m_pDraft->GetObjectOf(m_resultLines[i]);
        auto* spline = object ? dynamic_cast<CICGeomSplain*>(object->GetGeom()) : nullptr;
        // A spline with one node or none has no course to follow. Its object in the draft, not
        // just the contour, is given a straight segment instead.
        if (spline != nullptr && spline->GetNodeCount() <= 1 && i < m_resultPoints.size()) {
            const auto* a = static_cast<const CICGeomPoint*>(m_pDraft->GetObjectOf(m_resultPoints[i])->GetGeom());
            const size_t j = (i + 1) % lines;
            const auto* b = j < m_resultPoints.size()
                                ? static_cast<const CICGeomPoint*>(m_pDraft->GetObjectOf(m_resultPoints[j])->GetGeom())
                                : a;
            object->SetGeom(std::make_unique<CICGeomSegment>(a->x, a->y, b->x, b->y));
        }
        contour->AddLineRecord(m_resultLines[i]);
        if (i < m_resultPoints.size())
            contour->AddPointRecord(m_resultPoints[i]);
    }
    // An open contour ends on a point of its own.
    for (size_t i = lines; i < m_resultPoints.size(); ++i)
        contour->AddPointRecord(m_resultPoints[i]);
    // Comes last, when all line and point records are in the contour.
    contour->UpdateLineParams(0);
    return contour;
}
