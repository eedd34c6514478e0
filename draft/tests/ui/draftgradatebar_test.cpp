/*
 * Drives a bar built without a parent, checking captions and the index limit first, then both
 * signals through lambdas that append to local vectors.
 */
#include "draft/ui/draftgradatebar.h"

#include "platform/exceptions.h"

#include <QPushButton>
#include <vector>
#include <gtest/gtest.h>

TEST(DraftGradateBar, ButtonsAndContextHelp)
{
    CICDraftGradateBar bar;
    EXPECT_EQ(bar.GetButton(CICDraftGradateBar::ButtonGrid)->text(), QStringLiteral("Сетка"));
    EXPECT_EQ(bar.GetButton(CICDraftGradateBar::ButtonFixedPoint)->text(), QStringLiteral("Неподвижная точка"));
    // BUTTON_COUNT is 4, so 4 is the first index past the last button.
    EXPECT_THROW(bar.GetButton(4), CInvalidArgException);

    std::vector<int> clicks;
    QObject::connect(&bar, &CICDraftGradateBar::buttonClicked, [&](int button) { clicks.push_back(button); });
    bar.GetButton(CICDraftGradateBar::ButtonShowAll)->click();
    EXPECT_EQ(clicks, std::vector<int>{int(CICDraftGradateBar::ButtonShowAll)});

    std::vector<unsigned> help;
    QObject::connect(&bar, &CICDraftGradateBar::helpRequested, [&](unsigned context) { help.push_back(context); });
    EXPECT_EQ(bar.HelpHitTest(), 10002u);
    EXPECT_EQ(bar.OnCommandHelp(0), 10002u);
    EXPECT_EQ(bar.OnCommandHelp(777), 777u);
    // HelpHitTest returns the context without emitting, so the three calls leave two entries.
    EXPECT_EQ(help, (std::vector<unsigned>{10002u, 777u}));
}
