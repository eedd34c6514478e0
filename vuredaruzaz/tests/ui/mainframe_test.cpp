#include "platform/strings.h"
#include "vuredaruzaz/ui/mainframe.h"

#include <QMdiArea>
#include <gtest/gtest.h>

TEST(MainFrame, TitleFromStringTableAndMdiArea)
{
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(frame.windowTitle(), kv::LoadStr(128));
    EXPECT_FALSE(frame.windowTitle().isEmpty());
    EXPECT_NE(frame.MdiArea(), nullptr);
    frame.close();
}
