// Edits of a draft contour that restructure its chain or make new draft
// objects for it: reversing, cut points, detached lines, cut sides, mirrored
// copies and snapping lines to a point.

#include "draft/detalcontourdraft.h"

#include "draft/draft.h"
#include "geometry/exception.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <cmath>

// Flips the direction of the chain in place. The stored line parameters are not turned round here,
// so after a call with update 0 they still follow the old order and must be refreshed before they
// are read.
void CICDetalContourDraft::Reverse(int update)
{
    const size_t n = m_points.size();
    std::vector<CICDraftRecordRef> points = m_points;
    for (size_t v = 0; v < n; ++v) {
        // A closed contour keeps its start point: P0 P1 P2 P3 with lines L0 to L3 becomes P0 P3 P2
        // P1 with L3 L2 L1 L0, and L3 still joins P0 and P3. An open one starts from its old last
        // point, because it has one line fewer than points.
        if (IsClosed())
            m_points[v] = v == 0 ? points[0] : points[n - v];
        else
            m_points[v] = points[n - 1 - v];
    }
    std::reverse(m_lines.begin(), m_lines.end());
    std::reverse(m_notches.begin(), m_notches.end());
    // The three oblique lists are matched by index, so all of them turn together; otherwise a
    // notch would take another notch's length or end.
    std::reverse(m_obliquePoints.begin(), m_obliquePoints.end());
    std::reverse(m_obliqueLengths.begin(), m_obliqueLengths.end());
    std::reverse(m_obliqueEnds.begin(), m_obliqueEnds.end());
    if (update)
        UpdateLineParamsChecked(1);
}

// Makes the contour have points where the cut meets it and returns their positions in startPos and
// endPos. The line parameters must be current on entry, since they decide which crossings lie on a
// used part.
void CICDetalContourDraft::InsertCutPoints(const CICGeomLine* cut, const QString& name1, const QString& name2,
                                           const QString& pattern, int& counter, int& startPos, int& endPos,
                                           int bounded)
{
    if (!cut || !m_pDraft)
        return;
    CICGeomPoint d, e;
    cut->GetStartPoint(&d);
    cut->GetEndPoint(&e);
    int foundD = -1, foundE = -1;
    for (int i = 0; i < int(m_points.size()) && (foundD < 0 || foundE < 0); ++i) {
        const CICGeomPoint* p = GetPointGeom(i);
        if (!p)
            continue;
        // The else keeps one contour point from serving as both ends of the cut. When both ends
        // already coincide with points, nothing is added to the draft.
        if (foundD < 0 && Distance2dPlain(p->x, p->y, d.x, d.y) <= 0.0001)
            foundD = i;
        else if (foundE < 0 && Distance2dPlain(p->x, p->y, e.x, e.y) <= 0.0001)
            foundE = i;
    }
    if (foundD >= 0 && foundE >= 0) {
        startPos = foundD;
        endPos = foundE;
        return;
    }
    const double near = GetNearDistance();
    const double lo = std::min(cut->GetStartParam(), cut->GetEndParam());
    const double hi = std::max(cut->GetStartParam(), cut->GetEndParam());
    // Every taken crossing adds a point, which lies within the near distance
    // of the next scan's points, so the restarts end.
    for (bool again = true; again;) {
        again = false;
        for (int j = 0; j < GetLineCount() && !again; ++j) {
            const CICGeomLine* line = GetLine(j);
            const CICGeomPoint* pj = size_t(j) < m_points.size() ? GetPointGeom(j) : nullptr;
            const CICGeomPoint* pn = m_points.empty() ? nullptr : GetNextPointGeom(j);
            if (!line || !pj || !pn)
                continue;
            CICGeomPoint found[10];
            double ts[10] = {};
            const int k = line->Intersect(cut, 10, found, ts);
            for (int c = 0; c < k; ++c) {
                // With bounded set, a crossing counts when its projection on the cut falls between
                // the cut's end parameters. Otherwise crossings on the extension that Intersect
                // reports are taken too.
                if (bounded) {
                    double u = 0.0;
                    cut->Project(&found[c], nullptr, &u);
                    if (u < lo || u > hi)
                        continue;
                }
                // A crossing at a neighbouring point needs no new point; taking it would leave a
                // piece of almost no length between the two.
                if (Distance2d(found[c].x, found[c].y, pj->x, pj->y) < near
                    || Distance2d(found[c].x, found[c].y, pn->x, pn->y) < near)
                    continue;
                // The draft line may run beyond the contour, so a crossing outside the used part
                // of this position is ignored.
                if (!line->IsParamInRange(ts[c], m_start[size_t(j)], m_end[size_t(j)]))
                    continue;
                // The cut end nearer to the crossing chooses the base name, with name2 on a tie.
                // With an empty pattern, base "A" and counter 2 give "A3".
                const bool nearD = Distance2dPlain(found[c].x, found[c].y, d.x, d.y)
                                   < Distance2dPlain(found[c].x, found[c].y, e.x, e.y);
                const QString base = nearD ? name1 : name2;
                QString name;
                if (pattern.isEmpty()) {
                    name = base + QString::number(counter + 1);
                } else {
                    m_pDraft->MakeDerivedName(name, pattern, base, counter, KV_RUNTIME_CLASS(CICGeomPoint));
                    if (pattern.startsWith(QLatin1Char('+')))
                        name += QString::number(counter + 1);
                }
                // The name is tested before anything is added for this crossing, so a clash raises
                // the error with the chain still matching its parameters.
                if (m_pDraft->FindObject(name)) {
                    if (CICDraftInterpreterLink* link = m_pDraft->GetInterpreter())
                        link->ThrowParseErrorId(IDS_DRAFT_OBJECT_EXISTS, name);
                    throw CICException(IDS_DRAFT_OBJECT_EXISTS);
                }
                BYTE* lineRecord = m_lines[size_t(j)].Get();
                m_pDraft->AddGeomObject(&found[c], name);
                ++counter;
                InsertPointRecord(m_pDraft->GetCurRecordPtr(), j + 1);
                InsertLineRecord(lineRecord, j);
                UpdateLineParamsFor(line);
                // The insertion shifts the later positions and changes the used part of this line,
                // so the scan starts again from the first line.
                again = true;
                break;
            }
        }
    }
    // Positions are looked up after all insertions because each one may have moved them. The
    // nearest points are returned even when no crossing was taken.
    startPos = FindNearestPoint(&d);
    endPos = FindNearestPoint(&e);
}

// Gives each position that uses the record its own copy of the line, trimmed to the part used
// there. The original object stays in the draft, and a line used at two positions yields two new
// objects.
void CICDetalContourDraft::DetachLine(BYTE* lineRecord, const QString& pattern, int& counter)
{
    if (!m_pDraft || !lineRecord)
        return;
    for (int i = 0; i < GetLineCount(); ++i) {
        if (!m_lines[size_t(i)].Refers(lineRecord))
            continue;
        const CICGeomLine* line = GetLine(i);
        if (!line)
            continue;
        std::unique_ptr<CICGeomLine> copy = CopyGeomLine(line);
        copy->CutByParams(GetLineStartParam(i), GetLineEndParam(i));
        CICDraftObject* old = m_pDraft->GetObjectOf(lineRecord);
        QString name;
        m_pDraft->MakeNumberedDerivedName(name, pattern, old ? old->GetName() : QString(), counter,
                                          line->GetRuntimeClass());
        m_pDraft->AddGeomObject(copy.get(), name);
        // The current record is the one AddGeomObject has just made, so it has to be read before
        // anything else is added to the draft.
        m_lines[size_t(i)] = MakeRef(m_pDraft->GetCurRecordPtr());
        // The trimmed copy replaces a longer line, so the parameters kept for the old one no
        // longer apply.
        UpdateLineParamsAt(i);
        ++counter;
    }
}

// Sorts line records by the side of the cut their contour points lie on: sides gets 1 or -1,
// crossed gets 1 when both sides occur. Values already in the arrays are built upon, so results
// can be gathered over several contours; start with zeros.
void CICDetalContourDraft::GetCutSides(const CICGeomLine* cut, const CICDraftRecordArray& records,
                                       std::vector<char>& crossed, std::vector<int>& sides, int mode)
{
    if (!cut)
        return;
    const size_t count = std::min({records.size(), crossed.size(), sides.size()});
    for (size_t c = 0; c < count; ++c) {
        if (crossed[c])
            continue;
        for (int j = 0; j < GetLineCount() && !crossed[c]; ++j) {
            if (!m_lines[size_t(j)].Refers(records[c]))
                continue;
            const CICGeomPoint* p = size_t(j) < m_points.size() ? GetPointGeom(j) : nullptr;
            if (p) {
                const double s = cut->SideOfPoint(p);
                // Points within 0.0001 of the cut count for neither side, so a line that merely
                // touches it is not taken as crossed. For example, values 3 and then -2 set sides
                // to 1 and then mark the record as crossed.
                if (std::fabs(s) > 0.0001) {
                    const int g = s > 0 ? 1 : -1;
                    if (sides[c] == 0)
                        sides[c] = g;
                    else if (sides[c] == -g) {
                        crossed[c] = 1;
                        break;
                    }
                } else if (mode >= 1) {
                    const int prev = j == 0 ? GetLineCount() - 1 : j - 1;
                    // The point lies on the cut and the same line continues on both sides of it,
                    // as after InsertCutPoints, so the line is divided here although this point
                    // shows no side.
                    if (prev != j && GetLine(prev) == GetLine(j)) {
                        crossed[c] = 1;
                        break;
                    }
                }
            }
            const CICGeomPoint* q = m_points.empty() ? nullptr : GetNextPointGeom(j);
            if (!q)
                continue;
            const double s = cut->SideOfPoint(q);
            if (std::fabs(s) <= 0.0001)
                continue;
            const int g = s > 0 ? 1 : -1;
            if (sides[c] == 0) {
                sides[c] = g;
                continue;
            }
            if (sides[c] != -g)
                continue;
            if (mode >= 1) {
                CICGeomPoint found[2];
                double ts[2] = {};
                const CICGeomLine* line = GetLine(j);
                const int k = line ? cut->Intersect(line, 2, found, ts) : 0;
                const double lo = std::min(cut->GetStartParam(), cut->GetEndParam());
                const double hi = std::max(cut->GetStartParam(), cut->GetEndParam());
                // Points on opposite sides only prove that the cut's infinite line passes between
                // them. The first crossing must also lie within the cut itself; if not, the search
                // for this record ends and it stays uncrossed.
                if (k == 0 || ts[0] < lo || ts[0] > hi)
                    break;
            }
            crossed[c] = 1;
        }
    }
}

// Rebuilds this contour from the source's chain with new draft objects in place of the old ones. A
// source of another class, or this contour itself, is ignored. The counter and the copied list run
// through all the calls, so they carry on from one record to the next.
void CICDetalContourDraft::CopyWithNewObjects(const CICDetalObject* source, const QString& pattern, int& counter,
                                              CICDraftRecordArray& copied, int firstNewRow,
                                              const CICGeomSegment* segment)
{
    auto* other = dynamic_cast<const CICDetalContourDraft*>(source);
    if (!other || other == this)
        return;
    CICDetalContour::CopyFrom(source);
    Clear();
    m_pDraft = other->m_pDraft;
    if (!m_pDraft)
        return;
    auto copy = [&](const CICDraftRecordRef& ref) {
        BYTE* record = ref.Get();
        return record ? m_pDraft->GetOrMirrorCopyRecord(record, pattern, counter, copied, segment, firstNewRow)
                      : nullptr;
    };
    for (const CICDraftRecordRef& ref : other->m_lines)
        AddLineRecord(copy(ref));
    for (const CICDraftRecordRef& ref : other->m_points)
        AddPointRecord(copy(ref));
    // Parameters need just the lines and points, which are complete here; the notches follow
    // afterwards.
    UpdateLineParamsChecked(1);
    for (const CICDraftRecordRef& ref : other->m_notches)
        AddNotchPointRecord(copy(ref));
    for (size_t i = 0; i < other->m_obliquePoints.size(); ++i) {
        AddObliqueNotchRecord(copy(other->m_obliquePoints[i]));
        AddObliqueNotchLength(other->GetObliqueNotchLength(int(i)));
        // A missing end is still added as a null entry, so that the ends stay in step with the
        // notch points and lengths.
        AddObliqueNotchEndRecord(i < other->m_obliqueEnds.size() ? copy(other->m_obliqueEnds[i]) : nullptr);
    }
}

// Moves the ends of the lines that meet at point i onto that point. The draft objects themselves
// are changed, so anything else using them sees it, and the stored parameters are not refreshed
// here.
void CICDetalContourDraft::SnapLinesToPoint(int i)
{
    CheckPos(size_t(i), m_points.size());
    const CICGeomPoint* p = GetPointGeom(i);
    if (!p)
        return;
    // end: 1 puts P at the line's end, 0 at its start.
    auto snap = [&](int position, bool leaving) {
        CICGeomLine* line = GetLine(position);
        if (!line || size_t(position) >= m_start.size())
            return;
        // Tells whether the contour runs against the line's own direction. For a line from 0 to 1
        // used from 0.8 to 0.2, the product is 0.6 * -1, below zero, so the contour enters near
        // the line's end.
        const bool backwards = (m_start[size_t(position)] - m_end[size_t(position)])
                                   * (line->GetStartParam() - line->GetEndParam())
                               < 0;
        // Leaving P: P is where the contour enters the line; arriving: where
        // it leaves it.
        const bool atEnd = leaving ? backwards : !backwards;
        // The opposite end stays where it is. Lines that are neither segments nor splines are left
        // unchanged.
        if (auto* segment = dynamic_cast<CICGeomSegment*>(line)) {
            if (atEnd)
                segment->SetEndPoint(*p);
            else
                segment->SetStartPoint(*p);
        } else if (auto* spline = dynamic_cast<CICGeomSplain*>(line)) {
            CICGeomPoint a, b;
            spline->GetStartPoint(&a);
            spline->GetEndPoint(&b);
            if (atEnd)
                spline->FitToPoints(a, *p);
            else
                spline->FitToPoints(*p, b);
        }
    };
    if (i < GetLineCount())
        snap(i, true);
    if (i > 0)
        snap(i - 1, false);
    else if (IsClosed() && GetLineCount() > 0)
        snap(GetLineCount() - 1, false);
}

void CICDetalContourDraft::Unfold(int end, CICDraftRecordArray& copied, const QString& pattern, CICGeomSegment& fold,
                                  int& counter, int firstRow, int start)
{
    const int n = GetLineCount();
    if (!m_pDraft || n == 0 || m_points.size() < size_t(n))
        return;
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    end = wrap(end);
    // A start given as negative means the single line before end: with 4 lines and end 0, w is 3
    // and k becomes 0 - 3 + 4 = 1.
    const int w = wrap(start >= 0 ? start : end - 1);
    int k = end - w;
    if (k < 0)
        k += n;
    // The old chain is read from this copy, because the member lists are emptied and refilled
    // below.
    CICDetalContourDraft copy;
    copy.CopyFrom(this);
    const CICGeomPoint* pw = GetPointGeom(w);
    const CICGeomPoint* pe = GetPointGeom(end);
    if (!pw || !pe)
        return;
    // The fold is the mirror axis for every copy made below, so it must be set before the first
    // call of mirrored.
    SetSegmentPoints(fold, pw->x, pw->y, pe->x, pe->y);
    auto mirrored = [&](const CICDraftRecordRef& ref) {
        BYTE* record = ref.Get();
        return record ? m_pDraft->GetOrMirrorCopyRecord(record, pattern, counter, copied, &fold, firstRow) : nullptr;
    };
    m_lines.clear();
    m_points.clear();
    m_start.clear();
    m_end.clear();
    for (int i = end; i != w; i = (i + 1) % n) {
        m_lines.push_back(copy.m_lines[size_t(i)]);
        m_points.push_back(copy.m_points[size_t(i)]);
    }
    m_points.push_back(copy.m_points[size_t(w)]);
    // The mirror half runs back from w to end. With 4 lines, end 1 and w 0, the lines are 1 2 3 3'
    // 2' 1' and the points 1 2 3 0 3' 2'.
    const int kept = n - k;
    for (int step = 0, i = wrap(w - 1); step < kept; ++step, i = wrap(i - 1)) {
        AddLineRecord(mirrored(copy.m_lines[size_t(i)]));
        // The last mirrored line ends at the first point of the chain, which lies on the fold, so
        // no mirrored point is added for it.
        if (step + 1 < kept)
            AddPointRecord(mirrored(copy.m_points[size_t(i)]));
    }
    UpdateLineParamsChecked(1);
    // Notches on the fold's line stay single; the others get a mirror image.
    const CICGeomLine* endLine = copy.GetLine(end);
    // A notch counts as on the fold when line w is the nearest, it is closer to that line than to
    // the one at end, and it is more than 12 from both fold ends. A missing point also gives true,
    // so it is not mirrored.
    auto onFold = [&](const CICGeomPoint* p) {
        if (!p)
            return true;
        double px = 0, py = 0, dist = 0, t = 0;
        if (copy.ProjectPoint(p->x, p->y, px, py, dist, t) != w)
            return false;
        const CICGeomPoint foot(px, py);
        if (endLine && !(GeomDistance(p, &foot, 1, nullptr, nullptr) < GeomDistance(p, endLine, 1, nullptr, nullptr)))
            return false;
        return Distance2dPlain(p->x, p->y, fold.x1, fold.y1) > 12.0
               && Distance2dPlain(p->x, p->y, fold.x2, fold.y2) > 12.0;
    };
    // The original notches are still in this contour, and the loop counts those of the copy, so
    // the images appended here are not mirrored again.
    for (int i = 0; i < copy.GetNotchPointCount(); ++i) {
        if (!onFold(copy.GetNotchPoint(i)))
            AddNotchPointRecord(mirrored(copy.m_notches[size_t(i)]));
    }
    for (int i = 0; i < copy.GetObliqueNotchCount(); ++i) {
        if (onFold(copy.GetObliqueNotchPoint(i)))
            continue;
        AddObliqueNotchRecord(mirrored(copy.m_obliquePoints[size_t(i)]));
        AddObliqueNotchLength(copy.GetObliqueNotchLength(i));
        AddObliqueNotchEndRecord(size_t(i) < copy.m_obliqueEnds.size() ? mirrored(copy.m_obliqueEnds[size_t(i)])
                                                                        : nullptr);
    }
}
