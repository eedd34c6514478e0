// The formula table as the construction program's user meets it: old files'
// tables read and written in their own layout, block copies in the formula
// window and in the standard formulas, a moved row shown where it went, the
// standard formulas computed with a draft of their own, a set without a name
// listed, a DOS model file its reader refuses.

#include "inputkit.h"
#include "shelltestkit.h"

#include "interpreter/algorithm.h"
#include "model/formulas.h"
#include "model/stdformulasfile.h"
#include "model/tablevar.h"
#include "model/ui/dlgstdformulas.h"
#include "model/ui/dlgtablevar.h"
#include "model/ui/dlgtablevaredit.h"
#include "model/ui/formulaview.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/gridrules.h"
#include "vuredaruzaz/ui/dlggridbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using namespace kvtest;

enum : int { ID_SAVE_AS = 57604, ID_STANDARD_FORMULAS = 32961, ID_MODULE = 1028, ID_MODEL_IMPORT = 1116 };

// The grid column of a field, -1 when it is not shown.
int ColumnOf(CGridCtrl* grid, int field)
{
    for (int col = grid->GetFixedColumnCount(); col < grid->GetColumnCount(); ++col)
        if (int(static_cast<CICDbGrid*>(grid)->GetColumnField(col)) == field)
            return col;
    return -1;
}

// A click on a cell, scrolled into view first as a person would.
void ClickCell(CGridCtrl* grid, int row, int column, Qt::MouseButton button = Qt::LeftButton)
{
    grid->EnsureVisible(row, column);
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
    QTest::mouseClick(grid->viewport(), button, Qt::NoModifier, cell.center());
}

// The designations the grid shows, top down.
QStringList ShownDesignations(CICDbGrid* grid)
{
    const int column = ColumnOf(grid, CICFormulas::fldDef);
    QStringList shown;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
        shown << grid->GetItemText(row, column);
    return shown;
}

// The designations of the records the table's filter shows, in its order.
QStringList FilteredDesignations(const CICFormulas& formulas)
{
    QStringList shown;
    for (int i = 0; i < formulas.GetNumShowRecords(); ++i)
        shown << formulas.GetText(formulas.GetRecordRealNumber(i), CICFormulas::fldDef);
    return shown;
}

int RecordOf(const CICFormulas& formulas, const QString& def)
{
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldDef) == def)
            return row;
    return -1;
}

QStringList Designations(const CICDataSet* set)
{
    QStringList defs;
    for (int row = 0; set != nullptr && row < set->GetNumRecords(); ++row)
        defs << set->GetField(CICFormulas::fldDef)->GetAsString(set->GetRecordPtr(row));
    return defs;
}

class FormulasProgramTest : public SampleProgramTest
{
protected:
    void TearDown() override
    {
        CICRowClipboard::Release();
        SampleProgramTest::TearDown();
    }
    // The grid of the formula window opened from the menu, the main window
    // active; null when either failed.
    CICDbGrid* FormulaGrid()
    {
        CICFormulaView* view = OpenFormulaWindow();
        if (view == nullptr || !QTest::qWaitForWindowActive(m_app->MainFrame()))
            return nullptr;
        return view->GetGrid();
    }
    // Keys on the grid of the active window, as a person gives them.
    void Press(CICDbGrid* grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QApplication::activeWindow() == nullptr)
            QApplication::setActiveWindow(grid->window());
        QTest::keyClick(grid, Qt::Key(key), modifiers);
    }
    // The grid's context menu over a row, its entry chosen; whether it was
    // enabled.
    bool ContextMenu(CICDbGrid* grid, int row, const QString& entry)
    {
        bool enabled = false;
        m_steps->Menu(entry, &enabled);
        ClickCell(grid, row, ColumnOf(grid, CICFormulas::fldDef), Qt::RightButton);
        return enabled;
    }
    // "Сохранить как" with the filter of that layout version.
    void SaveAs(const QString& path, int version)
    {
        m_steps->Answer<QFileDialog>([path, version](QFileDialog* dialog) {
            const QStringList filters = dialog->nameFilters();
            for (int i = 0; i < filters.size(); ++i)
                if (i > 0 && kv::FileVersionOfFilter(i + 1) == version)
                    dialog->selectNameFilter(filters[i]);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QAction* command = m_app->MainFrame()->MenuCommand(ID_SAVE_AS);
        ASSERT_NE(command, nullptr);
        command->trigger();
    }
    // Сервис → Типовые формулы with the "Новый набор" entry, the name asked
    // next cancelled; the dialog is answered by the steps given.
    void NewStandardSet(std::function<void(CICDlgStandartFormulas*)> steps)
    {
        m_steps->Answer<CICDlgChoiseStandartFormulas>([](CICDlgChoiseStandartFormulas* choice) {
            choice->List()->setCurrentRow(0);
            QTest::keyClick(choice->List(), Qt::Key_Return);
        });
        m_steps->Answer<CICDlgStrValue>([](CICDlgStrValue* ask) { ask->reject(); });
        m_steps->Answer<CICDlgStandartFormulas>(std::move(steps));
        EXPECT_TRUE(m_app->ExecuteCommand(ID_STANDARD_FORMULAS));
    }
    // A text typed into a cell of a grid row (Latin letters), Enter.
    static void TypeInCell(CICDbGrid* grid, int row, int field, const QString& text)
    {
        QApplication::setActiveWindow(grid->window());
        ClickCell(grid, row, ColumnOf(grid, field));
        QTest::keyClicks(grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

// The archive of a formula table begins with its field descriptors; the
// seven old fields end with "FormulaType", the full table goes on with
// "FolderRef". Texts of layouts below 19 are 8-bit: "FormulaType" takes
// five bytes.
QByteArray Descriptor(const QString& name, int32_t size)
{
    QByteArray bytes;
    CArchive ar(bytes);
    ar << name << size << int32_t(1);
    ar.Flush();
    return bytes;
}

// A layout-10 file holds the seven-field table: it opens with its formulas
// and their marks; "Сохранить как" into layout 17 writes
// the seven fields, into layout 18 all of them, and each file opens again
// with the same formulas.
TEST_F(FormulasProgramTest, OldLayoutsKeepTheirFormulaTableLayout)
{
    const QString old = AlgPath(QStringLiteral("Старая.cnstr"));
    QFile::remove(old);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/alg_cnstr_v10_formulas.cnstr"), old));
    const auto expectFormulas = [](CVuredaruzazDoc* doc, const char* where) {
        ASSERT_NE(doc, nullptr) << where;
        const CICFormulas& formulas = doc->m_formulas;
        const int wide = RecordOf(formulas, QStringLiteral("Шр"));
        const int was = RecordOf(formulas, QStringLiteral("Ср"));
        const int length = RecordOf(formulas, QStringLiteral("Дл"));
        ASSERT_GE(wide, 0) << where;
        ASSERT_GE(was, 0) << where;
        ASSERT_GE(length, 0) << where;
        EXPECT_EQ(formulas.GetText(wide, CICFormulas::fldFormula), QStringLiteral("От/2+3")) << where;
        EXPECT_EQ(formulas.GetText(wide, CICFormulas::fldName), QStringLiteral("Ширина")) << where;
        EXPECT_TRUE(formulas.GetIsSelected(wide)) << where;
        EXPECT_TRUE(formulas.GetIsComment(was)) << where;
        // Completed by the recalculation the opening makes.
        EXPECT_TRUE(formulas.GetText(length, CICFormulas::fldFormula).startsWith(QStringLiteral("(Шр+4"))) << where;
        EXPECT_EQ(formulas.GetText(length, CICFormulas::fldType), QStringLiteral("f")) << where;
    };
    kv::CurrentRecordingService()->Clear();
    CVuredaruzazDoc* doc = m_app->OpenDocument(old);
    expectFormulas(doc, "layout 10");
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ShownDesignations(view->GetGrid()).contains(QStringLiteral("Дл")));

    const QByteArray type = Descriptor(QStringLiteral("FormulaType"), 5);
    const QByteArray folder = Descriptor(QStringLiteral("FolderRef"), 4);
    for (const int layout : {17, 18, 17}) {
        const QString path = AlgPath(QStringLiteral("Слой%1.cnstr").arg(layout));
        QFile::remove(path);
        SaveAs(path, layout);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << layout;
        const QByteArray bytes = file.readAll();
        file.close();
        EXPECT_EQ(bytes.mid(5, 2), QByteArray(1, char(layout)) + QByteArray(1, '\0'));
        const qsizetype at = bytes.indexOf(type);
        ASSERT_GE(at, 0) << layout;
        EXPECT_EQ(bytes.mid(at + type.size(), folder.size()) == folder, layout == 18) << layout;

        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
        expectFormulas(m_app->OpenDocument(path), "reopened");
    }
}

// A module file's formula table is read in the layout of its version: the
// selected formulas of a layout-10, a layout-17 and a layout-18 module come
// with the module call.
TEST_F(FormulasProgramTest, ModuleFilesOfOldLayoutsBringTheirFormulas)
{
    CVuredaruzazDoc* module = m_app->NewDocument();
    module->m_formulas.AppendFormula(QStringLiteral("Припуск"), QStringLiteral("Прм"), QStringLiteral("2+1"));
    module->m_formulas.SelectRecord(module->m_formulas.GetNumRecords() - 1);
    for (const int layout : {17, 18}) {
        SetRows(module->m_algorithm, {{1029, QString()}, {1011, QStringLiteral("Z%1 7").arg(layout)}, {1030, QString()}, {0, QString()}});
        ASSERT_TRUE(m_app->SaveActiveAs(AlgPath(QStringLiteral("Мод%1.cnstr").arg(layout)), layout));
    }
    QFile::remove(AlgPath(QStringLiteral("Мод10.cnstr")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/alg_cnstr_v10_formulas.cnstr"),
                            AlgPath(QStringLiteral("Мод10.cnstr"))));
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(m_app->ViewsOf(m_doc)->Frames().front());
    ASSERT_EQ(m_app->GetActiveDoc(), m_doc);

    struct Case
    {
        int layout;
        QStringList formulas;
    } cases[] = {{10, {QStringLiteral("Шр"), QStringLiteral("Дл")}},
                 {17, {QStringLiteral("Прм")}},
                 {18, {QStringLiteral("Прм")}}};
    for (const Case& c : cases) {
        kv::CurrentRecordingService()->Clear();
        const QString path = AlgPath(QStringLiteral("Мод%1.cnstr").arg(c.layout));
        m_steps->Answer<QFileDialog>([path](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_doc->m_algorithm.SetCurrentLine(m_doc->m_algorithm.GetNumRecords() - 1);
        m_app->StartOperatorMaster(ID_MODULE);
        if (m_doc->m_interpreter.GetActiveMaster() != nullptr)
            m_doc->m_interpreter.CancelMaster();
        const CICFormulas& formulas = m_doc->m_formulas;
        for (const QString& def : c.formulas)
            EXPECT_GE(RecordOf(formulas, def), 0) << c.layout << " " << def.toStdString();
        QStringList markers;
        for (int row = 0; row < formulas.GetNumRecords(); ++row)
            if (formulas.GetText(row, CICFormulas::fldName).contains(QStringLiteral("Мод%1 ").arg(c.layout)))
                markers << formulas.GetText(row, CICFormulas::fldName);
        EXPECT_EQ(markers.size(), 2) << c.layout << " " << markers.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

// "Вырезать блок", "Вставить блок", F11, F12 and Ctrl+X on a block of the
// formula window go through the program's copy of rows, and a second F12
// pastes the same rows at the same place.
TEST_F(FormulasProgramTest, FormulaWindowCutsCopiesAndPastesBlocks)
{
    CICDbGrid* grid = FormulaGrid();
    ASSERT_NE(grid, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    const int count = formulas.GetNumRecords();
    const int fixed = grid->GetFixedRowCount();
    const auto gridRow = [&](const char* def) {
        return int(ShownDesignations(grid).indexOf(QString::fromUtf8(def))) + fixed;
    };

    // F6 and F8 on Пб, cut from the menu: the row goes to the copy.
    ClickCell(grid, gridRow("Пб"), 1);
    Press(grid, Qt::Key_F6);
    Press(grid, Qt::Key_F8);
    EXPECT_EQ(Designations(CICRowClipboard::Get()), QStringList{QStringLiteral("Пб")});
    EXPECT_TRUE(ContextMenu(grid, gridRow("Пб"), QStringLiteral("Вырезать блок")));
    ASSERT_EQ(formulas.GetNumRecords(), count - 1);
    EXPECT_EQ(RecordOf(formulas, QStringLiteral("Пб")), -1);
    EXPECT_EQ(Designations(CICRowClipboard::Get()), QStringList{QStringLiteral("Пб")});

    // Pasted before Св from the menu, then F12 once more: the same row at
    // the same place.
    EXPECT_TRUE(ContextMenu(grid, gridRow("Св"), QStringLiteral("Вставить блок")));
    ASSERT_EQ(formulas.GetNumRecords(), count);
    const int pasted = RecordOf(formulas, QStringLiteral("Пб"));
    ASSERT_GE(pasted, 0);
    EXPECT_EQ(formulas.GetText(pasted + 1, CICFormulas::fldDef), QStringLiteral("Св"));
    EXPECT_EQ(formulas.GetText(pasted, CICFormulas::fldFormula), QStringLiteral("2"));
    Press(grid, Qt::Key_F12);
    ASSERT_EQ(formulas.GetNumRecords(), count + 1);
    EXPECT_EQ(formulas.GetText(pasted, CICFormulas::fldDef), QStringLiteral("Пб"));
    EXPECT_EQ(formulas.GetText(pasted + 1, CICFormulas::fldDef), QStringLiteral("Пб"));
    EXPECT_EQ(formulas.GetText(pasted + 2, CICFormulas::fldDef), QStringLiteral("Св"));
    EXPECT_EQ(ShownDesignations(grid), FilteredDesignations(formulas));
    // Undo takes the second paste away.
    Press(grid, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(formulas.GetNumRecords(), count);

    // Ctrl+X on a block of two rows, F12 at the end of the formulas; F11
    // copies Смб without deleting it.
    ClickCell(grid, gridRow("Шп"), 1);
    Press(grid, Qt::Key_F6);
    ClickCell(grid, gridRow("Шс"), 1);
    Press(grid, Qt::Key_F8);
    Press(grid, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(formulas.GetNumRecords(), count - 2);
    EXPECT_EQ(Designations(CICRowClipboard::Get()), (QStringList{QStringLiteral("Шп"), QStringLiteral("Шс")}));
    ClickCell(grid, gridRow("Вл"), 1);
    Press(grid, Qt::Key_F12);
    const int shp = RecordOf(formulas, QStringLiteral("Шп"));
    ASSERT_GE(shp, 0);
    EXPECT_EQ(formulas.GetText(shp + 1, CICFormulas::fldDef), QStringLiteral("Шс"));
    EXPECT_EQ(formulas.GetText(shp + 2, CICFormulas::fldDef), QStringLiteral("Вл"));
    ClickCell(grid, gridRow("Смб"), 1);
    Press(grid, Qt::Key_F6);
    Press(grid, Qt::Key_F8);
    Press(grid, Qt::Key_F11);
    EXPECT_EQ(Designations(CICRowClipboard::Get()), QStringList{QStringLiteral("Смб")});
    EXPECT_EQ(formulas.GetNumRecords(), count);
    EXPECT_EQ(ShownDesignations(grid), FilteredDesignations(formulas));
}

// Ctrl+D and Ctrl+U in the formula window show the rows where they went at
// once, twice in a row.
TEST_F(FormulasProgramTest, MovedFormulaShowsAtItsNewPlace)
{
    CICDbGrid* grid = FormulaGrid();
    ASSERT_NE(grid, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    const int fixed = grid->GetFixedRowCount();
    const int numberColumn = ColumnOf(grid, CICFormulas::fldN);
    ASSERT_EQ(ShownDesignations(grid).value(0), QStringLiteral("Пт"));
    ClickCell(grid, fixed, 1);
    const int first = formulas.GetCurRecord();
    for (int step = 1; step <= 2; ++step) {
        Press(grid, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(ShownDesignations(grid), FilteredDesignations(formulas)) << step;
        EXPECT_EQ(ShownDesignations(grid).value(step), QStringLiteral("Пт")) << step;
        EXPECT_EQ(formulas.GetCurRecord(), first + step);
        if (numberColumn >= 0) {
            for (int row = fixed; row < fixed + 3; ++row) {
                EXPECT_EQ(grid->GetItemText(row, numberColumn),
                          QString::number(formulas.GetRecordRealNumber(row - fixed) + 1)) << step;
            }
        }
    }
    Press(grid, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(ShownDesignations(grid), FilteredDesignations(formulas));
    EXPECT_EQ(ShownDesignations(grid).value(1), QStringLiteral("Пт"));
}

// Ctrl+D twice on Пл, then Ctrl+Z twice: the rows show in their old order
// at once, and redo shows the moves again, twice in a row.
TEST_F(FormulasProgramTest, MovesTakenBackShowInTheirOldOrder)
{
    CICDbGrid* grid = FormulaGrid();
    ASSERT_NE(grid, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    const QStringList before = ShownDesignations(grid);
    const int at = int(before.indexOf(QStringLiteral("Пл")));
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 2, before.size());
    ClickCell(grid, at + grid->GetFixedRowCount(), 1);
    Press(grid, Qt::Key_D, Qt::ControlModifier);
    Press(grid, Qt::Key_D, Qt::ControlModifier);
    const QStringList moved = ShownDesignations(grid);
    ASSERT_EQ(moved.value(at + 2), QStringLiteral("Пл"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int step = 0; step < 2; ++step)
            Press(grid, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ShownDesignations(grid), before);
        EXPECT_EQ(FilteredDesignations(formulas), before);
        for (int step = 0; step < 2; ++step)
            Press(grid, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(ShownDesignations(grid), moved);
        EXPECT_EQ(FilteredDesignations(formulas), moved);
    }
}

// "Вернуть построение к моменту создания объекта" given the designation of
// a formula or a size sign opens the formula or the size-sign window on
// its row, in sight: the first time, and again while the window is open on
// another row or shows the other kind.
TEST_F(FormulasProgramTest, ReturnToObjectOpensItsWindowAtItsRow)
{
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    CICFormulas& formulas = m_doc->m_formulas;
    const struct
    {
        const char* def;
        bool formula;
    } cases[] = {{"Шю", true}, {"Св", true}, {"От", false}, {"Дтб", false}, {"Шю", true}, {"Пл", true}};
    for (const auto& c : cases) {
        const QString def = QString::fromUtf8(c.def);
        SCOPED_TRACE(def.toStdString());
        QAction* command = m_app->MainFrame()->MenuCommand(33053);
        ASSERT_NE(command, nullptr);
        command->trigger();
        AnswerOnInputLine(*m_app, def);
        QApplication::processEvents();
        CICFormulaView* view = nullptr;
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Formulas)
                view = frame->FormulaView();
        ASSERT_NE(view, nullptr);
        CICDbGrid* grid = view->GetGrid();
        const int record = RecordOf(formulas, def);
        EXPECT_EQ(formulas.ShowsFormulas() != 0, c.formula);
        EXPECT_EQ(formulas.GetCurRecord(), record);
        const int row = formulas.GetRecordShowNumber(record) + grid->GetFixedRowCount();
        EXPECT_EQ(grid->GetFocusCell().row, row);
        QRect cell;
        EXPECT_TRUE(grid->GetCellRect(row, 1, &cell) && cell.top() >= grid->GetRowHeight(0)
                    && cell.bottom() <= grid->viewport()->height());
        // The rows above it stay in sight while they fit.
        int height = 0;
        for (int r = 0; r <= row; ++r)
            height += grid->GetRowHeight(r);
        if (height <= grid->viewport()->height()) {
            EXPECT_TRUE(grid->IsCellVisible(grid->GetFixedRowCount(), 1));
        }
    }
}

// With "Единое окно" the formula and size-sign commands show the modal
// grid instead: the designation given opens it on its row, in sight, the
// second time too.
TEST_F(FormulasProgramTest, ReturnToObjectOpensTheSingleWindowGridAtItsRow)
{
    m_params->SetSingleWindow(1);
    m_params->FixStartOptions(); // as a start with the option on
    CICFormulas& formulas = m_doc->m_formulas;
    for (const char* def : {"Вл", "От", "Вл"}) {
        const QString name = QString::fromUtf8(def);
        SCOPED_TRACE(name.toStdString());
        int current = -1, focus = -1;
        bool inView = false, opened = false;
        m_steps->Answer<CICDlgGrid>([&](CICDlgGrid* table) {
            opened = true;
            CICDbGrid* grid = table->Grid();
            current = formulas.GetCurRecord();
            focus = grid->GetFocusCell().row;
            QRect cell;
            inView = grid->GetCellRect(focus, 1, &cell) && cell.top() >= grid->GetRowHeight(0)
                     && cell.bottom() <= grid->viewport()->height();
            QTest::mouseClick(table->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        QAction* command = m_app->MainFrame()->MenuCommand(33053);
        ASSERT_NE(command, nullptr);
        command->trigger();
        AnswerOnInputLine(*m_app, name);
        ASSERT_TRUE(opened);
        const int record = RecordOf(formulas, name);
        EXPECT_EQ(current, record);
        EXPECT_EQ(focus, formulas.GetRecordShowNumber(record) + 1);
        EXPECT_TRUE(inView);
    }
}

// The window shows the other kind in place of a formula list scrolled to
// its end: it opens on its first row, in sight, and so do the formulas
// again; twice in a row.
TEST_F(FormulasProgramTest, WindowOfTheOtherKindOpensOnItsFirstRow)
{
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    const auto open = [this](unsigned id) -> CICDbGrid* {
        QAction* command = m_app->MainFrame()->MenuCommand(id);
        if (command == nullptr)
            return nullptr;
        command->trigger();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Formulas)
                return frame->FormulaView()->GetGrid();
        return nullptr;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CICDbGrid* grid = open(32791);
        ASSERT_NE(grid, nullptr);
        const int last = grid->GetRowCount() - 1;
        ClickCell(grid, last, 1);
        ASSERT_FALSE(grid->IsCellVisible(grid->GetFixedRowCount(), 1));
        grid = open(32841);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(ShownDesignations(grid).value(0), QStringLiteral("Р"));
        EXPECT_EQ(grid->GetFocusCell().row, grid->GetFixedRowCount());
        EXPECT_TRUE(grid->IsCellVisible(grid->GetFixedRowCount(), 1));
        // The size sign focused last is not a formula: the formulas start
        // at their first row.
        grid = open(32791);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetFocusCell().row, grid->GetFixedRowCount());
        EXPECT_TRUE(grid->IsCellVisible(grid->GetFixedRowCount(), 1));
    }
}

// Сервис → Типовые формулы: the set computes with a draft of its own, whose
// standard variables its formulas know as the formula window's do (and, as
// there, refuse: formulas come before the draft); its table formulas are
// edited in the input units of the settings as they are now; its
// block commands cut, copy and paste rows; a set saved without a name is
// listed, opens and can be deleted.
TEST_F(FormulasProgramTest, StandardFormulasComputeCopyAndListLikeTheFormulaWindow)
{
    const QString nameless = QDir(CICModelLadderon::GetFolder()).filePath(QStringLiteral(".stdfrm"));
    QFile::remove(nameless);
    m_params->m_nInputUnits = 1;   // мм
    // The document's formula window on the same formula, F4.
    m_doc->m_formulas.AppendFormula(QStringLiteral("Ед"), QStringLiteral("D"), QStringLiteral("10*$Denomination"));
    CICDbGrid* window = FormulaGrid();
    ASSERT_NE(window, nullptr);
    kv::CurrentRecordingService()->Clear();
    Press(window, Qt::Key_F4);
    const QStringList inWindow = Shown();
    QStringList values, shown, editorUnits, cut, pasted;
    NewStandardSet([&](CICDlgStandartFormulas* dialog) {
        CICDbGrid* grid = dialog->Grid();
        CICFormulas& formulas = dialog->Formulas();
        const int fixed = grid->GetFixedRowCount();
        const int defColumn = ColumnOf(grid, CICFormulas::fldDef);
        TypeInCell(grid, fixed, CICFormulas::fldDef, QStringLiteral("D"));
        TypeInCell(grid, fixed, CICFormulas::fldFormula, QStringLiteral("10*$Denomination"));
        // Twice: the message each time, the value not calculated.
        for (int time = 0; time < 2; ++time) {
            kv::CurrentRecordingService()->Clear();
            QApplication::setActiveWindow(dialog);
            QTest::keyClick(grid, Qt::Key_F4);
            values << formulas.GetText(0, CICFormulas::fldShowValue);
            shown << Shown();
        }
        // A table formula on the second row: its editor in the settings' units,
        // as they are at the time.
        auto* table = new CICTableVar;
        table->SetParam1Name(QStringLiteral("D"));
        table->SetDimensions(2, 1);
        formulas.GotoRecord(1);
        formulas.Edit();
        formulas.GetField(CICFormulas::fldDef)->SetAsString(QStringLiteral("T"));
        formulas.GetField(CICFormulas::fldTable)->SetAsPointer(table);
        formulas.Post();
        for (const int units : {1, 4}) {
            m_params->m_nInputUnits = units;
            m_steps->Answer<CDlgTableVarEdit>([&](CDlgTableVarEdit* editor) {
                editorUnits << QString::number(editor->m_nUnits);
                editor->QDialog::reject();   // without the editor's checks
            });
            ClickCell(grid, fixed + 1, defColumn);
            QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        }

        // Rows 3 and 4 named, cut as a block, pasted before row 1.
        for (int row = 2; row < 4; ++row) {
            formulas.GotoRecord(row);
            formulas.Edit();
            formulas.GetField(CICFormulas::fldDef)->SetAsString(QStringLiteral("Б%1").arg(row));
            formulas.Post();
        }
        formulas.FullUpdateControls();
        ClickCell(grid, fixed + 2, defColumn);
        QTest::keyClick(grid, Qt::Key_F6);
        ClickCell(grid, fixed + 3, defColumn);
        QTest::keyClick(grid, Qt::Key_F8);
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        cut = Designations(CICRowClipboard::Get());
        ClickCell(grid, fixed, defColumn);
        QTest::keyClick(grid, Qt::Key_F12);
        for (int row = 0; row < 4; ++row)
            pasted << formulas.GetText(row, CICFormulas::fldDef);

        ClickDialogButton(*dialog, QStringLiteral("Сохранить"));
    });
    // The standard variable is known, not "unknown": refused by name, as
    // in the formula window.
    const QString refused = kv::FormatStr(16989, QStringLiteral("D")) + kv::FormatStr(5108, QStringLiteral("$Denomination"));
    EXPECT_EQ(inWindow, QStringList{refused});
    EXPECT_EQ(shown, (QStringList{refused, refused}));
    EXPECT_EQ(values, (QStringList{kv::LoadStr(16978), kv::LoadStr(16978)}));   // "Нажми F4"
    EXPECT_EQ(editorUnits, (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    EXPECT_EQ(cut, (QStringList{QStringLiteral("Б2"), QStringLiteral("Б3")}));
    EXPECT_EQ(pasted, (QStringList{QStringLiteral("Б2"), QStringLiteral("Б3"), QStringLiteral("D"), QStringLiteral("T")}));
    EXPECT_TRUE(QFile::exists(nameless));

    // "Открыть" lists it after "Новый набор"; chosen, it opens; "Удалить"
    // takes it away.
    QStringList listed;
    QString opened = QStringLiteral("-");
    m_steps->Answer<CICDlgChoiseStandartFormulas>([&](CICDlgChoiseStandartFormulas* choice) {
        for (int i = 0; i < choice->List()->count(); ++i)
            listed << choice->List()->item(i)->text();
        choice->List()->setCurrentRow(int(listed.indexOf(QString())));
        QTest::keyClick(choice->List(), Qt::Key_Return);
    });
    m_steps->Answer<CICDlgStandartFormulas>([&](CICDlgStandartFormulas* dialog) {
        opened = Designations(&dialog->Formulas()).mid(0, 2).join(QLatin1Char(' '));
        kv::CurrentRecordingService()->answers << kv::AnsYes;
        // After the deletion Open runs again: its choice is cancelled.
        m_steps->Answer<CICDlgChoiseStandartFormulas>([](CICDlgChoiseStandartFormulas* choice) { choice->reject(); });
        ClickDialogButton(*dialog, QStringLiteral("Удалить"));
    });
    EXPECT_TRUE(m_app->ExecuteCommand(ID_STANDARD_FORMULAS));
    EXPECT_EQ(listed.value(0), kv::LoadStr(3181));   // "Новый набор"
    EXPECT_EQ(listed.count(QString()), 1) << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(opened, QStringLiteral("Б2 Б3"));
    EXPECT_FALSE(QFile::exists(nameless));
}

// A new table whose second parameter is a draft variable: OK is refused
// with the calculator's message inside the table-formula report, twice, and
// the row keeps its formula without a table.
TEST_F(FormulasProgramTest, DraftVariableAsSecondTableParameterIsRefused)
{
    CICDbGrid* grid = FormulaGrid();
    ASSERT_NE(grid, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    const int record = RecordOf(formulas, QStringLiteral("Шю"));
    ASSERT_GE(record, 0);
    const QString formula = formulas.GetText(record, CICFormulas::fldFormula);
    QStringList shown;
    int asked = 0;
    m_steps->Answer<CDlgNewTableVar>([&](CDlgNewTableVar* dialog) {
        ++asked;
        // Typed letter by letter, Cyrillic ones too.
        const auto type = [](QWidget* box, const QString& text) {
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        };
        type(dialog->First()->lineEdit(), QStringLiteral("Пб"));
        if (!dialog->AllowSecond()->isChecked())
            QTest::mouseClick(dialog->AllowSecond(), Qt::LeftButton);
        type(dialog->Second()->lineEdit(), QStringLiteral("$Denomination"));
        for (int time = 0; time < 2; ++time) {
            kv::CurrentRecordingService()->Clear();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
            shown << Shown();
            EXPECT_TRUE(dialog->isVisible());
        }
        dialog->reject();
    });
    ClickCell(grid, formulas.GetRecordShowNumber(record) + grid->GetFixedRowCount(), ColumnOf(grid, CICFormulas::fldDef));
    Press(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    const QString report = kv::LoadStr(3125) + QLatin1Char('\n');
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
    for (const QString& text : shown) {
        EXPECT_TRUE(text.startsWith(report)) << text.toStdString();
        EXPECT_TRUE(text.contains(kv::FormatStr(5108, QStringLiteral("$Denomination")))) << text.toStdString();
    }
    EXPECT_EQ(formulas.GetTable(record), nullptr);
    EXPECT_EQ(formulas.GetText(record, CICFormulas::fldFormula), formula);
}

// A model import of a DOS file that its reader refuses: the reader's own
// message alone, at every run; nothing else is said of the empty model.
TEST_F(FormulasProgramTest, RefusedDosModelIsReportedByItsReader)
{
    const QString models = m_tmp.filePath(QStringLiteral("dos models"));
    QDir().mkpath(models);
    m_params->m_strDosModelPath = models;
    QFile file(QDir(models).filePath(QStringLiteral("OTHER.MOD")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("KURTKA    ") + QByteArray(200, '\0'));
    file.close();
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {ID_MODEL_IMPORT, QStringLiteral("\\\\OTHER.MOD 10 Л2 т л 0")},
                                 {0, QString()}});
    for (int time = 1; time <= 2; ++time) {
        kv::CurrentRecordingService()->Clear();
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        const QStringList shown = Shown();
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown[0].contains(kv::FormatStr(2239, QStringLiteral("OTHER.MOD")))) << shown[0].toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 1);
    }
}

// F4 in the standard formula set stops on a formula that cannot be computed:
// its row is current and in view, the second time too.
TEST_F(FormulasProgramTest, StandardFormulaErrorRowIsCurrentAndShown)
{
    QList<int> current, focus;
    QList<bool> inView;
    NewStandardSet([&](CICDlgStandartFormulas* dialog) {
        CICDbGrid* grid = dialog->Grid();
        CICFormulas& formulas = dialog->Formulas();
        for (int row = 0; row < formulas.GetNumRecords(); ++row) {
            formulas.GotoRecord(row);
            formulas.Edit();
            formulas.GetField(CICFormulas::fldDef)->SetAsString(QStringLiteral("F%1").arg(row));
            formulas.GetField(CICFormulas::fldFormula)->SetAsString(row == 20 ? QStringLiteral("Nothing+1") : QStringLiteral("1"));
            formulas.Post();
        }
        formulas.FullUpdateControls();
        for (int time = 0; time < 2; ++time) {
            QApplication::setActiveWindow(dialog);
            ClickCell(grid, grid->GetFixedRowCount(), 1);
            QTest::keyClick(grid, Qt::Key_F4);
            current << formulas.GetCurRecord();
            focus << grid->GetFocusCell().row;
            QRect cell;
            inView << (grid->GetCellRect(21, 1, &cell) && cell.bottom() < grid->viewport()->height());
        }
    });
    EXPECT_EQ(current, (QList<int>{20, 20}));
    EXPECT_EQ(focus, (QList<int>{21, 21}));
    EXPECT_EQ(inView, (QList<bool>{true, true}));
}

// "Загрузить типовые формулы" twice with a set that redefines "Пт": the
// rows go in after the size signs, and the second load replaces them where
// they stand. A refresh of the window between the two leaves its row where
// the load put it, so the formulas below still find "Пт" computed.
TEST_F(FormulasProgramTest, StandardFormulasLoadedTwiceStayAboveTheirUsers)
{
    CICModelLadderon set;
    set.Clear();
    CICFormulas standard;
    standard.SetOwnLadderon(&set);
    for (const auto& [def, formula] : {std::pair{"Zz", "5"}, std::pair{"Пт", "7"}}) {
        standard.Append();
        standard.GetField(CICFormulas::fldDef)->SetAsString(QString::fromUtf8(def));
        standard.GetField(CICFormulas::fldFormula)->SetAsString(QString::fromUtf8(formula));
        standard.Post();
    }
    const QString path = QDir(CICModelLadderon::GetFolder()).filePath(QStringLiteral("Прибавки.stdfrm"));
    SaveStandardFormulas(standard, set, path);
    ASSERT_NE(FormulaGrid(), nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    for (int load = 0; load < 2; ++load) {
        m_steps->Answer<CICDlgChoiseStandartFormulas>([](CICDlgChoiseStandartFormulas* choice) {
            auto* list = choice->findChild<QListWidget*>();
            const auto found = list->findItems(QStringLiteral("Прибавки"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found[0]);
            QTest::keyClick(list, Qt::Key_Return);
        });
        kv::CurrentRecordingService()->answers = {kv::AnsYes, kv::AnsYes};
        m_app->MainFrame()->MenuCommand(32962)->trigger();
        // Only the replace questions: no formula met "Пт" uncomputed.
        EXPECT_EQ(Shown().size(), load == 0 ? 1 : 2) << Shown().join('|').toStdString();
        kv::CurrentRecordingService()->Clear();
        int first = 0;
        while (first < formulas.GetNumRecords() && formulas.GetText(first, CICFormulas::fldType) == QStringLiteral("s"))
            ++first;
        EXPECT_EQ(formulas.GetText(first, CICFormulas::fldDef), QStringLiteral("Zz")) << load;
        EXPECT_EQ(formulas.GetText(first + 1, CICFormulas::fldDef), QStringLiteral("Пт")) << load;
        EXPECT_EQ(formulas.GetText(first + 1, CICFormulas::fldValue), QStringLiteral("7.")) << load;
    }
    QFile::remove(path);
}

// A draft variable may not take a formula's name: "Переменная" and
// "Присвоить" of "Зд" at the end of the sample are refused with 5039 on
// their row, each run.
TEST_F(FormulasProgramTest, VariableNamedLikeAFormulaIsRefused)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int last = alg.GetLastNotNullRecord(alg.GetField(CICAlgorithm::colOperator));
    ASSERT_GT(last, 0);
    for (const int id : {1167, 1011}) {
        SCOPED_TRACE(id);
        alg.GotoRecord(last + 1);
        alg.Edit();
        alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        alg.SetOperand(QStringLiteral("Зд 1"));
        alg.Post();
        for (int run = 0; run < 2; ++run) {
            kv::CurrentRecordingService()->Clear();
            QApplication::setActiveWindow(m_app->MainFrame());
            QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
            const QString said = Shown().join(QLatin1Char('|'));
            EXPECT_TRUE(said.contains(kv::LoadStr(5039))) << said.toStdString();
            EXPECT_EQ(alg.GetCurrentLine(), last + 1);
        }
    }
}

} // namespace

