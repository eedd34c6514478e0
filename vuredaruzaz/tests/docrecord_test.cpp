// What a save and an open do beyond the file: the production record sent
// to the dispatcher database for algorithms in the algorithm folder, the
// offer to restore a standard size-sign set that has gone, and the options
// a new algorithm takes from the settings.

#include "vuredaruzaz/problemfiles.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/runcontrol.h"
#include "model/ladderon.h"
#include "interpreter/operatorregistry.h"
#include "operators/bodyprotocol.h"
#include "platform/messages.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList Shown()
{
    QStringList texts;
    for (const auto& e : kv::CurrentRecordingService()->shown)
        texts.append(e.text);
    return texts;
}

class DocRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_catalogue.Build();
        auto& s = CVuredaruzazDoc::Settings();
        s = CICDocSettings();
        s.catalogue = &m_catalogue;
        s.userName = QStringLiteral("Иванова");
        s.tmpPath = m_tmp.filePath(QStringLiteral("tmp"));
        s.algorithmPath = m_tmp.filePath(QStringLiteral("alg"));
        QDir().mkpath(s.tmpPath);
        QDir().mkpath(s.algorithmPath + QStringLiteral("/Юбки"));
        kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, s.openFileListKey);
        kv::CurrentRecordingService()->Clear();
        s.saveInfoToDispatcher = 1;
        s.executeDispatcherSql = [this](const QString& sql, const QVariantList& values) {
            m_sql.append(sql);
            m_values = values;
            if (m_fail)
                throw CICException(QStringLiteral("нет связи"));
        };
    }
    void TearDown() override { CVuredaruzazDoc::Settings() = CICDocSettings(); }
    // A model built for its base trio, marked ready for production.
    static void BuildModel(CVuredaruzazDoc& doc)
    {
        CICModelTrioDef base;
        base.SetValue(0, QStringLiteral("48"));
        base.SetValue(1, QStringLiteral("170"));
        base.SetValue(2, QStringLiteral("1"));
        doc.m_model.SetBaseTrio(base);
        CICLadderon& set = doc.m_model.GetMainLadderon().GetLadderon();
        set.Reset();
        set.SetSizeCount(1);
        set.SetHeightCount(1);
        set.SetFullnessCount(1);
        for (int i = 0; i < 3; ++i)
            (i == 0 ? set.SetParam1Value(0, base.GetValue(0))
                    : i == 1 ? set.SetParam2Value(0, base.GetValue(1)) : set.SetParam3Value(0, base.GetValue(2)));
        auto trio = std::make_unique<CICModelTrio>();
        trio->SetTrioDef(base);
        doc.m_model.AddTrio(std::move(trio));
        doc.m_model.m_bOutdated = 0;
        doc.m_bReady = 1;
        // As the build leaves it: the model is up to date with this state.
        doc.SaveModelSnapshot();
    }
    QString AlgPath(const QString& name) const { return CVuredaruzazDoc::Settings().algorithmPath + QLatin1Char('/') + name; }
    using Rows = std::vector<std::pair<int, QString>>;
    static void SetRows(CVuredaruzazDoc& doc, const Rows& rows)
    {
        doc.m_algorithm.RecreateData(0);
        for (const auto& [id, operand] : rows) {
            doc.m_algorithm.Append();
            doc.m_algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
            doc.m_algorithm.SetOperand(operand);
            doc.m_algorithm.Post();
        }
    }
    // An algorithm file of the rows in the algorithm folder.
    void WriteAlgorithm(const QString& name, const Rows& rows)
    {
        CVuredaruzazDoc doc;
        doc.OnNewDocument();
        SetRows(doc, rows);
        EXPECT_TRUE(doc.SaveAs(AlgPath(name)));
        doc.OnCloseDocument();
    }

    QTemporaryDir m_tmp;
    CICOperatorDefinitions m_catalogue;
    QStringList m_sql;
    QVariantList m_values;
    bool m_fail = false;
};

TEST_F(DocRecordTest, SaveInTheAlgorithmFolderWritesTheRecordOfTheBuiltModel)
{
    CVuredaruzazDoc doc;
    doc.OnNewDocument();
    BuildModel(doc);
    ASSERT_TRUE(doc.SaveAs(AlgPath(QStringLiteral("Юбки/прямая.cnstr"))));
    ASSERT_EQ(m_sql.size(), 1);
    EXPECT_TRUE(m_sql.front().startsWith(QStringLiteral("EXECUTE PROCEDURE algoritm_info_save(?")));
    // The name below the folder without extension, in the record's case.
    ASSERT_FALSE(m_values.isEmpty());
    EXPECT_EQ(m_values.front().toString(), QStringLiteral("\\Юбки\\прямая"));
    // The file still leaves the model without trios.
    EXPECT_EQ(doc.m_model.GetTrioCount(), 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();

    // Outside the folder there is no record.
    CVuredaruzazDoc other;
    other.OnNewDocument();
    BuildModel(other);
    ASSERT_TRUE(other.SaveAs(m_tmp.filePath(QStringLiteral("elsewhere.cnstr"))));
    EXPECT_EQ(m_sql.size(), 1);
}

TEST_F(DocRecordTest, RecordErrorsAreShownOnlyWhenAskedFor)
{
    CVuredaruzazDoc doc;
    doc.OnNewDocument();
    BuildModel(doc);
    m_fail = true;
    ASSERT_TRUE(doc.SaveAs(AlgPath(QStringLiteral("a.cnstr"))));
    EXPECT_TRUE(Shown().isEmpty());
    CVuredaruzazDoc::Settings().reportInfoToDispatcher = 1;
    BuildModel(doc);
    ASSERT_TRUE(doc.SaveAs(AlgPath(QStringLiteral("b.cnstr"))));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().front(), kv::FormatStr(2271, QStringLiteral("\\b")) + QStringLiteral("\nнет связи"));
    // A model that is not ready makes no statement; its reason is shown.
    m_sql.clear();
    kv::CurrentRecordingService()->Clear();
    doc.m_bReady = 0;
    ASSERT_TRUE(doc.SaveAs(AlgPath(QStringLiteral("c.cnstr"))));
    EXPECT_TRUE(m_sql.isEmpty());
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().front().startsWith(kv::FormatStr(2271, QStringLiteral("\\c"))));
}

TEST_F(DocRecordTest, AMissingSizeSignSetIsOfferedBack)
{
    const QString folder = m_tmp.filePath(QStringLiteral("signs"));
    QDir().mkpath(folder);
    CICModelLadderon::SetFolderSource([folder] { return folder; });
    CVuredaruzazDoc doc;
    doc.OnNewDocument();
    doc.m_model.GetMainLadderon().m_strName = QStringLiteral("Женский");
    doc.m_model.GetMainLadderon().GetLadderon().Reset();
    ASSERT_TRUE(doc.SaveAs(AlgPath(QStringLiteral("set.cnstr"))));
    const QString grd = folder + QStringLiteral("/Женский.grd");

    struct Case
    {
        int answer;
        bool restored;
    } cases[] = {{kv::AnsNo, false}, {kv::AnsYes, true}};
    for (const Case& c : cases) {
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {c.answer};
        CVuredaruzazDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(AlgPath(QStringLiteral("set.cnstr"))));
        ASSERT_GE(Shown().size(), 1);
        EXPECT_EQ(Shown().front(), kv::FormatStr(17013, QStringLiteral("Женский")));
        EXPECT_EQ(QFile::exists(grd), c.restored);
        if (c.restored) {
            EXPECT_EQ(Shown().value(1), kv::FormatStr(17010, QStringLiteral("Женский")));
        }
    }
    // Present now: nothing is asked.
    kv::CurrentRecordingService()->Clear();
    CVuredaruzazDoc again;
    ASSERT_TRUE(again.OnOpenDocument(AlgPath(QStringLiteral("set.cnstr"))));
    EXPECT_TRUE(Shown().isEmpty());
    // A name that would leave the folder is never written.
    CVuredaruzazDoc bad;
    bad.OnNewDocument();
    bad.m_model.GetMainLadderon().m_strName = QStringLiteral("../outside");
    bad.m_model.GetMainLadderon().GetLadderon().Reset();
    ASSERT_TRUE(bad.SaveAs(AlgPath(QStringLiteral("bad.cnstr"))));
    // The missing set is only told of (OK); were its restoring offered, Yes.
    kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsYes};
    CVuredaruzazDoc badOpen;
    ASSERT_TRUE(badOpen.OnOpenDocument(AlgPath(QStringLiteral("bad.cnstr"))));
    EXPECT_FALSE(QFile::exists(m_tmp.filePath(QStringLiteral("outside.grd"))));
    CICModelLadderon::SetFolderSource(nullptr);
}

TEST_F(DocRecordTest, NewAlgorithmTakesTheSettingsOptions)
{
    struct Case
    {
        int grain, faceDown, option3, option4;
        int32_t flags;
    } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 3}, {2, 1, 0, 0, 2 | 4}, {3, 0, 1, 1, 1 | 8 | 16}};
    for (const Case& c : cases) {
        CVuredaruzazDoc::Settings().newFlags = CVuredaruzazDoc::MakeFlags(c.grain, c.faceDown, c.option3, c.option4);
        CVuredaruzazDoc::Settings().newUnitIndex = 1;
        CVuredaruzazDoc doc;
        doc.OnNewDocument();
        EXPECT_EQ(doc.m_nFlags, c.flags) << c.grain;
        EXPECT_EQ(doc.GetDefaultGrainDirection(), c.grain);
        EXPECT_EQ(doc.GetPiecesFaceDown(), c.faceDown);
        EXPECT_EQ(doc.GetPieceOption3(), c.option3);
        EXPECT_EQ(doc.GetPieceOption4(), c.option4);
        EXPECT_EQ(doc.m_nUnitIndex, 1);
        doc.OnCloseDocument();
    }
}

// The support package takes the algorithm, the modules it calls and those
// they call (each once), the files of its import operators that exist, the
// correspondence tables and the size-sign set of its formula table.
TEST_F(DocRecordTest, ProblemFilesOfAnAlgorithm)
{
    kv::SetModuleModelReader(DocumentModuleModelReader());
    auto write = [this](const QString& name, const Rows& rows) { WriteAlgorithm(name, rows); };
    const QString picture = m_tmp.filePath(QStringLiteral("рисунок.bmp"));
    QFile(picture).open(QIODevice::WriteOnly);
    write(QStringLiteral("sub.cnstr"), {{1000, QStringLiteral("Л 10 10")}});
    write(QStringLiteral("mod.cnstr"), {{1028, QStringLiteral("sub.cnstr")}});
    write(QStringLiteral("main.cnstr"), {{1028, QStringLiteral("mod.cnstr")},
                                         {1028, QStringLiteral("sub.cnstr")},
                                         {1105, picture + QStringLiteral(" 0 0")},
                                         {1116, m_tmp.filePath(QStringLiteral("нет.cnstr"))}});
    const QString signs = m_tmp.filePath(QStringLiteral("signs"));
    QDir().mkpath(signs);
    QFile(signs + QStringLiteral("/Женский.grd")).open(QIODevice::WriteOnly);

    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(AlgPath(QStringLiteral("main.cnstr"))));
    doc.m_model.GetMainLadderon().m_strName = QStringLiteral("Женский");
    EXPECT_EQ(kv::CollectProblemFiles(doc, signs),
              QStringList({AlgPath(QStringLiteral("main.cnstr")), AlgPath(QStringLiteral("mod.cnstr")),
                           AlgPath(QStringLiteral("sub.cnstr")), picture, signs + QStringLiteral("/*.accord"),
                           signs + QStringLiteral("/Женский.grd")}));

    // Module names as rows write them: "\name" in the algorithm folder of
    // the settings, a bare name beside the algorithm, both without ".cnstr".
    // The program's settings name the same algorithm folder.
    CICParamsCommon params;
    params.m_strAlgorithmPath = CVuredaruzazDoc::Settings().algorithmPath;
    struct Restore
    {
        CICParamsCommon* previous;
        ~Restore() { SetAppParams(previous); }
    } restore{SetAppParams(&params)};
    write(QStringLiteral("Юбки/бок.cnstr"), {{1000, QStringLiteral("Л 10 10")}});
    write(QStringLiteral("Юбки/короткие.cnstr"), {{1028, QStringLiteral("\\sub 5")}, {1028, QStringLiteral("бок")}});
    CVuredaruzazDoc inFolder;
    ASSERT_TRUE(inFolder.OnOpenDocument(AlgPath(QStringLiteral("Юбки/короткие.cnstr"))));
    EXPECT_EQ(kv::CollectProblemFiles(inFolder, signs),
              QStringList({AlgPath(QStringLiteral("Юбки/короткие.cnstr")), AlgPath(QStringLiteral("sub.cnstr")),
                           AlgPath(QStringLiteral("Юбки/бок.cnstr")), signs + QStringLiteral("/*.accord")}));
    QString command = QStringLiteral("zip");
    kv::AppendQuotedPaths(command, {QStringLiteral("a b"), QStringLiteral("c")});
    EXPECT_EQ(command, QStringLiteral("zip \"a b\" \"c\""));
    kv::SetModuleModelReader(nullptr);
}

// A module a run has read is copied from the document's cache on the next
// call while its file keeps its time; a file saved again is read again.
TEST_F(DocRecordTest, AModuleCalledAgainComesFromTheDocumentsCache)
{
    kv::InstallOperatorBodies();
    ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
    // As the application reads a module file's model section.
    kv::SetModuleModelReader(DocumentModuleModelReader());
    const QString path = AlgPath(QStringLiteral("mod.cnstr"));
    auto writeModule = [&](const QString& point) {
        WriteAlgorithm(QStringLiteral("mod.cnstr"), {{1111, QStringLiteral("M - ") + point}, {1030, QString()}});
    };
    writeModule(QStringLiteral("10 10"));
    const QDateTime written = QFileInfo(path).lastModified();

    WriteAlgorithm(QStringLiteral("main.cnstr"),
                   {{1000, QStringLiteral("Л 2000 2000")}, {1028, QStringLiteral("mod.cnstr")}, {0, QString()}});
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(AlgPath(QStringLiteral("main.cnstr"))));
    auto pointX = [&doc] {
        CICDraftObject* m = doc.m_draft.FindObject(QStringLiteral("M"));
        const auto* p = m != nullptr ? dynamic_cast<const CICGeomPoint*>(m->GetGeom()) : nullptr;
        return p != nullptr ? p->x : -1.0;
    };
    auto run = [&doc] {
        try {
            CICRunControl(doc.m_interpreter).RunToLine(-1);
        } catch (const CException& e) {
            ADD_FAILURE() << e.GetErrorMessage().toStdString();
        }
    };
    run();
    EXPECT_DOUBLE_EQ(pointX(), 10.0);

    // The file changed under the same time: the cached copy runs.
    writeModule(QStringLiteral("20 20"));
    auto setTime = [&path](const QDateTime& time) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    setTime(written);
    run();
    EXPECT_DOUBLE_EQ(pointX(), 10.0);

    // Saved again ten seconds later: the file is read again.
    setTime(written.addSecs(10));
    run();
    EXPECT_DOUBLE_EQ(pointX(), 20.0);
    doc.OnCloseDocument();
    kv::SetModuleModelReader(nullptr);
}

// The wizard's choices: the set's file loaded with its size-sign rows, the
// sheet and first point run at once, the chosen path; a set that cannot be
// read stops it with 3174.
TEST_F(DocRecordTest, NewAlgorithmFromTheWizard)
{
    kv::InstallOperatorBodies();
    ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
    const QString folder = m_tmp.filePath(QStringLiteral("signs"));
    QDir().mkpath(folder);
    CICModelLadderon::SetFolderSource([folder] { return folder; });
    CICLadderon file;
    file.Reset();
    file.SaveToFile(folder + QStringLiteral("/Женский.grd"));
    CICModelLadderon chosen;
    chosen.m_strName = QStringLiteral("Женский");

    CVuredaruzazDoc doc;
    doc.OnNewDocument();
    const int empty = doc.m_algorithm.GetNumRecords();
    doc.InitFromWizard(&chosen, QStringLiteral("Л 2000 2000"), QStringLiteral("A - 10 20"),
                       AlgPath(QStringLiteral("мастер.cnstr")));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(doc.m_model.GetMainLadderon().m_strName, QStringLiteral("Женский"));
    EXPECT_GT(doc.m_formulas.GetNumRecords(), 0);
    // The two rows stand in front of the empty rows a new algorithm has to
    // type into; the run stopped at the first of them.
    ASSERT_GE(empty, 2);
    ASSERT_EQ(doc.m_algorithm.GetNumRecords(), empty + 2);
    EXPECT_EQ(doc.m_algorithm.GetOperatorIdAt(0), 1000);
    EXPECT_EQ(doc.m_algorithm.GetOperatorIdAt(1), 1111);
    EXPECT_EQ(doc.m_algorithm.GetOperandAt(1), QStringLiteral("A - 10 20"));
    for (int row = 2; row < doc.m_algorithm.GetNumRecords(); ++row)
        EXPECT_LE(doc.m_algorithm.GetOperatorIdAt(row), 0) << row;
    EXPECT_EQ(doc.m_algorithm.GetCurrentLine(), 2);
    EXPECT_NE(doc.m_draft.FindObject(QStringLiteral("A")), nullptr);
    EXPECT_EQ(doc.GetPathName(), AlgPath(QStringLiteral("мастер.cnstr")));

    chosen.m_strName = QStringLiteral("Нет");
    CVuredaruzazDoc missing;
    missing.OnNewDocument();
    try {
        missing.InitFromWizard(&chosen, QStringLiteral("Л 2000 2000"), QStringLiteral("A - 10 20"), QString());
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(3174, QStringLiteral("Нет")));
    }
    EXPECT_EQ(missing.m_algorithm.CountOperatorRows(1111, 1), 0);
    CICModelLadderon::SetFolderSource(nullptr);
}

} // namespace
