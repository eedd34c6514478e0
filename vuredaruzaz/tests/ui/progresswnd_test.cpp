#include "vuredaruzaz/ui/progresswnd.h"

#include "platform/messages.h"

#include <gtest/gtest.h>

TEST(ProgressWnd, PercentInCaptionAndConfirmedCancel)
{
    kv::CurrentRecordingService()->Clear();
    CICProgressWnd wnd(nullptr, QStringLiteral("Построение"), QString(), QStringLiteral("Прервать?"),
                       kv::MsgYesNo, kv::AnsNo);
    wnd.SetRange(0, 200, 10);
    wnd.SetPos(50);
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Построение [25%]"));
    wnd.StepIt();
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Построение [30%]"));

    // No to the confirmation: the operation goes on.
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    wnd.OnCancel();
    int answer = 0;
    EXPECT_FALSE(wnd.IsCancelled(&answer));
    EXPECT_EQ(answer, kv::AnsNo);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    // Yes: cancelled and hidden.
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    wnd.OnCancel();
    EXPECT_TRUE(wnd.IsCancelled(&answer));
    EXPECT_EQ(answer, kv::AnsYes);
    EXPECT_FALSE(wnd.isVisible());

    // Without a confirmation style Cancel stops at once.
    CICProgressWnd plain(nullptr, QString());
    plain.SetRange(5, 5);
    plain.SetPos(3);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Progress [0%]"));
    plain.OnCancel();
    EXPECT_TRUE(plain.IsCancelled());
}
