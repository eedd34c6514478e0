// The draft contour's part of spreading a piece: moving the draft objects
// it refers to, each once, and opening the chain at the cut.

#include "draft/detalcontourdraft.h"

#include "draft/draft.h"
#include "geometry/exception.h"
#include "geometry/planarmath.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Changes the geometry in place, the shift first and then the turn about the centre. The order
// matters: with a shift of (10, 0) and a quarter turn about the origin, a point at the origin ends
// 10 away on the y axis, while turning first would leave it at (10, 0).
void Apply(CICGeomObject& geom, const CICDetalTransform& t, const CICGeomPoint& centre)
{
    geom.Move(t.dx, t.dy);
    geom.Rotate(t.angle, centre.x, centre.y);
}

// The contour point nearest to `to` of those that lie on the fold line (the
// unbounded line through d and e, within `near` of it); -1 when none does.
// The nearest point of all may lie well off the fold when its ends are
// inside the piece, and the chain would be opened in the wrong place.
int NearestOnFold(const CICDetalContourDraft& contour, const CICGeomPoint& to, const CICGeomPoint& d,
                  const CICGeomPoint& e, double near)
{
    const double length = std::hypot(e.x - d.x, e.y - d.y);
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < contour.GetPointRecordCount(); ++i) {
        const CICGeomPoint* p = contour.GetPointGeom(i);
        // When d and e coincide there is no fold direction, so each point is passed over and the
        // result stays -1; the test also keeps the division below from a zero length.
        if (!p || length <= 0.0)
            continue;
        // Distance from the line as cross product over length: with d (0, 0), e (10, 0) and a
        // point (4, 3) it is |4 * 0 - 3 * 10| / 10 = 3.
        const double off = std::fabs((p->x - d.x) * (e.y - d.y) - (p->y - d.y) * (e.x - d.x)) / length;
        if (off > near)
            continue;
        const double distance = std::hypot(p->x - to.x, p->y - to.y);
        // The comparison is strict, so of two points equally far from the target the one with the
        // lower index is kept.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

// Works in two stages. First each referenced draft object is moved by a or b, except the two cut
// points of a contour that is to be opened; then OpenAt replaces those two points and fills the
// gaps, and AddMarkLine may add marking lines. The moves must come first, because OpenAt
// intersects, mirrors and takes tangents of lines already in their new places.
void CICDetalContourDraft::TransformDraftObjects(const CICDetalTransform& a, const CICDetalTransform& b,
                                                 const CICGeomPoint& centre, const CICGeomLine* divider,
                                                 const CICDraftRecordArray& records, std::vector<char>& done,
                                                 const CICDetalCutInfo& cut)
{
    if (!m_pDraft || (!IsClosed() && cut.mode == 0))
        return;
    // Zero here means that the contour is cut by the divider or that its side has not been asked
    // for yet. A nonzero side sends the whole contour with one transform, b when positive and a
    // when negative.
    int side = cut.mode > 0 && divider ? SideOfLine(divider) : 0;
    const int n = GetLineCount();
    const double near = GetNearDistance();
    int posA = -1, posB = -1;
    if (divider) {
        CICGeomPoint d, e;
        divider->GetStartPoint(&d);
        divider->GetEndPoint(&e);
        // A is the contour point nearest the divider's start and B the one nearest its end, both
        // searched on the same fold line.
        posA = NearestOnFold(*this, d, d, e, near);
        posB = NearestOnFold(*this, e, d, e, near);
        // A closed chain that the fold does not meet twice moves with its
        // side; across the fold it cannot be opened: refused, not split at
        // points off the fold.
        if (side == 0 && IsClosed() && (posA < 0 || posB < 0 || posA == posB)) {
            // With mode 0 or below the side was not asked for above, so it is found here. The
            // exception leaves before any object has been moved.
            side = SideOfLine(divider);
            if (side == 0)
                throw CICGeomException(QStringLiteral("Bad geom"));
        }
    }
    // Positions from A up to B (wrapping) take a, the others b.
    auto inFirstPart = [&](int j) {
        // Without two distinct cut positions there is nothing to divide, and with side still 0 all
        // positions take a.
        if (posA < 0 || posB < 0 || posA == posB)
            return true;
        return posA < posB ? (j >= posA && j < posB) : (j >= posA || j < posB);
    };
    // Moves one draft object through an edit of its record. The record's index in `records` is
    // also its index in `done`, which belongs to the caller, so an object met again through
    // another list or a later call with the same array is not moved twice.
    auto move = [&](const CICDraftRecordRef& ref, const CICDetalTransform* t) {
        BYTE* record = ref.Get();
        const auto found = std::find(records.begin(), records.end(), record);
        // A reference to a record outside the caller's list stops the operation, since there would
        // be no flag to guard it against a second move.
        if (!record || found == records.end())
            throw CICGeomException(QStringLiteral("Bad geom"));
        const size_t k = size_t(found - records.begin());
        if (k >= done.size() || done[k] || !t)
            return;
        CICDraftObject* object = m_pDraft->GetObjectOf(record);
        if (!object || !object->GetGeom())
            return;
        m_pDraft->GotoRecord(ref.GetRow());
        m_pDraft->Edit();
        // The object is fetched again once the edit is open, and the geometry of that object is
        // the one changed, not the one looked at before Edit.
        if (CICDraftObject* edited = m_pDraft->GetObjectOf(record); edited && edited->GetGeom())
            Apply(*edited->GetGeom(), *t, centre);
        m_pDraft->Post();
        // Set only after Post, so objects skipped by the returns above stay unmarked.
        done[k] = 1;
    };
    auto byPosition = [&](int j) { return side > 0 ? &b : (side < 0 ? &a : (inFirstPart(j) ? &a : &b)); };
    // Notches and oblique points have no position in the chain, so on a divided contour each is
    // judged by its own place against the divider. One closer than `near` to it gets no transform
    // and stays unmoved and unmarked.
    auto bySide = [&](const CICDraftRecordRef& ref) -> const CICDetalTransform* {
        if (side != 0)
            return side > 0 ? &b : &a;
        CICDraftObject* object = m_pDraft->GetObjectOf(ref.Get());
        auto* p = object ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        if (!p || !divider)
            return nullptr;
        const double v = divider->SideOfPoint(p);
        return std::fabs(v) < near ? nullptr : (v > 0 ? &b : &a);
    };
    for (int j = 0; j < n; ++j)
        move(m_lines[size_t(j)], byPosition(j));
    for (int j = 0; j < int(m_points.size()); ++j) {
        // The cut points keep their old place because OpenAt computes both moved copies from it;
        // moving them here would apply a transform twice.
        if (side == 0 && (j == posA || j == posB))
            continue;
        move(m_points[size_t(j)], byPosition(j));
    }
    for (auto* list : {&m_notches, &m_obliquePoints, &m_obliqueEnds}) {
        for (const CICDraftRecordRef& ref : *list)
            move(ref, bySide(ref));
    }
    // The lines have moved, so their parameters are refreshed before OpenAt reads m_start and
    // m_end for its tangents.
    UpdateLineParamsChecked(0);
    if (side != 0 || posA < 0 || posB < 0 || posA == posB)
        return;
    int localCounter = 1;
    // The number used in new names is carried on through the caller's counter when there is one,
    // so that it does not restart for each contour.
    int& counter = cut.counter ? *cut.counter : localCounter;
    // A dart-shaped opening: the cut as it lies on b's side, and the middle
    // line of the opening, long enough to meet the reflected sides.
    CICGeomPoint d, e;
    divider->GetStartPoint(&d);
    divider->GetEndPoint(&e);
    CICGeomPoint da = d, db = d, ea = e, eb = e;
    Apply(da, a, centre);
    Apply(db, b, centre);
    Apply(ea, a, centre);
    Apply(eb, b, centre);
    const CICGeomSegment sideOfB(db.x, db.y, eb.x, eb.y);
    // Midpoints between the two moved copies of each divider end: copies at (0, 0) and (0, 2) give
    // (0, 1).
    const double mx1 = (da.x + db.x) / 2, my1 = (da.y + db.y) / 2, mx2 = (ea.x + eb.x) / 2, my2 = (ea.y + eb.y) / 2;
    const double len = std::hypot(mx2 - mx1, my2 - my1);
    const double ux = len > 0 ? (mx2 - mx1) / len : 0.0, uy = len > 0 ? (my2 - my1) / len : 0.0;
    const double far = 1e6;
    const CICGeomSegment axis(mx1 - far * ux, my1 - far * uy, mx2 + far * ux, my2 + far * uy);
    const CICDetalDart dart{&sideOfB, &axis};
    // The contour that holds the cut's second point keeps the marking lines.
    const bool marks = cut.marks && cut.mode >= 2 && cut.mode <= 4 && cut.record2
                       && m_points[size_t(posB)].Get() == cut.record2;
    int shift = 0;
    const bool bAfterA = posB > posA;
    BYTE* atA[2] = {};
    BYTE* atB[2] = {};
    // At A the line before belongs to b's part and the line after to a's part, hence b, a; at B
    // the order is turned round.
    OpenAt(posA, cut.type1, cut.name1, b, a, centre, dart, cut, counter, shift, atA);
    // Points inserted at A push a later B along: with A at 2 and B at 5, a single opening line
    // makes B 6 and a dart makes it 7. A B before A keeps its index.
    if (bAfterA)
        posB += shift;
    int unused = 0;
    OpenAt(posB, cut.type2, cut.name2, a, b, centre, dart, cut, counter, unused, atB);
    UpdateLineParamsChecked(0);
    if (!marks)
        return;
    // Mode 2 gives the line between the two cut records, mode 3 the two lines along the edges of
    // the opening, and mode 4 both kinds.
    if (cut.mode != 3 && cut.record1)
        AddMarkLine(*cut.marks, cut.record1, cut.record2, cut, counter);
    if (cut.mode >= 3) {
        // At A the copy moved by a follows the one moved by b; at B the reverse.
        AddMarkLine(*cut.marks, atA[1], atB[0], cut, counter);
        AddMarkLine(*cut.marks, atA[0], atB[1], cut, counter);
    }
}

// Adds a segment between two point records to the draft and wraps it in a small contour of its
// own, which `marks` then owns. If either record is missing or not a point, or both are the same,
// nothing is added and the counter stays as it was.
void CICDetalContourDraft::AddMarkLine(CICDetalObjectArray& marks, BYTE* from, BYTE* to, const CICDetalCutInfo& cut,
                                       int& counter)
{
    const CICDraftObject* p = from ? m_pDraft->GetObjectOf(from) : nullptr;
    const CICDraftObject* q = to ? m_pDraft->GetObjectOf(to) : nullptr;
    const auto* g1 = p ? dynamic_cast<const CICGeomPoint*>(p->GetGeom()) : nullptr;
    const auto* g2 = q ? dynamic_cast<const CICGeomPoint*>(q->GetGeom()) : nullptr;
    if (!g1 || !g2 || from == to)
        return;
    const CICGeomSegment segment(g1->x, g1->y, g2->x, g2->y);
    QString name;
    m_pDraft->MakeNumberedDerivedName(name, cut.pattern, cut.name1, counter, segment.GetRuntimeClass());
    m_pDraft->AddGeomObject(&segment, name);
    ++counter;
    auto mark = std::make_unique<CICDetalContourDraft>();
    mark->SetDraft(m_pDraft);
    CICDetalKindMark kind;
    mark->SetKind(&kind);
    mark->AddPointRecord(from);
    mark->AddPointRecord(to);
    // The current record is the segment just added, so nothing that changes the draft's current
    // record may come between AddGeomObject and this line.
    mark->AddLineRecord(m_pDraft->GetCurRecordPtr());
    mark->UpdateLineParams(1);
    mark->ApplyMarkStyle();
    marks.push_back(std::move(mark));
}

// Replaces point p, still at its old place, by its copies moved with `before` and `after`, and
// fills the gap by `type`: 0 a straight line, 1 a spline, 2 a dart, -1 and 3 a single shared
// point. `shift` grows by the number of points inserted, so the caller can correct later
// positions.
void CICDetalContourDraft::OpenAt(int p, int type, const QString& pointName, const CICDetalTransform& before,
                                  const CICDetalTransform& after, const CICGeomPoint& centre,
                                  const CICDetalDart& dart, const CICDetalCutInfo& cut, int& counter, int& shift,
                                  BYTE* copies[2])
{
    const int n = GetLineCount();
    if (n == 0 || p < 0 || size_t(p) >= m_points.size())
        return;
    // Both slots start with the original record, so the caller has something to link to even when
    // one of the returns below leaves the point unopened.
    copies[0] = copies[1] = m_points[size_t(p)].Get();
    const int prev = p == 0 ? n - 1 : p - 1;
    // The first point of an open chain has no line before it; its last point likewise gets no line
    // after it below.
    if (!IsClosed() && p == 0)
        return;
    const CICGeomPoint* point = GetPointGeom(p);
    CICGeomLine* lineBefore = GetLine(prev);
    CICGeomLine* lineAfter = p < n ? GetLine(p) : nullptr;
    if (!point || !lineBefore || !lineAfter)
        return;
    CICGeomPoint pb(point->x, point->y), pa(point->x, point->y);
    Apply(pb, before, centre);
    Apply(pa, after, centre);
    const double near = GetNearDistance();
    const double gap = Distance2dPlain(pb.x, pb.y, pa.x, pa.y);
    if (gap <= near)
        return;
    auto newPoint = [&](const CICGeomPoint& at) {
        QString name;
        m_pDraft->MakeNumberedDerivedName(name, cut.pattern, pointName, counter, KV_RUNTIME_CLASS(CICGeomPoint));
        m_pDraft->AddGeomObject(&at, name);
        ++counter;
        return m_pDraft->GetCurRecordPtr();
    };
    if (type == -1 || type == 3) {
        CICGeomPoint meet;
        // The neighbouring lines are already moved, so their meeting point near the old point
        // becomes the new corner. Without one, type -1 gives up, while type 3 takes the middle of
        // the gap and pulls the lines to it. One point replaces one, so `shift` is left alone.
        const bool met = lineBefore->IntersectNearest(lineAfter, &meet, 0, point) != 0;
        if (!met && type == -1)
            return;
        if (!met)
            meet.SetMidpoint(pb, pa);
        m_points[size_t(p)] = MakeRef(newPoint(meet));
        copies[0] = copies[1] = m_points[size_t(p)].Get();
        UpdateLineParamsAt(prev);
        UpdateLineParamsAt(p);
        if (type == 3)
            SnapLinesToPoint(p);
        return;
    }
    if (type < 0 || type > 2)
        return;
    const double guide = m_pDraft->GetSplainAngleDist();
    // A small gap is closed with a straight line whatever was asked for, dart included: with a
    // guide distance of 2, a gap of 9 is under 10 and becomes type 0.
    if (gap < 5 * guide)
        type = 0;
    const CICDraftObject* lineObject = m_pDraft->GetObjectOf(m_lines[size_t(prev)].Get());
    const QString lineName = lineObject ? lineObject->GetName() : QString();
    // Directions along the contour where it leaves the line before and
    // enters the line after.
    double ux = 0, uy = 0, vx = 0, vy = 0;
    lineBefore->GetUnitTangent(m_end[size_t(prev)], &ux, &uy);
    // A line run against its own parameter has its end below its start, so the tangent is turned
    // to point along the contour.
    if (m_end[size_t(prev)] < m_start[size_t(prev)]) {
        ux = -ux;
        uy = -uy;
    }
    lineAfter->GetUnitTangent(m_start[size_t(p)], &vx, &vy);
    if (m_end[size_t(p)] < m_start[size_t(p)]) {
        vx = -vx;
        vy = -vy;
    }
    auto newLine = [&](const CICGeomLine& geom) {
        QString name;
        m_pDraft->MakeNumberedDerivedName(name, cut.pattern, lineName, counter, geom.GetRuntimeClass());
        m_pDraft->AddGeomObject(&geom, name);
        ++counter;
        return m_pDraft->GetCurRecordPtr();
    };
    if (type == 2) {
        // The side before the point reflected into the opening, and its
        // mirror image in the middle line, meet at the dart's tip.
        std::unique_ptr<CICGeomLine> one = CopyGeomLine(lineBefore);
        // The tip is sought on the axis alone: `two` is the mirror image of `one` in that axis, so
        // where one crosses it the other does too.
        one->Mirror(dart.side);
        std::unique_ptr<CICGeomLine> two = CopyGeomLine(one.get());
        two->Mirror(dart.axis);
        CICGeomPoint tip;
        if (!two->IntersectNearest(dart.axis, &tip, 0, point)) {
            // The interpreter, if there is one, gets the error first. Both ways out come before
            // the first newPoint, so a failed dart adds no objects at this point.
            if (CICDraftInterpreterLink* link = m_pDraft->GetInterpreter())
                link->ThrowParseErrorId(IDS_DART_SEAM, QString());
            throw CICException(IDS_DART_SEAM);
        }
        one->CutByPoints(&pb, &tip);
        two->CutByPoints(&pa, &tip);
        BYTE* first = newPoint(pb);
        BYTE* middle = newPoint(tip);
        BYTE* second = newPoint(pa);
        BYTE* lineOne = newLine(*one);
        BYTE* lineTwo = newLine(*two);
        // The first copy takes over index p, and the tip and second copy follow at p + 1 and p +
        // 2. The two sides go in at p and p + 1, which pushes the old line p to p + 2, so each
        // line still starts at the point of its own index.
        m_points[size_t(p)] = MakeRef(first);
        InsertPointRecord(middle, p + 1);
        InsertPointRecord(second, p + 2);
        InsertLineRecord(lineOne, p);
        InsertLineRecord(lineTwo, p + 1);
        for (int j : {prev, p, p + 1, p + 2})
            UpdateLineParamsAt(j);
        copies[0] = first;
        copies[1] = second;
        shift += 2;
        return;
    }
    BYTE* first = newPoint(pb);
    BYTE* second = newPoint(pa);
    std::unique_ptr<CICGeomLine> opening;
    if (type == 0) {
        opening = std::make_unique<CICGeomSegment>(pb.x, pb.y, pa.x, pa.y);
    } else {
        auto spline = std::make_unique<CICGeomSplain>();
        spline->AddNode(pb, SplainPointNode);
        // The guides continue the line before and lead into the line after, so the spline joins
        // both smoothly. With guide 2, ends at (0, 0) and (20, 0) and both directions (1, 0), they
        // lie at (2, 0) and (18, 0); a gap of at least five guides leaves room between them.
        spline->AddNode(CICGeomPoint(pb.x + guide * ux, pb.y + guide * uy), SplainPointGuide);
        spline->AddNode(CICGeomPoint(pa.x - guide * vx, pa.y - guide * vy), SplainPointGuide);
        spline->AddNode(pa, SplainPointNode);
        spline->Rebuild(0);
        opening = std::move(spline);
    }
    BYTE* line = newLine(*opening);
    m_points[size_t(p)] = MakeRef(first);
    InsertPointRecord(second, p + 1);
    InsertLineRecord(line, p);
    UpdateLineParamsAt(prev);
    UpdateLineParamsAt(p);
    UpdateLineParamsAt(p + 1);
    copies[0] = first;
    copies[1] = second;
    shift += 1;
}
