// The model and the formulas of the first start's sample in the
// construction program: the size comparison's trio choice, the model
// view's inscriptions and the formula window's commands, as a person
// reaches them.

#include "shelltestkit.h"

#include "draft/detalmodel.h"
#include "geometry/drawparams.h"
#include "model/model.h"
#include "platform/help.h"
#include "model/measurereport.h"
#include "model/ui/dlgaccordance.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/dlgstdformulas.h"
#include "model/tablevar.h"
#include "model/ui/dlgtablevar.h"
#include "model/ui/dlgtablevaredit.h"
#include "model/ui/dlgtrio.h"
#include "settings/ui/dlgunits.h"
#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/gridctrl.h"
#include "views/ui/modelview.h"
#include "views/ui/viewaction.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "tabulon/grid/inplaceedit.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPrintDialog>
#include <QInputDialog>
#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QUrl>

namespace {

using namespace kvtest;

class ModelProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_dialogs = std::make_unique<InstalledDialogs>(*m_app);
        m_doc = StartWithSample().isEmpty() ? nullptr : m_app->GetActiveDoc();
        ASSERT_NE(m_doc, nullptr);
        m_app->RunActive();
        // The trio choice as a first start shows it, without a fixed width.
        kv::DeleteProfileSection(QStringLiteral("DlgChoiseTrio"));
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        m_dialogs.reset();
        ShellTest::TearDown();
    }

    // The model of sizes 84 up to the given index, height 164 and fullness
    // 2 (a quick build), shown by "Показать модель": its window's frame.
    CChildFrame* ShowQuickModel(int maxSize)
    {
        CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
        using I = CICModelLadderon::Index;
        for (const auto& [index, value] : {std::pair{I::minSize, 0}, {I::maxSize, maxSize}, {I::minHeight, 2},
                                           {I::maxHeight, 2}, {I::minFullness, 1}, {I::maxFullness, 1}})
            set.SetIndex(index, value);
        m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->accept(); });
        if (!m_app->OnCommand(32814))
            return nullptr;
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Model)
                return frame;
        return nullptr;
    }

    // A file choice answered with its first entry, the new file, and the
    // name asked next in the one-value dialog with its caption.
    template <class Choice>
    void AnswerNewFile(const QString& name, unsigned caption)
    {
        m_steps->Answer<Choice>([](Choice* choice) {
            choice->List()->setCurrentRow(0);
            QTest::keyClick(choice->List(), Qt::Key_Return);
        });
        m_steps->Answer<CICDlgStrValue>([name, caption](CICDlgStrValue* ask) {
            EXPECT_EQ(ask->windowTitle(), kv::LoadStr(caption));
            ask->Edit()->selectAll();
            QTest::keyClicks(ask->Edit(), name);
            QTest::keyClick(ask->Edit(), Qt::Key_Return);
        });
    }
    // Окно → Окно формул, shown; null when it did not open.
    CICFormulaView* OpenFormulaWindow()
    {
        if (!m_app->OnCommand(32791))
            return nullptr;
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Formulas)
                return frame->FormulaView();
        return nullptr;
    }

    CVuredaruzazDoc* m_doc = nullptr;
    std::unique_ptr<InstalledDialogs> m_dialogs;
    std::unique_ptr<ModalSteps> m_steps;
};

// A left click on a cell of a grid.
void ClickCell(CGridCtrl* grid, int row, int column)
{
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The grid column titled "Формула", -1 when there is none.
int FormulaColumn(CGridCtrl* grid)
{
    for (int c = grid->GetFixedColumnCount(); c < grid->GetColumnCount(); ++c)
        if (grid->GetItemText(0, c) == QStringLiteral("Формула"))
            return c;
    return -1;
}

// The files the desktop was asked to open.
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void open(const QUrl& url) { paths.append(url.toLocalFile()); }
};

// The entry of a menu of the main window's menu bar; null when it has none.
QAction* MenuEntry(CMainFrame* frame, const QString& menu, const QString& entry)
{
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() != nullptr && top->text().remove(QLatin1Char('&')) == menu)
            for (QAction* action : top->menu()->actions())
                if (action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == entry)
                    return action;
    return nullptr;
}

// The headers of the trio choice are shown whole: every column is as wide
// as its size, column 0 as its heights, and all of them fit the grid.
void ExpectWholeLabels(CICDlgChoiseTrio* dialog)
{
    CGridCtrl* grid = dialog->Grid();
    for (int column = 0; column < grid->GetColumnCount(); ++column)
        EXPECT_GE(grid->GetColumnWidth(column), grid->GetCellExtent(0, column).width())
            << grid->GetItemText(0, column).toStdString();
    for (int row = 1; row < grid->GetRowCount(); ++row)
        EXPECT_GE(grid->GetColumnWidth(0), grid->GetCellExtent(row, 0).width()) << grid->GetItemText(row, 0).toStdString();
    EXPECT_LE(grid->GetVirtualWidth(), grid->viewport()->width());
}

// The size comparison's trio choice shows its sizes and heights whole and,
// after the model was built again, offers the trios chosen last.
TEST_F(ModelProgramTest, SizeComparisonChoiceIsReadableAndKeepsTheLastChoice)
{
    CChildFrame* tabs = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    ASSERT_NE(tabs, nullptr);
    QList<uint32_t> first, second;
    m_steps->Answer<CICDlgChoiseTrio>([&](CICDlgChoiseTrio* dialog) {
        ExpectWholeLabels(dialog);
        // A click marks a cell green, a second one blue.
        for (const auto& [row, column] : {std::pair{1, 1}, {1, 2}, {1, 2}}) {
            ClickCell(dialog->Grid(), row, column);
        }
        first = {dialog->State().GetCellColour(1, 1), dialog->State().GetCellColour(1, 2)};
        dialog->accept();
    });
    m_steps->Answer<CICDlgDraftArray>([](CICDlgDraftArray*) {});   // the comparison's pictures
    m_app->ExecuteCommand(33000);
    ASSERT_EQ(first, (QList<uint32_t>{0x00FF00, 0xFF0000}));
    // A changed algorithm: the comparison builds the model again.
    CICAlgorithm& alg = m_doc->m_algorithm;
    alg.GotoRecord(alg.GetNumRecords() - 1);
    alg.Edit();
    alg.SetOperand(QStringLiteral("x"));
    alg.Post();
    m_steps->Answer<CICDlgChoiseTrio>([&](CICDlgChoiseTrio* dialog) {
        second = {dialog->State().GetCellColour(1, 1), dialog->State().GetCellColour(1, 2)};
    });
    m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    m_app->ExecuteCommand(33000);
    EXPECT_EQ(second, first);
}

// The model view inscribes its pieces by the template of its drawing
// layer's parameters, and a template changed in the settings shows at once.
TEST_F(ModelProgramTest, ModelViewInscriptionsFollowTheSettingsTemplate)
{
    CChildFrame* frame = ShowQuickModel(4);   // sizes 84 to 100
    ASSERT_NE(frame, nullptr);
    CICModelView* view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    const CICModelTrio* trio = m_doc->m_model.FindTrio(m_doc->m_model.GetBaseTrio());
    ASSERT_NE(trio, nullptr);
    auto* piece = dynamic_cast<CICDetalModel*>(trio->FindDetal(view->GetCurrentName()));
    ASSERT_NE(piece, nullptr);
    CICDrawParams* params = view->GetScreenDrawParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(piece->m_strText,
              m_doc->m_model.ExpandPieceText(piece, &trio->m_TrioDef, params->m_pieceAnnotation.m_strTemplate));
    EXPECT_TRUE(piece->m_strText.startsWith(piece->GetName())) << piece->m_strText.toStdString();

    params->m_pieceAnnotation.m_strTemplate = QStringLiteral("%DETAL% / %PARM1%");
    m_app->UpdateAllDocumentViews();   // what the settings sheet's OK does
    EXPECT_EQ(piece->m_strText, piece->GetName() + QStringLiteral(" / ") + trio->m_TrioDef.GetValue(0));
}

// The model window's title names the trio its size-sign set is at, beside
// the file's name: "Юбка.cnstr (88:164:2) Модель".
TEST_F(ModelProgramTest, ModelWindowTitleNamesTheTrio)
{
    CChildFrame* model = ShowQuickModel(2);
    ASSERT_NE(model, nullptr);
    CICModelTrioDef base;
    m_doc->m_model.GetMainLadderon().GetBaseTrioValues(base);
    const QString trio = base.GetValue(0) + QLatin1Char(':') + base.GetValue(1) + QLatin1Char(':') + base.GetValue(2);
    EXPECT_EQ(trio, QStringLiteral("88:164:2"));
    EXPECT_EQ(model->windowTitle(),
              QFileInfo(m_doc->GetPathName()).fileName() + QStringLiteral(" (") + trio + QStringLiteral(") Модель"));
}

// "Пояснение" of the formula window: Ctrl+Т on the grid opens the file its
// formula names in the explanations folder of the settings (changed after
// the start) with the desktop's program; the Формулы menu's entry, on a
// formula without a file, asks for one there and names it in the formula.
TEST_F(ModelProgramTest, ExplanationOpensTheFormulasFileOrNamesAChosenOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"talia.txt", "bedro.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OpenedFiles opened;
    // Only the formula window has it.
    QAction* entry = MenuEntry(m_app->MainFrame(), QStringLiteral("Формулы"), QStringLiteral("Пояснение"));
    ASSERT_NE(entry, nullptr);
    for (CChildFrame* frame : m_app->Frames()) {
        m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
        m_app->MainFrame()->UpdateCommandStates();
        EXPECT_FALSE(entry->isEnabled()) << frame->GetKind();
    }
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    m_params->m_strAddInfoPath = folder.path();
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 2, 2);
    CICFormulas& formulas = m_doc->m_formulas;
    const int record = formulas.GetCurRecord();
    ASSERT_GE(record, 0);
    const QString explanation = formulas.GetText(record, CICFormulas::fldName);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldName)->SetAsString(explanation + QStringLiteral(" [talia.txt]"));
    formulas.Post();

    QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(0x0422), QStringLiteral("т"), Qt::ControlModifier);   // Ctrl+Т
    EXPECT_EQ(opened.paths, QStringList{folder.filePath(QStringLiteral("talia.txt"))});

    formulas.Edit();
    formulas.GetField(CICFormulas::fldName)->SetAsString(explanation);
    formulas.Post();
    m_app->MainFrame()->UpdateCommandStates();
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->text().section(QLatin1Char('\t'), 1), QStringLiteral("Ctrl^Т"));
    QString started;
    m_steps->Answer<QFileDialog>([&](QFileDialog* dialog) {
        started = dialog->directory().path();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("bedro.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    entry->trigger();
    EXPECT_EQ(started, folder.path());
    EXPECT_EQ(formulas.GetText(record, CICFormulas::fldName), explanation + QStringLiteral(" [bedro.txt]"));
    EXPECT_EQ(opened.paths.size(), 1);
}

// The table formula of a row opens from Ctrl+Enter and from the grid's
// context menu, as does the explanation.
TEST_F(ModelProgramTest, TableFormulaAndExplanationOpenFromKeyAndContextMenu)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(2, 2, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    int asked = 0;
    m_steps->Answer<CDlgNewTableVar>([&](CDlgNewTableVar*) { ++asked; });
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);

    m_steps->Menu(QStringLiteral("Табличная формула\tCtrl^Enter"));
    m_steps->Answer<CDlgNewTableVar>([&](CDlgNewTableVar*) { ++asked; });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &menu);
    EXPECT_EQ(asked, 2);

    bool enabled = false;
    m_steps->Menu(QStringLiteral("Пояснение\tCtrl^Т"), &enabled);
    m_steps->Answer<QFileDialog>([](QFileDialog*) {});
    QApplication::sendEvent(grid->viewport(), &menu);
    EXPECT_TRUE(enabled);
}

// Формулы → Табель мер: the sheet opens on its last row, F4 recalculates
// what was just typed into a formula and F1 opens the sheet's page.
TEST_F(ModelProgramTest, MeasureSheetRecalculatesOnF4AndHasItsOwnHelp)
{
    AppHelp::Install(*m_app);
    auto* help = new kv::RecordingHelpService;
    std::unique_ptr<kv::HelpService> previous = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(help));
    CICMeasureReportWithRealValues* table = m_doc->m_model.GetDocument(0);
    ASSERT_NE(table, nullptr);
    const int last = table->GetNumRecords() - 1;
    int current = -1;
    double value = 0;
    m_steps->Answer<CDlgMeasureReport>([&](CDlgMeasureReport* sheet) {
        current = table->GetCurRecord();
        CICDbGrid* grid = sheet->Grid();
        const int column = FormulaColumn(grid);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + last, column, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Typing starts the cell's editor; the old formula is replaced.
        QTest::keyClick(grid, Qt::Key_2);
        QWidget* typing = QApplication::focusWidget();
        ASSERT_NE(typing, nullptr);
        QTest::keyClick(typing, Qt::Key_Home);
        QTest::keyClick(typing, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(typing, QStringLiteral("20+3"));
        QTest::keyClick(typing, Qt::Key_F4);
        value = table->GetField(CICMeasureReport::fldValue)->GetAsDouble(table->GetRecordPtr(last));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32957));
    EXPECT_EQ(current, last);
    EXPECT_EQ(table->GetText(last, CICMeasureReport::fldFormula), QStringLiteral("20+3"));
    EXPECT_EQ(value, 23.0);
    EXPECT_EQ(help->topics, QList<unsigned>{CDlgMeasureReport::kHelpContext});
    kv::InstallHelpService(std::move(previous));
}

// Формулы → Параметры размножения: a value typed into a combo is chosen at
// once, and a base typed beyond the maximum pulls the maximum along; what
// is typed on the way to a value chooses nothing.
TEST_F(ModelProgramTest, GradingParametersTakeTypedValuesAtOnce)
{
    QString max, min;
    m_steps->Answer<CDlgStandart>([&](CDlgStandart* dialog) {
        auto type = [](QComboBox* combo, const QString& text) {
            QLineEdit* edit = combo->lineEdit();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        type(dialog->Combo(2), QStringLiteral("92"));   // the maximum size
        type(dialog->Combo(0), QStringLiteral("112"));  // the base size
        max = dialog->Combo(2)->currentText();
        type(dialog->Combo(1), QStringLiteral("104"));  // the minimum size
        type(dialog->Combo(0), QStringLiteral("108"));
        min = dialog->Combo(1)->currentText();
        dialog->reject();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32812));
    EXPECT_EQ(max, QStringLiteral("112"));
    EXPECT_EQ(min, QStringLiteral("104"));   // not pulled down on the way to 108
}

// Сервис → Типовые формулы, a new set: its 23 rows are shown whole, and
// every column at least as wide as its caption; a formula typed into it is
// evaluated by F4, Ctrl+I inserts a row and Ctrl+Enter starts a table
// formula.
TEST_F(ModelProgramTest, NewStandardFormulaSetShowsAndEditsItsRows)
{
    AnswerNewFile<CICDlgChoiseStandartFormulas>(QStringLiteral("skirts"), 3180);
    int rows = 0, records = 0, tables = 0;
    QString value, unitsShown;
    std::vector<std::pair<int, int>> heights, widths;
    m_steps->Answer<CICDlgStandartFormulas>([&](CICDlgStandartFormulas* dialog) {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        CICDbGrid* grid = dialog->Grid();
        rows = grid->GetRowCount() - grid->GetFixedRowCount();
        const int line = grid->fontMetrics().height();
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            heights.emplace_back(grid->GetRowHeight(row), line);
        for (int column = grid->GetFixedColumnCount(); column < grid->GetColumnCount(); ++column)
            widths.emplace_back(grid->GetColumnWidth(column),
                                grid->fontMetrics().horizontalAdvance(grid->GetItemText(0, column)));
        // The formula of the first row.
        CICFormulas& formulas = dialog->Formulas();
        const int column = FormulaColumn(grid);
        ClickCell(grid, grid->GetFixedRowCount(), column);
        QTest::keyClick(grid, Qt::Key_2);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("+3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        value = formulas.GetText(0, CICFormulas::fldShowValue);
        QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
        records = formulas.GetNumRecords();
        m_steps->Answer<CDlgNewTableVar>([&](CDlgNewTableVar*) { ++tables; });
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        // "Единицы измерения": the units dialog; centimetres.
        m_steps->Answer<CICDlgUnits>([](CICDlgUnits* units) {
            QTest::mouseClick(units->Group()->button(2), Qt::LeftButton);
            units->accept();
        });
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Единицы измерения"))
                QTest::mouseClick(button, Qt::LeftButton);
        unitsShown = dialog->UnitsEdit()->text();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32961));
    EXPECT_EQ(rows, 23);
    EXPECT_EQ(value, QStringLiteral("5."));
    EXPECT_EQ(records, 24);
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(unitsShown, QStringLiteral("см"));
    for (const auto& [height, line] : heights)
        EXPECT_GE(height, line);
    for (const auto& [width, text] : widths)
        EXPECT_GE(width, text);
}

// Сервис → Таблицы соответствий, a new table: Ctrl+I inserts a row into
// the table whose grid has the focus, Ctrl+Y deletes one.
TEST_F(ModelProgramTest, CorrespondenceTablesInsertAndDeleteRowsByKey)
{
    AnswerNewFile<CICDlgChoiseAccordance>(QStringLiteral("T1"), 3179);
    int heights = 0, inserted = 0, deleted = 0, sizes = 0;
    m_steps->Answer<CICDlgAccordance>([&](CICDlgAccordance* dialog) {
        CICDataSet* table = dialog->Accordance().GetTable(1);
        heights = table->GetNumRecords();
        CICDbGrid* grid = nullptr;
        for (CICDbGrid* g : dialog->findChildren<CICDbGrid*>())
            if (g->GetDataSet() == table)
                grid = g;
        ASSERT_NE(grid, nullptr);
        ClickCell(grid, 2, 1);
        QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
        inserted = table->GetNumRecords();
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        deleted = table->GetNumRecords();
        sizes = dialog->Accordance().GetTable(0)->GetNumRecords();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32960));
    EXPECT_EQ(heights, 23);
    EXPECT_EQ(inserted, 24);
    EXPECT_EQ(deleted, 22);
    EXPECT_EQ(sizes, 23);
}

// Escape closes the correspondence tables also when a table has the focus.
TEST_F(ModelProgramTest, CorrespondenceTablesCloseWithEscapeFromATable)
{
    AnswerNewFile<CICDlgChoiseAccordance>(QStringLiteral("T1"), 3179);
    bool closed = false;
    m_steps->Answer<CICDlgAccordance>([&closed](CICDlgAccordance* dialog) {
        auto* grid = dialog->findChild<CICDbGrid*>();
        ASSERT_NE(grid, nullptr);
        ClickCell(grid, 2, 1);
        QTest::keyClick(grid, Qt::Key_Escape);
        closed = !dialog->isVisible();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32960));
    EXPECT_TRUE(closed);
}

// The formula window names the focused row in the status bar ("СТРОКА"
// and its grid row, the word alone once the grid loses the focus) and,
// opened again, puts the focus back on that row.
TEST_F(ModelProgramTest, FormulaWindowShowsAndKeepsItsRow)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 5, 2);
    CICStatusPanes* panes = m_app->MainFrame()->StatusPanes();
    EXPECT_EQ(panes->GetPaneText(2), QStringLiteral("СТРОКА 5"));
    const int record = m_doc->m_formulas.GetCurRecord();
    m_app->MainFrame()->OutputBar()->Input()->setFocus();
    EXPECT_EQ(panes->GetPaneText(2), QStringLiteral("СТРОКА"));

    for (CChildFrame* frame : m_app->Frames())
        if (frame->GetKind() == CChildFrame::Formulas)
            frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_doc->m_formulas.GotoRecord(0);
    view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_doc->m_formulas.GetCurRecord(), record);
    EXPECT_EQ(view->GetGrid()->GetFocusCell().row, 5);
}

// The table editor of a table formula: its menu "Операции с таблицей"
// inserts a column before the focused one and deletes the focused column;
// "Печать" prints the table.
TEST_F(ModelProgramTest, TableEditorMenuInsertsAndDeletesColumnsAndPrints)
{
    CICFormulas& formulas = m_doc->m_formulas;
    int row = -1;
    for (int r = 0; r < formulas.GetNumRecords(); ++r)
        if (formulas.GetText(r, CICFormulas::fldDef) == QStringLiteral("Шю"))
            row = r;
    ASSERT_GE(row, 0);
    auto* table = new CICTableVar;
    table->SetParam1Name(QStringLiteral("Пб"));
    table->SetDimensions(3, 1);
    for (int i = 0; i < 3; ++i) {
        table->SetRowHeader(i, QString::number(i + 1));
        table->SetCell(i, 0, QString::number(10 * (i + 1)));
    }
    formulas.GotoRecord(row);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldTable)->SetAsPointer(table);
    formulas.Post();
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    formulas.GotoRecord(row);
    int columns = 0, inserted = 0, deleted = 0, printed = 0;
    bool insertEnabled = false, deleteEnabled = false;
    m_steps->Answer<CDlgTableVarEdit>([&](CDlgTableVarEdit* editor) {
        CGridCtrl* grid = editor->Grid();
        columns = grid->GetColumnCount();
        ClickCell(grid, 1, 2);
        QMenuBar* bar = editor->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->actions().isEmpty());
        // The menu bar's menu opens and its entry is chosen; the menu is
        // gone once the step has run.
        const auto openMenu = [bar] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions().front()).center());
            for (int i = 0; i < 200 && (i < 3 || QApplication::activePopupWidget() != nullptr); ++i)
                QTest::qWait(10);
        };
        m_steps->Menu(QStringLiteral("Вставить столбец"), &insertEnabled);
        openMenu();
        inserted = grid->GetColumnCount();
        m_steps->Menu(QStringLiteral("Удалить столбец"), &deleteEnabled);
        openMenu();
        deleted = grid->GetColumnCount();
        m_steps->Answer<QPrintDialog>([&](QPrintDialog*) { ++printed; });
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Печать"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTest::keyClick(view->GetGrid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(columns, 4);
    EXPECT_TRUE(insertEnabled);
    EXPECT_EQ(inserted, 5);
    EXPECT_TRUE(deleteEnabled);
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(printed, 1);
}

// Ctrl+Space while a formula is typed in the formula window opens the
// variable list on the word before the caret; the chosen name replaces
// that word, the row is written and the cell stays in editing with the
// caret after the name.
TEST_F(ModelProgramTest, CtrlSpaceInAFormulaTypesTheChosenName)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    CICDbGrid* grid = view->GetGrid();
    const int column = FormulaColumn(grid);
    ClickCell(grid, 3, column);
    const int record = formulas.GetCurRecord();
    const QString before = formulas.GetText(record, CICFormulas::fldFormula);
    QTest::keyClick(grid, Qt::Key_Return);
    auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    for (const QChar c : QStringLiteral("+Д"))
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QString searched, chosen;
    m_steps->Answer<CDlgAllVars>([&](CDlgAllVars* list) {
        searched = list->LocateEdit()->text();
        QTest::keyClick(list->Grid(), Qt::Key_Return);
        chosen = list->GetSelectedName();
    });
    QTest::keyPress(editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::simulateEvent(editor, false, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), false);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyRelease(focus != nullptr ? focus : grid, Qt::Key_Control);
    EXPECT_EQ(searched, QStringLiteral("Д"));
    ASSERT_TRUE(chosen.startsWith(QStringLiteral("Д"))) << chosen.toStdString();
    const QString written = before + QStringLiteral("+") + chosen;
    EXPECT_EQ(formulas.GetText(record, CICFormulas::fldFormula), written);
    auto* again = qobject_cast<CInPlaceEdit*>(grid->GetInPlaceControl());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->textCursor().position(), written.size());
}

// A table formula by size alone: the header rules show the first
// parameter's name, value and bounds, its bounds as choices of the size
// list in the places of the minimum and maximum, and nothing of steps,
// widths or a second parameter; cancelling them ends the new table.
TEST_F(ModelProgramTest, HeaderRulesOfASizeTableShowOnlyItsBounds)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 3, 2);
    m_steps->Answer<CDlgNewTableVar>([](CDlgNewTableVar* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Только \"Размер\""))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QStringList shown;
    int fromTop = -1, minimumTop = -2;
    m_steps->Answer<CDlgTableGenerate>([&](CDlgTableGenerate* rules) {
        for (QLabel* label : rules->findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->text().endsWith(QLatin1Char(':')))
                continue;
            shown << label->text();
            if (label->text() == QStringLiteral("Минимальное значение:"))
                minimumTop = label->geometry().center().y();
        }
        fromTop = rules->From(0)->geometry().center().y();
        EXPECT_TRUE(rules->From(0)->isVisible());
        EXPECT_TRUE(rules->To(0)->isVisible());
    });
    // Cancelled rules leave the new table: the editor closes at once and the
    // row loses its table and its formula.
    const int record = m_doc->m_formulas.GetCurRecord();
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_doc->m_formulas.GetTable(record), nullptr);
    EXPECT_TRUE(m_doc->m_formulas.GetText(record, CICFormulas::fldFormula).isEmpty());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Максимальное значение:"), QStringLiteral("Минимальное значение:"),
                                  QStringLiteral("Первый параметр таблицы:"), QStringLiteral("Текущее значение:")}));
    EXPECT_NEAR(fromTop, minimumTop, 4);
}

#include "modelview_program_test.moc"

} // namespace
