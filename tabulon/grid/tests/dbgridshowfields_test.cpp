// A bound grid's computed cells stay beside their own records when a record
// leaves: deleted, or an insert undone.

#include "tabulon/dataset.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/tests/gridtestutil.h"
#include "tabulon/tabulondefs.h"

#include <gtest/gtest.h>

namespace {

// Name, and a computed column: the record's row number and its name.
class NumberedSet : public CICDataSet
{
public:
    NumberedSet()
    {
        m_pName = AddField(new CICFieldVarChar(this, QStringLiteral("Name")));
        auto* shown = new CICFieldShowStr(this, QStringLiteral("Shown"));
        shown->m_pfnShowString = [](CICDataSet* set, BYTE* record) {
            const int row = record != nullptr ? tabulon::RecordRow(record) : set->GetCurRecord();
            return QStringLiteral("%1 %2").arg(row + 1).arg(set->GetField(0)->GetAsString(set->GetRecordPtr(row)));
        };
        AddField(shown);
        CreateData(0);
    }
    CICField* m_pName;
};

// Rows whose computed cell is not their own record's number and name.
QStringList OutOfStep(CICDbGrid& grid)
{
    QStringList wrong;
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const QString own = QStringLiteral("%1 %2").arg(row).arg(grid.GetItemText(row, 1));
        if (grid.GetItemText(row, 2) != own)
            wrong << grid.GetItemText(row, 2) + " / " + own;
    }
    return wrong;
}

TEST(DbGridShowFieldsTest, ComputedCellsFollowARecordThatLeft)
{
    NumberedSet set;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        set.Append();
        set.m_pName->SetAsString(QString::fromLatin1(name));
        set.Post();
    }
    set.EnableRollback(100);
    CICDbGrid grid;
    ShowGrid(grid);
    grid.SetDataSet(&set);
    ASSERT_EQ(OutOfStep(grid), QStringList());

    set.GotoRecord(1);
    set.Delete();
    ASSERT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(OutOfStep(grid), QStringList());

    set.GotoRecord(2);
    set.Insert();
    set.m_pName->SetAsString(QStringLiteral("new"));
    set.Post();
    EXPECT_EQ(OutOfStep(grid), QStringList());
    for (int step = 0; step < 2; ++step) {
        set.Undo();
        EXPECT_EQ(grid.GetRowCount(), 5) << step;
        EXPECT_EQ(OutOfStep(grid), QStringList()) << step;
        set.Redo();
        EXPECT_EQ(grid.GetRowCount(), 6) << step;
        EXPECT_EQ(OutOfStep(grid), QStringList()) << step;
    }
}

} // namespace
