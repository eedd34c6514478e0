// REGEDIT4 exports: the text form byte for byte and exports from a hive.

#include "platform/codepage.h"
#include "platform/regexport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison can
// tell it from an empty file.
QByteArray ReadBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds expected bytes: the UTF-8 literal becomes the single-byte Windows-1251 form that the
// export uses.
QByteArray Cp1251(const char* utf8)
{
    return ToCp1251(QString::fromUtf8(utf8));
}

// The text of a key with one value.
QByteArray OneValue(const char* name, const RegValue& value,
                    RegEdit4Writer::Texts texts = RegEdit4Writer::EditorForm)
{
    // The key gets no name of its own; the header comes from the path given to AddKey, here [K].
    RegKey key;
    key.SetValue(QString::fromUtf8(name), value);
    RegEdit4Writer w(texts);
    w.AddKey(key, "K");
    return w.Bytes();
}

} // namespace

// Each row gives a value's name, its content and the exact line expected in the editor form. An
// empty line means that the value is left out while its key header stays.
TEST(RegExport, ValueLinesByType)
{
    // Quotes and backslashes are escaped in names and texts, and the unnamed value is written as
    // @. A line feed forces hex: that text is written in two-byte units with a two-byte
    // terminator, while %T% and the list take one byte per letter. A DWORD of one byte instead of
    // four falls back to hex(4). Names ending in "password", in any case, are dropped whatever
    // their type.
    const struct { const char* name; RegValue value; const char* line; } cases[] = {
        {"Path", RegValue::FromString("C:\\Data \"x\""), "\"Path\"=\"C:\\\\Data \\\"x\\\"\"\r\n"},
        {"", RegValue::FromString("default"), "@=\"default\"\r\n"},
        {"q\"\\", RegValue::FromString(""), "\"q\\\"\\\\\"=\"\"\r\n"},
        {"Count", RegValue::FromDword(255), "\"Count\"=dword:000000ff\r\n"},
        {"Bin", RegValue::FromBinary(QByteArray("\x01\xAB", 2)), "\"Bin\"=hex:01,ab\r\n"},
        {"Empty", RegValue::FromBinary(QByteArray()), "\"Empty\"=hex:\r\n"},
        {"Exp", RegValue::FromString("%T%", true), "\"Exp\"=hex(2):25,54,25,00\r\n"},
        {"Multi", RegValue::FromMultiString({"a", "b"}), "\"Multi\"=hex(7):61,00,62,00,00\r\n"},
        {"Big", RegValue::FromDwordBigEndian(1), "\"Big\"=hex(5):00,00,00,01\r\n"},
        {"Lines", RegValue::FromString("a\nb"), "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"},
        {"Short", RegValue{RegDword, QByteArray("\x01", 1)}, "\"Short\"=hex(4):01\r\n"},
        {"UserPassword", RegValue::FromString("secret"), ""},
        {"dbPASSWORD", RegValue::FromDword(1), ""},
        {"CanSetPasswordForFile", RegValue::FromDword(1), "\"CanSetPasswordForFile\"=dword:00000001\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneValue(c.name, c.value), QByteArray("REGEDIT4\r\n\r\n[K]\r\n") + c.line + "\r\n") << c.name;
}

// The suite's own export writes expandable strings and links as plain
// texts; one that quotes cannot carry keeps its hex form.
TEST(RegExport, PlainTextsOfExpandableStringsAndLinks)
{
    // The link holds six bytes, the units for a, a backslash and b without a terminator, and comes
    // out as text with the backslash doubled. The expandable text with a line feed stays hex(2),
    // one byte per letter plus a zero.
    const struct { const char* name; RegValue value; const char* line; } cases[] = {
        {"Exp", RegValue::FromString("%T%\\kv", true), "\"Exp\"=\"%T%\\\\kv\"\r\n"},
        {"", RegValue::FromString("%T%", true), "@=\"%T%\"\r\n"},
        {"Link", RegValue{RegLink, QByteArray("a\0\\\0b\0", 6)}, "\"Link\"=\"a\\\\b\"\r\n"},
        {"Lines", RegValue::FromString("a\nb", true), "\"Lines\"=hex(2):61,0a,62,00\r\n"},
        {"Count", RegValue::FromDword(255), "\"Count\"=dword:000000ff\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneValue(c.name, c.value, RegEdit4Writer::PlainTexts),
                  QByteArray("REGEDIT4\r\n\r\n[K]\r\n") + c.line + "\r\n")
            << c.name;
}

TEST(RegExport, LongHexListsContinueOnIndentedLines)
{
    // Forty bytes need 119 characters as a comma-separated list, so they wrap. The split gives the
    // signature, an empty line, the key header, two data lines, the closing empty line and the
    // empty piece after the last line feed: seven.
    const QList<QByteArray> lines = OneValue("Data", RegValue::FromBinary(QByteArray(40, '\x11'))).split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[3].startsWith("\"Data\"=hex:11,11,"));
    EXPECT_TRUE(lines[3].endsWith(",\\\r"));
    // The piece still ends in its carriage return, so 81 bytes mean at most 80 visible characters.
    EXPECT_LE(lines[3].size(), 81);
    EXPECT_TRUE(lines[4].startsWith("  11,"));
    EXPECT_EQ(lines[3].count("11") + lines[4].count("11"), 40);
}

TEST(RegExport, WholeTextInWindows1251)
{
    RegKey root;
    root.name = "325";
    root.SetValue("Имя", RegValue::FromString("Шов"));
    root.SetValue("DbPassword", RegValue::FromString("secret"));
    RegKey* sub = root.Create({"Common", "Sub"});
    sub->SetValue("", RegValue::FromDword(1));
    root.Create({"Other"});

    RegEdit4Writer w;
    // The given path is the whole header of the top key; root.name is not added to it. Subkeys
    // append their names, and a key without values, such as Common, still gets a header.
    w.AddKey(root, "HKEY_CURRENT_USER\\Software\\Kroveta\\325");
    const QByteArray expected = QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kroveta\\325]\r\n\"")
        + Cp1251("Имя") + "\"=\"" + Cp1251("Шов") + "\"\r\n"
        + "\r\n[HKEY_CURRENT_USER\\Software\\Kroveta\\325\\Common]\r\n"
        + "\r\n[HKEY_CURRENT_USER\\Software\\Kroveta\\325\\Common\\Sub]\r\n@=dword:00000001\r\n"
        + "\r\n[HKEY_CURRENT_USER\\Software\\Kroveta\\325\\Other]\r\n\r\n";
    EXPECT_EQ(w.Bytes(), expected);
    EXPECT_FALSE(w.Bytes().contains("secret"));

    // A writer with no keys still gives the signature and an empty line.
    EXPECT_EQ(RegEdit4Writer().Bytes(), QByteArray("REGEDIT4\r\n\r\n"));
}

TEST(RegExport, ExportFromAHive)
{
    QTemporaryDir tmp;
    RegStore::SetHiveFile(RegHive::LocalMachine, tmp.filePath("hklm.reg"));
    ASSERT_EQ(RegStore::WriteString(RegHive::LocalMachine, "Software\\Kroveta\\325\\Connect", "Path", "D:\\db"), RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteString(RegHive::LocalMachine, "Software\\Kroveta\\325\\Connect", "Password", "masterkey"), RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteString(RegHive::LocalMachine, "Software\\Kroveta\\325\\Connect", "DBPassword", "masterkey"), RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteString(RegHive::LocalMachine, "Software\\Kroveta\\325\\Connect", "PasswordPath", "/srv/cfg"), RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteDword(RegHive::LocalMachine, "Software\\Kroveta\\325", "Flags", 0x1A), RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteDword(RegHive::LocalMachine, "Software\\Elsewhere", "X", 1), RegStatus::Ok);

    RegKey tree;
    ASSERT_EQ(ReadRegTree(RegHive::LocalMachine, "Software\\Kroveta\\325", tree), RegStatus::Ok);
    EXPECT_EQ(tree.name, QStringLiteral("325"));
    ASSERT_EQ(tree.subkeys.size(), 1u);
    EXPECT_EQ(tree.subkeys[0]->values.size(), 4u);   // the tree itself is complete

    const QString file = tmp.filePath("out.reg");
    // The trailing backslash does not reach the header. Both names ending in Password are left
    // out, but PasswordPath stays.
    ASSERT_EQ(ExportRegEdit4(RegHive::LocalMachine, "Software\\Kroveta\\325\\", file), RegStatus::Ok);
    EXPECT_EQ(ReadBytes(file), QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kroveta\\325]\r\n"
                                          "\"Flags\"=dword:0000001a\r\n"
                                          "\r\n[HKEY_LOCAL_MACHINE\\Software\\Kroveta\\325\\Connect]\r\n"
                                          "\"Path\"=\"D:\\\\db\"\r\n"
                                          "\"PasswordPath\"=\"/srv/cfg\"\r\n\r\n"));

    const QString none = tmp.filePath("none.reg");
    EXPECT_EQ(ExportRegEdit4(RegHive::LocalMachine, "Software\\Missing", none), RegStatus::NotFound);
    EXPECT_FALSE(QFileInfo::exists(none));
    // The export does not make the missing folders no/dir, so it ends in an I/O error.
    EXPECT_EQ(ExportRegEdit4(RegHive::LocalMachine, "Software\\Kroveta\\325", tmp.filePath("no/dir/out.reg")),
              RegStatus::IoError);

    // Two branches in one file, in the order added.
    RegEdit4Writer both;
    EXPECT_EQ(both.AddBranch(RegHive::LocalMachine, "Software\\Elsewhere"), RegStatus::Ok);
    // A branch that is not found adds nothing, so the text below holds only the first one.
    EXPECT_EQ(both.AddBranch(RegHive::CurrentUser, "Software\\Missing"), RegStatus::NotFound);
    EXPECT_EQ(both.Bytes(), QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\r\n\"X\"=dword:00000001\r\n\r\n"));

    // Ends the redirection before the temporary folder is removed at the end of the test.
    RegStore::SetHiveFile(RegHive::LocalMachine, QString());
}
