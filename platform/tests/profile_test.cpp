/*
 * Tests settings kept per program as registry values: texts and integers go in through the profile
 * calls and are checked both through those calls and directly in the hive. A fixture points the
 * current-user hive at a temporary file and picks a program name, process-wide state on which the
 * key path depends. The tests cover the stored types, the defaults for absent or mistyped values,
 * the separation between programs, and the deletion of entries and sections.
 */
#include "platform/profile.h"
#include "platform/regstore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

class ProfileTest : public ::testing::Test
{
protected:
    // The hive is redirected before any profile call, so the writes land in the temporary folder.
    // The program name found on entry is kept for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        RegStore::SetHiveFile(RegHive::CurrentUser, m_dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
        m_program = ProfileProgram();
        SetProfileProgram(QStringLiteral("Devirevorav"));
    }

    void TearDown() override
    {
        // Both settings outlive the test object, so they are put back here; the empty file name
        // ends the redirection.
        SetProfileProgram(m_program);
        RegStore::SetHiveFile(RegHive::CurrentUser, QString());
    }

    QTemporaryDir m_dir;
    QString m_program;
};

TEST_F(ProfileTest, ValuesLiveUnderTheProgramsKeyWithTheirTypes)
{
    EXPECT_EQ(ProfileKeyPath(), QStringLiteral("Software\\Kroveta\\325\\Devirevorav"));
    ASSERT_TRUE(WriteProfileString(QStringLiteral("CICDataSetAllVars"), QStringLiteral("SortField"),
                                   QStringLiteral("Имя")));
    ASSERT_TRUE(WriteProfileInt(QStringLiteral("CICDataSetAllVars"), QStringLiteral("SortType"), -1));

    const QString key = QStringLiteral("Software\\Kroveta\\325\\Devirevorav\\CICDataSetAllVars");
    RegValue v;
    ASSERT_EQ(RegStore::QueryValue(RegHive::CurrentUser, key, QStringLiteral("SortField"), v), RegStatus::Ok);
    EXPECT_EQ(v, RegValue::FromString(QStringLiteral("Имя")));
    ASSERT_EQ(RegStore::QueryValue(RegHive::CurrentUser, key, QStringLiteral("SortType"), v), RegStatus::Ok);
    // The integer is stored as an unsigned 32-bit value: -1 becomes 0xFFFFFFFF, and GetProfileInt
    // below turns it back into -1.
    EXPECT_EQ(v, RegValue::FromDword(0xFFFFFFFFu));

    EXPECT_EQ(GetProfileString(QStringLiteral("CICDataSetAllVars"), QStringLiteral("SortField")), QStringLiteral("Имя"));
    EXPECT_EQ(GetProfileInt(QStringLiteral("CICDataSetAllVars"), QStringLiteral("SortType"), 1), -1);
    // An empty text is a value, not the default.
    ASSERT_TRUE(WriteProfileString(QStringLiteral("Point Mask"), QStringLiteral("Mask1"), QString()));
    EXPECT_EQ(GetProfileString(QStringLiteral("Point Mask"), QStringLiteral("Mask1"), QStringLiteral("def")), QString());
}

TEST_F(ProfileTest, MissingOrMistypedValuesGiveTheDefault)
{
    ASSERT_TRUE(WriteProfileString(QStringLiteral("Colors"), QStringLiteral("ColorForAttached"), QStringLiteral("12")));
    ASSERT_TRUE(WriteProfileInt(QStringLiteral("Colors"), QStringLiteral("Number"), 7));

    // Text is not parsed as a number: the stored "12" gives the default 0xFFFF00, not 12.
    EXPECT_EQ(GetProfileInt(QStringLiteral("Colors"), QStringLiteral("ColorForAttached"), 0xFFFF00), 0xFFFF00);
    EXPECT_EQ(GetProfileString(QStringLiteral("Colors"), QStringLiteral("Number"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(GetProfileInt(QStringLiteral("Colors"), QStringLiteral("Missing"), 3), 3);
    // Here the section itself is absent, which gives the default just as an absent entry does.
    EXPECT_EQ(GetProfileInt(QStringLiteral("Nowhere"), QStringLiteral("Number"), 4), 4);
    EXPECT_EQ(GetProfileString(QStringLiteral("Nowhere"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));

    // Without a program name there is no profile.
    SetProfileProgram(QString());
    EXPECT_EQ(GetProfileInt(QStringLiteral("Colors"), QStringLiteral("Number"), 9), 9);
    EXPECT_FALSE(WriteProfileInt(QStringLiteral("Colors"), QStringLiteral("Number"), 1));
    EXPECT_FALSE(WriteProfileString(QStringLiteral("Colors"), QStringLiteral("Text"), QStringLiteral("t")));
    SetProfileProgram(QStringLiteral("Devirevorav"));
    // The 7 written at the start is still there, so the refused write of 1 changed nothing.
    EXPECT_EQ(GetProfileInt(QStringLiteral("Colors"), QStringLiteral("Number"), 9), 7);

    // Each program has its own profile.
    SetProfileProgram(QStringLiteral("Ladderon"));
    // The same section and entry hold 7 under the first program, so getting 9 shows that the name
    // takes part in the lookup.
    EXPECT_EQ(GetProfileInt(QStringLiteral("Colors"), QStringLiteral("Number"), 9), 9);
}

TEST_F(ProfileTest, DeletingEntriesAndSections)
{
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(WriteProfileString(QStringLiteral("Line Mask"), QStringLiteral("Mask%1").arg(n),
                                       QStringLiteral("m%1").arg(n)));
    EXPECT_TRUE(DeleteProfileEntry(QStringLiteral("Line Mask"), QStringLiteral("Mask2")));
    EXPECT_EQ(GetProfileString(QStringLiteral("Line Mask"), QStringLiteral("Mask2")), QString());
    EXPECT_EQ(GetProfileString(QStringLiteral("Line Mask"), QStringLiteral("Mask3")), QStringLiteral("m3"));

    EXPECT_TRUE(DeleteProfileSection(QStringLiteral("Line Mask")));
    EXPECT_FALSE(RegStore::KeyExists(RegHive::CurrentUser, ProfileKeyPath() + QLatin1String("\\Line Mask")));
    EXPECT_TRUE(DeleteProfileSection(QStringLiteral("Line Mask")));   // already gone
    // Removing a section leaves the program's own key in place.
    EXPECT_TRUE(RegStore::KeyExists(RegHive::CurrentUser, ProfileKeyPath()));
}

} // namespace
