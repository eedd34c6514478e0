// The dialogs of table-type formulas on the screen: the new table's
// parameter checks, the header rules with snapping, and the editor's
// rebuild, OK and cancel of a new table.

#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "model/tablevar.h"
#include "model/tablevarrules.h"
#include "model/tests/modeltestsupport.h"
#include "model/ui/dlgtablevar.h"
#include "model/ui/dlgtablevaredit.h"
#include "platform/strings.h"
#include "tabulon/field.h"
#include "tabulon/grid/gridctrl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTest>

namespace {

// The formula list every dialog test here works on: record 0 is P1 = 50, record 1 is P2 = 170 and
// record 2 is T1 with an empty formula. The tests refer to these positions and values directly,
// for example record 2 when they read the finished formula back, so a change to the records or
// their order reaches all of them.
class TableVarDialogTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        m_formulas.RecreateData(0);
        m_formulas.AppendFormula(QString(), QStringLiteral("P1"), QStringLiteral("50"));
        m_formulas.AppendFormula(QString(), QStringLiteral("P2"), QStringLiteral("170"));
        m_formulas.AppendFormula(QString(), QStringLiteral("T1"), QString());
        // A failed ASSERT here also keeps the test body from running, so no dialog is opened over
        // formulas that did not calculate.
        ASSERT_TRUE(m_formulas.RecalculateAll());
        // The current record is the one the dialogs edit. Standing on T1 is what makes T1 the
        // forbidden "self" name and leaves P1 and P2 as the offered parameters.
        m_formulas.GotoRecord(2);
    }
    // The dialog over the fixture's formulas, filling the table.
    void Attach(CDlgNewTableVar& dialog, CICTableVar& table)
    {
        // The dialog gets plain pointers, so the table has to outlive it; the tests declare the
        // table first for that reason. Attach comes before OnInitDialog, which fills the parameter
        // list from these formulas.
        dialog.m_pFormulas = &m_formulas;
        dialog.m_pTableVar = &table;
        dialog.m_pCalculator = &m_formulas.GetCalculator();
    }
    CICFormulas m_formulas;
};

// One dialog goes through the refusals in turn: an empty first parameter, the table itself, the
// same parameter twice, an unknown name. A refused accept leaves the dialog usable, so each step
// corrects only what the previous message complained about.
TEST_F(TableVarDialogTest, NewTableChecksItsParametersAndSetsTheDimensions)
{
    CICTableVar table;
    CDlgNewTableVar dialog;
    Attach(dialog, table);
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.StandardGroup()->isHidden());   // no size-sign set
    EXPECT_EQ(dialog.First()->count(), 2);             // P1, P2: rows above
    dialog.accept();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(IDS_TABLE_FIRST_EMPTY));
    // T1 is not among the two listed entries, but the box is editable, so a typed name still has
    // to be checked on accept.
    dialog.First()->setEditText(QStringLiteral("T1"));
    dialog.accept();
    EXPECT_EQ(Shown().back().text, kv::FormatStr(IDS_TABLE_FIRST_IS_SELF, QStringLiteral("T1")));
    dialog.First()->setEditText(QStringLiteral("P1"));
    dialog.AllowSecond()->setChecked(true);
    dialog.Second()->setEditText(QStringLiteral("P1"));
    dialog.accept();
    EXPECT_EQ(Shown().back().text, kv::FormatStr(IDS_TABLE_SECOND_IS_FIRST, QStringLiteral("P1")));
    // For a name that does not exist only the leading line of the message is compared; the detail
    // after the line break is left open.
    dialog.Second()->setEditText(QStringLiteral("нет_такого"));
    dialog.accept();
    EXPECT_TRUE(Shown().back().text.startsWith(kv::LoadStr(IDS_TABLE_ERROR) + QLatin1Char('\n')));
    // The result is still its initial 0, which shows that none of the four accepts above closed
    // the dialog.
    EXPECT_EQ(dialog.result(), 0);
    dialog.Second()->setEditText(QStringLiteral("P2"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(table.GetParam1Name(), QStringLiteral("P1"));
    EXPECT_EQ(table.GetParam2Name(), QStringLiteral("P2"));
    // Two parameters start as a 2 by 2 table. With one parameter the table has a single column, as
    // the next test checks.
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetColumnCount(), 2);
}

TEST_F(TableVarDialogTest, PairButtonsAndOneParameterTables)
{
    CICTableVar table;
    CDlgNewTableVar dialog;
    // The names must be in place before OnInitDialog, since the button captions and their
    // visibility are settled by then. The empty third name leaves button 2 hidden.
    dialog.m_arStandardNames = {QStringLiteral("P1"), QStringLiteral("P2"), QString()};
    Attach(dialog, table);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Standard(0)->text(), QStringLiteral("Только \"P1\""));
    EXPECT_TRUE(dialog.Standard(2)->isHidden());
    EXPECT_TRUE(dialog.Second()->isHidden());
    dialog.OnStandard(3);   // "P1" и "P2" while the second box is hidden
    // Choosing a pair button completes the dialog by itself: both parameters are taken and no
    // separate accept is needed.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(table.GetParam2Name(), QStringLiteral("P2"));
    EXPECT_EQ(table.GetColumnCount(), 2);

    CICTableVar single;
    CDlgNewTableVar one;
    Attach(one, single);
    one.OnInitDialog();
    one.First()->setEditText(QStringLiteral("P1"));
    one.accept();
    EXPECT_EQ(single.GetColumnCount(), 1);
}

// Limits are moved to whole steps counted from the current value, not from zero or from the other
// limit. Only parameter 0 is marked present, so the edits of parameter 1 stay hidden.
TEST(TableGenerateDialog, ChangesSnapToTheCurrentValue)
{
    CDlgTableGenerate dialog;
    dialog.m_bPresent[0] = 1;
    dialog.m_strName[0] = QStringLiteral("P1");
    dialog.m_strCurrent[0] = QStringLiteral("50");
    dialog.m_strStep[0] = QStringLiteral("2");
    dialog.m_strMin[0] = QStringLiteral("45");
    dialog.m_strMax[0] = QStringLiteral("55");
    dialog.m_strWidth[0] = QStringLiteral("0");
    dialog.OnInitDialog();
    // From 50 in steps of 2 the possible values are 44, 46, 48, 50, 52, 54, 56. The minimum 45
    // becomes 46 and the maximum 55 becomes 54, both inward, so the range never grows past what
    // was typed.
    dialog.OnChange(0, CDlgTableGenerate::boxMin, 0);
    EXPECT_EQ(dialog.Edit(0, CDlgTableGenerate::boxMin)->text(), QStringLiteral("46"));
    EXPECT_EQ(dialog.Edit(0, CDlgTableGenerate::boxMax)->text(), QStringLiteral("54"));
    // 49 is half a step from 50 and moves to 50, so the minimum may coincide with the current
    // value.
    dialog.Edit(0, CDlgTableGenerate::boxMin)->setText(QStringLiteral("49"));
    dialog.OnChange(0, CDlgTableGenerate::boxMin, 1);
    EXPECT_EQ(dialog.Edit(0, CDlgTableGenerate::boxMin)->text(), QStringLiteral("50"));
    // A decimal comma is accepted and rewritten with a point.
    dialog.Edit(0, CDlgTableGenerate::boxStep)->setText(QStringLiteral("1,5"));
    dialog.OnChange(0, CDlgTableGenerate::boxStep, 0);
    EXPECT_EQ(dialog.Edit(0, CDlgTableGenerate::boxStep)->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(dialog.Edit(1, CDlgTableGenerate::boxStep)->isHidden());
}

// The editor shows the table turned: the table's rows, which belong to P1, are grid columns, and
// its columns, which belong to P2, are grid rows. Grid row 0 and column 0 hold the headers, so
// table cell (1, 0) appears at grid cell (1, 2).
TEST_F(TableVarDialogTest, EditorRebuildsHeadersKeepsCellsAndWritesTheFormula)
{
    CICTableVar table;
    table.SetParam1Name(QStringLiteral("P1"));
    table.SetParam2Name(QStringLiteral("P2"));
    table.SetDimensions(2, 1);
    table.SetRowHeader(0, QStringLiteral("44"));
    table.SetRowHeader(1, QStringLiteral("46-48"));
    table.SetColumnHeader(0, QStringLiteral("170"));
    table.SetCell(0, 0, QStringLiteral("1"));
    table.SetCell(1, 0, QStringLiteral("3"));
    CDlgTableVarEdit dialog;
    dialog.m_pFormulas = &m_formulas;
    dialog.m_pTableVar = &table;
    // This callback takes the place of running the rules dialog. It receives the rules already
    // filled with the current value, and returning true counts as OK.
    dialog.m_runRules = [](CDlgTableGenerate& rules) {
        EXPECT_EQ(rules.m_strCurrent[0], QStringLiteral("50"));
        rules.m_strMin[0] = QStringLiteral("44");
        rules.m_strMax[0] = QStringLiteral("52");
        rules.m_strStep[0] = QStringLiteral("2");
        rules.m_strWidth[0] = QStringLiteral("0");
        return true;
    };
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Grid()->GetItemText(0, 0), QStringLiteral("P2 \\ P1"));
    ASSERT_TRUE(dialog.OnRebuildHeaders());
    // 44 to 52 in steps of 2 gives five headers, and the header column makes six.
    ASSERT_EQ(dialog.Grid()->GetColumnCount(), 6);
    EXPECT_EQ(dialog.Grid()->GetItemText(0, 5), QStringLiteral("52"));
    EXPECT_EQ(dialog.Grid()->GetItemText(1, 1), QStringLiteral("1"));   // 44 kept
    EXPECT_EQ(dialog.Grid()->GetItemText(1, 2), QStringLiteral("3"));   // 46 inside 46-48
    EXPECT_EQ(dialog.Grid()->GetItemText(1, 3), QStringLiteral("3"));   // 48 too
    EXPECT_EQ(dialog.Grid()->GetItemBkColour(1, 4), 0x9696FFu);         // the current value 50
    // A column appended after 52 is proposed as 54; one inserted first as 42.
    dialog.OnInsertColumn(-1);
    EXPECT_EQ(dialog.Grid()->GetItemText(0, 6), QStringLiteral("54"));
    dialog.OnInsertColumn(1);
    EXPECT_EQ(dialog.Grid()->GetItemText(0, 1), QStringLiteral("42"));
    // The grid now holds 42 to 54 in columns 1 to 7. Deleting column 1 removes 42 and shifts the
    // rest left, so 54 is then in column 6, not 7. What remains is 44 to 52, the five table rows
    // expected after accept.
    dialog.Grid()->SetFocusCell(1, 1);
    dialog.OnDeleteColumn();
    dialog.Grid()->SetFocusCell(1, 6);
    dialog.OnDeleteColumn();
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(table.GetRowCount(), 5);
    EXPECT_EQ(table.GetColumnCount(), 1);
    EXPECT_EQ(m_formulas.GetText(2, CICFormulas::fldFormula), QStringLiteral("T(P1;P2)"));
}

// The steps the editor recognises in the headers are shown beside the
// parameter, a range's width in brackets; the buttons that add columns or
// rows are there only for a parameter the table has.
TEST_F(TableVarDialogTest, EditorShowsHeaderStepsAndOnlyTheLinesItsParametersHave)
{
    // Collects only visible labels, so a step line hidden for a missing parameter does not count.
    // isVisible needs a window really on the screen, which is why this test shows the dialog
    // instead of just calling OnInitDialog.
    const auto shown = [](QDialog& dialog, const QString& start) {
        QStringList texts;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(start))
                texts << label->text();
        return texts;
    };
    // Finds hidden buttons too, so callers test visibility separately and check for null first.
    const auto button = [](QDialog& dialog, const char* text) -> QPushButton* {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        return nullptr;
    };
    const char* columnButtons[] = {"Вставить столбец в начало", "Добавить столбец в конец"};
    const char* rowButtons[] = {"Вставить строку в начало", "Добавить строку в конец"};
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        CICTableVar table;
        table.SetParam1Name(QStringLiteral("P1"));
        table.SetDimensions(3, second ? 2 : 1);
        table.SetRowHeader(0, QStringLiteral("44-45"));
        table.SetRowHeader(1, QStringLiteral("46-47"));
        table.SetRowHeader(2, QStringLiteral("48-49"));
        if (second) {
            table.SetParam2Name(QStringLiteral("P2"));
            table.SetColumnHeader(0, QStringLiteral("164"));
            table.SetColumnHeader(1, QStringLiteral("170"));
        }
        CDlgTableVarEdit dialog;
        dialog.m_pFormulas = &m_formulas;
        dialog.m_pTableVar = &table;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The ranges start at 44, 46 and 48, a step of 2, and each spans 1, as in 45 - 44. The
        // single values 164 and 170 give a step of 6 with no brackets.
        QStringList steps{QStringLiteral("Шаг заголовка: 2(1)")};
        if (second)
            steps << QStringLiteral("Шаг заголовка: 6");
        EXPECT_EQ(shown(dialog, QStringLiteral("Шаг заголовка:")), steps);
        for (const char* text : columnButtons) {
            ASSERT_NE(button(dialog, text), nullptr) << text;
            EXPECT_TRUE(button(dialog, text)->isVisible()) << text;
        }
        for (const char* text : rowButtons) {
            ASSERT_NE(button(dialog, text), nullptr) << text;
            EXPECT_EQ(button(dialog, text)->isVisible(), second) << text;
        }
        // A column added at the end follows the step, which stays shown.
        QTest::mouseClick(button(dialog, columnButtons[1]), Qt::LeftButton);
        // The last range 48-49 moved by the step 2 gives 50-51, in column 4 after the header
        // column and the three existing ranges.
        EXPECT_EQ(dialog.Grid()->GetItemText(0, 4), QStringLiteral("50-51"));
        EXPECT_EQ(shown(dialog, QStringLiteral("Шаг заголовка:")), steps);
        dialog.hide();
    }
}

TEST_F(TableVarDialogTest, CancellingANewTableSetsTheDeleteFlag)
{
    auto* table = new CICTableVar;
    table->SetParam1Name(QStringLiteral("P1"));
    table->SetDimensions(2, 1);
    m_formulas.GotoRecord(2);
    m_formulas.Edit();
    m_formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("T(P1;)"));
    m_formulas.Post();
    CICTableVar* copy = new CICTableVar;
    copy->CopyData(table);
    // The source is deleted before the dialog opens, so the copy has to stand on its own.
    delete table;
    CDlgTableVarEdit dialog;
    dialog.m_pFormulas = &m_formulas;
    dialog.m_pTableVar = copy;
    dialog.m_bNewTable = 1;
    dialog.m_runRules = [](CDlgTableGenerate&) { return false; };   // the rules are cancelled
    dialog.OnInitDialog();
    // The flag is set within OnInitDialog itself. The dialog then still ends as Accepted, so the
    // caller must look at m_bDelete and not at the result to learn that the table was given up.
    EXPECT_EQ(dialog.m_bDelete, 1);
    QCoreApplication::processEvents();   // it closes once its loop runs
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // With the delete flag passed on, the record loses its table and the "T(P1;)" posted above is
    // emptied again.
    ApplyTableEdit(m_formulas, 2, copy, true, dialog.m_bDelete != 0);
    EXPECT_EQ(m_formulas.GetTable(2), nullptr);
    EXPECT_EQ(m_formulas.GetText(2, CICFormulas::fldFormula), QString());

    // An empty first parameter: Cancel shows 3197 and the dialog stays.
    CICTableVar other;
    CDlgTableVarEdit empty;
    empty.m_pFormulas = &m_formulas;
    empty.m_pTableVar = &other;
    empty.OnInitDialog();
    // Earlier messages are dropped so that the count below covers only what reject shows.
    kv::CurrentRecordingService()->Clear();
    empty.reject();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(IDS_TABLE_FIRST_EMPTY));
}

} // namespace
