// Intersections without the question which one: a single crossing is taken
// at once, a click near one of several gives its number, a typed number
// and a click where nothing crosses pass unchanged.

#include "inputmasterkit.h"

#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "masters/mastercrossing.h"

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

// Drives the operator masters for line and circle crossings with typed names and clicks, then
// checks the written row and the point it creates. SetUp adds a wave w and a horizontal h that
// cross three times, so an ambiguous pair stands beside the single crossing of s and t. With the
// name step skipped, the proposed point name is already input 0, and tests read it right after the
// start to find the row's point later.
class CrossingTest : public InputMastersTest
{
protected:
    enum : int { LINES = 1008, CIRCLES = 1009 };
    void SetUp() override
    {
        InputMastersTest::SetUp();
        // A wave crossing the horizontal h three times, near x 50, 150, 250.
        Build({{POINT, "P1 - 0 -100"},
               {POINT, "P2 - 100 100"},
               {POINT, "P3 - 200 -100"},
               {POINT, "P4 - 300 100"},
               {1004, "w P1 P2 P3 P4"},
               {POINT, "H1 - -10 0"},
               {POINT, "H2 - 310 0"},
               {SEGMENT, "h H1 H2"}});
        params.m_bSkipNameInMaster = 1;
    }
    // Null when the name is not in the draft or its geometry is not a point, so callers assert the
    // result before reading coordinates.
    const CICGeomPoint* PointNamed(const QString& name)
    {
        CICDraftObject* object = draft.FindObject(name);
        return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
    }
};

TEST_F(CrossingTest, OneCrossingIsTakenWithoutAsking)
{
    // Taken before the start, because the row is read back at this index after the master has
    // gone.
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(LINES);
    ASSERT_NE(m, nullptr);
    const QString name = m->GetInputs().value(0);
    Enter(QStringLiteral("s"));
    Enter(QStringLiteral("t"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    // The trailing 1 comes from the master: only s and t were entered, and t completed the row.
    EXPECT_EQ(alg.GetOperandAt(row), name + QStringLiteral(" s t 1"));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
    const CICGeomPoint* p = PointNamed(name);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x, 0.0, 1e-6);
    EXPECT_NEAR(p->y, 0.0, 1e-6);
}

TEST_F(CrossingTest, AClickNearTheThirdOfThreeCrossingsGivesThree)
{
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(LINES);
    const QString name = m->GetInputs().value(0);
    Enter(QStringLiteral("w"));
    Enter(QStringLiteral("h"));
    // With three crossings the second line does not finish the master; it stays for the choice.
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(m->GetPickMode(), 17);
    // Roughly 9 from the crossing near x 250 and 105 from the one near 150, hence number 3.
    Click(255, 8);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperandAt(row), name + QStringLiteral(" w h 3"));
    const CICGeomPoint* p = PointNamed(name);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->y, 0.0, 0.5);
    // Rules out the crossings near 50 and 150, so the row's number and the resulting point agree.
    EXPECT_GT(p->x, 200.0);
}

TEST_F(CrossingTest, ATypedNumberIsKept)
{
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(LINES);
    const QString name = m->GetInputs().value(0);
    Enter(QStringLiteral("w"));
    Enter(QStringLiteral("h"));
    Enter(QStringLiteral("2"));
    EXPECT_EQ(alg.GetOperandAt(row), name + QStringLiteral(" w h 2"));
}

TEST_F(CrossingTest, CirclesThatDoNotMeetAreRefusedAtTheirRadius)
{
    const int rows = alg.GetNumRecords();
    CICMasterOperator* m = Start(CIRCLES);
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("10"));
    Enter(QStringLiteral("B"));
    // The preview finds no crossing: the radius is refused, not the row.
    EXPECT_FALSE(Refused(QStringLiteral("10")).isEmpty());
    EXPECT_EQ(interp.GetActiveMaster(), m);
    // Name, A, 10 and B: the refused radius is not recorded, so another can be entered in its
    // place.
    EXPECT_EQ(m->GetInputCount(), 4);
    // Radii 10 and 95 meet for centres 85 to 105 apart, while 10 and 10 need 20 or less.
    Enter(QStringLiteral("95"));
    Click(5000, 5000);   // far from both: the nearer one all the same
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows + 1);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
}

TEST_F(CrossingTest, CirclesGiveTheNumberOfTheNearerCrossing)
{
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(CIRCLES);
    const QString name = m->GetInputs().value(0);
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("80"));
    Enter(QStringLiteral("B"));
    Enter(QStringLiteral("80"));
    // Equal circles cross at two points; this click must choose the one with negative y.
    Click(50, -70);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    const CICGeomPoint* p = PointNamed(name);
    ASSERT_NE(p, nullptr) << alg.GetOperandAt(row).toStdString();
    EXPECT_NEAR(p->x, 50.0, 1e-6);
    EXPECT_LT(p->y, 0.0);
}

TEST_F(CrossingTest, WrongObjectsAreRefusedAndTheMasterWaits)
{
    CICMasterOperator* m = Start(LINES);
    EXPECT_EQ(Refused(QStringLiteral("A")), kv::FormatStr(5007, QStringLiteral("A")));
    Enter(QStringLiteral("s"));
    EXPECT_EQ(Refused(QStringLiteral("Z")), kv::FormatStr(5004, QStringLiteral("Z")));
    EXPECT_EQ(interp.GetActiveMaster(), m);
    // The name and s: neither refused text is counted.
    EXPECT_EQ(m->GetInputCount(), 2);
}

} // namespace
