// Objects of a 3D scene handed to the helpers that work in the plane: a
// pick on a 3D point or line where a plane one is asked gets the master's
// message and the master keeps waiting; nothing is written.

#include "inputmasterkit.h"

#include "masters/masterangles.h"
#include "masters/masterqualifiers.h"

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

class SpatialPickTest : public InputMastersTest
{
protected:
    enum : int { SCENE = 1088, POINT3D = 1089, SEGMENT3D = 1090, LINES = 1008, POSTPONE = 1150 };
    void SetUp() override
    {
        InputMastersTest::SetUp();
        Build({{SCENE, "С 1000"}, {POINT3D, "a 0 0 0"}, {POINT3D, "b 100 0 0"}, {SEGMENT3D, "u a b"}});
        params.m_bSkipNameInMaster = 1;
    }
};

// Each helper names what it wanted; the step repeats, no row is written.
TEST_F(SpatialPickTest, ObjectsOfASceneAreRefusedWhereThePlaneIsAsked)
{
    const int rows = alg.GetNumRecords();
    const QString notALine = kv::FormatStr(5007, QStringLiteral("u"));
    const QString notAPoint = kv::FormatStr(5005, QStringLiteral("a"));

    CICMasterOperator* crossing = Start(LINES);
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(Refused(QStringLiteral("u")), notALine);
    Enter(QStringLiteral("s"));
    EXPECT_EQ(Refused(QStringLiteral("u")), notALine);
    EXPECT_EQ(interp.GetActiveMaster(), crossing);
    EXPECT_EQ(crossing->GetInputCount(), 2);
    interp.CancelMaster();

    // The direction chooser starts only for a point of the plane.
    CICMasterOperator* postpone = Start(POSTPONE);
    EXPECT_EQ(Refused(QStringLiteral("a")), notAPoint);
    EXPECT_EQ(interp.GetActiveMaster(), postpone);
    interp.CancelMaster();

    interp.StartMasterTwoPointsOnLine(draft.FindObject(QStringLiteral("s")), 0, 0);
    auto* section = Active<CICMasterTwoPointsOnLine>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(Refused(QStringLiteral("a")), notAPoint);
    EXPECT_EQ(interp.GetActiveMaster(), section);
    EXPECT_EQ(section->GetInputCount(), 0);
    interp.CancelMaster();

    interp.StartMasterDirection(nullptr, nullptr);
    auto* direction = Active<CICMasterDirection>();
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(Refused(QStringLiteral("u")), kv::FormatStr(5032, QStringLiteral("u")));
    EXPECT_EQ(Refused(QStringLiteral("a")), kv::FormatStr(5032, QStringLiteral("a")));
    EXPECT_EQ(interp.GetActiveMaster(), direction);
    EXPECT_EQ(direction->GetInputCount(), 0);
    interp.CancelMaster();

    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_TRUE(host.commands.empty());
}

} // namespace
