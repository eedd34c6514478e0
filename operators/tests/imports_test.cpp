// Pieces imported from another CAD's text export: read only from the
// import folder, and a damaged file changes nothing.

#include "operators/tests/rowtestkit.h"

#include "draft/detal.h"
#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/sheet.h"
#include "geometry/geomsplain.h"
#include "settings/paramscommon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

enum : int { SHEET = 1000, POINT = 1111, STAPRIM = 1083 };

// The import folder holds copies of the fixtures; beside it lies another.
class StaprimImportTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        m_folder = m_root.filePath(QStringLiteral("import"));
        QDir().mkpath(m_folder);
        for (const char* name : {"staprim.txt", "staprim_damaged.txt"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromUtf8(name),
                                    m_folder + QLatin1Char('/') + QString::fromUtf8(name)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/staprim.txt"), m_root.filePath(QStringLiteral("outside.txt"))));
        m_params.m_strImportPath = m_folder;
        m_previous = SetAppParams(&m_params);
    }
    void TearDown() override { SetAppParams(m_previous); }

    QString Import(const QString& file)
    {
        return RunRows({{SHEET, "Л 100 100"}, {POINT, "A - 0 0"}, {STAPRIM, file + QStringLiteral(" 20 Л2 т л")}});
    }
    CICDetal* Piece(const char* name)
    {
        auto* piece = dynamic_cast<CICDetalDraft*>(Find(name));
        return piece != nullptr ? &piece->GetDetal() : nullptr;
    }

    QTemporaryDir m_root;
    QString m_folder;
    CICParamsCommon m_params;
    CICParamsCommon* m_previous = nullptr;
};

TEST_F(StaprimImportTest, PiecesOnANewSheetAtTheGap)
{
    ASSERT_EQ(Import(QStringLiteral("staprim.txt")), QString());
    // The smallest x and y become 20; the sheet reaches 20 beyond the rest.
    const CICSheet* sheet = m_draft.FindSheetByName(QStringLiteral("Л2"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRect(), (CICSheetRect{0, 0, 140, 270}));
    ExpectPoint("т1", 20, 50);
    ExpectPoint("т2", 20, 250); // the contour was turned to run the other way
    for (const char* name : {"т3", "т4", "т5", "т8", "л1", "л8"})
        EXPECT_NE(Find(name), nullptr) << name;
    EXPECT_EQ(Find("т9"), nullptr) << "the point of type 1 and the closing points make none";
    for (const char* name : {"Полочка", "Спинка"}) {
        CICDetal* piece = Piece(name);
        ASSERT_NE(piece, nullptr) << name;
        ASSERT_NE(piece->GetBorder(), nullptr) << name;
        EXPECT_EQ(piece->GetBorder()->GetLineCount(), 4) << name;
    }
    EXPECT_EQ(Piece("Полочка")->GetInfo().m_nMainCount, 2);
    EXPECT_EQ(Piece("Спинка")->GetInfo().m_nMirroredCount, 1);
    EXPECT_NE(Geom<CICGeomSplain>("л8"), nullptr) << "the run through the type-1 point is a spline";
}

TEST_F(StaprimImportTest, DamagedFileChangesNothingAndOutsideFilesAreNotRead)
{
    ASSERT_EQ(RunRows({{SHEET, "Л 100 100"}, {POINT, "A - 0 0"}}), QString());
    const int records = m_draft.GetNumRecords();
    const int sheets = m_draft.GetSheetCount();
    EXPECT_EQ(Import(QStringLiteral("staprim_damaged.txt")), QStringLiteral("corrupted file"));
    EXPECT_EQ(m_draft.GetNumRecords(), records);
    EXPECT_EQ(m_draft.GetSheetCount(), sheets);
    EXPECT_EQ(Find("Полочка"), nullptr);

    // A name that leaves the import folder reads nothing: the sheet alone.
    for (const QString& name : {QStringLiteral("../outside.txt"), m_root.filePath(QStringLiteral("outside.txt"))}) {
        EXPECT_EQ(Import(name), QString()) << name.toStdString();
        EXPECT_EQ(Find("Полочка"), nullptr) << name.toStdString();
        EXPECT_NE(m_draft.FindSheetByName(QStringLiteral("Л2")), nullptr);
    }
}

TEST_F(StaprimImportTest, PlotFilePoints)
{
    // A move to (100, 200), drawn points at (200, 200) and (200, 300), then
    // a move back with the pen up; values in 1/40 mm.
    QFile plot(m_folder + QStringLiteral("/plot.iso"));
    ASSERT_TRUE(plot.open(QIODevice::WriteOnly));
    plot.write("PU;PA400,800;PD;PA800,800;X800Y1200*X-1Y0M15*F\n");
    plot.close();
    ASSERT_EQ(Import(QStringLiteral("plot.iso")), QString());
    ExpectPoint("т1", 200, 200);
    ExpectPoint("т2", 200, 300);
    EXPECT_EQ(Find("т3"), nullptr);
    // The sheet is sized by the first point (and grows in height to take
    // the second).
    const CICSheet* sheet = m_draft.FindSheetByName(QStringLiteral("Л2"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRect().right, 220);
}

} // namespace
