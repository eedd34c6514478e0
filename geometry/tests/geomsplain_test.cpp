// The natural cubic spline: nodes, rebuild, evaluation and stored form.

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/tests/goldenio.h"
#include "geometry/tests/splainfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Block k, entry i of the coefficient table.
double Coef(const CICGeomSplain& s, int block, int i)
{
    // Entries count from 1 inside blocks of node count + 1 numbers, so with three nodes block 5,
    // entry 1 sits at 5 * 4 + 1 = 21. The stride follows the live node count, so the index is
    // right only while the table still belongs to the present nodes.
    return s.GetCoefficients()[size_t(block) * (s.GetNodeCount() + 1) + i];
}

// Neighbours lie far more than 12 apart, so Rebuild(1) keeps all five nodes and the tests can
// count on four spans.
const std::vector<SplainTestNode> kWavy = {{0, 0}, {100, 80}, {250, -40}, {330, 60, SplainPointGuide}, {500, 0}};

// The natural cubic through (ts[i], vs[i]) at t inside the nodes, from the
// textbook form: second derivatives M with M[0] = M[n-1] = 0 solved by
// Gaussian elimination, then on [t_i, t_i+1] with h = t_i+1 - t_i
//   S = M_i (t_i+1 - t)^3 / 6h + M_i+1 (t - t_i)^3 / 6h
//     + (v_i / h - M_i h / 6) (t_i+1 - t) + (v_i+1 / h - M_i+1 h / 6) (t - t_i).
double NaturalCubicAt(const std::vector<double>& ts, const std::vector<double>& vs, double t)
{
    // Needs at least two nodes and strictly increasing ts: neighbouring differences are divisors,
    // and the last span reads ts[i + 1].
    const size_t n = ts.size();
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    // The first and last rows read M = 0, their right sides staying zero. That is the natural end
    // condition.
    a[0][0] = 1;
    a[n - 1][n - 1] = 1;
    for (size_t i = 1; i + 1 < n; ++i) {
        // Row i makes the slopes of the two spans meeting at node i equal. Column n holds the
        // right side, so the elimination below carries it along with the matrix.
        const double h0 = ts[i] - ts[i - 1], h1 = ts[i + 1] - ts[i];
        a[i][i - 1] = h0 / 6;
        a[i][i] = (h0 + h1) / 3;
        a[i][i + 1] = h1 / 6;
        a[i][n] = (vs[i + 1] - vs[i]) / h1 - (vs[i] - vs[i - 1]) / h0;
    }
    // No row exchange is needed: the diagonal (h0 + h1) / 3 is twice the sum of its neighbours h0
    // / 6 and h1 / 6, which keeps the pivots away from zero.
    for (size_t c = 0; c < n; ++c) {
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (size_t k = c; k <= n; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> M(n, 0.0);
    // Back substitution from the last row up. Decrementing inside the test lets the unsigned index
    // reach 0 and stop there without wrapping round.
    for (size_t r = n; r-- > 0;) {
        double v = a[r][n];
        for (size_t k = r + 1; k < n; ++k)
            v -= a[r][k] * M[k];
        M[r] = v / a[r][r];
    }
    size_t i = 0;
    // Stops at span n - 2 at the latest, so ts[i + 1] exists. A t exactly on an inner node stays
    // in the span before it; both spans have the same value there.
    while (i + 2 < n && t > ts[i + 1])
        ++i;
    const double h = ts[i + 1] - ts[i], l = ts[i + 1] - t, r = t - ts[i];
    return M[i] * l * l * l / (6 * h) + M[i + 1] * r * r * r / (6 * h) + (vs[i] / h - M[i] * h / 6) * l
         + (vs[i + 1] / h - M[i + 1] * h / 6) * r;
}

} // namespace

TEST(GeomSplain, TwoNodesMakeAStraightLineAlsoBeyondTheEnds)
{
    CICGeomSplain s;
    // The nodes differ by (30, 40), a chord of 50. The end parameter is therefore 50 and each unit
    // of t advances by (0.6, 0.8).
    Fill(s, {{10, 20}, {40, 60}});
    s.Rebuild(1);
    EXPECT_EQ(s.GetStartParam(), 0);
    EXPECT_EQ(s.GetEndParam(), 50);
    EXPECT_EQ(s.GetKindRank(), 5);
    for (double t : {-5.0, 0.0, 12.5, 50.0, 80.0}) {
        const auto [x, y] = At(s, t);
        EXPECT_NEAR(x, 10 + 0.6 * t, 1e-9) << t;
        EXPECT_NEAR(y, 20 + 0.8 * t, 1e-9) << t;
    }
    EXPECT_EQ(Coef(s, 5, 1), 0);   // c
    EXPECT_EQ(Coef(s, 7, 1), 0);   // d
    // One span gives 3 * 1 + 1 control points. On a straight line point 1 lies a third of the way
    // along: 10 + 30 / 3 = 20 and 20 + 40 / 3 = 100 / 3.
    EXPECT_EQ(s.GetBezierCount(), 4);
    double bx = 0, by = 0;
    s.GetBezierPoint(1, &bx, &by);
    EXPECT_NEAR(bx, 20, 1e-9);
    EXPECT_NEAR(by, 100.0 / 3 + 0.0, 1e-9);
}

TEST(GeomSplain, PassesThroughItsNodesWithNaturalEnds)
{
    CICGeomSplain s;
    Fill(s, {{100, 0}, {0, 100}, {-100, 0}});
    s.Rebuild(1);
    const double chord = std::sqrt(20000.0);
    // Parameters are running chord lengths, not arc lengths, so the two equal legs put the nodes
    // at 0, 141.42 and 282.84.
    EXPECT_DOUBLE_EQ(s.GetNodeParam(1), chord);
    EXPECT_DOUBLE_EQ(s.GetNodeParam(2), 2 * chord);
    EXPECT_DOUBLE_EQ(s.GetEndParam(), 2 * chord);
    for (int k = 0; k < 3; ++k) {
        double nx = 0, ny = 0;
        s.GetNodeXY(k, &nx, &ny);
        const auto [x, y] = At(s, s.GetNodeParam(k));
        EXPECT_NEAR(x, nx, 1e-9);
        EXPECT_NEAR(y, ny, 1e-9);
    }
    // Second-order coefficients vanish at both ends, in both coordinates.
    for (int block : {5, 6}) {
        // Entries 1 and 3 belong to the first and last of the three nodes, because entries count
        // from 1.
        EXPECT_EQ(Coef(s, block, 1), 0);
        EXPECT_EQ(Coef(s, block, 3), 0);
    }
    // The middle of the circle arc bulges beyond the chord.
    const auto [mx, my] = At(s, chord / 2);
    // On the chord x + y is 100. Here x runs evenly and gives 50, while the cubic in y gives 50 +
    // 18.75 = 68.75, so the sum is 118.75.
    EXPECT_GT(mx + my, 100 + 10);

    // Before the first node the line runs on along the start tangent.
    const auto [x0, y0] = At(s, 0);
    // The second derivative is zero at a natural end, so the difference quotient over 0.001 is
    // close enough to the tangent to be stretched to t = -5.
    const auto [x1, y1] = At(s, 0.001);
    const auto [xb, yb] = At(s, -5);
    EXPECT_NEAR(xb, x0 - 5 * (x1 - x0) / 0.001, 1e-3);
    EXPECT_NEAR(yb, y0 - 5 * (y1 - y0) / 0.001, 1e-3);
    // Past the end along the end tangent: continuous there.
    const auto [xe, ye] = At(s, 2 * chord + 1e-7);
    EXPECT_NEAR(xe, -100, 1e-5);
    EXPECT_NEAR(ye, 0, 1e-5);
}

TEST(GeomSplain, MatchesTheNaturalCubicInsideSpans)
{
    for (const std::vector<SplainTestNode>& nodes :
         {kWavy, std::vector<SplainTestNode>{{100, 0}, {0, 100}, {-100, 0}},
          std::vector<SplainTestNode>{{0, 0}, {30, 200}, {60, 0}, {400, 20}}}) {
        CICGeomSplain s;
        Fill(s, nodes);
        s.Rebuild(1);
        // The reference below is built from the input nodes, so the comparison only makes sense if
        // the rebuild removed none of them.
        ASSERT_EQ(s.GetNodeCount(), int(nodes.size()));
        // Cumulative chord lengths, the parameters of the nodes.
        std::vector<double> ts{0}, xs{nodes[0].x}, ys{nodes[0].y};
        for (size_t k = 1; k < nodes.size(); ++k) {
            ts.push_back(ts.back() + std::hypot(nodes[k].x - nodes[k - 1].x, nodes[k].y - nodes[k - 1].y));
            xs.push_back(nodes[k].x);
            ys.push_back(nodes[k].y);
            EXPECT_NEAR(s.GetNodeParam(int(k)), ts.back(), 1e-9);
        }
        for (size_t k = 0; k + 1 < ts.size(); ++k) {
            // Fractions strictly inside the span: at the nodes themselves any interpolating curve
            // would agree.
            for (double f : {0.1, 0.25, 0.5, 0.8, 0.97}) {
                const double t = ts[k] + f * (ts[k + 1] - ts[k]);
                const auto [x, y] = At(s, t);
                // x and y are two independent cubics over the same parameters, so the scalar
                // reference is solved once for each. Guide nodes are interpolated like the others.
                EXPECT_NEAR(x, NaturalCubicAt(ts, xs, t), 1e-7) << "span " << k << " at " << f;
                EXPECT_NEAR(y, NaturalCubicAt(ts, ys, t), 1e-7) << "span " << k << " at " << f;
            }
        }
    }
}

TEST(GeomSplain, BezierPointsAndSpanBoxesFollowTheCurve)
{
    CICGeomSplain s;
    Fill(s, kWavy);
    s.Rebuild(1);
    const int m = s.GetNodeCount() - 1;
    // Neighbouring spans share an end point, so span i uses points 3(i - 1) to 3i. Four spans need
    // 13 points, and four numbers per box make 16.
    ASSERT_EQ(s.GetBezierCount(), 3 * m + 1);
    ASSERT_EQ(int(s.GetSpanBoxes().size()), 4 * m);
    for (int i = 1; i <= m; ++i) {
        const double t0 = s.GetNodeParam(i - 1), h = s.GetNodeParam(i) - t0;
        double p[4][2];
        for (int k = 0; k < 4; ++k)
            s.GetBezierPoint(3 * (i - 1) + k, &p[k][0], &p[k][1]);
        // The cubic Bezier over the four points is the span.
        for (double u : {0.0, 0.3, 0.5, 1.0}) {
            const double r = 1 - u;
            const double bx = r * r * r * p[0][0] + 3 * u * r * r * p[1][0] + 3 * u * u * r * p[2][0] + u * u * u * p[3][0];
            const double by = r * r * r * p[0][1] + 3 * u * r * r * p[1][1] + 3 * u * u * r * p[2][1] + u * u * u * p[3][1];
            const auto [x, y] = At(s, t0 + u * h);
            EXPECT_NEAR(bx, x, 1e-9);
            EXPECT_NEAR(by, y, 1e-9);
        }
        // The box holds the whole span and is tight.
        const double* box = s.GetSpanBoxes().data() + 4 * (i - 1);
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        // Sampling can miss an extreme but never exceed it. Containment is therefore checked to
        // rounding, 1e-9, and tightness only to 1e-3.
        for (int k = 0; k <= 2000; ++k) {
            const auto [x, y] = At(s, t0 + h * k / 2000);
            lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
            lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
        }
        EXPECT_LE(box[0], lo[0] + 1e-9);
        EXPECT_GE(box[1], hi[0] - 1e-9);
        EXPECT_LE(box[2], lo[1] + 1e-9);
        EXPECT_GE(box[3], hi[1] - 1e-9);
        EXPECT_NEAR(box[0], lo[0], 1e-3);
        EXPECT_NEAR(box[1], hi[0], 1e-3);
        EXPECT_NEAR(box[2], lo[1], 1e-3);
        EXPECT_NEAR(box[3], hi[1], 1e-3);
    }
    // The wavy line overshoots its nodes somewhere: the extremes were found.
    EXPECT_GT(s.GetSpanBoxes()[3], 80 + 0.5);
}

TEST(GeomSplain, CloseNodeRemoval)
{
    struct Case
    {
        const char* name;
        std::vector<SplainTestNode> in;
        std::vector<std::pair<double, double>> out;
    };
    // Nodes less than 12 apart merge. The first node and the last node of a longer run survive,
    // and an ordinary node that goes takes the guides after it along. In the collinear run 10 goes
    // for being near 0, then 20 and 30 go as the earlier of their pairs, leaving 0 and 40.
    const std::vector<Case> cases = {
        {"collinear run", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, {{0, 0}, {40, 0}}},
        {"two close nodes keep the first", {{0, 0}, {10, 0}}, {{0, 0}}},
        {"first node survives", {{0, 0}, {5, 0}, {100, 0}}, {{0, 0}, {100, 0}}},
        {"the earlier of an inner pair goes", {{0, 0}, {100, 0}, {105, 0}}, {{0, 0}, {105, 0}}},
        {"guide then node near the node before it",
         {{0, 0}, {100, 0}, {115, 0, SplainPointGuide}, {100, 11}},
         {{0, 0}, {100, 11}}},
        {"two guides then a node near the node before them",
         {{0, 0}, {100, 0}, {115, 0, SplainPointGuide}, {100, 15, SplainPointGuide}, {100, -11}},
         {{0, 0}, {100, -11}}},
        {"guides of an end stay", {{0, 0}, {15, 0, SplainPointGuide}, {200, 0}}, {{0, 0}, {15, 0}, {200, 0}}},
        {"exactly 12 apart stays", {{0, 0}, {12, 0}}, {{0, 0}, {12, 0}}},
        {"single node", {{7, 8}}, {{7, 8}}},
        {"no nodes", {}, {}},
    };
    for (const Case& c : cases) {
        CICGeomSplain s;
        Fill(s, c.in);
        s.Rebuild(1);
        // Nodes() gives coordinates only, so these cases do not check the types of the surviving
        // nodes.
        EXPECT_EQ(Nodes(s), c.out) << c.name;
    }
    // Without the flag nothing is removed.
    CICGeomSplain keep;
    Fill(keep, cases[0].in);
    keep.Rebuild(0);
    EXPECT_EQ(keep.GetNodeCount(), 5);
    EXPECT_EQ(keep.GetEndParam(), 40);
}

TEST(GeomSplain, SingleNodeEvaluatesToThatNode)
{
    CICGeomSplain s;
    // The second node is 5 from the first and is merged into it, which leaves a curve of length 0
    // with no span and hence no box, but still 3 * 0 + 1 = 1 Bezier point.
    Fill(s, {{50, 60}, {55, 60}});
    s.Rebuild(1);
    ASSERT_EQ(s.GetNodeCount(), 1);
    EXPECT_EQ(s.GetEndParam(), 0);
    for (double t : {-3.0, 0.0, 10.0})
        EXPECT_EQ(At(s, t), std::make_pair(50.0, 60.0));
    EXPECT_EQ(s.GetBezierCount(), 1);
    EXPECT_TRUE(s.GetSpanBoxes().empty());

    // Nothing to evaluate: the outputs stay as they are.
    CICGeomSplain empty;
    empty.Rebuild(1);
    // Recognisable values, so that a write to the outputs would show.
    double x = 1, y = 2;
    empty.GetPointAt(5, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST(GeomSplain, StaleDerivedDataStillEvaluatesTheOldCurve)
{
    CICGeomSplain s;
    Fill(s, kWavy);
    s.Rebuild(1);
    const auto before = At(s, 123);
    // Adding and inserting change the node list without rebuilding. Evaluation has to work from
    // the stored table and parameters, not from the live nodes, or the insertion at the front
    // would shift the spans.
    s.AddNode(CICGeomPoint(900, 900), SplainPointNode);
    s.InsertNodeXY(0, -500, 0, SplainPointNode);
    EXPECT_EQ(At(s, 123), before);
    s.ClearNodes();
    double x = 1, y = 2;
    s.GetPointAt(123, &x, &y);   // no table: outputs kept
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(s.GetNodeCount(), 0);
    // 13 is 3 * 4 + 1, from the five nodes that were there at the last rebuild.
    EXPECT_EQ(s.GetBezierCount(), 13);   // kept until the next rebuild
}

TEST(GeomSplain, StoredFormMatchesTheGoldenFiles)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 0, SplainPointGuide}, {200, 100}});
    s.Rebuild(1);
    // Pins both ways of storing: the bare Serialize form and the WriteObject form, which
    // ReadObject can turn back into an object.
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { s.Serialize(ar); }), ReadGolden("spline.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&s); }), ReadGolden("spline_object.bin"));

    // Long counts and stale parameters: the parameters are rebuilt.
    CICGeomSplain r;
    LoadFromBytes(ReadGolden("spline_longcount.bin"), [&](CArchive& ar) { r.Serialize(ar); });
    EXPECT_EQ(Nodes(r), Nodes(s));
    ASSERT_EQ(r.GetNodeCount(), 3);
    EXPECT_EQ(r.GetNodeType(1), SplainPointGuide);
    EXPECT_EQ(r.GetStartParam(), 0);
    EXPECT_EQ(r.GetEndParam(), s.GetEndParam());
    // Exact comparison is intended: the same nodes must go through the same arithmetic and give
    // the same bits.
    EXPECT_EQ(r.GetCoefficients(), s.GetCoefficients());

    // Arrays of different lengths: refused, the spline stays as it was.
    EXPECT_THROW(LoadFromBytes(ReadGolden("spline_mismatch.bin"), [&](CArchive& ar) { r.Serialize(ar); }),
                 CInvalidArgException);
    EXPECT_EQ(Nodes(r), Nodes(s));
    EXPECT_EQ(r.GetEndParam(), s.GetEndParam());
    // The data breaks off after 60 bytes. The nodes and parameters in use must not be replaced
    // before reading has succeeded, so the old end parameter is still there afterwards.
    EXPECT_THROW(LoadFromBytes(ReadGolden("spline.bin").left(60), [&](CArchive& ar) { r.Serialize(ar); }),
                 CArchiveException);
    EXPECT_EQ(r.GetEndParam(), s.GetEndParam());
}

TEST(GeomSplain, StoredAndLoadedEvaluatesIdentically)
{
    CICGeomSplain s;
    Fill(s, kWavy);
    s.Rebuild(1);
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { ar.WriteObject(&s); });
    std::unique_ptr<CObject> read;
    // Reading asks for the base class, so the stored class decides which object is made; the cast
    // then proves it is a spline.
    LoadFromBytes(bytes, [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomLine))); });
    auto* r = dynamic_cast<CICGeomSplain*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetStartParam(), s.GetStartParam());
    EXPECT_EQ(r->GetEndParam(), s.GetEndParam());
    for (int k = 0; k < 100; ++k) {
        // Runs from -20 at k = 0 to the end parameter + 20 at k = 99, so both straight extensions
        // are compared too.
        const double t = -20 + k * (s.GetEndParam() + 40) / 99;
        EXPECT_EQ(At(*r, t), At(s, t)) << t;
    }
    EXPECT_EQ(r->GetSpanBoxes(), s.GetSpanBoxes());
    EXPECT_EQ(r->GetBezierCount(), s.GetBezierCount());

    // Close nodes stored by an older writer disappear when loaded.
    CICGeomSplain close;
    Fill(close, {{0, 0}, {5, 0}, {100, 0}});
    // Flag 0 keeps the node at 5, so it really gets stored. Loading rebuilds with removal and
    // leaves 0 and 100.
    close.Rebuild(0);
    CICGeomSplain loaded;
    LoadFromBytes(StoreToBytes([&](CArchive& ar) { close.Serialize(ar); }),
                  [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetNodeCount(), 2);
    EXPECT_EQ(loaded.GetEndParam(), 100);
}

TEST(GeomSplain, SolveTridiagonalSweep)
{
    // Rows p x[k-1] - q x[k] + r x[k+1] = f, solution 1, 2, 3.
    const double p[] = {0, 0, 1, 1}, q[] = {0, -4, -4, -4}, r[] = {0, 1, 1, 0}, f[] = {0, 6, 12, 14};
    double x[4] = {0, 0, 0, 0};
    CICGeomSplain::SolveTridiagonal(p, q, r, f, 3, x);
    EXPECT_NEAR(x[1], 1, 1e-12);
    EXPECT_NEAR(x[2], 2, 1e-12);
    EXPECT_NEAR(x[3], 3, 1e-12);
}

TEST(GeomSplain, NodeAccessChecksTheIndex)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 0, SplainPointGuide}, {200, 100}});
    s.Rebuild(1);
    CICGeomPoint p;
    // Starts as a type node 1 does not have, so the check below proves that it was written.
    eICGeomSplainPointType type = SplainPointAdded;
    double t = 0;
    EXPECT_EQ(s.GetNode(1, &p, &type, &t), 1);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(type, SplainPointGuide);
    EXPECT_EQ(t, 100);
    // Each output may be null; the index is returned all the same.
    EXPECT_EQ(s.GetNode(2, nullptr, nullptr, nullptr), 2);
    CICGeomPoint start, end;
    s.GetStartPoint(&start);
    s.GetEndPoint(&end);
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(end.y, 100);

    EXPECT_THROW(s.GetNode(3, &p, nullptr, nullptr), CInvalidArgException);
    EXPECT_THROW(s.GetNode(-1, &p, nullptr, nullptr), CInvalidArgException);
    EXPECT_THROW(s.SetNodeXY(3, 0, 0), CInvalidArgException);
    EXPECT_THROW(s.MoveNode(-1, 0, 0, 1), CInvalidArgException);
    // Inserting allows i from 0 to n, and n is 3 here, so 4 is the first refused index.
    EXPECT_THROW(s.InsertNodeXY(4, 0, 0, SplainPointNode), CInvalidArgException);
    // Two nodes from index 2 would run past the last node. The whole call is refused instead of
    // removing the one that exists.
    EXPECT_THROW(s.RemoveNodes(2, 2, 1), CInvalidArgException);
    // Three nodes give 3 * 2 + 1 = 7 points, so 6 is the last valid index.
    EXPECT_THROW(s.GetBezierPoint(7, &t, &t), CInvalidArgException);
    EXPECT_EQ(s.GetNodeCount(), 3);

    s.InsertNodeXY(3, 300, 100, SplainPointAdded);   // i = n appends
    s.InsertNode(0, CICGeomPoint(-100, 0), SplainPointNode);
    // A count of 0 is allowed and removes nothing.
    s.RemoveNodes(1, 0, 0);
    EXPECT_EQ(Nodes(s), (std::vector<std::pair<double, double>>{{-100, 0}, {0, 0}, {100, 0}, {200, 100}, {300, 100}}));
    s.RemoveNodes(1, 2, 1);
    EXPECT_EQ(Nodes(s), (std::vector<std::pair<double, double>>{{-100, 0}, {200, 100}, {300, 100}}));
    EXPECT_EQ(s.GetNodeType(2), SplainPointAdded);
    // The last argument asks for a rebuild, without which the end parameter would be stale. The
    // legs are now 300 along x and (100, 100), hence 300 + sqrt(20000).
    s.MoveNode(1, 200, 0, 1);
    EXPECT_DOUBLE_EQ(s.GetEndParam(), 300 + std::sqrt(20000.0));
}

TEST(GeomSplain, ReverseCopyAndRanges)
{
    CICGeomSplain s;
    Fill(s, kWavy);
    s.Rebuild(1);
    CICGeomSplain r;
    r.CopyFrom(&s);
    // Node i goes to n - 1 - i and takes its type along: the guide at 3 of five nodes lands at 1.
    r.Reverse(1);
    EXPECT_EQ(r.GetNodeType(1), SplainPointGuide);
    EXPECT_EQ(Nodes(r).front(), std::make_pair(500.0, 0.0));
    r.Reverse(1);
    EXPECT_EQ(Nodes(r), Nodes(s));
    EXPECT_EQ(r.GetNodeType(3), SplainPointGuide);
    EXPECT_EQ(r.GetCoefficients(), s.GetCoefficients());

    // A copy carries the derived data: it evaluates without a rebuild.
    const uint32_t colour = 0xABCDEF;
    s.m_pColour = &colour;
    CICGeomSplain copy;
    copy.CopyFrom(&s);
    // Compares addresses: the copy points to the same colour value and has none of its own.
    EXPECT_EQ(copy.m_pColour, &colour);
    EXPECT_EQ(copy.GetEndParam(), s.GetEndParam());
    EXPECT_EQ(At(copy, 77), At(s, 77));

    CICGeomSplain range;
    range.CopyNodeRange(&s, 3, 1);   // either order, both included
    EXPECT_EQ(range.m_pColour, &colour);
    EXPECT_EQ(Nodes(range), (std::vector<std::pair<double, double>>{{100, 80}, {250, -40}, {330, 60}}));
    // Source and target are the same object, so the nodes must be picked out before the old list
    // is dropped.
    range.CopyNodeRange(&range, 0, 1);   // from itself
    EXPECT_EQ(range.GetNodeCount(), 2);

    CICGeomSplain joined;
    Fill(joined, {{-300, 0}});
    joined.AddNodesFrom(&range, 1, 1);   // reversed: appended
    EXPECT_EQ(Nodes(joined), (std::vector<std::pair<double, double>>{{-300, 0}, {250, -40}, {100, 80}}));
    joined.AddNodesFrom(&range, 0, 0);   // otherwise: taken over
    EXPECT_EQ(Nodes(joined), Nodes(range));

    joined.Clear();
    EXPECT_EQ(joined.GetNodeCount(), 0);
    // Clear() also drops the derived data, whereas ClearNodes() leaves the Bezier points until the
    // next rebuild.
    EXPECT_EQ(joined.GetBezierCount(), 0);
    EXPECT_TRUE(joined.GetCoefficients().empty());
}

TEST(GeomSplain, NearestNodeSearches)
{
    CICGeomSplain s;
    Fill(s, {{5, 5}, {8, 0}, {10, 0, SplainPointGuide}, {30, 0}, {8, 0}});
    // The searches look at the nodes alone, so no rebuild is needed. The two functions measure
    // differently: node 0 at (5, 5) is nearest by straight distance, but |dx| + |dy| makes it 10
    // and node 1 wins with 8.
    EXPECT_EQ(s.FindNearestNodeAll(0, 0), 0);      // 7.07 against 8
    EXPECT_EQ(s.FindClosestNode(0, 0), 1);         // 10 against 8
    EXPECT_EQ(s.FindClosestNodeToPoint(CICGeomPoint(8, 0)), 1);   // the first of equals wins
    EXPECT_EQ(s.FindNearestNodeToPoint(CICGeomPoint(10.5, 0)), 2);
    // The guide at 10 is nearer but skipped. Nodes 1 and 4 are both 2.5 away, and the lower index
    // is returned.
    EXPECT_EQ(s.FindNearestNode(10.5, 0), 1);      // guide nodes are no candidates
    EXPECT_EQ(CICGeomSplain().FindNearestNode(0, 0), -1);
}

TEST(GeomSplain, InsertingNodes)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 0}});
    s.Rebuild(1);
    s.InsertNodeAtParam(55);
    EXPECT_EQ(Nodes(s), (std::vector<std::pair<double, double>>{{0, 0}, {55, 0}, {100, 0}}));
    s.InsertNodeAtParam(65);   // |dx| + |dy| = 10 from a node
    EXPECT_EQ(s.GetNodeCount(), 3);
    s.InsertNodeAtParam(130);   // past the end: appended
    EXPECT_EQ(Nodes(s).back(), std::make_pair(130.0, 0.0));

    CICGeomSplain w;
    Fill(w, {{0, 0}, {100, 30}, {200, -20}, {300, 0}});
    w.Rebuild(1);
    // The expected points come from the curve as it was, so a copy is taken before the nodes are
    // replaced.
    CICGeomSplain old;
    old.CopyFrom(&w);
    int i0 = 0, i1 = 3;
    // The two inner nodes are replaced by 2 + 2 evenly spaced ones, at fifths of the old parameter
    // range. Both indices are passed by reference, and i1 moves from 3 to 5 to follow its node.
    w.InsertNodesBetween(i0, i1, 2, 0);
    EXPECT_EQ(i0, 0);
    EXPECT_EQ(i1, 5);
    ASSERT_EQ(w.GetNodeCount(), 6);
    EXPECT_EQ(Nodes(w).front(), std::make_pair(0.0, 0.0));
    EXPECT_EQ(Nodes(w).back(), std::make_pair(300.0, 0.0));
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(Nodes(w)[j], At(old, old.GetEndParam() * j / 5));
        EXPECT_EQ(w.GetNodeType(j), SplainPointNode);
    }
    int same = 2;
    w.InsertNodesBetween(same, same, 3, 1);   // nothing between a node and itself
    w.InsertNodesBetween(i0, i1, 0, 1);       // nor with no extra nodes
    EXPECT_EQ(w.GetNodeCount(), 6);

    CICGeomSplain b;
    const CICGeomPoint control[4] = {{0, 0}, {0, 80}, {80, 80}, {80, 0}};
    b.AddBezierNodes(3, control);
    ASSERT_EQ(b.GetNodeCount(), 3);
    // At u = 1/2 the weights are 1, 3, 3, 1 over 8: x = (3 * 80 + 80) / 8 = 40 and y = (3 * 80 + 3
    // * 80) / 8 = 60.
    EXPECT_EQ(Nodes(b)[1], std::make_pair(40.0, 60.0));   // B(1/2)
    EXPECT_EQ(b.GetNodeType(0), SplainPointAdded);
}

TEST(GeomSplain, MadeFromAStraightSegment)
{
    const CICGeomSegment seg(0, 0, 1000, 0);
    CICGeomSplain s;
    // A node from before, to show that building from a line replaces the old content.
    Fill(s, {{-1, -1}});
    s.MakeFromLine(&seg, 0, 1000, 0);
    EXPECT_EQ(Nodes(s), (std::vector<std::pair<double, double>>{{0, 0}, {15, 0}, {985, 0}, {1000, 0}}));
    EXPECT_EQ(s.GetNodeType(0), SplainPointNode);
    EXPECT_EQ(s.GetNodeType(1), SplainPointGuide);
    EXPECT_EQ(s.GetNodeType(2), SplainPointGuide);
    EXPECT_EQ(s.GetNodeType(3), SplainPointNode);
    EXPECT_EQ(s.GetEndParam(), 1000);

    s.MakeFromLine(&seg, 0, 1000, 1);
    // Flag 1 adds a node every 100: 9 inner nodes, 2 guides and 2 ends make 13. Inner node j sits
    // at index j + 1, behind the first end and its guide.
    ASSERT_EQ(s.GetNodeCount(), 13);
    for (int j = 1; j <= 9; ++j) {
        EXPECT_NEAR(Nodes(s)[j + 1].first, 100.0 * j, 1e-9);
        EXPECT_EQ(s.GetNodeType(j + 1), SplainPointNode);
    }

    // Backwards: from P(a) to P(b), the guides inside the ends.
    s.MakeFromLine(&seg, 1000, 400, 0);
    EXPECT_EQ(Nodes(s), (std::vector<std::pair<double, double>>{{1000, 0}, {985, 0}, {415, 0}, {400, 0}}));

    // Short segments: the guides come too close and merge away.
    s.MakeFromLine(&seg, 0, 20, 0);
    EXPECT_EQ(Nodes(s), (std::vector<std::pair<double, double>>{{0, 0}, {20, 0}}));

    // A plain line is no kind to follow: nothing changes.
    const CICGeomLine plain;
    s.MakeFromLine(&plain, 0, 1, 1);
    EXPECT_EQ(s.GetNodeCount(), 2);
}
