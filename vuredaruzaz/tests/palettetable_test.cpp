/*
 * Checks how the operator palette sorts operators into columns, fills its table from them and
 * reacts to category commands. An operator's flags choose its columns, and the columns then become
 * the table's fields, one operator name per row. The sample list is deliberately out of order,
 * because each column has to come out sorted by name.
 */
#include "vuredaruzaz/palettetable.h"

#include "settings/auxtables.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

namespace {

using namespace PaletteRules;

TEST(PaletteTableTest, MainColumnsFollowTheFlags)
{
    const std::vector<CICPaletteOperator> ops = {
        {QStringLiteral("Точка"), FlagMain | FlagCreates},
        {QStringLiteral("Двигать"), FlagMain | FlagCreates | FlagChanges},
        {QStringLiteral("Деталь"), FlagMain | FlagPieces | FlagMakesPieces},
        {QStringLiteral("Надпись"), FlagMain | FlagPieces | FlagPieceAttributes},
        {QStringLiteral("Скрытый"), FlagCreates},   // not a main operator
    };
    // One column takes all main operators; Скрытый lacks FlagMain and is left out at any setting.
    const QList<QStringList> one = BuildMainColumns(ops, 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], (QStringList {"Двигать", "Деталь", "Надпись", "Точка"}));

    const QList<QStringList> two = BuildMainColumns(ops, 2);
    EXPECT_EQ(two[0], (QStringList {"Двигать", "Точка"}));
    EXPECT_EQ(two[1], (QStringList {"Деталь", "Надпись"}));

    const QList<QStringList> three = BuildMainColumns(ops, 3);
    EXPECT_EQ(three[0], (QStringList {"Двигать", "Точка"}));
    // Двигать carries both the creating and the changing flag, so it stands in two columns once
    // these are separate.
    EXPECT_EQ(three[1], (QStringList {"Двигать"}));   // 0x4000 with 0x8000 in both
    EXPECT_EQ(three[2], (QStringList {"Деталь", "Надпись"}));

    // The setting 6 gives four columns.
    const QList<QStringList> four = BuildMainColumns(ops, 6);
    ASSERT_EQ(four.size(), 4);
    // With four columns the pieces are split further, into operators that make them and those that
    // set their attributes.
    EXPECT_EQ(four[2], (QStringList {"Деталь"}));
    EXPECT_EQ(four[3], (QStringList {"Надпись"}));
    EXPECT_EQ(MainColumnTitleIds(6), (QList<unsigned> {17051, 17052, 17053, 17054}));
    EXPECT_EQ(MainColumnTitleIds(2), (QList<unsigned> {16979, 16980}));
}

TEST(PaletteTableTest, TableHasTheLongestColumnsRowsReadOnly)
{
    CICDataSetStringArray table;
    FillMainTable(table, {{"a", "b", "c"}, {"x"}}, {"1", "2"});
    ASSERT_EQ(table.GetNumRecords(), 3);
    EXPECT_EQ(table.GetField(1)->GetAsString(table.GetRecordPtr(0)), QStringLiteral("x"));
    // The second column has one name but the table has three rows; the cells below it may be null
    // or hold no text.
    EXPECT_TRUE(table.GetField(1)->GetIsNull(table.GetRecordPtr(2)) != 0
                || table.GetField(1)->GetAsString(table.GetRecordPtr(2)).isEmpty());
    EXPECT_EQ(table.GetField(0)->GetReadOnly(), 1);
    EXPECT_EQ(table.GetField(0)->GetDisplayLabel(), QStringLiteral("1"));
}

TEST(PaletteTableTest, KindsAndCategoryCommands)
{
    EXPECT_EQ(CommandKind(33014), KindMain);
    EXPECT_EQ(CommandKind(32833), 32);
    EXPECT_EQ(CommandKind(32837), 512);
    EXPECT_EQ(CommandKind(1), -1);
    // Opened from the settings with all operators: all operators stay.
    EXPECT_EQ(NextKind(0, 2, false), 0);
    // Kind 0 is kept just when the last argument is false; with true the requested kind 2 is
    // taken, as it is from kind 4.
    EXPECT_EQ(NextKind(0, 2, true), 2);
    EXPECT_EQ(NextKind(4, 2, false), 2);

    // For the main kind 2 × 250 + 40 gives 540; the same numbers with kind 1 give a wider grid.
    EXPECT_EQ(GridWidth(KindMain, 250, 2), 540);
    EXPECT_EQ(GridWidth(1, 250, 2), 580);
}

} // namespace
