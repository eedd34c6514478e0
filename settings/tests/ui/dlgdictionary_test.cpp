// The translation settings, the dictionary editor and the piece grid.

#include "settings/auxtables.h"
#include "settings/defaultoperands.h"
#include "settings/dictionary.h"
#include "settings/paramscommon.h"
#include "settings/operatorcatalogue.h"
#include "settings/operatordefinition.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/ui/dlgdictionary.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/field.h"
#include "tabulon/grid/gridctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Collects one field of all records in their present order, so a test can compare a sorted column
// in one step.
QStringList Column(CICDataSet& table, const char* name)
{
    QStringList texts;
    CICField* field = table.GetFieldByName(QString::fromLatin1(name));
    for (int r = 0; r < table.GetNumRecords(); ++r)
        texts << field->GetAsString(table.GetRecordPtr(r));
    return texts;
}

class DetalInfoTest : public ::testing::Test
{
protected:
    // The fields must exist before Add can find them by name.
    void SetUp() override { m_table.CreateFields(); }
    // Appends a record and posts it, so rows stand in the order of the calls. The texts are taken
    // as Latin-1, which is enough for the names used here.
    void Add(const char* name, const char* cls)
    {
        m_table.Append();
        m_table.GetFieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
        m_table.GetFieldByName(QStringLiteral("Class"))->SetAsString(QString::fromLatin1(cls));
        m_table.Post();
    }
    CICDataSetMasterSetDetalInfo m_table;
};

TEST_F(DetalInfoTest, SortAndGroupKeepTheOrderWithinAGroup)
{
    // The first case sorts by name. In the second the given order puts "y" first, and the unlisted
    // "x" follows with "1" still before "3". In the third no order is given, so classes come in
    // the order in which they first appear: x, z, y.
    const struct { QStringList names, classes, order, wantNames, wantClasses; bool group; } cases[] = {
        {{"B", "A", "C"}, {"", "", ""}, {}, {"A", "B", "C"}, {"", "", ""}, false},
        {{"1", "2", "3"}, {"x", "y", "x"}, {"y"}, {"2", "1", "3"}, {"y", "x", "x"}, true},
        {{"1", "2", "3", "4"}, {"x", "z", "y", "z"}, {}, {"1", "2", "4", "3"}, {"x", "z", "z", "y"}, true},
    };
    for (const auto& c : cases) {
        // Empties the table but keeps its fields, so the cases do not add up.
        m_table.RecreateData(0);
        for (int i = 0; i < c.names.size(); ++i)
            Add(c.names[i].toLatin1().constData(), c.classes[i].toLatin1().constData());
        QStringList order = c.order;
        if (c.group)
            CICDlgGridDetalInfo::GroupByClass(m_table, order);
        else
            CICDlgGridDetalInfo::SortByName(m_table);
        EXPECT_EQ(Column(m_table, "Name"), c.wantNames);
        EXPECT_EQ(Column(m_table, "Class"), c.wantClasses);
    }
}

TEST(DlgDictionary, GridShowsLanguagesAsColumnsAndOkCopiesBack)
{
    CICDictionary dictionary;
    dictionary.SetDefault();   // 2 languages, 10 phrases
    CICTextTable& table = dictionary.Table();
    // The table has languages as rows and phrases as columns; the grid turns this round and adds a
    // header row and column. Language 1, phrase 3 is therefore grid row 4, column 2, and 10
    // phrases with 2 languages give 11 by 3.
    table.SetCell(1, 3, QStringLiteral("coat"));
    CICDlgDictionary dialog;
    dialog.SetTable(&table);
    CGridCtrl* grid = dialog.Grid();
    EXPECT_EQ(grid->GetRowCount(), 11);
    EXPECT_EQ(grid->GetColumnCount(), 3);
    EXPECT_EQ(grid->GetItemText(0, 2), table.GetRowHeader(1));
    EXPECT_EQ(grid->GetItemText(4, 2), QStringLiteral("coat"));

    // Grid row 2 is phrase 1. Removing it moves "coat" from phrase 3 to phrase 2, where it is
    // expected at the end.
    grid->SetFocusCell(2, 1);
    dialog.OnCommand(CICDlgDictionary::ID_DELETE_ROW);
    dialog.OnCommand(CICDlgDictionary::ID_APPEND_COLUMN);
    // Row 0 is the header, so this names the new language; it comes back as the header of table
    // row 2.
    grid->SetItemText(0, 3, QStringLiteral("German"));
    dialog.OnCommand(CICDlgDictionary::ID_APPEND_ROW);
    // One row removed and one added leave ten phrases, and the focus goes to the new one at the
    // bottom.
    EXPECT_EQ(grid->GetFocusCell().row, 10);
    dialog.OnOK();
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetColumnCount(), 10);
    EXPECT_EQ(table.GetRowHeader(2), QStringLiteral("German"));
    EXPECT_EQ(table.GetCell(1, 2), QStringLiteral("coat"));
}

TEST(DlgDictionary, LastPhraseRowStaysAndNormalizeJoinsWords)
{
    CICTextTable table;
    table.SetDimensions(1, 1);
    table.SetCell(0, 0, QStringLiteral(" one  two\r\nthree"));
    CICDlgDictionary dialog;
    dialog.SetTable(&table);
    dialog.Grid()->SetFocusCell(1, 1);
    EXPECT_TRUE(dialog.Enabled(CICDlgDictionary::ID_DELETE_ROW));
    dialog.OnCommand(CICDlgDictionary::ID_DELETE_ROW);
    // The command is enabled and can be called, yet the header and the one phrase row remain.
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 2);
    dialog.OnCommand(CICDlgDictionary::ID_NORMALIZE);
    // The second line is dropped, the spaces go, and the second word gets a capital.
    EXPECT_EQ(dialog.Grid()->GetItemText(1, 1), QStringLiteral("oneTwo"));
    // The column's names become possible names of pieces, once; a
    // commented value is not offered, so it does not count.
    CICParamsVuredaruzaz params;
    // The command works on the application's settings, so local ones are put in for this test. The
    // previous ones must be set again before the local object goes out of scope.
    CICParamsCommon* previous = SetAppParams(&params);
    CICDataSetDefaultOperandValues& values = params.m_defaultValues;
    values.RecreateData(0);
    values.Append();
    values.GetField(CICDataSetDefaultOperandValues::colOperatorId)->SetAsInteger(1026);
    values.GetField(CICDataSetDefaultOperandValues::colOperandNumber)->SetAsInteger(1);
    values.GetField(CICDataSetDefaultOperandValues::colValue)->SetAsString(QStringLiteral("oneTwo"));
    values.Post();
    values.CommentRecord(0);
    // The number of rows is also the index of the row that the command will append, and is used so
    // below.
    const int before = values.GetNumRecords();
    // "Деталь" with its name operand, which has no list of values yet: the
    // name added gives it one at once.
    params.BuildOperatorCatalogue();
    CICOperatorDefinitions& catalogue = params.m_operators;
    auto* piece = new CICOperatorDefinition(0x10008);
    CICOperandDefinition* name = piece->FirstOperandLiteral(15, QStringLiteral("n0"));
    // The pointer is written straight into the current row between the two state calls, without
    // Edit and Post.
    catalogue.SetStateFlat();
    catalogue.GotoRecord(catalogue.FindRow(1026));
    catalogue.GetField(CICOperatorDefinitions::colDefinition)->SetAsPointer(piece);
    catalogue.SetStateBrowse();
    params.ApplyDefaultOperandTables();
    // The starting point for the check below: the commented value has not given the operand a
    // list.
    ASSERT_EQ(name->m_bHasValues, 0);
    // The second run meets the name added by the first and must not add it again, hence one new
    // row in all.
    for (int i = 0; i < 2; ++i)
        dialog.OnCommand(CICDlgDictionary::ID_ADD_TO_NAMES);
    EXPECT_EQ(name->m_bHasValues, 1);
    SetAppParams(previous);
    ASSERT_EQ(values.GetNumRecords(), before + 1);
    EXPECT_EQ(values.GetField(CICDataSetDefaultOperandValues::colValue)->GetAsString(values.GetRecordPtr(before)),
              QStringLiteral("oneTwo"));
    EXPECT_EQ(values.GetField(CICDataSetDefaultOperandValues::colOperatorId)->GetAsInteger(values.GetRecordPtr(before)),
              1026);
}

TEST(DlgDictionary, NormalizeCutsAPastedPhraseAtItsLineBreak)
{
    // A phrase pasted into a cell with its line break: the cell's editor
    // keeps the break as a line feed, and the column's normal form keeps
    // the first line only.
    CICTextTable table;
    table.SetDimensions(1, 1);
    CICDlgDictionary dialog;
    dialog.SetTable(&table);
    dialog.show();
    dialog.activateWindow();
    // The keys below are sent to the focused widget, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CGridCtrl* grid = dialog.Grid();
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(1, 1, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The click only selects the cell; typing a character opens its editor, which the paste needs.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    ASSERT_NE(grid->GetInPlaceControl(), nullptr);
    QApplication::clipboard()->setText(QStringLiteral(" one  two\r\nthree"));
    // Selects the "x" so that the pasted text replaces it instead of following it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // Return closes the editor and hands its text to the cell, so the grid can be read only after
    // this.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(grid->GetInPlaceControl(), nullptr);
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral(" one  two\nthree"));
    QAction* normalize = nullptr;
    // Goes through the real menu entry, found by its caption in the first menu; a changed caption
    // ends the test at the assertion below.
    for (QAction* action : dialog.findChild<QMenuBar*>()->actions().front()->menu()->actions())
        if (action->text() == QStringLiteral("Нормализовать столбец"))
            normalize = action;
    ASSERT_NE(normalize, nullptr);
    normalize->trigger();
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("oneTwo"));
}

TEST(DlgTranslationParams, ListsFollowTheSettingsAndOkWritesThemBack)
{
    CICParamsCommon params;
    CICTextTable table;
    table.SetDimensions(3, 1);
    table.SetRowHeader(0, QStringLiteral("Russian"));
    table.SetRowHeader(1, QStringLiteral("English"));
    table.SetRowHeader(2, QStringLiteral("German"));
    params.m_strInLang = QStringLiteral("Unknown");
    // Several languages are kept in one string, one on each line. "Klingon" is not in the table
    // and has no entry to select.
    params.m_strOutLang = QStringLiteral("English\nGerman\nKlingon");
    int saved = 0, loaded = 0;
    // The two callbacks stand for saving and reloading the dictionary; the counters show which of
    // them ran, and how often.
    CICDlgTranslationParams dialog(params, table, [&saved] { ++saved; }, [&loaded] { ++loaded; });
    // A language that the table does not know leaves the list without a choice rather than on the
    // first entry.
    EXPECT_EQ(dialog.InList()->currentIndex(), -1);
    EXPECT_FALSE(dialog.OutList()->item(0)->isSelected());
    EXPECT_TRUE(dialog.OutList()->item(1)->isSelected());
    EXPECT_TRUE(dialog.OutList()->item(2)->isSelected());

    // "Словарь": the dictionary editor over the table; Cancel reads the
    // dictionary back, OK saves it and the lists show its languages.
    int editors = 0;
    // The answer is arranged before the call, because OnDictionary returns only after the editor
    // has been closed.
    AnswerNextDialog<CICDlgDictionary>([](CICDlgDictionary& editor) { editor.reject(); }, &editors);
    dialog.OnDictionary();
    AnswerNextDialog<CICDlgDictionary>(
        [&table](CICDlgDictionary& editor) {
            // Renames the language in the table itself, so the new text in the list shows that the
            // dialog read the headers again.
            table.SetRowHeader(0, QStringLiteral("Русский"));
            editor.accept();
        },
        &editors);
    dialog.OnDictionary();
    EXPECT_EQ(editors, 2);
    // One editor was cancelled and one accepted, so each callback ran exactly once.
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(dialog.InList()->itemText(0), QStringLiteral("Русский"));
    dialog.accept();
    // Written from the selected entries, so "Klingon" is lost. With nothing chosen in the input
    // list, "Unknown" is replaced by an empty string.
    EXPECT_EQ(params.m_strOutLang, QStringLiteral("English\nGerman"));
    EXPECT_EQ(params.m_strInLang, QString());
}

} // namespace
