// The user's commands reach the routines their tests call: F4 and a click
// in the value column recalculate the formula table by its own rules, F10
// runs a whole block call, in the running program on the sample.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "model/formulas.h"
#include "model/ui/formulaview.h"
#include "interpreter/master.h"
#include "settings/operatorcatalogue.h"
#include "vuredaruzaz/docexports.h"
#include "vuredaruzaz/palettetable.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "views/ui/draftview.h"
#include "views/ui/previewfiledlg.h"
#include "views/ui/operatorlistview.h"
#include "tabulon/grid/dbgrid.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

using namespace kvtest;

class CommandPathTest : public SampleProgramTest
{
protected:
    int RowOf(const QString& designation) const { return FormulaRowOf(m_doc->m_formulas, designation); }
    void SetCell(int row, int field, const QString& text)
    {
        CICFormulas& formulas = m_doc->m_formulas;
        formulas.GotoRecord(row);
        formulas.Edit();
        formulas.GetField(field)->SetAsString(text);
        formulas.Post();
    }
    void PressOnMain(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(m_app->MainFrame());
        QTest::keyClick(m_app->MainFrame(), Qt::Key(key), modifiers);
    }
};

// F4 and a click in the value column: duplicate designations stop the
// recalculation with 3104 naming both rows; an open bracket is closed and
// the completed formula computed and kept. Twice, the same.
TEST_F(CommandPathTest, F4AndAValueClickRecalculateByTheFormulaTablesRules)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    const int first = RowOf(QStringLiteral("Пт"));
    const int second = RowOf(QStringLiteral("Пб"));
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    const auto valueClick = [view] {
        CGridCtrl* grid = view->GetGrid();
        int column = -1;
        for (int c = grid->GetFixedColumnCount(); c < grid->GetColumnCount(); ++c)
            if (grid->GetItemText(0, c) == QStringLiteral("Значение"))
                column = c;
        ASSERT_GE(column, 0);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount(), column, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    const std::function<void()> commands[] = {[this] { PressOnMain(Qt::Key_F4); }, valueClick};
    for (int round = 0; round < 2; ++round)
        for (const auto& command : commands) {
            SCOPED_TRACE(round);
            SetCell(second, CICFormulas::fldDef, QStringLiteral("Пт"));
            kv::CurrentRecordingService()->Clear();
            command();
            EXPECT_EQ(Shown(), QStringList{kv::FormatStr(3104, first + 1, second + 1, QStringLiteral("Пт"))});
            SetCell(second, CICFormulas::fldDef, QStringLiteral("Пб"));

            SetCell(second, CICFormulas::fldFormula, QStringLiteral("((1+1"));
            kv::CurrentRecordingService()->Clear();
            command();
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(formulas.GetText(second, CICFormulas::fldFormula), QStringLiteral("((1+1))"));
            EXPECT_EQ(formulas.GetField(CICFormulas::fldValue)->GetAsDouble(formulas.GetRecordPtr(second)), 2.0);
        }
}

// F4 over formulas that may not use the draft, or a formula further down:
// each refused with its reason naming what it used, twice alike.
TEST_F(CommandPathTest, F4RefusesDraftMeasuresAndLaterFormulas)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    const int first = RowOf(QStringLiteral("Пт"));
    const int second = RowOf(QStringLiteral("Пб"));
    ASSERT_GT(second, first);
    const QString kept = m_doc->m_formulas.GetText(first, CICFormulas::fldFormula);
    const struct
    {
        QString formula;
        QString said;
    } cases[] = {
        {QStringLiteral("|A;B|"), kv::FormatStr(5109, QStringLiteral("|A;B|"))},
        {QStringLiteral("Пб+1"), kv::FormatStr(5105, QStringLiteral("Пб"))},
    };
    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(c.formula.toStdString());
            SetCell(first, CICFormulas::fldFormula, c.formula);
            kv::CurrentRecordingService()->Clear();
            PressOnMain(Qt::Key_F4);
            const QString said = Shown().join(QLatin1Char('|'));
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        }
    SetCell(first, CICFormulas::fldFormula, kept);
}

} // namespace

namespace {

using namespace kvtest;

class StepKeysTest : public RunKeysShellTest
{
};

// F10 on a block call runs the whole call: the next row is the one after
// the call, the block's rows done; Shift+F10 enters it. Again after F9.
TEST_F(StepKeysTest, F10RunsABlockCallThroughAndShiftF10EntersIt)
{
    SetRows(m_doc->m_algorithm, {{1167, QStringLiteral("SS 0")}, {1171, QStringLiteral("Б 5")},
                                 {1167, QStringLiteral("Z 1")},  {1032, QStringLiteral("Конец")},
                                 {1170, QStringLiteral("Б P")},  {1167, QStringLiteral("SS SS+1")},
                                 {1172, QStringLiteral("Б")},    {1031, QStringLiteral("Конец")},
                                 {0, QString()}});
    m_doc->m_algorithm.SetCurrentLine(0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Press(Qt::Key_F10);
        ASSERT_EQ(Line(), 1);
        EXPECT_EQ(Value(QStringLiteral("SS")), 0.0);
        Press(Qt::Key_F10);
        EXPECT_EQ(Line(), 2);
        EXPECT_EQ(Value(QStringLiteral("SS")), 1.0);
        EXPECT_FALSE(m_doc->m_interpreter.IsRunning());
        Press(Qt::Key_F9);
        EXPECT_EQ(Line(), 1);
        // Shift+F10: into the block.
        Press(Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(Line(), 5);
        Press(Qt::Key_F9, Qt::ShiftModifier);
        EXPECT_EQ(Line(), 1);
        Press(Qt::Key_F9);
        EXPECT_EQ(Line(), 0);
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

using namespace kvtest;

class CommandStateTest : public SampleProgramTest
{
protected:
    // The state of a command as its menu shows it after a click into the
    // window.
    bool Enabled(int command)
    {
        m_app->MainFrame()->UpdateCommandStates();
        QAction* action = m_app->MainFrame()->MenuCommand(command);
        EXPECT_NE(action, nullptr) << command;
        return action != nullptr && action->isEnabled();
    }
};

// A document just opened, not yet run, has nothing to undo or redo:
// "Отменить" and "Вернуть" are disabled in its draft window and its
// operator list; a row changed enables "Отменить", undone "Вернуть".
TEST_F(CommandStateTest, UndoAndRedoAreEnabledOnlyWithSomethingToDo)
{
    CICDraftView* draft = DraftViewOf(m_doc);
    ASSERT_NE(draft, nullptr);
    // Opened again, not run: the draft window shows no sheet yet.
    const QString path = m_doc->GetPathName();
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    m_doc = m_app->OpenDocument(path);
    ASSERT_NE(m_doc, nullptr);
    draft = DraftViewOf(m_doc);
    ASSERT_NE(draft, nullptr);
    CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(list, nullptr);
    const auto clickInto = [this](QWidget* view) {
        QApplication::setActiveWindow(m_app->MainFrame());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 2));
        QApplication::processEvents();
    };
    QWidget* grid = list->OperatorView()->GetGrid()->viewport();
    for (QWidget* view : {static_cast<QWidget*>(draft), grid}) {
        clickInto(view);
        EXPECT_FALSE(Enabled(57643)) << view->metaObject()->className();
        EXPECT_FALSE(Enabled(57644)) << view->metaObject()->className();
    }
    CICAlgorithm& alg = m_doc->m_algorithm;
    alg.GotoRecord(1);
    alg.Edit();
    alg.SetOperand(alg.GetOperand() + QStringLiteral(" "));
    alg.Post();
    clickInto(draft);
    EXPECT_TRUE(Enabled(57643));
    EXPECT_FALSE(Enabled(57644));
    QTest::keyClick(m_app->MainFrame(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Enabled(57643));
    EXPECT_TRUE(Enabled(57644));
}

// "Макрооперации" with one picture file missing and another cut short:
// those two buttons stay without a picture, the others show theirs,
// nothing is said, and the same on the second opening.
TEST_F(CommandStateTest, MacroButtonsWithoutTheirPictureFilesStayEmpty)
{
    const QString folder = m_doc->GetPictureFolder();
    QFile damaged(folder + QStringLiteral("MACRO5.bmp"));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray whole = damaged.readAll();
    damaged.close();
    QFile missing(folder + QStringLiteral("MACRO3.bmp"));
    ASSERT_TRUE(missing.open(QIODevice::ReadOnly));
    const QByteArray kept = missing.readAll();
    missing.close();
    ASSERT_TRUE(missing.remove());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(whole.left(40));
    damaged.close();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        kv::CurrentRecordingService()->Clear();
        QList<bool> empty;
        m_steps->Answer<CICDlgMacros>([&empty](CICDlgMacros* macros) {
            for (int i = 0; i < CICDlgMacros::MACRO_COUNT; ++i)
                empty << macros->Button(i)->icon().isNull();
            QTest::keyClick(macros, Qt::Key_Escape);
        });
        m_app->MainFrame()->MenuCommand(32945)->trigger();
        ASSERT_EQ(empty.size(), CICDlgMacros::MACRO_COUNT);
        for (int i = 0; i < CICDlgMacros::MACRO_COUNT; ++i)
            EXPECT_EQ(empty[i], i == 3 || i == 5) << i;
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(whole);
    damaged.close();
    ASSERT_TRUE(missing.open(QIODevice::WriteOnly));
    missing.write(kept);
}

// "Экспорт типовых размерных признаков" with the set's own file name, which
// exists: no "replace?" from the dialog, the program's 5227, the dialog
// again, cancelled; the file stays as it was, and the same a second time.
TEST_F(CommandStateTest, SizeSignExportToAnExistingFileSays5227AndAsksAgain)
{
    const QString setName = m_doc->m_model.GetCurrentLadderon()->m_strName;
    QFile existing(QDir(m_params->m_strSizeSignPath).filePath(setName + QStringLiteral(".grd")));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly)) << existing.fileName().toStdString();
    const QByteArray before = existing.readAll();
    existing.close();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        bool askedToReplace = false;
        int dialogs = 0;
        m_steps->Answer<CPreviewFileDlg>([&](CPreviewFileDlg* dialog) {
            ++dialogs;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), setName);
            QTimer::singleShot(0, [&askedToReplace] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    askedToReplace = true;
                    box->reject();
                }
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_steps->Answer<CPreviewFileDlg>([&](CPreviewFileDlg*) { ++dialogs; });
        m_app->MainFrame()->MenuCommand(32991)->trigger();
        EXPECT_FALSE(askedToReplace);
        EXPECT_EQ(dialogs, 2);
        EXPECT_EQ(Shown(), QStringList {kv::FormatStr(DocExports::IDS_SET_FILE_EXISTS, setName)});
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), before);
        existing.close();
    }
}

// "Список возможных значений" under the automatic transfer of pieces is
// enabled only once there is a choice of pieces: not before the source
// sheet is given, and then with the sample's two pieces.
TEST_F(CommandStateTest, ListOfValuesWaitsForTheTransfersPieces)
{
    m_params->m_bAutoStartMaster = 1;
    m_steps->Answer<CICDlgMacros>([](CICDlgMacros* macros) { QTest::mouseClick(macros->Button(5), Qt::LeftButton); });
    m_app->MainFrame()->MenuCommand(32945)->trigger();
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_FALSE(Enabled(33009));
    QLineEdit* input = m_app->MainFrame()->OutputBar()->Input();
    // The sheet name offered, then the source sheet.
    QTest::keyClick(input, Qt::Key_Return);
    for (int guard = 0; guard < 100 && !m_app->GetInputText().isEmpty(); ++guard)
        QTest::keyClick(input, Qt::Key_Backspace);
    Type(input, QStringLiteral("Юбка"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(Enabled(33009)) << Shown().join('|').toStdString();
    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
}

} // namespace

namespace {

using namespace kvtest;

// With the output window hidden a master's question stands on the draft;
// it goes when the master ends (Esc in the draft, or the cancel), and when
// the output window shows again.
TEST_F(CommandStateTest, QuestionOnTheDraftGoesWithTheMaster)
{
    CICDraftView* draft = DraftViewOf(m_doc);
    ASSERT_NE(draft, nullptr);
    QAction* output = m_app->MainFrame()->MenuCommand(32820);
    ASSERT_NE(output, nullptr);
    output->trigger();
    ASSERT_FALSE(m_app->MainFrame()->OutputBar()->isVisible());
    QAction* distance = m_app->MainFrame()->MenuCommand(32821);
    ASSERT_NE(distance, nullptr);
    distance->trigger();
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_FALSE(draft->GetHint().isEmpty());
    QApplication::setActiveWindow(m_app->MainFrame());
    draft->setFocus();
    QTest::keyClick(draft, Qt::Key_Escape);
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(draft->GetHint().isEmpty()) << draft->GetHint().toStdString();
    // Again, and the output window shown while the master waits.
    distance->trigger();
    ASSERT_FALSE(draft->GetHint().isEmpty());
    m_doc->m_interpreter.CancelMaster();
    EXPECT_TRUE(draft->GetHint().isEmpty());
    distance->trigger();
    ASSERT_FALSE(draft->GetHint().isEmpty());
    m_app->MainFrame()->RestoreStandardLayout();
    EXPECT_TRUE(m_app->MainFrame()->OutputBar()->isVisible());
    EXPECT_TRUE(draft->GetHint().isEmpty());
    m_doc->m_interpreter.CancelMaster();
}

class PaletteProgramTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        m_params->m_bAutoStartMaster = 1;
        SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
        m_app->RunActive();
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        if (m_doc->m_interpreter.GetActiveMaster() != nullptr)
            m_doc->m_interpreter.CancelMaster();
        m_steps.reset();
        NewDocumentShellTest::TearDown();
    }
    std::unique_ptr<ModalSteps> m_steps;
};

// Alt+0, a category button, OK with the search box empty: the category's
// first shown operator starts, for the lines and then the points; again
// the same.
TEST_F(PaletteProgramTest, OkAfterACategorySwitchStartsItsFirstShownOperator)
{
    for (int round = 0; round < 2; ++round)
        for (const unsigned category : {32830u, 32829u}) {
            SCOPED_TRACE(category);
            QString first;
            m_steps->Answer<vuredaruzaz::CDlgOperators>([&first, category](vuredaruzaz::CDlgOperators* palette) {
                // The last operator of all made current first, as a person
                // scrolling down would.
                palette->Grid()->SetFocusCell(palette->Grid()->GetRowCount() - 1, 1);
                QToolBar* bar = palette->findChild<QToolBar*>(QStringLiteral("210"));
                ASSERT_NE(bar, nullptr);
                QTest::mouseClick(bar->widgetForAction(palette->CategoryAction(category)), Qt::LeftButton);
                ASSERT_EQ(palette->GetKind(), PaletteRules::CommandKind(category));
                CICDbGrid* grid = palette->Grid();
                first = grid->GetItemText(grid->GetFixedRowCount(), 1);
                QTest::mouseClick(palette->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            });
            // A closed dialog gives the main window back its activation, as
            // a window manager does; the offscreen platform has none.
            QApplication::setActiveWindow(m_app->MainFrame());
            QTest::keyClick(m_app->MainFrame(), Qt::Key_0, Qt::AltModifier);
            CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
            ASSERT_NE(master, nullptr);
            ASSERT_FALSE(first.isEmpty());
            CICOperatorDefinitions* catalogue = m_doc->m_interpreter.GetCatalogue();
            QString started;
            for (int row = 0; row < catalogue->GetNumRecords(); ++row)
                if (int(catalogue->GetId(row)) == master->GetOperatorId())
                    started = catalogue->GetField(CICOperatorDefinitions::colName)->GetAsString(catalogue->GetRecordPtr(row));
            EXPECT_EQ(started, first);
            m_doc->m_interpreter.CancelMaster();
        }
}

} // namespace
