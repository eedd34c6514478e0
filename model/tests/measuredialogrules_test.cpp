// The measurement sheet's buttons and rows chosen from the variable list,
// and the lines of the real-value trio list.

#include "model/measuredialogrules.h"

#include "model/measurereport.h"
#include "model/modeltriodef.h"
#include "platform/regstore.h"
#include "settings/registry.h"

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Software\\Kroveta\\325\\Devirevorav");

TEST(MeasureSheet, RealValueButtonFollowsTheMachineSetting)
{
    // The value lives in the machine-wide hive and outlasts the process, so it is deleted before
    // the first check and again at the end. Without write access the first ASSERT stops the test.
    CRegistry machine(kv::RegHive::LocalMachine);
    machine.Delete(kKey, QStringLiteral("EnableRealValues"));
    EXPECT_FALSE(RealValuesEnabled(kKey));
    ASSERT_TRUE(machine.WriteDword(kKey, QStringLiteral("EnableRealValues"), 0));
    EXPECT_FALSE(RealValuesEnabled(kKey));
    ASSERT_TRUE(machine.WriteDword(kKey, QStringLiteral("EnableRealValues"), 1));
    EXPECT_TRUE(RealValuesEnabled(kKey));
    // A string of that name is not the DWORD.
    ASSERT_TRUE(machine.WriteString(kKey, QStringLiteral("EnableRealValues"), QStringLiteral("1")));
    EXPECT_FALSE(RealValuesEnabled(kKey));
    machine.Delete(kKey, QStringLiteral("EnableRealValues"));

    // Missing buttons leave their slots empty.
    EXPECT_EQ(MeasureSheetSlots(false, false), (std::array<int, 5> {0, 207, 0, 206, 208}));
    // Both flags on fill slots 0 and 2 with 214 and 211; slots 1, 3 and 4 hold the same buttons
    // either way.
    EXPECT_EQ(MeasureSheetSlots(true, true), (std::array<int, 5> {214, 207, 211, 206, 208}));
    // Width 720: usable 660, slots 132 wide from 11, 138 apart.
    EXPECT_EQ(MeasureSheetSlotRect(0, 720, 5, 20), QRect(11, 5, 132, 20));
    // Slot 2 starts at 11 + 276 = 287; a step of 138 with a width of 132 leaves 6 between
    // neighbours.
    EXPECT_EQ(MeasureSheetSlotRect(2, 720, 5, 20).left(), 11 + 2 * 138);
}

// Puts the columns in the order name, designation, formula, so that one comparison covers the
// whole row.
QStringList RowTexts(const CICMeasureReport& table, int row)
{
    return {table.GetText(row, CICMeasureReport::fldName), table.GetText(row, CICMeasureReport::fldDef),
            table.GetText(row, CICMeasureReport::fldFormula)};
}

TEST(MeasureSheet, CtrlOverwritesTheCurrentRowInsteadOfAppending)
{
    CICMeasureReport table;
    table.RecreateData(0);
    table.AppendRow(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("Д+1"));
    table.AppendRow(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("Ш"));
    // The overwrite goes to the current record, so row 0 is made current first.
    table.GotoRecord(0);
    // Row 0 is replaced and the count stays at two. The passed text "x" does not reach the row:
    // its formula column gets the designation.
    ASSERT_TRUE(WriteChosenMeasure(table, QStringLiteral("Обхват груди"), QStringLiteral("Ог"), QStringLiteral("x"),
                                   true));
    EXPECT_EQ(table.GetNumRecords(), 2);
    EXPECT_EQ(RowTexts(table, 0), (QStringList {QStringLiteral("Обхват груди"), QStringLiteral("Ог"),
                                                 QStringLiteral("Ог")}));
    // With the last argument false the row is added at the end, index 2, again with the
    // designation as its formula.
    ASSERT_TRUE(WriteChosenMeasure(table, QStringLiteral("Рост"), QStringLiteral("Р"), QString(), false));
    EXPECT_EQ(table.GetNumRecords(), 3);
    EXPECT_EQ(RowTexts(table, 2), (QStringList {QStringLiteral("Рост"), QStringLiteral("Р"), QStringLiteral("Р")}));
    // Without a name and a designation nothing is written, so the count remains three even in
    // overwrite mode.
    EXPECT_FALSE(WriteChosenMeasure(table, QString(), QString(), QString(), true));
    EXPECT_EQ(table.GetNumRecords(), 3);
}

TEST(MeasureSheet, RealValueTrioLine)
{
    EXPECT_EQ(RealValueTrioLine(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2"))),
              QStringLiteral("92  170  2"));
}

} // namespace
