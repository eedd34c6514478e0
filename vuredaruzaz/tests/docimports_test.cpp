// The imports into a new document: an AAMA DXF file becomes the first row
// of a new algorithm with the file's rule table as the model's set, a DOS
// algorithm file the document's lines, formulas and set; both offer to save.

#include "vuredaruzaz/docimports.h"

#include "vuredaruzaz/doccommands.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "settings/operatorcatalogue.h"
#include "interpreter/operatorregistry.h"
#include "interpreter/runcontrol.h"
#include "model/modelimport.h"
#include "model/modelsizesigns.h"
#include "operators/bodyprotocol.h"
#include "operators/opimports.h"
#include "output/aamarules.h"
#include "output/importreaders.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds the path from the compile-time folder KV_TEST_DATA_DIR, going three levels up and into
// output/tests/data, so the result doesn't depend on the working directory. The name is taken as
// Latin-1, so a Cyrillic file name would come out garbled.
QString OutputData(const char* name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/../../../output/tests/data/") + QString::fromLatin1(name);
}

// Stands in for the user during an import: each question is answered from a field set beforehand,
// and what the import passed in is kept for the test to check. An empty path means the dialog was
// cancelled, so with the defaults the open, save and units questions are all declined.
class ScriptedImportHost : public CICDocImportHost
{
public:
    QString AskOpenFile(const QString& title, const QString& folder, const QStringList&) override
    {
        openTitle = title;
        openFolder = folder;
        return open;
    }
    QString AskSaveFile(const QString&, const QString& proposed) override
    {
        // The parameter hides the field of the same name, hence this->; without it the line would
        // assign the parameter to itself.
        this->proposed = proposed;
        return save;
    }
    // Writes 1 into the units even when it then returns false. An import that used the value
    // without looking at the result would therefore show up as unit index 1.
    bool AskUnits(int* units) override
    {
        ++unitsAsked;
        *units = 1;
        return unitsOk;
    }

    QString open, save, openTitle, openFolder, proposed;
    bool unitsOk = false;
    int unitsAsked = 0;
};

// Gives each test a new document, an import folder with a Jackets subfolder, and the import
// readers and operator bodies installed. The settings, parameters and readers are shared by the
// whole process, so TearDown has to put them back.
class DocImportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        // The static settings hold only the address of this member. It is set before the document
        // is made and taken out again in TearDown, as it would otherwise dangle once the fixture
        // is gone.
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        CVuredaruzazDoc::Settings().tmpPath = m_dir.filePath(QStringLiteral("tmp"));
        m_doc = std::make_unique<CVuredaruzazDoc>();
        m_doc->OnNewDocument();
        // Cleared after the new document is made, so that Shown() lists only what the import
        // itself reports.
        kv::CurrentRecordingService()->Clear();
        m_import = m_dir.filePath(QStringLiteral("import"));
        QDir().mkpath(m_import + QStringLiteral("/Jackets"));
        m_params.m_strImportPath = m_import;
        // The parameters in force are kept for TearDown, because m_params is a member and dies
        // with the fixture. Later changes to m_params are seen through the installed pointer.
        m_previous = SetAppParams(&m_params);
        kv::InstallImportReaders();
        // The imported rows are run as the program runs them.
        kv::InstallOperatorBodies();
    }
    void TearDown() override
    {
        // These hooks are static and would outlive the test, so each is set back to null.
        kv::ops::SetImportReaders(nullptr, nullptr, nullptr);
        kv::SetDosModelImporter(nullptr);
        CICLadderon::SetRuleTableReader(nullptr);
        CICModelSizeSigns::SetModelLoader(nullptr);
        SetAppParams(m_previous);
        // The document goes while the settings still point at the catalogue; only then is that
        // pointer cleared.
        m_doc.reset();
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }

    // The jacket and its rule table as folder/A.dxf and folder/A.rul; the
    // file dialog answers with the DXF.
    void PlaceJacket(const QString& folder)
    {
        QDir().mkpath(folder);
        // QFile::copy doesn't overwrite, so the folder must not hold an A.dxf yet. A failed ASSERT
        // leaves only this helper: the calling test would go on with an empty path in the host,
        // which reads as a cancelled dialog.
        ASSERT_TRUE(QFile::copy(OutputData("aama_jacket.dxf"), folder + QStringLiteral("/A.dxf")));
        ASSERT_TRUE(QFile::copy(OutputData("aama_jacket.rul"), folder + QStringLiteral("/A.rul")));
        m_host.open = folder + QStringLiteral("/A.dxf");
    }

    // Declared first, so it is destroyed last: the folder is deleted only after the document and
    // the other members are gone.
    QTemporaryDir m_dir;
    QString m_import;
    CICOperatorDefinitions m_catalogue;
    CICParamsVuredaruzaz m_params;
    CICParamsCommon* m_previous = nullptr;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
    ScriptedImportHost m_host;
};

// Follows one import from the dialog to the saved file: the row, then the size set taken from the
// rule table, then the save. The file lies in a subfolder of the import folder so that the
// relative paths can be checked.
TEST_F(DocImportsTest, AamaFileBecomesTheFirstRowWithItsRuleTableAsTheSet)
{
    PlaceJacket(m_import + QStringLiteral("/Jackets"));
    m_host.save = m_dir.filePath(QStringLiteral("A.cnstr"));
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    EXPECT_EQ(m_host.openTitle, kv::LoadStr(16768));
    EXPECT_EQ(m_host.openFolder, m_import + QLatin1Char('/'));

    const CICAlgorithm& algorithm = m_doc->m_algorithm;
    EXPECT_EQ(algorithm.GetOperatorIdAt(0), 1176);
    // Anchored at both ends, so an extra or missing field fails. The path is relative to the
    // import folder, quoted and written with a backslash: "Jackets\A.dxf". The three fields
    // matched by \S+ may hold any text without blanks.
    const QRegularExpression operand(QStringLiteral("^\"Jackets\\\\A\\.dxf\" 1 (\\S+) (\\S+) (\\S+) 10 - - 3$"));
    EXPECT_TRUE(operand.match(algorithm.GetOperandAt(0)).hasMatch()) << algorithm.GetOperandAt(0).toStdString();
    // One more than a new algorithm has: the imported row is added to the initial rows and doesn't
    // take the place of one.
    EXPECT_EQ(algorithm.GetNumRecords(), CICAlgorithm::INITIAL_ROWS + 1);

    // The set: the five sizes of the rule table, its sample size the base.
    const CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    // The set is named by its path below the import folder with a leading backslash, unlike the
    // operand, which has none.
    EXPECT_EQ(set.m_strName, QStringLiteral("\\Jackets\\A.rul"));
    EXPECT_EQ(set.GetLadderon().GetSizeCount(), 5);
    // Indexes count from 0: of the five sizes the base is the third, and the largest, at index 4,
    // is the last.
    EXPECT_EQ(set.GetIndex(CICModelLadderon::baseSize), 2);
    EXPECT_EQ(set.GetIndex(CICModelLadderon::maxSize), 4);
    // Both of the two lowest bits must be set; the mask leaves the other flags out of the check.
    EXPECT_EQ(set.m_nFlags & 3u, 3u);
    EXPECT_FALSE(m_doc->m_arHistory.empty());
    // Saved under the chosen name.
    EXPECT_EQ(m_host.proposed, QStringLiteral("A.cnstr")) << "no algorithm folder set";
    EXPECT_EQ(m_doc->GetPathName(), m_host.save);
    EXPECT_TRUE(QFile::exists(m_host.save));
}

// Every history entry carries the two further texts of the documents
// folder; the import's entry names the file, the author and "dxf".
TEST_F(DocImportsTest, HistoryEntriesCarryTheirFurtherTexts)
{
    // Has to come before the document is made again: the creation entry is written in
    // OnNewDocument and takes its further texts from this folder. The document from SetUp was made
    // without it.
    m_params.m_strDocumentPath = QStringLiteral("/docs");
    m_doc = std::make_unique<CVuredaruzazDoc>();
    m_doc->OnNewDocument();
    m_doc->m_strAuthor = QStringLiteral("Петров");
    ASSERT_EQ(m_doc->m_arHistory.size(), 1u);
    const CICBlack& created = *m_doc->m_arHistory.back();
    EXPECT_EQ(created.m_strText[1], QStringLiteral("NewFile"));
    EXPECT_EQ(created.m_strExtra[0], QStringLiteral("/docs\\spaceaa.dat"));
    EXPECT_EQ(created.m_strExtra[1], QStringLiteral("/docs\\blackaa.dat"));

    PlaceJacket(m_import);
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    ASSERT_EQ(m_doc->m_arHistory.size(), 2u);
    // The import adds exactly one entry, at the end. Its first further text is "dxf" in place of
    // the spaceaa.dat path, while the second keeps the blackaa.dat path.
    const CICBlack& imported = *m_doc->m_arHistory.back();
    EXPECT_EQ(imported.m_strText[1], m_doc->m_algorithm.GetFileName());
    EXPECT_EQ(imported.m_strText[2], QStringLiteral("Петров"));
    EXPECT_EQ(imported.m_strUser, QStringLiteral("Петров"));
    EXPECT_EQ(imported.m_strExtra[0], QStringLiteral("dxf"));
    EXPECT_EQ(imported.m_strExtra[1], QStringLiteral("/docs\\blackaa.dat"));
}

// Three runs on a DXF without a rule table: the question answered No, then Yes, then the open
// dialog cancelled. The first two succeed and put the row in; the last returns false.
TEST_F(DocImportsTest, MissingRuleTableIsWrittenWhenAskedAndTheRowGoesInEitherWay)
{
    ASSERT_TRUE(QFile::copy(OutputData("aama_jacket.dxf"), m_import + QStringLiteral("/B.dxf")));
    m_host.open = m_import + QStringLiteral("/B.dxf");
    // No: no rule table, the row still goes in.
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    // value(0) gives an empty string when nothing was shown, so a missing question fails the
    // comparison and doesn't index past the end.
    EXPECT_EQ(Shown().value(0), kv::LoadStr(19041));
    EXPECT_FALSE(QFile::exists(m_import + QStringLiteral("/B.rul")));
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(0), 1176);
    EXPECT_TRUE(m_doc->m_algorithm.GetOperandAt(0).startsWith(QStringLiteral("\"B.dxf\" 1 ")));
    // Yes: the minimal table for the sample size 48.
    m_doc = std::make_unique<CVuredaruzazDoc>();
    // A new document, so that the row and set checked below can't be left over from the first run.
    // B.dxf stays, and still has no table beside it.
    m_doc->OnNewDocument();
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    ASSERT_TRUE(QFile::exists(m_import + QStringLiteral("/B.rul")));
    const CICLadderon& grading = m_doc->m_model.GetMainLadderon().GetLadderon();
    EXPECT_EQ(grading.GetSizeCount(), 1);
    EXPECT_EQ(grading.GetParam1Value(0), QStringLiteral("48"));
    EXPECT_TRUE(m_doc->GetPathName().isEmpty()) << "the save was declined";
    // Cancelled: nothing.
    m_host.open.clear();
    auto fresh = std::make_unique<CVuredaruzazDoc>();
    EXPECT_FALSE(DocImports::ImportAamaDxf(*fresh, m_host, m_params));
    EXPECT_EQ(fresh->m_algorithm.GetOperatorIdAt(0), 0);
}

// A file cut short: after the reader's report the rule table is written
// all the same, with no sample size, and the row goes in.
TEST_F(DocImportsTest, CorruptFileStillGetsItsEmptyRuleTable)
{
    QFile whole(OutputData("aama_jacket.dxf"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(m_import + QStringLiteral("/cut.dxf"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Half of the bytes leaves a file that begins properly and breaks off in the middle.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    m_host.open = cut.fileName();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    EXPECT_EQ(Shown().value(0), kv::LoadStr(19041));
    EXPECT_GE(Shown().size(), 2) << "the reader says the file is corrupt";
    const QString rules = m_import + QStringLiteral("/cut.rul");
    ASSERT_TRUE(QFile::exists(rules));
    // Reads the written file directly, apart from the document, to show that the table on disk is
    // readable and that its sample size is empty.
    CICDxfRuleTable table;
    ASSERT_TRUE(table.Read(rules));
    EXPECT_EQ(table.m_strSampleSize, QString());
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(0), 1176);
    EXPECT_EQ(m_doc->m_model.GetMainLadderon().m_strName, QStringLiteral("\\cut.rul"));
}

TEST_F(DocImportsTest, FileOutsideTheImportFolderIsKeptAbsoluteAndRuns)
{
    // Needed because this test runs the row; the tests that only look at the imported document do
    // without it.
    ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
    PlaceJacket(m_dir.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    EXPECT_TRUE(m_doc->m_algorithm.GetOperandAt(0).startsWith(QLatin1Char('"') + m_host.open + QStringLiteral("\" 1 ")))
        << m_doc->m_algorithm.GetOperandAt(0).toStdString();
    // The rule table is looked for beside the DXF, so its five sizes arrive although the folder
    // lies outside the import folder.
    EXPECT_EQ(m_doc->m_model.GetMainLadderon().GetLadderon().GetSizeCount(), 5);

    // The row reads the file it names.
    CICRunControl(m_doc->m_interpreter).RunToLine(-1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("FRONT")), nullptr);
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("BACK")), nullptr);
}

TEST_F(DocImportsTest, RuleTableNamedInCapitalsGradesTheFile)
{
    // Files from DOS and Windows systems: A.DXF with A.RUL beside it.
    ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
    ASSERT_TRUE(QFile::copy(OutputData("aama_jacket.dxf"), m_import + QStringLiteral("/A.DXF")));
    ASSERT_TRUE(QFile::copy(OutputData("aama_jacket.rul"), m_import + QStringLiteral("/A.RUL")));
    m_host.open = m_import + QStringLiteral("/A.DXF");
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    EXPECT_TRUE(Shown().isEmpty()) << "no question for a table that is there";
    // QDir name filters ignore case by default, so "*.rul" also finds A.RUL. A second table
    // written as A.rul would appear in the list and fail the check.
    EXPECT_EQ(QDir(m_import).entryList({QStringLiteral("*.rul")}, QDir::Files), QStringList{QStringLiteral("A.RUL")});
    // A reference to the document's own set, not a copy: the base size changed through it is the
    // one the run uses.
    CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    ASSERT_EQ(set.GetLadderon().GetSizeCount(), 5);

    // The row grades the file by that table: size 44 has its pieces.
    set.SetIndex(CICModelLadderon::baseSize, 0);
    CICRunControl(m_doc->m_interpreter).RunToLine(-1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("FRONT")), nullptr);
}

TEST_F(DocImportsTest, NameTypedWithoutExtensionIsSavedAsAnAlgorithm)
{
    PlaceJacket(m_import);
    m_host.save = m_dir.filePath(QStringLiteral("Жакет"));
    ASSERT_TRUE(DocImports::ImportAamaDxf(*m_doc, m_host, m_params));
    // The Open dialog lists only ".cnstr" files.
    EXPECT_EQ(m_doc->GetPathName(), m_host.save + QStringLiteral(".cnstr"));
    EXPECT_TRUE(QFile::exists(m_host.save + QStringLiteral(".cnstr")));
    // Nothing may be left under the bare name, so the extension is added before writing and not by
    // a later copy.
    EXPECT_FALSE(QFile::exists(m_host.save));
}

TEST_F(DocImportsTest, DosAlgorithmFillsTheDocumentInDecimillimetres)
{
    m_params.m_bDosModelFaceDown = 1;
    // With an algorithm folder set, the proposed name is a full path in it. The DOS file keeps its
    // own extension there, full.alg becoming full.alg.cnstr, whereas A.dxf is proposed as A.cnstr.
    m_params.m_strAlgorithmPath = m_dir.path();
    m_host.open = OutputData("dosalg/full.alg");
    const size_t history = m_doc->m_arHistory.size();
    ASSERT_TRUE(DocImports::ImportDosAlgorithm(*m_doc, m_host, m_params));
    EXPECT_EQ(m_host.unitsAsked, 1);
    // The host wrote 1 before returning false, so 0 shows that a cancelled answer is ignored while
    // the import itself still succeeds.
    EXPECT_EQ(m_doc->m_nUnitIndex, 0) << "the units dialog was cancelled";
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(0), 1004);
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(0), QStringLiteral("Л5 т1 т2 т3"));
    EXPECT_EQ(m_doc->GetDesignation(), QStringLiteral("Жакет женский с отрезным бочком"));
    EXPECT_EQ(m_doc->GetPiecesFaceDown(), 1);
    EXPECT_EQ(m_doc->m_arHistory.size(), history + 1);
    EXPECT_EQ(m_host.proposed, m_dir.filePath(QStringLiteral("full.alg.cnstr")));
}

// The import computes no formulas of its own (a size-sign set that loads
// gives what it can): "Пересчитать формулы" computes them, and the rows
// run.
TEST_F(DocImportsTest, ImportedDosAlgorithmRunsOnceItsFormulasAreComputed)
{
    ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
    m_host.open = OutputData("dosalg/runs.alg");
    ASSERT_TRUE(DocImports::ImportDosAlgorithm(*m_doc, m_host, m_params));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    // Has to come between the import and the run, since the rows use values that the import leaves
    // uncomputed.
    ASSERT_TRUE(DocCommands::RunCommand(*m_doc, 32793, false, false));
    CICRunControl(m_doc->m_interpreter).RunToLine(-1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    // The object names are Cyrillic, hence fromUtf8 in the lookup.
    for (const char* name : {"т1", "т2", "т3", "л1", "л2"})
        EXPECT_NE(m_doc->m_draft.FindObject(QString::fromUtf8(name)), nullptr) << name;
}

TEST_F(DocImportsTest, UnknownDosVersionLeavesTheDocumentEmpty)
{
    const QString path = m_dir.filePath(QStringLiteral("new.alg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An 18-character version mark followed by 100 zero bytes, 118 bytes in all, so the file
    // doesn't end right after its mark. The message quotes the mark as it stands.
    file.write("ALGVERSION20300101" + QByteArray(100, '\0'));
    file.close();
    m_host.open = path;
    EXPECT_FALSE(DocImports::ImportDosAlgorithm(*m_doc, m_host, m_params));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Version of this DOS-file ALGVERSION20300101\nImport is impossible.")});
    // The version is refused before the units are asked for, so the user gets one message and no
    // dialog after it.
    EXPECT_EQ(m_host.unitsAsked, 0);
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(0), 0);
}

} // namespace
