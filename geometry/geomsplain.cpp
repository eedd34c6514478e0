/*
 * Edits, rebuilds and evaluates a planar natural cubic spline. The nodes, held in three parallel
 * arrays of types, x and y, are the stored state; Rebuild derives chord-length parameters and
 * cubic coefficients from them in m_coef, then Bezier points, span boxes and a cell table that
 * finds a parameter's span without a search. With two or more table nodes, evaluation reads that
 * derived data and not the nodes, so an edit without a rebuild leaves the old curve in force. The
 * derived steps build on one another, so their order in Rebuild and TransformAffine matters.
 */
#include "geometry/geomsplain.h"

#include "geometry/geombounds.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomSplain, CICGeomLine, 1)

void CICGeomSplain::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CICGeomLine::Serialize(ar);
        SerializeGeomVersion(ar);
        ar.WriteCount(m_types.size());
        for (eICGeomSplainPointType type : m_types)
            ar << int32_t(type);
        ar.WriteCount(m_x.size());
        for (double v : m_x)
            ar << v;
        ar.WriteCount(m_y.size());
        for (double v : m_y)
            ar << v;
        return;
    }
    // Everything is read into locals and moved into the members after the length and finiteness
    // checks, so a throw in between leaves the node arrays as they were.
    LoadKeepingParams([&] {
        CICGeomLine::Serialize(ar);
        SerializeGeomVersion(ar);
        // The arguments 4 and 8 match the bytes that one element of each array takes in the
        // archive.
        std::vector<eICGeomSplainPointType> types(ar.ReadCount(4));
        for (auto& type : types) {
            int32_t v = 0;
            ar >> v;
            type = eICGeomSplainPointType(v);
        }
        std::vector<double> xs(ar.ReadCount(8));
        for (double& v : xs)
            ar >> v;
        std::vector<double> ys(ar.ReadCount(8));
        for (double& v : ys)
            ar >> v;
        if (xs.size() != types.size() || ys.size() != types.size())
            throw CInvalidArgException();
        RequireFinite(xs);
        RequireFinite(ys);
        m_types = std::move(types);
        m_x = std::move(xs);
        m_y = std::move(ys);
    });
    // The derived arrays are not in the archive, so they are computed here from the loaded nodes.
    // Nodes that lie too close are merged, so the node count may be lower than the one stored.
    Rebuild(1);
}

// The base part is copied for any kind of object; the spline arrays follow when other is a
// different spline. Derived data is copied as it stands instead of being rebuilt, so a stale table
// stays equally stale in the copy.
void CICGeomSplain::CopyFrom(const CICGeomObject* other)
{
    CICGeomLine::CopyFrom(other);
    const auto* s = dynamic_cast<const CICGeomSplain*>(other);
    if (!s || s == this)
        return;
    m_types = s->m_types;
    m_coef = s->m_coef;
    m_y = s->m_y;
    m_x = s->m_x;
    m_boxes = s->m_boxes;
    m_bez = s->m_bez;
    m_spans = s->m_spans;
    m_cells = s->m_cells;
    m_next = s->m_next;
    m_cellScale = s->m_cellScale;
    m_cellEnd = s->m_cellEnd;
    m_end = s->m_end;
    m_bParamsRise = s->m_bParamsRise;
}

void CICGeomSplain::TransformAffine(double a, double b, double c, double d, double e, double f)
{
    auto point = [&](double& x, double& y) {
        const double u = x, v = y;
        x = a * u + b * v + e;
        y = c * u + d * v + f;
    };
    for (size_t i = 0; i < m_x.size() && i < m_y.size(); ++i)
        point(m_x[i], m_y[i]);
    const int n = GetNodeCount();
    // The coefficients can be mapped in place when the table was built for the present node count.
    // Otherwise the curve is rebuilt through the mapped nodes, without merging, so that the node
    // count stays.
    if (n < 2 || GetTableNodeCount() != n || m_x.size() != m_y.size()) {
        Rebuild(0);
        return;
    }
    // Per span its start is a point, the higher coefficients are vectors;
    // the parameters stay.
    const size_t B = m_coef.size() / kBlocks;
    // Maps an x block and the y block right behind it as pairs, which relies on kAy, kBy, kCy and
    // kDy each following their x block. The offset e, f goes to points; a vector takes the linear
    // part alone.
    auto block = [&](int xBlock, bool isPoint, size_t from, size_t to) {
        double* xs = m_coef.data() + size_t(xBlock) * B;
        double* ys = xs + B;
        for (size_t i = from; i <= to; ++i) {
            const double u = xs[i], v = ys[i];
            xs[i] = a * u + b * v + (isPoint ? e : 0.0);
            ys[i] = c * u + d * v + (isPoint ? f : 0.0);
        }
    };
    // The a block has meaningful entries 1 to n - 1, one per span. The range leaves out the unused
    // zeros at 0 and n, which the offset would turn into other values.
    block(kAx, true, 1, size_t(n) - 1);
    block(kBx, false, 0, size_t(n));
    block(kCx, false, 0, size_t(n));
    block(kDx, false, 0, size_t(n));
    // There are three control points per span and one final point, two numbers each: 4 nodes give
    // 10 points and 20 numbers. Control points of a cubic may be mapped like points of the curve,
    // so no recomputation is needed.
    if (m_bez.size() == 2 * (3 * size_t(n - 1) + 1)) {
        for (size_t i = 0; i + 1 < m_bez.size(); i += 2)
            point(m_bez[i], m_bez[i + 1]);
    } else {
        ComputeBezierPoints();
    }
    // The span table still holds the unmapped cubics. It has to go before ComputeSpanBoxes, which
    // evaluates through GetPointAt and must read the mapped m_coef instead.
    ClearSpanTable();
    ComputeSpanBoxes();
    ComputeSpanTable();
}

// Looks for the span from the one of the walk's last point onwards, so a walk over many samples
// passes over the spans once instead of searching anew per sample. Fewer than two table nodes
// leave no span to follow, and GetPointAt handles that.
void CICGeomSplain::WalkSpans(double t, int& span, double* x, double* y) const
{
    const int n = GetTableNodeCount();
    if (n < 2) {
        GetPointAt(t, x, y);
        return;
    }
    PointOnSpan(FollowSpan(t, span, n), t, x, y, n);
}

// The three arrays are turned round together so that type, x and y of a node keep the same index.
// Without a rebuild the parameters and cubics still describe the old direction.
void CICGeomSplain::Reverse(int rebuild)
{
    std::reverse(m_types.begin(), m_types.end());
    std::reverse(m_x.begin(), m_x.end());
    std::reverse(m_y.begin(), m_y.end());
    if (rebuild)
        Rebuild(1);
}

// Without nodes the output is left unchanged, as in GetEndPoint.
void CICGeomSplain::GetStartPoint(CICGeomPoint* out) const
{
    if (m_x.empty())
        return;
    out->x = m_x.front();
    out->y = m_y.front();
}

void CICGeomSplain::GetEndPoint(CICGeomPoint* out) const
{
    if (m_x.empty())
        return;
    out->x = m_x.back();
    out->y = m_y.back();
}

void CICGeomSplain::GetPointOutside(double t, double* x, double* y) const
{
    // With cells the table is the one the nodes give: the first parameter
    // is 0 and the last m_cellEnd, so t names the first or the last span
    // without a search (PointOnSpan's continuations, term for term).
    if (m_cellEnd >= 0) {
        // m_end holds the end point and tangent computed with the table, so steps past the end
        // need no cubic. A NaN parameter fails this test and the next one and goes on to the
        // general path below.
        if (t > m_cellEnd) {
            *x = m_end.vx + m_end.gx * (t - m_cellEnd);
            *y = m_end.vy + m_end.gy * (t - m_cellEnd);
            return;
        }
        if (t < 0) {
            const SpanCubic& k = m_spans.front().cubic;
            const double u = t - m_coef[0];
            *x = k.ax + k.bx * u;
            *y = k.ay + k.by * u;
            return;
        }
    }
    // The table's own node count: a stale table still gives its own curve.
    const int n = GetTableNodeCount();
    // An empty table leaves the outputs unchanged, so a caller that may meet one sets them
    // beforehand.
    if (n == 0)
        return;
    if (n == 1) {
        // No span: the curve is the node itself.
        if (!m_x.empty()) {
            *x = m_x[0];
            *y = m_y[0];
        }
        return;
    }
    PointOnSpan(SpanOf(t, n), t, x, y, n);
}

void CICGeomSplain::Clear()
{
    m_types.clear();
    m_coef.clear();
    ClearSpanTable();
    m_y.clear();
    m_x.clear();
    m_boxes.clear();
    m_bez.clear();
}

void CICGeomSplain::ClearNodes()
{
    m_types.clear();
    m_x.clear();
    m_y.clear();
    m_coef.clear();
    ClearSpanTable();
}

// With m_cellEnd at -1 the range test in GetPointAt and SpanOf fails for every parameter, which
// keeps them from indexing the emptied cells. The cleared m_bParamsRise likewise sends WalkPointAt
// to GetPointAt.
void CICGeomSplain::ClearSpanTable()
{
    m_spans.clear();
    m_cells.clear();
    m_next.clear();
    m_cellScale = 0;
    m_cellEnd = -1;
    m_bParamsRise = false;
}

// Collects the cubics of the spans and, where the shortest span allows it, the cells that replace
// the search. Where it returns early without cells, the cubics and m_bParamsRise are already set,
// and lookups go by bisection or by following the walk.
void CICGeomSplain::ComputeSpanTable()
{
    ClearSpanTable();
    const int m = GetTableNodeCount() - 1;
    if (m < 1)
        return;
    const double* c = m_coef.data();
    double shortest = HUGE_VAL;
    bool rise = true;
    m_spans.reserve(size_t(m));
    for (int i = 1; i <= m; ++i) {
        m_spans.push_back({c[i - 1], c[i], GetSpanCubic(i)});
        shortest = std::min(shortest, c[i] - c[i - 1]);
        rise = rise && c[i] >= c[i - 1];
    }
    m_bParamsRise = rise;
    const double end = c[m];
    // Written as negations so that NaN is refused too. A span of length zero also rules out cells,
    // since no cell could be narrower than half of it.
    if (!(end > 0) || !std::isfinite(end) || !(shortest > 0))
        return;
    // Cell k holds the span of (k - 1) / scale: a parameter that rounds
    // into cell k lies at or after it and less than two cell widths past
    // it, so within that span or the next.
    const double cells = std::floor(2.02 * end / shortest) + 1;
    if (!(cells <= kMostCells))
        return;
    m_cellScale = cells / end;
    // One entry more than there are cells, because t equal to the end parameter scales to the
    // index cells itself.
    m_cells.resize(size_t(cells) + 1);
    // i is carried from cell to cell: the starting parameters rise, so one pass over the spans
    // fills the whole table.
    int i = 1;   // from 1 as the table counts
    for (size_t k = 0; k < m_cells.size(); ++k) {
        const double from = k == 0 ? 0 : double(k - 1) / m_cellScale;
        while (i < m && !(from < c[i]))
            ++i;
        m_cells[k] = uint32_t(i - 1);
    }
    // Infinity on the last span keeps CellSpan from stepping beyond it, even at the end parameter.
    m_next.resize(size_t(m));
    for (int span = 0; span < m; ++span)
        m_next[size_t(span)] = span + 1 < m ? c[span + 1] : HUGE_VAL;
    // Setting this switches the cell lookup on, so it comes after m_cells and m_next are filled.
    m_cellEnd = end;
    m_end = EndOfSpan(m_spans.back().cubic, c[m] - c[m - 1]);
}

// The bounds may come in either order and are clamped to the existing nodes: 5 and 2 copy nodes 2
// to 5. The colour is taken over as well.
void CICGeomSplain::CopyNodeRange(const CICGeomSplain* source, int from, int to)
{
    const int lo = std::min(from, to), hi = std::max(from, to);
    // Copies are taken before Clear so that the source may be this spline itself.
    const std::vector<eICGeomSplainPointType> types = source->m_types;
    const std::vector<double> xs = source->m_x, ys = source->m_y;
    m_pColour = source->m_pColour;
    Clear();
    for (int k = std::max(lo, 0); k <= hi && k < int(xs.size()); ++k) {
        m_types.push_back(types[k]);
        m_x.push_back(xs[k]);
        m_y.push_back(ys[k]);
    }
    Rebuild(1);
}

// Works on copies of the source arrays, because inserting a vector's own range into itself is not
// allowed when the source is this spline. With rebuild set, a node at the same place on both sides
// of the joint is merged into one.
void CICGeomSplain::AddNodesFrom(const CICGeomSplain* source, int reversed, int rebuild)
{
    const std::vector<eICGeomSplainPointType> types = source->m_types;
    const std::vector<double> xs = source->m_x, ys = source->m_y;
    if (reversed) {
        m_types.insert(m_types.end(), types.rbegin(), types.rend());
        m_x.insert(m_x.end(), xs.rbegin(), xs.rend());
        m_y.insert(m_y.end(), ys.rbegin(), ys.rend());
    } else {
        m_types = types;
        m_x = xs;
        m_y = ys;
    }
    if (rebuild)
        Rebuild(1);
}

void CICGeomSplain::CheckIndex(int i) const
{
    if (i < 0 || i >= GetNodeCount())
        throw CInvalidArgException();
}

// A negative count is taken as zero, as the cast to size_t would otherwise make it huge.
void CICGeomSplain::ReserveNodes(int count)
{
    const size_t n = size_t(std::max(count, 0));
    m_types.reserve(n);
    m_x.reserve(n);
    m_y.reserve(n);
}

void CICGeomSplain::AddNode(const CICGeomPoint& p, eICGeomSplainPointType type)
{
    m_types.push_back(type);
    m_x.push_back(p.x);
    m_y.push_back(p.y);
}

void CICGeomSplain::InsertNode(int i, const CICGeomPoint& p, eICGeomSplainPointType type)
{
    InsertNodeXY(i, p.x, p.y, type);
}

void CICGeomSplain::InsertNodeXY(int i, double x, double y, eICGeomSplainPointType type)
{
    // i equal to the node count is allowed and appends.
    if (i < 0 || i > GetNodeCount())
        throw CInvalidArgException();
    m_types.insert(m_types.begin() + i, type);
    m_x.insert(m_x.begin() + i, x);
    m_y.insert(m_y.begin() + i, y);
}

void CICGeomSplain::RemoveNodes(int i, int count, int rebuild)
{
    // The count is subtracted from the node count instead of added to i, so a large count cannot
    // overflow. With 5 nodes, i = 3 and count = 3 give 3 > 2 and throw; removing nothing at i = 5
    // is accepted.
    if (i < 0 || count < 0 || i > GetNodeCount() - count || (count > 0 && i >= GetNodeCount()))
        throw CInvalidArgException();
    m_types.erase(m_types.begin() + i, m_types.begin() + i + count);
    m_x.erase(m_x.begin() + i, m_x.begin() + i + count);
    m_y.erase(m_y.begin() + i, m_y.begin() + i + count);
    if (rebuild)
        Rebuild(1);
}

int CICGeomSplain::GetNode(int i, CICGeomPoint* p, eICGeomSplainPointType* type, double* param) const
{
    CheckIndex(i);
    if (p) {
        p->x = m_x[i];
        p->y = m_y[i];
    }
    if (type)
        *type = m_types[i];
    if (param)
        *param = GetNodeParam(i);
    return i;
}

void CICGeomSplain::GetNodeXY(int i, double* x, double* y) const
{
    CheckIndex(i);
    *x = m_x[i];
    *y = m_y[i];
}

void CICGeomSplain::SetNodeXY(int i, double x, double y)
{
    CheckIndex(i);
    m_x[i] = x;
    m_y[i] = y;
}

void CICGeomSplain::MoveNode(int i, double x, double y, int rebuild)
{
    SetNodeXY(i, x, y);
    if (rebuild)
        Rebuild(1);
}

eICGeomSplainPointType CICGeomSplain::GetNodeType(int i) const
{
    CheckIndex(i);
    return m_types[i];
}

double CICGeomSplain::GetNodeParam(int i) const
{
    CheckIndex(i);
    // The first block of m_coef holds the parameters, so a node index addresses it directly. Nodes
    // added beyond the last rebuilt table report 0.
    return i < GetTableNodeCount() ? m_coef[i] : 0;
}

void CICGeomSplain::GetBezierPoint(int i, double* x, double* y) const
{
    if (i < 0 || i >= GetBezierCount())
        throw CInvalidArgException();
    *x = m_bez[2 * size_t(i)];
    *y = m_bez[2 * size_t(i) + 1];
}

namespace {

// The first candidate node at the strictly smallest distance; -1 for none.
template <class Distance, class Candidate>
int FindBest(int count, Distance distance, Candidate candidate)
{
    int best = -1;
    double bestDistance = 0;
    for (int k = 0; k < count; ++k) {
        if (!candidate(k))
            continue;
        const double d = distance(k);
        if (best < 0 || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// Node 0 counts whatever its type, so a spline with nodes yields an index even when it holds no
// ordinary node.
int CICGeomSplain::FindNearestNode(double x, double y) const
{
    return FindBest(
        GetNodeCount(), [&](int k) { return Distance2d(x, y, m_x[k], m_y[k]); },
        [&](int k) { return k == 0 || m_types[k] == SplainPointNode; });
}

int CICGeomSplain::FindNearestNodeAll(double x, double y) const
{
    return FindBest(
        GetNodeCount(), [&](int k) { return Distance2d(x, y, m_x[k], m_y[k]); }, [](int) { return true; });
}

int CICGeomSplain::FindClosestNode(double x, double y) const
{
    return FindBest(
        GetNodeCount(), [&](int k) { return ManhattanDistance2d(x, y, m_x[k], m_y[k]); },
        [](int) { return true; });
}

int CICGeomSplain::FindNearestNodeToPoint(const CICGeomPoint& p) const
{
    return FindNearestNodeAll(p.x, p.y);
}

int CICGeomSplain::FindClosestNodeToPoint(const CICGeomPoint& p) const
{
    return FindClosestNode(p.x, p.y);
}

// Evaluates the current table to get the point, then rebuilds through it; the new node changes the
// chord lengths, so later nodes may get other parameters.
void CICGeomSplain::InsertNodeAtParam(double t)
{
    if (GetNodeCount() == 0)
        return;
    double x = 0, y = 0;
    GetPointAt(t, &x, &y);
    const int closest = FindClosestNode(x, y);
    if (ManhattanDistance2d(x, y, m_x[closest], m_y[closest]) < kGeomNearDistance)
        return;
    int at = GetNodeCount();
    // The new node goes before the first node whose parameter exceeds t. With parameters 0, 100,
    // 250, t = 120 gives index 2, t = -5 gives 0, and t past 250 appends.
    for (int k = 0; k < GetNodeCount(); ++k) {
        if (GetNodeParam(k) > t) {
            at = k;
            break;
        }
    }
    InsertNodeXY(at, x, y, SplainPointNode);
    Rebuild(1);
}

// Samples the last rebuilt curve at even parameter steps and puts the samples in place of the
// inner nodes. The table must fit the nodes on entry; extra = 0 returns at once, without respacing
// them.
void CICGeomSplain::InsertNodesBetween(int& i0, int& i1, int extra, int rebuild)
{
    if (extra == 0 || i0 == i1)
        return;
    CheckIndex(i0);
    CheckIndex(i1);
    // For i0 = 2, i1 = 5 and extra = 1, the two inner nodes give way to three, at quarters of the
    // parameter range, and i1 becomes 6. A negative extra thins the nodes out, down to none.
    const int k = std::max(0, (i1 - i0 - 1) + extra);
    const double t0 = GetNodeParam(i0), t1 = GetNodeParam(i1);
    std::vector<double> xs(k), ys(k);
    for (int j = 1; j <= k; ++j)
        GetPointAt(t0 + j * (t1 - t0) / (k + 1), &xs[j - 1], &ys[j - 1]);
    if (i1 > i0 + 1)
        RemoveNodes(i0 + 1, i1 - i0 - 1, 0);
    for (int j = 0; j < k; ++j)
        InsertNodeXY(i0 + 1 + j, xs[j], ys[j], SplainPointNode);
    i1 = i0 + k + 1;
    if (rebuild)
        Rebuild(1);
}

// Appends inner points of the curve, without its two ends, which the caller adds if wanted. A
// count of 3 uses s = 0.25, 0.5 and 0.75; at 0.5 the weights are 0.125, 0.375, 0.375, 0.125. No
// rebuild follows.
void CICGeomSplain::AddBezierNodes(int count, const CICGeomPoint* control)
{
    for (int j = 1; j <= count; ++j) {
        const double s = double(j) / (count + 1);
        const double r = 1 - s;
        const double w0 = r * r * r, w1 = 3 * s * r * r, w2 = 3 * s * s * r, w3 = s * s * s;
        AddNode(CICGeomPoint(w0 * control[0].x + w1 * control[1].x + w2 * control[2].x + w3 * control[3].x,
                             w0 * control[0].y + w1 * control[1].y + w2 * control[2].y + w3 * control[3].y),
                SplainPointAdded);
    }
}

// Throws before any change when the three node arrays differ in length. Without nodes it returns
// before touching the derived data.
void CICGeomSplain::Rebuild(int removeClose)
{
    if (m_x.size() != m_types.size() || m_y.size() != m_types.size())
        throw CInvalidArgException();
    if (removeClose)
        RemoveCloseNodes();
    const int n = GetNodeCount();
    if (n == 0)
        return;
    // The boxes below are found through GetPointAt, which would use the cubics of the old span
    // table if it were still there.
    ClearSpanTable();
    // Blocks have n + 1 entries because the spans count from 1 and the c block also fills entry n.
    // With 3 nodes the table has 36 numbers and the a block of x starts at 4.
    m_coef.assign(size_t(kBlocks) * (n + 1), 0.0);
    // The parameters come first, as both coordinate solves divide by their differences. Nodes (0,
    // 0), (30, 40), (30, 100) get 0, 50 and 110.
    for (int k = 1; k < n; ++k)
        m_coef[k] = m_coef[k - 1] + Distance2d(m_x[k - 1], m_y[k - 1], m_x[k], m_y[k]);
    ComputeNaturalCoefficients(m_x, kAx);
    ComputeNaturalCoefficients(m_y, kAy);
    SetStartParam(m_coef[0]);
    SetEndParam(m_coef[n - 1]);
    ComputeBezierPoints();
    ComputeSpanBoxes();
    ComputeSpanTable();
}

// Passes once over the nodes and stays at the same index after a removal, so the node that moves
// up is tested too.
void CICGeomSplain::RemoveCloseNodes()
{
    auto distance = [this](int a, int b) { return Distance2d(m_x[a], m_y[a], m_x[b], m_y[b]); };
    auto remove = [this](int at, int count) {
        m_types.erase(m_types.begin() + at, m_types.begin() + at + count);
        m_x.erase(m_x.begin() + at, m_x.begin() + at + count);
        m_y.erase(m_y.begin() + at, m_y.begin() + at + count);
    };
    int i = 0;
    while (i < GetNodeCount() - 1) {
        const int n = GetNodeCount();
        // Past the start the earlier node of a close pair goes, which keeps the last node in
        // place: x = 0, 100, 105 becomes 0, 105. At the start the second one goes: 0, 5, 100
        // becomes 0, 100.
        if (distance(i, i + 1) < kGeomNearDistance) {
            // The first node always survives.
            remove(i == 0 ? 1 : i, 1);
        } else if (i < n - 2 && m_types[i] == SplainPointNode && m_types[i + 1] != SplainPointNode
                   && distance(i, i + 2) < kGeomNearDistance) {
            // Drops the guide or added node that separates two close nodes. They are then
            // neighbours, and the next turn of the loop merges them; the branch below does the
            // same for two nodes in between.
            remove(i + 1, 1);
        } else if (i < n - 3 && m_types[i] == SplainPointNode && m_types[i + 1] != SplainPointNode
                   && m_types[i + 2] != SplainPointNode && distance(i, i + 3) < kGeomNearDistance) {
            remove(i + 1, 2);
        } else {
            ++i;
        }
    }
}

namespace {

// The sweep with its two work arrays (N + 3 zeros each) given.
void SolveTridiagonalIn(const double* p, const double* q, const double* r, const double* f, int N, double* x,
                        double* alpha, double* beta)
{
    // Forward elimination writes x[k] as alpha[k + 1] * x[k + 1] + beta[k + 1]; the loop below it
    // substitutes backwards. alpha[1] and beta[1] must be zero on entry, and D must not become
    // zero, since rows are not exchanged.
    for (int k = 1; k <= N; ++k) {
        const double D = q[k] - p[k] * alpha[k];
        alpha[k + 1] = r[k] / D;
        beta[k + 1] = (p[k] * beta[k] - f[k]) / D;
    }
    // The last row is taken to have no right neighbour, so r[N] has to be zero.
    x[N] = beta[N + 1];
    for (int k = N - 1; k >= 1; --k)
        x[k] = alpha[k + 1] * x[k + 1] + beta[k + 1];
}

} // namespace

void CICGeomSplain::SolveTridiagonal(const double* p, const double* q, const double* r, const double* f, int N,
                                     double* x)
{
    std::vector<double> work(2 * (size_t(N) + 3), 0.0);
    SolveTridiagonalIn(p, q, r, f, N, x, work.data(), work.data() + size_t(N) + 3);
}

// firstBlock is kAx or kAy. The b, c and d blocks of the same coordinate follow two blocks apart,
// because x and y blocks alternate.
void CICGeomSplain::ComputeNaturalCoefficients(const std::vector<double>& v, int firstBlock)
{
    const int n = GetNodeCount();
    const size_t B = size_t(n) + 1;
    double* block = m_coef.data();
    ComputeNaturalCubic(block, v.data(), n, block + size_t(firstBlock) * B, block + size_t(firstBlock + 2) * B,
                        block + size_t(firstBlock + 4) * B, block + size_t(firstBlock + 6) * B);
}

// Solves for the c coefficients, half the second derivative at each node, and derives b and d from
// them. Neighbouring parameters must differ, as their differences are divisors. For t = 0, 1, 2
// and v = 0, 1, 0 the solve gives c = -1.5 at the middle node; span 1 then gets b = 1.5 and d =
// -0.5, which reaches 1 at u = 1.
void CICGeomSplain::ComputeNaturalCubic(const double* t, const double* v, int n, double* a, double* b, double* c,
                                        double* d)
{
    const int m = n - 1;
    if (m < 1)
        return;
    const int N = m + 1;
    // Every spline is rebuilt through here, often by the thousand: the work
    // arrays share one buffer of the thread, zeroed for each solve.
    const size_t L = size_t(N) + 3;
    thread_local std::vector<double> work;
    // Eight arrays: the six named below and the two that the solver uses behind s. The zeroing
    // also supplies the end rows' p, r and f and the solver's starting values.
    work.assign(8 * L, 0.0);
    double* h = work.data();
    double* p = h + L;
    double* q = p + L;
    double* r = q + L;
    double* f = r + L;
    double* s = f + L;
    for (int k = 1; k <= m; ++k)
        h[k] = t[k] - t[k - 1];
    // Natural ends: s_1 = s_(m+1) = 0.
    q[1] = -1;
    q[N] = -1;
    // Row j makes the slopes of the two spans meeting at node j - 1 agree. The diagonal is
    // negative because the solver subtracts q[k] * x[k].
    for (int j = 2; j <= m; ++j) {
        p[j] = h[j - 1];
        q[j] = -2 * (h[j - 1] + h[j]);
        r[j] = h[j];
        f[j] = 3 * ((v[j] - v[j - 1]) / h[j] - (v[j - 1] - v[j - 2]) / h[j - 1]);
    }
    SolveTridiagonalIn(p, q, r, f, N, s, s + L, s + 2 * L);
    for (int j = 1; j <= m; ++j) {
        a[j] = v[j - 1];
        c[j] = s[j];
        d[j] = (s[j + 1] - s[j]) / (3 * h[j]);
        b[j] = (v[j] - v[j - 1]) / h[j] - h[j] * (2 * s[j] + s[j + 1]) / 3;
    }
    c[m + 1] = s[m + 1];
    // A very long spline leaves no large buffer behind.
    if (work.capacity() > 65536) {
        work.clear();
        work.shrink_to_fit();
    }
}

// Converts the cubics to Bezier form, three points per span, the fourth being the next span's
// start. With a = 0, b = 1.5, c = 0 and h = 1 the points are 0, 0.5 and 1. Needs at least one
// node.
void CICGeomSplain::ComputeBezierPoints()
{
    const int n = GetNodeCount();
    const int m = n - 1;
    const double* co = m_coef.data();
    m_bez.clear();
    m_bez.resize(2 * (size_t(3) * m + 1));
    double* bez = m_bez.data();
    for (int i = 1; i <= m; ++i) {
        const double h = co[i] - co[i - 1];
        const size_t j = 2 * size_t(3 * (i - 1));
        const auto [ax, ay, bx, by, cx, cy, dx, dy] = GetSpanCubic(i);
        bez[j] = ax;
        bez[j + 1] = ay;
        bez[j + 2] = ax + bx * h / 3;
        bez[j + 3] = ay + by * h / 3;
        bez[j + 4] = ax + 2 * bx * h / 3 + cx * h * h / 3;
        bez[j + 5] = ay + 2 * by * h / 3 + cy * h * h / 3;
    }
    // No span follows to supply the last end point, so the node itself is used.
    bez[2 * size_t(3 * m)] = m_x[n - 1];
    bez[2 * size_t(3 * m) + 1] = m_y[n - 1];
}

void CICGeomSplain::ComputeSpanBoxes()
{
    const int n = GetNodeCount();
    const int m = n - 1;
    const int B = n + 1;
    m_boxes.assign(size_t(4) * std::max(m, 0), 0.0);
    for (int i = 1; i <= m; ++i) {
        double minX = std::min(m_x[i - 1], m_x[i]), maxX = std::max(m_x[i - 1], m_x[i]);
        double minY = std::min(m_y[i - 1], m_y[i]), maxY = std::max(m_y[i - 1], m_y[i]);
        // A single span has c = d = 0 under the natural end conditions and is straight, so the box
        // of its two nodes is already exact.
        if (m > 1) {
            const double t0 = m_coef[i - 1];
            const double h = m_coef[i] - t0;
            for (int axis = 0; axis < 2; ++axis) {
                const double b = m_coef[(kBx + axis) * B + i];
                const double c = m_coef[(kCx + axis) * B + i];
                const double d = m_coef[(kDx + axis) * B + i];
                double roots[2] = {0, 0};
                // The extremes inside a span lie where the derivative b + 2cu + 3du² is zero. With
                // b = 9, c = -6, d = 1 and h = 2 the roots are 1 and 3: 3 lies beyond the span,
                // while u = 1 reaches a + 4, above the a + 2 at the span's end.
                const int count = SolveQuadratic(kGeomSolverEps, 3 * d, 2 * c, b, roots);
                for (int k = 0; k < count; ++k) {
                    if (roots[k] < 0 || roots[k] > h)
                        continue;
                    double x = 0, y = 0;
                    // Roots count from the span's start, so t0 is added to get a curve parameter.
                    // The point lies on the curve, so widening the box in both coordinates is
                    // right whichever axis gave the root.
                    GetPointAt(t0 + roots[k], &x, &y);
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        double* box = m_boxes.data() + 4 * (i - 1);
        box[0] = minX;
        box[1] = maxX;
        box[2] = minY;
        box[3] = maxY;
    }
}
