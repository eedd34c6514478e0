/*
 * Checks that the buttons of the bar can be reached by index and by command identifier, and that
 * both ways lead to the same captions. Clicks are then made on buttons found in each way, and two
 * signals report them, one with the index and one with the identifier. The bar's help identifier
 * is checked last.
 */
#include "views/ui/draftgradatebar.h"

#include "platform/exceptions.h"

#include <QPushButton>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

TEST(DraftGradateBar, ButtonsAndContextHelp)
{
    CICDraftGradateBar bar;
    EXPECT_EQ(bar.GetButton(CICDraftGradateBar::ButtonGrid)->text(), QStringLiteral("Сетка"));
    EXPECT_EQ(bar.GetButton(CICDraftGradateBar::ButtonFixedPoint)->text(), QStringLiteral("Неподвижная точка"));
    // The indices run from 0 to 3, so 4 is the first invalid one.
    EXPECT_THROW(bar.GetButton(4), CInvalidArgException);
    EXPECT_THROW(CICDraftGradateBar::GetCommandId(-1), CInvalidArgException);

    // The view finds the buttons by their commands.
    const std::pair<unsigned, const char*> commands[] = {
        {ID_GRADATE_GRID, "Сетка"},
        {ID_GRADATE_CLEAR, "Очистить"},
        {ID_GRADATE_SHOW_ALL, "Показать все"},
        {ID_GRADATE_FIXED_POINT, "Неподвижная точка"},
    };
    // The table above must follow the order of the button indices and have at least BUTTON_COUNT
    // rows.
    for (int i = 0; i < CICDraftGradateBar::BUTTON_COUNT; ++i) {
        EXPECT_EQ(CICDraftGradateBar::GetCommandId(i), commands[i].first) << i;
        ASSERT_NE(bar.GetCommandButton(commands[i].first), nullptr) << i;
        EXPECT_EQ(bar.GetCommandButton(commands[i].first)->text(), QString::fromUtf8(commands[i].second)) << i;
    }
    // An unknown command gives null, whereas a bad index throws.
    EXPECT_EQ(bar.GetCommandButton(1353), nullptr);

    std::vector<int> clicks;
    std::vector<unsigned> ids;
    QObject::connect(&bar, &CICDraftGradateBar::buttonClicked, [&](int button) { clicks.push_back(button); });
    QObject::connect(&bar, &CICDraftGradateBar::commandClicked, [&](unsigned id) { ids.push_back(id); });
    // One button is found by index and the other by command, yet each click must send both
    // signals, in click order.
    bar.GetButton(CICDraftGradateBar::ButtonShowAll)->click();
    bar.GetCommandButton(ID_GRADATE_FIXED_POINT)->click();
    EXPECT_EQ(clicks, (std::vector<int>{int(CICDraftGradateBar::ButtonShowAll), int(CICDraftGradateBar::ButtonFixedPoint)}));
    EXPECT_EQ(ids, (std::vector<unsigned>{ID_GRADATE_SHOW_ALL, ID_GRADATE_FIXED_POINT}));

    EXPECT_EQ(bar.HelpHitTest(), 10002u);
}
