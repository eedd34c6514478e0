// The shipped standard set and the sample skirt block graded over it: the
// set keeps the figures its description documents, every figure of the set
// gets one trio with front and back, and each piece's waist and hip, measured
// on the model piece's seam line, follow that figure's girths plus the ease
// of the draft.

#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/sampleskirtscene.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/sheet.h"
#include "geometry/geompoint.h"
#include "interpreter/runcontrol.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using kv::test::SampleSkirtScene;

// Internal units (0.1 mm) per centimetre, and the 0.5 mm the issue allows.
constexpr double kCm = 100.0, kTolerance = 5.0;

// The calculated value of the size sign with that designation.
double SignValue(const CICLadderon& set, const QString& designation)
{
    const CICSizeSign& signs = set.GetSizeSigns();
    for (int row = 0; row < signs.GetNumRecords(); ++row)
        if (signs.GetDef(row) == designation)
            return signs.GetCalcValue(row);
    ADD_FAILURE() << "no size sign " << designation.toStdString();
    return 0.0;
}

int CountFigures(const CICLadderon& set)
{
    int n = 0;
    for (int f = 0; f < set.GetFullnessCount(); ++f)
        for (int s = 0; s < set.GetSizeCount(); ++s)
            for (int h = 0; h < set.GetHeightCount(); ++h)
                n += set.GetPresenceCell(s, h, f) > 0;
    return n;
}

TEST(StandardSet, HoldsTheFiguresItsDescriptionDocuments)
{
    CICLadderon set;
    kv::FillStandardSet(set);
    // Written through the set's own writer and read back as the program
    // reads a ".grd".
    QTemporaryDir dir;
    const QString path = dir.filePath(kv::StandardSetName() + QStringLiteral(".grd"));
    set.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CArchive ar(&file, CArchive::load, path);
    CICLadderon read;
    CICLadderon::ReadFileSignature(ar);
    read.Serialize(ar);

    // The description is each table's; the set's own text is its author,
    // which a filled set leaves to whoever writes it.
    EXPECT_TRUE(read.GetAuthor().isEmpty());
    ASSERT_EQ(read.GetTableCount(), 2);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(read.GetTable(t)->GetDescription(), set.GetTable(t)->GetDescription());
        EXPECT_TRUE(read.GetTable(t)->GetDescription().contains(QStringLiteral("164-88-96")));
    }
    EXPECT_EQ(read.GetUnits(), 2);
    EXPECT_EQ(read.GetSizes().front(), QStringLiteral("84"));
    EXPECT_EQ(read.GetSizes().back(), QStringLiteral("120"));
    EXPECT_EQ(read.GetHeights(), (QStringList{"152", "158", "164", "170", "176"}));
    EXPECT_EQ(read.GetFullnesses(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(read.GetAllCombinations(), 0);
    EXPECT_EQ(read.GetTableCount(), 2);
    const int figures = CountFigures(read);
    EXPECT_GT(figures, 100);

    // The base figure is the one documented.
    const int bs = read.FindSize(read.GetParam1Base()), bh = read.FindHeight(read.GetParam2Base()),
              bf = read.FindFullness(read.GetParam3Base());
    ASSERT_EQ(read.CalcValuesForTrio(bs, bh, bf, 0), 1);
    EXPECT_DOUBLE_EQ(SignValue(read, QStringLiteral("Ог")), 88.0);
    EXPECT_DOUBLE_EQ(SignValue(read, QStringLiteral("Об")), 96.0);
    EXPECT_DOUBLE_EQ(SignValue(read, QStringLiteral("Р")), 164.0);
    EXPECT_DOUBLE_EQ(SignValue(read, QStringLiteral("От")), 70.0);

    // Every existing figure: bust = size, height = height, hip = bust + 4 ×
    // fullness, and a waist well below the hip; the two tables meet without
    // a jump at their border (sizes 100 and 104 of one height and fullness
    // differ by one size step).
    int seen = 0;
    for (int f = 0; f < read.GetFullnessCount(); ++f)
        for (int s = 0; s < read.GetSizeCount(); ++s)
            for (int h = 0; h < read.GetHeightCount(); ++h) {
                if (read.GetPresenceCell(s, h, f) <= 0)
                    continue;
                ++seen;
                ASSERT_EQ(read.CalcValuesForTrio(s, h, f, 0), 1) << s << ' ' << h << ' ' << f;
                const double bust = SignValue(read, QStringLiteral("Ог"));
                EXPECT_DOUBLE_EQ(bust, read.GetParam1Value(s).toDouble());
                EXPECT_DOUBLE_EQ(SignValue(read, QStringLiteral("Р")), read.GetParam2Value(h).toDouble());
                EXPECT_DOUBLE_EQ(SignValue(read, QStringLiteral("Об")), bust + 4 * read.GetParam3Value(f).toDouble());
                const double waist = SignValue(read, QStringLiteral("От"));
                EXPECT_GT(SignValue(read, QStringLiteral("Об")) - waist, 18.0);
                EXPECT_LT(SignValue(read, QStringLiteral("Об")) - waist, 30.0);
                EXPECT_GT(SignValue(read, QStringLiteral("Дтб")), 17.0);
                EXPECT_LT(SignValue(read, QStringLiteral("Дтб")), 23.0);
            }
    EXPECT_EQ(seen, figures);
    const int s100 = read.FindSize(QStringLiteral("100")), s104 = read.FindSize(QStringLiteral("104"));
    ASSERT_EQ(read.CalcValuesForTrio(s100, bh, bf, 0), 1);
    const double waist100 = SignValue(read, QStringLiteral("От"));
    ASSERT_EQ(read.CalcValuesForTrio(s104, bh, bf, 0), 1);
    EXPECT_NEAR(SignValue(read, QStringLiteral("От")) - waist100, 4.2, 1e-9);
}

// The seam line of a model piece: the old outline the seam allowance kept
// as a basting line, its lines in the order of the piece's outline.
const CICDetalContour* SeamLine(const CICDetalModel& piece)
{
    for (int i = 0; i < piece.GetObjectCount(); ++i) {
        const auto* c = dynamic_cast<const CICDetalContour*>(piece.GetObjectAt(i));
        if (c != nullptr && c->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)) && c->GetMarkStyle() == -1)
            return c;
    }
    return nullptr;
}

// Distance from outline point p to the straight line through points a, b.
double DistanceToLine(const CICDetalContour& c, int p, int a, int b)
{
    CICDPoint P, A, B;
    c.GetPointAt(P, p);
    c.GetPointAt(A, a);
    c.GetPointAt(B, b);
    const double dx = B.x - A.x, dy = B.y - A.y;
    return std::fabs((P.x - A.x) * dy - (P.y - A.y) * dx) / std::hypot(dx, dy);
}

// The sample graded over every figure of one fullness group of the set
// (all sizes and heights; one group a test keeps each test short).
class SampleSkirtGrading : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        SetModelPieces(nullptr);
        kv::CurrentRecordingService()->Clear();
        ASSERT_TRUE(m_scene.registered);
        CICModelLadderon& set = m_scene.model.GetMainLadderon();
        set.SetIndex(CICModelLadderon::minFullness, GetParam());
        set.SetIndex(CICModelLadderon::maxFullness, GetParam());
        CICInterpreterBuildHost host(m_scene.interp);
        CICModelBuilder(m_scene.model, m_scene.formulas, host).CreateModel(false);
        for (const auto& shown : kv::CurrentRecordingService()->shown)
            ADD_FAILURE() << shown.text.toStdString();
    }

    SampleSkirtScene m_scene;
};

// Per figure: one trio with front and back, and the set's girths graded
// for that trio against the seam line of the front and the back. The draft
// adds 1 cm to the half waist and 2 cm to the half hip, moves the side seam
// 1 cm to the back, and shares the waist suppression 25 % to each side
// seam, 20 % to the front dart and 30 % to the back dart.
TEST_P(SampleSkirtGrading, OneDraftPerFigureWhoseWaistAndHipFollowItsMeasurements)
{
    const CICModel& model = m_scene.model;
    const CICLadderon& set = model.GetMainLadderon().GetLadderon();
    const int f = GetParam();
    int figures = 0;
    for (int s = 0; s < set.GetSizeCount(); ++s)
        for (int h = 0; h < set.GetHeightCount(); ++h)
            figures += set.GetPresenceCell(s, h, f) > 0;
    EXPECT_EQ(model.GetTrioCount(), figures);
    EXPECT_EQ(model.m_bOutdated, 0);
    const CICModelTrioDef& base = model.GetBaseTrio();
    EXPECT_EQ(base.GetValue(0) + '-' + base.GetValue(1) + '-' + base.GetValue(2), QStringLiteral("88-164-2"));

    CICLadderon figuresSet;
    kv::FillStandardSet(figuresSet);
    std::set<QString> seen;
    for (int t = 0; t < model.GetTrioCount(); ++t) {
        const CICModelTrio* trio = model.GetTrio(t);
        const CICModelTrioDef& def = trio->m_TrioDef;
        const QString name = def.GetValue(0) + '-' + def.GetValue(1) + '-' + def.GetValue(2);
        const std::string at = name.toStdString();
        EXPECT_TRUE(seen.insert(name).second) << at;
        EXPECT_EQ(def.GetValue(2), set.GetParam3Value(f)) << at;
        ASSERT_EQ(trio->GetDetalCount(), 2) << at;
        ASSERT_EQ(figuresSet.CalcValuesForTrio(figuresSet.FindSize(def.GetValue(0)), figuresSet.FindHeight(def.GetValue(1)),
                                               figuresSet.FindFullness(def.GetValue(2)), 0),
                  1)
            << at;
        const double waist = SignValue(figuresSet, QStringLiteral("От")) / 2 + 1;
        const double hip = SignValue(figuresSet, QStringLiteral("Об")) / 2 + 2;
        const double suppression = hip - waist;

        const auto* front = dynamic_cast<const CICDetalModel*>(trio->FindDetal(QStringLiteral("Перед")));
        const auto* back = dynamic_cast<const CICDetalModel*>(trio->FindDetal(QStringLiteral("Спинка")));
        ASSERT_TRUE(front && back) << at;
        const CICDetalContour* fs = SeamLine(*front);
        const CICDetalContour* bs = SeamLine(*back);
        ASSERT_TRUE(fs && bs) << at;
        // Front: side waist, waist to the dart, dart, waist to the centre,
        // centre front, hem, side below and above the hip.
        ASSERT_GE(fs->GetLineCount(), 7) << at;
        // Back: centre waist, waist to the dart, dart, waist to the side,
        // side above and below the hip, hem, centre back below and above
        // the hip.
        ASSERT_GE(bs->GetLineCount(), 8) << at;
        const double frontWaist = fs->GetLineLength(0) + fs->GetLineLength(2);
        const double backWaist = bs->GetLineLength(0) + bs->GetLineLength(2);
        const double frontHip = DistanceToLine(*fs, 6, 3, 4);
        const double backHip = DistanceToLine(*bs, 4, 6, 7);

        EXPECT_NEAR(frontWaist + backWaist, waist * kCm, kTolerance) << at;
        EXPECT_NEAR(frontHip + backHip, hip * kCm, kTolerance) << at;
        EXPECT_NEAR(frontHip, (hip / 2 + 1) * kCm, kTolerance) << at;
        EXPECT_NEAR(backHip, (hip / 2 - 1) * kCm, kTolerance) << at;
        EXPECT_NEAR(frontWaist, (hip / 2 + 1 - 0.45 * suppression) * kCm, kTolerance) << at;
        EXPECT_NEAR(backWaist, (hip / 2 - 1 - 0.55 * suppression) * kCm, kTolerance) << at;
        // The front is cut on the fold: its model piece is the whole front,
        // unfolded about the centre front, twice as wide as its half across
        // the grain (which the model turns along x).
        const CICDetalContour* frontBorder = front->GetBorder();
        ASSERT_NE(frontBorder, nullptr) << at;
        EXPECT_EQ(frontBorder->GetLineCount(), 12) << at;
        double x0 = 0, x1 = 0, y1 = 0, y0 = 0;
        frontBorder->GetExtent(&x0, &x1, &y1, &y0, 0);
        EXPECT_GT(y1 - y0, 2 * frontHip) << at;
        // The side seams of front and back sew together.
        EXPECT_NEAR(fs->GetLineLength(5) + fs->GetLineLength(6), bs->GetLineLength(3) + bs->GetLineLength(4), kTolerance)
            << at;
        // The measurement document measured the same draft for the trio.
        EXPECT_NEAR(trio->GetValue(0, 0), frontWaist, kTolerance) << at;
        EXPECT_NEAR(trio->GetValue(1, 0), backWaist, kTolerance) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(FullnessGroups, SampleSkirtGrading, ::testing::Values(0, 1, 2, 3));

// At the base figure the sample runs without a message, and the draft's
// sheet holds the pattern with a margin of a few centimetres, so that
// fitting the view shows the pattern large.
TEST(SampleSkirt, RunsAtTheBaseFigureOnASheetThatFitsIt)
{
    kv::CurrentRecordingService()->Clear();
    SampleSkirtScene scene;
    CICRunControl(scene.interp).RunToLine(-1);
    for (const auto& shown : kv::CurrentRecordingService()->shown)
        ADD_FAILURE() << shown.text.toStdString();
    EXPECT_EQ(scene.formulas.GetTrioParams()[0].value, QStringLiteral("88"));
    EXPECT_DOUBLE_EQ(scene.formulas.GetSizeSignValue(QStringLiteral("Об")), 96.0);
    ASSERT_EQ(scene.draft.GetSheetCount(), 1);
    const CICSheet* sheet = scene.draft.GetSheetAt(0);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const char* name : {"Перед", "Спинка"}) {
        CICDraftObject* object = scene.draft.FindObject(QString::fromUtf8(name));
        ASSERT_NE(object, nullptr) << name;
        const auto* piece = dynamic_cast<const CICDetalDraft*>(object);
        ASSERT_NE(piece, nullptr) << name;
        double x0 = 0, x1 = 0, y1 = 0, y0 = 0;
        piece->GetDetal().GetExtent(&x0, &x1, &y1, &y0, 0);
        minX = std::min(minX, x0);
        maxX = std::max(maxX, x1);
        minY = std::min(minY, y0);
        maxY = std::max(maxY, y1);
    }
    const CICSheetRect& r = sheet->GetRect();
    for (double margin : {minX - r.left, r.right - maxX, minY - r.top, r.bottom - maxY}) {
        EXPECT_GT(margin, 1.0 * kCm);
        EXPECT_LT(margin, 10.0 * kCm);
    }
}

} // namespace
