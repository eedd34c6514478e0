// The fixed point of the graded nest: the trios' copies in the gradation
// draft are moved so that each trio's point of the chosen name meets it,
// whether the point is picked as a copy or typed as a name of the draft;
// no algorithm row is written and no step runs.

#include "blocktestkit.h"

#include "geometry/geompoint.h"
#include "masters/mastergradation.h"
#include "platform/strings.h"

#include <memory>

namespace {

using kvtest::BlockFixture;

// What the document does: every trio's copies aligned at the point.
class GradationHost : public kvtest::BlockHost
{
public:
    struct Trio
    {
        std::unique_ptr<CICDraftTrio> trio;
        int size, height, fullness;
    };
    void AlignGradationTrios(CICDraftObject* point) override
    {
        aligned << (point != nullptr ? point->GetName() : QString());
        for (Trio& t : trios)
            gradation->AlignTrioCopies(*t.trio, point, t.size, t.height, t.fullness);
    }
    std::vector<Trio> trios;
    QStringList aligned;
};

class GradationTest : public BlockFixture
{
protected:
    void SetUp() override
    {
        BlockFixture::SetUp();
        gradHost.interp = &interp;
        gradHost.gradation = &nest;
        kv::InstallMasters(gradFactory);
        // A1 at (0, 0), A2 at (100, 0), the line between them.
        Load({{SHEET, "Л 2000 2000"}, {POINT, "А1 - 0 0"}, {POINT, "А2 - 100 0"}, {SEGMENT, "l А1 А2"}});
        nest.CreateFields();
        nest.AppendStandardVariables();
    }

    // A trio whose draft holds the rows of the current draft, its points
    // moved by (dx, dy) and stretched along x by kx; without is left out
    // (a row of no object in its place keeps the rows in step).
    void AddTrio(int size, double dx, double dy, double kx, uint32_t colour, const QString& without = QString())
    {
        auto trio = std::make_unique<CICDraftTrio>();
        trio->m_nColour = colour;
        CICDraft& own = trio->m_draft;
        for (int row = draft.GetNumSerializableRecords(); row < draft.GetNumRecords(); ++row) {
            CICDraftObject* object = draft.GetObjectAt(row);
            const QString name = draft.GetNameAt(row);
            if (object->IsSheet()) {
                own.AddSheet(static_cast<CICSheet*>(object), name);
            } else if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom())) {
                CICGeomPoint moved(p->x * kx + dx, p->y + dy);
                own.AddGeomObject(&moved, name == without ? name + QStringLiteral("x") : name);
            } else {
                own.AddGeomObject(object->GetGeom(), name);
            }
        }
        nest.MergeFrom(*trio, size, 170, 2);
        gradHost.trios.push_back({std::move(trio), size, 170, 2});
    }
    CICGeomPoint Copy(const QString& name)
    {
        CICDraftObject* object = nest.FindObject(name);
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        return p != nullptr ? *p : CICGeomPoint(-1e9, -1e9);
    }
    CICMasterDraftGradation* Start()
    {
        interp.StartMasterDraftGradation(1);
        return Active<CICMasterDraftGradation>();
    }
    int Steps() const { return int(std::count(gradHost.commands.begin(), gradHost.commands.end(), 32771u)); }

    CICDraft nest;
    GradationHost gradHost;
    CICMastersFactory gradFactory {&gradHost};
};

TEST_F(GradationTest, PickedCopyAlignsEveryTrioAtItsPointAndWritesNoRow)
{
    AddTrio(48, 10, 5, 1.0, 0x0000FF);
    AddTrio(50, -20, 30, 1.2, 0x00FF00);
    const int rows = alg.GetNumRecords();
    CICMasterDraftGradation* master = Start();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetMode(), 1);
    EXPECT_EQ(gradHost.prompt, kv::LoadStr(16765) + QLatin1Char(':'));
    EXPECT_EQ(master->GetPickMode(), 8);   // points

    // The А1 of size 50, as the grading view picks it.
    Enter(QStringLiteral("А1_50_170_2"));
    EXPECT_EQ(gradHost.aligned, QStringList {QStringLiteral("А1")});
    for (const char* name : {"А1_48_170_2", "А1_50_170_2"}) {
        EXPECT_DOUBLE_EQ(Copy(QString::fromUtf8(name)).x, 0) << name;
        EXPECT_DOUBLE_EQ(Copy(QString::fromUtf8(name)).y, 0) << name;
    }
    // The rest of each trio moved with it, its own shape kept.
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А2_48_170_2")).x, 100);
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А2_50_170_2")).x, 120);
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А2_50_170_2")).y, 0);
    const CICDraftObject* line = nest.FindObject(QStringLiteral("l_50_170_2"));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->GetColour(), nullptr);
    EXPECT_EQ(*line->GetColour(), 0x00FF00u);

    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    // The current draft itself is not moved.
    EXPECT_DOUBLE_EQ(PointAt(QStringLiteral("А2")).x, 100);
}

TEST_F(GradationTest, TypedNameOfTheDraftAlignsWithoutAPick)
{
    AddTrio(48, 10, 5, 1.0, 0x0000FF);
    AddTrio(50, -20, 30, 1.5, 0x00FF00, QStringLiteral("А2"));
    Start();
    Enter(QStringLiteral(" А2 "));
    EXPECT_EQ(gradHost.aligned, QStringList {QStringLiteral("А2")});
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А2_48_170_2")).x, 100);
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А2_48_170_2")).y, 0);
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А1_48_170_2")).x, 0);
    // A trio without a point of that name stays where it was.
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А1_50_170_2")).x, -20);
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А1_50_170_2")).y, 30);
}

TEST_F(GradationTest, UnknownNameIsRefusedAndThePointIsStillAskedFor)
{
    AddTrio(48, 10, 5, 1.0, 0x0000FF);
    Start();
    EXPECT_EQ(Refusal(QStringLiteral("Z9")), kv::FormatStr(5015, QStringLiteral("Z9")));
    EXPECT_TRUE(gradHost.aligned.isEmpty());
    ASSERT_NE(Active<CICMasterDraftGradation>(), nullptr);
    // The failed search of the nest does not hide the draft's names.
    Enter(QStringLiteral("А1"));
    EXPECT_EQ(gradHost.aligned, QStringList {QStringLiteral("А1")});
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А1_48_170_2")).x, 0);
}

TEST_F(GradationTest, EscLeavesTheNestAsItWas)
{
    AddTrio(48, 10, 5, 1.0, 0x0000FF);
    Start();
    interp.StopActiveMaster();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(gradHost.aligned.isEmpty());
    EXPECT_DOUBLE_EQ(Copy(QStringLiteral("А1_48_170_2")).x, 10);
}

} // namespace
