// The corner forms of a seam allowance: darts before the offsets, and every
// corner the plain intersection left open.

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/seam.h"
#include "geometry/exception.h"
#include "geometry/geomsegment.h"
#include "platform/exceptions.h"

#include <cmath>

namespace {

using PointPtr = std::unique_ptr<CICGeomPoint>;

PointPtr NewPoint(double x, double y)
{
    return std::make_unique<CICGeomPoint>(x, y);
}

// The foot comes from the line's own Project; the null third argument drops the line parameter,
// which callers of this helper don't need.
PointPtr Foot(const CICGeomLine* line, const CICGeomPoint& p)
{
    CICGeomPoint foot;
    line->Project(&p, &foot, nullptr);
    return NewPoint(foot.x, foot.y);
}

// s becomes the unbounded straight line from p along (vx, vy).
void LineAlong(CICGeomSegment& s, const CICGeomPoint& p, double vx, double vy)
{
    // Only the direction of (vx, vy) counts, not its length, because the segment is made
    // unbounded. The vector must not be zero, or both points coincide and no direction is left.
    s.SetStartPoint(p);
    s.SetEndPoint(CICGeomPoint(p.x + vx, p.y + vy));
    s.SetBounded(0);
}

void LineThrough(CICGeomSegment& s, const CICGeomPoint& a, const CICGeomPoint& b)
{
    LineAlong(s, a, b.x - a.x, b.y - a.y);
}

// The chord from t forward by half a step.
void Chord(const CICGeomLine* line, double t, double* dx, double* dy)
{
    // The vector is not normalised and its length depends on the step, so callers may use it as a
    // direction only.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    line->GetChordAt(t, &x1, &y1, &x2, &y2);
    *dx = x2 - x1;
    *dy = y2 - y1;
}

std::unique_ptr<CICGeomLine> CopyLine(const CICGeomLine* line)
{
    // CopyGeomObject hands back the base type. The cast relies on the copy being of the same kind
    // as its source, and release() passes ownership on to the returned pointer.
    std::unique_ptr<CICGeomObject> copy = CopyGeomObject(line);
    return std::unique_ptr<CICGeomLine>(static_cast<CICGeomLine*>(copy.release()));
}

bool IsDart(int t)
{
    return t == 23 || t == 24;
}

} // namespace

// Positive when walking from sC to eC follows the line's own parameter direction, negative when
// the contour runs it backwards. A line with parameters 0 to 1 walked from 1 to 0 gives (0 - 1) *
// (1 - 0) = -1. Callers test only the sign, to turn tangents and signed distances into the
// contour's direction.
double CICSeam::DirectionProduct(const CICGeomLine* line, double sC, double eC) const
{
    return (line->GetStartParam() - line->GetEndParam()) * (sC - eC);
}

void CICSeam::Fail(unsigned id, int g, bool dart) const
{
    (void)dart;
    const CICSeamInfo& info = m_infos[size_t(g)];
    const QString name = info.m_pPoint ? info.m_pPoint->GetName() : QString();
    // With an interpreter attached the error goes through its link first. The throw below covers
    // the case without one and keeps the promise never to return.
    if (CICDraftInterpreterLink* link = m_pDraft ? m_pDraft->GetInterpreter() : nullptr)
        link->ThrowParseErrorId(id, name);
    throw CICException(id, name);
}

// Replaces both legs of a dart by a cap. Point i is the dart's tip, line i - 1 and line i are its
// legs, and the points before and after i are its mouth. It must run before the offsets are made,
// since those are to follow the changed line copies.
void CICSeam::PrepareDarts()
{
    const int n = int(m_infos.size());
    // The two mouth points and the tip have to be three different points, and Prev and Next wrap
    // round, so an open or shorter contour is left as it is.
    if (!m_bClosed || n < 3)
        return;
    for (int i = 0; i < n; ++i) {
        CICSeamInfo& in = m_infos[size_t(i)];
        const int type = in.m_nCornerType;
        if (!IsDart(type))
            continue;
        const int prev = Prev(i);
        // Line prev2 runs into the mouth from one side and line next leaves it on the other. Type
        // 23 mirrors the first about its adjoining leg, type 24 the second.
        const int prev2 = Prev(prev);
        const int next = Next(i);
        CICSeamInfo& ip = m_infos[size_t(prev)];
        CICSeamInfo& inext = m_infos[size_t(next)];
        // The drawn points are read, not the copies, because this loop moves the copies of dart
        // tips.
        const auto& drawnP = *static_cast<const CICGeomPoint*>(ip.m_pPoint->GetGeom());
        const auto& drawnN = *static_cast<const CICGeomPoint*>(in.m_pPoint->GetGeom());
        const auto& drawnX = *static_cast<const CICGeomPoint*>(inext.m_pPoint->GetGeom());
        const CICGeomPoint mid((drawnP.x + drawnX.x) / 2, (drawnP.y + drawnX.y) / 2);
        CICGeomSegment centre;
        // The centre line runs from the middle of the mouth through the tip. For a mouth (0,0) to
        // (4,0) with its tip at (2,-5) it is x = 2. With type 23 and a side along y = 0, mirroring
        // about the leg gives y = 20/21 x, so the new tip is at about (2, 1.9), outside the mouth.
        LineThrough(centre, mid, drawnN);
        std::unique_ptr<CICGeomLine> leg;
        if (type == 23) {
            leg = CopyLine(m_infos[size_t(prev2)].m_pLineCopy.get());
            const CICGeomSegment axis(drawnP.x, drawnP.y, drawnN.x, drawnN.y);
            leg->Mirror(&axis);
        } else {
            leg = CopyLine(inext.m_pLineCopy.get());
            const CICGeomSegment axis(drawnX.x, drawnX.y, drawnN.x, drawnN.y);
            leg->Mirror(&axis);
        }
        CICGeomPoint x;
        if (!leg->IntersectNearest(&centre, &x, 0, &mid))
            Fail(IDS_SEAM_DART, i, true);
        in.m_pPointCopy->AssignXY(x);
        // Mirroring about the centre line makes the second half of the cap, so both halves meet at
        // the new tip. The branches below differ only in which leg gets which half.
        auto other = CopyLine(leg.get());
        other->Mirror(&centre);
        if (type == 23) {
            ip.m_pLineCopy = std::move(leg);
            in.m_pLineCopy = std::move(other);
        } else {
            in.m_pLineCopy = std::move(leg);
            ip.m_pLineCopy = std::move(other);
        }
    }
}

// Forms the corner between seam line c, the one before, and seam line g. Pt1 belongs to the side
// of c and pt2 to the side of g. Every form that adds k corners also puts k - 1 joining lines in
// front of the offset of g.
void CICSeam::FormCorner(int g)
{
    const int c = Prev(g);
    CICSeamInfo& ig = m_infos[size_t(g)];
    CICSeamInfo& ic = m_infos[size_t(c)];
    const int type = ig.m_nCornerType;
    const int typeC = ic.m_nCornerType;
    if (ic.m_lines.empty() || ig.m_lines.empty())
        throw CInvalidArgException();
    // Joining lines are inserted at the front, so the back of c's list is still its offset even if
    // corner c is already formed. The front of g's list is its offset only until this corner is
    // formed, so a corner must not be formed twice.
    const CICGeomLine* L1 = ic.m_lines.back().get();
    const CICGeomLine* L2 = ig.m_lines.front().get();
    const CICGeomPoint& P = *ig.m_pPointCopy;
    const CICGeomLine* lineC = ic.m_pLineCopy.get();
    const CICGeomLine* lineG = ig.m_pLineCopy.get();

    // Takes the crossing nearest to ref, which matters when a curve is crossed more than once; no
    // crossing ends the run with the given message.
    auto meet = [&](const CICGeomLine* a, const CICGeomObject* b, const CICGeomPoint& ref, unsigned id) {
        CICGeomPoint x;
        if (!a->IntersectNearest(b, &x, 0, &ref))
            Fail(id, g);
        return NewPoint(x.x, x.y);
    };
    // Tangent of line g at its start and of line c at its end.
    double tgx = 0, tgy = 0, tcx = 0, tcy = 0;
    // These tangents are not turned into the contour's direction. They serve only as directions of
    // unbounded lines and normals, where the sign makes no difference.
    Chord(lineG, ig.m_dStartParam, &tgx, &tgy);
    Chord(lineC, ic.m_dEndParam, &tcx, &tcy);

    PointPtr pt1, pt2;
    switch (type) {
    case 8: {
        // The distances are signed along each seam line, so a line walked backwards needs the
        // opposite sign. The changed sign stays in the info.
        if (DirectionProduct(L1, ic.m_dStartParam, ic.m_dEndParam) < 0)
            ig.m_dCorner1 = -ig.m_dCorner1;
        if (DirectionProduct(L2, ig.m_dStartParam, ig.m_dEndParam) < 0)
            ig.m_dCorner2 = -ig.m_dCorner2;
        pt1 = NewPoint(0, 0);
        pt2 = NewPoint(0, 0);
        L1->PointAtDistanceFrom(&P, ig.m_dCorner1, pt1.get());
        L2->PointAtDistanceFrom(&P, -ig.m_dCorner2, pt2.get());
        break;
    }
    case 9: {
        // Each side is prolonged through P until it cuts the other side's seam line. Take P (0,0),
        // c arriving along +x, g leaving along +y and seam lines y = -1 and x = 1: pt1 is (0,-1)
        // and pt2 is (1,0), which cuts off the outer corner.
        CICGeomSegment alongG;
        LineAlong(alongG, P, tgx, tgy);
        CICGeomSegment alongC;
        LineAlong(alongC, P, tcx, tcy);
        pt1 = meet(L1, &alongG, P, IDS_SEAM_CORNER);
        pt2 = meet(L2, &alongC, P, IDS_SEAM_CORNER);
        break;
    }
    case 10: {
        CICGeomSegment alongC;
        LineAlong(alongC, P, tcx, tcy);
        // Pt2 has to come first, because pt1 is squared from it and the joining line so stands
        // square to L1. Type 11 does the same from the other side.
        pt2 = meet(L2, &alongC, P, IDS_SEAM_CORNER);
        pt1 = Foot(L1, *pt2);
        break;
    }
    case 11: {
        CICGeomSegment alongG;
        LineAlong(alongG, P, tgx, tgy);
        pt1 = meet(L1, &alongG, P, IDS_SEAM_CORNER);
        pt2 = Foot(L2, *pt1);
        break;
    }
    case 12:
        pt2 = Foot(L2, P);
        pt1 = Foot(L1, P);
        break;
    case 6:
    case 17:
        // Chained feet: P is squared onto one seam line and that point onto the other, so the
        // order decides the result. Types 7 and 18 start from L1 instead.
        pt2 = Foot(L2, P);
        pt1 = Foot(L1, *pt2);
        break;
    case 7:
    case 18:
        pt1 = Foot(L1, P);
        pt2 = Foot(L2, *pt1);
        break;
    case 19: {
        CICGeomSegment alongC;
        LineAlong(alongC, P, tcx, tcy);
        pt2 = meet(L2, &alongC, P, IDS_SEAM_CORNER);
        pt1 = Foot(L1, P);
        break;
    }
    case 20: {
        CICGeomSegment alongG;
        LineAlong(alongG, P, tgx, tgy);
        pt1 = meet(L1, &alongG, P, IDS_SEAM_CORNER);
        pt2 = Foot(L2, P);
        break;
    }
    case 21:
    case 22: {
        // One line through P cuts both seam lines, square to line g for type 21 and to line c for
        // type 22.
        const double nx = type == 21 ? tgy : tcy;
        const double ny = type == 21 ? -tgx : -tcx;
        CICGeomSegment normal;
        LineAlong(normal, P, nx, ny);
        pt1 = meet(L1, &normal, P, IDS_SEAM_CORNER);
        pt2 = meet(L2, &normal, P, IDS_SEAM_CORNER);
        break;
    }
    case 16: {
        // The contour's own lines are indexed by position, not by info index, because sides of no
        // length have no info.
        const int pc = ic.m_nPosition, pg = ig.m_nPosition;
        const CICGeomLine* ownC = m_pContour->GetLine(pc);
        const CICGeomLine* ownG = m_pContour->GetLine(pg);
        double u1x = 0, u1y = 0, u2x = 0, u2y = 0;
        const double eC = m_pContour->GetLineEndParam(pc);
        const double sG = m_pContour->GetLineStartParam(pg);
        ownC->GetUnitTangent(eC, &u1x, &u1y);
        ownG->GetUnitTangent(sG, &u2x, &u2y);
        // Both vectors are made to point out beyond P: u1 onward along c, u2 backward along g.
        // That is why the two sign tests are opposite.
        if (DirectionProduct(ownC, m_pContour->GetLineStartParam(pc), eC) < 0)
            u1x = -u1x, u1y = -u1y;
        if (DirectionProduct(ownG, sG, m_pContour->GetLineEndParam(pg)) > 0)
            u2x = -u2x, u2y = -u2y;
        double bx = u1x + u2x, by = u1y + u2y;
        const double len = std::hypot(bx, by);
        // On a nearly straight run the vectors cancel and give no bisector, so the normal of g is
        // used. With g along +x, u2 is (-1,0) and the result is (0,-1).
        if (len < 1e-8) {
            bx = -u2y;
            by = u2x;
        } else {
            bx /= len;
            by /= len;
        }
        // The cut stands square to the bisector at distance m_dCorner1 from P. With c along +x, g
        // along +y, seam lines y = -1 and x = 1 and a distance of 1, q is (0.71,-0.71), pt1
        // (0.41,-1) and pt2 (1,-0.41).
        const CICGeomPoint q(P.x + ig.m_dCorner1 * bx, P.y + ig.m_dCorner1 * by);
        CICGeomSegment cut;
        LineAlong(cut, q, -by, bx);
        pt1 = meet(L1, &cut, q, IDS_SEAM_CORNER);
        pt2 = meet(L2, &cut, q, IDS_SEAM_CORNER);
        break;
    }
    case 15:
        FormSteppedCorner(g);
        return;
    case 25:
    case 26:
    case 27:
    case 28:
        FormJoinedCorner(g, type);
        return;
    default:
        break;
    }

    // A fold may be asked for by this point's type, for line g, or by the previous point's type,
    // for the end of line c. If both apply, the start fold wins.
    const bool startFold = type == 4 || type == 5 || type == 14 || type == 31;
    const bool endFold = typeC == 2 || typeC == 4 || typeC == 31 || type == 13;
    if (startFold || endFold) {
        // A start fold mirrors L1 about the fold at the start of line g, an
        // end fold L2 about the fold at the end of line c.
        const CICSeamInfo& own = startFold ? ig : ic;
        const CICGeomLine* kept = startFold ? L2 : L1;
        CICGeomSegment fold;
        // Type 31 folds about the straight line from P to the far end of the side; the others fold
        // about the tangent at P.
        if (startFold ? type == 31 : typeC == 31) {
            CICGeomPoint far;
            own.m_pLineCopy->GetPoint(startFold ? ig.m_dEndParam : ic.m_dStartParam, &far);
            LineThrough(fold, P, far);
        } else {
            LineAlong(fold, P, startFold ? tgx : tcx, startFold ? tgy : tcy);
        }
        // The seam line is mirrored so that the allowance, once folded over, matches the
        // neighbouring edge. With c along the x axis, g along y = x, L1 y = -1 and L2 y = x -
        // 1.41, type 4 mirrors L1 to x = -1. That meets the fold at (-1,-1) and L2 at (-1,-2.41).
        auto mirrored = CopyLine(startFold ? L1 : L2);
        mirrored->Mirror(&fold);
        PointPtr onFold = meet(mirrored.get(), &fold, P, IDS_SEAM_FOLD);
        PointPtr onKept = meet(mirrored.get(), kept, P, IDS_SEAM_FOLD);
        if (startFold ? (type == 14 || type == 31) : (typeC == 31 || type == 13)) {
            // For an end fold of type 31 the type sits on point c, so its width is read from that
            // info; types 13, 14 and a starting 31 read it from g.
            double d = startFold ? -ig.m_dCorner1 : (typeC == 31 ? ic.m_dCorner2 : ig.m_dCorner1);
            if (DirectionProduct(own.m_pLineCopy.get(), own.m_dStartParam, own.m_dEndParam) < 0)
                d = -d;
            const CICGeomPoint from(startFold ? *onFold : *onKept);
            kept->PointAtDistanceFrom(&from, d, onKept.get());
        }
        // The fold point lies on the seam line that was mirrored, so it is pt1 for a start fold
        // and pt2 for an end fold. This keeps the corners in contour order.
        pt1 = std::move(startFold ? onFold : onKept);
        pt2 = std::move(startFold ? onKept : onFold);
        ig.m_corners.push_back(std::move(pt1));
        ig.m_corners.push_back(std::move(pt2));
        ig.m_lines.insert(ig.m_lines.begin(), std::move(mirrored));
        return;
    }
    if (type == 32 || type == 33) {
        const CICDraftObject* dir = ig.m_pJoinedSeamPoint;
        const CICGeomObject* geom = dir ? dir->GetGeom() : nullptr;
        CICGeomSegment cut;
        // The direction object may be a point, which gives the line from P through it, or a line,
        // which gives its tangent at the foot of P. Anything else, or none, is an error.
        if (const auto* p = dynamic_cast<const CICGeomPoint*>(geom)) {
            LineThrough(cut, P, *p);
        } else if (const auto* line = dynamic_cast<const CICGeomLine*>(geom)) {
            CICGeomPoint q;
            double t = 0.0;
            line->Project(&P, &q, &t);
            double dx = 0, dy = 0;
            Chord(line, t, &dx, &dy);
            LineAlong(cut, q, dx, dy);
        } else {
            Fail(IDS_SEAM_CORNER, g);
        }
        // Only one seam line is cut, L1 for type 32 and L2 for type 33. The second point is an
        // equal copy, so the merge below leaves a single corner.
        if (type == 32) {
            pt1 = meet(L1, &cut, P, IDS_SEAM_CORNER);
            pt2 = NewPoint(pt1->x, pt1->y);
        } else {
            pt2 = meet(L2, &cut, P, IDS_SEAM_CORNER);
            pt1 = NewPoint(pt2->x, pt2->y);
        }
    }
    if (!pt1 || !pt2) {
        // Types 1, 2 and the darts square to both seams where the plain
        // corner found no crossing; so do the types without a form of their
        // own, instead of two points at the origin.
        pt1 = Foot(L1, P);
        pt2 = Foot(L2, P);
    }
    // Merging: points closer than 1.5 near distances make one point.
    const double d = std::hypot(pt1->x - pt2->x, pt1->y - pt2->y);
    if (d < 1.5 * NearDistance()) {
        pt1->x = (pt1->x + pt2->x) / 2;
        pt1->y = (pt1->y + pt2->y) / 2;
        ig.m_corners.push_back(std::move(pt1));
        return;
    }
    // The segment must be built before the points are moved into the list, as the moves leave pt1
    // and pt2 empty.
    auto seg = std::make_unique<CICGeomSegment>(pt1->x, pt1->y, pt2->x, pt2->y);
    ig.m_corners.push_back(std::move(pt1));
    ig.m_corners.push_back(std::move(pt2));
    ig.m_lines.insert(ig.m_lines.begin(), std::move(seg));
}

// Builds a step of two lines and three corners. The two reverse offsets cross at x, whose feet on
// the seam lines are joined to P, and those two lines are then shifted by m_dCorner1. Every check
// comes before the info is changed.
void CICSeam::FormSteppedCorner(int g)
{
    const int c = Prev(g);
    CICSeamInfo& ig = m_infos[size_t(g)];
    const CICGeomLine* L1 = m_infos[size_t(c)].m_lines.back().get();
    const CICGeomLine* L2 = ig.m_lines.front().get();
    const CICGeomPoint& P = *ig.m_pPointCopy;
    auto meet = [&](const CICGeomLine* a, const CICGeomObject* b, const CICGeomPoint& ref) {
        CICGeomPoint x;
        if (!a->IntersectNearest(b, &x, 0, &ref))
            Fail(IDS_SEAM_CORNER, g);
        return NewPoint(x.x, x.y);
    };
    PointPtr x;
    {
        auto rc = MakeOffset(c, -1);
        auto rg = MakeOffset(g, -1);
        x = meet(rc.get(), rg.get(), P);
    }
    const PointPtr a = Foot(L1, *x);
    const PointPtr b = Foot(L2, *x);
    const double w = ig.m_dCorner1;
    const CICGeomSegment sa(a->x, a->y, P.x, P.y);
    const CICGeomSegment sb(P.x, P.y, b->x, b->y);
    auto n1 = std::make_unique<CICGeomSegment>();
    auto n2 = std::make_unique<CICGeomSegment>();
    sa.MakeParallel(w, n1.get());
    sb.MakeParallel(w, n2.get());
    for (CICGeomSegment* n : {n1.get(), n2.get()}) {
        // The shifted lines are lengthened at both ends by five widths so that they can reach each
        // other and the seam lines.
        n->Extend(0, -std::fabs(5 * w), nullptr);
        n->Extend(0, std::fabs(5 * w), nullptr);
    }
    PointPtr m;
    // Parallel lines have no crossing to use as the middle corner. A right angle with equal
    // allowances gets here: P (0,0) with seam lines y = -1 and x = 1 gives x (-1,1) and feet
    // (-1,-1) and (1,1), in one line with P.
    if (n1->IsParallelTo(n2.get()))
        m = Foot(n1.get(), P);
    else
        m = meet(n1.get(), n2.get(), P);
    PointPtr pt1 = meet(n1.get(), L1, P);
    PointPtr pt2 = meet(n2.get(), L2, P);
    const double limit = 1.5 * NearDistance();
    // A middle corner that nearly coincides with an outer one would leave a step line of almost no
    // length, so the corner is refused.
    if (std::hypot(pt1->x - m->x, pt1->y - m->y) < limit || std::hypot(m->x - pt2->x, m->y - pt2->y) < limit)
        Fail(IDS_SEAM_CORNER, g);
    // Inserted in reverse, so the list reads n1, n2, then the offset of g, matching pt1, m, pt2.
    ig.m_lines.insert(ig.m_lines.begin(), std::move(n2));
    ig.m_lines.insert(ig.m_lines.begin(), std::move(n1));
    ig.m_corners.push_back(std::move(pt1));
    ig.m_corners.push_back(std::move(m));
    ig.m_corners.push_back(std::move(pt2));
}

// Shapes the corner with a line borrowed from another piece. That line is moved so the joined seam
// point falls on P, then turned until both seams run alike there, and for types 27 and 28 mirrored
// as well.
void CICSeam::FormJoinedCorner(int g, int type)
{
    const int c = Prev(g);
    CICSeamInfo& ig = m_infos[size_t(g)];
    CICSeamInfo& ic = m_infos[size_t(c)];
    const CICGeomPoint& P = *ig.m_pPointCopy;
    CICDetalDraft* joined = ig.m_pJoinedDetal;
    const QString pieceName = joined ? joined->GetName() : QString();
    // It always throws, so code after each check may rely on the pointers and indexes tested. A
    // missing joined piece ends here too, with an empty piece name.
    auto notFound = [&](const CICDraftObject* point) {
        throw CICException(IDS_SEAM_NOT_ON_CONTOUR, point ? point->GetName() : QString(), pieceName);
    };
    int j = -1;
    const CICDetalContourDraft* seam =
        joined ? joined->FindMarkedContourWithRecord(ig.m_pJoinedSeamPoint, &j) : nullptr;
    if (seam == nullptr)
        notFound(ig.m_pJoinedSeamPoint);
    int m = -1;
    const CICDetalContourDraft* cut =
        joined->FindContourWithRecord(ig.m_pJoinedContourPoint, &m);
    // The last point of an open contour starts no line, so it can't supply one.
    if (cut == nullptr || m >= cut->GetLineCount())
        notFound(ig.m_pJoinedContourPoint);
    const int seamLines = seam->GetLineCount();
    if (seamLines == 0)
        notFound(ig.m_pJoinedSeamPoint);
    const bool before = type == 25 || type == 27;
    // Types 25 and 27 use the line that ends at the seam point, the others the one that starts
    // there. With j = 0 and 5 lines, the line before is (0 - 1 + 5) % 5 = 4.
    const int jl = before ? (j - 1 + seamLines) % seamLines : j;
    if (jl >= seamLines)
        notFound(ig.m_pJoinedSeamPoint);
    const int m2 = (m + 1) % cut->GetPointRecordCount();

    auto copy = CopyLine(cut->GetLine(m));
    const auto* contourPoint = static_cast<const CICGeomPoint*>(ig.m_pJoinedContourPoint->GetGeom());
    PointPtr pt1 = NewPoint(contourPoint->x, contourPoint->y);
    const CICGeomPoint* far = cut->GetPointGeom(m2);
    PointPtr pt2 = NewPoint(far ? far->x : 0.0, far ? far->y : 0.0);
    const auto* seamPoint = static_cast<const CICGeomPoint*>(ig.m_pJoinedSeamPoint->GetGeom());
    const double dx = P.x - seamPoint->x;
    const double dy = P.y - seamPoint->y;
    copy->Move(dx, dy);
    pt1->Move(dx, dy);
    pt2->Move(dx, dy);

    // Reference direction of this contour at P.
    double rx = 0, ry = 0;
    // Types 26 and 27 align with the start of line g, types 25 and 28 with the end of line c, both
    // in walking direction.
    if (type == 26 || type == 27) {
        Chord(ig.m_pLineCopy.get(), ig.m_dStartParam, &rx, &ry);
        if (DirectionProduct(ig.m_pLineCopy.get(), ig.m_dStartParam, ig.m_dEndParam) < 0)
            rx = -rx, ry = -ry;
    } else {
        Chord(ic.m_pLineCopy.get(), ic.m_dEndParam, &rx, &ry);
        if (DirectionProduct(ic.m_pLineCopy.get(), ic.m_dStartParam, ic.m_dEndParam) < 0)
            rx = -rx, ry = -ry;
    }
    const CICGeomLine* seamLine = seam->GetLine(jl);
    const double ts = before ? seam->GetLineEndParam(jl) : seam->GetLineStartParam(jl);
    double jx = 0, jy = 0;
    Chord(seamLine, ts, &jx, &jy);
    const double product = DirectionProduct(seamLine, seam->GetLineStartParam(jl), seam->GetLineEndParam(jl));
    // Types 25 and 26 take the joined seam in its walking direction. Types 27 and 28 take it
    // against that direction, so a line ending at the seam point can match one leaving P, and the
    // reverse.
    if ((type <= 26 && product < 0) || (type >= 27 && product > 0))
        jx = -jx, jy = -jy;
    const double angle = std::atan2(ry, rx) - std::atan2(jy, jx);
    copy->Rotate(angle, P.x, P.y);
    pt1->Rotate(angle, P.x, P.y);
    pt2->Rotate(angle, P.x, P.y);
    // Running the joined seam backwards puts its allowance on the other side. Mirroring about the
    // reference direction brings it back, and the swap restores the order from c to g.
    if (type >= 27) {
        CICGeomSegment axis;
        LineAlong(axis, P, rx, ry);
        copy->Mirror(&axis);
        pt1->Mirror(&axis);
        pt2->Mirror(&axis);
        std::swap(pt1, pt2);
    }
    ig.m_corners.push_back(std::move(pt1));
    ig.m_corners.push_back(std::move(pt2));
    ig.m_lines.insert(ig.m_lines.begin(), std::move(copy));
}
