/*
 * Keeps a 3D spline as four parallel node arrays (type, x, y, z) plus one coefficient table
 * derived from them, and evaluates, cuts, builds and draws the curve. Node edits touch only the
 * arrays, so the table is stale until Rebuild runs; Rebuild also sets the inherited start and end
 * parameters. GetPointAt reads the table, and projecting, walking and cutting build on it: a cut
 * projects its points, walks the old curve for guide nodes, then replaces the arrays and rebuilds.
 * Project, CutBetween and EmitGlVertices index nodes and table together, so they stop at the
 * smaller of the two counts.
 */
#include "geometry/geomsplain3d.h"

#include "geometry/geombounds.h"
#include "geometry/drawgl.h"
#include "geometry/geomline.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment3d.h"
#include "geometry/planarmath.h"
#include "geometry/transform3d.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomSplain3d, CICGeomLine3d, 1)

namespace {

// A node counts as hit by a point within this Manhattan distance.
constexpr double kNodeHitDistance = 0.01 * kSplainGuideDistance;
// Bounds the chords of one span against a curve step of 0.
constexpr int kMaxChordsPerSpan = 1000000;

} // namespace

void CICGeomSplain3d::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CICGeomLine3d::Serialize(ar);
        SerializeGeomVersion(ar);
        ar.WriteCount(m_types.size());
        for (eICGeomSplainPointType type : m_types)
            ar << int32_t(type);
        for (const std::vector<double>* values : {&m_x, &m_y, &m_z}) {
            ar.WriteCount(values->size());
            for (double v : *values)
                ar << v;
        }
        return;
    }
    // The arrays are read into locals and moved into the members only after each has passed its
    // length and finite checks, so a throw midway leaves the old nodes in place.
    LoadKeepingParams([&] {
        CICGeomLine3d::Serialize(ar);
        SerializeGeomVersion(ar);
        std::vector<eICGeomSplainPointType> types(ar.ReadCount(4));
        for (auto& type : types) {
            int32_t v = 0;
            ar >> v;
            type = eICGeomSplainPointType(v);
        }
        std::vector<double> coords[3];
        for (auto& values : coords) {
            values.resize(ar.ReadCount(8));
            for (double& v : values)
                ar >> v;
            if (values.size() != types.size())
                throw CInvalidArgException();
            RequireFinite(values);
        }
        m_types = std::move(types);
        m_x = std::move(coords[0]);
        m_y = std::move(coords[1]);
        m_z = std::move(coords[2]);
    });
    // The table is not in the archive, so it must be recomputed before the curve can be evaluated.
    // Removal may leave fewer nodes than were stored.
    Rebuild(1);
}

// The table is copied along with the nodes, so the copy can be evaluated without a Rebuild. If
// other is not a 3D spline, only the base class part is copied and the nodes here stay.
void CICGeomSplain3d::CopyFrom(const CICGeomObject* other)
{
    CICGeomLine3d::CopyFrom(other);
    const auto* s = dynamic_cast<const CICGeomSplain3d*>(other);
    if (!s || s == this)
        return;
    m_types = s->m_types;
    m_coef = s->m_coef;
    m_x = s->m_x;
    m_y = s->m_y;
    m_z = s->m_z;
}

void CICGeomSplain3d::Clear()
{
    ClearNodes();
}

void CICGeomSplain3d::ClearNodes()
{
    m_types.clear();
    m_coef.clear();
    m_x.clear();
    m_y.clear();
    m_z.clear();
}

void CICGeomSplain3d::CheckIndex(int i) const
{
    if (i < 0 || i >= GetNodeCount())
        throw CInvalidArgException();
}

void CICGeomSplain3d::AddNode(const CICGeomPoint3d& p, eICGeomSplainPointType type)
{
    InsertNode(GetNodeCount(), p.x, p.y, p.z, type);
}

// Inserts before node i; i must be in 0..node count, where the count itself appends. The index is
// not checked here. The four arrays must change together, because one index addresses the same
// node in all of them.
void CICGeomSplain3d::InsertNode(int i, double x, double y, double z, eICGeomSplainPointType type)
{
    m_types.insert(m_types.begin() + i, type);
    m_x.insert(m_x.begin() + i, x);
    m_y.insert(m_y.begin() + i, y);
    m_z.insert(m_z.begin() + i, z);
}

// Needs an existing index, which is not checked here. The table keeps its old size until the next
// Rebuild.
void CICGeomSplain3d::RemoveNode(int i)
{
    m_types.erase(m_types.begin() + i);
    m_x.erase(m_x.begin() + i);
    m_y.erase(m_y.begin() + i);
    m_z.erase(m_z.begin() + i);
}

int CICGeomSplain3d::GetNode(int i, CICGeomPoint3d* p, eICGeomSplainPointType* type, double* param) const
{
    CheckIndex(i);
    if (p) {
        p->x = m_x[i];
        p->y = m_y[i];
        p->z = m_z[i];
    }
    if (type)
        *type = m_types[i];
    // Written last: if the table does not cover node i yet, GetNodeParam throws after p and type
    // have already been filled.
    if (param)
        *param = GetNodeParam(i);
    return i;
}

// The parameter comes from the table, so a node appended since the last Rebuild can have a valid
// index and still throw here.
double CICGeomSplain3d::GetNodeParam(int i) const
{
    CheckIndex(i);
    if (i >= GetTableNodeCount())
        throw CInvalidArgException();
    return m_coef[i];
}

// With rebuild 0 the table still describes the old direction, and the caller has to call Rebuild
// before evaluating.
void CICGeomSplain3d::Reverse(int rebuild)
{
    std::reverse(m_types.begin(), m_types.end());
    std::reverse(m_x.begin(), m_x.end());
    std::reverse(m_y.begin(), m_y.end());
    std::reverse(m_z.begin(), m_z.end());
    if (rebuild)
        Rebuild(1);
}

// Recovers the node count from the table size, 13 * (n + 1). One node gives 26 entries and 26 / 13
// - 1 = 1; three nodes give 52 and 3. An empty table gives 0.
int CICGeomSplain3d::GetTableNodeCount() const
{
    return m_coef.size() >= 2 * kBlocks ? int(m_coef.size() / kBlocks) - 1 : 0;
}

void CICGeomSplain3d::Rebuild(int removeClose)
{
    if (m_x.size() != m_types.size() || m_y.size() != m_types.size() || m_z.size() != m_types.size())
        throw CInvalidArgException();
    if (removeClose)
        RemoveCloseNodes();
    const int n = GetNodeCount();
    // Without nodes the table is emptied, which makes GetPointAt throw; the start and end
    // parameters keep their previous values.
    if (n == 0) {
        m_coef.clear();
        return;
    }
    // Node 0 keeps the parameter 0 set here, and each later node adds its distance from the one
    // before. Nodes (0,0,0), (30,40,0) and (30,40,120) get 0, 50 and 170.
    m_coef.assign(size_t(kBlocks) * (n + 1), 0.0);
    for (int k = 1; k < n; ++k)
        m_coef[k] = m_coef[k - 1] + Distance3d(m_x[k - 1], m_y[k - 1], m_z[k - 1], m_x[k], m_y[k], m_z[k]);
    // The parameters must be complete first, because the sweep for each axis takes them as input.
    // The axes are solved separately over the same parameters.
    ComputeCoefficients(m_x, 0);
    ComputeCoefficients(m_y, 1);
    ComputeCoefficients(m_z, 2);
    SetStartParam(m_coef[0]);
    SetEndParam(m_coef[n - 1]);
}

void CICGeomSplain3d::ComputeCoefficients(const std::vector<double>& v, int axis)
{
    // B is the block length. Each axis owns one a, b, c and d block, found by adding the axis
    // number to the block number, so y's b block starts at (4 + 1) * B.
    const size_t B = size_t(GetNodeCount()) + 1;
    double* block = m_coef.data();
    CICGeomSplain::ComputeNaturalCubic(block, v.data(), GetNodeCount(), block + (kA + axis) * B,
                                       block + (kB + axis) * B, block + (kC + axis) * B, block + (kD + axis) * B);
}

// Walks once from the start. After a removal i stays put, so the node that moved into the gap is
// tested as well.
void CICGeomSplain3d::RemoveCloseNodes()
{
    auto distance = [this](int a, int b) { return Distance3d(m_x[a], m_y[a], m_z[a], m_x[b], m_y[b], m_z[b]); };
    int i = 0;
    while (i < GetNodeCount() - 1) {
        const int n = GetNodeCount();
        // Past the start the earlier node of a close pair goes, which lets the last node survive:
        // x = 0, 100, 105 becomes 0, 105. At the start the later one goes: 0, 5, 100 becomes 0,
        // 100.
        if (distance(i, i + 1) < kGeomNearDistance) {
            // The first node always survives.
            RemoveNode(i == 0 ? 1 : i);
        } else if (i < n - 2 && m_types[i] == SplainPointNode && m_types[i + 1] != SplainPointNode
                   && distance(i, i + 2) < kGeomNearDistance) {
            // An ordinary node followed by another kind, with the node after that close to the
            // first: the middle one goes. With distances 15 to the middle and 10 to the third, the
            // middle is dropped here and the next pass merges the remaining pair.
            RemoveNode(i + 1);
        } else {
            ++i;
        }
    }
}

// Finds the span holding t by binary search, then evaluates that span's cubic for each axis. The
// three outputs must not be null.
void CICGeomSplain3d::GetPointAt(double t, double* x, double* y, double* z) const
{
    // The table's own node count: a stale table still gives its own curve.
    const int n = GetTableNodeCount();
    if (n == 0)
        throw CInvalidArgException();
    const size_t B = size_t(n) + 1;
    const double* c = m_coef.data();
    double* out[3] = {x, y, z};
    if (n == 1) {
        // No span: the curve is the node itself.
        const double node[3] = {m_x.empty() ? 0 : m_x[0], m_y.empty() ? 0 : m_y[0], m_z.empty() ? 0 : m_z[0]};
        for (int axis = 0; axis < 3; ++axis)
            *out[axis] = node[axis];
        return;
    }
    // Spans are numbered 1..m, span i running from node i - 1 to node i. With parameters 0, 50,
    // 170, t = 20 falls in span 1 and t = 50 already in span 2.
    const int m = n - 1;
    // The smallest i in 1..m-1 with t < t_i, else m.
    const int i = int(std::upper_bound(c + 1, c + m, t) - c);
    // The cubic is written in the distance from the span's first node: t = 60 in the span starting
    // at 50 gives u = 10. Before the first node u is negative, which the straight branch below
    // uses.
    const double u = t - c[i - 1];
    const double tEnd = c[n - 1];
    for (int axis = 0; axis < 3; ++axis) {
        const double a = c[(kA + axis) * B + i], b = c[(kB + axis) * B + i];
        const double cc = c[(kC + axis) * B + i], d = c[(kD + axis) * B + i];
        if (t < 0) {
            *out[axis] = a + b * u;
        } else if (t > tEnd) {
            // Past the end the last cubic is evaluated at its full width h for the end point and
            // slope, and the rest is linear. With parameters 0, 50, 170 and t = 180, h is 120 and
            // the slope is applied over 10.
            const double h = c[m] - c[m - 1];
            const double value = a + h * (b + h * (cc + h * d));
            const double slope = b + 2 * cc * h + 3 * d * h * h;
            *out[axis] = value + slope * (t - tEnd);
        } else {
            *out[axis] = a + u * (b + u * (cc + u * d));
        }
    }
}

// Nodes are tried before sampling, so a point on a node gets that node's exact position and
// parameter instead of a nearby sample. The first node within reach wins. Either output may be
// null.
void CICGeomSplain3d::Project(const CICGeomPoint3d* p, CICGeomPoint3d* foot, double* t) const
{
    const int n = std::min(GetNodeCount(), GetTableNodeCount());
    if (n == 0) {
        if (foot)
            *foot = *p;
        return;
    }
    for (int k = 0; k < n; ++k) {
        if (ManhattanDistance3d(p->x, p->y, p->z, m_x[k], m_y[k], m_z[k]) < kNodeHitDistance) {
            if (foot)
                *foot = CICGeomPoint3d(m_x[k], m_y[k], m_z[k]);
            if (t)
                *t = m_coef[k];
            return;
        }
    }
    ProjectBySamples(p, m_coef[0], m_coef[n - 1], GetParamStep(), foot, t);
}

// Adds up chord lengths step by step until they reach |d|, then interpolates within the last
// chord. A negative d walks towards the start.
void CICGeomSplain3d::PointAtDistanceFrom(const CICGeomPoint3d* p, double d, CICGeomPoint3d* out) const
{
    CICGeomPoint3d foot = *p;
    // Project leaves t unwritten when there are no nodes, so it needs a value here.
    double t = 0;
    Project(p, &foot, &t);
    const int n = GetTableNodeCount();
    // One node (every chord 0) or a distance that is no finite number would
    // never be reached.
    if (n < 2 || !std::isfinite(d)) {
        *out = foot;
        return;
    }
    // A long walk takes longer steps, and no walk more than the most steps.
    double step = BoundedStep(0, d, GetParamStep());
    // The direction moves into the step, and the loop then compares against a positive distance.
    if (d < 0) {
        step = -step;
        d = -d;
    }
    const double t0 = m_coef[0], tn = m_coef[n - 1];
    CICGeomPoint3d a = foot, b = foot;
    double sum = 0, last = 0;
    for (int k = 0;; ++k) {
        // When the step limit is reached, the last point walked to is returned, although it lies
        // short of d.
        if (k == 2 * kMaxLineSamples) {
            *out = b;
            return;
        }
        t += step;
        GetPoint3d(t, &b);
        last = a.DistanceTo(b);
        sum += last;
        if (sum >= d)
            break;
        // Past the nodes every chord is the same: a zero one never ends.
        if (last == 0 && (t < t0 - GetParamStep() || t > tn + GetParamStep())) {
            *out = b;
            return;
        }
        a = b;
    }
    // A zero last chord gets here only when d is 0, since otherwise the sum would have reached d a
    // pass earlier. Interpolating would divide by zero.
    if (last <= 0) {
        *out = a;
        return;
    }
    // The share of the last chord still needed. For d = 25, with 24.8 before a last chord of 0.8,
    // r is 0.2 / 0.8 = 0.25.
    const double r = (d - (sum - last)) / last;
    *out = CICGeomPoint3d(a.x + r * (b.x - a.x), a.y + r * (b.y - a.y), a.z + r * (b.z - a.z));
}

// The new point comes from walking past the chosen end node, where the curve continues straight. A
// length of 0 picks the start. Without nodes newEnd is not written.
void CICGeomSplain3d::Extend(int, double length, CICGeomPoint3d* newEnd)
{
    const int n = GetNodeCount();
    if (n == 0)
        return;
    const int end = length > 0 ? n - 1 : 0;
    const CICGeomPoint3d node(m_x[end], m_y[end], m_z[end]);
    CICGeomPoint3d q;
    PointAtDistanceFrom(&node, length, &q);
    if (std::fabs(length) > kGeomNearDistance) {
        // A node put in front becomes parameter 0 on the rebuild, so the parameters of the
        // existing nodes shift and values held by callers no longer fit.
        InsertNode(length > 0 ? n : 0, q.x, q.y, q.z, SplainPointNode);
        Rebuild(1);
    }
    // The point is reported even when it was too near to become a node.
    if (newEnd)
        *newEnd = q;
}

void CICGeomSplain3d::GetStartPoint(CICGeomPoint3d* out) const
{
    if (!m_x.empty())
        *out = CICGeomPoint3d(m_x.front(), m_y.front(), m_z.front());
}

void CICGeomSplain3d::GetEndPoint(CICGeomPoint3d* out) const
{
    if (!m_x.empty())
        *out = CICGeomPoint3d(m_x.back(), m_y.back(), m_z.back());
}

double CICGeomSplain3d::DistanceToPoint(const CICGeomPoint3d* p) const
{
    return GetDistanceTo(p);
}

// Coordinates are compared one by one with the tolerance, node types exactly. The coefficient
// table is not compared.
int CICGeomSplain3d::IsEqual(const CObject* other) const
{
    if (!CICGeomLine3d::IsEqual(other))
        return 0;
    const auto* s = dynamic_cast<const CICGeomSplain3d*>(other);
    if (!s || s->GetNodeCount() != GetNodeCount())
        return 0;
    for (int k = 0; k < GetNodeCount(); ++k) {
        if (std::fabs(m_x[k] - s->m_x[k]) > kGeomEqualEps || std::fabs(m_y[k] - s->m_y[k]) > kGeomEqualEps
            || std::fabs(m_z[k] - s->m_z[k]) > kGeomEqualEps || m_types[k] != s->m_types[k])
            return 0;
    }
    return 1;
}

std::unique_ptr<CICGeomLine3d> CICGeomSplain3d::CreateChord(double t1, double t2) const
{
    auto chord = std::make_unique<CICGeomSplain3d>();
    chord->CopyFrom(this);
    CICGeomPoint3d a, b;
    // Both points are evaluated on this spline, so cutting the copy cannot disturb them. If t1
    // lies after t2, CutByPoints turns the copy round.
    GetPoint3d(t1, &a);
    GetPoint3d(t2, &b);
    chord->CutByPoints(&a, &b);
    return chord;
}

// Unlike CutByPoints, this sorts the two parameters and keeps the spline's direction. A cut that
// matches the present range leaves the nodes untouched.
void CICGeomSplain3d::CutByParams(double t1, double t2)
{
    if (GetTableNodeCount() == 0)
        return;
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    if (std::fabs(lo - m_dStart) < kGeomEqualEps && std::fabs(hi - m_dEnd) < kGeomEqualEps)
        return;
    CICGeomPoint3d pLo, pHi;
    GetPoint3d(lo, &pLo);
    GetPoint3d(hi, &pHi);
    CutBetween(lo, hi, pLo, pHi);
}

void CICGeomSplain3d::CutByPoints(const CICGeomPoint3d* a, const CICGeomPoint3d* b)
{
    if (GetTableNodeCount() == 0)
        return;
    CICGeomPoint3d fa, fb;
    double ta = 0, tb = 0;
    Project(a, &fa, &ta);
    Project(b, &fb, &tb);
    // On a spline with parameters 0..200, a at 150 and b at 50 come out at about 50 and 150 after
    // the reversal.
    if (ta > tb) {
        // The piece runs from a to b: measure both again on the reversed spline.
        Reverse(1);
        Project(a, &fa, &ta);
        Project(b, &fb, &tb);
    }
    // Projection is sampled, so the order is tested again. The points are swapped together with
    // their parameters, because CutBetween needs lo <= hi with matching end points.
    if (ta <= tb)
        CutBetween(ta, tb, fa, fb);
    else
        CutBetween(tb, ta, fb, fa);
}

void CICGeomSplain3d::CutBetween(double lo, double hi, const CICGeomPoint3d& pLo, const CICGeomPoint3d& pHi)
{
    if (GetNodeCount() == 0 || GetTableNodeCount() == 0)
        return;
    // A piece that already spans the whole range is left alone, so repeating such a cut adds no
    // further guide nodes.
    const double smaller = std::min(m_dStart, m_dEnd), larger = std::max(m_dStart, m_dEnd);
    if (std::fabs(lo - smaller) < kGeomSolverEps && std::fabs(hi - larger) < kGeomSolverEps)
        return;
    const int n = std::min(GetNodeCount(), GetTableNodeCount());
    auto near = [this](const CICGeomPoint3d& p, int k) {
        return Distance3d(p.x, p.y, p.z, m_x[k], m_y[k], m_z[k]) < kGeomNearDistance;
    };
    // Nodes s + 1 to o are kept: s = 1 and o = 3 keep nodes 2 and 3. If both stay at -1, no old
    // node is kept.
    int s = -1, o = -1;
    CICGeomSplain::FindCutNodes(
        m_coef.data(), m_types.data(), n, lo, hi, [&](int k) { return near(pLo, k); },
        [&](int k) { return near(pHi, k); }, &s, &o);
    CICGeomPoint3d guideLo, guideHi;
    // The guides are walked on the old curve, inwards from each cut point, so this has to happen
    // before the node arrays are replaced. They hold the piece close to the old direction at its
    // new ends.
    PointAtDistanceFrom(&pLo, kSplainGuideDistance, &guideLo);
    PointAtDistanceFrom(&pHi, -kSplainGuideDistance, &guideHi);
    CICGeomSplain3d piece;
    piece.AddNode(pLo, SplainPointNode);
    piece.AddNode(guideLo, SplainPointGuide);
    for (int k = s + 1; k <= o; ++k)
        piece.InsertNode(piece.GetNodeCount(), m_x[k], m_y[k], m_z[k], m_types[k]);
    piece.AddNode(guideHi, SplainPointGuide);
    piece.AddNode(pHi, SplainPointNode);
    m_types = std::move(piece.m_types);
    m_x = std::move(piece.m_x);
    m_y = std::move(piece.m_y);
    m_z = std::move(piece.m_z);
    Rebuild(1);
}

// A transform may shrink distances, so nodes that have come too close are merged in the rebuild.
void CICGeomSplain3d::Transform3d(const CICTransform3d* m)
{
    for (size_t i = 0; i < m_x.size(); ++i)
        m->TransformXYZ(m_x[i], m_y[i], m_z[i]);
    Rebuild(1);
}

void CICGeomSplain3d::Move(double dx, double dy, double dz)
{
    for (size_t i = 0; i < m_x.size(); ++i) {
        m_x[i] += dx;
        m_y[i] += dy;
        m_z[i] += dz;
    }
    // Distances are unchanged: no node may merge.
    Rebuild(0);
}

// Scales about the centre (cx, cy, cz), each axis by its own factor: with cx = 10 and kx = 0.5, x
// = 30 becomes 20. Shrinking can bring nodes close enough to merge.
void CICGeomSplain3d::Scale(double kx, double ky, double kz, double cx, double cy, double cz)
{
    for (size_t i = 0; i < m_x.size(); ++i) {
        m_x[i] = cx + (m_x[i] - cx) * kx;
        m_y[i] = cy + (m_y[i] - cy) * ky;
        m_z[i] = cz + (m_z[i] - cz) * kz;
    }
    Rebuild(1);
}

void CICGeomSplain3d::MakeFromLine(const CICGeomLine3d* line, double a, double b, int inner)
{
    if (const auto* spline = dynamic_cast<const CICGeomSplain3d*>(line)) {
        CICGeomPoint3d pa, pb;
        // The points are taken before any copying or cutting, because the line passed in may be
        // this spline itself.
        spline->GetPoint3d(a, &pa);
        spline->GetPoint3d(b, &pb);
        if (spline != this)
            CopyFrom(spline);
        CutByPoints(&pa, &pb);
        return;
    }
    if (const auto* laid = dynamic_cast<const CICGeomLine3dSurface*>(line)) {
        MakeFromLaidLine(laid, a, b);
        return;
    }
    const auto* segment = dynamic_cast<const CICGeomSegment3d*>(line);
    if (!segment)
        return;
    Clear();
    // The sign makes the first guide lie from a towards b even when b is the smaller parameter;
    // the second guide uses -g to lie back from b.
    const double g = b < a ? -kSplainGuideDistance : kSplainGuideDistance;
    const double length = segment->GetLength(a, b);
    // At least two pieces: a length of 90 rounds to 1 and is raised to 2, giving one inner node in
    // the middle. The count matters only when inner is set.
    const int k = std::max(2, std::min(RoundToInt(length / kSplainNodeSpacing), kMaxBuiltNodes));
    const double delta = (b - a) / k;
    CICGeomPoint3d pa, pb, guide;
    segment->GetPoint3d(a, &pa);
    segment->GetPoint3d(b, &pb);
    AddNode(pa, SplainPointNode);
    segment->PointAtDistanceFrom(&pa, g, &guide);
    AddNode(guide, SplainPointGuide);
    if (inner) {
        for (int j = 1; j < k; ++j) {
            CICGeomPoint3d q;
            segment->GetPoint3d(a + j * delta, &q);
            AddNode(q, SplainPointNode);
        }
    }
    segment->PointAtDistanceFrom(&pb, -g, &guide);
    AddNode(guide, SplainPointGuide);
    AddNode(pb, SplainPointNode);
    Rebuild(1);
}

void CICGeomSplain3d::MakeFromLaidLine(const CICGeomLine3dSurface* line, double a, double b)
{
    const CICGeomLine* source = line->GetSource();
    // Checked before Clear, so a laid line lacking its source or surface leaves this spline
    // unchanged.
    if (!source || !line->GetSurface())
        return;
    Clear();
    // Inner nodes over the source's whole range, whatever a and b are.
    const double start = source->GetStartParam();
    double end = source->GetEndParam();
    // A range that wraps past a full turn is unrolled: start 3π/2 and end π/2 become 3π/2 to 5π/2,
    // so the samples advance through half a turn.
    if (end <= start)
        end += 2 * M_PI;
    const int k = std::max(3, std::min(RoundToInt(source->GetLength(source->GetStartParam(), source->GetEndParam())
                                                  / kSplainNodeSpacing),
                                       kMaxBuiltNodes));
    const double delta = (end - start) / k;
    CICGeomPoint3d p;
    line->GetPoint3d(a, &p);
    AddNode(p, SplainPointNode);
    for (int j = 1; j < k; ++j) {
        line->GetPoint3d(start + j * delta, &p);
        AddNode(p, SplainPointNode);
    }
    line->GetPoint3d(b, &p);
    AddNode(p, SplainPointNode);
    Rebuild(1);
}

// Measures against straight window segments between projected nodes, not against the curve. The
// nearest point is chosen by Manhattan distance, and the result is then measured to that point by
// Distance2dPlain.
double CICGeomSplain3d::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                       CICDrawVector* dv) const
{
    const int n = GetNodeCount();
    if (n == 0)
        throw CInvalidArgException();
    std::vector<double> wx(size_t(n), 0.0), wy(size_t(n), 0.0);
    for (int k = 0; k < n; ++k) {
        double depth = 0;
        // One node that cannot be projected makes the whole spline a miss, since its segments
        // would have no window position.
        if (!ProjectToWindow(dv, m_x[k], m_y[k], m_z[k], &wx[k], &wy[k], &depth))
            return kPickMiss;
    }
    const double sx = screenPoint->x, sy = screenPoint->y;
    // A single node is its own candidate.
    double bestX = wx[0], bestY = wy[0];
    double best = ManhattanDistance2d(sx, sy, bestX, bestY);
    for (int k = 0; k + 1 < n; ++k) {
        double px = 0, py = 0;
        NearestOnWindowSegment(sx, sy, wx[k], wy[k], wx[k + 1], wy[k + 1], true, 1, &px, &py);
        const double d = ManhattanDistance2d(sx, sy, px, py);
        if (k == 0 || d < best) {
            best = d;
            bestX = px;
            bestY = py;
        }
    }
    if (nearest) {
        nearest->x = bestX;
        nearest->y = bestY;
    }
    return Distance2dPlain(sx, sy, bestX, bestY);
}

void CICGeomSplain3d::EmitGlVertices(CICDrawVector* dv)
{
    CICDrawGl* gl = GetDrawGl(dv);
    const int n = std::min(GetNodeCount(), GetTableNodeCount());
    if (!gl || n == 0)
        return;
    const double scale = dv->m_dScale;
    const double curveStep = dv->m_pParams ? dv->m_pParams->m_dCurveStep : 1.0;
    gl->GlBegin(CICDrawGl::GlLineStrip);
    gl->GlVertex(m_x[0], m_y[0], m_z[0]);
    for (int k = 0; k + 1 < n; ++k) {
        const double t0 = m_coef[k], t1 = m_coef[k + 1];
        // Adding 0.5 before the cast rounds to the nearest count. At scale 1 and curve step 1, a
        // span of 100 gives 20.5, so 20 chords; a span of 1 gives 0.7, which is raised to 1.
        const double chords = scale * (t1 - t0) * 0.2 / curveStep + 0.5;
        // No number (a curve step of 0) or an absurd count draws the most chords.
        const int u = !(chords < kMaxChordsPerSpan) ? kMaxChordsPerSpan : std::max(1, int(chords));
        // Each span starts at j = 0 and repeats the point the strip has already reached, which
        // adds only a zero-length piece.
        for (int j = 0; j <= u; ++j) {
            CICGeomPoint3d q;
            GetPoint3d(t0 + (t1 - t0) * j / u, &q);
            gl->GlVertex(q.x, q.y, q.z);
        }
    }
    gl->GlEnd();
    if (dv->GetKindCount() < 3 || !dv->IsKindDrawn(2))
        return;
    gl->SetGlPen(2, m_pColour);
    // Half the side of the mark, which is 0.4 of the object size: size 10 at scale 2 gives 4.
    const double r = dv->GetObjectSize(2) * 0.4 * 0.5 * scale;
    for (int k = 0; k + 1 < n; ++k)
        DrawGlWindowSquare(dv, m_x[k], m_y[k], m_z[k], r);
}
