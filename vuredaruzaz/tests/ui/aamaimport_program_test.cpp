// AAMA DXF files in the construction program: the import command's handler
// (its menu entry is removed), F5 on the new algorithm, Ctrl+Enter
// on its "Импорт AAMA DXF" row and the operator's master, each showing what
// the file holds.

#include "shelltestkit.h"

#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "model/modeltriodef.h"
#include "model/ui/dlgstandart.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/ui/operatorpalette.h"

#include <QFileDialog>
#include <QLineEdit>

namespace {

using namespace kvtest;

QByteArray OutputData(const char* name)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/../../../output/tests/data/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class AamaImportProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartWithDialogs());
        m_params->m_bAutoStartMaster = 0;
        // The import folder outlives a test: each starts from an empty one.
        m_import = QDir(QDir::fromNativeSeparators(m_params->m_strImportPath));
        m_import.removeRecursively();
        ASSERT_TRUE(m_import.mkpath(QStringLiteral(".")));
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
    }

    QString Place(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_import.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static void ChooseInDialog(QFileDialog* dialog, const QString& path)
    {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    }
    // The handler of "Импорт файла ААМА DXF..." (the menus lose the entry),
    // the file chosen in its dialog and the offer to save declined; the new
    // document.
    CVuredaruzazDoc* Import(const QString& path)
    {
        ModalSteps steps;
        steps.Answer<QFileDialog>([path](QFileDialog* dialog) { ChooseInDialog(dialog, path); });
        steps.Answer<QFileDialog>([](QFileDialog*) {});
        EXPECT_EQ(m_app->MainFrame()->MenuCommand(33048), nullptr);
        EXPECT_TRUE(m_app->OnCommand(33048));
        CVuredaruzazDoc* doc = m_app->GetActiveDoc();
        if (doc != nullptr && m_app->ShowFrame(doc, CChildFrame::OperatorList) != nullptr)
            QApplication::setActiveWindow(m_app->MainFrame());
        return doc;
    }
    CVuredaruzazView* ListOf(CVuredaruzazDoc* doc)
    {
        CChildFrame* frame = m_app->ShowFrame(doc, CChildFrame::OperatorList);
        return frame != nullptr ? frame->OperatorView() : nullptr;
    }
    // A key typed in the window that has the focus, as the user types it.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }
    // Ctrl+Enter on the first row of the document's operator list.
    void CheckFirstRow(CVuredaruzazDoc* doc)
    {
        CVuredaruzazView* list = ListOf(doc);
        ASSERT_NE(list, nullptr);
        CICDbGrid* grid = list->GetGrid();
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount(), 1, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    }
    static QString Annotations(const QStringList& lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

    QDir m_import;
};

const QStringList kTrousersTexts = {QStringLiteral("ANSI/AAMA VERSION: 1.0.0"), QStringLiteral("STYLE NAME: TROUSERS"),
                                    QStringLiteral("CREATION DATE: 01-02-2024"), QStringLiteral("UNITS: METRIC")};
const QStringList kJacketTexts = {QStringLiteral("ANSI/AAMA VERSION: 1.0.0"), QStringLiteral("STYLE NAME: JACKET"),
                                  QStringLiteral("SAMPLE SIZE: 48"),         QStringLiteral("UNITS: METRIC"),
                                  QStringLiteral("GRADE RULE TABLE: JACKET"), QStringLiteral("NUMBER OF SIZES: 5")};

// A file whose pieces name their size but whose annotations name no sample
// size: "Да" writes the empty rule table for that size, and F5 brings the
// pieces in, the second time too.
TEST_F(AamaImportProgramTest, FileWithoutSampleSizeImportsInThePiecesSize)
{
    const QString path = Place(QStringLiteral("trousers.dxf"), OutputData("aama_no_sample.dxf"));
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    CVuredaruzazDoc* doc = Import(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(19041)});
    QFile rules(m_import.filePath(QStringLiteral("trousers.rul")));
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
    const QByteArray written = rules.readAll();
    EXPECT_TRUE(written.contains("\r\nSIZE LIST:  M\r\nSAMPLE SIZE:  M\r\nRULE: DELTA 1\r\n")) << written.constData();
    const CICLadderon& grading = doc->m_model.GetMainLadderon().GetLadderon();
    ASSERT_EQ(grading.GetSizeCount(), 1);
    EXPECT_EQ(grading.GetParam1Value(0), QStringLiteral("M"));

    for (int run = 0; run < 2; ++run) {
        Press(Qt::Key_F5);
        EXPECT_NE(doc->m_draft.FindObject(QStringLiteral("FRONT")), nullptr) << run;
        EXPECT_NE(doc->m_draft.FindObject(QStringLiteral("BACK")), nullptr) << run;
        EXPECT_EQ(Shown().size(), 1) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

// Pieces that name no size either: the user is told what the file lacks
// and no table without a size is written; the row still goes in.
TEST_F(AamaImportProgramTest, FileNamingNoSizeSaysWhatIsMissing)
{
    const QString path =
        Place(QStringLiteral("sizeless.dxf"), OutputData("aama_no_sample.dxf").replace("SIZE: M", "NOTE: M"));
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    CVuredaruzazDoc* doc = Import(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(Shown().size(), 2);
    EXPECT_EQ(Shown()[1], kv::FormatStr(45310u, path) + QStringLiteral("\nПустой файл норм не создан."));
    EXPECT_FALSE(m_import.exists(QStringLiteral("sizeless.rul")));
    EXPECT_EQ(doc->m_algorithm.GetOperatorIdAt(0), 1176);
}

// Ctrl+Enter on the row shows the file's texts, the rule table found and the
// sizes of the graded file; "Да" adds those sizes to the grading trios.
TEST_F(AamaImportProgramTest, CtrlEnterOnTheRowShowsWhatTheFileHolds)
{
    Place(QStringLiteral("A.rul"), OutputData("aama_jacket.rul"));
    CVuredaruzazDoc* doc = Import(Place(QStringLiteral("A.dxf"), OutputData("aama_jacket.dxf")));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_algorithm.GetOperatorIdAt(0), 1176);
    kv::CurrentRecordingService()->Clear();
    const QString question = kv::LoadStr(16770) + QStringLiteral("\n44  46  48  50  52  \n") + kv::LoadStr(19013);
    const QStringList shown = {Annotations(kJacketTexts), kv::LoadStr(16837), question};

    kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsOk, kv::AnsNo};
    CheckFirstRow(doc);
    EXPECT_EQ(Shown(), shown);
    const CICModelLadderon& set = doc->m_model.GetMainLadderon();
    const size_t before = set.GetTrios().size();

    // "Да" makes the grading trios those the file holds, once each, the
    // base size red; the second time gives the same list.
    CICModelTrioDef base;
    set.GetBaseTrioValues(base);
    for (int pass = 0; pass < 2; ++pass) {
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsOk, kv::AnsYes};
        CheckFirstRow(doc);
        EXPECT_EQ(Shown(), shown) << "no message repeated";
        QStringList trios;
        for (const auto& trio : set.GetTrios()) {
            trios << trio->m_TrioDef.GetValue(CICModelTrioDef::valSize);
            EXPECT_EQ(trio->m_bEnabled, 1);
            EXPECT_EQ(trio->m_nColor, trio->m_TrioDef.IsEqual(base) ? 255u : 65280u);
        }
        EXPECT_EQ(trios, QStringList({"44", "46", "48", "50", "52"})) << pass;
        EXPECT_GE(set.GetTrios().size(), before);
        EXPECT_TRUE(doc->IsModified());
    }
}

// The same on a file without a sample size once its table is written: its
// four texts and its one size.
TEST_F(AamaImportProgramTest, CtrlEnterShowsTheTextsOfAFileWithoutSampleSize)
{
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    CVuredaruzazDoc* doc = Import(Place(QStringLiteral("trousers.dxf"), OutputData("aama_no_sample.dxf")));
    ASSERT_NE(doc, nullptr);
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsOk, kv::AnsNo};
    CheckFirstRow(doc);
    EXPECT_EQ(Shown(), (QStringList{Annotations(kTrousersTexts), kv::LoadStr(16837),
                                    kv::LoadStr(16770) + QStringLiteral("\nM  \n") + kv::LoadStr(19013)}));
}

// The operator's master, started from the operator palette: the file chosen
// in its dialog is shown (its texts, then its sizes one a line) and named.
TEST_F(AamaImportProgramTest, MasterShowsTheChosenFile)
{
    Place(QStringLiteral("A.rul"), OutputData("aama_jacket.rul"));
    const QString path = Place(QStringLiteral("A.dxf"), OutputData("aama_jacket.dxf"));
    CVuredaruzazDoc* doc = m_app->NewDocument();
    ASSERT_NE(doc, nullptr);
    m_params->m_bAutoStartMaster = 1;
    ModalSteps steps;
    steps.Answer<vuredaruzaz::CDlgOperators>([](vuredaruzaz::CDlgOperators* dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        Type(dialog->LocateEdit(), QStringLiteral("Импорт AAMA DXF"));
        dialog->Grid()->setFocus();
        QTest::keyClick(dialog->Grid(), Qt::Key_Return);
    });
    steps.Answer<QFileDialog>([path](QFileDialog* dialog) { ChooseInDialog(dialog, path); });
    kv::CurrentRecordingService()->Clear();
    m_app->OnCommand(32828);   // "Все операторы"
    ASSERT_TRUE(QTest::qWaitFor([doc] { return doc->m_interpreter.GetActiveMaster() != nullptr; }));
    EXPECT_EQ(doc->m_nLastOperator, 1176);
    EXPECT_EQ(Shown(), (QStringList{Annotations(kJacketTexts),
                                    kv::LoadStr(16770) + QStringLiteral("\n  44\n  46\n  48\n  50\n  52")}));
    auto* master = dynamic_cast<CICMasterBase*>(doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetInputs().value(0), QStringLiteral("A.dxf"));
    m_app->OnCommand(32882);
}

} // namespace

namespace {

// A rule table without a size, as earlier versions wrote for such files: F5
// brings the pieces in their one size.
TEST_F(AamaImportProgramTest, RuleTableWithoutSizeStillImportsThePieces)
{
    Place(QStringLiteral("old.rul"), "ANSI/AAMA VERSION: 1.0.0\r\nNUMBER OF SIZES: 1\r\nSIZE LIST:  \r\n"
                                     "SAMPLE SIZE:  \r\nRULE: DELTA 1\r\n      0.00,     0.00\r\nEND\r\n");
    CVuredaruzazDoc* doc = Import(Place(QStringLiteral("old.dxf"), OutputData("aama_no_sample.dxf")));
    ASSERT_NE(doc, nullptr);
    kv::CurrentRecordingService()->Clear();
    for (int run = 0; run < 2; ++run) {
        Press(Qt::Key_F5);
        EXPECT_NE(doc->m_draft.FindObject(QStringLiteral("FRONT")), nullptr) << run;
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

// "Создать модель заново" on an imported jacket builds its five sizes, and
// again after the algorithm was saved, closed and opened: the file does not
// keep the model's option flags, so the rule table's set grades alone.
TEST_F(AamaImportProgramTest, ImportedModelBuildsAgainAfterReopening)
{
    Place(QStringLiteral("jacket.rul"), OutputData("aama_jacket.rul"));
    CVuredaruzazDoc* doc = Import(Place(QStringLiteral("jacket.dxf"), OutputData("aama_jacket.dxf")));
    ASSERT_NE(doc, nullptr);
    const QString path = m_import.filePath(QStringLiteral("jacket.cnstr"));
    for (int pass = 0; pass < 2; ++pass) {
        kv::CurrentRecordingService()->Clear();
        m_app->RunActive();
        ModalSteps steps;
        steps.Answer<CDlgStandart>([](CDlgStandart* dialog) {
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        m_app->MainFrame()->MenuCommand(32920)->trigger();
        EXPECT_TRUE(Shown().isEmpty()) << pass << Shown().join(QLatin1Char('\n')).toStdString();
        QStringList sizes;
        for (int i = 0; i < doc->m_model.GetTrioCount(); ++i)
            sizes << doc->m_model.GetTrio(i)->m_TrioDef.GetValue(0);
        EXPECT_EQ(sizes.join(QLatin1Char(' ')), QStringLiteral("44 46 48 50 52")) << pass;
        if (pass == 0) {
            ASSERT_TRUE(doc->DoSave(path));
            m_app->MainFrame()->MdiArea()->closeAllSubWindows();
            ASSERT_TRUE(m_app->Documents().isEmpty());
            doc = m_app->OpenDocument(path);
            ASSERT_NE(doc, nullptr);
        }
    }
}

} // namespace

namespace {

// A cut-short file (it ends inside its BLOCKS section) and one without a
// BLOCKS section: "Да" reads it, says "dxf corrupted" and still writes the
// empty rule table, so that the set is there; a second import finds that
// table and says nothing more. The row goes in each time.
TEST_F(AamaImportProgramTest, DamagedFileIsReportedAndTheRowStillGoesIn)
{
    const QByteArray whole = OutputData("aama_jacket.dxf");
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("cut.dxf"), whole.left(whole.indexOf("ENDSEC", whole.indexOf("BLOCKS")) - 40)},
        {QStringLiteral("noblocks.dxf"), QByteArray("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n")}};
    // From the second import on, the unsaved one before is closed unsaved.
    int asked = 0;
    for (const auto& [name, bytes] : files) {
        const QString path = Place(name, bytes);
        const QString rules = path.chopped(4) + QStringLiteral(".rul");
        for (int run = 0; run < 2; ++run) {
            kv::CurrentRecordingService()->Clear();
            QList<int> answers;
            if (asked != 0)
                answers << kv::AnsNo;
            if (run == 0)
                answers << kv::AnsYes;
            kv::CurrentRecordingService()->answers = answers;
            CVuredaruzazDoc* doc = Import(path);
            ASSERT_NE(doc, nullptr) << name.toStdString();
            const QStringList expected = run == 0 ? QStringList{kv::LoadStr(19041), QStringLiteral("dxf corrupted")}
                                                  : QStringList{};
            EXPECT_EQ(Shown().mid(asked, expected.size()), expected)
                << name.toStdString() << run << Shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(QFileInfo::exists(rules)) << name.toStdString() << run;
            ASSERT_GT(doc->m_algorithm.GetNumRecords(), 0);
            EXPECT_EQ(doc->m_algorithm.GetOperatorIdAt(0), 1176) << name.toStdString() << run;
            asked = 1;
        }
    }
    // "Нет": nothing is read and no table written, the row goes in all the same.
    const QString cutRules = m_import.filePath(QStringLiteral("cut.rul"));
    ASSERT_TRUE(QFile::remove(cutRules));
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsNo, kv::AnsNo};
    CVuredaruzazDoc* doc = Import(m_import.filePath(QStringLiteral("cut.dxf")));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Shown().mid(1, 1), QStringList{kv::LoadStr(19041)});
    EXPECT_FALSE(QFileInfo::exists(cutRules));
    EXPECT_EQ(doc->m_algorithm.GetOperatorIdAt(0), 1176);
}

} // namespace
