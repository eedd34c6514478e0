// The measurement dialogs on the screen: the sheet's buttons by the
// machine setting, Ctrl choosing from the variable list, real values of a
// new trio column, the show parameters, the size comparison cells; the
// help pages of the model's dialogs.

#include "model/measuredialogrules.h"
#include "model/measurereport.h"
#include "model/model.h"
#include "model/tests/modeltestsupport.h"
#include "model/tests/ui/gridcelltyping.h"
#include "model/ui/dlgaltladderon.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgtablevaredit.h"
#include "model/ui/dlgtrio.h"
#include "platform/ui/helpwindow.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "settings/registry.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTest>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kKey = QStringLiteral("Software\\Kroveta\\325\\Devirevorav");

// Gives each test a measurement table with two rows, record 0 for "Длина" and record 1 for
// "Ширина". The dialogs get a plain pointer to it, so what they change can be read from m_table
// directly.
class MeasureDialogTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        m_table.RecreateData(0);
        m_table.AppendRow(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("Д"));
        m_table.AppendRow(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("Ш"));
    }
    CICMeasureReportWithRealValues m_table;
};

// F1 in each dialog asks for its own page.
TEST(ModelDialogHelp, EachDialogHasItsContext)
{
    CDlgMeasureReports documents;
    CDlgMeasureReport sheet;
    CICDlgMeasureRealValuesDefinitions real;
    CICDlgGridMeasureReportRealValues values;
    CDlgLoadUser clients;
    CICDlgChangeTrioDef trio;
    CICDlgAltModelLadderon alternative;
    CDlgTableVarEdit table;
    // The mixed notation hides a shared page: 0x200D7 is 131287, so the trio dialog and both
    // real-value dialogs open the same help.
    const std::pair<const QWidget*, unsigned> cases[] = {
        {&documents, 98385}, {&sheet, 10005}, {&real, 131287},      {&values, 131287},
        {&clients, 10011},   {&trio, 0x200D7}, {&alternative, 0x200C4}, {&table, 10007},
    };
    for (const auto& [dialog, context] : cases)
        EXPECT_EQ(kv::HelpContextOf(dialog), context) << dialog->metaObject()->className();
}

TEST_F(MeasureDialogTest, RealValueButtonOnlyWithTheSetting)
{
    CRegistry machine(kv::RegHive::LocalMachine);
    // An earlier run may have left the value behind, so it is removed before the sheet without the
    // button is tested.
    machine.Delete(kKey, QStringLiteral("EnableRealValues"));
    {
        CDlgMeasureReport sheet;
        sheet.m_pTable = &m_table;
        // The buttons are made here according to the setting, so the setting must be written first
        // and each state needs a sheet of its own.
        sheet.SetUpGrid();
        EXPECT_EQ(sheet.Button(IDC_SHEET_REAL_VALUES), nullptr);
        EXPECT_EQ(sheet.Button(IDC_SHEET_ADD_NEW), nullptr);
        ASSERT_NE(sheet.Button(IDC_SHEET_FROM_LIST), nullptr);
        EXPECT_EQ(sheet.Button(IDC_SHEET_FROM_LIST)->text(), QStringLiteral("Добавить из списка"));
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Табель мер"));
    }
    ASSERT_TRUE(machine.WriteDword(kKey, QStringLiteral("EnableRealValues"), 1));
    CDlgMeasureReport sheet;
    sheet.m_pTable = &m_table;
    // The button for a new row depends on this member, not on the machine setting; the first sheet
    // left it alone and had no such button.
    sheet.m_bOfferAddNew = 1;
    sheet.SetUpGrid();
    ASSERT_NE(sheet.Button(IDC_SHEET_REAL_VALUES), nullptr);
    EXPECT_EQ(sheet.Button(IDC_SHEET_REAL_VALUES)->text(), QStringLiteral("Реальные значения"));
    EXPECT_LT(sheet.Button(IDC_SHEET_REAL_VALUES)->x(), sheet.Button(IDC_SHEET_FROM_LIST)->x());
    sheet.OnAddNew();
    // The sheet only reports the wish in this flag, which can be read after the call.
    EXPECT_EQ(sheet.m_bAddNew, 1);
    // Takes the setting back, so that later tests do not find the extra button.
    machine.Delete(kKey, QStringLiteral("EnableRealValues"));
}

TEST_F(MeasureDialogTest, CtrlOverwritesTheCurrentRowAndClosingDropsEmptyRows)
{
    {
        CDlgMeasureReport sheet;
        sheet.m_pTable = &m_table;
        bool ctrlAtOk = true;
        // Takes the place of the variable list: it returns a chosen variable and says whether Ctrl
        // was held. The flag is captured by reference, so the test can switch it between two
        // calls.
        sheet.m_chooseVariable = [&ctrlAtOk](QString& name, QString& def, QString&, bool& ctrl) {
            name = QStringLiteral("Рост");
            def = QStringLiteral("Р");
            ctrl = ctrlAtOk;
            return true;
        };
        sheet.SetUpGrid();
        // Ctrl replaces the current row, so the test makes record 0 current first. The count then
        // stays 2, while the second call without Ctrl adds a third row.
        m_table.GotoRecord(0);
        sheet.OnAddFromList();
        EXPECT_EQ(m_table.GetNumRecords(), 2);
        EXPECT_EQ(m_table.GetText(0, CICMeasureReport::fldName), QStringLiteral("Рост"));
        ctrlAtOk = false;
        sheet.OnAddFromList();
        EXPECT_EQ(m_table.GetNumRecords(), 3);
        // The empty row makes four; it has to be gone when the sheet is destroyed at the end of
        // this block.
        m_table.AppendRow(QString(), QString(), QString());
    }
    EXPECT_EQ(m_table.GetNumRecords(), 3);
}

// A push button of a dialog by its text (without "&").
QPushButton* MeasureTestButton(QWidget* dialog, const QString& text)
{
    // text() returns a copy, so removing the "&" does not touch the button itself. If two buttons
    // had the same text, the first one found would be used.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The grid dialog's own OK or Cancel.
void MeasureTestClose(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

TEST_F(MeasureDialogTest, CancelledValuesOfANewTrioColumnStayZero)
{
    bool modified = false;
    CICDlgMeasureRealValuesDefinitions dialog;
    dialog.m_pTable = &m_table;
    // Records whether the dialog reports a change, so that a cancelled step can be told from an
    // accepted one.
    dialog.m_setModified = [&modified] { modified = true; };
    dialog.show();
    // Typed keys go to the focused widget of the active window, so the test waits until the dialog
    // has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // "Добавить": the trio typed into its combos, then its values cancelled.
    int trios = 0, grids = 0;
    // The answer must be prepared before the click, because the click opens a modal dialog and
    // does not return until that is closed.
    AnswerNextDialog<CICDlgChangeTrioDef>(
        [&grids](CICDlgChangeTrioDef& ask) {
            const char* values[] = {"92", "170", "2"};
            for (int i = 0; i < 3; ++i) {
                // The combo may already show a value; selecting it makes the typed text replace
                // it.
                ask.Combo(i)->lineEdit()->selectAll();
                QTest::keyClicks(ask.Combo(i)->lineEdit(), QString::fromUtf8(values[i]));
            }
            // The grid opens while OK of the trio dialog is being handled, so its answer has to be
            // ready before that OK is clicked.
            AnswerNextDialog<CICDlgGridMeasureReportRealValues>(
                [](CICDlgGridMeasureReportRealValues& grid) { MeasureTestClose(grid, QDialogButtonBox::Cancel); },
                &grids);
            QTest::mouseClick(MeasureTestButton(&ask, QStringLiteral("OK")), Qt::LeftButton);
        },
        &trios);
    QTest::mouseClick(MeasureTestButton(&dialog, QStringLiteral("Добавить")), Qt::LeftButton);
    EXPECT_EQ(trios, 1);
    EXPECT_EQ(grids, 1);
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("92  170  2"));
    ASSERT_EQ(m_table.GetTrioColumnCount(), 1);
    // The -1 cannot come from the table, so a 0 afterwards shows that GetRealValue really wrote a
    // value for record 1.
    double value = -1;
    ASSERT_EQ(m_table.GetRealValue(m_table.m_arTrios[0], &value, 1), 1);
    EXPECT_DOUBLE_EQ(value, 0.0);
    // The trio column was added, but with its values cancelled the document does not count as
    // changed.
    EXPECT_FALSE(modified);
    // Values typed into the grid of "Изменить" go back into the column.
    dialog.List()->setCurrentRow(0);
    AnswerNextDialog<CICDlgGridMeasureReportRealValues>(
        [](CICDlgGridMeasureReportRealValues& grid) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
            // Grid row 0 is the heading, so row 2 is record 1, the one read back with GetRealValue
            // below.
            kvtest::TypeIntoGridCell(grid.Grid(), 2, CICDataSetForMeasureRealValues::colMeasureValue,
                                QStringLiteral("42.5"));
            MeasureTestClose(grid, QDialogButtonBox::Ok);
        },
        &grids);
    QTest::mouseClick(MeasureTestButton(&dialog, QStringLiteral("Изменить")), Qt::LeftButton);
    // The counter runs on from the first grid, so 2 means that exactly one more was opened.
    EXPECT_EQ(grids, 2);
    ASSERT_EQ(m_table.GetRealValue(m_table.m_arTrios[0], &value, 1), 1);
    EXPECT_DOUBLE_EQ(value, 42.5);
    EXPECT_TRUE(modified);
    // The line chosen for "Изменить" is still selected, so the column goes at once.
    QTest::mouseClick(MeasureTestButton(&dialog, QStringLiteral("Удалить")), Qt::LeftButton);
    EXPECT_EQ(m_table.GetTrioColumnCount(), 0);
    EXPECT_EQ(Shown().size(), 0);   // no question asked
    EXPECT_EQ(dialog.List()->count(), 0);
    // Again with the list empty: nothing to remove, nothing asked.
    QTest::mouseClick(MeasureTestButton(&dialog, QStringLiteral("Удалить")), Qt::LeftButton);
    EXPECT_EQ(m_table.GetTrioColumnCount(), 0);
    EXPECT_EQ(Shown().size(), 0);
}

// The focus makes the first line current but leaves it unselected:
// "Удалить" removes only a column the user chose.
TEST_F(MeasureDialogTest, RealValueColumnIsRemovedOnlyWhenSelected)
{
    m_table.AddTrioColumn(CICModelTrioDef(QStringLiteral("88"), QStringLiteral("164"), QStringLiteral("1")));
    m_table.AddTrioColumn(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    CICDlgMeasureRealValuesDefinitions dialog;
    dialog.m_pTable = &m_table;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), dialog.List());
    // The list has the focus but no selected line, so this click must remove nothing.
    QTest::mouseClick(MeasureTestButton(&dialog, QStringLiteral("Удалить")), Qt::LeftButton);
    ASSERT_EQ(m_table.GetTrioColumnCount(), 2);
    QListWidget* list = dialog.List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(MeasureTestButton(&dialog, QStringLiteral("Удалить")), Qt::LeftButton);
    ASSERT_EQ(m_table.GetTrioColumnCount(), 1);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("88  164  1"));
}

// The real-value grid of a document with a row added after its trio
// column: as tall as the screen, so that the cell typed into stays in
// sight; Enter ends a value typed, not the grid, which OK ends; the added
// row shows no value until one is typed, and keeps it.
TEST_F(MeasureDialogTest, TallGridWhereEnterEndsOnlyTheValue)
{
    // The column is added before the row, so record 2 has no value in it yet.
    m_table.AddTrioColumn(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    m_table.AppendRow(QStringLiteral("Рост"), QStringLiteral("Р"), QStringLiteral("Р"));
    // The first pass finds the new cell blank and stores 55; the second opens a fresh grid on the
    // same table and must find the stored value, shown as "55.".
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        CICDlgGridMeasureReportRealValues grid;
        grid.LoadColumn(m_table, 0);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        ASSERT_NE(grid.screen(), nullptr);
        // A tenth of the usable height is left free: on a screen with 1000 usable pixels, 900 are
        // enough.
        EXPECT_GE(grid.height(), grid.screen()->availableGeometry().height() * 9 / 10);
        const int value = CICDataSetForMeasureRealValues::colMeasureValue;
        // Skips the heading rows and two records, which leads to record 2, the added "Рост".
        const int row = grid.Grid()->GetFixedRowCount() + 2;
        EXPECT_EQ(grid.Grid()->GetItemText(row, kvtest::GridColumnOfField(grid.Grid(), value)),
                  time == 0 ? QString() : QStringLiteral("55."));
        kvtest::TypeIntoGridCell(grid.Grid(), row, value, QStringLiteral("55"));
        EXPECT_TRUE(grid.isVisible());
        // Enter again, on the grid: the dialog stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(grid.isVisible());
        // The second Enter may have opened the cell's editor again; Escape closes it, so that OK
        // is clicked on a grid that is not being edited.
        if (QWidget* editor = grid.Grid()->GetInPlaceControl())
            QTest::keyClick(editor, Qt::Key_Escape);
        MeasureTestClose(grid, QDialogButtonBox::Ok);
        EXPECT_FALSE(grid.isVisible());
        EXPECT_EQ(grid.result(), int(QDialog::Accepted));
        // LoadColumn and StoreColumn belong together: the value typed into the grid is written
        // back to the table by this call, after OK.
        grid.StoreColumn(m_table, 0);
        double real = 0.0;
        ASSERT_EQ(m_table.GetRealValue(m_table.m_arTrios[0], &real, 2), 1);
        EXPECT_DOUBLE_EQ(real, 55.0);
    }
}

TEST(ShowParamsDialog, FirstOpeningChecksOnlyCalculatedValues)
{
    // The boxes remember their last state in this profile section, so it is deleted to get the
    // state of a first opening.
    kv::DeleteProfileSection(QStringLiteral("DlgParamsShowDocument"));
    CICDlgParamsShowDocument dialog;
    EXPECT_FALSE(dialog.Box(0)->isChecked());
    EXPECT_TRUE(dialog.Box(1)->isChecked());
    EXPECT_FALSE(dialog.Box(2)->isChecked());
    dialog.Box(2)->setChecked(true);
    dialog.accept();
    // The 0 is what a missing entry would give, so 1 proves that accept() saved the third box.
    EXPECT_EQ(kv::GetProfileInt(QStringLiteral("DlgParamsShowDocument"), QStringLiteral("RealValues"), 0), 1);
}

TEST_F(MeasureDialogTest, SizeComparisonCellsAndTheirIds)
{
    CICModel model;
    model.SetBaseTrio(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("176"), QStringLiteral("2")));
    // The trio 96/176 is enabled and has index 0 in the model, the index that the drawing function
    // is later given.
    trio->m_bEnabled = 1;
    model.AddTrio(std::move(trio));
    CICDlgDraftArray dialog;
    dialog.m_arSizes = {QStringLiteral("88"), QStringLiteral("92"), QStringLiteral("96"), QStringLiteral("100")};
    dialog.m_arHeights = {QStringLiteral("164"), QStringLiteral("176"), QStringLiteral("182")};
    // The sizes, heights and model have to be set before OnInitDialog, which builds the cells from
    // them.
    dialog.SetModel(model);
    int drawn = -1;
    // Takes the place of the drawing of a draft: it notes the trio index and returns a white
    // picture of the size asked for.
    dialog.m_drawTrio = [&drawn](int index, QSize size) {
        drawn = index;
        QPixmap picture(size);
        picture.fill(Qt::white);
        return picture;
    };
    dialog.OnInitDialog();
    // Cells count row by row over the four sizes: height 176 is row 1 and size 96 column 2, so 1 *
    // 4 + 2 = 6. The button ids start at 1148, which makes this one 1154.
    QPushButton* cell = dialog.CellButton(6);   // row 1, column 2
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->objectName(), QStringLiteral("1154"));
    EXPECT_TRUE(cell->isEnabled());
    EXPECT_EQ(drawn, 0);
    // Cell 0 is 88/164, for which the model has no trio.
    EXPECT_FALSE(dialog.CellButton(0)->isEnabled());
    dialog.OnCell(1161);   // beyond the 13th cell: no action
    EXPECT_EQ(dialog.m_nChosen, -1);
    // A click on a filled cell both stores its index and closes the dialog with OK.
    dialog.OnCell(1154);
    EXPECT_EQ(dialog.m_nChosen, 6);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

} // namespace

namespace {

TEST_F(MeasureDialogTest, DocumentListAddsInsertsRenamesAndDeletes)
{
    CICModel model;
    CDlgMeasureReports dialog;
    dialog.m_pModel = &model;
    int modified = 0, sheets = 0;
    QString next = QStringLiteral("Табель мер");
    // Answers the question for a document's name with whatever next holds, so the test sets next
    // before each step that asks.
    dialog.m_chooseName = [&next](QString& name) {
        name = next;
        return true;
    };
    dialog.m_openSheet = [&sheets](int) { ++sheets; };
    dialog.m_setModified = [&modified] { ++modified; };
    dialog.OnInitDialog();
    dialog.OnAdd();
    next = QStringLiteral("Спецификация");
    dialog.List()->setCurrentRow(0);
    // The new document goes in front of the current line, so the first one moves from 0 to 1 and
    // the current line is the new document.
    dialog.OnInsert();
    ASSERT_EQ(model.GetDocumentCount(), 2);
    EXPECT_EQ(model.GetDocument(0)->GetName(), QStringLiteral("Спецификация"));
    EXPECT_EQ(dialog.List()->item(1)->text(), QStringLiteral("Табель мер"));
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    // Adding and inserting each open the sheet of the new document once.
    EXPECT_EQ(sheets, 2);
    next = QStringLiteral("Обмеры");
    dialog.List()->setCurrentRow(1);
    dialog.OnRename();
    EXPECT_EQ(model.GetDocument(1)->GetName(), QStringLiteral("Обмеры"));
    // The answers are used up in order: the first delete is refused and keeps both documents, the
    // second is confirmed.
    kv::CurrentRecordingService()->answers = {kv::AnsNo, kv::AnsYes};
    dialog.OnDelete();
    EXPECT_EQ(model.GetDocumentCount(), 2);
    dialog.OnDelete();
    EXPECT_EQ(model.GetDocumentCount(), 1);
    EXPECT_EQ(dialog.List()->count(), 1);
    // Adding, inserting, renaming and the confirmed delete make four changes; the refused delete
    // must not count.
    EXPECT_EQ(modified, 4);
}

} // namespace
