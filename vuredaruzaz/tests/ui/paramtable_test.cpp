/*
 * Tests the parameter table dialogs over an in-memory data set, and two commands that work on a
 * small algorithm. The tests of ParamTableTest fill a table of module parameters, open a dialog on
 * it in call or definition mode and read the results back from the table. EditOperatorTest adds a
 * document whose algorithm has been run, so that operands can be checked against real draft
 * objects. Messages go to the recording service, which is emptied before each test body, so a
 * message found there comes from that test. The dialogs get their table, flags and definition
 * first and are then initialised or shown.
 */
#include "shelltestkit.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/doccommands.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/operatorregistry.h"
#include "platform/messages.h"
#include "operators/bodyprotocol.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/dlggridbase.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace kvtest;

// Reads a cell through its record pointer, so a check needs no GotoRecord of its own while the
// dialog under test is working with the current record.
QString Text(CICDataSet& set, int row, int column)
{
    return set.GetField(column)->GetAsString(set.GetRecordPtr(row));
}

// A click on the value cell of a data row of a grid dialog's grid.
void ClickParamListCell(CICDbGrid* grid, int dataRow)
{
    QRect cell;
    // Data rows start below the fixed ones and the value is in the last column. A failed ASSERT
    // here leaves this helper but not the calling test, which goes on without the click.
    ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + dataRow, grid->GetColumnCount() - 1, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Gives each test an empty message record and the texts shown since then.
class ParamTableTest : public ::testing::Test
{
protected:
    void SetUp() override { kv::CurrentRecordingService()->Clear(); }
    static QStringList Shown()
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }
};

// In call mode a value may come from the parameter's list or be the parameter's own name, and OK
// is refused while one is missing.
TEST_F(ParamTableTest, CallModeNeedsEveryValueAndTakesListValues)
{
    CICDSModuleParamTable table;
    // Each row gives the caption, the parameter's name and its list of values in brackets. The
    // first has no list and the second offers three values; both start without a value.
    FillParamTable(table, {{"Длина", "L", ""}, {"Ширина", "W", "[10][20 мм][30]"}});
    QTemporaryDir dir;
    // The picture is looked up by module name in the folder given to the dialog. The name is
    // passed in quotes and the file has none, so the expected path also shows that the quotes are
    // dropped.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("Карман.bmp")), "BMP"));

    CICDlgGridModuleParamTable dialog;
    dialog.SetDataSet(&table);
    // The mode, folder and names are set before Initialise, after which the picture path and the
    // enabled state of the buttons are checked.
    dialog.m_bCallMode = true;
    dialog.SetFolder(dir.path());
    dialog.SetModuleName(QStringLiteral("\"Карман\""));
    dialog.SetExplanation(QStringLiteral("Накладной карман"));
    dialog.Initialise();
    EXPECT_EQ(dialog.PicturePath(), dir.filePath(QStringLiteral("Карман.bmp")));
    EXPECT_TRUE(dialog.CopyButton()->isEnabled());
    EXPECT_FALSE(dialog.IsAppendEnabled());
    EXPECT_FALSE(dialog.IsDeleteEnabled());

    // The list dialog fills the value with the first word of the line.
    table.GotoRecord(1);
    QStringList offered;
    bool editable = true;
    // The answer is arranged before PickValue because that call returns after the list has been
    // closed; the checks below rely on it being finished.
    AnswerNextDialog<CICDlgGrid>([&offered, &editable](CICDlgGrid& list) {
        CICDbGrid* grid = list.Grid();
        editable = list.m_bGridEditable;
        for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
            offered << grid->GetItemText(r, grid->GetColumnCount() - 1);
        // Data row 1 is the line "20 мм", so the table receives "20".
        ClickParamListCell(grid, 1);
        QTest::mouseClick(list.OkButton(), Qt::LeftButton);
    });
    dialog.PickValue(false);
    EXPECT_FALSE(editable);
    EXPECT_EQ(offered, (QStringList {"10", "20 мм", "30"}));
    EXPECT_EQ(Text(table, 1, CICDSModuleParamTable::colValue), QStringLiteral("20"));

    // The first parameter has no value: 5001 and its explanation.
    dialog.accept();
    // The row picked above now has its value, so the message names the other parameter and the
    // dialog is not accepted.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Shown(), QStringList {QStringLiteral("Не задан операнд: Длина")});

    // "Копировать значения": every parameter gets its own name.
    dialog.CopyButton()->click();
    // Copying also replaces a value already given: row 1 held "20" and now holds "W".
    EXPECT_EQ(Text(table, 0, CICDSModuleParamTable::colValue), QStringLiteral("L"));
    EXPECT_EQ(Text(table, 1, CICDSModuleParamTable::colValue), QStringLiteral("W"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // -1 means that no row is waiting for a pick in the draft; the next test gets a row number
    // here.
    EXPECT_EQ(dialog.m_nPickRow, -1);
    EXPECT_EQ(dialog.GetExplanation(), QStringLiteral("Накладной карман"));
}

// The same PickValue call does three things: with no list in call mode it hands the pick to the
// caller, with a list it offers the values, and in definition mode it lets the author edit the
// list itself.
TEST_F(ParamTableTest, PickingInTheDraftAndDefinitionLists)
{
    CICDSModuleParamTable table;
    FillParamTable(table, {{"Точка", "A", ""}, {"Ширина", "W", "[10]"}});
    {
        CICDlgGridModuleParamTable call;
        call.SetDataSet(&table);
        call.m_bCallMode = true;
        call.Initialise();
        table.GotoRecord(0);
        call.PickValue(false);   // no list: the caller picks in the draft
        // The dialog closes as accepted although the parameter still has no value: the caller
        // learns from the row number that a pick is due, and the check for missing values does not
        // stop it.
        EXPECT_EQ(call.m_nPickRow, 0);
        EXPECT_EQ(call.result(), QDialog::Accepted);
    }

    CICDlgGridModuleParamTable definition;
    definition.SetDataSet(&table);
    // Rows before this index cannot be deleted: with 1, row 0 is kept and row 1 may go.
    definition.m_nFirstDeletableRow = 1;
    definition.Initialise();
    EXPECT_FALSE(definition.CopyButton()->isEnabled());
    table.GotoRecord(0);
    EXPECT_FALSE(definition.IsDeleteEnabled());
    table.GotoRecord(1);
    EXPECT_TRUE(definition.IsDeleteEnabled());
    // The author lists [10][20][30] ...
    // The list the real dialog shows, filled in its data set (typing into
    // appended rows of this list does not reach them in the window tests).
    AnswerNextDialog<CICDlgGrid>([](CICDlgGrid& list) {
        EXPECT_TRUE(list.m_bGridEditable);
        CICDataSet& values = *list.GetDataSet();
        // The list opens with one record, from the "[10]" of the table, so the first value is an
        // edit and the others are appended.
        values.GotoRecord(0);
        values.Edit();
        values.GetField(0)->SetAsString(QStringLiteral("10"));
        values.Post();
        // The empty line is there on purpose: the lines "10", "", "20", "30" come back as
        // [10][20][30], so blanks are left out.
        for (const char* v : {"", "20", "30"}) {
            values.Append();
            values.GetField(0)->SetAsString(QString::fromUtf8(v));
            values.Post();
        }
        QTest::mouseClick(list.OkButton(), Qt::LeftButton);
    });
    definition.PickValue(false);
    EXPECT_EQ(Text(table, 1, CICDSModuleParamTable::colDefaultValues), QStringLiteral("[10][20][30]"));
    // The selection mark tells that a parameter has a list; it has to follow the list when that is
    // filled or emptied.
    EXPECT_TRUE(table.GetIsSelected(1));
    // ... and an emptied list unmarks the record.
    AnswerNextDialog<CICDlgGrid>([](CICDlgGrid& list) {
        // With no records left the stored list becomes null rather than an empty pair of brackets.
        list.GetDataSet()->RecreateData(0);
        QTest::mouseClick(list.OkButton(), Qt::LeftButton);
    });
    definition.PickValue(false);
    EXPECT_FALSE(table.GetIsSelected(1));
    EXPECT_TRUE(table.GetField(CICDSModuleParamTable::colDefaultValues)->GetIsNull(table.GetRecordPtr(1)));
}

// Adds a catalogue of operators and a document whose run has put the points F1 and F2 into the
// draft.
class EditOperatorTest : public ParamTableTest
{
protected:
    void SetUp() override
    {
        ParamTableTest::SetUp();
        // The order matters: the bodies are installed and the catalogue built before registration,
        // and the shared settings point to the catalogue before the document is created and run.
        kv::InstallOperatorBodies();
        m_catalogue.Build();
        ASSERT_TRUE(kv::RegisterOperators(m_catalogue));
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        m_doc = std::make_unique<CVuredaruzazDoc>();
        m_doc->OnNewDocument();
        CICAlgorithm& alg = m_doc->m_algorithm;
        const std::pair<int, const char*> rows[] = {
            {1000, "Л 2000 2000"}, {1111, "F1 - 0 600"}, {1111, "F2 - 0 0"}};
        alg.RecreateData(0);
        for (const auto& [id, operand] : rows) {
            alg.Append();
            alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
            alg.SetOperand(QString::fromUtf8(operand));
            alg.Post();
        }
        // An empty row ends the algorithm. After the run the current line is this row, index 3 of
        // 4 records, which the row deletion test starts from.
        alg.Append();
        alg.Post();
        m_doc->RunAll();
        // Drops whatever the run itself reported, so that a test sees its own messages.
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override
    {
        // The document goes first, while the catalogue is still set. The settings outlive the
        // fixture, so their pointer must be cleared before m_catalogue is destroyed.
        m_doc.reset();
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }
    // The segment operator's three operands.
    void FillSegment(CICDSModuleParamTable& table, const QStringList& items)
    {
        table.CreateFields();
        // Appending is done between the two SetStructureEdit calls. The operand text is kept in
        // the name column here, and the value column is made read-only.
        table.SetStructureEdit(1);
        for (const QString& item : items) {
            table.Append();
            table.GetField(CICDSModuleParamTable::colName)->SetAsString(item);
            table.Post();
        }
        table.SetStructureEdit(0);
        table.GetField(CICDSModuleParamTable::colValue)->SetReadOnly(1);
        table.First();
    }
    // Points into m_catalogue, so the result is valid as long as the fixture lives.
    const CICOperatorDefinition* Segment() { return m_catalogue.GetDefinition(m_catalogue.FindRow(1002)); }

    CICOperatorDefinitions m_catalogue;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
};

TEST_F(EditOperatorTest, AWrongOperandGetsItsNoteAndTheOriginalsComeBack)
{
    // The corrected operand below is accepted because F1 exists; without this check a failed run
    // would look like a fault of the dialog.
    ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("F1")), nullptr);
    ASSERT_NE(Segment(), nullptr);
    CICDSModuleParamTable table;
    // ZZ names nothing in the draft, so row 1 alone is expected to get a note.
    FillSegment(table, {"cf", "ZZ", "F2"});
    CICDlgGridEditOperator dialog;
    dialog.SetDataSet(&table);
    dialog.m_pDefinition = Segment();
    dialog.m_pDocument = m_doc.get();
    dialog.Initialise();
    EXPECT_FALSE(dialog.Note(1).isEmpty());
    EXPECT_TRUE(dialog.Note(0).isEmpty());
    EXPECT_TRUE(dialog.Note(2).isEmpty());
    EXPECT_EQ(table.GetCurRecord(), 1);   // the focus is on the wrong operand

    // Corrected: every note goes and all are checked again.
    table.GotoRecord(1);
    table.Edit();
    table.GetField(CICDSModuleParamTable::colName)->SetAsString(QStringLiteral("F1"));
    // Post is what starts the new check; the notes are read straight after it.
    table.Post();
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(dialog.Note(row).isEmpty()) << row;
    table.GotoRecord(2);
    table.Edit();
    table.GetField(CICDSModuleParamTable::colName)->SetAsString(QStringLiteral("QQ"));
    table.Post();
    EXPECT_FALSE(dialog.Note(2).isEmpty());

    // The texts of the opening come back.
    dialog.RestoreButton()->click();
    ASSERT_EQ(table.GetNumRecords(), 3);
    // Row 1 had been corrected to F1, yet it returns to ZZ: what comes back is the text at
    // opening, not the last good one.
    EXPECT_EQ(Text(table, 1, CICDSModuleParamTable::colName), QStringLiteral("ZZ"));
    EXPECT_EQ(Text(table, 2, CICDSModuleParamTable::colName), QStringLiteral("F2"));

    // Run is accepted even though ZZ is back in row 1, so a wrong operand does not hold it up.
    dialog.Run();
    EXPECT_TRUE(dialog.m_bRunRequested);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Opened with every operand right, the table waits on the last row's
// operand: what is typed at once goes into it. A wrong operand has the
// focus on its note instead.
TEST_F(EditOperatorTest, OpensOnTheLastOperandOrOnTheWrongOnesNote)
{
    // Row counts data rows without the fixed ones, while column is the grid's own index: 2 is the
    // operand and 3 its note.
    const struct
    {
        QStringList items;
        int row, column;
    } cases[] = {{{"cf", "F1", "F2"}, 2, 2}, {{"cf", "ZZ", "F2"}, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items.join(' ').toStdString());
        CICDSModuleParamTable table;
        FillSegment(table, c.items);
        table.GetField(CICDSModuleParamTable::colName)->SetReadOnly(0);   // as the algorithm gives it
        CICDlgGridEditOperator dialog;
        dialog.SetDataSet(&table);
        dialog.m_pDefinition = Segment();
        dialog.m_pDocument = m_doc.get();
        dialog.show();
        // A widget has keyboard focus only in an active window, so the focus checks must wait for
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        CICDbGrid* grid = dialog.Grid();
        ASSERT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(grid->GetFocusCell().row, grid->GetFixedRowCount() + c.row);
        EXPECT_EQ(grid->GetFocusCell().col, c.column);
        if (c.column != 2)
            continue;
        // A missing point typed over the right one gets its note.
        EXPECT_TRUE(dialog.Note(c.row).isEmpty());
        // The focus widget is asked for again at each key, so the keys follow the focus if typing
        // moves it. The result is "ZZ" and not "F2ZZ": typing replaces the old text.
        for (int i = 0; i < 2; ++i)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Z, QStringLiteral("Z"),
                                Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(Text(table, c.row, CICDSModuleParamTable::colName), QStringLiteral("ZZ"));
        EXPECT_FALSE(dialog.Note(c.row).isEmpty());
        dialog.reject();
    }
}

TEST_F(EditOperatorTest, ViewModeSavesNothingAndTheOnlyRowStays)
{
    CICDSModuleParamTable table;
    FillSegment(table, {"cf"});
    CICDlgGridEditOperator dialog;
    dialog.SetDataSet(&table);
    dialog.m_pDefinition = Segment();
    dialog.m_pDocument = m_doc.get();
    // Set before Initialise, which then leaves the operand unchecked and its column read-only.
    dialog.m_bEditable = false;
    dialog.Initialise();
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());
    EXPECT_FALSE(dialog.RunButton()->isEnabled());
    EXPECT_TRUE(dialog.Note(0).isEmpty());   // nothing is checked
    EXPECT_TRUE(table.GetField(CICDSModuleParamTable::colName)->GetReadOnly());
    // Called directly, past the disabled button: Run itself must refuse in view mode.
    dialog.Run();
    EXPECT_FALSE(dialog.m_bRunRequested);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // Ctrl+Y never deletes the only row.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
    QApplication::sendEvent(&dialog, &press);
    EXPECT_EQ(table.GetNumRecords(), 1);
}

TEST_F(EditOperatorTest, CtrlSpaceInTheDraftListAddsTheObjectName)
{
    CDlgDraftShow list;
    QStringList appended;
    // Stands in for the line that would receive the text and collects what is sent to it.
    list.m_appendToLine = [&appended](const QString& text) { appended << text; };
    ASSERT_TRUE(list.Open(&m_doc->m_draft, 1));
    ASSERT_NE(m_doc->m_draft.GetCurrentObject(), nullptr);
    const QString name = m_doc->m_draft.GetCurrentObject()->GetName();
    // Either point may be the current one, so the name is taken from the draft and not fixed in
    // the test.
    EXPECT_TRUE(name == QStringLiteral("F1") || name == QStringLiteral("F2")) << name.toStdString();
    QTest::keyClick(list.Grid(), Qt::Key_Space, Qt::ControlModifier);
    // The name arrives with a space before it, for example " F1", which keeps it apart from a word
    // already in the line.
    EXPECT_EQ(appended, QStringList {QStringLiteral(" ") + name});
    list.reject();
    EXPECT_FALSE(list.IsActive());
}

TEST_F(EditOperatorTest, CtrlF9StepsBackAndDeletesTheRow)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    ASSERT_EQ(alg.GetCurrentLine(), 3);
    ASSERT_EQ(alg.GetNumRecords(), 4);
    // The step back goes from the empty row 3 to row 2, undoes F2 and removes its row. Three
    // records remain: the first operator, F1 and the empty row, now at index 2 with operator 0.
    EXPECT_TRUE(DocCommands::RunCommand(*m_doc, 32897, false, false));
    EXPECT_EQ(alg.GetNumRecords(), 3);
    EXPECT_EQ(alg.GetOperandAt(1), QStringLiteral("F1 - 0 600"));
    EXPECT_EQ(alg.GetOperatorIdAt(2), 0);
    // The object must leave the draft together with its row, or the draft would show a point that
    // the algorithm no longer builds.
    EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("F2")), nullptr);
    EXPECT_TRUE(m_doc->IsModified());
}

} // namespace
