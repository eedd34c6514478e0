#pragma once
// The smooth line: a planar interpolating natural cubic spline through an
// ordered list of nodes. Its parameter is the cumulative chord length
// between the nodes. The coefficients, Bezier control points and span boxes
// are derived from the nodes by Rebuild and never stored.

#include "geometry/geomline.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class CICGeomPoint;
class CICGeomSegment;

enum eICGeomSplainPointType : int32_t {
    SplainPointNode = 0,    // given by an operator, a pick, an end or a cut point
    SplainPointGuide = 1,   // placed the guide distance in from an end or cut point
    SplainPointAdded = 2,   // added automatically; removable as a group
};

// Fixed numbers of the spline code; a document's own settings never apply.
constexpr double kSplainGuideDistance = 15.0;   // guide node from its end
constexpr double kSplainParamStep = 1.0;        // sampling, lengths, projection
constexpr double kSplainNodeSpacing = 100.0;    // nodes of a spline built from a line
// Nodes closer than kGeomNearDistance (12.0) are merged.

// The bend profile over the ramp value w (0 at a stretch's end, 1 where the
// full deflection begins): a sine S-step for shapes above 1, otherwise two
// parabolas joined at w = shape (0 steep at the end, 1 flat there).
double BendProfile(double w, double shape);

class CICGeomSplain : public CICGeomLine
{
    KV_DECLARE_SERIAL(CICGeomSplain)
public:
    CICGeomSplain() = default;

    // Line level, version 1, then the node types, x and y as counted
    // arrays. Loading rebuilds with close-node removal; arrays of different
    // lengths throw CInvalidArgException and change nothing.
    void Serialize(CArchive& ar) override;

    // Colour, parameters and all arrays, derived data included.
    void CopyFrom(const CICGeomObject* other) override;
    int GetKindRank() const override { return 5; }
    // 2 when this spline's nodes (with their types) lie on a run of the
    // other's nodes within the tolerance, else 0.
    int Compare(const CICGeomObject* other, double tolerance) const override;
    // From the span boxes; fewer than two nodes leave the values alone.
    void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const override;

    // Node transforms: the curve follows by the rebuild (with close-node
    // removal; Rotate keeps all distances and rebuilds without it).
    void TransformByRotor(const CICTransformRotor* rotor) override;
    virtual void InverseTransformByRotor(const CICTransformRotor* rotor);
    std::unique_ptr<CICGeomObject> CreateMapped(CICDrawVector* dv) const override;
    void MapInPlace(CICDrawVector* dv) override;
    void Rotate(double angle, double cx, double cy) override;
    // Reflects in the axis's straight line, or through its first point when
    // its ends coincide.
    void Mirror(const CICGeomSegment* axis) override;
    void Move(double dx, double dy) override;
    void MovePolar(double angle, double distance) override;
    void Scale(double kx, double ky, double cx, double cy) override;

    // The curve carried by the affine map (x, y) -> (a x + b y + e,
    // c x + d y + f): nodes, cubics and Bezier points are mapped as they
    // stand and the node parameters kept, so the curve is exactly the map
    // of this one. Rebuilt through the mapped nodes it would be another
    // curve wherever the map changes the ratios of chord lengths. A spline
    // whose table is stale is rebuilt all the same.
    void TransformAffine(double a, double b, double c, double d, double e, double f);

    // Evenly spaced samples over the parameter range (the two nodes of a
    // two-node spline); 0 and nothing allocated below two nodes.
    int GetXYByStep(double step, double** xs, double** ys) const override;
    void Reverse(int rebuild) override;
    // A copy cut between the points at t1 and t2.
    std::unique_ptr<CICGeomLine> CreateChord(double t1, double t2) const override;
    // Same class, node count, types and nodes within 0.0001.
    int IsEqual(const CObject* other) const override;
    // Through p along the curve's normal at its projection; a positive
    // distance along it lies left of the direction of travel.
    void MakePerpendicular(const CICGeomPoint* p, CICGeomSegment* out) const override;
    // Walks from the projection of p in steps of the parameter step; the
    // ends continue straight, so long walks leave the curve on its tangent.
    void PointAtDistanceFrom(const CICGeomPoint* p, double d, CICGeomPoint* out) const override;
    // out: from p to the point of tangency, searched span by span from the
    // start (direction >= 0) or from the end (direction < 0).
    void MakeTangent(const CICGeomPoint* p, CICGeomSegment* out, int direction) const override;
    // out must be a spline (CInvalidArgException otherwise): the piece
    // between t1 and t2, moved, turned and scaled onto the points d1 and
    // d2 off the curve there.
    void MakeOffsetCurve(double d1, double d2, CICGeomLine* out, double t1, double t2) const override;
    // out must be a spline: the nodes offset along their normals are
    // appended to it; guide nodes keep their place beside their end node.
    void MakeParallel(double d, CICGeomLine* out) const override;
    // The piece between the cut points, with guide nodes beside them.
    void CutByPoints(const CICGeomPoint* a, const CICGeomPoint* b) override;
    void CutByParams(double t1, double t2) override;
    // Distance to the projection: a spline has no sides.
    double SideOfPoint(const CICGeomPoint* p) const override;
    void GetStartPoint(CICGeomPoint* out) const override;
    void GetEndPoint(CICGeomPoint* out) const override;
    // The point |length| past the end (length >= 0) or the start; it
    // becomes a node when farther than the near distance.
    void Extend(int makeUnbounded, double length, CICGeomPoint* newEnd) override;
    // Sum of the chords of unit parameter steps.
    double GetLength(double t1, double t2) const override;
    // A node within |dx| + |dy| < 0.015 itself, else the nearest unit-step
    // sample refined on the chord to its nearer neighbour.
    void Project(const CICGeomPoint* p, CICGeomPoint* foot, double* t) const override;
    double GetParamStep() const override { return kSplainParamStep; }
    // GetPointAt for a walk whose parameters never go down: span is the
    // span the walk's last point lay on (start it at 1), followed on rather
    // than searched for where the spline keeps no cells.
    // A box about the curve over the parameters t0 .. t1 where both lie
    // on one span (its ends included), a little wider than the points
    // GetPointAt gives there; span as WalkPointAt takes it. False where
    // they do not, or outside the nodes.
    bool GetRangeBox(double t0, double t1, int& span, double* x0, double* x1, double* y0, double* y1) const;
    void WalkPointAt(double t, int& span, double* x, double* y) const
    {
        if (m_cellEnd >= 0 || !m_bParamsRise)
            GetPointAt(t, x, y);
        else
            WalkSpans(t, span, x, y);
    }
    // Before the first and past the last node the line goes on straight
    // along the end tangents. A single node gives that node.
    // Inside the nodes the span's cubic at once, here where callers can
    // take it in (nothing derives from this class).
    void GetPointAt(double t, double* x, double* y) const final
    {
        if (t >= 0 && t <= m_cellEnd) {
            const SpanEval& k = m_spans[CellSpan(t)];
            const double u = t - k.t0;
            // x and y side by side in one register pair: the same products
            // and sums per lane, half the instructions.
            typedef double Pair __attribute__((vector_size(16)));
            Pair a, b, c, d;
            __builtin_memcpy(&a, &k.cubic.ax, sizeof a);
            __builtin_memcpy(&b, &k.cubic.bx, sizeof b);
            __builtin_memcpy(&c, &k.cubic.cx, sizeof c);
            __builtin_memcpy(&d, &k.cubic.dx, sizeof d);
            const Pair uu = {u, u};
            const Pair r = a + uu * (b + uu * (c + uu * d));
            *x = r[0];
            *y = r[1];
            return;
        }
        GetPointOutside(t, x, y);
    }

    // Tangency of the line from a to the curve at t, with the cubic of span
    // `span` (node span to span + 1): zero where the line touches.
    double TangencyFunction(int span, double t, const CICGeomPoint& a) const;
    // Walks the span in 100 steps from its start (direction 1) or end (-1)
    // and bisects the first sign change; residual = |F| at the result.
    void FindTangencyInSpan(int span, double* t, const CICGeomPoint& a, double* residual, int direction) const;

    // All seven arrays emptied.
    void Clear();
    // Nodes and coefficients emptied; Bezier points and boxes stay until
    // the next rebuild.
    void ClearNodes();
    // This spline becomes the source's nodes from..to (both included),
    // rebuilt with removal.
    void CopyNodeRange(const CICGeomSplain* source, int from, int to);
    // reversed: appends the source's nodes last to first; otherwise takes
    // over its nodes.
    void AddNodesFrom(const CICGeomSplain* source, int reversed, int rebuild);

    // Node access. An index outside the nodes throws CInvalidArgException.
    // The primitives without a rebuild flag leave the derived data stale:
    // rebuild before evaluating, measuring or drawing again.
    int GetNodeCount() const { return int(m_x.size()); }
    void AddNode(const CICGeomPoint& p, eICGeomSplainPointType type);
    // Room for count nodes, for a caller that adds many.
    void ReserveNodes(int count);
    // Before node i; i = node count appends.
    void InsertNode(int i, const CICGeomPoint& p, eICGeomSplainPointType type);
    void InsertNodeXY(int i, double x, double y, eICGeomSplainPointType type);
    void RemoveNodes(int i, int count, int rebuild);
    // Any output may be null; returns i.
    int GetNode(int i, CICGeomPoint* p, eICGeomSplainPointType* type, double* param) const;
    void GetNodeXY(int i, double* x, double* y) const;
    void SetNodeXY(int i, double x, double y);
    void MoveNode(int i, double x, double y, int rebuild);
    eICGeomSplainPointType GetNodeType(int i) const;
    // The node's parameter of the last rebuild.
    double GetNodeParam(int i) const;
    int GetBezierCount() const { return int(m_bez.size() / 2); }
    void GetBezierPoint(int i, double* x, double* y) const;
    // minimum x, maximum x, minimum y, maximum y per span.
    const std::vector<double>& GetSpanBoxes() const { return m_boxes; }
    // Node parameters and cubic coefficients in nine blocks of node count
    // + 1 entries.
    const std::vector<double>& GetCoefficients() const { return m_coef; }

    // Nearest nodes; the first wins ties; -1 without nodes.
    int FindNearestNode(double x, double y) const;      // node 0 and ordinary nodes
    int FindNearestNodeAll(double x, double y) const;
    int FindClosestNode(double x, double y) const;      // by |dx| + |dy|
    int FindNearestNodeToPoint(const CICGeomPoint& p) const;
    int FindClosestNodeToPoint(const CICGeomPoint& p) const;

    // Inserts the point at t as an ordinary node unless a node lies within
    // |dx| + |dy| < 12 of it.
    void InsertNodeAtParam(double t);
    // Replaces the nodes between i0 and i1 by (i1 - i0 - 1) + extra evenly
    // spaced points of the current curve; i1 follows.
    void InsertNodesBetween(int& i0, int& i1, int extra, int rebuild);
    // count added nodes on the cubic Bezier curve of the four points.
    void AddBezierNodes(int count, const CICGeomPoint* control);

    // This spline follows the line from a to b: a segment gives its ends
    // with guide nodes (and ordinary nodes 100 apart with inner), an arc
    // the same with inner nodes always, a spline its piece between the
    // points at a and b. Other kinds change nothing.
    void MakeFromLine(const CICGeomLine* line, double a, double b, int inner);
    // The arc of the ellipse (a cos t, b sin t) from t0 to t1, moved to the
    // centre when one is given. Negative half-axes and failures while
    // building throw CICException.
    void MakeEllipse(double a, double b, double t0, double t1, const CICGeomPoint* centre = nullptr);
    // Along the leg to r before its end, then round the corner towards p
    // to r along the second leg. The leg itself is not changed.
    void MakeRoundedCorner(const CICGeomSegment* leg, const CICGeomPoint* p, double r);
    // Moves, turns and scales the whole spline so that its ends lie on a
    // and b.
    void FitToPoints(const CICGeomPoint& a, const CICGeomPoint& b);
    // Takes the other's nodes and types, carried by the similarity that
    // puts its ends on this spline's ends.
    void TakeShapeOf(const CICGeomSplain* other);
    // Drags the nodes strictly between i0 and i1 so that the curve passes
    // through (x, y).
    void DisplaceNodes(int i0, int i1, double x, double y);
    // The other's nodes without its added nodes from..to, with guide nodes
    // beside ordinary nodes whose neighbours lie far off. Returns the index
    // of the new last node when to is below the other's node count, else 0.
    int RebuildFromNodes(const CICGeomSplain* other, int from, int to);

    // Pushes the stretch t1..t2 sideways, to the right of the direction of
    // travel for a > 0: from nothing at its ends to the full amount over
    // m1..m2, the rising and falling sides shaped by BendProfile. byLength:
    // a is the length the stretch gains (loses when negative), found by
    // bisection on the amount; 0 when that did not converge (error 5204
    // with failHard). insertNodes first puts nodes at t1, t2, m1 and m2.
    // weight is not used.
    int Bend(double a, double shapeStart, double shapeEnd, int byLength, double t1, double t2, double m1,
             double m2, double weight, int insertNodes, int failHard);
    // Bends every stretch between ordinary nodes until the length between
    // the first and the last node is within 0.5 of length; error 5204 when
    // that cannot be done (the last pass's shape stays).
    void SetLength(double length);

    // Bezier curves, chords spread evenly or by curvature, or chords per
    // span by the drawing scale, as the draw parameters ask; then the inner
    // nodes as small squares when spline nodes are shown.
    void DrawRange(QPainter* dc, CICDrawVector* dv, double t1, double t2) override;
    // The whole spline as one poly-Bezier with the pen selected now.
    void DrawRaw(QPainter* dc, CICDrawVector* dv) override;

    // Recomputes the derived data, after close-node removal when asked.
    void Rebuild(int removeClose);
    // Merges nodes closer than 12 to a neighbour; the first node stays.
    void RemoveCloseNodes();
    // Rows p[k]*x[k-1] - q[k]*x[k] + r[k]*x[k+1] = f[k], k = 1..N, arrays
    // indexed from 1; no pivoting.
    static void SolveTridiagonal(const double* p, const double* q, const double* r, const double* f, int N,
                                 double* x);
    // The nodes that a cut lo..hi keeps, s + 1 .. o, of n nodes at the
    // parameters params: s and o are the last nodes at or before lo and hi;
    // a node near a cut point (nearLo, nearHi) and a guide node beside it
    // give way to the new ones.
    static void FindCutNodes(const double* params, const eICGeomSplainPointType* types, int n, double lo,
                             double hi, const std::function<bool(int)>& nearLo,
                             const std::function<bool(int)>& nearHi, int* s, int* o);
    // The natural cubic of one coordinate through n values v at the node
    // parameters t: a, b, c, d of spans 1 .. n - 1 and c of entry n.
    static void ComputeNaturalCubic(const double* t, const double* v, int n, double* a, double* b, double* c,
                                    double* d);

protected:
    // Coefficient blocks: 0 node parameters, then a, b, c, d of x and y.
    enum CoefBlock { kParams = 0, kAx = 1, kAy = 2, kBx = 3, kBy = 4, kCx = 5, kCy = 6, kDx = 7, kDy = 8, kBlocks = 9 };

    // Coefficients of span i (1 .. m) of the table, in u = t - t_(i-1).
    struct SpanCubic
    {
        double ax, ay, bx, by, cx, cy, dx, dy;
    };
    SpanCubic GetSpanCubic(int i) const
    {
        const size_t B = m_coef.size() / kBlocks;
        const double* c = m_coef.data() + i;
        return {c[kAx * B], c[kAy * B], c[kBx * B], c[kBy * B], c[kCx * B], c[kCy * B], c[kDx * B], c[kDy * B]};
    }

    // Where a span's cubic ends h past its start and its tangent there:
    // past the last node the line goes on straight from the one along the
    // other.
    struct SpanEnd
    {
        double vx, vy, gx, gy;
    };
    static SpanEnd EndOfSpan(const SpanCubic& k, double h)
    {
        const auto [ax, ay, bx, by, cx, cy, dx, dy] = k;
        return {ax + bx * h + cx * h * h + dx * h * h * h, ay + by * h + cy * h * h + dy * h * h * h,
                bx + 2 * cx * h + 3 * dx * h * h, by + 2 * cy * h + 3 * dy * h * h};
    }

    // The span GetPointAt evaluates t on: the smallest i in 1..m-1 with
    // t < t_i, else m (n, at least 2, the table's node count).
    int SpanOf(double t, int n) const
    {
        const int m = n - 1;
        if (t >= 0 && t <= m_cellEnd && size_t(m) == m_spans.size())
            return int(CellSpan(t)) + 1;
        const double* c = m_coef.data();
        return int(std::upper_bound(c + 1, c + m, t) - c);
    }
    // GetPointAt once the span is known (n >= 2 table nodes): the cubic of
    // span i, or the straight continuation before 0 and past the last node.
    void PointOnSpan(int i, double t, double* x, double* y, int n) const
    {
        const double* c = m_coef.data();
        const double u = t - c[i - 1];
        const SpanCubic k = size_t(n - 1) == m_spans.size() ? m_spans[size_t(i - 1)].cubic : GetSpanCubic(i);
        const auto [ax, ay, bx, by, cx, cy, dx, dy] = k;
        if (t < 0) {
            *x = ax + bx * u;
            *y = ay + by * u;
            return;
        }
        const double tEnd = c[n - 1];
        if (t > tEnd) {
            const SpanEnd e = EndOfSpan(k, c[n - 1] - c[n - 2]);
            *x = e.vx + e.gx * (t - tEnd);
            *y = e.vy + e.gy * (t - tEnd);
            return;
        }
        *x = ax + u * (bx + u * (cx + u * dx));
        *y = ay + u * (by + u * (cy + u * dy));
    }
    // Project's search of the nearest unit-step sample (n >= 2 table
    // nodes, a finite range): the samples of spans that cannot come nearer
    // than the best so far are never evaluated; the result is the sample a
    // walk over every one of them finds. False (nothing found) for a curve
    // that is no finite number.
    bool FindNearestSample(double px, double py, double* bt, double* bx, double* by) const;

    // SpanOf's search over rising parameters (n >= 2 table nodes) from the
    // span of a walk's last point on: the parameters before it lie at or
    // before t. The span found is the walk's span after.
    int FollowSpan(double t, int& span, int n) const
    {
        const double* c = m_coef.data();
        const int m = n - 1;
        int i = span;
        if (i < 1 || i > m || !(c[i - 1] <= t))
            i = 1;
        while (i < m && !(t < c[i]))
            ++i;
        span = i;
        return i;
    }
    // WalkPointAt without cells over rising parameters.
    void WalkSpans(double t, int& span, double* x, double* y) const;
    // GetPointAt before the first node, past the last or without a span
    // table.
    void GetPointOutside(double t, double* x, double* y) const;
    void CheckIndex(int i) const;
    // The piece lo..hi (lo <= hi) whose end points are pLo and pHi.
    void CutBetween(double lo, double hi, const CICGeomPoint& pLo, const CICGeomPoint& pHi);
    // Every node through f, then a rebuild.
    template <class F>
    void MapNodes(F f, int removeClose)
    {
        for (size_t i = 0; i < m_x.size(); ++i)
            f(m_x[i], m_y[i]);
        Rebuild(removeClose);
    }
    // Blocks first, first + 2, first + 4, first + 6 (a, b, c, d) from the
    // values of one coordinate.
    void ComputeNaturalCoefficients(const std::vector<double>& v, int firstBlock);
    void ComputeBezierPoints();
    void ComputeSpanBoxes();
    // Node count the coefficient table was built for.
    int GetTableNodeCount() const { return m_coef.size() >= 2 * kBlocks ? int(m_coef.size() / kBlocks) - 1 : 0; }

    std::vector<eICGeomSplainPointType> m_types;
    std::vector<double> m_coef;
    std::vector<double> m_y;
    std::vector<double> m_x;
    std::vector<double> m_boxes;
    // x and y of each Bézier point in turn: one block.
    std::vector<double> m_bez;
    // Derived with the table, for evaluating: each span's cubic in one
    // place, and cells over 0..last node parameter, each narrower than half
    // the shortest span, so that a cell knows its span, and the one node
    // parameter that can follow inside it is that span's next. A cell is
    // only its span's number: a spline's cells are often a thousand, and
    // are written anew each time it is rebuilt.
    void ComputeSpanTable();
    void ClearSpanTable();
    struct SpanEval
    {
        double t0, t1;   // the span's parameters
        SpanCubic cubic;
    };
    // The span, from 0, of t in 0..m_cellEnd (cells present).
    size_t CellSpan(double t) const
    {
        const uint32_t span = m_cells[size_t(t * m_cellScale)];
        return span + size_t(t >= m_next[span]);
    }
    // Beyond it a spline with very short spans next to long ones looks its
    // span up by bisection instead.
    static constexpr double kMostCells = 1024;
    std::vector<SpanEval> m_spans;
    // Per cell the span, from 0, of the cell's left neighbour's start.
    std::vector<uint32_t> m_cells;
    // Per span the next span's start; infinite on the last span.
    std::vector<double> m_next;
    double m_cellScale = 0;
    // The last node's parameter with cells, else below every parameter.
    double m_cellEnd = -1;
    // With cells: the last span's end, where the straight line past the
    // last node starts. Walks along a line often step far past its ends.
    SpanEnd m_end {};
    // The table's node parameters never go down: a walk may follow them.
    bool m_bParamsRise = false;
};
