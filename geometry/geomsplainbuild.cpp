// Building splines from other geometry and reshaping them as a whole.

#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/geombounds.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// Neighbours farther apart than this get guide nodes when added nodes are
// dropped.
constexpr double kGuideNeedDistance = 2 * kSplainGuideDistance;
// A guide node this near an ordinary neighbour belongs to it.
constexpr double kGuideBelongDistance = 1.1 * kSplainGuideDistance;

double DirectionAngle(double x1, double y1, double x2, double y2)
{
    return CICGeomSegment(x1, y1, x2, y2).GetAngle();
}

} // namespace

// Replaces the nodes with the stretch a..b of line. A spline source is copied and cut at the two
// points; a segment or an arc is sampled at even parameter steps, with a guide node just inside
// each end to fix the direction there. Any other kind of line returns early and leaves the nodes
// as they were.
void CICGeomSplain::MakeFromLine(const CICGeomLine* line, double a, double b, int inner)
{
    if (const auto* spline = dynamic_cast<const CICGeomSplain*>(line)) {
        CICGeomPoint pa, pb;
        spline->GetPoint(a, &pa);
        spline->GetPoint(b, &pb);
        CopyFrom(spline);
        CutByPoints(&pa, &pb);
        return;
    }
    const bool segment = dynamic_cast<const CICGeomSegment*>(line) != nullptr;
    if (!segment && !dynamic_cast<const CICGeomArch*>(line))
        return;
    // Signed distance from an end node to its guide node. A segment taken backwards (b < a) has a
    // negative range and step, so g must change sign too or the guides would fall outside the
    // stretch.
    double g = kSplainGuideDistance, range = b - a;
    int fewest = 2;
    if (segment) {
        if (b < a)
            g = -g;
    } else {
        // An arc runs counter-clockwise: an end at or before the start goes round.
        if (b <= a)
            range += 2 * kGeomPi;
        // An arc needs inner nodes to hold its roundness, so the caller's choice is overridden and
        // at least two are placed. Example for the range: a = 1.5 pi and b = 0.5 pi give -pi, then
        // +pi after the full turn is added.
        fewest = 3;
        inner = 1;
    }
    const double length = line->GetLength(a, b);
    const int k = std::max(fewest, std::min(RoundToInt(length / kSplainNodeSpacing), kMaxBuiltNodes));
    const double step = range / k;
    CICGeomPoint pa, pb, q;
    line->GetPoint(a, &pa);
    line->GetPoint(b, &pb);
    ClearNodes();
    // Two end nodes, two guides and k - 1 inner nodes make k + 3; without inner nodes there are
    // four.
    ReserveNodes(inner ? k + 3 : 4);
    AddNode(pa, SplainPointNode);
    line->PointAtDistanceFrom(&pa, g, &q);
    AddNode(q, SplainPointGuide);
    if (inner) {
        for (int j = 1; j < k; ++j) {
            line->GetPoint(a + j * step, &q);
            AddNode(q, SplainPointNode);
        }
    }
    line->PointAtDistanceFrom(&pb, -g, &q);
    AddNode(q, SplainPointGuide);
    AddNode(pb, SplainPointNode);
    Rebuild(1);
}

void CICGeomSplain::MakeEllipse(double a, double b, double t0, double t1, const CICGeomPoint* centre)
{
    // Checked before Clear and outside the try, so bad axes leave the present nodes alone and the
    // message gets no MakeEllipse heading.
    if (a < 0 || b < 0)
        throw CICException(QStringLiteral("%lf or %lf less of zero."), a, b);
    Clear();
    auto fail = [](const QString& message) {
        return CICException(QStringLiteral("Error in MakeEllipse\n%s"), message.left(1023));
    };
    try {
        auto point = [a, b](double t) { return CICGeomPoint(a * std::cos(t), b * std::sin(t)); };
        const double quarter = kGeomPi / 2;
        // No more turns and nodes than a line may have samples.
        int q = std::min(TruncToInt((t1 - t0) / quarter), kMaxBuiltNodes);
        // Less than a quarter turn still starts at t0.
        if (q < 1 && t1 > t0)
            q = 1;
        // Despite the name this is the length of about a quarter of the ellipse: for a = b = 10 it
        // is 100 pi / 20 = 15.7, a quarter of the circle's 62.8. Divided by the node spacing it
        // therefore gives m, the steps per quarter turn.
        const double perimeter = (kGeomPi * a * b + (a - b) * (a - b)) / (a + b);
        // Small quarters (and a + b = 0) get one node each, not an endless step.
        const int m = std::clamp(TruncToInt(perimeter / kSplainNodeSpacing), 1, std::max(1, kMaxBuiltNodes / std::max(q, 1)));
        const double delta = quarter / m;
        bool first = true;
        for (int i = 0; i < q; ++i) {
            double t = t0 + i * quarter;
            int k = m;
            // As q was cut down to whole quarters, what is left here is usually one to two
            // quarters. With m = 4 and 1.6 quarters left, 6.4 steps become k = 6: nodes go at
            // steps 0 to 5 and the end node at 6.4, so no node crowds the end. A range shorter
            // than one step still needs its start node, hence the minimum of 1.
            if (i == q - 1) {
                // The last quarter takes the rest of the range.
                k = std::min(TruncToInt((t1 - t) / delta), 2 * m + 1);
                if (i == 0)
                    k = std::max(k, 1);
            }
            for (int j = 0; j < k; ++j) {
                const CICGeomPoint p = point(t);
                AddNode(p, SplainPointNode);
                if (first) {
                    first = false;
                    // Adding a quarter turn to the angle gives the unit vector (-sin t, cos t), so
                    // the guide lies on the side of growing t; at t = 0 it is straight above the
                    // start node. The end guide below subtracts the quarter to point back into the
                    // curve.
                    AddNode(CICGeomPoint(p.x + kSplainGuideDistance * std::cos(t + quarter),
                                         p.y + kSplainGuideDistance * std::sin(t + quarter)),
                            SplainPointGuide);
                }
                t += delta;
            }
        }
        const CICGeomPoint end = point(t1);
        AddNode(CICGeomPoint(end.x + kSplainGuideDistance * std::cos(t1 - quarter),
                             end.y + kSplainGuideDistance * std::sin(t1 - quarter)),
                SplainPointGuide);
        AddNode(end, SplainPointNode);
        if (centre)
            Move(centre->x, centre->y);
        else
            Rebuild(1);
    } catch (const CException& e) {
        throw fail(e.GetErrorMessage());
    } catch (const std::bad_alloc&) {
        throw fail(CMemoryException().GetErrorMessage());
    }
}

// Builds the leg shortened by r, then an arc from it onto the line from the corner to p. r is the
// distance from the corner to both tangent points, not the radius: the two agree for a right-angle
// turn, while a 60 degree turn gives a radius of about 1.73 r.
void CICGeomSplain::MakeRoundedCorner(const CICGeomSegment* leg, const CICGeomPoint* p, double r)
{
    const CICGeomPoint corner(leg->x2, leg->y2);
    const CICGeomSegment second(corner.x, corner.y, p->x, p->y);
    const double a1 = leg->GetAngle();
    double a2 = second.GetAngle();
    const double side = leg->SideOfPoint(p);
    // Brings a2 to the side of a1 on which p lies, so that turn has the sign of the real bend
    // instead of going the long way round. Headings of 350 and 10 degrees with side <= 0 make a2
    // 370 and turn +20; 10 and 350 with side > 0 make a2 -10 and turn -20.
    if (side > 0 && a2 > a1)
        a2 -= 2 * kGeomPi;
    else if (side <= 0 && a2 < a1)
        a2 += 2 * kGeomPi;
    const double turn = a2 - a1;
    CICGeomPoint t1, t2, g2;
    leg->PointAtDistanceFrom(&corner, -r, &t1);
    second.PointAtDistanceFrom(&corner, r, &t2);
    // Just short of T2 on the second line, so the curve arrives there along that line.
    second.PointAtDistanceFrom(&corner, r - 1.1 * kGeomNearDistance, &g2);
    CICGeomSegment first;
    first.CopyFrom(leg);
    first.SetEndPoint(t1);
    first.RecalcLength();
    // This call clears the old nodes and ends with T1 as the last node, which is why the arc below
    // starts at i = 1. Without inner nodes, the guides on the leg keep it straight up to T1.
    MakeFromLine(&first, first.GetStartParam(), first.GetEndParam(), 0);
    CICGeomArch circle;
    circle.SetByTwoPointsAndTangent(t1, t2, a1);
    // T1 turned about the centre by i fifths of the turn.
    auto onArc = [&](int i) {
        CICGeomPoint q = t1;
        RotatePoint(i * turn / 5, circle.cx, circle.cy, q.x, q.y);
        return q;
    };
    for (int i = 1; i <= 4; ++i)
        AddNode(onArc(i), SplainPointAdded);
    // The guide has to come between the fourth arc node and the end node, since the curve runs
    // through the nodes in list order.
    AddNode(g2, SplainPointGuide);
    AddNode(onArc(5), SplainPointNode);
    Rebuild(1);
}

// Carries the spline onto the ends a and b by a move, a turn and an even scaling, which keeps its
// shape. The move must come first: the turn and the scaling are both about the first node, which
// then stays on a. With ends 4 apart and targets 6 apart the factor is 1.5.
void CICGeomSplain::FitToPoints(const CICGeomPoint& a, const CICGeomPoint& b)
{
    if (GeomDistance(&a, &b, 0, nullptr, nullptr) < kGeomEqualEps || GetNodeCount() == 0)
        return;
    Move(a.x - m_x.front(), a.y - m_y.front());
    const double sx = m_x.front(), sy = m_y.front();
    Rotate(DirectionAngle(sx, sy, b.x, b.y) - DirectionAngle(sx, sy, m_x.back(), m_y.back()), sx, sy);
    const double sb = Distance2d(sx, sy, b.x, b.y), se = Distance2d(sx, sy, m_x.back(), m_y.back());
    // Coinciding ends have no length to scale.
    if (sb >= kGeomEqualEps && se > 0)
        Scale(sb / se, sb / se, sx, sy);
}

// Shifts each node by d along the normal at that node and appends the result to the nodes out
// already has. The new lists are complete before target is touched, so the loop reads unchanged
// nodes.
void CICGeomSplain::MakeParallel(double d, CICGeomLine* out) const
{
    CICGeomSplain* target = OutputLineAs<CICGeomSplain>(out);
    const int n = GetNodeCount();
    // Every node is added once at most: the lists are made to size once.
    std::vector<double> moves(size_t(2) * size_t(n), 0.0);
    double* vx = moves.data();
    double* vy = moves.data() + n;
    std::vector<eICGeomSplainPointType> types;
    std::vector<double> xs, ys;
    types.reserve(size_t(n));
    xs.reserve(size_t(n));
    ys.reserve(size_t(n));
    auto add = [&](int i, double dx, double dy) {
        types.push_back(m_types[i]);
        xs.push_back(m_x[i] + dx);
        ys.push_back(m_y[i] + dy);
    };
    auto belongs = [&](int guide, int node) {
        return node >= 0 && node < n && m_types[node] == SplainPointNode
               && Distance2d(m_x[guide], m_y[guide], m_x[node], m_y[node]) < kGuideBelongDistance;
    };
    // A guide that comes before its end node waits here, because the displacement of that node is
    // not known yet. The next pass handles the node and adds the guide ahead of it, so the order
    // of the nodes is kept.
    int held = -1;
    for (int i = 0; i < n; ++i) {
        if (m_types[i] == SplainPointGuide) {
            // Guide nodes move with their end node, keeping its direction.
            if (belongs(i, i - 1)) {
                add(i, vx[i - 1], vy[i - 1]);
                continue;
            }
            if (belongs(i, i + 1)) {
                held = i;
                continue;
            }
        }
        const CICGeomPoint node(m_x[i], m_y[i]);
        CICGeomPoint moved;
        PointAlongNormal(node, d, &moved);
        vx[i] = moved.x - node.x;
        vy[i] = moved.y - node.y;
        if (held >= 0) {
            add(held, vx[i], vy[i]);
            held = -1;
        }
        add(i, vx[i], vy[i]);
    }
    if (target->m_types.empty() && target->m_x.empty() && target->m_y.empty()) {
        target->m_types = std::move(types);
        target->m_x = std::move(xs);
        target->m_y = std::move(ys);
    } else {
        target->m_types.insert(target->m_types.end(), types.begin(), types.end());
        target->m_x.insert(target->m_x.end(), xs.begin(), xs.end());
        target->m_y.insert(target->m_y.end(), ys.begin(), ys.end());
    }
    target->Rebuild(1);
}

// Unlike MakeParallel, this offsets the two end points alone, each by its own distance. The copy
// is cut where those points project onto it, and the piece is then fitted between them as a whole.
void CICGeomSplain::MakeOffsetCurve(double d1, double d2, CICGeomLine* out, double t1, double t2) const
{
    CICGeomSplain* target = OutputLineAs<CICGeomSplain>(out);
    CICGeomPoint a, b, a2, b2;
    GetPoint(t1, &a);
    GetPoint(t2, &b);
    PointAlongNormal(a, d1, &a2);
    PointAlongNormal(b, d2, &b2);
    target->CopyFrom(this);
    target->CutByPoints(&a2, &b2);
    target->FitToPoints(a2, b2);
}

void CICGeomSplain::TakeShapeOf(const CICGeomSplain* other)
{
    if (GetNodeCount() == 0 || other->GetNodeCount() == 0)
        return;
    // Both pairs of ends are read before AddNodesFrom changes the node lists; the mapping below
    // needs the old positions.
    const double e0x = m_x.front(), e0y = m_y.front(), e1x = m_x.back(), e1y = m_y.back();
    const double o0x = other->m_x.front(), o0y = other->m_y.front();
    const double o1x = other->m_x.back(), o1y = other->m_y.back();
    AddNodesFrom(other, 0, 0);
    const int n = GetNodeCount();
    // Inner nodes follow the shifts of the two ends: if the other's ends are (0,0) and (10,0) and
    // the own ones (0,0) and (10,2), the shifts handed over are (0,0) and (0,2). The ends are then
    // assigned directly, so rounding cannot move them.
    for (int i = 1; i < n - 1; ++i)
        TwoPointMap(o0x, o0y, e0x - o0x, e0y - o0y, o1x, o1y, e1x - o1x, e1y - o1y, m_x[i], m_y[i], &m_x[i],
                    &m_y[i]);
    m_x.front() = e0x;
    m_y.front() = e0y;
    m_x.back() = e1x;
    m_y.back() = e1y;
    Rebuild(1);
}

// Drags the nodes strictly between i0 and i1 so that the curve follows its nearest point, foot, to
// (x, y). The nodes i0 and i1 stay put, and neighbouring indices leave nothing to move.
void CICGeomSplain::DisplaceNodes(int i0, int i1, double x, double y)
{
    CheckIndex(i0);
    CheckIndex(i1);
    if (i1 < i0)
        std::swap(i0, i1);
    const CICGeomPoint target(x, y);
    CICGeomPoint foot;
    double t = 0;
    Project(&target, &foot, &t);
    for (int i = i0 + 1; i < i1; ++i) {
        // Each node is moved between a resting anchor and the moving foot, the anchor being the
        // end on its own side of the foot. Anchors lie outside the loop's range, so their
        // coordinates are still the old ones on every pass.
        const int anchor = GetNodeParam(i) < t ? i0 : i1;
        double dx = 0, dy = 0;
        TwoPointDisplacement(m_x[anchor], m_y[anchor], 0, 0, foot.x, foot.y, x - foot.x, y - foot.y, m_x[i], m_y[i],
                             &dx, &dy);
        m_x[i] += dx;
        m_y[i] += dy;
    }
    Rebuild(1);
}

// Drops the added nodes with indices from..to and puts guide nodes beside ordinary nodes where
// wide gaps remain. The guides are points of the source curve, so its direction at those nodes
// survives the loss of the added ones.
int CICGeomSplain::RebuildFromNodes(const CICGeomSplain* other, int from, int to)
{
    // other may be this spline: work from a copy.
    CICGeomSplain source;
    source.CopyFrom(other);
    m_pColour = other->m_pColour;
    Clear();
    const int n = source.GetNodeCount();
    if (n == 0) {
        Rebuild(1);
        return 0;
    }
    auto far = [](double x1, double y1, double x2, double y2) {
        return Distance2d(x1, y1, x2, y2) > kGuideNeedDistance;
    };
    for (int d = 0; d < n; ++d) {
        const eICGeomSplainPointType type = source.m_types[d];
        if (type == SplainPointAdded && from <= d && d <= to)
            continue;
        const CICGeomPoint node(source.m_x[d], source.m_y[d]);
        CICGeomPoint guide;
        const bool ordinary = type == SplainPointNode;
        // The gap is measured from the last node written, which may be the previous node's guide.
        // On a straight gap of 2.5 guide distances between neighbouring ordinary nodes, the first
        // gets a guide after it, 1.5 remain, and the second gets none before it.
        if (ordinary && d > from && !m_x.empty() && far(m_x.back(), m_y.back(), node.x, node.y)) {
            source.PointAtDistanceFrom(&node, -kSplainGuideDistance, &guide);
            AddNode(guide, SplainPointGuide);
        }
        AddNode(node, type);
        // This looks at the next node of the source, even if that one is about to be dropped, so a
        // close added node also prevents a guide here.
        if (ordinary && d < to && d + 1 < n && far(node.x, node.y, source.m_x[d + 1], source.m_y[d + 1])) {
            source.PointAtDistanceFrom(&node, kSplainGuideDistance, &guide);
            AddNode(guide, SplainPointGuide);
        }
    }
    Rebuild(1);
    // The last index of the new list, or 0 when to reaches past the source's nodes.
    return to < n ? GetNodeCount() - 1 : 0;
}
