// The outside check: graded skirts written as HPGL are read by hp2xx, and
// the piece outlines it draws lie on the pieces' outlines, every plotted
// point within a twentieth of a millimetre of its own piece's outline.

#include "output/deviceoutput.h"
#include "output/devicehpgl.h"
#include "output/drawvectorflow.h"
#include "output/flow.h"
#include "output/tests/hp2xxcheck.h"

#include "draft/detalmodel.h"
#include "geometry/drawparams.h"
#include "geometry/transformrotor.h"
#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/sampleskirtscene.h"
#include "model/tests/skirtscene.h"
#include "platform/messages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class Hp2xxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (hp2xx::Program().isEmpty())
            GTEST_SKIP() << "hp2xx is not installed (scripts/setup installs it)";
        SetModelPieces(nullptr);
        CICDeviceSettings::Current() = {};
    }

    void BuildModel(kv::test::BuildScene& scene)
    {
        CICInterpreterBuildHost host(scene.interp);
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    }

    // Every piece of every trio drawn into one job, each in a cell of its
    // own so that a plotted point is measured against its own piece; the
    // outline points (mm) and the outline's fine chords (mm) beside. curves:
    // smooth lines go to the job as curves, as a plotter's draw parameters
    // ask, rather than as the view's chords. outlineOnly: nothing but the
    // pieces' outlines is drawn.
    void RecordNest(const CICModel& model, CICFlow& job, bool curves, bool outlineOnly)
    {
        std::vector<CICDetal*> pieces;
        for (int t = 0; t < model.GetTrioCount(); ++t) {
            const CICModelTrio* trio = model.GetTrio(t);
            for (int p = 0; p < trio->GetDetalCount(); ++p) {
                auto* piece = dynamic_cast<CICDetalModel*>(trio->GetDetal(p));
                ASSERT_NE(piece, nullptr);
                pieces.push_back(piece);
            }
        }
        m_outline.clear();
        m_chords.clear();
        CICDrawParams params;
        params.m_bBezier = curves ? 1 : 0;
        if (outlineOnly)
            for (int kind = 0; kind < params.GetKindCount(); ++kind)
                params.SetKindDrawn(kind, kind == DRAWKIND_PIECE_BORDER);
        CICDrawVectorFlow recorder(&job, &params, 1.0);
        double cell = 0.0;
        for (const CICDetal* piece : pieces) {
            double minX = 0, maxX = 0, maxY = 0, minY = 0;
            piece->GetExtent(&minX, &maxX, &maxY, &minY, 0);
            cell = std::max({cell, maxX - minX, maxY - minY});
        }
        cell += 500.0;
        CICTransformRotor placement;
        for (size_t i = 0; i < pieces.size(); ++i) {
            double minX = 0, maxX = 0, maxY = 0, minY = 0;
            pieces[i]->GetExtent(&minX, &maxX, &maxY, &minY, 0);
            placement.Set(double(i % 8) * cell - minX, double(i / 8) * cell - minY, 0.0, 0);
            recorder.SetTransform(&placement);
            recorder.MarkFlow(job.CountPieces() + 1);
            pieces[i]->Draw(nullptr, &recorder);
            for (const QPointF& q : hp2xx::OutlinePoints(*pieces[i], &placement))
                m_outline.push_back(q / 10.0);
            for (const QLineF& chord : hp2xx::OutlineChords(*pieces[i], &placement))
                m_chords.emplace_back(chord.p1() / 10.0, chord.p2() / 10.0);
        }
        recorder.SetTransform(nullptr);
        job.SetName(QStringLiteral("Юбка"));
    }

    // The job written by the HPGL device, smooth lines as Beziers or as
    // chords, and drawn by hp2xx; its lines in the job's frame (mm).
    std::vector<QLineF> Plot(const CICFlow& job, bool bezier)
    {
        CICDeviceHPGL device;
        device.m_strFolder = m_dir.path();
        device.SetOption(CICDevice::OptSmoothLines, bezier);
        CICFlow copy;
        for (int i = 0; i < job.GetCount(); ++i)
            kv::output::AppendItemCopy(copy, *job.GetAt(i));
        copy.SetName(bezier ? QStringLiteral("bz") : QStringLiteral("chords"));
        const QString path = kv::output::SendJob(device, copy);

        const hp2xx::Drawing drawing = hp2xx::Draw(path);
        EXPECT_TRUE(drawing.ran);
        EXPECT_EQ(drawing.exitCode, 0) << drawing.log.toStdString();
        EXPECT_TRUE(drawing.log.contains(QStringLiteral("Unexpected event(s):  0"))) << drawing.log.toStdString();
        // hp2xx's origin is the lower left corner of the job.
        CICDRect bounds;
        job.GetBounds(bounds);
        const QPointF corner(bounds.left / 10.0, bounds.bottom / 10.0);
        std::vector<QLineF> lines;
        for (const QLineF& l : drawing.lines)
            lines.emplace_back(l.p1() + corner, l.p2() + corner);
        return lines;
    }

    QTemporaryDir m_dir;
    std::vector<QPointF> m_outline;
    std::vector<QLineF> m_chords;
};

// The bound a plotted point keeps from its piece's outline (mm).
constexpr double kPlotTolerance = 0.05;
// The view's own chords end on whole device units, a tenth of a
// millimetre at the job's scale: up to 0.071 mm off the curve.
constexpr double kViewChordTolerance = 0.1;

TEST_F(Hp2xxTest, GradedSkirtDrawsOnThePiecesOutlines)
{
    kv::test::SkirtScene scene(QStringLiteral(KV_TEST_DATA_DIR "/../../../operators/tests/data/skirt.txt"));
    ASSERT_TRUE(scene.registered);
    BuildModel(scene);
    ASSERT_EQ(scene.model.GetTrioCount(), 24);
    // As the model view records its nest for a device: smooth lines as the
    // view's chords or as curves.
    for (bool curves : {false, true}) {
        SCOPED_TRACE(curves ? "recorded as curves" : "recorded as chords");
        CICFlow job;
        RecordNest(scene.model, job, curves, false);
        ASSERT_GT(job.GetCount(), 100);
        ASSERT_GT(m_outline.size(), 200u);
        // Both ways a plotter takes smooth lines: as chords and as Beziers.
        for (bool bezier : {false, true}) {
            SCOPED_TRACE(bezier ? "BZ" : "chords");
            const std::vector<QLineF> lines = Plot(job, bezier);
            ASSERT_GT(lines.size(), 500u);
            EXPECT_LT(hp2xx::WorstDistance(lines, m_outline), curves ? kPlotTolerance : kViewChordTolerance);
        }
    }
}

TEST_F(Hp2xxTest, EveryPlottedPointOfTheGradedSampleLiesOnItsPiecesOutline)
{
    kv::test::SampleSkirtScene scene;
    ASSERT_TRUE(scene.registered);
    CICModelLadderon& set = scene.model.GetMainLadderon();
    set.SetIndex(CICModelLadderon::minFullness, set.GetIndex(CICModelLadderon::baseFullness));
    set.SetIndex(CICModelLadderon::maxFullness, set.GetIndex(CICModelLadderon::baseFullness));
    BuildModel(scene);
    ASSERT_GT(scene.model.GetTrioCount(), 4);
    // The outlines alone, their smooth lines recorded as curves.
    CICFlow job;
    RecordNest(scene.model, job, true, true);
    for (bool bezier : {false, true}) {
        SCOPED_TRACE(bezier ? "BZ" : "chords");
        const std::vector<QLineF> lines = Plot(job, bezier);
        ASSERT_GT(lines.size(), 500u);
        std::vector<QPointF> plotted;
        for (const QLineF& l : lines)
            plotted.insert(plotted.end(), {l.p1(), l.p2()});
        EXPECT_LT(hp2xx::WorstDistance(m_chords, plotted), kPlotTolerance);
        EXPECT_LT(hp2xx::WorstDistance(lines, m_outline), kPlotTolerance);
    }
}

} // namespace
