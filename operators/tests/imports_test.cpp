// Imports of pictures and of another CAD's files: names read only from
// their folders, a chosen absolute path where it lies, and a damaged file
// changes nothing.

#include "operators/tests/rowtestkit.h"

#include "draft/detal.h"
#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/draftobject.h"
#include "draft/sheet.h"
#include "geometry/geomsplain.h"
#include "platform/codepage.h"
#include "settings/paramscommon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace kv::test::opid;

enum : int { STAPRIM = 1083, PICTURE_IMPORT = 1105 };

// A temporary root with the import folder below it; the settings in force
// while the test runs.
class ImportFolderTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        m_folder = m_root.filePath(QStringLiteral("import"));
        QDir().mkpath(m_folder + QStringLiteral("/sub"));
        m_previous = SetAppParams(&m_params);
    }
    void TearDown() override { SetAppParams(m_previous); }
    // A fixture of tests/data copied to a path.
    static bool CopyFixture(const char* name, const QString& to)
    {
        return QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromUtf8(name), to);
    }

    QTemporaryDir m_root;
    QString m_folder;
    CICParamsCommon m_params;
    CICParamsCommon* m_previous = nullptr;
};

// The import folder holds copies of the fixtures; beside it lies another.
class StaprimImportTest : public ImportFolderTest
{
protected:
    void SetUp() override
    {
        ImportFolderTest::SetUp();
        for (const char* name : {"staprim.txt", "staprim_damaged.txt"})
            ASSERT_TRUE(CopyFixture(name, m_folder + QLatin1Char('/') + QString::fromUtf8(name)));
        ASSERT_TRUE(CopyFixture("staprim.txt", m_root.filePath(QStringLiteral("outside.txt"))));
        m_params.m_strImportPath = m_folder;
    }

    QString Import(const QString& file)
    {
        return RunRows({{SHEET, "Л 100 100"}, {POINT, "A - 0 0"}, {STAPRIM, file + QStringLiteral(" 20 Л2 т л")}});
    }
    CICDetal* Piece(const char* name)
    {
        auto* piece = dynamic_cast<CICDetalDraft*>(Find(name));
        return piece != nullptr ? &piece->GetDetal() : nullptr;
    }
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

// A damaged file, a missing one or a name that leaves the import folder:
// the message, the draft as it was, no new sheet.
TEST_F(StaprimImportTest, DamagedOrUnreadableFileChangesNothing)
{
    ASSERT_EQ(RunRows({{SHEET, "Л 100 100"}, {POINT, "A - 0 0"}}), QString());
    const int records = m_draft.GetNumRecords();
    const int sheets = m_draft.GetSheetCount();
    EXPECT_EQ(Import(QStringLiteral("staprim_damaged.txt")), QStringLiteral("corrupted file"));
    EXPECT_EQ(m_draft.GetNumRecords(), records);
    EXPECT_EQ(m_draft.GetSheetCount(), sheets);
    EXPECT_EQ(Find("Полочка"), nullptr);

    for (const QString& name : {QStringLiteral("../outside.txt"), QStringLiteral("sub/../../outside.txt"),
                                QStringLiteral("missing.txt"), m_root.filePath(QStringLiteral("missing.txt")),
                                m_folder}) {
        const QString error = Import(name);
        EXPECT_TRUE(Starts(error, 10043)) << name.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(Find("Полочка"), nullptr) << name.toStdString();
        EXPECT_EQ(m_draft.FindSheetByName(QStringLiteral("Л2")), nullptr) << name.toStdString();
    }
}

// A piece of the file whose name is taken, by an earlier import, by another
// object or by a second piece of the file, and a sheet name in use: 5008,
// and nothing of the file comes in.
TEST_F(StaprimImportTest, ANameInUseIsRefusedAndNothingComesIn)
{
    QFile twice(m_folder + QStringLiteral("/twice.txt"));
    ASSERT_TRUE(twice.open(QIODevice::WriteOnly));
    twice.write(kv::ToCp866(QStringLiteral("S 1 2 3\nЛекало\nП 1 0\nКонтур 4\n0 0 0\n0 100 0\n100 0 0\n0 0 0\n"
                                          "Лекало\nП 1 0\nКонтур 4\n0 0 0\n0 50 0\n50 0 0\n0 0 0\nКонец\n")));
    twice.close();
    const struct
    {
        kv::test::Rows before;
        QString row;
        int sheets;
    } cases[] = {
        {{{STAPRIM, "staprim.txt 20 Л2 т л"}}, QStringLiteral("staprim.txt 0 Л3 а б"), 2},
        {{{POINT, "Спинка - 5 5"}}, QStringLiteral("staprim.txt 0 Л3 а б"), 1},
        {{}, QStringLiteral("twice.txt 0 Л3 а б"), 1},
        {{}, QStringLiteral("staprim.txt 0 Л а б"), 1},
    };
    for (const auto& c : cases) {
        kv::test::Rows rows = {{SHEET, "Л 100 100"}, {POINT, "A - 0 0"}};
        rows.insert(rows.end(), c.before.begin(), c.before.end());
        rows.push_back({STAPRIM, c.row});
        const QString error = RunRows(rows);
        const std::string what = c.row.toStdString() + ": " + error.toStdString();
        EXPECT_TRUE(Starts(error, 5008)) << what;
        EXPECT_EQ(m_draft.FindSheetByName(QStringLiteral("Л3")), nullptr) << what;
        EXPECT_EQ(Find("а1"), nullptr) << what;
        EXPECT_EQ(Find("б1"), nullptr) << what;
        EXPECT_EQ(m_draft.GetSheetCount(), c.sheets) << what;
    }
}

// The file dialog keeps a file chosen outside the import folder as its
// absolute path: that file is read where it lies, a plot file too.
TEST_F(StaprimImportTest, AFileChosenOutsideTheFolderIsRead)
{
    ASSERT_EQ(Import(m_root.filePath(QStringLiteral("outside.txt"))), QString());
    EXPECT_NE(Piece("Полочка"), nullptr);
    EXPECT_NE(m_draft.FindSheetByName(QStringLiteral("Л2")), nullptr);
    QFile plot(m_root.filePath(QStringLiteral("plot.iso")));
    ASSERT_TRUE(plot.open(QIODevice::WriteOnly));
    plot.write("PU;PA400,800;PD;PA800,800;\n");
    plot.close();
    ASSERT_EQ(Import(plot.fileName()), QString());
    EXPECT_NE(Find("т1"), nullptr);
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

TEST_F(StaprimImportTest, EmptyExportMovesAndNotches)
{
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(m_folder + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A header and "Конец": the sheet alone.
    write("empty.txt", kv::ToCp866(QStringLiteral("STAPRIM 1 2 3\nКонец\n")));
    ASSERT_EQ(Import(QStringLiteral("empty.txt")), QString());
    EXPECT_EQ(Find("т1"), nullptr);
    EXPECT_NE(m_draft.FindSheetByName(QStringLiteral("Л2")), nullptr);

    // A drawn point at (0, 0), a move with the pen up to (100, 200), then a
    // drawn point from there: the move's position goes in first.
    write("moves.iso", "X0Y0M14*X400Y800M15*X800Y800M14*");
    ASSERT_EQ(Import(QStringLiteral("moves.iso")), QString());
    ExpectPoint("т1", 0, 0);
    ExpectPoint("т2", 100, 200);
    ExpectPoint("т3", 200, 200);

    // A point of type 4 is a notch of the outline.
    write("notch.txt", kv::ToCp866(QStringLiteral("S 1 2 3\nЛекало\nП 1 0\nКонтур 5\n0 0 0\n0 100 4\n0 200 0\n"
                                                  "100 200 0\n100 0 0\nКонец\n")));
    ASSERT_EQ(Import(QStringLiteral("notch.txt")), QString());
    auto* piece = Piece("П");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetBorder()->GetNotchPointCount(), 1);
}

// The pictures folder holds p.png (500 × 20 pixels), sub/p.png, and a
// copy of the damaged fixture; beside it lies secret.png.
class PictureImportTest : public ImportFolderTest
{
protected:
    void SetUp() override
    {
        ImportFolderTest::SetUp();
        QImage image(500, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(m_folder + QStringLiteral("/p.png")));
        ASSERT_TRUE(image.save(m_folder + QStringLiteral("/sub/p.png")));
        ASSERT_TRUE(image.save(m_root.filePath(QStringLiteral("secret.png"))));
        ASSERT_TRUE(CopyFixture("damaged.bmp", m_folder + QStringLiteral("/damaged.bmp")));
        m_params.m_strPicturePath = m_folder;
    }

    QString Import(const QString& row)
    {
        return RunRows({{SHEET, "Л 2000 2000"}, {POINT, "B - 100 200"}, {PICTURE_IMPORT, row}});
    }
    CICDraftObjectBMP* Picture() { return dynamic_cast<CICDraftObjectBMP*>(Find("рис")); }
};

TEST_F(PictureImportTest, ScaleAndOrigin)
{
    // A real width of 1000 on 500 pixels at k = 1: 2 units a pixel, placed
    // at the base point shifted by dx and dy.
    ASSERT_EQ(Import(QStringLiteral("p.png рис 1 10 20 B 1000")), QString());
    ASSERT_NE(Picture(), nullptr);
    EXPECT_NEAR(Picture()->GetScale(), 2.0, 1e-9);
    EXPECT_NEAR(Picture()->GetOrigin().x, 110.0, 1e-9);
    EXPECT_NEAR(Picture()->GetOrigin().y, 220.0, 1e-9);
    CICGeomPoint corner;
    Picture()->GetFrameSegment(0).GetEndPoint(&corner);
    EXPECT_NEAR(corner.x, 1110.0, 1e-9) << "the frame is 1000 wide";

    // Without the width the scale comes from the units: k / 0.379 here.
    ASSERT_EQ(Import(QStringLiteral("p.png рис 1 10 20")), QString());
    ASSERT_NE(Picture(), nullptr);
    EXPECT_NEAR(Picture()->GetScale(), 1.0 / 0.379, 1e-9);
    EXPECT_NEAR(Picture()->GetOrigin().x, 10.0, 1e-9);
}

TEST_F(PictureImportTest, PicturePrecedesEveryOtherObject)
{
    ASSERT_EQ(Import(QStringLiteral("p.png рис 1 0 0")), QString());
    const int standard = m_draft.GetNumSerializableRecords();
    ASSERT_GT(standard, 0);
    EXPECT_EQ(m_draft.GetNameAt(standard), QStringLiteral("рис"));
    EXPECT_EQ(m_draft.GetNameAt(standard + 1), QStringLiteral("Л"));
    EXPECT_EQ(m_draft.GetNameAt(m_draft.GetNumRecords() - 1), QStringLiteral("B"));
    // Taken back, the row leaves the draft as it found it.
    const int records = m_draft.GetNumRecords();
    m_run.StepBackOver();
    EXPECT_EQ(Picture(), nullptr);
    EXPECT_EQ(m_draft.GetNumRecords(), records - 1);
    EXPECT_EQ(m_draft.GetNameAt(standard), QStringLiteral("Л"));
}

TEST_F(PictureImportTest, NamesStayInsideThePicturesFolder)
{
    // A file chosen outside the folder is kept as its absolute path and
    // read where it lies.
    const QString inside[] = {QStringLiteral("p.png"), QStringLiteral("sub/p.png"), QStringLiteral("\\sub\\p.png"),
                              QStringLiteral("P.PNG"), m_root.filePath(QStringLiteral("secret.png"))};
    for (const QString& name : inside) {
        EXPECT_EQ(Import(name + QStringLiteral(" рис 1 0 0")), QString()) << name.toStdString();
        EXPECT_NE(Picture(), nullptr) << name.toStdString();
    }
    const QString outside[] = {QStringLiteral("../secret.png"), QStringLiteral("sub/../../secret.png"),
                               m_root.filePath(QStringLiteral("missing.png")), QStringLiteral("C:\\secret.png"),
                               QStringLiteral("\\\\server\\secret.png"), QStringLiteral("missing.png")};
    for (const QString& name : outside) {
        const QString error = Import(name + QStringLiteral(" рис 1 0 0"));
        EXPECT_TRUE(Starts(error, 5064)) << name.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(Picture(), nullptr) << name.toStdString();
    }
}

TEST_F(PictureImportTest, WithoutASheetThePictureIsRefused)
{
    // The row typed first in the algorithm, twice: 5003, no picture.
    for (int time = 0; time < 2; ++time) {
        const QString error = RunRows({{PICTURE_IMPORT, "p.png рис 1 0 0"}});
        EXPECT_TRUE(Starts(error, 5003)) << time << " " << error.toStdString();
        EXPECT_EQ(Picture(), nullptr);
    }
}

TEST_F(PictureImportTest, DamagedPictureIsRefusedAndAddsNothing)
{
    ASSERT_EQ(RunRows({{SHEET, "Л 2000 2000"}, {POINT, "B - 100 200"}}), QString());
    const int records = m_draft.GetNumRecords();
    const QString error = Import(QStringLiteral("damaged.bmp рис 1 0 0"));
    EXPECT_TRUE(Starts(error, 5064)) << error.toStdString();
    EXPECT_EQ(Picture(), nullptr);
    EXPECT_EQ(m_draft.GetNumRecords(), records);
}

} // namespace

namespace {

TEST_F(PictureImportTest, MillimetreUnitsGiveTheScaleOfAThreeSeventyNinthPixel)
{
    m_interp.Calculator().SetUnitFactor(10.0);
    ASSERT_EQ(Import(QStringLiteral("p.png рис 1 0 0")), QString());
    ASSERT_NE(Picture(), nullptr);
    EXPECT_NEAR(Picture()->GetScale(), 1.0 / 3.79, 1e-9);
    m_interp.Calculator().SetUnitFactor(1.0);
}

} // namespace
