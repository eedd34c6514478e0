/*
 * Checks the text that CICRegistry writes when it exports the program's registry branch from both
 * hives. The tests put values in through m_user and m_machine, then call Export, which writes a
 * file, reads it back and returns its lines. Export also leaves the raw bytes in m_bytes, so
 * checks on encoding or on absent text must come after it. The hives are the per-test files of
 * HiveTest, so each test sees only the keys it wrote itself.
 */
#include "settings/icregistry.h"
#include "settings/tests/hivefixture.h"

#include "geometry/exception.h"
#include "platform/codepage.h"

#include <QFile>

using kv::RegHive;

namespace {

const QString kBranch = QStringLiteral("Software\\Kroveta\\325");

class RegistryExportTest : public HiveTest
{
protected:
    // The export as text, lines without their CR LF.
    QStringList Export()
    {
        // The file lies in the same temporary folder as the hive files, and a second call within
        // one test overwrites it.
        const QString file = m_dir.filePath(QStringLiteral("export.reg"));
        CICRegistry(RegHive::CurrentUser).ExportToFile(file);
        QFile f(file);
        // EXPECT is used because an ASSERT returns without a value, which does not compile in a
        // function that returns a list.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        m_bytes = f.readAll();
        EXPECT_TRUE(m_bytes.endsWith("\r\n"));
        QStringList lines = kv::FromCp1251(m_bytes).split(QStringLiteral("\r\n"));
        // Text that ends in CR LF splits into one empty piece too many: "a", CR LF, CR LF gives
        // "a", "", "" and becomes "a", "". The check on the ending above matters because without
        // it a real line would be dropped here.
        lines.removeLast();
        return lines;
    }

    // Both objects are constructed before HiveTest::SetUp redirects the hives, so the tests need
    // writes through them to follow a redirection made later.
    CRegistry m_user{RegHive::CurrentUser};
    CRegistry m_machine{RegHive::LocalMachine};
    QByteArray m_bytes;
};

TEST_F(RegistryExportTest, EmptyHivesGiveTheHeaderAlone)
{
    const QStringList lines = Export();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("REGEDIT4"));
    // A branch that does not exist gives no section line at all.
    EXPECT_FALSE(m_bytes.contains('['));
}

TEST_F(RegistryExportTest, MachineBranchFirstThenUserBranchDepthFirst)
{
    // The values are written in another order than the expected one: the user hive before the
    // machine hive, and Sub before its parent Section. The order of the export therefore cannot
    // come from the order of writing.
    ASSERT_TRUE(m_user.WriteDword(kBranch, QStringLiteral("Top"), 1));
    ASSERT_TRUE(m_user.WriteDword(kBranch + QStringLiteral("\\Section\\Sub"), QStringLiteral("Count"), 255));
    ASSERT_TRUE(m_user.WriteString(kBranch + QStringLiteral("\\Section"), QStringLiteral("Name"), QStringLiteral("Иван")));
    ASSERT_TRUE(m_machine.WriteString(kBranch + QStringLiteral("\\Common"), QStringLiteral("Folder"), QStringLiteral("x")));
    // Outside the branch: not exported.
    ASSERT_TRUE(m_user.WriteDword(QStringLiteral("Software\\Other"), QStringLiteral("No"), 1));

    const QStringList lines = Export();
    // Every key gives its header, its values and a blank line. A key without values keeps its
    // header too, like the machine branch, which exists only because Common was written below it.
    // The number 255 appears as eight hexadecimal digits, 000000ff.
    EXPECT_EQ(lines, (QStringList{
                         "REGEDIT4",
                         "",
                         "[HKEY_LOCAL_MACHINE\\Software\\Kroveta\\325]",
                         "",
                         "[HKEY_LOCAL_MACHINE\\Software\\Kroveta\\325\\Common]",
                         "\"Folder\"=\"x\"",
                         "",
                         "[HKEY_CURRENT_USER\\Software\\Kroveta\\325]",
                         "\"Top\"=dword:00000001",
                         "",
                         "[HKEY_CURRENT_USER\\Software\\Kroveta\\325\\Section]",
                         "\"Name\"=\"Иван\"",
                         "",
                         "[HKEY_CURRENT_USER\\Software\\Kroveta\\325\\Section\\Sub]",
                         "\"Count\"=dword:000000ff",
                         "",
                     }));
    // Texts are 8-bit.
    EXPECT_TRUE(m_bytes.contains(kv::ToCp1251(QStringLiteral("\"Иван\""))));
}

TEST_F(RegistryExportTest, ValuesAreWrittenInFormsThatReadBack)
{
    // Quotes and backslashes are escaped in names as well as in texts. The list "a", "b" is stored
    // with one byte per character, a zero after each text and one more at the end: 61,00,62,00,00.
    // The expandable text is expected in plain quoted form, like an ordinary string.
    const struct {
        const char* name;
        kv::RegValue value;
        const char16_t* line;
    } cases[] = {
        {"Path", kv::RegValue::FromString(QStringLiteral("C:\\Data")), u"\"Path\"=\"C:\\\\Data\""},
        {"Say \"hi\"", kv::RegValue::FromString(QStringLiteral("a \"b\" c")), u"\"Say \\\"hi\\\"\"=\"a \\\"b\\\" c\""},
        {"", kv::RegValue::FromString(QStringLiteral("default")), u"@=\"default\""},
        {"List", kv::RegValue::FromMultiString({QStringLiteral("a"), QStringLiteral("b")}), u"\"List\"=hex(7):61,00,62,00,00"},
        {"Big", kv::RegValue::FromDwordBigEndian(1), u"\"Big\"=hex(5):00,00,00,01"},
        {"Temp", kv::RegValue::FromString(QStringLiteral("%TEMP%\\kv"), true), u"\"Temp\"=\"%TEMP%\\\\kv\""},
    };
    for (const auto& c : cases) {
        CRegistryValue v;
        v.SetRegValue(c.value);
        ASSERT_TRUE(m_user.WriteValue(kBranch, QString::fromLatin1(c.name), v));
    }

    const QStringList lines = Export();
    // Only the presence of each line is checked, so the order of values within a key is left open
    // here.
    for (const auto& c : cases)
        EXPECT_TRUE(lines.contains(QString::fromUtf16(c.line))) << c.name << "\n" << lines.join('\n').toStdString();
}

TEST_F(RegistryExportTest, BinaryAndUnknownValuesGiveNoLine)
{
    const struct {
        const char* name;
        kv::RegValue value;
    } cases[] = {
        {"Bin", kv::RegValue::FromBinary(QByteArray("\x01\xab", 2))},
        {"None", kv::RegValue{kv::RegNone, QByteArray("\x01", 1)}},
        {"Qword", kv::RegValue{11, QByteArray(8, '\x02')}},
    };
    for (const auto& c : cases) {
        CRegistryValue v;
        v.SetRegValue(c.value);
        ASSERT_TRUE(m_user.WriteValue(kBranch + QStringLiteral("\\Bars"), QString::fromLatin1(c.name), v));
    }
    // Written after the skipped values, to show that they do not end the listing of their key.
    ASSERT_TRUE(m_user.WriteDword(kBranch + QStringLiteral("\\Bars"), QStringLiteral("After"), 7));

    const QStringList lines = Export();
    // The list is compared whole, so a skipped value may not leave even a blank line behind.
    // Nothing was written to the machine hive, so its branch has no header.
    EXPECT_EQ(lines, (QStringList{
                         "REGEDIT4",
                         "",
                         "[HKEY_CURRENT_USER\\Software\\Kroveta\\325]",
                         "",
                         "[HKEY_CURRENT_USER\\Software\\Kroveta\\325\\Bars]",
                         "\"After\"=dword:00000007",
                         "",
                     }));
}

TEST_F(RegistryExportTest, SecretValuesAreLeftOut)
{
    ASSERT_TRUE(m_machine.WriteString(kBranch + QStringLiteral("\\Admin"), QStringLiteral("DefaultAdminPassword"),
                                      QStringLiteral("plumet-secret")));
    ASSERT_TRUE(m_user.WriteString(kBranch + QStringLiteral("\\Connect"), QStringLiteral("password"),
                                   QStringLiteral("db-secret")));
    ASSERT_TRUE(m_user.WriteString(kBranch + QStringLiteral("\\Connect"), QStringLiteral("User"), QStringLiteral("sysdba")));

    const QStringList lines = Export();
    EXPECT_TRUE(lines.contains(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Kroveta\\325\\Admin]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\"User\"=\"sysdba\"")));
    // The first check covers the common ending of both stored texts, the second the value names in
    // any letter case. Together they show that the whole line is dropped, not just the text after
    // the equals sign.
    EXPECT_FALSE(m_bytes.contains("secret"));
    EXPECT_FALSE(m_bytes.toLower().contains("password"));
}

TEST_F(RegistryExportTest, UnwritableFileThrowsWithItsName)
{
    // Two folder levels are absent, and the export is expected to fail rather than create them.
    const QString file = m_dir.filePath(QStringLiteral("missing/folder/export.reg"));
    try {
        CICRegistry(RegHive::CurrentUser).ExportToFile(file);
        FAIL() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2069u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Error by creating file %1.").arg(file));
    }
}

TEST_F(RegistryExportTest, ExportKeepsTheRootAndWorksAsAPlainRegistry)
{
    CICRegistry reg(RegHive::CurrentUser);
    ASSERT_TRUE(reg.WriteDword(kBranch, QStringLiteral("N"), 3));
    // Both exports read the machine hive through an object whose root is the user hive. A root
    // changed on the way and not put back would show in GetRoot and send the ReadDword below to
    // the wrong hive.
    reg.ExportBranch(RegHive::LocalMachine, kBranch, nullptr);
    reg.ExportToFile(m_dir.filePath(QStringLiteral("x.reg")));
    EXPECT_EQ(reg.GetRoot(), RegHive::CurrentUser);
    uint32_t n = 0;
    ASSERT_TRUE(reg.ReadDword(kBranch, QStringLiteral("N"), n));
    EXPECT_EQ(n, 3u);
}

} // namespace
