// The login of the construction program records in its profile which
// program and version ran ("Settings"/"Version").

#include "shelltestkit.h"

#include "platform/profile.h"

namespace {

using namespace kvtest;

TEST_F(ShellTest, TheLoginRecordsTheProgramAndItsVersion)
{
    const QString section = QStringLiteral("Settings"), entry = QStringLiteral("Version");
    kv::DeleteProfileEntry(section, entry);
    ASSERT_TRUE(StartLoggedIn());
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(kv::GetProfileString(section, entry), QStringLiteral("Devirevorav,23,35,0,0"));
}

} // namespace
