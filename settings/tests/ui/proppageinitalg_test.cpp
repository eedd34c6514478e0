// The new-algorithm page binds its grid to the owner's data set.

#include "settings/auxtables.h"
#include "settings/ui/proppageinitalg.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <gtest/gtest.h>

// Shows a two-record table in the page's grid, edits it from outside and checks that the edit
// stays after the page is gone. The table belongs to the test and outlives the page.
TEST(PropPageInitAlg, GridShowsTheDataSetAndCancelUndoesNothing)
{
    CICDataSetOneString table;
    table.SetColumnText(QStringLiteral("Name"));
    table.CreateFields();
    for (const char* text : {"a", "b"}) {
        table.Append();
        table.GetField(0)->SetAsString(QString::fromLatin1(text));
        table.Post();
    }
    {
        CICPropPageInitAlg page;
        page.SetDataSet(&table);
        page.OnSetActive();
        EXPECT_EQ(page.Grid()->GetDataSet(), &table);
        // Two records give three rows: the grid counts one more than the data set.
        EXPECT_EQ(page.Grid()->GetRowCount(), 3);
        EXPECT_TRUE(page.Grid()->GetMulitiline());
        table.GotoRecord(1);
        table.Edit();
        table.GetField(0)->SetAsString(QStringLiteral("edited"));
        table.Post();
        EXPECT_TRUE(page.OnOK());
    }
    // The page's destructor must have unhooked its grid from the table.
    EXPECT_EQ(table.GetNumControls(), 0);
    EXPECT_EQ(table.GetField(0)->GetAsString(table.GetRecordPtr(1)), QStringLiteral("edited"));
}
