// The operator list in the construction program as a person uses it: keys,
// clicks, double clicks and the context menu on the list of a document,
// reaching the row editors, the block copy, the palettes and the draft.

#include "algsheetkeys.h"
#include "shelltestkit.h"

#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "model/modeltriodef.h"
#include "settings/nametemplet.h"
#include "settings/optionflags.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "views/ui/draftview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/tabview.h"
#include "settings/ui/proppageinitalg.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/algpropsheet.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/findreplacedlg.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"

#include <QPrintDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>

namespace {

using namespace kvtest;

class OperatorListProgramTest : public ShellTest
{
protected:
    // The program started with its dialogs and one new document holding a
    // sheet and a smooth line.
    virtual CVuredaruzazDoc* Start()
    {
        if (!StartWithDialogs())
            return nullptr;
        m_params->m_bAutoStartMaster = 0;
        CVuredaruzazDoc* doc = m_app->NewDocument();
        if (doc != nullptr)
            SetRows(doc->m_algorithm, SmoothLineRows());
        return doc;
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        m_doc = Start();
        ASSERT_NE(m_doc, nullptr);
        CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(frame, nullptr);
        m_list = frame->OperatorView();
        ASSERT_NE(m_list, nullptr);
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        m_app->ViewsOf(m_doc)->RefreshAll();
        Grid()->setFocus();
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        ShellTest::TearDown();
    }
    template <class Dialog>
    void OnDialog(std::function<void(Dialog*)> answer)
    {
        m_steps->Answer<Dialog>(std::move(answer));
    }

    CICDbGrid* Grid() const { return m_list->GetGrid(); }
    QPoint CellCentre(int record, int column) const
    {
        QRect rect;
        EXPECT_TRUE(Grid()->GetCellRect(record + Grid()->GetFixedRowCount(), column, &rect));
        return rect.center();
    }
    void ClickRow(int record, int column = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, modifiers, CellCentre(record, column));
    }
    // As the window system gives it: press, release, double click, release.
    void DoubleClick(int record, int column)
    {
        const QPoint at = CellCentre(record, column);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A closed dialog gives the main window back its activation, as a
        // window manager does; the offscreen platform has none.
        if (QApplication::activeWindow() == nullptr)
            QApplication::setActiveWindow(m_app->MainFrame());
        QTest::keyClick(Grid(), Qt::Key(key), modifiers);
    }
    // The operator chosen by its name typed into the row's operator cell,
    // the cell ended by Enter.
    void TypeOperator(int record, int column, const QString& name)
    {
        ClickRow(record, column);
        Press(Qt::Key_Return);
        auto* list = qobject_cast<QComboBox*>(Grid()->GetInPlaceControl());
        ASSERT_NE(list, nullptr);
        QWidget* typed = list->lineEdit();
        ASSERT_NE(typed, nullptr);
        QTest::keyClick(typed, Qt::Key_Home);
        QTest::keyClick(typed, Qt::Key_End, Qt::ShiftModifier);
        for (const QChar c : name)
            QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(typed, Qt::Key_Return);
    }
    // A right click on a row: the list's context menu.
    void RightClick(int record)
    {
        QTest::mouseClick(Grid()->viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(record, 1));
    }
    // The list's context menu over a row, its entry chosen.
    void ContextMenu(int record, const QString& entry)
    {
        m_steps->Menu(entry, &m_menuEnabled);
        RightClick(record);
    }
    void SetOption(uint32_t& word, uint32_t mask, bool on)
    {
        kv::opt::SetBit(word, mask, on ? 1 : 0);
        // What the settings sheet's OK does.
        m_app->UpdateAllDocumentViews();
    }
    CICAlgorithm& Alg() const { return m_doc->m_algorithm; }
    void SetRow(int row, int id, const QString& operand)
    {
        Alg().GotoRecord(row);
        Alg().Edit();
        Alg().GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        Alg().SetOperand(operand);
        Alg().Post();
    }

    // The sheet frame beside the list, the algorithm run to the row (F7
    // on it); the frame's draft view.
    CICDraftView* ShowDraftRunTo(int row)
    {
        CChildFrame* tabs = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
        if (tabs == nullptr)
            return nullptr;
        tabs->resize(600, 500);
        m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ClickRow(row);
        Press(Qt::Key_F7);
        return tabs->TabView()->GetChild();
    }
    // The shown texts of a grid's column, from its first data row down.
    static QStringList ColumnTexts(CICDbGrid* grid, int col)
    {
        QStringList texts;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            texts << grid->GetItemText(row, col);
        return texts;
    }
    // The grid column that shows the data set's field of that name.
    static int ColumnOf(CICDbGrid* grid, const QString& fieldName)
    {
        CICDataSet* data = grid->GetDataSet();
        for (int col = grid->GetFixedColumnCount(); col < grid->GetColumnCount(); ++col)
            if (data->GetField(int(grid->GetColumnField(col)))->GetFieldName() == fieldName)
                return col;
        return -1;
    }
    // A click on the operand of a row of the operand table's grid, and a
    // character typed there: the cell editor it opened, or null. The table
    // opens on the last row's operand, where typing starts without a click
    // (a click on the focus cell would open its editor at the click).
    static QWidget* StartTyping(CICDbGrid* grid, int record, Qt::Key key, const QString& text,
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QRect cell;
        if (!grid->GetCellRect(grid->GetFixedRowCount() + record, 2, &cell))
            return nullptr;
        const CCellID focus = grid->GetFocusCell();
        if (focus.row != grid->GetFixedRowCount() + record || focus.col != 2)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::sendKeyEvent(QTest::Click, grid, key, text, modifiers);
        return grid->GetInPlaceControl();
    }
    // The open draft object list, or null.
    static CDlgDraftShow* DraftShow()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<CDlgDraftShow*>(window); list != nullptr && list->isVisible())
                return list;
        return nullptr;
    }

    CVuredaruzazDoc* m_doc = nullptr;
    CVuredaruzazView* m_list = nullptr;
    std::unique_ptr<ModalSteps> m_steps;
    bool m_menuEnabled = false;
};

// The operand table opens from Ctrl+Enter, the context menu, a double click
// on the operand column and after F7; it edits only the cursor row, and
// its "Выполнить (F10)" runs that row.
TEST_F(OperatorListProgramTest, OperandTableOpensFromEveryWayAndRunsTheRow)
{
    QStringList captions;
    auto look = [&captions, this](CICDlgGridEditOperator* dialog) {
        captions << dialog->windowTitle();
        dialog->reject();
    };
    // Row 2 is ahead of the cursor (row 0): only shown.
    ClickRow(2);
    m_steps->Answer<CICDlgGridEditOperator>(look);
    Press(Qt::Key_Return, Qt::ControlModifier);
    m_steps->Answer<CICDlgGridEditOperator>(look);
    ContextMenu(2, QStringLiteral("Редактировать оператор"));
    // Table editing of operands: a double click on the operand column.
    SetOption(m_params->m_dwOptions2, kv::opt::TABLE_OPERAND_EDITING, true);
    m_steps->Answer<CICDlgGridEditOperator>(look);
    DoubleClick(2, m_params->m_bShowLineNumbers ? 3 : 2);
    ASSERT_EQ(captions.size(), 3);
    for (const QString& caption : captions)
        EXPECT_TRUE(caption.startsWith(QStringLiteral("Просмотр оператора"))) << caption.toStdString();

    // F7 to row 2 with the editor after F7: the cursor row is edited, and
    // F10 in the editor runs it.
    SetOption(m_params->m_dwOptions2, kv::opt::TABLE_OPERATOR_EDITING_AFTER_F7, true);
    m_steps->Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
        captions << dialog->windowTitle();
        CICDSModuleParamTable* table = dialog->Table();
        table->GotoRecord(3);
        table->Edit();
        table->GetField(CICDSModuleParamTable::colName)->SetAsString(QStringLiteral("450"));
        table->Post();
        QTest::keyClick(dialog, Qt::Key_F10);
    });
    ClickRow(2);
    Press(Qt::Key_F7);
    ASSERT_EQ(captions.size(), 4);
    EXPECT_TRUE(captions[3].startsWith(QStringLiteral("Редактирование оператора"))) << captions[3].toStdString();
    EXPECT_EQ(Alg().GetOperandAt(2), QStringLiteral("M1 - 500 450"));
    EXPECT_EQ(Alg().GetCurrentLine(), 3);
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("M1")), nullptr);
    EXPECT_EQ(m_list->GetCursorRow(), 3);
}

// The operand table writes its items back as the operator masters write
// them: a file name with a blank keeps its quotes.
// "Печать" (Ctrl+P) with the operator list active opens the print dialog
// over the list, as over the draft, instead of doing nothing.
TEST_F(OperatorListProgramTest, PrintOpensThePrintDialog)
{
    int asked = 0;
    OnDialog<QPrintDialog>([&asked](QPrintDialog*) { ++asked; });
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
}

TEST_F(OperatorListProgramTest, OperandTableKeepsAQuotedFileName)
{
    const QString operand = QStringLiteral("\"my model\" 10 Л1 а1 л1");
    SetRow(0, 1116, operand);
    m_steps->Answer<CICDlgGridEditOperator>([](CICDlgGridEditOperator* dialog) { dialog->SaveButton()->click(); });
    ClickRow(0);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Alg().GetOperandAt(0), operand);
}

// Moving through the operand table shows the objects each operand names on
// the draft view.
TEST_F(OperatorListProgramTest, OperandTableShowsTheObjectsOfTheFocusedOperand)
{
    CICDraftView* draft = ShowDraftRunTo(6);
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(Alg().GetCurrentLine(), 6);
    bool changed = false;
    m_steps->Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
        const QImage before = draft->grab().toImage();
        QTest::keyClick(dialog->Grid(), Qt::Key_Up);   // from B to M2
        changed = draft->grab().toImage() != before;
        dialog->reject();
    });
    ClickRow(5);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(changed);
}

// An operand naming two objects, as "A+B", shows both highlighted when
// the focus comes to it, and again after it went away and came back.
TEST_F(OperatorListProgramTest, AnOperandNamingTwoObjectsHighlightsBoth)
{
    CICDraftView* draft = ShowDraftRunTo(6);
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(Alg().GetCurrentLine(), 6);
    SetRow(6, 1111, QStringLiteral("P - A+B 0"));
    auto highlighted = [&](const char* name) {
        for (int row = 0; row < m_doc->m_draft.GetNumRecords(); ++row)
            if (m_doc->m_draft.GetNameAt(row) == QString::fromUtf8(name))
                return draft->IsRowHighlighted(row);
        ADD_FAILURE() << name;
        return false;
    };
    QList<std::array<bool, 3>> seen;
    m_steps->Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
        CICDSModuleParamTable* table = dialog->Table();
        ASSERT_EQ(table->GetNumRecords(), 4);
        for (int up = 0; up < 3; ++up)
            QTest::keyClick(dialog->Grid(), Qt::Key_Up);
        ASSERT_EQ(table->GetCurRecord(), 0);
        QTest::keyClick(dialog->Grid(), Qt::Key_Down);
        for (int time = 0; time < 2; ++time) {
            QTest::keyClick(dialog->Grid(), Qt::Key_Down);   // to "A+B"
            EXPECT_EQ(table->GetCurRecord(), 2);
            seen.append({highlighted("A"), highlighted("B"), highlighted("M1")});
            QTest::keyClick(dialog->Grid(), Qt::Key_Up);
        }
        dialog->reject();
    });
    ClickRow(6);
    Press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 2);
    for (const auto& s : seen) {
        EXPECT_TRUE(s[0]);
        EXPECT_TRUE(s[1]);
        EXPECT_FALSE(s[2]);
    }
}

// A "Параметры" row opens the module parameter table; OK writes the names
// back, a name still being typed included, and adds the descriptor row
// after it.
TEST_F(OperatorListProgramTest, ParametersRowOpensTheParameterTable)
{
    SetRow(3, 1029, QStringLiteral("Длина Ширина"));
    int shown = 0;
    m_steps->Answer<CICDlgGridModuleParamTable>([&shown](CICDlgGridModuleParamTable* dialog) {
        ++shown;
        EXPECT_EQ(dialog->Table()->GetNumRecords(), 2);
        // Every row shows at least a line of its text.
        CICDbGrid* grid = dialog->Grid();
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            EXPECT_GE(grid->GetRowHeight(row), grid->fontMetrics().height()) << row;
        const int name = ColumnOf(grid, dialog->Table()->GetField(CICDSModuleParamTable::colName)->GetFieldName());
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + 1, name, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::keyClick(grid, Qt::Key_Return);
        QWidget* editor = grid->GetInPlaceControl();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("2"));
        // The focus elsewhere, as after a click beside the grid.
        dialog->setFocus();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    ClickRow(3);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Alg().GetOperandAt(3), QStringLiteral(" Длина Ширина2"));
    EXPECT_EQ(Alg().GetOperatorIdAt(4), 1104);
}

// Ctrl+Enter on a second "Параметры" row says there is more than one and
// moves to the first, opening nothing; there the same keys open the table.
TEST_F(OperatorListProgramTest, SecondParametersRowLeadsToTheFirst)
{
    SetRow(2, 1029, QStringLiteral("Длина"));
    SetRow(4, 1029, QStringLiteral("Ширина"));
    m_app->ViewsOf(m_doc)->RefreshAll();
    int shown = 0;
    m_steps->Answer<CICDlgGridModuleParamTable>([&shown](CICDlgGridModuleParamTable* dialog) {
        ++shown;
        dialog->reject();
    });
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        kv::CurrentRecordingService()->Clear();
        ClickRow(4);
        Press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_EQ(Shown().front(), kv::LoadStr(16780));
        EXPECT_EQ(Alg().GetCurRecord(), 2);
        EXPECT_EQ(shown, 0);
    }
    kv::CurrentRecordingService()->Clear();
    ClickRow(2);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(shown, 1);
    // Cancelled: neither row changed, no descriptor row added.
    EXPECT_EQ(Alg().GetOperandAt(2), QStringLiteral("Длина"));
    EXPECT_EQ(Alg().GetOperatorIdAt(3), 1111);
    EXPECT_EQ(Alg().GetOperandAt(4), QStringLiteral("Ширина"));
}

// F6 and F8 copy a block into the program's copy, F12 and the menu's
// "Вставить блок" paste it; a cut block comes back by pasting.
TEST_F(OperatorListProgramTest, BlockCopyCutAndPaste)
{
    const int rows = Alg().GetNumRecords();
    ClickRow(1);
    Press(Qt::Key_F6);
    ClickRow(2);
    Press(Qt::Key_F8);
    ClickRow(5);
    Press(Qt::Key_F12);
    ASSERT_EQ(Alg().GetNumRecords(), rows + 2);
    EXPECT_EQ(Alg().GetOperandAt(5), QStringLiteral("A - 100 100"));
    EXPECT_EQ(Alg().GetOperandAt(6), QStringLiteral("M1 - 500 400"));

    ContextMenu(0, QStringLiteral("Вставить блок"));
    EXPECT_TRUE(m_menuEnabled);
    ASSERT_EQ(Alg().GetNumRecords(), rows + 4);
    EXPECT_EQ(Alg().GetOperandAt(0), QStringLiteral("A - 100 100"));

    // The pasted rows 0 and 1 are the block: cut, then pasted at the end.
    ContextMenu(1, QStringLiteral("Вырезать блок"));
    ASSERT_EQ(Alg().GetNumRecords(), rows + 2);
    EXPECT_EQ(Alg().GetOperandAt(0), QStringLiteral("Л 2000 2000"));
    ClickRow(rows + 1);
    Press(Qt::Key_F12);
    ASSERT_EQ(Alg().GetNumRecords(), rows + 4);
    EXPECT_EQ(Alg().GetOperandAt(rows + 1), QStringLiteral("A - 100 100"));
}

// "Вставить скобки до и после блока" and "Заблокировать блок" over rows 2
// to 4 are one command each: one Ctrl+Z takes the whole of it back, one
// redo (Alt+Shift+Backspace) does the whole of it again; twice each.
TEST_F(OperatorListProgramTest, BlockCommandsAreOneUndoStepEach)
{
    const auto rows = GetRows(Alg());
    auto withBrackets = rows;
    withBrackets.insert(withBrackets.begin() + 5, {1034, QString()});
    withBrackets.insert(withBrackets.begin() + 2, {1033, QString()});
    const auto markBlock = [this] {
        ClickRow(2);
        Press(Qt::Key_F6);
        ClickRow(4);
        Press(Qt::Key_F8);
    };
    const auto undo = [this] { Press(Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [this] { Press(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        markBlock();
        ContextMenu(3, QStringLiteral("Вставить скобки до и после блока"));
        EXPECT_TRUE(m_menuEnabled);
        ASSERT_EQ(GetRows(Alg()), withBrackets);
        undo();
        EXPECT_EQ(GetRows(Alg()), rows);
        redo();
        EXPECT_EQ(GetRows(Alg()), withBrackets);
        undo();
        ASSERT_EQ(GetRows(Alg()), rows);
    }
    const auto comments = [this] {
        QString marks;
        for (int row = 0; row < Alg().GetNumRecords(); ++row)
            marks += Alg().GetIsComment(row) ? QLatin1Char('c') : QLatin1Char('-');
        return marks;
    };
    const QString none = comments(), block = QStringLiteral("--ccc--");
    ASSERT_EQ(none, QStringLiteral("-------"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        markBlock();
        ContextMenu(3, QStringLiteral("Заблокировать блок"));
        ASSERT_EQ(comments(), block);
        undo();
        EXPECT_EQ(comments(), none);
        redo();
        EXPECT_EQ(comments(), block);
        undo();
        ASSERT_EQ(comments(), none);
    }
}

// "Заменить все" of the list's replace window (Ctrl+H) is one command too:
// one Ctrl+Z in the list takes every replacement back, one redo does them
// all again; twice.
TEST_F(OperatorListProgramTest, ReplaceAllIsOneUndoStep)
{
    const auto rows = GetRows(Alg());
    auto replaced = rows;
    for (auto& row : replaced)
        row.second.replace(QLatin1Char('M'), QLatin1Char('N'));
    ASSERT_NE(replaced, rows);
    Press(Qt::Key_H, Qt::ControlModifier);
    CICTextGridReplaceDlg* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CICTextGridReplaceDlg*>(w); d != nullptr && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->FindEdit()->setText(QStringLiteral("M"));
    dialog->ReplaceEdit()->setText(QStringLiteral("N"));
    dialog->MatchCaseBox()->setChecked(true);
    auto* all = dialog->findChild<QPushButton*>(QStringLiteral("4114"));
    ASSERT_NE(all, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        QTest::mouseClick(all, Qt::LeftButton);
        ASSERT_EQ(GetRows(Alg()), replaced);
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("Замена сделана 4 раз.")});
        QApplication::setActiveWindow(m_app->MainFrame());
        Grid()->setFocus();
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(GetRows(Alg()), rows);
        Press(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(GetRows(Alg()), replaced);
        Press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(GetRows(Alg()), rows);
    }
    dialog->close();
}

// With table editing of operators, Ctrl+Enter on the empty cursor row opens
// the basic operators; Ctrl+R computes the bracket levels afresh; the menu
// removes the operands that name no object.
TEST_F(OperatorListProgramTest, BasicOperatorsBracketLevelsAndMissingOperands)
{
    ClickRow(6);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 6);
    SetOption(m_params->m_dwOptions1, kv::opt::TABLE_OPERATOR_EDITING, true);
    m_params->m_bAutoStartMaster = 1;
    QString palette;
    m_steps->Answer<QDialog>([&palette](QDialog* dialog) {
        palette = dialog->metaObject()->className();
        dialog->reject();
    });
    ClickRow(6);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(palette, QStringLiteral("vuredaruzaz::CDlgOperators"));
    m_params->m_bAutoStartMaster = 0;

    // "(" and ")" around rows 1 and 2.
    SetRow(6, 1034, QString());
    Alg().GotoRecord(1);
    Alg().Insert();
    Alg().GetField(CICAlgorithm::colOperator)->SetAsInteger(1033);
    Alg().Post();
    SetOption(m_params->m_dwOptions2, kv::opt::SHOW_BRACKET_LEVELS, true);
    Press(Qt::Key_R, Qt::ControlModifier);
    // The ")" written into the last row has an empty row after it.
    const QList<int> levels = {0, 0, 1, 1, 1, 1, 1, 0, 0};
    ASSERT_EQ(Alg().GetNumRecords(), levels.size());
    for (int row = 0; row < levels.size(); ++row)
        EXPECT_EQ(Alg().GetField(CICAlgorithm::colBracketLevel)->GetAsInteger(Alg().GetRecordPtr(row)), levels[row])
            << row;

    // "Удалить" of A, a missing X and M1 on the cursor row.
    SetRow(Alg().GetCurrentLine(), 1021, QStringLiteral("A X M1"));
    ContextMenu(Alg().GetCurrentLine(), QStringLiteral("Удалить несуществующие операнды"));
    EXPECT_EQ(Alg().GetOperandAt(Alg().GetCurrentLine()), QStringLiteral("A M1"));
    // A qualified item whose object exists keeps its qualifier: on a
    // notch row it makes the notch slant.
    SetRow(Alg().GetCurrentLine(), 1021, QStringLiteral("A(1) X M1"));
    ContextMenu(Alg().GetCurrentLine(), QStringLiteral("Удалить несуществующие операнды"));
    EXPECT_EQ(Alg().GetOperandAt(Alg().GetCurrentLine()), QStringLiteral("A(1) M1"));
}

// "Удалить несуществующие операнды" of the list's context menu follows the
// rule of the same entry of the Мастера menu: enabled on a cursor row of
// "Удалить" that names a missing object, grey when every object exists and
// on "Отрезок" and "Деталь", whose operands it cannot change.
TEST_F(OperatorListProgramTest, RemoveMissingOperandsFollowsTheMenuRule)
{
    QAction* entry = m_app->MainFrame()->MenuCommand(32992);
    ASSERT_NE(entry, nullptr);
    // The draft holds the rows' objects up to the cursor row.
    ClickRow(6);
    Press(Qt::Key_F7);
    const int line = Alg().GetCurrentLine();
    ASSERT_EQ(line, 6);
    const struct
    {
        int id;
        const char* operand;
        bool enabled;
    } rows[] = {{1021, "A X M1", true}, {1021, "A M1", false}, {1002, "s1 A X", false},
                {1026, "Полочка A s1 X", false}};
    for (const auto& row : rows) {
        SetRow(line, row.id, QString::fromUtf8(row.operand));
        m_app->MainFrame()->UpdateCommandStates();
        EXPECT_EQ(entry->isEnabled(), row.enabled) << row.id;
        bool enabled = !row.enabled;
        m_steps->MenuState(QStringLiteral("Удалить несуществующие операнды"), &enabled);
        RightClick(line);
        EXPECT_EQ(enabled, row.enabled) << row.id;
    }
}

// In identification mode a Shift+click on a row shows that row's objects on
// the draft view.
TEST_F(OperatorListProgramTest, IdentificationShowsTheObjectsOfARow)
{
    CChildFrame* tabs = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    ASSERT_NE(tabs, nullptr);
    CICDraftView* draft = tabs->TabView()->GetChild();
    tabs->resize(600, 500);
    CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ClickRow(6);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 6);
    QTest::keyClick(m_app->MainFrame(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(m_app->MainFrame()->IdentifyMode());
    const QImage before = draft->grab().toImage();
    ASSERT_EQ(list->OperatorView(), m_list);
    ClickRow(2, 1, Qt::ShiftModifier);
    EXPECT_NE(draft->grab().toImage(), before);
}

// A "Модуль" row: the menu's "Редактировать оператор" starts the module
// master, which asks the module's parameters in their table, also after a
// key pressed with Shift; Ctrl+Shift+Enter opens the module's file.
TEST_F(OperatorListProgramTest, ModuleRowStartsItsMasterOrOpensItsFile)
{
    {
        CVuredaruzazDoc module;
        SetRows(module.m_algorithm, {{1029, QStringLiteral("Длина")}, {1000, QStringLiteral("Л 100 100")}, {0, QString()}});
        ASSERT_TRUE(module.SaveAs(AlgPath(QStringLiteral("Пояс.cnstr"))));
    }
    SetRow(3, 1028, QStringLiteral("\\Пояс 20"));
    ClickRow(4);
    Press(Qt::Key_Up, Qt::ShiftModifier);
    QString master;
    m_steps->Answer<CICDlgGridModuleParamTable>([&](CICDlgGridModuleParamTable* dialog) {
        const CICMaster* active = m_doc->m_interpreter.GetActiveMaster();
        master = active != nullptr ? active->GetClassName() : QString();
        dialog->reject();
    });
    const int documents = m_app->CountOpenDocuments();
    ContextMenu(3, QStringLiteral("Редактировать оператор"));
    EXPECT_EQ(master, QStringLiteral("CICMasterOperatorModule"));
    EXPECT_EQ(m_app->CountOpenDocuments(), documents);
    if (m_doc->m_interpreter.GetActiveMaster() != nullptr)
        m_doc->m_interpreter.CancelMaster();

    ClickRow(3);
    Press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_app->CountOpenDocuments(), documents + 1);
}

// The first start's sample, its size-sign set in use.
class OperatorListSampleTest : public OperatorListProgramTest
{
protected:
    CVuredaruzazDoc* Start() override { return StartWithSample().isEmpty() ? nullptr : m_app->GetActiveDoc(); }
};

// A DXF import row asks whether to add the file's sizes; "Да" makes the
// grading trios those of the set that the file holds, at its base height
// and fullness; asked again, the list stays the same.
TEST_F(OperatorListSampleTest, DxfRowAddsTheFileSizesToTheGradingTrios)
{
    CICModelLadderon& set = *m_doc->m_model.GetCurrentLadderon();
    const CICLadderon& grading = set.GetLadderon();
    ASSERT_GE(grading.GetSizeCount(), 3);
    CICModelTrioDef base;
    set.GetBaseTrioValues(base);
    // Two sizes of the set not listed yet at the base height and fullness.
    QStringList sizes;
    for (int s = 0; s < grading.GetSizeCount() && sizes.size() < 2; ++s) {
        const CICModelTrioDef trio(grading.GetParam1Value(s), base.GetValue(1), base.GetValue(2));
        if (std::none_of(set.GetTrios().begin(), set.GetTrios().end(), [&](const auto& t) { return t->IsTrio(trio); }))
            sizes << trio.GetValue(0);
    }
    ASSERT_EQ(sizes.size(), 2);
    const QDir imports(QDir::fromNativeSeparators(m_params->m_strImportPath));
    ASSERT_TRUE(imports.mkpath(QStringLiteral(".")));
    const QByteArray rules = "ANSI/AAMA VERSION: 1.0.0\r\nNUMBER OF SIZES: 2\r\nSIZE LIST: " +
                             sizes.join(QLatin1Char(' ')).toLatin1() + "\r\nSAMPLE SIZE: " + sizes[0].toLatin1() +
                             "\r\nEND\r\n";
    // One piece of the first size, graded into the second.
    const QByteArray pieces = "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nBLOCK\r\n  2\r\nCOAT\r\n  0\r\nTEXT\r\n"
                              "  1\r\nSIZE: " + sizes[0].toLatin1() + "\r\n  0\r\nENDBLK\r\n  0\r\nENDSEC\r\n"
                              "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n  1\r\nSAMPLE SIZE: " +
                              sizes[0].toLatin1() + "\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("coat.dxf"), pieces}, {QStringLiteral("coat.rul"), rules}}) {
        QFile file(imports.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const int row = Alg().GetNumRecords();
    Alg().Append();
    Alg().GetField(CICAlgorithm::colOperator)->SetAsInteger(1120);
    Alg().SetOperand(QStringLiteral("\\coat.dxf 10 Л1 а1 л1 10 - -"));
    Alg().Post();
    const size_t before = set.GetTrios().size();

    kv::CurrentRecordingService()->Clear();
    // The file's text and the rule table found come before each question.
    for (int answer : {kv::AnsNo, kv::AnsYes, kv::AnsYes})
        kv::CurrentRecordingService()->answers << kv::AnsOk << kv::AnsOk << answer;
    ClickRow(row);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(set.GetTrios().size(), before);
    Press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Shown().size(), 6);
    EXPECT_EQ(Shown()[3], QStringLiteral("SAMPLE SIZE: ") + sizes[0] + QLatin1Char('\n'));
    EXPECT_TRUE(Shown()[5].startsWith(QStringLiteral("В файле задана сетка с размерами:\n") + sizes.join(QStringLiteral("  "))))
        << Shown()[5].toStdString();
    ASSERT_EQ(set.GetTrios().size(), 2u);
    // Listed trios are not added twice.
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(set.GetTrios().size(), 2u);
    for (const QString& size : sizes) {
        const CICModelTrioDef trio(size, base.GetValue(1), base.GetValue(2));
        EXPECT_TRUE(std::any_of(set.GetTrios().begin(), set.GetTrios().end(), [&](const auto& t) { return t->IsTrio(trio); }))
            << size.toStdString();
    }
}

// Ctrl+Y on the sample's two-line "Деталь" row, then Ctrl+Z: the row comes
// back with both its lines; redo and undo once more, the same, twice.
TEST_F(OperatorListSampleTest, RowBroughtBackByUndoShowsAllItsLines)
{
    int record = -1;
    for (int r = 0; r < Alg().GetNumRecords() && record < 0; ++r)
        if (Alg().GetOperandAt(r).startsWith(QStringLiteral("Спинка Тс тс1")))
            record = r;
    ASSERT_GT(record, 0);
    const QString operand = Alg().GetOperandAt(record);
    // A list narrow enough for the operand to take two lines.
    QWidget* frame = m_list;
    while (frame != nullptr && qobject_cast<QMdiSubWindow*>(frame) == nullptr)
        frame = frame->parentWidget();
    ASSERT_NE(frame, nullptr);
    frame->resize(560, 600);
    const int row = record + Grid()->GetFixedRowCount();
    const int height = Grid()->GetRowHeight(row);
    ASSERT_GT(height, Grid()->GetRowHeight(row - 1));
    const int count = Alg().GetNumRecords();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClickRow(record);
        Press(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(Alg().GetNumRecords(), count - 1);
        Press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Alg().GetNumRecords(), count);
        EXPECT_EQ(Alg().GetOperandAt(record), operand);
        EXPECT_EQ(Grid()->GetRowHeight(row), height);
        Press(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
        ASSERT_EQ(Alg().GetNumRecords(), count - 1);
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Grid()->GetRowHeight(row), height);
    }
}

// "Модуль one" on the sample's last row, the module "Параметры", "Лист A
// 1000 1000", "Возврат". Entered with Shift+F10 after F7 on the row, or
// with Shift+F9 after a whole run, the list shows the module; F5 runs on
// out of it, and F9 back over the call through it, and the list shows and
// draws the algorithm's rows again, its caption row and all. The changed document then still asks to be saved
// before Ctrl+O closes it, and Отмена keeps it open. Twice each.
TEST_F(OperatorListSampleTest, ListShowsTheAlgorithmAgainAfterARunLeavesAModule)
{
    {
        CVuredaruzazDoc module;
        SetRows(module.m_algorithm, {{1029, QString()}, {1000, QStringLiteral("A 1000 1000")}, {1030, QString()},
                                     {0, QString()}});
        ASSERT_TRUE(module.SaveAs(AlgPath(QStringLiteral("one.cnstr"))));
    }
    const int row = Alg().GetNumRecords() - 1;
    ASSERT_EQ(Alg().GetOperatorIdAt(row), 0);
    SetRow(row, 1028, QStringLiteral("one"));
    if (Alg().GetNumRecords() == row + 1) {
        Alg().Append();
        Alg().Post();
    }
    m_app->ViewsOf(m_doc)->RefreshAll();
    const auto listShowsTheAlgorithm = [&] {
        ASSERT_EQ(m_doc->m_interpreter.GetModuleDepth(), 0);
        EXPECT_EQ(m_list->GetDataSet(), &Alg());
        ASSERT_EQ(Grid()->GetRowCount(), Alg().GetNumRecords() + Grid()->GetFixedRowCount());
        QStringList captions;
        for (int col = Grid()->GetFixedColumnCount(); col < Grid()->GetColumnCount(); ++col)
            captions << Grid()->GetItemText(0, col);
        EXPECT_FALSE(captions.join(QString()).isEmpty());
        const int operand = ColumnOf(Grid(), QStringLiteral("Operand"));
        ASSERT_GT(operand, 0);
        EXPECT_EQ(ColumnTexts(Grid(), operand).value(row), QStringLiteral("one"));
        EXPECT_EQ(ColumnTexts(Grid(), operand).value(0), Alg().GetOperandAt(0));
        // And draws them: the caption row shows its texts.
        EXPECT_TRUE(Grid()->IsRedrawAllowed());
        QRect caption;
        ASSERT_TRUE(Grid()->GetCellRect(0, operand, &caption));
        const QImage shown = Grid()->viewport()->grab(caption).toImage();
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 96 ? 1 : 0;
        EXPECT_GT(dark, 10);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClickRow(row);
        Press(Qt::Key_F7);
        ASSERT_EQ(Alg().GetCurrentLine(), row);
        Press(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_EQ(m_doc->m_interpreter.GetModuleDepth(), 1);
        ASSERT_NE(m_list->GetDataSet(), &Alg());
        Press(Qt::Key_F5);
        listShowsTheAlgorithm();

        // F9 steps back over the call, through the module and out again.
        Press(Qt::Key_F9);
        ASSERT_EQ(Alg().GetCurrentLine(), row);
        listShowsTheAlgorithm();
        Press(Qt::Key_F5);
        Press(Qt::Key_F9, Qt::ShiftModifier);
        ASSERT_EQ(m_doc->m_interpreter.GetModuleDepth(), 1);
        ASSERT_NE(m_list->GetDataSet(), &Alg());
        Press(Qt::Key_F5);
        listShowsTheAlgorithm();
        Press(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(Alg().GetCurRecord(), 0);
    }
    ASSERT_TRUE(m_doc->IsModified());
    const int documents = m_app->CountOpenDocuments();
    for (int round = 0; round < 2; ++round) {
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers << kv::AnsCancel;
        Press(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_TRUE(Shown()[0].contains(QStringLiteral("Юбка"))) << Shown()[0].toStdString();
        EXPECT_EQ(m_app->CountOpenDocuments(), documents);
        EXPECT_EQ(m_app->GetActiveDoc(), m_doc);
    }
}

// In insertion mode C over the draft asks for a text and appends it to the
// operand of the cursor row, after a blank unless Shift is held.
TEST_F(OperatorListProgramTest, TextTypedOverTheDraftJoinsTheCursorRow)
{
    CChildFrame* tabs = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    ASSERT_NE(tabs, nullptr);
    CICDraftView* draft = tabs->TabView()->GetChild();
    m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ClickRow(5);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 5);
    QTest::keyClick(m_app->MainFrame(), Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(m_app->MainFrame()->InsertMode());
    bool blank = false;
    m_steps->Answer<CDlgInsertString>([&blank](CDlgInsertString* dialog) {
        blank = dialog->BlankBox()->isChecked();
        QTest::keyClicks(dialog->Edit(), QStringLiteral("M9"));
        dialog->accept();
    });
    QTest::keyClick(draft, Qt::Key_C);
    EXPECT_TRUE(blank);
    EXPECT_EQ(Alg().GetOperandAt(5), QStringLiteral("sm A M1 M2 B M9"));
    // With Shift the box starts clear and the text joins the last item.
    m_steps->Answer<CDlgInsertString>([&blank](CDlgInsertString* dialog) {
        blank = dialog->BlankBox()->isChecked();
        QTest::keyClicks(dialog->Edit(), QStringLiteral("+1"));
        dialog->accept();
    });
    QTest::keyClick(draft, Qt::Key_C, Qt::ShiftModifier);
    EXPECT_FALSE(blank);
    EXPECT_EQ(Alg().GetOperandAt(5), QStringLiteral("sm A M1 M2 B M9+1"));
}

// A caption click sorts the variable list, the draft's point list and the
// operator palette and leaves the sort in the profile: while "Сохранять тип
// сортировки после закрытия окна" is on each opens again sorted so, else in
// its own order.
TEST_F(OperatorListProgramTest, NameListsOpenWithTheSortOfTheLastCaptionClick)
{
    ClickRow(6);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 6);
    m_doc->m_formulas.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("3"));
    m_doc->m_formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Б"), QStringLiteral("1"));
    m_params->SetSortByClick(1);
    m_params->m_bAutoStartMaster = 1;
    using Look = std::function<void(CICDbGrid*)>;
    struct List
    {
        const char* name;
        const char* field;
        std::function<void(const Look&)> open;
    };
    const List lists[] = {
        {"variables", "FormulaDef",
         [this](const Look& look) {
             OnDialog<CDlgAllVars>([look](CDlgAllVars* dialog) { look(dialog->Grid()); });
             QString name;
             kv::AlgorithmUi()->ChooseVariable(m_doc, QString(), &name);
         }},
        {"points", "Name",
         [this](const Look& look) {
             m_app->OnCommand(32824);
             CDlgDraftShow* shown = DraftShow();
             ASSERT_NE(shown, nullptr);
             look(shown->Grid());
             shown->close();
             QApplication::processEvents();
         }},
        {"palette", "OprtrName",
         [this](const Look& look) {
             OnDialog<vuredaruzaz::CDlgOperators>([look](vuredaruzaz::CDlgOperators* dialog) { look(dialog->Grid()); });
             m_app->OnCommand(32828);
         }},
    };
    for (const List& list : lists) {
        const QString field = QString::fromLatin1(list.field);
        QStringList own, clicked, again, unkept;
        m_params->SetKeepSortAfterClose(0);
        list.open([&](CICDbGrid* grid) {
            const int col = ColumnOf(grid, field);
            ASSERT_GE(col, 0);
            own = ColumnTexts(grid, col);
            QRect caption;
            ASSERT_TRUE(grid->GetCellRect(0, col, &caption));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, caption.center());
            clicked = ColumnTexts(grid, col);
        });
        m_params->SetKeepSortAfterClose(1);
        list.open([&](CICDbGrid* grid) { again = ColumnTexts(grid, ColumnOf(grid, field)); });
        m_params->SetKeepSortAfterClose(0);
        list.open([&](CICDbGrid* grid) { unkept = ColumnTexts(grid, ColumnOf(grid, field)); });
        ASSERT_GE(own.size(), 2) << list.name;
        EXPECT_NE(clicked, own) << list.name;
        EXPECT_EQ(again, clicked) << list.name;
        EXPECT_EQ(unkept, own) << list.name;
    }
}

// Ctrl+Space, and Ctrl+B ("Добавить в текст обозначение"), in the operand
// cell being edited open the variable list on the word before the caret;
// the chosen name replaces that word, the row is written and the cell
// stays in editing with the caret after the name; no master starts.
// Outside a cell Ctrl+B starts the designation master, with its own list.
TEST_F(OperatorListProgramTest, CtrlSpaceAndCtrlBInTheOperandCellTypeTheChosenName)
{
    m_doc->m_formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Б"), QStringLiteral("1"));
    m_doc->m_formulas.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Дл"), QStringLiteral("3"));
    const int operand = m_params->m_bShowLineNumbers ? 3 : 2;
    const QString before = Alg().GetOperandAt(2);
    const std::function<void(CInPlaceEdit*)> asks[] = {
        [this](CInPlaceEdit* editor) {
            // Ctrl+Space as the keyboard gives it: the editor ends while the
            // list is open, so Ctrl is let go over whatever has the focus
            // then.
            QTest::keyPress(editor, Qt::Key_Space, Qt::ControlModifier);
            QTest::simulateEvent(editor, false, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), false);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyRelease(focus != nullptr ? focus : Grid(), Qt::Key_Control);
        },
        [](CInPlaceEdit* editor) { QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier); },
    };
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        SetRow(2, Alg().GetOperatorIdAt(2), before);
        ClickRow(2, operand);
        Press(Qt::Key_Return);
        auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        for (const QChar c : QStringLiteral("+Д"))
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QString searched;
        OnDialog<CDlgAllVars>([&searched](CDlgAllVars* list) {
            searched = list->LocateEdit()->text();
            QTest::keyClick(list->Grid(), Qt::Key_Return);
        });
        asks[way](editor);
        EXPECT_EQ(searched, QStringLiteral("Д"));
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        const QString written = before + QStringLiteral("+Дл");
        EXPECT_EQ(Alg().GetOperandAt(2), written);
        auto* again = qobject_cast<CInPlaceEdit*>(Grid()->GetInPlaceControl());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetWindowText(), written);
        EXPECT_EQ(again->textCursor().position(), written.size());
        QTest::keyClicks(again, QStringLiteral("*2"));
        QTest::keyClick(again, Qt::Key_Return);
        EXPECT_EQ(Alg().GetOperandAt(2), written + QStringLiteral("*2"));
    }

    bool masterList = false;
    OnDialog<CDlgAllVars>([&masterList](CDlgAllVars* list) {
        masterList = true;
        list->reject();
    });
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&masterList] { return masterList; }, 10000));
    if (m_doc->m_interpreter.GetActiveMaster() != nullptr)
        m_doc->m_interpreter.CancelMaster();
}

// Shift+F7 forces the run to the cursor backward, also to a row below the
// current one (it then goes back to the start); F7 alone goes the short way.
// The menu entry chosen with Shift held does the same.
TEST_F(OperatorListProgramTest, ShiftF7StepsBackwardWhereverTheCursorIs)
{
    const auto has = [this](const char* name) { return m_doc->m_draft.FindObject(QString::fromUtf8(name)) != nullptr; };
    // The row clicked, Shift held, the row the draft stands at then, an
    // object built and one not built.
    struct Case
    {
        int row;
        bool shift;
        int line;
        const char* built;
        const char* notBuilt;
    } cases[] = {
        {3, false, 3, "M1", "M2"},
        {5, true, 0, nullptr, "A"},    // below the cursor: back to the start
        {5, false, 5, "B", nullptr},   // again, forward
        {2, true, 2, "A", "M1"},       // above the cursor: back to it
    };
    for (const Case& c : cases) {
        ClickRow(c.row);
        Press(Qt::Key_F7, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(Alg().GetCurrentLine(), c.line) << c.row << c.shift;
        EXPECT_EQ(Alg().GetCurRecord(), c.row) << c.row << c.shift;
        if (c.built != nullptr) {
            EXPECT_TRUE(has(c.built)) << c.built;
        }
        if (c.notBuilt != nullptr) {
            EXPECT_FALSE(has(c.notBuilt)) << c.notBuilt;
        }
    }
    // Выполнение → Выполнить алгоритм до курсора with Shift held.
    ClickRow(4);
    QAction* entry = m_app->MainFrame()->MenuCommand(32804);
    ASSERT_NE(entry, nullptr);
    QTest::keyPress(Grid(), Qt::Key_Shift, Qt::ShiftModifier);
    entry->trigger();
    QTest::keyRelease(Grid(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(Alg().GetCurrentLine(), 0);
    EXPECT_FALSE(has("A"));
}

// "Показать точки" of the Вид menu opens the draft's point list once; a
// step of the algorithm, which builds the draft's objects anew, closes it.
TEST_F(OperatorListProgramTest, DraftObjectListClosesWhenTheAlgorithmSteps)
{
    ClickRow(5);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 5);
    QAction* points = m_app->MainFrame()->MenuCommand(32824);
    ASSERT_NE(points, nullptr);
    points->trigger();
    QPointer<CDlgDraftShow> shown = DraftShow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(m_doc->m_interpreter.IsDraftShowDialogOpen());
    // It opens 305 dialog units wide: the last column, "Информация", is
    // shown for the most part, not cut off at its start.
    CICDbGrid* list = shown->Grid();
    const int last = list->GetColumnCount() - 1;
    EXPECT_EQ(list->GetItemText(0, last), QStringLiteral("Информация"));
    QRect info;
    ASSERT_TRUE(list->GetCellRect(0, last, &info));
    EXPECT_GT(list->viewport()->width() - info.left(), info.width() * 2 / 3) << shown->width();
    points->trigger();
    EXPECT_EQ(DraftShow(), shown.data());
    QApplication::setActiveWindow(m_app->MainFrame());
    ClickRow(6);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 6);
    QApplication::processEvents();
    EXPECT_TRUE(shown == nullptr || !shown->isVisible());
    EXPECT_FALSE(m_doc->m_interpreter.IsDraftShowDialogOpen());
}

// In the draft object list only Ctrl+Space writes, in the grid or its
// search box: the focused object's name goes to the operand of the
// algorithm's current row. A letter, a digit, Enter or a plain blank typed
// there changes nothing.
TEST_F(OperatorListProgramTest, OnlyCtrlSpaceInTheDraftObjectListWritesTheName)
{
    ClickRow(5);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 5);
    m_app->MainFrame()->MenuCommand(32824)->trigger();
    CDlgDraftShow* shown = DraftShow();
    ASSERT_NE(shown, nullptr);
    CICDbGrid* grid = shown->Grid();
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + 1, grid->GetFixedColumnCount(), &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_NE(m_doc->m_draft.GetCurrentObject(), nullptr);
    const QString name = m_doc->m_draft.GetCurrentObject()->GetName();
    const QString operand = Alg().GetOperandAt(5);
    m_doc->SetModifiedFlag(0);
    for (const int key : {Qt::Key_X, Qt::Key_5, Qt::Key_Return, Qt::Key_Space})
        QTest::keyClick(grid, Qt::Key(key));
    EXPECT_EQ(Alg().GetOperandAt(5), operand);
    EXPECT_FALSE(m_doc->IsModified());
    QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Alg().GetOperandAt(5), operand + QStringLiteral(" ") + name);
    EXPECT_TRUE(m_doc->IsModified());
    // The search box hands Ctrl+Space on to the grid.
    QTest::keyClick(shown->findChild<CICLocateEdit*>(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Alg().GetOperandAt(5), operand + QStringLiteral(" ") + name + QStringLiteral(" ") + name);
    // The list's row is as high as its longer operand.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
    const int row = Grid()->GetFixedRowCount() + 5;
    const int height = Grid()->GetRowHeight(row);
    Grid()->AutoSizeRow(row);
    EXPECT_GT(height, Grid()->fontMetrics().height() * 3 / 2);
    EXPECT_EQ(height, Grid()->GetRowHeight(row));
    shown->close();
}

// With a draft trio chosen, the draft object list and the variable list
// (Ctrl+Space in an operand) show the trio's own draft, which the run
// built: its points and its variable, of which the main draft has none.
TEST_F(OperatorListProgramTest, NameListsShowTheChosenTriosDraft)
{
    SetRow(6, 1011, QStringLiteral("ZA 5 ширина"));
    Alg().Append();
    Alg().GetField(CICAlgorithm::colOperator)->SetAsInteger(1011);
    Alg().SetOperand(QStringLiteral("ZB 1+"));
    Alg().Post();
    m_doc->AddDraftTrio(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("2")));
    m_doc->SelectTrio(0);
    ClickRow(7);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 7);
    ASSERT_NE(m_doc->GetCurrentDraft()->FindObject(QStringLiteral("ZA")), nullptr);
    ASSERT_EQ(m_doc->m_draft.FindObject(QStringLiteral("A")), nullptr);

    kv::CurrentRecordingService()->Clear();
    m_app->MainFrame()->MenuCommand(32824)->trigger();
    CDlgDraftShow* shown = DraftShow();
    ASSERT_NE(shown, nullptr);
    const QStringList points = ColumnTexts(shown->Grid(), ColumnOf(shown->Grid(), QStringLiteral("Name")));
    EXPECT_TRUE(points.contains(QStringLiteral("A"))) << points.join(' ').toStdString();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(' ').toStdString();
    shown->close();
    QApplication::processEvents();

    QApplication::setActiveWindow(m_app->MainFrame());
    ClickRow(7, m_params->m_bShowLineNumbers ? 3 : 2);
    Press(Qt::Key_Return);
    auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QStringList names;
    OnDialog<CDlgAllVars>([&names](CDlgAllVars* list) {
        names = ColumnTexts(list->Grid(), ColumnOf(list->Grid(), QStringLiteral("FormulaDef")));
        list->reject();
    });
    QTest::keyPress(editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::simulateEvent(editor, false, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), false);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyRelease(focus != nullptr ? focus : Grid(), Qt::Key_Control);
    EXPECT_TRUE(names.contains(QStringLiteral("ZA"))) << names.join(' ').toStdString();
}

// The near distance the operators use is read from the chosen trio's draft:
// a row run for the trio changes it there only, and choosing the main draft
// and the trio again switches back and forth.
TEST_F(OperatorListProgramTest, NearDistanceFollowsTheChosenTrio)
{
    const double main = m_doc->GetEnvironment()->GetNearDistance();
    ASSERT_NE(main, 20.0);
    SetRow(6, 1139, QStringLiteral("$NearDistance 20"));
    Alg().Append();
    Alg().GetField(CICAlgorithm::colOperator)->SetAsInteger(1011);
    Alg().SetOperand(QStringLiteral("ZB 1"));
    Alg().Post();
    m_doc->AddDraftTrio(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("2")));
    m_doc->SelectTrio(0);
    ClickRow(7);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 7);
    EXPECT_EQ(m_doc->GetEnvironment()->GetNearDistance(), 20.0);
    for (int pass = 0; pass < 2; ++pass) {
        m_doc->SelectTrio(-1);
        EXPECT_EQ(m_doc->GetEnvironment()->GetNearDistance(), main) << pass;
        m_doc->SelectTrio(0);
        EXPECT_EQ(m_doc->GetEnvironment()->GetNearDistance(), 20.0) << pass;
    }
}

// Rows the run has passed are kept: Ctrl+Y, Ctrl+I and Enter on a row above
// the current line neither delete, insert nor open an editor, also the
// second time.
TEST_F(OperatorListProgramTest, RowsAboveTheCurrentLineStayAsTheyAre)
{
    SetRow(6, 1011, QStringLiteral("ZA 5"));
    Alg().Append();
    Alg().GetField(CICAlgorithm::colOperator)->SetAsInteger(1011);
    Alg().SetOperand(QStringLiteral("ZB 1"));
    Alg().Post();
    ClickRow(7);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 7);
    const int count = Alg().GetNumRecords();
    for (int pass = 0; pass < 2; ++pass) {
        for (const int row : {0, 6}) {
            const QString operand = Alg().GetOperandAt(row);
            ClickRow(row, m_params->m_bShowLineNumbers ? 3 : 2);
            Press(Qt::Key_Y, Qt::ControlModifier);
            Press(Qt::Key_I, Qt::ControlModifier);
            EXPECT_EQ(Alg().GetNumRecords(), count) << pass << ' ' << row;
            EXPECT_EQ(Alg().GetOperandAt(row), operand) << pass << ' ' << row;
            Press(Qt::Key_Return);
            EXPECT_EQ(Grid()->GetInPlaceControl(), nullptr) << pass << ' ' << row;
            EXPECT_EQ(Alg().GetCurrentLine(), 7);
        }
    }
    // At the current line the same key inserts.
    ClickRow(7, m_params->m_bShowLineNumbers ? 3 : 2);
    Press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Alg().GetNumRecords(), count + 1);
}

// "Очистить все шаблоны" of the algorithm's additional properties empties
// the name templates of the draft the document builds into, the chosen
// trio's: its sheet names start again from the first.
TEST_F(OperatorListProgramTest, ClearingTheNameTemplatesClearsTheChosenTriosDraft)
{
    m_doc->AddDraftTrio(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("2")));
    m_doc->SelectTrio(0);
    CICNameTemplet& names = m_doc->GetCurrentDraft()->GetNameTemplet();
    const QString first = names.NextSheetName();
    ASSERT_NE(names.NextSheetName(), first);
    m_steps->Answer<CDlgDocPropertiesCreator>([](CDlgDocPropertiesCreator* properties) {
        QTest::mouseClick(properties->findChild<QPushButton*>(QStringLiteral("4654")), Qt::LeftButton);
    });
    m_steps->Answer<CICDlgDocPropertiesCreatorAdd>([](CICDlgDocPropertiesCreatorAdd* more) {
        QTest::mouseClick(more->findChild<QPushButton*>(QStringLiteral("1348")), Qt::LeftButton);
    });
    m_app->MainFrame()->MenuCommand(32921)->trigger();
    EXPECT_EQ(names.NextSheetName(), first);
}

// Closing the draft object list brings the draft views back to the draft's
// current sheet, away from the sheet of the object the list showed last.
TEST_F(OperatorListProgramTest, ClosingTheDraftObjectListReturnsToTheCurrentSheet)
{
    // Each row written into the list's last row leaves an empty row after it.
    SetRow(6, 1000, QStringLiteral("Л2 1000 1000"));
    SetRow(7, 1111, QStringLiteral("C - 10 10"));
    ASSERT_EQ(Alg().GetNumRecords(), 9);
    CChildFrame* tabs = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    ASSERT_NE(tabs, nullptr);
    m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ClickRow(8);
    Press(Qt::Key_F7);
    ASSERT_EQ(Alg().GetCurrentLine(), 8);
    CICTabView* view = tabs->TabView();
    ASSERT_EQ(view->GetTabCount(), 2);
    ASSERT_EQ(view->GetSelectedTab(), 1);

    m_app->MainFrame()->MenuCommand(32824)->trigger();
    CDlgDraftShow* shown = DraftShow();
    ASSERT_NE(shown, nullptr);
    CICDbGrid* grid = shown->Grid();
    const int row = int(ColumnTexts(grid, ColumnOf(grid, QStringLiteral("Name"))).indexOf(QStringLiteral("M1")));
    ASSERT_GE(row, 0);
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + row, grid->GetFixedColumnCount(), &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(view->GetSelectedTab(), 0);
    shown->close();
    EXPECT_EQ(view->GetSelectedTab(), 1);
}

// In the operand table's cell editor the row keys are the table's, not the
// editor's: Ctrl+A and Ctrl+I, which the operands of a row refuse, leave
// the text typed so far and the typing goes on; a key of the table that
// acts on the rows (Ctrl+Y deletes the row) ends the edit first, so that
// the typed text stays in its own row.
TEST_F(OperatorListProgramTest, OperandTableKeysKeepTheTextBeingTyped)
{
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList rows;
    } keys[] = {
        {Qt::Key_A, Qt::ControlModifier, {"Л", "987", "2000"}}, {Qt::Key_I, Qt::ControlModifier, {"Л", "987", "2000"}},
        {Qt::Key_Y, Qt::ControlModifier, {"Л", "2000"}},        {Qt::Key_R, Qt::AltModifier, {"Л", "98", "2000"}},
        {Qt::Key_S, Qt::AltModifier, {"Л", "98", "2000"}},      {Qt::Key_F6, Qt::NoModifier, {"Л", "98", "2000"}},
        {Qt::Key_F8, Qt::NoModifier, {"Л", "98", "2000"}},      {Qt::Key_W, Qt::ControlModifier, {"Л", "98", "2000"}},
        {Qt::Key_U, Qt::ControlModifier, {"98", "Л", "2000"}},  {Qt::Key_D, Qt::ControlModifier, {"Л", "2000", "98"}},
    };
    for (const auto& press : keys) {
        const QString name = QKeySequence(press.modifiers | press.key).toString();
        QStringList rows;
        m_steps->Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
            CICDbGrid* grid = dialog->Grid();
            QWidget* editor = StartTyping(grid, 1, Qt::Key_9, QStringLiteral("9"));
            ASSERT_NE(editor, nullptr);
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_8, QStringLiteral("8"), Qt::NoModifier);
            QTest::keyClick(editor, press.key, press.modifiers);
            // The row keys are the table's also in the operand being typed:
            // those the operands refuse (insert, append) leave the typing
            // going on; Ctrl+Y deletes the row.
            if (press.rows.value(1).endsWith(QStringLiteral("7"))) {
                ASSERT_EQ(grid->GetInPlaceControl(), editor);
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_7, QStringLiteral("7"), Qt::NoModifier);
                QTest::keyClick(editor, Qt::Key_Return);
            }
            EXPECT_EQ(grid->GetInPlaceControl(), nullptr) << name.toStdString();
            CICDSModuleParamTable* table = dialog->Table();
            for (int row = 0; row < table->GetNumRecords(); ++row)
                rows << table->GetField(CICDSModuleParamTable::colName)->GetAsString(table->GetRecordPtr(row));
            dialog->reject();
        });
        ClickRow(0);
        Press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(rows, press.rows) << name.toStdString();
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(' ').toStdString();
}

// A command of the main window given while an operand is being typed in
// the list (a step, a run, the formulas again) takes the row with the
// typed text: the cell edit ends first.
TEST_F(OperatorListProgramTest, MainWindowCommandsEndTheOperandBeingTyped)
{
    const int operand = m_params->m_bShowLineNumbers ? 3 : 2;
    QString typed = Alg().GetOperandAt(4);
    for (const Qt::Key key : {Qt::Key_F4, Qt::Key_F10, Qt::Key_F5}) {
        QApplication::setActiveWindow(m_app->MainFrame());
        ClickRow(4, operand);
        Press(Qt::Key_Return);
        auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("+1"));
        typed += QStringLiteral("+1");
        QTest::keyClick(editor, key);
        EXPECT_EQ(Grid()->GetInPlaceControl(), nullptr) << key;
        EXPECT_EQ(Alg().GetOperandAt(4), typed) << key;
    }
}

// The operand table draws the row's result as it would be built on the
// draft view: after an operand typed anew the draft shows the preview of
// the new operands; closing the table takes the preview and the
// highlighted objects away.
TEST_F(OperatorListProgramTest, OperandTableDrawsThePreviewOfItsRow)
{
    CICDraftView* draft = ShowDraftRunTo(5);
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(Alg().GetCurrentLine(), 5);
    const QImage before = draft->grab().toImage();
    bool previewed = false;
    m_steps->Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
        // Every row shows at least a line of its text.
        CICDbGrid* grid = dialog->Grid();
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            EXPECT_GE(grid->GetRowHeight(row), grid->fontMetrics().height()) << row;
        // The last operand, B, typed over as A: the line closes on itself.
        QWidget* editor = StartTyping(grid, 4, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(dialog->Table()->GetField(CICDSModuleParamTable::colName)->GetAsString(dialog->Table()->GetRecordPtr(4)),
                  QStringLiteral("A"));
        const QImage shown = draft->grab().toImage();
        CICPreviewList& preview = m_doc->m_interpreter.GetPreviewObjects();
        previewed = !preview.empty();
        CICPreviewList kept;
        kept.swap(preview);
        const QImage bare = draft->grab().toImage();
        kept.swap(preview);
        EXPECT_NE(shown, bare);
        dialog->reject();
    });
    ClickRow(5);
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(m_doc->m_interpreter.GetPreviewObjects().empty());
    // Neither the preview nor the focused operand's objects stay shown.
    EXPECT_EQ(draft->grab().toImage(), before);
    EXPECT_EQ(Alg().GetOperandAt(5), QStringLiteral("sm A M1 M2 B"));
}

// A run waiting at a "Сообщение" box: the autosave ticks that come while
// the box is open write no copy; once the run has ended the next tick does.
TEST_F(OperatorListProgramTest, AutosaveTickWritesNothingWhileARunWaits)
{
    Alg().GotoRecord(5);
    Alg().Insert();
    Alg().GetField(CICAlgorithm::colOperator)->SetAsInteger(1143);
    Alg().SetOperand(QStringLiteral("\"Дальше?\""));
    Alg().Post();
    ASSERT_TRUE(m_doc->SaveAs(AlgPath(QStringLiteral("waiting.cnstr"))));
    m_doc->SetModifiedFlag(1);
    const QString copy = m_doc->AutosavePath();
    // The box open for two and a half ticks, then "Да".
    struct WaitingBox : kv::RecordingMessageService
    {
        QString copy;
        int asked = 0;
        bool written = false;
        int Show(const QString& text, const QString& caption, unsigned style) override
        {
            ++asked;
            QTest::qWait(2500);
            written = written || QFile::exists(copy);
            return RecordingMessageService::Show(text, caption, style);
        }
    };
    auto box = std::make_unique<WaitingBox>();
    WaitingBox* waiting = box.get();
    waiting->copy = copy;
    auto previous = kv::InstallMessageService(std::move(box));
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        QFile::remove(copy);
        waiting->answers = {kv::AnsYes};
        waiting->written = false;
        m_app->StartAutosaveTimer(1);
        QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, time == 0 ? Qt::NoModifier : Qt::ControlModifier);
        EXPECT_EQ(waiting->asked, time + 1);
        EXPECT_FALSE(waiting->written);
        EXPECT_EQ(Alg().GetCurrentLine(), Alg().GetNumRecords() - 1);
        m_doc->SetModifiedFlag(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy); }, 5000));
        m_app->StartAutosaveTimer(0);
    }
    kv::InstallMessageService(std::move(previous));
}

// Autosave ticks that come while an operator is being typed leave the cell
// editor open with its text and caret: nothing goes into the row and no copy
// is written. Once Enter has ended the edit the next tick writes the copy
// of a saved document; a never-saved one gets none.
TEST_F(OperatorListProgramTest, AutosaveTicksLeaveTheCellBeingTypedAlone)
{
    const int column = ColumnOf(Grid(), Alg().GetField(CICAlgorithm::colOperator)->GetFieldName());
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved);
        if (saved) {
            ASSERT_TRUE(m_doc->SaveAs(AlgPath(QStringLiteral("typed.cnstr"))));
        }
        const QString copy = m_doc->AutosavePath();
        QFile::remove(copy);
        m_doc->SetModifiedFlag(1);
        // Another row each time: a click on the focused cell opens its editor.
        const int record = saved ? 2 : 1;
        const int operatorBefore = Alg().GetOperatorIdAt(record);
        ClickRow(record, column);
        QTest::sendKeyEvent(QTest::Click, Grid(), Qt::Key_unknown, QStringLiteral("О"), Qt::NoModifier);
        auto* list = qobject_cast<QComboBox*>(Grid()->GetInPlaceControl());
        ASSERT_NE(list, nullptr);
        QLineEdit* typed = list->lineEdit();
        ASSERT_NE(typed, nullptr);
        for (const QChar c : QStringLiteral("тр"))
            QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QString(c), Qt::NoModifier);
        const QString text = typed->text();
        const int caret = typed->cursorPosition();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == list || focus == typed);
        ASSERT_TRUE(text.startsWith(QStringLiteral("Отр"))) << text.toStdString();
        m_app->StartAutosaveTimer(1);
        QTest::qWait(2500);
        EXPECT_EQ(Grid()->GetInPlaceControl(), list);
        EXPECT_EQ(typed->text(), text);
        EXPECT_EQ(typed->cursorPosition(), caret);
        EXPECT_EQ(QApplication::focusWidget(), focus);
        EXPECT_EQ(Alg().GetOperatorIdAt(record), operatorBefore);
        EXPECT_FALSE(QFile::exists(copy));
        // The next key goes on with the same text.
        QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QStringLiteral("а"), Qt::NoModifier);
        EXPECT_TRUE(typed->text().startsWith(QStringLiteral("Отра")));
        QTest::keyClick(typed, Qt::Key_Escape);
        EXPECT_EQ(Grid()->GetInPlaceControl(), nullptr);
        EXPECT_EQ(Alg().GetOperatorIdAt(record), operatorBefore);
        EXPECT_EQ(QTest::qWaitFor([&] { return QFile::exists(copy); }, 2500), saved);
        m_app->StartAutosaveTimer(0);
    }
}

// An algorithm read from its file: an operator typed into its last row, the
// empty row where a run ends, gets a new empty row after it, so that F5
// runs it; undo takes the row and the new empty row back together.
// An operator name the catalogue lacks is refused with the library's
// message: the row keeps its operator, the cell shows it again and the
// algorithm is not left being edited, each time.
TEST_F(OperatorListProgramTest, AnUnknownOperatorNameIsRefusedEachTime)
{
    {
        CVuredaruzazDoc file;
        SetRows(file.m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")}});
        ASSERT_TRUE(file.SaveAs(AlgPath(QStringLiteral("Неизвестный.cnstr"))));
    }
    m_doc = m_app->OpenDocument(AlgPath(QStringLiteral("Неизвестный.cnstr")));
    ASSERT_NE(m_doc, nullptr);
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(frame, nullptr);
    m_list = frame->OperatorView();
    QApplication::setActiveWindow(m_app->MainFrame());
    const int operatorColumn = ColumnOf(Grid(), Alg().GetField(CICAlgorithm::colOperator)->GetFieldName());
    SetOption(m_params->m_dwOptions1, kv::opt::TABLE_OPERATOR_EDITING, false);
    const QString shown = Grid()->GetItemText(Grid()->GetFixedRowCount() + 1, operatorColumn);
    auto* messages = kv::CurrentRecordingService();
    for (int pass = 0; pass < 2; ++pass) {
        messages->Clear();
        TypeOperator(1, operatorColumn, QStringLiteral("Нетакого"));
        ASSERT_EQ(messages->shown.size(), 1) << pass;
        EXPECT_EQ(messages->shown[0].text, QStringLiteral("Master display string not found!"));
        EXPECT_EQ(Alg().GetOperatorIdAt(1), 1111) << pass;
        EXPECT_EQ(Grid()->GetItemText(Grid()->GetFixedRowCount() + 1, operatorColumn), shown) << pass;
        EXPECT_NE(Alg().GetState(), dsEdit) << pass;
    }
    EXPECT_EQ(Alg().GetNumRecords(), 2);
}

TEST_F(OperatorListProgramTest, AnOperatorTypedIntoTheLastRowRuns)
{
    {
        CVuredaruzazDoc file;
        SetRows(file.m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")}, {0, QString()}});
        ASSERT_TRUE(file.SaveAs(AlgPath(QStringLiteral("Последняя.cnstr"))));
    }
    m_doc = m_app->OpenDocument(AlgPath(QStringLiteral("Последняя.cnstr")));
    ASSERT_NE(m_doc, nullptr);
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(frame, nullptr);
    m_list = frame->OperatorView();
    QApplication::setActiveWindow(m_app->MainFrame());
    const int operatorColumn = ColumnOf(Grid(), Alg().GetField(CICAlgorithm::colOperator)->GetFieldName());
    const int operandColumn = ColumnOf(Grid(), Alg().GetField(CICAlgorithm::colOperand)->GetFieldName());
    // The operator chosen by its name, the operand typed, each cell ended by Enter.
    auto typeRow = [&](int row, const QString& operand) {
        TypeOperator(row, operatorColumn, QStringLiteral("Точка"));
        QWidget* editor = nullptr;
        ClickRow(row, operandColumn);
        Press(Qt::Key_Return);
        editor = Grid()->GetInPlaceControl();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, operand);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    SetOption(m_params->m_dwOptions1, kv::opt::TABLE_OPERATOR_EDITING, false);
    SetOption(m_params->m_dwOptions2, kv::opt::TABLE_OPERAND_EDITING, false);
    ASSERT_EQ(Alg().GetNumRecords(), 3);
    typeRow(2, QStringLiteral("B - 300 100"));
    ASSERT_EQ(Alg().GetOperatorIdAt(2), 1111);
    ASSERT_EQ(Alg().GetOperandAt(2), QStringLiteral("B - 300 100"));
    ASSERT_EQ(Alg().GetNumRecords(), 4);
    EXPECT_EQ(Alg().GetOperatorIdAt(3), 0);
    EXPECT_EQ(Grid()->GetRowCount(), Grid()->GetFixedRowCount() + 4);

    // Undo: the operand, then the operator with the row after it; redo brings both back.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Alg().GetOperandAt(2), QString());
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Alg().GetNumRecords(), 3);
    EXPECT_EQ(Alg().GetOperatorIdAt(2), 0);
    Press(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    Press(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_EQ(Alg().GetNumRecords(), 4);
    EXPECT_EQ(Alg().GetOperatorIdAt(2), 1111);
    EXPECT_EQ(Alg().GetOperandAt(2), QStringLiteral("B - 300 100"));

    Press(Qt::Key_F5);
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("B")), nullptr);
    EXPECT_EQ(Alg().GetCurrentLine(), 3);
    // The new last row the same way; F10 steps onto it.
    typeRow(3, QStringLiteral("C - 500 100"));
    ASSERT_EQ(Alg().GetNumRecords(), 5);
    Press(Qt::Key_F10);
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("C")), nullptr);
    EXPECT_EQ(Alg().GetCurrentLine(), 4);
    // Rows built in order keep their count: an empty row is added only
    // after an edit of the last row.
    EXPECT_EQ(Alg().GetOperatorIdAt(4), 0);
}

// "Наколы" typed into the cursor row's operator cell. "Редактировать
// оператор" (Ctrl+Enter) on it starts no master: without operands the
// row stays as typed. With its operands typed into their cell it opens
// the row's operand table, editable at the cursor; the point changed
// there is written into the row by OK, and F5 runs it. Twice, the second
// time at the next cursor row.
TEST_F(OperatorListProgramTest, EditOperatorOnATypedCursorRowOpensItsOperandTable)
{
    SetRows(Alg(), {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
                    {1111, QStringLiteral("B - 1000 0")},  {1111, QStringLiteral("C - 1000 1000")},
                    {1002, QStringLiteral("ab A B")},      {1002, QStringLiteral("bc B C")},
                    {1002, QStringLiteral("ca C A")},      {1026, QStringLiteral("Т A ab B bc C ca")},
                    {0, QString()}});
    m_app->ViewsOf(m_doc)->RefreshAll();
    Press(Qt::Key_F5);
    ASSERT_EQ(Alg().GetCurrentLine(), 8);
    SetOption(m_params->m_dwOptions1, kv::opt::TABLE_OPERATOR_EDITING, false);
    SetOption(m_params->m_dwOptions2, kv::opt::TABLE_OPERAND_EDITING, false);
    const int operatorColumn = ColumnOf(Grid(), Alg().GetField(CICAlgorithm::colOperator)->GetFieldName());
    const int operandColumn = ColumnOf(Grid(), Alg().GetField(CICAlgorithm::colOperand)->GetFieldName());

    for (const Qt::Key point : {Qt::Key_B, Qt::Key_C}) {
        const QString name = QKeySequence(point).toString();
        SCOPED_TRACE(name.toStdString());
        const int line = Alg().GetCurrentLine();
        TypeOperator(line, operatorColumn, QStringLiteral("Наколы"));
        ASSERT_EQ(Alg().GetOperatorIdAt(line), 1065);
        ASSERT_EQ(Alg().GetOperandAt(line), QString());
        const int count = Alg().GetNumRecords();

        ClickRow(line);
        Press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(Alg().GetOperatorIdAt(line), 1065);
        EXPECT_EQ(Alg().GetOperandAt(line), QString());
        EXPECT_EQ(Alg().GetNumRecords(), count);

        ClickRow(line, operandColumn);
        Press(Qt::Key_Return);
        QWidget* editor = Grid()->GetInPlaceControl();
        ASSERT_NE(editor, nullptr);
        Type(editor, QStringLiteral("Т A"));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(Alg().GetOperandAt(line), QStringLiteral("Т A"));

        QString caption;
        QStringList operands;
        m_steps->Answer<CICDlgGridEditOperator>([&](CICDlgGridEditOperator* dialog) {
            caption = dialog->windowTitle();
            CICDSModuleParamTable* table = dialog->Table();
            for (int row = 0; row < table->GetNumRecords(); ++row)
                operands << table->GetField(CICDSModuleParamTable::colName)->GetAsString(table->GetRecordPtr(row));
            QWidget* cell = StartTyping(dialog->Grid(), 1, point, name, Qt::ShiftModifier);
            ASSERT_NE(cell, nullptr);
            QTest::keyClick(cell, Qt::Key_Return);
            dialog->SaveButton()->click();
        });
        ClickRow(line);
        Press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(caption, QStringLiteral("Редактирование оператора \"Наколы\""));
        EXPECT_EQ(operands, QStringList({QStringLiteral("Т"), QStringLiteral("A")}));
        EXPECT_EQ(Alg().GetOperandAt(line), QStringLiteral("Т ") + name);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);

        Press(Qt::Key_F5);
        EXPECT_EQ(Alg().GetCurrentLine(), line + 1);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

// "Настройки алгоритма": values typed into the sheet's grid reach the
// draft and mark the document modified, also a value still being typed
// when OK is pressed; the sheet opens again with them, and Cancel keeps
// them.
TEST_F(OperatorListProgramTest, AlgorithmSettingsKeepTheValuesTypedIntoTheirGrid)
{
    CICDraft& draft = m_doc->m_draft;
    const double denomination = draft.GetDenomination() + 1;
    const int nearRow = 5, denominationRow = 7;
    auto valueCell = [](CICAlgoritthmPropSheet* sheet, int record) {
        CICDbGrid* grid = sheet->Page()->Grid();
        return grid->GetItemText(grid->GetFixedRowCount() + record, grid->GetColumnCount() - 1);
    };
    auto press = [](CICAlgoritthmPropSheet* sheet, QDialogButtonBox::StandardButton button) {
        QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->button(button), Qt::LeftButton);
    };
    auto open = [this] { m_app->MainFrame()->MenuCommand(DialogHooks::ID_ALGORITHM_SETTINGS)->trigger(); };

    // Saved, the document holds no change.
    ASSERT_TRUE(m_doc->SaveAs(AlgPath(QStringLiteral("settings.cnstr"))));
    // OK without a change leaves the document as it was.
    OnDialog<CICAlgoritthmPropSheet>([&](CICAlgoritthmPropSheet* sheet) { press(sheet, QDialogButtonBox::Ok); });
    open();
    EXPECT_FALSE(m_doc->IsModified());

    const QString denominationText = QString::number(denomination) + QLatin1Char('.');
    OnDialog<CICAlgoritthmPropSheet>([&](CICAlgoritthmPropSheet* sheet) {
        kvtest::TypeSheetValue(sheet, nearRow, QStringLiteral("15."), false);
        kvtest::TypeSheetValue(sheet, denominationRow, denominationText, true);
        press(sheet, QDialogButtonBox::Ok);
    });
    open();
    EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 15.0);
    EXPECT_DOUBLE_EQ(draft.GetDenomination(), denomination);
    EXPECT_TRUE(m_doc->IsModified());

    // Opened again it shows them; a change dropped by Cancel leaves them.
    ASSERT_TRUE(m_doc->SaveAs(AlgPath(QStringLiteral("settings.cnstr"))));
    QString nearShown, denominationShown;
    OnDialog<CICAlgoritthmPropSheet>([&](CICAlgoritthmPropSheet* sheet) {
        nearShown = valueCell(sheet, nearRow);
        denominationShown = valueCell(sheet, denominationRow);
        kvtest::TypeSheetValue(sheet, nearRow, QStringLiteral("20."), false);
        press(sheet, QDialogButtonBox::Cancel);
    });
    open();
    EXPECT_DOUBLE_EQ(nearShown.toDouble(), 15.0) << nearShown.toStdString();
    EXPECT_DOUBLE_EQ(denominationShown.toDouble(), denomination) << denominationShown.toStdString();
    EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 15.0);
    EXPECT_DOUBLE_EQ(draft.GetDenomination(), denomination);
    EXPECT_FALSE(m_doc->IsModified());
}

} // namespace

namespace {
// A run (F5, and F7 to a later row) that stops on a row whose formula
// cannot be computed leaves the algorithm's cursor there, its marker
// scrolled into view.
TEST_F(OperatorListProgramTest, RunStoppedByAFormulaErrorShowsItsRow)
{
    std::vector<std::pair<int, QString>> rows {{1000, QStringLiteral("Л 200 200")}};
    for (int i = 0; i < 150; ++i)
        rows.push_back({1111, i == 50 ? QStringLiteral("E - Нет_такой 10") : QStringLiteral("P%1 - %1 10").arg(i)});
    rows.push_back({0, QString()});
    SetRows(Alg(), rows);
    m_app->ViewsOf(m_doc)->RefreshAll();
    const int faulty = 51;
    const auto inView = [this](int record) {
        QRect cell;
        return Grid()->GetCellRect(record + 1, 1, &cell) && cell.top() >= Grid()->GetRowHeight(0)
               && cell.bottom() <= Grid()->viewport()->height();
    };
    for (const Qt::Key key : {Qt::Key_F5, Qt::Key_F7, Qt::Key_F5}) {
        SCOPED_TRACE(int(key));
        Press(Qt::Key_F4, Qt::ControlModifier);
        Press(Qt::Key_Home, Qt::ControlModifier);
        ClickRow(0);
        if (key == Qt::Key_F7) {
            Press(Qt::Key_End, Qt::ControlModifier);
            ClickRow(Alg().GetCurRecord());
        }
        ASSERT_FALSE(inView(faulty));
        kv::CurrentRecordingService()->Clear();
        Press(key);
        EXPECT_FALSE(Shown().isEmpty());
        EXPECT_EQ(Alg().GetCurrentLine(), faulty);
        QRect cell;
        Grid()->GetCellRect(faulty + 1, 1, &cell);
        EXPECT_TRUE(inView(faulty)) << cell.top() << ".." << cell.bottom() << " of " << Grid()->viewport()->height();
    }
}
// A row whose operator the catalogue does not hold: the list names it
// "Неизвестный", and F5 stops on it with its reason at every run.
TEST_F(OperatorListProgramTest, UnknownOperatorIsNamedAndStopsTheRun)
{
    SetRow(2, 1152, QStringLiteral("x"));
    Press(Qt::Key_R, Qt::ControlModifier);
    QStringList names;
    for (int row = Grid()->GetFixedRowCount(); row < Grid()->GetRowCount(); ++row)
        for (int col = 0; col < Grid()->GetColumnCount(); ++col)
            names << Grid()->GetItemText(row, col);
    EXPECT_FALSE(names.filter(QStringLiteral("Неизвестный")).isEmpty()) << names.join('|').toStdString();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        const QString said = Shown().join('\n') + m_app->MainFrame()->OutputBar()->GetLines().join('\n');
        EXPECT_TRUE(said.contains(kv::LoadStr(19036))) << said.toStdString();
        EXPECT_EQ(Alg().GetCurrentLine(), 2);
    }
}

// "Вы&делить все" of the Правка menu marks every row as the block, which F12
// then pastes; the rows' own selection stays as it was; twice.
TEST_F(OperatorListProgramTest, BlockAllFromTheEditMenuMarksEveryRow)
{
    QAction* entry = m_app->MainFrame()->MenuCommand(57642);
    ASSERT_NE(entry, nullptr);
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int rows = Alg().GetNumRecords();
        ClickRow(1);
        m_app->MainFrame()->UpdateCommandStates();
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
        EXPECT_EQ(Alg().GetCopyRowStart(), 0);
        EXPECT_EQ(Alg().GetCopyRowEnd(), rows - 1);
        for (int r = 0; r < rows; ++r)
            EXPECT_FALSE(Alg().GetIsSelected(r)) << r;
        const QString first = Alg().GetOperandAt(0);
        // The marked block is what the menu's copy takes.
        ContextMenu(rows - 1, QStringLiteral("Скопировать блок"));
        EXPECT_TRUE(m_menuEnabled);
        ClickRow(rows - 1);
        Press(Qt::Key_F12);
        ASSERT_EQ(Alg().GetNumRecords(), 2 * rows) << Alg().GetNumRecords();
        EXPECT_EQ(Alg().GetOperandAt(rows - 1), first);
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Alg().GetNumRecords(), rows);
    }
}

// Shift with a click on a sheet's tab takes the operator list to the row
// that made the sheet, also on the tab already selected; a plain click
// leaves the list where it was; twice.
TEST_F(OperatorListProgramTest, ShiftClickOnASheetTabGoesToItsRow)
{
    std::vector<std::pair<int, QString>> rows = SmoothLineRows();
    rows.insert(rows.end() - 1, {1000, QStringLiteral("Л2 1000 1000")});
    SetRows(Alg(), rows);
    m_app->RunActive();
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    ASSERT_NE(frame, nullptr);
    QTabBar* tabs = frame->TabView()->GetTabBar();
    ASSERT_EQ(tabs->count(), 2);
    const int sheet2 = int(rows.size()) - 2;
    auto click = [tabs](int index, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(tabs, Qt::LeftButton, keys, tabs->tabRect(index).center());
    };
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        Alg().GotoRecord(3);
        click(1, Qt::ShiftModifier);
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(Alg().GetCurRecord(), sheet2);
        click(0, Qt::NoModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(Alg().GetCurRecord(), sheet2);
        click(0, Qt::ShiftModifier);
        EXPECT_EQ(Alg().GetCurRecord(), 0);
    }
}

} // namespace

namespace {

// The find window looks for an operator by the name the list shows, not by
// its stored number; the operand is searched as typed.
TEST_F(OperatorListProgramTest, FindLooksForTheOperatorNameShown)
{
    const int smooth = 5;
    const QString shown = Grid()->GetItemText(smooth + Grid()->GetFixedRowCount(), 2);
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_NE(shown, QStringLiteral("1004"));
    const auto find = [this](const QString& text) {
        ClickRow(0, 2);
        Press(Qt::Key_F, Qt::ControlModifier);
        QApplication::processEvents();
        CICTextGridFindDlg* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CICTextGridFindDlg*>(w); d != nullptr && d->isVisible())
                dialog = d;
        if (dialog == nullptr)
            return -2;
        QApplication::setActiveWindow(dialog);
        dialog->FindEdit()->setFocus();
        dialog->FindEdit()->selectAll();
        Type(dialog->FindEdit(), text);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(dialog->FindEdit(), Qt::Key_Return);
        QTest::keyClick(dialog->FindEdit(), Qt::Key_Escape);
        QApplication::setActiveWindow(m_app->MainFrame());
        return Shown().isEmpty() ? Alg().GetCurRecord() : -1;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(find(shown.left(5)), smooth);
        EXPECT_EQ(find(QStringLiteral("1004")), -1);
        EXPECT_EQ(Shown(), QStringList {QStringLiteral("Строка не найдена")});
        EXPECT_EQ(find(QStringLiteral("M2 B")), smooth);
    }
}

// Enter after a find, in the find window and back in the list, edits or
// finds again; the program goes on with its document.
TEST_F(OperatorListProgramTest, EnterAfterAFindKeepsTheProgramRunning)
{
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The shown find window, given the keyboard as a window manager would.
    const auto findWindow = [] {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* find = qobject_cast<CICTextGridFindDlg*>(w); find != nullptr && find->isVisible()) {
                QApplication::setActiveWindow(find);
                find->FindEdit()->setFocus();
                return find;
            }
        return static_cast<CICTextGridFindDlg*>(nullptr);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClickRow(Alg().GetNumRecords() - 1, 2);
        Press(Qt::Key_F, Qt::ControlModifier);
        CICTextGridFindDlg* find = findWindow();
        ASSERT_NE(find, nullptr);
        find->FindEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(Alg().GetCurRecord(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(Alg().GetCurRecord(), 1);
        // Back in the list with the find window still open: Enter opens the
        // cell, Enter ends it.
        QApplication::setActiveWindow(m_app->MainFrame());
        Grid()->setFocus();
        Press(Qt::Key_Return);
        EXPECT_NE(Grid()->GetInPlaceControl(), nullptr);
        Press(Qt::Key_Return);
        QTest::keyClick(Grid()->GetInPlaceControl() != nullptr ? Grid()->GetInPlaceControl() : Grid(), Qt::Key_Return);
        // A text not there: the message, then Esc closes the find window
        // and Enter goes to the list.
        Press(Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(findWindow(), find);
        find->FindEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zzz"));
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(Shown(), QStringList {QStringLiteral("Строка не найдена")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(find->isVisible());
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
        if (Grid()->GetInPlaceControl() != nullptr)
            QTest::keyClick(Grid()->GetInPlaceControl(), Qt::Key_Escape);
        EXPECT_TRUE(m_app->MainFrame()->isVisible());
        EXPECT_EQ(lastClosed.count(), 0);
        EXPECT_EQ(m_app->GetActiveDoc(), m_doc);
    }
}

} // namespace
