// Model and DXF imports over installed readers: the trio chosen, the strip
// layout and the new sheet, the names of the rebuilt pieces, the folders
// files are read from, and refused files that leave the draft as it was.

#include "operators/opimports.h"
#include "operators/tests/importtestkit.h"
#include "operators/tests/rowtestkit.h"

#include "draft/detalcontourmodel.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/sheet.h"
#include "geometry/exception.h"
#include "geometry/geomsegment.h"
#include "settings/paramaccordance.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

enum : int { MI_SHEET = 1000, MI_POINT = 1111, MI_MODEL = 1116, MI_DXF = 1120, MI_AAMA = 1176 };

struct ImportPieceSpec
{
    const char* name;
    double x0, y0, w, h;
};

kv::ops::ImportedTrio ImportTrio(const char* s, const char* h, const char* f, std::initializer_list<ImportPieceSpec> pieces)
{
    kv::ops::ImportedTrio trio{QString::fromUtf8(s), QString::fromUtf8(h), QString::fromUtf8(f), {}};
    for (const ImportPieceSpec& p : pieces)
        trio.pieces.push_back(kv::test::RectImportPiece(p.name, p.x0, p.y0, p.w, p.h));
    return trio;
}

// The base set with its parameters named П1..П3.
class ImportSizeSigns : public kv::test::BaseTrioSizeSigns
{
public:
    QString GetParamName(int param) const override { return QStringLiteral("П%1").arg(param); }
};

class FaceDownDocument : public kv::test::QuietDocument
{
public:
    int GetPiecesFaceDown() const override { return m_faceDown; }
    int GetDefaultGrainDirection() const override { return m_grain; }
    int m_faceDown = 0;
    int m_grain = 0;
};

// The readers hand out the trios a test sets and remember what they were
// asked; the packer lays boxes in a row 7 apart and remembers the strip.
class ModelImportTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        m_interp.SetDocument(&m_faceDoc);
        m_interp.SetSizeSigns(&m_signs);
        m_previous = SetAppParams(&m_params);
        m_importFolder = m_root.filePath(QStringLiteral("import"));
        m_algFolder = m_root.filePath(QStringLiteral("alg"));
        QDir().mkpath(m_importFolder + QStringLiteral("/sub"));
        QDir().mkpath(m_algFolder);
        for (const QString& file : {m_importFolder + QStringLiteral("/p.dxf"), m_importFolder + QStringLiteral("/sub/p.dxf"),
                                    m_algFolder + QStringLiteral("/m.cnstr"), m_root.filePath(QStringLiteral("secret.dxf")),
                                    m_root.filePath(QStringLiteral("secret.cnstr"))}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        m_params.m_strImportPath = m_importFolder;
        m_alg.m_strFolder = m_algFolder + QStringLiteral("/");
        kv::ops::SetImportReaders(
            [this](const QString& path, double factor, std::vector<kv::ops::ImportedTrio>& trios) {
                m_read << path;
                m_factor = factor;
                if (m_refuse)
                    throw CICException(QStringLiteral("damaged model"));
                trios = TakeTrios();
            },
            [this](const kv::ops::DxfImportRequest& request, std::vector<kv::ops::ImportedTrio>& trios) {
                m_read << request.path;
                m_request = request;
                if (m_refuse)
                    throw CICException(QStringLiteral("dxf corrupted"));
                trios = TakeTrios();
            },
            [this](std::vector<kv::ops::StripItem>& items, double width, double gap) {
                m_width = width;
                m_gap = gap;
                double x = 0.0, top = 0.0;
                for (kv::ops::StripItem& item : items) {
                    item.position = CICDPoint(x, 0.0);
                    x += item.rect.right - item.rect.left + 7.0;
                    top = std::max(top, item.rect.top - item.rect.bottom);
                }
                return CICDRect(0.0, top, x - 7.0, 0.0);
            });
    }
    void TearDown() override
    {
        kv::ops::SetImportReaders(nullptr, nullptr, nullptr);
        m_interp.SetSizeSigns(nullptr);
        SetAppParams(m_previous);
    }
    std::vector<kv::ops::ImportedTrio> TakeTrios()
    {
        std::vector<kv::ops::ImportedTrio> out;
        for (kv::ops::ImportedTrio& t : m_trios)
            out.push_back(std::move(t));
        m_trios.clear();
        return out;
    }
    QString Import(int op, const QString& row)
    {
        return RunRows({{MI_SHEET, "Л 100 100"}, {MI_POINT, "Q - 0 0"}, {op, row}});
    }
    CICDetalDraft* Piece(const char* name) { return dynamic_cast<CICDetalDraft*>(Find(name)); }
    // How many records are named the prefix and a number.
    int NamedCount(const QString& prefix)
    {
        int count = 0;
        for (int row = 0; row < m_draft.GetNumRecords(); ++row) {
            const QString name = m_draft.GetNameAt(row);
            bool number = false;
            if (name.startsWith(prefix))
                name.mid(prefix.size()).toInt(&number);
            count += number ? 1 : 0;
        }
        return count;
    }
    QString Next(const QString& name) { return m_draft.GetNameTemplet().IncrementLetterName(name); }
    // The records a run of the first two rows leaves.
    void ExpectUnchanged(const QString& error, const char* why)
    {
        EXPECT_FALSE(error.isEmpty()) << why;
        EXPECT_EQ(m_draft.GetSheetCount(), 1) << why;
        EXPECT_EQ(m_draft.GetNumRecords(), m_baseRecords) << why;
    }
    void CountBaseRecords()
    {
        ASSERT_EQ(RunRows({{MI_SHEET, "Л 100 100"}, {MI_POINT, "Q - 0 0"}}), QString());
        m_baseRecords = m_draft.GetNumRecords();
    }

    QTemporaryDir m_root;
    QString m_importFolder, m_algFolder;
    CICParamsCommon m_params;
    CICParamsCommon* m_previous = nullptr;
    ImportSizeSigns m_signs;
    FaceDownDocument m_faceDoc;
    std::vector<kv::ops::ImportedTrio> m_trios;
    QStringList m_read;
    double m_factor = 0.0;
    kv::ops::DxfImportRequest m_request;
    bool m_refuse = false;
    double m_width = 0.0, m_gap = 0.0;
    int m_baseRecords = 0;
};

TEST_F(ModelImportTest, PiecesOfTheBaseTrioOnAStripOfANewSheet)
{
    // After the quarter turn A is 50 wide and 100 high, B 30 by 30.
    m_trios.push_back(ImportTrio("44", "170", "1", {{"X", 0, 0, 10, 10}}));
    m_trios.push_back(ImportTrio("48", "170", "1", {{"A", 0, 0, 100, 50}, {"B", 5, 5, 30, 30}, {"C", 0, 0, 20, 20}}));
    ASSERT_EQ(Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0")), QString());
    ASSERT_EQ(m_read.size(), 1);
    EXPECT_EQ(m_read[0], m_algFolder + QStringLiteral("/m.cnstr"));
    EXPECT_EQ(m_factor, -1.0);
    // Area 5000 + 900 + 400; the tallest piece plus 100 is wider than
    // √12600 (the strip's width runs along y); the gap is half the distance.
    EXPECT_NEAR(m_width, 200.0, 1e-9);
    EXPECT_NEAR(m_gap, 5.0, 1e-9);
    // Boxes 52, 32 and 22 wide, 7 apart: the packed strip is 120 by 102;
    // the sheet reaches 20 beyond it.
    const CICSheet* sheet = m_draft.FindSheetByName(QStringLiteral("Л2"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRect(), (CICSheetRect{0, 0, 140, 122}));
    EXPECT_EQ(Find("X"), nullptr);
    for (const char* name : {"A", "B", "C"})
        ASSERT_NE(Piece(name), nullptr) << name;

    // A turned by π/2 lies from (10, 10) to (60, 110); B from its box at 59.
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    Piece("A")->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(minX, 10, 1e-6);
    EXPECT_NEAR(maxX, 60, 1e-6);
    EXPECT_NEAR(minY, 10, 1e-6);
    EXPECT_NEAR(maxY, 110, 1e-6);
    Piece("B")->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(minX, 69, 1e-6);
    EXPECT_NEAR(maxY, 40, 1e-6);

    // The second and third pieces take the templates advanced once and
    // twice (a point name is "т", the template and a number); the counters
    // run on from piece to piece.
    const QString p2 = Next(QStringLiteral("т")), p3 = Next(p2);
    const QString l2 = Next(QStringLiteral("л")), l3 = Next(l2);
    EXPECT_NE(Find("тт1"), nullptr);
    EXPECT_NE(Find("лл1"), nullptr);
    EXPECT_EQ(Find("ту1"), nullptr);
    const int firstPoints = NamedCount(QStringLiteral("тт")), firstLines = NamedCount(QStringLiteral("лл"));
    EXPECT_NE(m_draft.FindObject(QStringLiteral("т") + p2 + QString::number(firstPoints + 1)), nullptr);
    EXPECT_NE(m_draft.FindObject(QStringLiteral("л") + l2 + QString::number(firstLines + 1)), nullptr);
    EXPECT_EQ(NamedCount(QStringLiteral("т") + p3), firstPoints);
    EXPECT_EQ(NamedCount(QStringLiteral("л") + l3), firstLines);
}

TEST_F(ModelImportTest, ChoiceOfTrio)
{
    // A negative distance is its size and asks for the legacy factor.
    m_trios.push_back(ImportTrio("0", "0", "0", {{"I", 0, 0, 10, 10}}));
    ASSERT_EQ(Import(MI_MODEL, QStringLiteral("m -10 Л2 т л 0")), QString()) << "an individual model serves every set";
    EXPECT_EQ(m_factor, 10.0);
    EXPECT_NEAR(m_gap, 5.0, 1e-9);
    EXPECT_NE(Piece("I"), nullptr);

    // Not an individual model: the missing trio is named with the set's
    // parameter names.
    m_trios.push_back(ImportTrio("0", "0", "0", {{"I", 0, 0, 10, 10}}));
    m_trios.push_back(ImportTrio("44", "170", "1", {{"J", 0, 0, 10, 10}}));
    EXPECT_EQ(Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0")),
              kv::FormatStr(16759, QStringLiteral("m"), QStringLiteral("П1"), QStringLiteral("48"), QStringLiteral("П2"),
                            QStringLiteral("170"), QStringLiteral("П3"), QStringLiteral("1")));
    EXPECT_EQ(Piece("I"), nullptr);
    EXPECT_EQ(m_draft.FindSheetByName(QStringLiteral("Л2")), nullptr);

    // A file without trios: the model has not been built.
    const QString error = Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0"));
    const QString path = m_algFolder + QStringLiteral("/m.cnstr");
    EXPECT_EQ(error, kv::FormatStr(2038, path, path));

    // Without grading tables the trio is 0 0 0.
    m_signs.m_tables = false;
    m_trios.push_back(ImportTrio("48", "170", "1", {{"J", 0, 0, 10, 10}}));
    m_trios.push_back(ImportTrio("0", "0", "0", {{"K", 0, 0, 10, 10}}));
    ASSERT_EQ(Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0")), QString());
    EXPECT_NE(Piece("K"), nullptr);
    EXPECT_EQ(Piece("J"), nullptr);
}

TEST_F(ModelImportTest, CorrespondenceTableTranslatesTheTrioUpToTheFirstMiss)
{
    // Table "t": size 48 is 96 there, height 170 is 176; table "u" has no
    // row for 48, so its height row is never reached.
    const QString folder = m_root.filePath(QStringLiteral("sizes"));
    QDir().mkpath(folder);
    CICParamAccordance::SetFolderSource([folder] { return folder; });
    const auto save = [](const char* name, const char* size, const char* from, const char* height) {
        CICParamAccordance table;
        table.SetName(QString::fromUtf8(name));
        const auto set = [](CICDataSet* t, const char* name1, const char* name2) {
            t->GotoRecord(0);
            t->Edit();
            t->GetField(CICDataSetAccordance::colName1)->SetAsString(QString::fromUtf8(name1));
            t->GetField(CICDataSetAccordance::colName2)->SetAsString(QString::fromUtf8(name2));
            t->Post();
        };
        set(table.GetSizes(), size, from);
        set(table.GetHeights(), height, "170");
        table.Save();
    };
    save("t", "96", "48", "176");
    save("u", "96", "44", "176");
    m_trios.push_back(ImportTrio("48", "170", "1", {{"P", 0, 0, 10, 10}}));
    m_trios.push_back(ImportTrio("96", "176", "1", {{"T", 0, 0, 10, 10}}));
    m_trios.push_back(ImportTrio("48", "176", "1", {{"U", 0, 0, 10, 10}}));
    const QString translated = Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0 t"));
    EXPECT_EQ(translated, QString());
    EXPECT_NE(Piece("T"), nullptr);

    m_trios.push_back(ImportTrio("48", "170", "1", {{"P", 0, 0, 10, 10}}));
    m_trios.push_back(ImportTrio("48", "176", "1", {{"U", 0, 0, 10, 10}}));
    EXPECT_EQ(Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0 u")), QString());
    EXPECT_NE(Piece("P"), nullptr);
    EXPECT_EQ(Piece("U"), nullptr);

    // A table named with blanks is named in quotes and read whole.
    save("Женские типовые фигуры", "96", "48", "176");
    m_trios.push_back(ImportTrio("48", "170", "1", {{"P2", 0, 0, 10, 10}}));
    m_trios.push_back(ImportTrio("96", "176", "1", {{"T2", 0, 0, 10, 10}}));
    EXPECT_EQ(Import(MI_MODEL, QStringLiteral("m 10 Л3 т л 0 \"Женские типовые фигуры\"")), QString());
    EXPECT_NE(Piece("T2"), nullptr);
    // A named table that cannot be read stops the row with the file's
    // name; "-" names none.
    m_trios.push_back(ImportTrio("48", "170", "1", {{"P3", 0, 0, 10, 10}}));
    EXPECT_EQ(Import(MI_MODEL, QStringLiteral("m 10 Л4 т л 0 нет")),
              kv::FormatStr(2142, QDir::toNativeSeparators(folder + QStringLiteral("/нет.accord"))));
    EXPECT_EQ(Piece("P3"), nullptr);
    m_trios.clear();
    m_trios.push_back(ImportTrio("48", "170", "1", {{"P4", 0, 0, 10, 10}}));
    EXPECT_EQ(Import(MI_MODEL, QStringLiteral("m 10 Л5 т л 0 -")), QString());
    EXPECT_NE(Piece("P4"), nullptr);
    m_trios.push_back(ImportTrio("48", "170", "1", {{"P5", 0, 0, 10, 10}}));
    EXPECT_EQ(Import(MI_DXF, QStringLiteral("p.dxf 10 Л6 т л 3 10 нет")),
              kv::FormatStr(2142, QDir::toNativeSeparators(folder + QStringLiteral("/нет.accord"))));
    m_trios.clear();
    CICParamAccordance::SetFolderSource(nullptr);
}

TEST_F(ModelImportTest, FaceDownPiecesAreMirroredOnlyWhenTheDocumentDiffers)
{
    // A mirror about the grain line changes which corner the outline
    // starts at once the piece is turned and moved to its place.
    const auto firstBorderPoint = [&](int faceDownRow, int faceDownDoc) {
        m_faceDoc.m_faceDown = faceDownDoc;
        m_trios.push_back(ImportTrio("48", "170", "1", {{"A", 0, 0, 100, 50}}));
        const QString error = Import(MI_MODEL, QStringLiteral("m 10 Л2 т л %1").arg(faceDownRow));
        EXPECT_EQ(error, QString());
        const auto* border = Piece("A") != nullptr ? Piece("A")->GetDetal().GetBorder() : nullptr;
        CICGeomPoint p;
        if (border != nullptr && border->GetLineCount() > 0)
            border->GetLine(0)->GetStartPoint(&p);
        return p;
    };
    const CICGeomPoint plain = firstBorderPoint(0, 0);
    const CICGeomPoint same = firstBorderPoint(1, 1);
    const CICGeomPoint mirrored = firstBorderPoint(1, 0);
    EXPECT_NEAR(same.x, plain.x, 1e-6);
    EXPECT_NEAR(same.y, plain.y, 1e-6);
    EXPECT_GT(std::fabs(mirrored.x - plain.x) + std::fabs(mirrored.y - plain.y), 1.0);
}

TEST_F(ModelImportTest, DxfImportsTurnByTheGrainAndNumberEachPieceAfresh)
{
    m_faceDoc.m_grain = 1;   // right: no turn
    m_trios.push_back(ImportTrio("48", "170", "1", {{"A", 0, 0, 100, 50}, {"B", 0, 0, 30, 30}}));
    // Another size's A is taller: the box holds both.
    m_trios.push_back(ImportTrio("50", "170", "1", {{"A", 0, 0, 100, 70}}));
    // The table the row names, empty.
    const QString tables = m_root.filePath(QStringLiteral("sizes"));
    QDir().mkpath(tables);
    CICParamAccordance::SetFolderSource([tables] { return tables; });
    {
        CICParamAccordance table;
        table.SetName(QStringLiteral("табл"));
        table.Save();
    }
    ASSERT_EQ(Import(MI_DXF, QStringLiteral("\\sub\\p.dxf 10 Л2 т л 3 10 табл * 1 7")), QString());
    CICParamAccordance::SetFolderSource(nullptr);
    ASSERT_EQ(m_read.size(), 1);
    EXPECT_EQ(m_read[0], m_importFolder + QStringLiteral("/sub/p.dxf"));
    EXPECT_FALSE(m_request.aama);
    EXPECT_EQ(m_request.type, 0);
    EXPECT_EQ(m_request.texts, (QStringList{QStringLiteral("*"), QStringLiteral("1"), QStringLiteral("7")}));
    EXPECT_NE(m_request.table, nullptr);
    // The box of A is 100 by 70: √(2 (7000 + 900)) beats the widest side
    // plus twice the distance (120).
    EXPECT_NEAR(m_width, std::sqrt(15800.0), 1e-9);
    const CICSheet* sheet = m_draft.FindSheetByName(QStringLiteral("Л2"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRect(), (CICSheetRect{0, 0, 102 + 7 + 32 + 20, 72 + 20}));
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    Piece("A")->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(maxX - minX, 100, 1e-6) << "not turned";
    // Each piece numbers its points from the start again.
    const QString p2 = QStringLiteral("т") + Next(QStringLiteral("т"));
    EXPECT_GT(NamedCount(QStringLiteral("тт")), 0);
    EXPECT_EQ(NamedCount(QStringLiteral("тт")), NamedCount(p2));
    EXPECT_NE(m_draft.FindObject(p2 + QStringLiteral("1")), nullptr);

    // The AAMA form: coefficient at 5, table "-" is none, type from 8.
    m_trios.push_back(ImportTrio("48", "170", "1", {{"A", 0, 0, 100, 50}}));
    ASSERT_EQ(Import(MI_AAMA, QStringLiteral("p.dxf 10 Л2 т л 20 - * 3 1")), QString());
    EXPECT_TRUE(m_request.aama);
    EXPECT_EQ(m_request.coefficient, 20.0);
    EXPECT_EQ(m_request.type, 3);
    EXPECT_EQ(m_request.table, nullptr);
    EXPECT_EQ(m_request.texts, (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
}

TEST_F(ModelImportTest, DxfImportErrors)
{
    CountBaseRecords();
    // No trio read: the file lacks the base combination.
    EXPECT_EQ(Import(MI_DXF, QStringLiteral("p.dxf 10 Л2 т л 3 10")),
              kv::FormatStr(16816, QStringLiteral("p.dxf"), QStringLiteral("П1"), QStringLiteral("48"), QStringLiteral("П2"),
                            QStringLiteral("170"), QStringLiteral("П3"), QStringLiteral("1")));
    // No grading rules: refused before the file is looked at.
    m_signs.m_tables = false;
    m_read.clear();
    EXPECT_TRUE(Starts(Import(MI_AAMA, QStringLiteral("p.dxf 10 Л2 т л 10")), 3102));
    EXPECT_TRUE(m_read.isEmpty());
}

TEST_F(ModelImportTest, FilesAreReadOnlyInsideTheirFolders)
{
    CountBaseRecords();
    // Relative names stay inside the import folder; an absolute path must
    // name a plain file.
    const QString dxfOutside[] = {QStringLiteral("../secret.dxf"), QStringLiteral("sub/../../secret.dxf"),
                                  QStringLiteral("\\..\\secret.dxf"), QStringLiteral("C:\\secret.dxf"),
                                  QStringLiteral("\\\\server\\secret.dxf"), QStringLiteral("//server/secret.dxf"),
                                  m_root.path(), m_root.filePath(QStringLiteral("missing.dxf")), QStringLiteral("/dev/zero")};
    for (const QString& name : dxfOutside) {
        const QString error = Import(MI_DXF, name + QStringLiteral(" 10 Л2 т л 3 10"));
        EXPECT_TRUE(Starts(error, 10043)) << name.toStdString() << ": " << error.toStdString();
        ExpectUnchanged(error, qPrintable(name));
    }
    const QString modelOutside[] = {QStringLiteral("..\\secret"), QStringLiteral("../secret.cnstr"),
                                    m_root.filePath(QStringLiteral("missing.cnstr")), QStringLiteral("C:\\secret"),
                                    QStringLiteral("\\\\server\\secret"), QStringLiteral("//server/secret"),
                                    QStringLiteral("/dev/zero"), QStringLiteral("missing")};
    for (const QString& name : modelOutside) {
        const QString error = Import(MI_MODEL, name + QStringLiteral(" 10 Л2 т л 0"));
        EXPECT_TRUE(Starts(error, 2016) || Starts(error, 5010)) << name.toStdString() << ": " << error.toStdString();
        ExpectUnchanged(error, qPrintable(name));
    }
    EXPECT_TRUE(m_read.isEmpty()) << m_read.join(' ').toStdString();

    // The absolute path a file dialog answers for a file outside the
    // folders is read where it lies, by the DXF and the model imports.
    const QString outside = m_root.filePath(QStringLiteral("secret.dxf"));
    m_trios.push_back(ImportTrio("48", "170", "1", {{"A", 0, 0, 100, 50}}));
    EXPECT_EQ(Import(MI_AAMA, QLatin1Char('"') + outside + QStringLiteral("\" 10 Л2 т л 20 - - 3")), QString());
    EXPECT_EQ(m_read, QStringList{outside});
    EXPECT_NE(Piece("A"), nullptr);
    const QString model = m_root.filePath(QStringLiteral("secret"));
    m_trios.push_back(ImportTrio("48", "170", "1", {{"B", 0, 0, 30, 30}}));
    EXPECT_EQ(Import(MI_MODEL, model + QStringLiteral(" 10 Л2 т л 0")), QString());
    EXPECT_EQ(m_read.value(1), model + QStringLiteral(".cnstr"));
    EXPECT_NE(Piece("B"), nullptr);
}

TEST_F(ModelImportTest, RefusedFilesAndFailedPiecesLeaveNothingBehind)
{
    CountBaseRecords();
    m_refuse = true;
    ExpectUnchanged(Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0")), "damaged model");
    const QString error = Import(MI_DXF, QStringLiteral("p.dxf 10 Л2 т л 3 10"));
    EXPECT_EQ(error, QStringLiteral("dxf corrupted"));
    ExpectUnchanged(error, "damaged dxf");
    m_refuse = false;

    // The second piece's name is taken: 5008 after the first piece was
    // built, and neither it nor the sheet stays.
    m_trios.push_back(ImportTrio("48", "170", "1", {{"Z", 0, 0, 10, 10}, {"Q", 0, 0, 10, 10}}));
    const QString clash = Import(MI_MODEL, QStringLiteral("m 10 Л2 т л 0"));
    EXPECT_TRUE(Starts(clash, 5008)) << clash.toStdString();
    ExpectUnchanged(clash, "name in use");
    EXPECT_EQ(Piece("Z"), nullptr);
}

} // namespace
