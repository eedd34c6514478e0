// The document's state as the program shows it on the first start's
// sample: the lock of "Свойства" across a reopen, Save enabled only for a
// changed document, the window titles' "*" agreeing with the save
// question, and the formula windows closed before a model is built.

#include "shelltestkit.h"

#include "model/ladderon.h"
#include "model/modeldialogrules.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/dlgtrio.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docpropdlgs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>

namespace docstateprogramtest {

using namespace kvtest;

class DocStateProgramTest : public SampleProgramTest
{
protected:
    CMainFrame* Frame() const { return m_app->MainFrame(); }
    // The rules as the program applies them when it is idle.
    void Idle() { Frame()->UpdateCommandStates(); }
    // Ctrl+S after the idle time a person leaves.
    void PressSave()
    {
        Idle();
        Frame()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Frame()));
        QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
    }
    QByteArray FileBytes(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // An operand of the first point row changed as the operator list would.
    void ChangeARow(CVuredaruzazDoc& doc, const QString& operand)
    {
        CICAlgorithm& alg = doc.m_algorithm;
        for (int row = 0; row < alg.GetNumRecords(); ++row) {
            alg.GotoRecord(row);
            if (alg.GetField(CICAlgorithm::colOperator)->GetAsInteger(alg.GetRecordPtr(row)) == 1111) {
                alg.Edit();
                alg.SetOperand(operand);
                alg.Post();
                return;
            }
        }
        ADD_FAILURE() << "no point row";
    }
    QString OperandOfFirstPoint(CVuredaruzazDoc& doc)
    {
        CICAlgorithm& alg = doc.m_algorithm;
        for (int row = 0; row < alg.GetNumRecords(); ++row) {
            alg.GotoRecord(row);
            if (alg.GetField(CICAlgorithm::colOperator)->GetAsInteger(alg.GetRecordPtr(row)) == 1111)
                return alg.GetOperand();
        }
        return QString();
    }
    // "Свойства" with "Блокировка" set or cleared, OK.
    void SetLock(bool on)
    {
        m_steps->Answer<CDlgDocPropertiesCreator>([on](CDlgDocPropertiesCreator* properties) {
            properties->LockBox()->setChecked(on);
            properties->accept();
        });
        Frame()->MenuCommand(32921)->trigger();
    }
    // The titles of the document's windows, each with or without the "*".
    QStringList Titles(CVuredaruzazDoc* doc) const
    {
        QStringList titles;
        for (CChildFrame* frame : m_app->Frames())
            if (frame->Document() == doc && !frame->IsClosing())
                titles << frame->windowTitle();
        return titles;
    }
    static bool AllMarked(const QStringList& titles, bool marked)
    {
        for (const QString& title : titles)
            if (title.endsWith(QLatin1Char('*')) != marked)
                return false;
        return !titles.isEmpty();
    }
    CChildFrame* FormulaFrame(CVuredaruzazDoc* doc) const
    {
        CChildFrame* frame = m_app->FindFrame(doc, CChildFrame::Formulas);
        return frame != nullptr && !frame->IsClosing() ? frame : nullptr;
    }
    // Sizes 88 to 96 of heights 164 and 170, fullness 2: a quick build.
    void NarrowSet()
    {
        CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
        using I = CICModelLadderon::Index;
        for (const auto& [index, value] : {std::pair{I::minSize, 1}, {I::maxSize, 3}, {I::minHeight, 2},
                                           {I::maxHeight, 3}, {I::minFullness, 1}, {I::maxFullness, 1}})
            set.SetIndex(index, value);
    }
};

// When a frame closes, how many trios the model had: 0 while a build has
// not begun.
class CloseWatch : public QObject
{
public:
    CloseWatch(QWidget* frame, const CICModel& model) : m_model(model) { frame->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close && m_trios < 0)
            m_trios = m_model.GetTrioCount();
        return false;
    }
    int m_trios = -1;

private:
    const CICModel& m_model;
};

// A lock set in "Свойства" and saved holds after the algorithm is closed
// and opened again: the next Save of a change is refused with 3119, each
// time, and the file stays as it was; cleared again, Save writes.
TEST_F(DocStateProgramTest, LockHoldsAfterTheAlgorithmIsReopened)
{
    const QString path = m_doc->GetPathName();
    SetLock(true);
    ASSERT_EQ(m_doc->m_bLocked, 1);
    kv::CurrentRecordingService()->Clear();
    PressSave();
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    ASSERT_FALSE(m_doc->IsModified());

    Frame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Documents().isEmpty()) << Shown().join('\n').toStdString();
    CVuredaruzazDoc* doc = m_app->OpenDocument(path);
    ASSERT_NE(doc, nullptr);
    m_doc = doc;
    ASSERT_EQ(doc->m_bLocked, 1);
    const QByteArray locked = FileBytes(path);

    ChangeARow(*doc, QStringLiteral("A - 111 111"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        kv::CurrentRecordingService()->Clear();
        PressSave();
        EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3119)}) << attempt;
        EXPECT_EQ(FileBytes(path), locked) << attempt;
        EXPECT_TRUE(doc->IsModified()) << attempt;
    }

    SetLock(false);
    kv::CurrentRecordingService()->Clear();
    PressSave();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    EXPECT_NE(FileBytes(path), locked);
    EXPECT_FALSE(doc->IsModified());
}

// Save and its button are enabled only for a changed document: an
// algorithm just opened writes nothing on Ctrl+S and asks nothing; a
// change enables them and marks every window; after the save they are
// disabled again and the marks gone; a change taken back still counts as
// one, and Save asks 3084.
TEST_F(DocStateProgramTest, SaveIsEnabledForAChangedDocumentOnly)
{
    const QString path = m_doc->GetPathName();
    m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(OpenFormulaWindow(), nullptr);
    Idle();
    QAction* save = Frame()->Action(57603);
    QAction* button = Frame()->Command(57603);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(AllMarked(Titles(m_doc), false)) << Titles(m_doc).join('|').toStdString();
    const QByteArray opened = FileBytes(path);
    kv::CurrentRecordingService()->Clear();
    PressSave();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    EXPECT_EQ(FileBytes(path), opened);

    const QString before = OperandOfFirstPoint(*m_doc);
    for (int round = 0; round < 2; ++round) {
        ChangeARow(*m_doc, QStringLiteral("A - 1%1 100").arg(round));
        Idle();
        EXPECT_TRUE(save->isEnabled()) << round;
        EXPECT_TRUE(button->isEnabled()) << round;
        EXPECT_TRUE(AllMarked(Titles(m_doc), true)) << Titles(m_doc).join('|').toStdString();
        kv::CurrentRecordingService()->Clear();
        PressSave();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
        EXPECT_NE(FileBytes(path), opened) << round;
        Idle();
        EXPECT_FALSE(save->isEnabled()) << round;
        EXPECT_TRUE(AllMarked(Titles(m_doc), false)) << Titles(m_doc).join('|').toStdString();
    }

    // Changed and changed back: still marked, so Save asks first.
    const QByteArray saved = FileBytes(path);
    const QString now = OperandOfFirstPoint(*m_doc);
    ChangeARow(*m_doc, before);
    Idle();
    ChangeARow(*m_doc, now);
    Idle();
    EXPECT_TRUE(save->isEnabled());
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    PressSave();
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3084)});
    EXPECT_EQ(FileBytes(path), saved);
}

// A key of the operator list changes the algorithm without a command of
// the program: Ctrl+S at once saves the change, the idle update of the
// commands not having come yet.
TEST_F(DocStateProgramTest, CtrlSRightAfterARowMovedByAKeyOfTheListSavesIt)
{
    const QString path = m_doc->GetPathName();
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_TRUE(frame != nullptr && frame->OperatorView() != nullptr);
    CICDbGrid* grid = frame->OperatorView()->GetGrid();
    Idle();
    const QByteArray opened = FileBytes(path);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    grid->setFocus();
    // One step back: the last row may move.
    QTest::keyClick(grid, Qt::Key_F9, Qt::ShiftModifier);
    const int rows = m_doc->m_algorithm.GetNumRecords();
    const int moved = m_doc->m_algorithm.GetCurRecord();
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(m_doc->m_algorithm.GetCurRecord(), moved + 1);
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(FileBytes(path) != opened) << "the file was not written";
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
}

// Another base size picked in "Сравнить построение в разных размерах"
// changes the algorithm's formulas: every window of it shows the "*" and
// closing asks to save; the grading overlay draws the new base in red,
// framed by its sheet, and the old base no longer.
TEST_F(DocStateProgramTest, ABaseSizePickedInTheComparisonMarksEveryWindowAndMovesTheOverlay)
{
    NarrowSet();
    ASSERT_NE(OpenFormulaWindow(), nullptr);
    // "Размножение чертежа" over the base 88 and the trio of 92.
    m_steps->Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* trios) {
        trios->OnPageChanged(1);
        trios->OnGridClick(3, 3, false, false);
        trios->accept();
    });
    Frame()->MenuCommand(32966)->trigger();
    CChildFrame* grading = m_app->FindFrame(m_doc, CChildFrame::Grading);
    ASSERT_NE(grading, nullptr);
    const CICModelTrioDef old = m_doc->m_model.GetBaseTrio();
    ASSERT_EQ(old.GetValue(CICModelTrioDef::valSize), QStringLiteral("88"));
    m_doc->SetModifiedFlag(0);

    // The draft's comparison: the cell of size 96, height 170.
    CChildFrame* tabs = m_app->FindFrame(m_doc, CChildFrame::Tabs);
    ASSERT_NE(tabs, nullptr);
    Frame()->MdiArea()->setActiveSubWindow(tabs);
    // Only the trio of 96 and 170 chosen beside the base, and picked.
    m_steps->Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* trios) {
        trios->OnPageChanged(1);
        trios->OnGridClick(4, 4, false, false);
        trios->accept();
    });
    m_steps->Answer<CICDlgDraftArray>([](CICDlgDraftArray* array) {
        const int size = int(array->m_arSizes.indexOf(QStringLiteral("96")));
        const int height = int(array->m_arHeights.indexOf(QStringLiteral("170")));
        ASSERT_GE(size, 0);
        ASSERT_GE(height, 0);
        array->OnCell(DraftArrayButtonId(DraftArrayCellIndex(height, size, int(array->m_arSizes.size()))));
    });
    ASSERT_TRUE(m_app->ExecuteCommand(33000));
    const CICModelTrioDef base = m_doc->m_model.GetBaseTrio();
    ASSERT_EQ(base.GetValue(CICModelTrioDef::valSize), QStringLiteral("96"));

    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_GE(Titles(m_doc).size(), 3);
    EXPECT_TRUE(AllMarked(Titles(m_doc), true)) << Titles(m_doc).join('|').toStdString();

    // The overlay: the new base's copies in red, the old base's gone, the
    // sheet the new base's.
    CICDraft* overlay = m_doc->GetGradationDraft();
    int size = 0, height = 0, fullness = 0, oldSize = 0, oldHeight = 0, oldFullness = 0;
    int baseTrio = -1;
    for (int i = 0; i < m_doc->GetDraftTrioCount(); ++i) {
        if (m_doc->GetDraftTrioDef(i).IsEqual(base)) {
            m_doc->GetDraftTrioNumbers(i, &size, &height, &fullness);
            baseTrio = i;
        }
        if (m_doc->GetDraftTrioDef(i).IsEqual(old))
            m_doc->GetDraftTrioNumbers(i, &oldSize, &oldHeight, &oldFullness);
    }
    ASSERT_GE(baseTrio, 0);
    const QString suffix = QString::asprintf("_%d_%d_%d", size, height, fullness);
    const QString oldSuffix = QString::asprintf("_%d_%d_%d", oldSize, oldHeight, oldFullness);
    int red = 0, oldRed = 0;
    for (int row = 0; row < overlay->GetNumRecords(); ++row) {
        const QString name = overlay->GetNameAt(row);
        CICDraftObject* object = overlay->GetObjectAt(row);
        const bool isRed = object != nullptr && object->GetColour() != nullptr && *object->GetColour() == 0xFFu;
        red += name.endsWith(suffix) && isRed ? 1 : 0;
        oldRed += name.endsWith(oldSuffix) && isRed ? 1 : 0;
    }
    EXPECT_GT(red, 0);
    EXPECT_EQ(oldRed, 0);
    ASSERT_GT(overlay->GetSheetCount(), 0);
    CICDraft& baseDraft = m_doc->GetDraftTrio(baseTrio)->m_draft;
    ASSERT_GT(baseDraft.GetSheetCount(), 0);
    EXPECT_TRUE(overlay->GetSheetAt(0)->GetRect() == baseDraft.GetSheetAt(0)->GetRect());

    // Closing asks, as the titles said; Cancel keeps the windows.
    const QString name = QFileInfo(m_doc->GetPathName()).fileName();
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    EXPECT_FALSE(m_app->CloseActiveDocument());
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(61458, name)});
    EXPECT_TRUE(AllMarked(Titles(m_doc), true));
}

// "Создать модель заново" through "Показать модель" of an algorithm without
// a model: the formula window goes before "Параметры размножения" asks and
// before the build; "Индивидуальная модель" closes it before it builds too,
// "Индивидуальные обмеры" before it asks for the client.
TEST_F(DocStateProgramTest, ModelBuildsCloseTheFormulaWindowFirst)
{
    NarrowSet();
    CChildFrame* formulas = nullptr;
    ASSERT_NE(OpenFormulaWindow(), nullptr);
    formulas = FormulaFrame(m_doc);
    ASSERT_NE(formulas, nullptr);
    CloseWatch watch(formulas, m_doc->m_model);
    bool openBehindTheDialog = true;
    m_steps->Answer<CDlgStandart>([&](CDlgStandart* dialog) {
        openBehindTheDialog = FormulaFrame(m_doc) != nullptr;
        dialog->accept();
    });
    ASSERT_TRUE(m_app->ExecuteCommand(32814));
    EXPECT_FALSE(openBehindTheDialog);
    EXPECT_EQ(watch.m_trios, 0);
    EXPECT_GT(m_doc->m_model.GetTrioCount(), 0);
    EXPECT_EQ(FormulaFrame(m_doc), nullptr);

    // The individual model, twice (the second time after "Да" to 3116).
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(OpenFormulaWindow(), nullptr);
        CChildFrame* again = FormulaFrame(m_doc);
        ASSERT_NE(again, nullptr);
        CloseWatch individual(again, m_doc->m_model);
        const int triosBefore = m_doc->m_model.GetTrioCount();
        kv::CurrentRecordingService()->Clear();
        if (round == 1)
            kv::CurrentRecordingService()->answers = {kv::AnsYes};
        ASSERT_TRUE(m_app->ExecuteCommand(32865));
        EXPECT_EQ(individual.m_trios, triosBefore) << round;
        EXPECT_EQ(m_doc->m_model.GetTrioCount(), 1) << round;
        EXPECT_TRUE(m_doc->m_model.m_bIndividual) << round;
        EXPECT_EQ(FormulaFrame(m_doc), nullptr) << round;
    }

    // "Индивидуальные обмеры" rewrites the size-sign rows: the formula
    // window is gone before the client is chosen.
    ASSERT_NE(OpenFormulaWindow(), nullptr);
    bool openBehindTheClients = true;
    m_steps->Answer<CDlgLoadUser>([&](CDlgLoadUser* clients) {
        openBehindTheClients = FormulaFrame(m_doc) != nullptr;
        clients->reject();
    });
    kv::CurrentRecordingService()->Clear();
    ASSERT_TRUE(m_app->ExecuteCommand(32864));
    EXPECT_FALSE(openBehindTheClients);
}

} // namespace docstateprogramtest
