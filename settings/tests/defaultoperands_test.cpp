/*
 * Checks the two tables of default operand settings, mostly by storing a table to bytes, loading
 * them into a second table and comparing the rows. The value table is also given damaged bytes,
 * filtered by operator and operand, and offered piece names. The behaviour table makes a round
 * trip with its switches and, inside the settings object, shows them as yes and no. The helpers
 * take real row numbers, while a filter numbers only the rows it shows.
 */
#include "settings/defaultoperands.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/tests/archivebytes.h"
#include "settings/tests/hivefixture.h"

#include "tabulon/field.h"

namespace {

using Values = CICDataSetDefaultOperandValues;
using Behaviour = CICDataSetDefaultOperandBehavior;

int Int(CICDataSet& table, int row, int column)
{
    return table.GetField(column)->GetAsInteger(table.GetRecordPtr(row));
}

QString Text(CICDataSet& table, int row, int column)
{
    return table.GetField(column)->GetAsString(table.GetRecordPtr(row));
}

// Append opens a new row, the setters fill it and Post stores it, so this order must stay. Tests
// that rely on row numbers first remove the blank rows with RecreateData(0).
void AppendValue(Values& table, int op, int operand, const QString& value)
{
    table.Append();
    table.GetField(Values::colOperatorId)->SetAsInteger(op);
    table.GetField(Values::colOperandNumber)->SetAsInteger(operand);
    table.GetField(Values::colValue)->SetAsString(value);
    table.Post();
}

// The shown values of the active filter, in shown order.
QStringList ShownValues(Values& table)
{
    QStringList shown;
    // GetRecordRealNumber turns a shown index into a row number. With rows 0 and 2 shown, index 1
    // gives row 2.
    for (int i = 0; i < table.GetNumShowRecords(); ++i)
        shown << Text(table, table.GetRecordRealNumber(i), Values::colValue);
    return shown;
}

TEST(DefaultOperandValuesTest, FreshTableOffersTenEmptyRowsThatDoNotSurviveAReload)
{
    Values table;
    table.CreateFields();
    ASSERT_EQ(table.GetNumRecords(), 10);
    EXPECT_EQ(table.GetField(Values::colOperatorId)->GetDisplayLabel(), QStringLiteral("Оператор"));
    EXPECT_EQ(table.GetField(Values::colOperatorId)->GetDisplayWidth(), 130);
    EXPECT_EQ(table.GetField(Values::colOperandNumber)->GetDisplayLabel(), QStringLiteral("Операнд"));
    EXPECT_EQ(table.GetField(Values::colValue)->GetDisplayLabel(), QStringLiteral("Значение"));

    const QByteArray bytes = StoreBytes(table);
    // Signature, version 0, count 10, and ten rows of zeros with empty texts.
    QByteArray expected = QByteArray("kvdvl") + QByteArray("\x00\x00", 2) + QByteArray("\x0a\x00\x00\x00", 4);
    // A blank row takes 13 bytes: one state byte, two four-byte numbers, and an empty text made of
    // three marker bytes and a length of 0.
    for (int i = 0; i < 10; ++i)
        expected += QByteArray(9, '\0') + QByteArray("\xff\xfe\xff\x00", 4);
    EXPECT_EQ(bytes, expected);

    Values reread;
    reread.CreateFields();
    // The table now holds eleven rows, ten blank ones and this one. Ten null rows after the load
    // show that the old content was replaced.
    AppendValue(reread, 1026, 1, QStringLiteral("old"));
    LoadBytes(reread, bytes);
    ASSERT_EQ(reread.GetNumRecords(), 10);
    for (int row = 0; row < 10; ++row)
        EXPECT_TRUE(reread.GetField(Values::colOperatorId)->GetIsNull(reread.GetRecordPtr(row)));
}

TEST(DefaultOperandValuesTest, GoldenFileKeepsOnlyRowsWithAnOperatorAndTheirStateByte)
{
    for (const char* name : {"defaultvalues.dff", "defaultvalues_upper.dff"}) {
        SCOPED_TRACE(name);
        Values table;
        table.CreateFields();
        LoadBytes(table, ReadGolden(name));
        ASSERT_EQ(table.GetNumRecords(), 1);
        EXPECT_EQ(Int(table, 0, Values::colOperatorId), 1026);
        EXPECT_EQ(Int(table, 0, Values::colOperandNumber), 1);
        EXPECT_EQ(Text(table, 0, Values::colValue), QStringLiteral("Спинка"));
        // The state byte is stored with the row, so a selected row is still selected after
        // loading.
        EXPECT_EQ(table.GetRecordInfo(0), RECORD_SELECTED);
    }
}

TEST(DefaultOperandValuesTest, WrongSignatureLeavesTheTableWithoutRows)
{
    Values table;
    table.CreateFields();
    QByteArray bytes = ReadGolden("defaultvalues.dff");
    bytes[0] = 'x';
    // A wrong first letter means a foreign file, not a damaged one: there is no exception, but the
    // ten blank rows from CreateFields are gone.
    EXPECT_NO_THROW(LoadBytes(table, bytes));
    EXPECT_EQ(table.GetNumRecords(), 0);
    // Two bytes cannot hold the five-byte signature, and this too raises no exception.
    EXPECT_NO_THROW(LoadBytes(table, QByteArray("kv")));
    EXPECT_EQ(table.GetNumRecords(), 0);
}

TEST(DefaultOperandValuesTest, ShortFileThrowsAndKeepsTheRowsReadSoFar)
{
    Values source;
    source.CreateFields();
    source.RecreateData(0);
    AppendValue(source, 1026, 1, QStringLiteral("Полочка"));
    AppendValue(source, 1026, 1, QStringLiteral("Спинка"));
    const QByteArray bytes = StoreBytes(source);

    Values table;
    table.CreateFields();
    // Cutting three bytes ends the data inside the text of the second row, so only the first row
    // is complete.
    EXPECT_THROW(LoadBytes(table, bytes.left(bytes.size() - 3)), CArchiveException);
    ASSERT_EQ(table.GetNumRecords(), 1);
    EXPECT_EQ(Text(table, 0, Values::colValue), QStringLiteral("Полочка"));
    // A row count that the file cannot hold is refused before any row.
    QByteArray huge = bytes.left(7) + QByteArray("\xff\xff\xff\x7f", 4);
    // The seven bytes kept are signature and version; the count after them reads as 0x7fffffff,
    // low byte first. The row left by the previous load must go too.
    EXPECT_THROW(LoadBytes(table, huge), CArchiveException);
    EXPECT_EQ(table.GetNumRecords(), 0);
}

TEST(DefaultOperandValuesTest, FilterShowsOneOperandWithoutCommentsAndHidesTheKeyColumns)
{
    Values table;
    table.CreateFields();
    table.RecreateData(0);
    AppendValue(table, 1026, 1, QStringLiteral("Спинка"));
    AppendValue(table, 1026, 2, QStringLiteral("Основная"));
    AppendValue(table, 1026, 1, QStringLiteral("Полочка"));
    AppendValue(table, 1026, 1, QStringLiteral("Рукав"));
    table.CommentRecord(3);

    // The comment survives writing and reading.
    Values reread;
    reread.CreateFields();
    LoadBytes(reread, StoreBytes(table));
    ASSERT_EQ(reread.GetNumRecords(), 4);
    EXPECT_TRUE(reread.GetIsComment(3));

    // Rows 0, 2 and 3 belong to this operand, but row 3 is commented, so rows 0 and 2 are shown.
    // The hidden key columns hold the same pair in each shown row.
    reread.FilterForOperand(1026, 1);
    EXPECT_EQ(ShownValues(reread), (QStringList{QStringLiteral("Спинка"), QStringLiteral("Полочка")}));
    EXPECT_TRUE(reread.GetField(Values::colValue)->GetReadOnly());
    EXPECT_FALSE(reread.GetField(Values::colOperatorId)->GetVisible());
    EXPECT_FALSE(reread.GetField(Values::colOperandNumber)->GetVisible());

    // Clearing undoes all of it: the commented row is shown again and the value column can be
    // edited.
    reread.ClearOperandFilter();
    EXPECT_EQ(reread.GetNumShowRecords(), 4);
    EXPECT_FALSE(reread.GetField(Values::colValue)->GetReadOnly());
    EXPECT_TRUE(reread.GetField(Values::colOperatorId)->GetVisible());
    EXPECT_TRUE(reread.GetField(Values::colOperandNumber)->GetVisible());
}

TEST(DefaultOperandValuesTest, ReloadWhileFilteredShowsTheNewRowsOfThatOperand)
{
    Values source;
    source.CreateFields();
    source.RecreateData(0);
    AppendValue(source, 1026, 1, QStringLiteral("Спинка"));
    AppendValue(source, 1026, 2, QStringLiteral("Основная"));

    Values table;
    table.CreateFields();
    // The filter is set while the table has only blank rows. The load must keep it and work out
    // the shown rows again.
    table.FilterForOperand(1026, 1);
    LoadBytes(table, StoreBytes(source));
    EXPECT_EQ(ShownValues(table), QStringList{QStringLiteral("Спинка")});
}

// New piece names are added once each, after the rows; a name that is only
// another operand's value, or only a commented one, is not offered yet.
TEST(DefaultOperandValuesTest, PieceNamesAreAddedWhenTheListDoesNotOfferThem)
{
    Values table;
    table.CreateFields();
    table.RecreateData(0);
    AppendValue(table, 1026, 1, QStringLiteral("Перед"));
    AppendValue(table, 1002, 1, QStringLiteral("Спинка"));
    AppendValue(table, 1026, 1, QStringLiteral("Рукав"));
    table.CommentRecord(2);
    // The first name is already offered for operator 1026, operand 1, and an empty name is
    // skipped.
    EXPECT_EQ(table.AddPieceNames({QStringLiteral("Перед"), QString()}), 0);
    // One name exists only under operator 1002 and the other only in a commented row, so both are
    // new, and the repeated one is added once. They become rows 3 and 4.
    EXPECT_EQ(table.AddPieceNames({QStringLiteral("Спинка"), QStringLiteral("Рукав"), QStringLiteral("Рукав")}), 2);
    ASSERT_EQ(table.GetNumRecords(), 5);
    EXPECT_EQ(table.GetNumShowRecords(), 5);
    EXPECT_EQ(table.GetField(Values::colValue)->GetAsString(table.GetRecordPtr(3)), QStringLiteral("Спинка"));
    EXPECT_EQ(table.GetField(Values::colValue)->GetAsString(table.GetRecordPtr(4)), QStringLiteral("Рукав"));
    EXPECT_EQ(table.GetField(Values::colOperatorId)->GetAsInteger(table.GetRecordPtr(4)), 1026);
    EXPECT_EQ(table.GetField(Values::colOperandNumber)->GetAsInteger(table.GetRecordPtr(4)), 1);
}

TEST(DefaultOperandBehaviourTest, RoundTripKeepsEverySwitchAndTheStateByte)
{
    Behaviour table;
    table.CreateFields();
    ASSERT_EQ(table.GetNumRecords(), 10);
    EXPECT_EQ(table.GetField(Behaviour::colAutoStepForward)->GetDisplayLabel(), QStringLiteral("Сразу выполнить"));
    EXPECT_EQ(table.GetField(Behaviour::colAutoStepForward)->GetDisplayWidth(), 100);
    EXPECT_EQ(table.GetField(Behaviour::colAutoCallList)->GetDisplayLabel(), QStringLiteral("Вызов списка"));
    EXPECT_EQ(table.GetField(Behaviour::colReplaceListValue)->GetDisplayLabel(), QStringLiteral("Замена списком"));
    EXPECT_EQ(table.GetField(Behaviour::colAutoStepList)->GetDisplayLabel(), QStringLiteral("Выполнить из списка"));
    EXPECT_EQ(table.GetField(Behaviour::colAutoStepList)->GetDisplayWidth(), 120);

    // The setters write to the row opened by Edit, so the loop must run before Post.
    table.GotoRecord(4);
    table.Edit();
    // Indexed by column number. The entry for colDefValue is a filler, because that column takes
    // text.
    const int values[7] = {1047, 3, 0, 1, 0, 1, 1};
    for (int column = 0; column < 7; ++column) {
        if (column == Behaviour::colDefValue)
            table.GetField(column)->SetAsString(QStringLiteral("5.0"));
        else
            table.GetField(column)->SetAsInteger(values[column]);
    }
    table.Post();
    table.CommentRecord(4);

    // No signature comes first here. An empty text takes 4 bytes and "5.0" takes 4 + 6, which
    // gives 6 + 9 * 29 + 35 = 302 bytes.
    const QByteArray bytes = StoreBytes(table);
    // Version 0 and ten rows of 1 + 4 + 4 + text + 16 bytes.
    EXPECT_EQ(bytes.size(), 2 + 4 + 9 * (25 + 4) + (25 + 4 + 2 * 3));

    Behaviour reread;
    reread.CreateFields();
    LoadBytes(reread, bytes);
    // The nine blank rows are dropped on loading, so the edited row 4 comes back as row 0.
    ASSERT_EQ(reread.GetNumRecords(), 1);
    EXPECT_EQ(reread.GetRecordInfo(0), RECORD_COMMENT);
    EXPECT_EQ(Text(reread, 0, Behaviour::colDefValue), QStringLiteral("5.0"));
    for (int column : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(Int(reread, 0, column), values[column]) << column;
}

class DefaultOperandLookupTest : public HiveTest
{
};

TEST_F(DefaultOperandLookupTest, SwitchesOfTheSettingsTableShowYesAndNo)
{
    CICParamsVuredaruzaz params;
    CICDataSetYesNo& yesNo = params.m_yesNo;
    // Column 0 holds the stored number and column 1 its text. Yes comes first, and the lookup list
    // checked below has the same order.
    ASSERT_EQ(yesNo.GetNumRecords(), 2);
    EXPECT_EQ(Int(yesNo, 0, 0), 1);
    EXPECT_EQ(Text(yesNo, 0, 1), QStringLiteral("Да"));
    EXPECT_EQ(Int(yesNo, 1, 0), 0);
    EXPECT_EQ(Text(yesNo, 1, 1), QStringLiteral("Нет"));
    EXPECT_TRUE(yesNo.GetField(0)->GetReadOnly());
    EXPECT_TRUE(yesNo.GetField(1)->GetReadOnly());

    Behaviour& table = params.m_defaultBehaviour;
    table.GotoRecord(0);
    table.Edit();
    table.GetField(Behaviour::colAutoStepForward)->SetAsInteger(1);
    table.GetField(Behaviour::colAutoCallList)->SetAsInteger(0);
    table.Post();
    BYTE* record = table.GetRecordPtr(0);
    EXPECT_EQ(table.GetField(Behaviour::colAutoStepForward)->GetMasterString(record), QStringLiteral("Да"));
    EXPECT_EQ(table.GetField(Behaviour::colAutoCallList)->GetMasterString(record), QStringLiteral("Нет"));
    EXPECT_EQ(table.GetField(Behaviour::colAutoStepList)->GetLookupList(),
              (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}

} // namespace
