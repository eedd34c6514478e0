// The import operators over the real readers: another algorithm file's
// model laid out by the strip packer, files that cannot be read refused
// with their message, and graded DXF files turned into pieces.

#include "output/importreaders.h"
#include "output/tests/storedmodelfile.h"

#include "operators/opimports.h"
#include "operators/tests/importtestkit.h"
#include "operators/tests/rowtestkit.h"

#include "draft/detal.h"
#include "draft/detalcontourmodel.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/sheet.h"
#include "draft/tests/rectpiece.h"
#include "geometry/geomsegment.h"
#include "interpreter/algorithmmodule.h"
#include "model/model.h"
#include "model/modelimport.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "settings/paramscommon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

enum : int { IR_SHEET = 1000, IR_MODEL = 1116, IR_DXF = 1120, IR_AAMA = 1176 };

// An algorithm file of the given signature and version holding a model of
// one individual trio with two pieces.
QByteArray ReaderModelFile(const char* signature, int version)
{
    std::vector<std::unique_ptr<CICDetalModel>> pieces;
    pieces.push_back(kv::test::RectBorderPiece("Перед", 0, 0, 100, 50));
    pieces.push_back(kv::test::RectBorderPiece("Спинка", 0, 0, 30, 30));
    return StoredModelFile(signature, version, std::move(pieces));
}

class ImportReadersTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        kv::InstallImportReaders();
        m_previous = SetAppParams(&m_params);
        m_folder = m_root.filePath(QStringLiteral("alg"));
        QDir().mkpath(m_folder);
        m_params.m_strImportPath = m_folder;
        m_alg.m_strFolder = m_folder + QStringLiteral("/");
    }
    void TearDown() override
    {
        kv::ops::SetImportReaders(nullptr, nullptr, nullptr);
        SetAppParams(m_previous);
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString Import(int op, const QString& row) { return RunRows({{IR_SHEET, "Л 100 100"}, {op, row}}); }
    CICDetalDraft* Piece(const char* name) { return dynamic_cast<CICDetalDraft*>(Find(name)); }
    // After a refused import: the first sheet alone and no piece.
    void ExpectNothingAdded(const QString& error, const std::string& why)
    {
        EXPECT_FALSE(error.isEmpty()) << why;
        EXPECT_EQ(m_draft.GetSheetCount(), 1) << why;
        EXPECT_EQ(Piece("Перед"), nullptr) << why;
    }

    QTemporaryDir m_root;
    QString m_folder;
    CICParamsCommon m_params;
    CICParamsCommon* m_previous = nullptr;
};

TEST_F(ImportReadersTest, ModelOfAnotherAlgorithmFileOnThePackedStrip)
{
    Write(QStringLiteral("skirt.cnstr"), ReaderModelFile("kvdem", 23));
    ASSERT_EQ(Import(IR_MODEL, QStringLiteral("skirt 10 Л2 т л 0")), QString());
    ASSERT_NE(Piece("Перед"), nullptr);
    ASSERT_NE(Piece("Спинка"), nullptr);
    // Turned a quarter: 50 by 100, and 30 by 30; each box 1 larger all
    // round, packed on a strip 150 wide with the gap 5.
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    Piece("Перед")->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(minX, 11, 1e-6);
    EXPECT_NEAR(minY, 11, 1e-6);
    EXPECT_NEAR(maxX - minX, 50, 1e-6);
    EXPECT_NEAR(maxY - minY, 100, 1e-6);
    const CICSheet* sheet = m_draft.FindSheetByName(QStringLiteral("Л2"));
    ASSERT_NE(sheet, nullptr);
    Piece("Спинка")->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_LE(maxX + 10, sheet->GetRect().right + 1e-6);
    EXPECT_LE(maxY + 10, sheet->GetRect().bottom + 1e-6);
    EXPECT_GE(sheet->GetRect().bottom, 122);
}

// A long low piece stands up after the quarter turn: the strip is sized
// by the pieces' heights, so it finds a place beside the other, and no
// piece lies over another or past the sheet.
TEST_F(ImportReadersTest, ATallTurnedPieceFitsTheStripBesideTheOthers)
{
    std::vector<std::unique_ptr<CICDetalModel>> pieces;
    pieces.push_back(kv::test::RectBorderPiece("Перед", 0, 0, 500, 500));
    pieces.push_back(kv::test::RectBorderPiece("Пояс", 0, 0, 5000, 100));
    pieces.push_back(kv::test::RectBorderPiece("Спинка", 0, 0, 300, 200));
    Write(QStringLiteral("belt.cnstr"), StoredModelFile("kvdem", 23, std::move(pieces)));
    kv::CurrentRecordingService()->Clear();
    ASSERT_EQ(Import(IR_MODEL, QStringLiteral("belt 10 Л2 т л 0")), QString());
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.empty());
    const CICSheet* sheet = m_draft.FindSheetByName(QStringLiteral("Л2"));
    ASSERT_NE(sheet, nullptr);
    struct Box
    {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
    };
    std::vector<Box> boxes;
    for (const char* name : {"Перед", "Пояс", "Спинка"}) {
        ASSERT_NE(Piece(name), nullptr) << name;
        Box b;
        Piece(name)->GetDetal().GetExtent(&b.minX, &b.maxX, &b.maxY, &b.minY, 0);
        EXPECT_GE(b.minX, 10 - 1e-6) << name;
        EXPECT_GE(b.minY, 10 - 1e-6) << name;
        EXPECT_LE(b.maxX + 10, sheet->GetRect().right + 1e-6) << name;
        EXPECT_LE(b.maxY + 10, sheet->GetRect().bottom + 1e-6) << name;
        boxes.push_back(b);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const bool apart = boxes[i].maxX <= boxes[j].minX || boxes[j].maxX <= boxes[i].minX ||
                               boxes[i].maxY <= boxes[j].minY || boxes[j].maxY <= boxes[i].minY;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
}

TEST_F(ImportReadersTest, HeadersOfEveryVersionFrom10To23AreSkipped)
{
    // Each version adds its own header fields (reserved block, history,
    // times) and keeps the set in the model section before 16.
    const QString path = m_folder + QStringLiteral("/old.cnstr");
    for (int version : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
        Write(QStringLiteral("old.cnstr"), ReaderModelFile("kvdem", version));
        CICModel model;
        ASSERT_EQ(kv::ImportModelFile(model, path, nullptr), 1) << version;
        ASSERT_EQ(model.GetTrioCount(), 1) << version;
        ASSERT_EQ(model.GetTrio(0)->GetDetalCount(), 2) << version;
        const auto* back = dynamic_cast<const CICDetal*>(model.GetTrio(0)->GetDetal(1));
        ASSERT_NE(back, nullptr) << version;
        EXPECT_EQ(back->GetName(), QStringLiteral("Спинка")) << version;
        EXPECT_EQ(model.m_strDescription, QStringLiteral("Юбка")) << version;
    }
}

// The import completes a source name as an algorithm file: ".cnstr" is
// added, one leading backslash names the algorithm folder, a relative name
// lies in that folder; a name whose completion is missing is read as it
// stands; a name found nowhere is refused with 2016.
TEST_F(ImportReadersTest, SourceNamesAreCompletedAsAlgorithmFiles)
{
    m_params.m_strAlgorithmPath = m_folder;
    Write(QStringLiteral("skirt.cnstr"), ReaderModelFile("kvdem", 23));
    Write(QStringLiteral("plain.mdl"), ReaderModelFile("kvdem", 23));
    struct Case
    {
        QString path;
        bool read;
    };
    const Case cases[] = {
        {QStringLiteral("\\skirt"), true},
        {QStringLiteral("\\skirt.cnstr"), true},
        {QStringLiteral("skirt"), true},
        {m_folder + QStringLiteral("/skirt"), true},
        {m_folder + QStringLiteral("/plain.mdl"), true},
        {QStringLiteral("\\plain.mdl"), true},
        {QStringLiteral("\\missing"), false},
        {QStringLiteral("\\\\skirt"), false},   // not in the DOS model folder nor under that server name
    };
    for (const Case& c : cases) {
        CICModel model;
        QString error;
        try {
            EXPECT_EQ(kv::ImportModelFile(model, c.path, nullptr), 1) << c.path.toStdString();
        } catch (const CICException& e) {
            error = e.GetErrorMessage();
        }
        if (c.read) {
            EXPECT_EQ(error, QString()) << c.path.toStdString();
            EXPECT_EQ(model.GetTrioCount(), 1) << c.path.toStdString();
        } else {
            EXPECT_EQ(error, kv::FormatStr(2016, c.path)) << c.path.toStdString();
        }
    }
}

TEST_F(ImportReadersTest, FilesThatCannotBeReadAreRefusedWithTheirMessage)
{
    const QByteArray good = ReaderModelFile("kvdem", 23);
    const QString path = m_folder + QStringLiteral("/bad.cnstr");
    struct Case
    {
        QByteArray bytes;
        QString inner;   // the reader's message inside 2267
    };
    const Case cases[] = {
        {ReaderModelFile("kvalg", 23), kv::FormatStr(2265, path)},
        {ReaderModelFile("kvdem", 24), kv::FormatStr(2266, path, 23)},
        {good.left(good.size() - 40), CArchiveException(CArchiveException::endOfFile, path).GetErrorMessage()},
    };
    for (const Case& c : cases) {
        Write(QStringLiteral("bad.cnstr"), c.bytes);
        const QString error = Import(IR_MODEL, QStringLiteral("bad 10 Л2 т л 0"));
        EXPECT_EQ(error, kv::FormatStr(2267, path, c.inner));
        ExpectNothingAdded(error, error.toStdString());
    }
    // A DOS model file cut short, and one that does not begin with its own
    // name: the DOS reader's message alone, once, and nothing taken over.
    QFile dos(QStringLiteral(KV_TEST_DATA_DIR "/dosmodel/tagged0401.mod"));
    ASSERT_TRUE(dos.open(QIODevice::ReadOnly));
    const QByteArray tagged = dos.readAll();
    QFile kurtka(QStringLiteral(KV_TEST_DATA_DIR "/dosmodel/KURTKA.MOD"));
    ASSERT_TRUE(kurtka.open(QIODevice::ReadOnly));
    Write(QStringLiteral("cut.mod"), tagged.left(tagged.size() / 2));
    Write(QStringLiteral("other.mod"), kurtka.readAll());
    for (const char* name : {"cut.mod", "other.mod"}) {
        kv::CurrentRecordingService()->Clear();
        const QString error = Import(IR_MODEL, QString::fromLatin1(name) + QStringLiteral(" 10 Л2 т л 0"));
        EXPECT_EQ(error, kv::FormatStr(2239, QString::fromLatin1(name))) << name;
        EXPECT_TRUE(kv::CurrentRecordingService()->shown.empty()) << name;
        ExpectNothingAdded(error, name);
    }

    // The reader itself: a folder is no model file.
    CICModel model;
    try {
        kv::ImportModelFile(model, m_folder, nullptr);
        ADD_FAILURE() << "a folder was read";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(2016, m_folder));
    }
}

TEST_F(ImportReadersTest, GradedDxfMakesOneDraftPiecePerBlockOfTheBaseSize)
{
    for (const char* name : {"aama_jacket.dxf", "aama_jacket.rul"}) {
        QFile fixture(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        Write(QString::fromLatin1(name), fixture.readAll());
    }
    Write(QStringLiteral("bad.dxf"), QByteArray("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n"));
    kv::test::BaseTrioSizeSigns signs;   // base size 48
    m_interp.SetSizeSigns(&signs);
    struct Case
    {
        int op;
        const char* row;
    } cases[] = {
        {IR_AAMA, "\"aama_jacket.dxf\" 1 Л2 т л 10 - - 3"},
        {IR_DXF, "aama_jacket.dxf 1 Л2 т л 3 10 - *"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Import(c.op, QString::fromUtf8(c.row)), QString()) << c.row;
        for (const char* name : {"FRONT", "BACK"}) {
            ASSERT_NE(Piece(name), nullptr) << name;
            const CICDetal& piece = Piece(name)->GetDetal();
            ASSERT_NE(piece.GetBorder(), nullptr) << name;
            EXPECT_EQ(piece.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)), 1) << name;
        }
        const CICDetal& front = Piece("FRONT")->GetDetal();
        EXPECT_EQ(front.GetBorder()->GetNotchPointCount(), 2);
        EXPECT_EQ(Piece("BACK")->GetDetal().GetBorder()->GetNotchPointCount(), 1);
        EXPECT_EQ(front.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindMark)), 2) << "dart and sewing line";
        EXPECT_EQ(front.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCross)), 1);
        // The sample size: the front 300 mm wide, turned a quarter.
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        front.GetBorder()->GetExtent(&minX, &maxX, &maxY, &minY, 0);
        EXPECT_NEAR(maxY - minY, 3000, 1e-6);
        EXPECT_NEAR(maxX - minX, 6000, 1e-6);
    }
    const QString damaged = Import(IR_DXF, QStringLiteral("bad.dxf 10 Л2 т л 3 10"));
    EXPECT_EQ(damaged, QStringLiteral("dxf corrupted"));
    ExpectNothingAdded(damaged, "damaged dxf");
    m_interp.SetSizeSigns(nullptr);
}

} // namespace
