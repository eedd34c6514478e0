// DOS model pieces graded to a size and height and turned into pattern
// pieces, and the model import from files over the algorithm and DOS forms.

#include "output/dosmodel.h"
#include "output/tests/storedmodelfile.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/tests/rectpiece.h"
#include "geometry/exception.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "interpreter/algorithmmodule.h"
#include "model/model.h"
#include "model/modelimport.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QString DosData(const QString& name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/dosmodel/") + name;
}

std::vector<std::pair<int, int>> XYs(const std::vector<CMPoint>& c)
{
    std::vector<std::pair<int, int>> r;
    for (const CMPoint& p : c)
        r.emplace_back(p.x, p.y);
    return r;
}

std::vector<std::pair<double, double>> Nodes(const CICGeomLine* line)
{
    std::vector<std::pair<double, double>> r;
    if (const auto* spline = dynamic_cast<const CICGeomSplain*>(line))
        for (int k = 0; k < spline->GetNodeCount(); ++k) {
            double x = 0, y = 0;
            spline->GetNodeXY(k, &x, &y);
            r.emplace_back(x, y);
        }
    return r;
}

// Sizes 48 and 52 (step 4), heights 158 and 170 (step 6), base 48 and 170,
// every combination valid.
class DosGradingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model.m_strSetCode = QStringLiteral("0000");
        m_model.m_nBaseSize = 48;
        m_model.m_nBaseHeight = 170;
        m_model.m_nSizeCount = 2;
        m_model.m_nHeightCount = 2;
        m_model.m_arSizes[0] = QStringLiteral("48");
        m_model.m_arSizes[1] = QStringLiteral("52");
        m_model.m_arHeights[0] = QStringLiteral("158");
        m_model.m_arHeights[1] = QStringLiteral("170");
        m_piece.m_pModel = &m_model;
    }
    // A base contour of the piece with its increments per point: x and y
    // per size step, x and y per height step.
    void AddContour(int kind, int subKind, const std::vector<CMPoint>& points,
                    const std::vector<std::array<int, 4>>& increments = {})
    {
        const int c = int(m_piece.m_arContours.size());
        m_piece.AddContour(kind, int(points.size()), subKind);
        for (size_t i = 0; i < points.size(); ++i) {
            m_piece.SetPoint(points[i], c, int(i));
            if (i < increments.size())
                for (int k = 0; k < 4; ++k)
                    m_piece.m_arIncrements[size_t(c)][size_t(k)][i] = increments[i][size_t(k)];
        }
    }

    CICDosModel m_model;
    CICDosStdLek m_piece;
};

TEST_F(DosGradingTest, KeyPointsMoveByTheirStepsAndTheRestFollow)
{
    // Key points at (0, 0) and (100, 0) with a curve point between them.
    AddContour(DOS_CONTOUR_OUTLINE, 0, {{2, 0, 0}, {1, 51, 3}, {2, 100, 0}, {2, 0, 100}},
               {{1, 1, 0, 0}, {7, 7, 7, 7}, {26, 4, -12, 6}, {0, 0, 0, 0}});
    // The base size and height: the base form point for point.
    const CGradForm* base = m_piece.FindForm(48, 170);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(XYs(base->m_arContours[0]), XYs(m_piece.m_arContours[0]));
    // One size step up and two height steps down: a key point moves by its
    // per-size step less twice its per-height step.
    const CGradForm* form = m_piece.FindForm(52, 158);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->m_arContours[0][0].x, 1);
    EXPECT_EQ(form->m_arContours[0][0].y, 1);
    EXPECT_EQ(form->m_arContours[0][2].x, 100 + 26 + 24);
    EXPECT_EQ(form->m_arContours[0][2].y, 4 - 12);
    EXPECT_EQ(m_piece.FindForm(52, 158), form) << "made once and kept";
    // Not a combination of the model: no form.
    EXPECT_EQ(m_piece.FindForm(50, 170), nullptr);
}

TEST_F(DosGradingTest, CurvePointScalesWithItsKeyPoints)
{
    // (0, 0) moves by (1, 1), (100, 0) by (101, 1): twice as far apart, no
    // turn; the point between lands at twice its offset, +0.5 truncated.
    const std::vector<CMPoint> base = {{2, 0, 0}, {1, 51, 3}, {2, 100, 0}};
    std::array<std::vector<int>, 4> inc = {std::vector<int>{1, 0, 101}, std::vector<int>{1, 0, 1},
                                           std::vector<int>(3), std::vector<int>(3)};
    std::vector<CMPoint> out;
    GradeContour(1, 0, base, inc, out);
    EXPECT_EQ(out[1].x, 103);   // 1 + 0.5 + 102
    EXPECT_EQ(out[1].y, 7);     // 1 + 0.5 + 6
    EXPECT_EQ(out[1].type, 1);
}

TEST_F(DosGradingTest, FoldedOutlineMirrorsItsFirstHalf)
{
    // Nine points, fold types at 0 and 4; the fold is the line x = 0.
    const std::vector<CMPoint> base = {{6, 0, 0},     {2, 50, 0},    {2, 100, 50}, {2, 50, 100}, {8, 0, 100},
                                       {2, -50, 100}, {2, -100, 50}, {2, -50, 0},  {2, 0, 0}};
    std::array<std::vector<int>, 4> inc = {std::vector<int>{0, 5, 10, 5, 0, 0, 0, 0, 0},
                                           std::vector<int>{-5, -5, 0, 5, 5, 0, 0, 0, 0},
                                           std::vector<int>(9), std::vector<int>(9)};
    std::vector<CMPoint> out;
    GradeContour(1, 0, base, inc, out);
    const std::vector<std::pair<int, int>> want = {{0, 0},     {55, 0},    {110, 55}, {55, 110}, {0, 110},
                                                   {-55, 110}, {-110, 55}, {-55, 0},  {0, 5}};
    EXPECT_EQ(XYs(out), want);
    EXPECT_EQ(out[5].type, 2);
    // The mirror image of a point in a line, and a point on its first end.
    const CMPoint m = MirrorPoint({0, 0, 0}, {0, 0, 10}, {2, 30, 7});
    EXPECT_EQ(m.x, -30);
    EXPECT_EQ(m.y, 7);
    EXPECT_EQ(MirrorPoint({0, 5, 5}, {0, 10, 0}, {9, 5, 5}).type, 9);
}

TEST_F(DosGradingTest, AllowanceMarksEndTheirSpline)
{
    std::vector<CMPoint> points = {{2, 0, 0}, {10, 10, 0}, {9, 20, 5}, {10, 30, 0}, {2, 40, 0}};
    CICDetalContourModel contour;
    CICDosLek::BuildContourModel(points, contour, true);
    ASSERT_EQ(contour.GetLineCount(), 2);
    EXPECT_EQ(Nodes(contour.GetLine(0)), (std::vector<std::pair<double, double>>{{0, 0}, {10, 0}}));
    EXPECT_EQ(Nodes(contour.GetLine(1)), (std::vector<std::pair<double, double>>{{30, 0}, {40, 0}}));
    ASSERT_EQ(contour.GetObliqueNotchCount(), 1);
    EXPECT_EQ(contour.GetObliqueNotchPoint(0)->x, 10);
    EXPECT_EQ(contour.GetObliqueNotchEnd(0)->x, 20);
    // An outline that starts inside a curve starts at its first key point.
    std::vector<CMPoint> curve = {{1, 0, 0}, {1, 5, 5}, {4, 10, 0}, {2, 20, 0}, {1, 0, 0}};
    CICDetalContourModel turned;
    CICDosLek::BuildContourModel(curve, turned, true);
    EXPECT_EQ(XYs(curve), (std::vector<std::pair<int, int>>{{10, 0}, {20, 0}, {0, 0}, {5, 5}, {10, 0}}));
    EXPECT_EQ(turned.GetNotchPointCount(), 2) << "the notch point at the start and again at the end";
}

TEST_F(DosGradingTest, GrainContourTurnsThePieceAlongX)
{
    AddContour(DOS_CONTOUR_OUTLINE, 0, {{2, -20, 0}, {2, -20, 50}, {2, 20, 50}, {2, 20, 0}, {2, -20, 0}});
    AddContour(DOS_CONTOUR_BASELINE, 0, {{2, 5, 5}, {2, 5, 6}});
    AddContour(DOS_CONTOUR_INNER, 6, {{2, 0, 0}, {2, 0, 10}});
    AddContour(DOS_CONTOUR_INNER, 5, {{2, 3, 3}});
    AddContour(DOS_CONTOUR_INNER, 12, {{2, 1, 1}, {2, 1, 20}});
    AddContour(DOS_CONTOUR_CROSSES, 0, {{2, 0, 25}});
    CICDetalModel piece;
    m_piece.ConvertToDetal(piece, 48, 170);
    const auto* grain =
        dynamic_cast<const CICDetalVectorModel*>(piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0));
    ASSERT_NE(grain, nullptr);
    // The base line takes the grain's ends, and the piece is turned by −π/2.
    EXPECT_NEAR(grain->GetEnd()->y, grain->GetStart()->y, 1e-9);
    EXPECT_NEAR(grain->GetEnd()->x - grain->GetStart()->x, 10, 1e-9);
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    piece.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(minX, 0, 1e-9);
    EXPECT_NEAR(minY, 0, 1e-9);
    EXPECT_NEAR(maxX, 50, 1e-9);
    EXPECT_NEAR(maxY, 40, 1e-9);
    EXPECT_EQ(piece.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindMarkCross)), 1);
    EXPECT_EQ(piece.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCross)), 1);
    const auto* matching = dynamic_cast<const CICDetalKindMatching*>(
        piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindMatching), 0)->GetKind());
    EXPECT_EQ(matching->m_nNumber, 12);
    // A matching with one point is a broken file.
    AddContour(DOS_CONTOUR_INNER, 13, {{2, 1, 1}});
    for (CGradForm* f : m_piece.m_arForms)
        delete f;
    m_piece.m_arForms.clear();
    CICDetalModel broken;
    EXPECT_THROW(m_piece.ConvertToDetal(broken, 48, 170), CInvalidArgException);
}

// ---- the model import ---------------------------------------------------------------

class ModelFileImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::CurrentRecordingService()->Clear();
        kv::SetDosModelImporter(kv::ImportDosModel);
        m_previous = SetAppParams(&m_params);
        m_params.m_strDosModelPath = m_dir.filePath(QStringLiteral("dos"));
        QDir().mkpath(m_params.m_strDosModelPath);
    }
    void TearDown() override
    {
        SetAppParams(m_previous);
        kv::SetDosModelImporter(nullptr);
    }
    QString Copy(const char* fixture, const QString& to)
    {
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(DosData(QString::fromLatin1(fixture)), to));
        return to;
    }
    static QString Error(CICModel& model, const QString& path, double kx = -1, double ky = -1)
    {
        try {
            kv::ImportModelFile(model, path, nullptr, kx, ky);
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }

    QTemporaryDir m_dir;
    CICParamsCommon m_params;
    CICParamsCommon* m_previous = nullptr;
};

TEST_F(ModelFileImportTest, DosModelWithSet0000HasEveryCombination)
{
    m_params.m_bDosModelFaceDown = 1;
    CICModel model;
    const QString path = Copy("flag0.mod", m_dir.filePath(QStringLiteral("flag0.mod")));
    ASSERT_EQ(Error(model, path), QString());
    // Sizes 88 to 104 by 4, heights 158, 164 and 170: fifteen trios.
    EXPECT_EQ(model.GetTrioCount(), 15);
    const CICLadderon& grading = model.GetMainLadderon().GetLadderon();
    EXPECT_EQ(grading.GetParam1Name(), QStringLiteral("Размер"));
    EXPECT_EQ(grading.GetSizeCount(), 5);
    EXPECT_EQ(grading.GetParam3Value(0), QStringLiteral("2"));
    EXPECT_EQ(model.GetBaseTrio().GetValue(0), QStringLiteral("96"));
    EXPECT_EQ(model.GetMainLadderon().GetIndex(CICModelLadderon::maxSize), 4);
    EXPECT_EQ(model.IsFaceDown(), 1);
    EXPECT_EQ(model.m_bOutdated, 0);
    const CICModelTrio* trio = model.GetTrio(0);
    EXPECT_EQ(trio->m_TrioDef.GetValue(0), QStringLiteral("88"));
    ASSERT_EQ(trio->GetDetalCount(), 2);
    const auto* back = dynamic_cast<const CICDetalModel*>(trio->GetDetal(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), QStringLiteral("Спинка"));
    // The six cutting words paired as the export writes them: the stored
    // -1250 becomes the deviation 12.
    EXPECT_DOUBLE_EQ(back->GetInfo().m_dDeviation, 12);
    EXPECT_DOUBLE_EQ(back->GetInfo().m_dWarp, 1.5);
    EXPECT_DOUBLE_EQ(back->GetInfo().m_dAlignment, 3);
    EXPECT_NE(back->GetBorder(), nullptr);
}

TEST_F(ModelFileImportTest, ScaleFactorsAndTheDosModelFolder)
{
    const QString name = QStringLiteral("flag0.mod");
    Copy("flag0.mod", QDir(m_params.m_strDosModelPath).filePath(name));
    CICModel plain, scaled, halfGiven;
    ASSERT_EQ(Error(plain, QStringLiteral("\\\\") + name), QString());
    ASSERT_EQ(Error(scaled, QStringLiteral("\\\\") + name, 1.5, 2), QString());
    ASSERT_EQ(Error(halfGiven, QStringLiteral("\\\\") + name, 0, 1.5), QString());
    auto extent = [](const CICModel& m) {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        dynamic_cast<const CICDetal*>(m.GetTrio(0)->GetDetal(0))->GetExtent(&minX, &maxX, &maxY, &minY, 0);
        return std::make_pair(maxX - minX, maxY - minY);
    };
    EXPECT_EQ(extent(halfGiven), extent(plain));
    // Points and steps are scaled and rounded apart: within a few units.
    EXPECT_NEAR(extent(scaled).first, 1.5 * extent(plain).first, 3.0);
    EXPECT_NEAR(extent(scaled).second, 2 * extent(plain).second, 3.0);
    // A name missing in the DOS model folder goes to the algorithm folder
    // rule, where it is missing too.
    CICModel missing;
    EXPECT_EQ(Error(missing, QStringLiteral("\\\\other.mod")), kv::FormatStr(2016, QStringLiteral("\\\\other.mod")));
    EXPECT_EQ(Error(missing, QStringLiteral("\\\\..\\flag0.mod")), kv::FormatStr(2016, QStringLiteral("\\\\..\\flag0.mod")));
}

TEST_F(ModelFileImportTest, RefusedDosFileGivesTheReadersMessageOnceAndLeavesTheModelEmpty)
{
    // An untagged file that does not begin with its own name, and a tagged
    // one cut short: the reader's own message as the one error, not
    // wrapped as an algorithm that failed to load, shown by nobody yet.
    QFile whole(DosData(QStringLiteral("tagged0401.mod")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray tagged = whole.readAll();
    QFile cut(m_dir.filePath(QStringLiteral("cut.mod")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(tagged.left(tagged.size() / 2));
    cut.close();
    const QString path = Copy("KURTKA.MOD", m_dir.filePath(QStringLiteral("OTHER.MOD")));
    const QString good = Copy("flag0.mod", m_dir.filePath(QStringLiteral("flag0.mod")));
    CICModel model;
    for (const auto& [file, title] : {std::pair{path, QStringLiteral("OTHER.MOD")},
                                      std::pair{cut.fileName(), QStringLiteral("cut.mod")}}) {
        ASSERT_EQ(Error(model, good), QString());
        ASSERT_GT(model.GetTrioCount(), 0);
        EXPECT_EQ(Error(model, file), kv::FormatStr(2239, title)) << title.toStdString();
        EXPECT_TRUE(kv::CurrentRecordingService()->shown.empty()) << title.toStdString();
        EXPECT_EQ(model.GetTrioCount(), 0) << title.toStdString();
    }
    // A missing name is tried without its extension.
    QFile::rename(good, m_dir.filePath(QStringLiteral("flag0")));
    EXPECT_EQ(Error(model, m_dir.filePath(QStringLiteral("flag0.cnstr"))), QString());
    EXPECT_GT(model.GetTrioCount(), 0);
}

// Versions 10 to 23 are read; an older or newer one, and the algorithm
// and work signatures, are refused with the reading error carrying the
// version's message; each twice, into a fresh model and into a read one.
TEST_F(ModelFileImportTest, VersionsAndSignaturesOutsideTheModelFileAreRefused)
{
    struct Case {
        const char* signature;
        int version;
        int inner;   // 0: read
    };
    const QString path = m_dir.filePath(QStringLiteral("skirt.cnstr"));
    CICModel read;
    for (const Case& c : {Case{"kvstu", 23, 0}, Case{"kvstu", 10, 0}, Case{"kvstu", 24, 2266}, Case{"kvstu", 9, 2265},
                          Case{"kvalg", 23, 2265}, Case{"kvwrk", 23, 2265}}) {
        std::vector<std::unique_ptr<CICDetalModel>> pieces;
        pieces.push_back(kv::test::RectBorderPiece("Перед", 10, 20, 100, 50));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(StoredModelFile(c.signature, c.version, std::move(pieces)));
        file.close();
        const QString inner = c.inner == 2266 ? kv::FormatStr(2266, path, 23) : kv::FormatStr(2265, path);
        const QString expected = c.inner == 0 ? QString() : kv::FormatStr(2267, path, inner);
        for (int time = 0; time < 2; ++time) {
            CICModel fresh;
            EXPECT_EQ(Error(time == 0 ? fresh : read, path), expected) << c.signature << " " << c.version;
            if (c.inner == 0) {
                EXPECT_EQ((time == 0 ? fresh : read).GetTrioCount(), 1) << c.signature << " " << c.version;
            }
        }
    }
}

TEST_F(ModelFileImportTest, AlgorithmFileModelIsScaledAboutTheOrigin)
{
    std::vector<std::unique_ptr<CICDetalModel>> pieces;
    pieces.push_back(kv::test::RectBorderPiece("Перед", 10, 20, 100, 50));
    const QString path = m_dir.filePath(QStringLiteral("skirt.cnstr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(StoredModelFile("kvdem", 23, std::move(pieces)));
    file.close();
    CICModel model;
    ASSERT_EQ(Error(model, path, 1.5, 2), QString());
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    dynamic_cast<const CICDetal*>(model.GetTrio(0)->GetDetal(0))->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(minX, 15, 1e-9);
    EXPECT_NEAR(maxX, 165, 1e-9);
    EXPECT_NEAR(minY, 40, 1e-9);
    EXPECT_NEAR(maxY, 140, 1e-9);
}

} // namespace
