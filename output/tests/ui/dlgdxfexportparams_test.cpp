// The DXF export parameters: the values shown and taken back, and the four
// name parts enabled only with a composite name.

#include "output/ui/dlgdxfexportparams.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace {

TEST(DlgDxfExportParamsTest, NamePartsFollowTheCompositeName)
{
    CICDlgDxfExportParams dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры экспорта в dxf"));
    EXPECT_EQ(dialog.Box(2)->text(), QStringLiteral("Сплайнировать плавные линии"));
    EXPECT_EQ(dialog.Box(12)->objectName(), QStringLiteral("1431"));
    dialog.m_values = {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1};
    dialog.ShowValues();
    for (int i = 8; i <= 11; ++i)
        EXPECT_TRUE(dialog.Box(i)->isEnabled()) << i;
    // Unchecking the composite name disables the parts; they keep their marks.
    dialog.Box(7)->click();
    for (int i = 8; i <= 11; ++i)
        EXPECT_FALSE(dialog.Box(i)->isEnabled()) << i;
    EXPECT_TRUE(dialog.Box(8)->isChecked());
    dialog.Box(1)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.m_values, (std::array<int, 13>{1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1}));
}

} // namespace
