// Scenes and the 3D points, segments and smooth lines run as rows.

#include "operators/tests/rowtestkit.h"

#include "draft/sheet.h"
#include "geometry/geomsurfacemix.h"
#include "geometry/geomsurfacemixlines.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"

namespace {

using namespace kv::test::opid;

// The ids select an operator in the catalogue the fixture builds, so a wrong number runs another
// operator or none. The enumerators are unscoped and share the file's unnamed namespace, so later
// blocks can't reuse these names.
enum : int {
    SCENE = 1088, POINT3D = 1089, SEGMENT3D = 1090, SMOOTH3D = 1091, ON_LINE3D = 1092,
    PROJECTION3D = 1093, TRIM3D = 1094,
};

// RunRows loads its rows and runs them from a fresh draft, so one test can run many row sets and
// reuse object names without one run seeing another's objects. Lookups after a run see the state
// left by the last run alone.
class SceneTest : public kv::test::RowTest
{
protected:
    // The text is cut at the first "%" because the error carries filled-in values there: a message
    // such as "No object %s" would be compared as "No object ".
    static bool Starts(const QString& error, unsigned id)
    {
        const QString text = kv::LoadStr(id).section(QLatin1Char('%'), 0, 0);
        // Every string starts with the empty one, so an empty prefix is turned down first.
        // Otherwise a message with no text before its first field would match whatever error came,
        // even an empty one from a run that succeeded.
        return !text.isEmpty() && error.startsWith(text);
    }
    // Geom gives null both for a missing object and for one of another kind, so the first check
    // covers both. A failed ASSERT leaves this helper but not the calling test, which goes on with
    // its next line.
    void ExpectPoint3d(const char* name, double x, double y, double z)
    {
        const auto* p = Geom<CICGeomPoint3d>(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_NEAR(p->x, x, 1e-6) << name;
        EXPECT_NEAR(p->y, y, 1e-6) << name;
        EXPECT_NEAR(p->z, z, 1e-6) << name;
    }
    // Counts the spline's nodes of one type. A missing line, or one that is not a 3D spline, gives
    // -1 and not 0, so a check that expects no guide nodes can't pass because the line was never
    // made.
    int NodesOfType(const char* name, eICGeomSplainPointType wanted)
    {
        const auto* s = Geom<CICGeomSplain3d>(name);
        if (s == nullptr)
            return -1;
        int count = 0;
        for (int i = 0; i < s->GetNodeCount(); ++i) {
            CICGeomPoint3d p;
            eICGeomSplainPointType type = SplainPointNode;
            double t = 0.0;
            s->GetNode(i, &p, &type, &t);
            count += type == wanted ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SceneTest, ScenesAndTheirChecks)
{
    // Three refusals with different messages: a scene of size zero, a 3D point with no sheet at
    // all, and a 3D point while an ordinary sheet is current.
    EXPECT_TRUE(Starts(RunRows({{SCENE, "С 0"}}), 5061));
    EXPECT_TRUE(Starts(RunRows({{POINT3D, "a 10 20 30"}}), 5003));
    EXPECT_TRUE(Starts(RunRows({{SHEET, "Л 2000 2000"}, {POINT3D, "a 10 20 30"}}), 5060));
    // The scene comes after the sheet and takes over as the current one, which lets the 3D points
    // through. A fourth operand makes the numbers offsets from that point: b is (1+10, 2+20, 3+30)
    // = (11, 22, 33).
    ASSERT_EQ(RunRows({{SHEET, "Л 2000 2000"}, {SCENE, "С 1000 шар"}, {POINT3D, "a 10 20 30"},
                       {POINT3D, "b 1 2 3 a"}}),
              QString());
    const CICSheet* scene = m_draft.GetCurrentSheet();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsRound());
    EXPECT_DOUBLE_EQ(scene->GetDiameter(), 1000.0);
    EXPECT_EQ(scene->GetComment(), QStringLiteral("шар"));
    ExpectPoint3d("a", 10, 20, 30);
    ExpectPoint3d("b", 11, 22, 33);
}

TEST_F(SceneTest, SegmentsPointsOnLinesProjectionAndTrim)
{
    const kv::test::Rows base = {{SCENE, "С 1000"}, {POINT3D, "a 0 0 0"}, {POINT3D, "b 100 0 0"},
                                 {POINT3D, "c 50 30 0"}, {SEGMENT3D, "s a b"}};
    kv::test::Rows rows = base;
    // The distance is signed along the line's direction: 40 from a gives x 40, and -10 from b, at
    // x 100, gives 90. r is the foot of c (50, 30, 0) on s, so it drops to y 0. The trim comes
    // last because the rows before it measure on the whole line; it then keeps s from m at 20 to q
    // at 90.
    rows.insert(rows.end(), {{ON_LINE3D, "p s a 40"}, {ON_LINE3D, "q s b -10"}, {PROJECTION3D, "r c s"},
                             {POINT3D, "m 20 0 0"}, {TRIM3D, "s m q"}});
    ASSERT_EQ(RunRows(rows), QString());
    ExpectPoint3d("p", 40, 0, 0);
    ExpectPoint3d("q", 90, 0, 0);
    ExpectPoint3d("r", 50, 0, 0);
    // The trim changes s under its own name, so the new ends are read from the same object and no
    // second line is looked for.
    const auto* s = Geom<CICGeomLine3d>("s");
    ASSERT_NE(s, nullptr);
    CICGeomPoint3d from, to;
    s->GetStartPoint(&from);
    s->GetEndPoint(&to);
    EXPECT_NEAR(from.x, 20, 1e-6);
    EXPECT_NEAR(to.x, 90, 1e-6);

    rows = base;
    // A segment from a point to itself is refused as a repeated operand.
    rows.push_back({SEGMENT3D, "t a a"});
    EXPECT_TRUE(Starts(RunRows(rows), 5207));
    rows = base;
    // c lies 30 off the line, so no distance along s can be measured from it.
    rows.push_back({ON_LINE3D, "p s c 10"});
    EXPECT_TRUE(Starts(RunRows(rows), 5201));
    // A plane line stands in only through a temporary line: it cannot be
    // cut in place.
    const QString error = RunRows({{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"}, {POINT, "B - 100 0"},
                                   {SEGMENT, "l A B"}, {TRIM3D, "l A B"}});
    EXPECT_TRUE(Starts(error, 5067)) << error.toStdString();
}

TEST_F(SceneTest, SmoothLinesGetIntermediateAndGuideNodes)
{
    const kv::test::Rows base = {{SCENE, "С 1000"}, {POINT3D, "a 0 0 0"}, {POINT3D, "b 700 0 0"}};
    kv::test::Rows rows = base;
    rows.push_back({SMOOTH3D, "k a b"});
    ASSERT_EQ(RunRows(rows), QString());
    // The row names two points but the line gets four nodes: the named ones and two the operator
    // adds by itself. They carry different types, so each kind is counted apart.
    EXPECT_EQ(NodesOfType("k", SplainPointNode), 2);
    EXPECT_EQ(NodesOfType("k", SplainPointAdded), 2);
    EXPECT_EQ(NodesOfType("k", SplainPointGuide), 0);

    // A direction on the first point: one guide node after it.
    rows = base;
    rows.push_back({SMOOTH3D, "k a(1:0:0) b"});
    ASSERT_EQ(RunRows(rows), QString());
    EXPECT_EQ(NodesOfType("k", SplainPointGuide), 1);
    // Zero vector or a single ":" gives none.
    for (const char* text : {"k a(0:0:0) b", "k a(1:0) b"}) {
        rows = base;
        rows.push_back({SMOOTH3D, text});
        ASSERT_EQ(RunRows(rows), QString()) << text;
        EXPECT_EQ(NodesOfType("k", SplainPointGuide), 0) << text;
    }
    // Two points at one place give one node: the line keeps its curve.
    rows = base;
    // a2 lies exactly on a, so of the three points named two nodes remain, and the count of added
    // nodes is the same as for "k a b" above.
    rows.insert(rows.end(), {{POINT3D, "a2 0 0 0"}, {SMOOTH3D, "k a a2 b"}});
    ASSERT_EQ(RunRows(rows), QString());
    EXPECT_EQ(NodesOfType("k", SplainPointNode), 2);
    EXPECT_EQ(NodesOfType("k", SplainPointAdded), 2);
    const auto* k = Geom<CICGeomSplain3d>("k");
    ASSERT_NE(k, nullptr);
    // The length over the whole parameter range equals the straight distance from a to b, so
    // neither the added nodes nor the doubled point bends the line or makes a loop in it.
    EXPECT_NEAR(k->GetLength(k->GetStartParam(), k->GetEndParam()), 700, 1e-6);
}

} // namespace

namespace {

// The unnamed namespaces of one file are a single namespace, so SceneTest is still in reach here.
enum : int { TURN3D = 1095, SHIFT3D = 1096, TURN_COPY3D = 1097, COPY3D = 1126 };

TEST_F(SceneTest, TurnsAboutTheAxisByTheRightHandRule)
{
    // up and down are the same piece of the z axis with their ends swapped, so any difference
    // between turns about them comes from the axis direction alone.
    const kv::test::Rows base = {{SCENE, "С 1000"}, {POINT3D, "o 0 0 0"}, {POINT3D, "z 0 0 1"},
                                 {POINT3D, "a 1 0 0"}, {SEGMENT3D, "up o z"}, {SEGMENT3D, "down z o"}};
    struct Case
    {
        int id;
        const char* text;
        const char* name;
        double x, y, z;
    };
    // Seen against z, a quarter turn takes (1, 0, 0) to (0, 1, 0); about the reversed axis it goes
    // to (0, -1, 0). The shift adds its offsets: (1+10, 0, 0+5). The copying operators take a name
    // template before the objects, where "*b" gives the first copy the name b1.
    const Case cases[] = {
        {TURN3D, "up 90 a", "a", 0, 1, 0},
        {TURN3D, "down 90 a", "a", 0, -1, 0},
        {SHIFT3D, "10 0 5 a", "a", 11, 0, 5},
        {TURN_COPY3D, "up 90 *b a", "b1", 0, 1, 0},
        {COPY3D, "0 2 0 *c a", "c1", 1, 2, 0},
    };
    for (const Case& c : cases) {
        kv::test::Rows rows = base;
        rows.push_back({c.id, QString::fromUtf8(c.text)});
        ASSERT_EQ(RunRows(rows), QString()) << c.text;
        ExpectPoint3d(c.name, c.x, c.y, c.z);
        // The operators that copy must leave a where it was; the other two move a itself, which
        // the check above has already read under its own name.
        if (c.id == TURN_COPY3D || c.id == COPY3D)
            ExpectPoint3d("a", 1, 0, 0);
    }
    // An axis off the origin turns about its own line.
    kv::test::Rows rows = base;
    // The axis stands at x 5, so a lies at (-4, 0) from it. A quarter turn makes that (0, -4), and
    // adding the axis back gives (5, -4, 0). A turn about the origin would give (0, 1, 0).
    rows.insert(rows.end(), {{POINT3D, "p 5 0 0"}, {POINT3D, "q 5 0 1"}, {SEGMENT3D, "ax p q"}, {TURN3D, "ax 90 a"}});
    ASSERT_EQ(RunRows(rows), QString());
    ExpectPoint3d("a", 5, -4, 0);
    // A plane point among the objects stays; a shifted segment moves whole.
    rows = base;
    // The ordinary sheet is current when the shift runs, which shows that a 3D shift does not need
    // a scene to be current, unlike making a 3D point.
    rows.insert(rows.end(), {{SHEET, "Л 100 100"}, {POINT, "f - 3 4"}, {SHIFT3D, "10 0 0 up f"}});
    ASSERT_EQ(RunRows(rows), QString());
    const auto* up = Geom<CICGeomSegment3d>("up");
    ASSERT_NE(up, nullptr);
    EXPECT_NEAR(up->GetP1().x, 10, 1e-6);
    ExpectPoint("f", 3, 4);
    // A repeated object changes nothing.
    rows = base;
    // The row is refused as a whole. Turning a once for each mention would have put it at (-1, 0,
    // 0).
    rows.push_back({TURN3D, "up 90 a a"});
    EXPECT_TRUE(Starts(RunRows(rows), 5207));
}

// A turned copy of a section of a 3D line is added under its name and can
// be used by it, whatever the name template.
TEST_F(SceneTest, TurnedCopyOfALineSectionIsFoundByName)
{
    // The section of s between m1 and m2 runs along x from 20 to 60. A quarter turn about oz lays
    // its copy along y from 20 to 60.
    const kv::test::Rows base = {{SCENE, "С 1000"}, {POINT3D, "o 0 0 0"}, {POINT3D, "c 0 0 1"},
                                 {POINT3D, "e 100 0 0"}, {POINT3D, "m1 20 0 0"}, {POINT3D, "m2 60 0 0"},
                                 {SEGMENT3D, "oz o c"}, {SEGMENT3D, "s o e"}};
    // "*r" makes a numbered name, r1, while "+r" and a bare "q" are added to the source's name s,
    // giving sr and sq.
    const struct { const char* pattern; const char* name; } cases[] = {{"*r", "r1"}, {"+r", "sr"}, {"q", "sq"}};
    for (const auto& c : cases) {
        kv::test::Rows rows = base;
        rows.push_back({TURN_COPY3D, QStringLiteral("oz 90 %1 s(m1;m2)").arg(QString::fromUtf8(c.pattern))});
        // This row finds the copy by its name, so the run ends in an error if the copy was not
        // stored under it. The z of 1 checked below shows that the shift reached the copy.
        rows.push_back({SHIFT3D, QStringLiteral("0 0 1 %1").arg(QString::fromUtf8(c.name))});
        ASSERT_EQ(RunRows(rows), QString()) << c.pattern;
        const auto* copy = Geom<CICGeomSegment3d>(c.name);
        ASSERT_NE(copy, nullptr) << c.pattern;
        EXPECT_NEAR(copy->GetP1().x, 0, 1e-6) << c.pattern;
        EXPECT_NEAR(copy->GetP1().y, 20, 1e-6) << c.pattern;
        EXPECT_NEAR(copy->GetP1().z, 1, 1e-6) << c.pattern;
        EXPECT_NEAR(copy->GetP2().y, 60, 1e-6) << c.pattern;
        // The section's source stays as it was.
        EXPECT_NEAR(Geom<CICGeomSegment3d>("s")->GetP2().x, 100, 1e-6) << c.pattern;
    }
}

} // namespace

#include "geometry/geomplane.h"

namespace {

enum : int { PLANE3 = 1098, PLANE_XY = 1101, PLANE_XZ = 1102, PLANE_YZ = 1103 };

TEST_F(SceneTest, PlanesThroughAPointParallelToTheAxes)
{
    // x differs from o in the first coordinate only and y in the second only, so the plane through
    // the three points is z = 30, the same as the one PLANE_XY makes.
    const kv::test::Rows base = {{SCENE, "С 1000"}, {POINT3D, "o 10 20 30"}, {POINT3D, "x 20 20 30"},
                                 {POINT3D, "y 10 30 30"}};
    struct Case
    {
        int id;
        const char* text;
        int fixedAxis;   // the coordinate that stays that of o
    };
    // fixedAxis indexes the arrays of coordinates below: 2 is z for the xy plane, 0 is x for yz
    // and 1 is y for xz.
    const Case cases[] = {{PLANE_XY, "п o 100", 2}, {PLANE_YZ, "п o 100", 0}, {PLANE_XZ, "п o 100", 1},
                          {PLANE3, "п o x y 100", 2}};
    for (const Case& c : cases) {
        kv::test::Rows rows = base;
        rows.push_back({c.id, QString::fromUtf8(c.text)});
        ASSERT_EQ(RunRows(rows), QString()) << c.id;
        const auto* plane = Geom<CICGeomSurfacePlane>("п");
        ASSERT_NE(plane, nullptr) << c.id;
        const double o[3] = {10, 20, 30};
        // The three parameter pairs do not lie on one line, so a tilted plane can't keep the
        // coordinate at all of them. The values are written as doubles throughout because the
        // braced list needs pairs of one type.
        for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{7.0, -3.0}, std::pair{-50.0, 40.0}}) {
            CICGeomPoint3d p;
            plane->Evaluate(&p, u, v);
            const double xyz[3] = {p.x, p.y, p.z};
            EXPECT_NEAR(xyz[c.fixedAxis], o[c.fixedAxis], 1e-6) << c.id;
        }
    }
    // On an ordinary sheet no plane is made.
    kv::test::Rows rows = base;
    // o is made on the scene before the sheet becomes current, so the operand is good and the
    // refusal is about the kind of sheet.
    rows.insert(rows.end(), {{SHEET, "Л 100 100"}, {PLANE_XY, "п o 100"}});
    EXPECT_TRUE(Starts(RunRows(rows), 5060));
}

} // namespace

namespace {

enum : int { ACTIVATE = 1099, LINE_SURFACE = 1132, SURFACE_PROJECTION = 1133 };

TEST_F(SceneTest, ActiveSurfaceCrossingsAndProjections)
{
    // п is the plane z = 30 and в is x = 10. s rises at (15, 25) and meets п at z 30. c lies (3,
    // 2) from o in x and y, which is where its projection lands. в was made last and would be the
    // active surface, so the closing row has something to change.
    const kv::test::Rows rows = {{SCENE, "С 1000"}, {POINT3D, "o 10 20 30"}, {PLANE_XY, "п o 100"},
                                 {PLANE_YZ, "в o 100"}, {POINT3D, "a 15 25 0"}, {POINT3D, "b 15 25 100"},
                                 {SEGMENT3D, "s a b"}, {LINE_SURFACE, "i s п"}, {POINT3D, "c 13 22 99"},
                                 {SURFACE_PROJECTION, "pp c п"}, {ACTIVATE, "п"}};
    ASSERT_EQ(RunRows(rows), QString());
    ExpectPoint3d("i", 15, 25, 30);
    // The projection is a point of the plane's parameter plane, on it.
    ExpectPoint("pp", 3, 2);
    CICDraftObject* plane = Find("п");
    ASSERT_NE(plane, nullptr);
    // The active surface is known by its record, so the pointers are compared and not the names.
    EXPECT_EQ(m_draft.GetSurfaceRecord(), plane->GetRecord());
    // A plane made last is the active surface; a line along it misses it.
    kv::test::Rows missing(rows.begin(), rows.begin() + 4);
    ASSERT_EQ(RunRows(missing), QString());
    EXPECT_EQ(m_draft.GetSurfaceRecord(), Find("в")->GetRecord());
    // Both ends of s have z 30, so the whole segment lies in п and there is no single crossing
    // point to give.
    missing.insert(missing.end(), {{POINT3D, "a 0 0 30"}, {POINT3D, "b 100 5 30"}, {SEGMENT3D, "s a b"},
                                   {LINE_SURFACE, "i s п"}});
    EXPECT_TRUE(Starts(RunRows(missing), 5200));
}

} // namespace

namespace {

enum : int { SURFACES_CROSS = 1134, SWEEP = 1100 };

TEST_F(SceneTest, CrossingPlanesAndASweptSurface)
{
    const kv::test::Rows base = {{SCENE, "С 1000"}, {POINT3D, "o 10 20 30"}, {PLANE_XY, "п o 100"},
                                 {PLANE_YZ, "в o 100"}};
    kv::test::Rows rows = base;
    // The operands are the new line, the two surfaces, then names for the line's start and end
    // points.
    rows.push_back({SURFACES_CROSS, "л п в н к"});
    ASSERT_EQ(RunRows(rows), QString());
    // The crossing of z = 30 and x = 10 runs along y.
    ASSERT_NE(Geom<CICGeomLine3d>("л"), nullptr);
    for (const char* end : {"н", "к"}) {
        const auto* p = Geom<CICGeomPoint3d>(end);
        ASSERT_NE(p, nullptr) << end;
        EXPECT_NEAR(p->x, 10, 1e-3) << end;
        EXPECT_NEAR(p->z, 30, 1e-3) << end;
    }
    // Squares that do not overlap still meet along the piece of their line
    // that either square spans.
    rows = {{SCENE, "С 1000"}, {POINT3D, "o 0 0 0"}, {PLANE_XY, "п o 100"}, {POINT3D, "q 200 0 0"},
            {PLANE_YZ, "в q 100"}, {SURFACES_CROSS, "л п в н к"}};
    ASSERT_EQ(RunRows(rows), QString());
    ExpectPoint3d("н", 200, -50, 0);
    ExpectPoint3d("к", 200, 50, 0);
    // The start name alone: the line and its start point.
    rows = base;
    rows.push_back({SURFACES_CROSS, "л п в н"});
    ASSERT_EQ(RunRows(rows), QString());
    EXPECT_NE(Geom<CICGeomPoint3d>("н"), nullptr);
    EXPECT_EQ(Find("к"), nullptr);
    // Parallel planes never meet.
    rows = base;
    rows.insert(rows.end(), {{POINT3D, "q 0 0 90"}, {PLANE_XY, "р q 100"}, {SURFACES_CROSS, "л п р"}});
    EXPECT_TRUE(Starts(RunRows(rows), 16804));

    // s and t leave a at a right angle, and the swept surface becomes the active one just as a
    // plane does.
    rows = {{SCENE, "С 1000"}, {POINT3D, "a 0 0 0"}, {POINT3D, "b 100 0 0"}, {POINT3D, "c 0 100 0"},
            {SEGMENT3D, "s a b"}, {SEGMENT3D, "t a c"}, {SWEEP, "пов s t a 4 4"}};
    ASSERT_EQ(RunRows(rows), QString());
    CICDraftObject* surface = Find("пов");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(m_draft.GetSurfaceRecord(), surface->GetRecord());
}

enum : int { MIX = 1127, MIX_GUIDED = 1128, MIX_MANY = 1129 };

TEST_F(SceneTest, BlendedSurfaces)
{
    // Three parallel edges 100 apart in z, guides along their ends.
    const kv::test::Rows base = {{SCENE, "С 1000"},         {POINT3D, "a 0 0 0"},     {POINT3D, "b 100 0 0"},
                                 {POINT3D, "c 0 0 100"},    {POINT3D, "d 100 0 100"}, {POINT3D, "e 0 0 200"},
                                 {POINT3D, "f 100 0 200"},  {POINT3D, "m 50 0 0"},    {SEGMENT3D, "s a b"},
                                 {SEGMENT3D, "t c d"},      {SEGMENT3D, "u e f"},     {SEGMENT3D, "g a e"},
                                 {SEGMENT3D, "h b f"}};
    // Each call runs the base rows again from a fresh draft, so every blend here can be named пов.
    auto run = [&](int id, const char* operands) {
        kv::test::Rows rows = base;
        rows.push_back({id, QString::fromUtf8(operands)});
        return RunRows(rows);
    };
    // Every mesh point of the surface lies in the plane y = 0 between the
    // edges, and the new surface is the active one.
    auto check = [&](const char* name) {
        CICDraftObject* object = Find(name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(m_draft.GetSurfaceRecord(), object->GetRecord());
        const auto* surface = dynamic_cast<const CICGeomSurface*>(object->GetGeom());
        ASSERT_NE(surface, nullptr);
        // Indices 0 to 3 take in both ends of the 3 by 3 blends. For the 4 by 6 one they read just
        // part of the mesh.
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 3; ++j) {
                double u = 0.0, v = 0.0;
                surface->GetMeshParams(i, j, &u, &v);
                CICGeomPoint3d p;
                surface->Evaluate(&p, u, v);
                EXPECT_NEAR(p.y, 0.0, 1e-6) << i << " " << j;
                // The upper limit is that of the highest edge, u at z 200, so one check serves all
                // the blends; for those between s and t it is looser than their own 100.
                EXPECT_TRUE(p.z > -1e-6 && p.z < 200 + 1e-6) << p.z;
            }
    };

    ASSERT_EQ(run(MIX, "пов s t 3 3"), QString());
    check("пов");
    // An edge cut between two 3D points; a 2D point cannot cut it.
    ASSERT_EQ(run(MIX, "пов s(a;m) t 3 3"), QString());
    const auto* cut = dynamic_cast<const CICGeomSurfaceMixTwoLines*>(Find("пов")->GetGeom());
    ASSERT_TRUE(cut != nullptr && cut->GetLine1() != nullptr);
    CICGeomPoint3d end;
    cut->GetLine1()->GetEndPoint(&end);
    EXPECT_NEAR(end.x, 50.0, 1e-6);
    kv::test::Rows flat = base;
    // q needs an ordinary sheet to be made on, and a second scene is then made current so that the
    // blend is refused for the kind of point and not for the sheet.
    flat.insert(flat.end(), {{SHEET, "Л 100 100"}, {POINT, "q - 50 0"}, {SCENE, "С2 1000"}, {MIX, "пов s(a;q) t 3 3"}});
    EXPECT_TRUE(Starts(RunRows(flat), 5005));
    EXPECT_EQ(Find("пов"), nullptr);

    ASSERT_EQ(run(MIX_GUIDED, "пов s t 3 3 g h"), QString());
    check("пов");
    const auto* guided = dynamic_cast<const CICGeomSurfaceMixTwoLinesByGuideLines*>(Find("пов")->GetGeom());
    ASSERT_NE(guided, nullptr);
    EXPECT_NE(guided->GetGuide1(), nullptr);
    EXPECT_NE(guided->GetGuide2(), nullptr);

    // Without guides the blend is the plain one between the edges.
    ASSERT_EQ(run(MIX_GUIDED, "пов s u 4 6"), QString());
    check("пов");
    const auto* unguided = dynamic_cast<const CICGeomSurfaceMixTwoLinesByGuideLines*>(Find("пов")->GetGeom());
    ASSERT_NE(unguided, nullptr);
    EXPECT_EQ(unguided->GetGuide1(), nullptr);
    CICGeomPoint3d middle;
    // The parameters run in lengths here, not from 0 to 1: 50 along an edge of 100 and 100 across
    // a gap of 200 give the middle of the surface, (50, 0, 100).
    unguided->Evaluate(&middle, 50, 100);
    EXPECT_NEAR(middle.x, 50, 1e-6);
    EXPECT_NEAR(middle.z, 100, 1e-6);

    // After the two guides and the levels along the sections comes each section with the number of
    // levels to the next one. Nothing follows u, so its number is 0 and may be left out.
    ASSERT_EQ(run(MIX_MANY, "пов g h 3 s 2 t 2 u 0"), QString());
    // The last section may come without its levels.
    ASSERT_EQ(run(MIX_MANY, "пов g h 3 s 2 t 2 u"), QString());
    EXPECT_EQ(dynamic_cast<const CICGeomSurfaceMixLinesByGuideLines*>(Find("пов")->GetGeom())->GetSectionCount(), 3);
    check("пов");
    const auto* many = dynamic_cast<const CICGeomSurfaceMixLinesByGuideLines*>(Find("пов")->GetGeom());
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->GetSectionCount(), 3);

    // A preview shows the edges and adds nothing.
    ASSERT_EQ(RunRows(base), QString());
    // The preview needs the base objects in the draft, so the rows are run first and the records
    // counted before it.
    const int records = m_draft.GetNumRecords();
    CICPreviewList list;
    // This call must come before build, which is given no operands of its own and takes them from
    // the interpreter.
    m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(MIX), QStringLiteral("пов s t 3 3"), 0);
    kv::FindOperatorBody(MIX)->build(m_interp, &list);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(m_draft.GetNumRecords(), records);
}

} // namespace

namespace {

// A cylinder of radius 1000 and height 2000 swept from a smooth circle
// that starts and ends on the y axis: two mesh lines lie in the plane x = 0.
kv::test::Rows Cylinder(const char* levels)
{
    // k names b both first and last, which closes the circle and puts its seam on the y axis. s is
    // the upright from a that gives the height. levels is the end of the last row, two numbers
    // such as "24 4".
    return {{SCENE, "С 5000"},
            {POINT3D, "a 1000 0 0"},
            {POINT3D, "b 0 1000 0"},
            {POINT3D, "c -1000 0 0"},
            {POINT3D, "d 0 -1000 0"},
            {POINT3D, "e 1000 0 2000"},
            {SMOOTH3D, "k b c d a b"},
            {SEGMENT3D, "s a e"},
            {SWEEP, QStringLiteral("ц k s a ") + QString::fromUtf8(levels)}};
}

TEST_F(SceneTest, APlaneThroughTheAxisCutsACylinderAlongItsTwoWalls)
{
    kv::test::Rows rows = Cylinder("24 4");
    // The plane reaches 2500 each way from the origin, more than the radius and the height, so it
    // does not cut the walls short. The last number of each crossing row picks which of the found
    // lines to store.
    rows.insert(rows.end(), {{POINT3D, "o 0 0 0"}, {PLANE_YZ, "п o 5000"}, {SURFACES_CROSS, "л1 ц п н1 к1 1"},
                             {SURFACES_CROSS, "л2 ц п н2 к2 2"}, {SURFACES_CROSS, "л3 ц п н3 к3 3"}});
    ASSERT_EQ(RunRows(rows), QString());
    // The walls stand at y 1000 and -1000, in no promised order, so their sum is checked: it is 0
    // for one wall each side and about 2000 either way if the same wall came twice.
    double walls = 0.0;
    for (const char* name : {"л1", "л2"}) {
        SCOPED_TRACE(name);
        const auto* line = Geom<CICGeomLine3d>(name);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->GetLength(line->GetStartParam(), line->GetEndParam()), 2000, 20);
        CICGeomPoint3d start, end;
        line->GetStartPoint(&start);
        line->GetEndPoint(&end);
        // Only the size of the rise is checked, as a crossing line may run up or down.
        EXPECT_NEAR(std::fabs(start.z - end.z), 2000, 1e-3);
        EXPECT_NEAR(std::fabs(start.y), 1000, 1);
        EXPECT_NEAR(start.y, end.y, 1e-3);
        walls += start.y;
    }
    // One wall each side; a third line is none: the number asks for the last.
    EXPECT_NEAR(walls, 0, 1e-3);
    const auto* second = Geom<CICGeomLine3d>("л2");
    const auto* third = Geom<CICGeomLine3d>("л3");
    ASSERT_NE(third, nullptr);
    CICGeomPoint3d a, b;
    second->GetStartPoint(&a);
    third->GetStartPoint(&b);
    EXPECT_LT(a.DistanceTo(b), 1e-6);
}

enum : unsigned { IDS_SURFACE_LEVELS = 61830 };

TEST_F(SceneTest, ASurfaceWithoutCellsIsRefused)
{
    // Starts gives false when the message has no text, so this check tells a missing text from a
    // wrong error.
    ASSERT_FALSE(kv::LoadStr(IDS_SURFACE_LEVELS).isEmpty());
    for (const char* levels : {"24 0", "0 4", "-2 -2"}) {
        SCOPED_TRACE(levels);
        EXPECT_TRUE(Starts(RunRows(Cylinder(levels)), IDS_SURFACE_LEVELS));
        EXPECT_EQ(Find("ц"), nullptr);
    }
    const kv::test::Rows blendBase = {{SCENE, "С 1000"},      {POINT3D, "a 0 0 0"},     {POINT3D, "b 100 0 0"},
                                      {POINT3D, "c 0 0 100"}, {POINT3D, "d 100 0 100"}, {SEGMENT3D, "s a b"},
                                      {SEGMENT3D, "t c d"},   {SEGMENT3D, "g a c"}};
    // The zero stands in a different place in each row. In the last two it is first the levels
    // along the sections, then those between s and t; the 0 after the final section is allowed.
    // The same line serves as both guides, since the levels are what is tested.
    const std::pair<int, const char*> blends[] = {
        {MIX, "пов s t 3 0"}, {MIX_GUIDED, "пов s t 0 3 g"}, {MIX_MANY, "пов g g 0 s 2 t 0"}, {MIX_MANY, "пов g g 3 s 0 t 0"}};
    for (const auto& [id, text] : blends) {
        SCOPED_TRACE(text);
        kv::test::Rows rows = blendBase;
        rows.push_back({id, text});
        const QString error = RunRows(rows);
        EXPECT_TRUE(Starts(error, IDS_SURFACE_LEVELS)) << error.toStdString();
    }
    // Few levels still make a wall to cross.
    kv::test::Rows rows = Cylinder("4 1");
    // m starts on the axis at half the height and runs out to x 3000, so it goes through the wall
    // once, in the middle of the single level of height.
    rows.insert(rows.end(),
                {{POINT3D, "p 0 0 1000"}, {POINT3D, "q 3000 500 1000"}, {SEGMENT3D, "m p q"}, {LINE_SURFACE, "i m ц"}});
    ASSERT_EQ(RunRows(rows), QString());
    EXPECT_NE(Geom<CICGeomPoint3d>("i"), nullptr);
}

} // namespace

namespace {

// Stepping back over a plane's row gives back the surface that was active
// before it, once and twice; stepping forward again makes it active again.
TEST_F(SceneTest, SteppingBackOverAPlaneRestoresTheSurfaceBefore)
{
    ASSERT_EQ(RunRows({{SCENE, "С 1000"}, {POINT3D, "o 10 20 30"}, {POINT3D, "x 20 20 30"}, {POINT3D, "y 10 30 30"},
                       {PLANE_XY, "п o 100"}, {PLANE3, "в o x y 100"}}),
              QString());
    ASSERT_EQ(m_draft.GetSurfaceRecord(), Find("в")->GetRecord());
    // A typed null lets EXPECT_EQ compare it with a record pointer.
    BYTE* const none = nullptr;
    // The second round shows that running the rows again leaves a state that can be stepped back
    // just as well as the first.
    for (int round = 0; round < 2; ++round) {
        m_run.StepBackOver();
        ASSERT_NE(Find("п"), nullptr) << round;
        EXPECT_EQ(Find("в"), nullptr) << round;
        // The record is looked up afresh after each step and no pointer is kept, because stepping
        // may replace the records.
        EXPECT_EQ(m_draft.GetSurfaceRecord(), Find("п")->GetRecord()) << round;
        m_run.StepBackOver();
        EXPECT_EQ(Find("п"), nullptr) << round;
        EXPECT_EQ(m_draft.GetSurfaceRecord(), none) << round;
        // Two steps forward run the rows of п and в again, in that order, so в ends as the active
        // surface.
        m_run.StepOver();
        m_run.StepOver();
        ASSERT_NE(Find("в"), nullptr) << round;
        EXPECT_EQ(m_draft.GetSurfaceRecord(), Find("в")->GetRecord()) << round;
    }
}

} // namespace
