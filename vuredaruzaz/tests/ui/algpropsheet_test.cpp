// The algorithm parameter sheet shows the given initial-variable table on
// its one page under its caption.

#include "vuredaruzaz/ui/algpropsheet.h"

#include "interpreter/interptables.h"
#include "platform/strings.h"
#include "settings/ui/proppageinitalg.h"
#include "tabulon/grid/dbgrid.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

TEST(AlgorithmPropSheet, ShowsTheTableItIsGiven)
{
    CICInitVars vars;
    vars.CreateFields();
    CICAlgoritthmPropSheet sheet;
    sheet.SetInitVars(&vars);
    EXPECT_EQ(sheet.windowTitle(), kv::LoadStr(3025));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Параметры алгоритма"));
    QTimer::singleShot(0, &sheet, [&sheet] { sheet.accept(); });
    EXPECT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(sheet.Page()->Grid()->GetDataSet(), &vars);
    EXPECT_FALSE(sheet.IsModified());
}

// The page's columns are stretched over the grid as the sheet shows it, not
// over the width the grid had before it was laid out.
TEST(AlgorithmPropSheet, ColumnsFillTheGridOnceShown)
{
    CICInitVars vars;
    vars.CreateFields();
    CICAlgoritthmPropSheet sheet;
    sheet.SetInitVars(&vars);
    int virtualWidth = 0, clientWidth = 0, valueWidth = 0;
    QTimer::singleShot(50, &sheet, [&] {
        CICDbGrid* grid = sheet.Page()->Grid();
        virtualWidth = grid->GetVirtualWidth();
        clientWidth = grid->viewport()->width();
        valueWidth = grid->GetColumnWidth(grid->GetColumnCount() - 1);
        sheet.reject();
    });
    sheet.exec();
    EXPECT_GT(clientWidth, 300);
    EXPECT_EQ(virtualWidth, clientWidth);
    EXPECT_GT(valueWidth, 60);
}
