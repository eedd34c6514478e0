// The outside check: the graded skirt sample written as HPGL is read by
// hp2xx, and the piece outlines it draws lie on the pieces' outlines.

#include "output/deviceoutput.h"
#include "output/devicehpgl.h"
#include "output/drawvectorflow.h"
#include "output/flow.h"
#include "output/tests/hp2xxcheck.h"

#include "draft/detalmodel.h"
#include "geometry/drawparams.h"
#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/skirtscene.h"
#include "platform/messages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Hp2xxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (hp2xx::Program().isEmpty())
            GTEST_SKIP() << "hp2xx is not installed (scripts/setup installs it)";
        SetModelPieces(nullptr);
        ASSERT_TRUE(m_scene.registered);
        CICInterpreterBuildHost host(m_scene.interp);
        CICModelBuilder(m_scene.model, m_scene.formulas, host).CreateModel(false);
        ASSERT_EQ(m_scene.model.GetTrioCount(), 24);
        CICDeviceSettings::Current() = {};
    }

    // Every piece of every trio drawn into one job, as the model view draws
    // its nest; the outline points (mm) beside.
    void RecordNest(CICFlow& job, std::vector<QPointF>& outline)
    {
        CICDrawParams params;
        CICDrawVectorFlow recorder(&job, &params, 1.0);
        for (int t = 0; t < m_scene.model.GetTrioCount(); ++t) {
            const CICModelTrio* trio = m_scene.model.GetTrio(t);
            for (int p = 0; p < trio->GetDetalCount(); ++p) {
                auto* piece = dynamic_cast<CICDetalModel*>(trio->GetDetal(p));
                ASSERT_NE(piece, nullptr);
                recorder.MarkFlow(job.CountPieces() + 1);
                piece->Draw(nullptr, &recorder);
                for (const QPointF& q : hp2xx::OutlinePoints(*piece, nullptr))
                    outline.push_back(q / 10.0);
            }
        }
        job.SetName(QStringLiteral("Юбка"));
    }

    kv::test::SkirtScene m_scene {QStringLiteral(KV_TEST_DATA_DIR "/../../../operators/tests/data/skirt.txt")};
    QTemporaryDir m_dir;
};

TEST_F(Hp2xxTest, GradedSkirtDrawsOnThePiecesOutlines)
{
    CICFlow job;
    std::vector<QPointF> outline;
    RecordNest(job, outline);
    ASSERT_GT(job.GetCount(), 100);
    ASSERT_GT(outline.size(), 200u);
    CICDRect bounds;
    job.GetBounds(bounds);

    // Both ways a plotter takes smooth lines: as chords and as Beziers.
    for (bool bezier : {false, true}) {
        SCOPED_TRACE(bezier ? "BZ" : "chords");
        CICDeviceHPGL device;
        device.m_strFolder = m_dir.path();
        device.SetOption(CICDevice::OptSmoothLines, bezier);
        CICFlow copy;
        for (int i = 0; i < job.GetCount(); ++i)
            kv::output::AppendItemCopy(copy, *job.GetAt(i));
        copy.SetName(bezier ? QStringLiteral("bz") : QStringLiteral("chords"));
        const QString path = kv::output::SendJob(device, copy);

        const hp2xx::Drawing drawing = hp2xx::Draw(path);
        ASSERT_TRUE(drawing.ran);
        EXPECT_EQ(drawing.exitCode, 0) << drawing.log.toStdString();
        EXPECT_TRUE(drawing.log.contains(QStringLiteral("Unexpected event(s):  0"))) << drawing.log.toStdString();
        ASSERT_GT(drawing.lines.size(), 500u);
        // hp2xx's origin is the lower left corner of the job.
        std::vector<QPointF> shifted;
        for (const QPointF& p : outline)
            shifted.push_back(p - QPointF(bounds.left / 10.0, bounds.bottom / 10.0));
        EXPECT_LT(hp2xx::WorstDistance(drawing.lines, shifted), 0.1);
    }
}

} // namespace
