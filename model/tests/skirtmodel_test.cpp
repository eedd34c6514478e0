// The operators' skirt block graded end to end: every trio of the set runs
// the algorithm with the suite's operators, both draft pieces become model
// pieces, and their sizes follow the size signs.

#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/skirtscene.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/draft.h"
#include "geometry/geomsplain.h"
#include "geometry/tests/splaintable.h"
#include "interpreter/runcontrol.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using kv::test::PieceSides;
using kv::test::SkirtScene;

class SkirtModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetModelPieces(nullptr);
        kv::CurrentRecordingService()->Clear();
        ASSERT_TRUE(m_scene.registered);
        ASSERT_GT(m_scene.rows, 30);
    }
    const CICModelTrio* Trio(const char* s, const char* h, const char* f) const
    {
        return m_scene.model.FindTrio(CICModelTrioDef(QString::fromUtf8(s), QString::fromUtf8(h), QString::fromUtf8(f)));
    }

    SkirtScene m_scene {QStringLiteral(KV_TEST_DATA_DIR "/../../../operators/tests/data/skirt.txt")};
};

TEST_F(SkirtModelTest, EveryTrioHoldsBothPiecesGradedBySizeAndHeight)
{
    CICInterpreterBuildHost host(m_scene.interp);
    CICModelBuilder(m_scene.model, m_scene.formulas, host).CreateModel(false);
    for (const auto& shown : kv::CurrentRecordingService()->shown)
        ADD_FAILURE() << shown.text.toStdString();
    const CICModel& model = m_scene.model;
    ASSERT_EQ(model.GetTrioCount(), 24);
    EXPECT_EQ(model.m_bOutdated, 0);
    for (int t = 0; t < model.GetTrioCount(); ++t) {
        const CICModelTrio* trio = model.GetTrio(t);
        ASSERT_EQ(trio->GetDetalCount(), 2) << t;
        EXPECT_NE(trio->FindDetal(QStringLiteral("Перед")), nullptr);
        EXPECT_NE(trio->FindDetal(QStringLiteral("Спинка")), nullptr);
        EXPECT_EQ(static_cast<const CICDetalModel*>(trio->GetDetal(0))->GetTrio(), trio);
    }
    // The base trio measures the sample: hips 2 × 250 mm, length 600 mm
    // (stored in 0.1 mm).
    const CICModelTrio* base = model.FindTrio(model.GetBaseTrio());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(model.GetBaseTrio().GetValue(0), QStringLiteral("46"));
    EXPECT_DOUBLE_EQ(base->GetValue(0, 0), 5000.0);
    EXPECT_DOUBLE_EQ(base->GetValue(1, 0), 6000.0);

    // One size up: hips +4 cm (front 10 mm wider), length +5 mm; one
    // height up: length +20 mm, width unchanged (pieces in 0.1 mm).
    const auto b = PieceSides(*Trio("46", "164", "1"), QStringLiteral("Перед"));
    const auto s = PieceSides(*Trio("48", "164", "1"), QStringLiteral("Перед"));
    const auto h = PieceSides(*Trio("46", "170", "1"), QStringLiteral("Перед"));
    EXPECT_NEAR(s.first - b.first, 50.0, 1e-6);
    EXPECT_NEAR(s.second - b.second, 100.0, 1e-6);
    EXPECT_NEAR(h.first - b.first, 200.0, 1e-6);
    EXPECT_NEAR(h.second - b.second, 0.0, 1e-6);
    // Afterwards the draft and the formulas show the base trio again.
    EXPECT_EQ(m_scene.formulas.GetTrioParams()[0].value, QStringLiteral("46"));
}

// "Автосохранение модели": a completed build writes the model for the
// marker module under its file name in DosModelPath, and its title into the
// history file.
TEST_F(SkirtModelTest, BuiltModelIsSavedForTheMarkerModule)
{
    QTemporaryDir dir;
    CICParamsVuredaruzaz params;
    CICParamsCommon* previous = SetAppParams(&params);
    params.m_strDosModelPath = dir.path();
    params.m_strKroveta2Path = dir.path();
    m_scene.model.m_strFileName = QStringLiteral("skirt.mod");
    CICInterpreterBuildHost host(m_scene.interp);
    CICModelBuilder(m_scene.model, m_scene.formulas, host).CreateModel(false);
    const QString path = dir.filePath(QStringLiteral("skirt.mod"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("MODVERSION20010401"));
    QStringList shown;
    for (const auto& e : kv::CurrentRecordingService()->shown)
        shown.append(e.text);
    EXPECT_EQ(shown, QStringList {kv::FormatStr(2019, path)});
    QFile history(dir.filePath(QStringLiteral("model.hst")));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), QByteArray("skirt.mod\r\n"));
    history.close();

    // Exported before to a folder of its own: the model goes there again.
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("yubka"));
    m_scene.model.m_strFileName = chosen;
    QFile::remove(path);
    kv::CurrentRecordingService()->Clear();
    CICModelBuilder(m_scene.model, m_scene.formulas, host).CreateModel(false);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(path));
    shown.clear();
    for (const auto& e : kv::CurrentRecordingService()->shown)
        shown.append(e.text);
    EXPECT_EQ(shown, QStringList {kv::FormatStr(2019, chosen)});
    m_scene.model.m_strFileName = QStringLiteral("skirt.mod");

    // Switched off, or without a file name, nothing is written.
    QFile::remove(path);
    params.m_bModelAutosave = 0;
    CICModelBuilder(m_scene.model, m_scene.formulas, host).CreateModel(false);
    EXPECT_FALSE(QFile::exists(path));
    SetAppParams(previous);
}

// The skirt's curves after one run of its base trio, the sides the seam
// allowances follow: the point at a parameter is the plain evaluation of the
// coefficient table at random parameters over each curve and a little past
// its ends, at every node and just beside it.
TEST_F(SkirtModelTest, CurvePointsAreTheirTablesCubics)
{
    m_scene.formulas.InsertSizeSignsForTrio(1, 1, 0);
    CICRunControl(m_scene.interp).RunToLine(-1);
    CICDraft& draft = m_scene.draft;
    std::vector<const CICGeomSplain*> curves;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        const CICDraftObject* object = draft.GetObjectAt(row);
        if (object == nullptr)
            continue;
        if (const auto* s = dynamic_cast<const CICGeomSplain*>(object->GetGeom()))
            curves.push_back(s);
        if (const auto* piece = dynamic_cast<const CICDetalDraft*>(object))
            if (const CICDetalContour* border = piece->GetDetal().GetBorder())
                for (int i = 0; i < border->GetLineCount(); ++i)
                    if (const auto* s = dynamic_cast<const CICGeomSplain*>(border->GetLine(i)))
                        curves.push_back(s);
    }
    ASSERT_GE(curves.size(), 4u);
    std::mt19937 rng(47);
    int compared = 0;
    for (const CICGeomSplain* s : curves) {
        ASSERT_GE(s->GetNodeCount(), 2);
        const double end = s->GetNodeParam(s->GetNodeCount() - 1);
        std::uniform_real_distribution<double> at(-0.05 * end, 1.05 * end);
        std::vector<double> ts;
        for (int k = 0; k < 3000; ++k)
            ts.push_back(at(rng));
        for (int i = 0; i < s->GetNodeCount(); ++i) {
            const double p = s->GetNodeParam(i);
            ts.insert(ts.end(), {p, std::nextafter(p, -HUGE_VAL), std::nextafter(p, HUGE_VAL)});
        }
        for (double t : ts) {
            double x = 0, y = 0, wx = 0, wy = 0;
            s->GetPointAt(t, &x, &y);
            TablePointAt(*s, t, &wx, &wy);
            ASSERT_NEAR(x, wx, 1e-9) << compared << " t=" << t;
            ASSERT_NEAR(y, wy, 1e-9) << compared << " t=" << t;
            ++compared;
        }
    }
}

} // namespace
