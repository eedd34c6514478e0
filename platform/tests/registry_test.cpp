/*
 * Tests a registry kept in one text file per hive: typed values, key and value order, name lookup,
 * deletion, deferred writes, file permissions, damaged files and writers in several processes. The
 * store is reached through static calls, so the fixture points both hives at temporary files and
 * puts the default locations back afterwards. Many tests write, call Reload to drop the copy in
 * memory, and read again, which proves what the file itself holds. Others change the file behind
 * the store's back and check that the next call notices. The last tests cover the default file
 * locations and the names treated as secrets.
 */
#include "platform/regdefer.h"
#include "platform/regstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sys/stat.h>

namespace kv {
// GoogleTest finds this by argument-dependent lookup, so it must be in the namespace of RegStatus.
// Failed comparisons then show the status as text.
static void PrintTo(RegStatus s, std::ostream* os)
{
    *os << RegStatusText(s);
}
} // namespace kv

using namespace kv;

namespace {

constexpr RegHive HKCU = RegHive::CurrentUser;
constexpr RegHive HKLM = RegHive::LocalMachine;

// The list is of int because a value such as 0xFF in a braced list of char would be a narrowing
// error where char is signed.
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int x : list)
        b.append(char(x));
    return b;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers that
// need the difference must check for it themselves.
QByteArray ReadHiveBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rewrites the file in place. ASSERT_TRUE needs a function that returns void, and its failure
// leaves only this helper, not the test that called it.
void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives the permission bits without the file type, or -1 when the file cannot be examined, which
// matches no real mode.
int Mode(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Compares two trees by position, so a different order of values or subkeys counts as a
// difference. The sizes are asserted before the loops because the index runs over both lists. Data
// is compared as hex to keep failure messages readable, and the growing path tells which key
// differed.
void ExpectSameTree(const RegKey& a, const RegKey& b, const QString& path)
{
    EXPECT_EQ(a.name, b.name) << path.toStdString();
    ASSERT_EQ(a.values.size(), b.values.size()) << path.toStdString();
    for (size_t i = 0; i < a.values.size(); ++i) {
        EXPECT_EQ(a.values[i].first, b.values[i].first) << path.toStdString();
        EXPECT_EQ(a.values[i].second.type, b.values[i].second.type) << a.values[i].first.toStdString();
        EXPECT_EQ(a.values[i].second.data.toHex(), b.values[i].second.data.toHex()) << a.values[i].first.toStdString();
    }
    ASSERT_EQ(a.subkeys.size(), b.subkeys.size()) << path.toStdString();
    for (size_t i = 0; i < a.subkeys.size(); ++i)
        ExpectSameTree(*a.subkeys[i], *b.subkeys[i], path + QLatin1Char('\\') + a.subkeys[i]->name);
}

// Every message the program logs while one test runs.
QStringList g_log;
// Installed as the Qt message handler, this keeps the messages for inspection and passes none on,
// so nothing is printed while it is active.
void CollectLog(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    g_log.append(msg);
}

// Gives each test its own empty folder and two hives that do not exist yet. The store's state is
// shared by the whole process, so a test must not leave a redirection behind.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
        // The files are only named here; the first write makes them.
        RegStore::SetHiveFile(HKCU, m_file);
        RegStore::SetHiveFile(HKLM, m_dir.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
    }

    void TearDown() override
    {
        // An empty name sends the hive back to the location worked out from the environment.
        RegStore::SetHiveFile(HKCU, QString());
        RegStore::SetHiveFile(HKLM, QString());
    }

    // Forgets what the store holds in memory, as a newly started program.
    void Reload() { RegStore::SetHiveFile(HKCU, m_file); }

    QTemporaryDir m_dir;
    // Reload uses this path, so a test that moves the hive changes it first and then calls Reload.
    QString m_file;
};

// The type number and the raw bytes must both survive, even where the bytes do not fit the type: a
// text without its terminator or a DWORD of three bytes comes back unrepaired.
TEST_F(RegistryTest, TypedValuesKeepTheirExactBytesThroughTheFile)
{
    struct Case
    {
        const char* what;
        RegValue value;
        uint32_t type;
        QByteArray bytes;
    };
    // Texts are little-endian UTF-16 with a two-byte terminator, so "ab" takes six bytes. A list
    // ends each string with a zero unit and adds one more at the end; the empty list is two zero
    // units. The two DWORD forms hold the same number in opposite byte order.
    const Case cases[] = {
        {"text", RegValue::FromString(QStringLiteral("ab")), RegSz, Bytes({'a', 0, 'b', 0, 0, 0})},
        {"empty text", RegValue::FromString(QString()), RegSz, Bytes({0, 0})},
        {"expandable", RegValue::FromString(QStringLiteral("%A%"), true), RegExpandSz,
         Bytes({'%', 0, 'A', 0, '%', 0, 0, 0})},
        {"link", RegValue::FromLink(QStringLiteral("A")), RegLink, Bytes({'A', 0, 0, 0})},
        {"empty list", RegValue::FromMultiString({}), RegMultiSz, Bytes({0, 0, 0, 0})},
        {"list", RegValue::FromMultiString({QStringLiteral("a"), QStringLiteral("b")}), RegMultiSz,
         Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
        {"dword", RegValue::FromDword(0x01020304), RegDword, Bytes({4, 3, 2, 1})},
        {"big-endian dword", RegValue::FromDwordBigEndian(0x01020304), RegDwordBigEndian, Bytes({1, 2, 3, 4})},
        {"binary", RegValue::FromBinary(Bytes({0, 0xFF, 0x0A, 0x5C})), RegBinary, Bytes({0, 0xFF, 0x0A, 0x5C})},
        {"none", RegValue{RegNone, Bytes({7})}, RegNone, Bytes({7})},
        {"unknown type", RegValue{0xB, Bytes({1, 2, 3, 4, 5, 6, 7, 8})}, 0xB, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {"text without terminator", RegValue{RegSz, Bytes({'a', 0})}, RegSz, Bytes({'a', 0})},
        {"text with a line feed", RegValue::FromString(QStringLiteral("a\r\nb")), RegSz,
         Bytes({'a', 0, '\r', 0, '\n', 0, 'b', 0, 0, 0})},
        {"short dword", RegValue{RegDword, Bytes({1, 2, 3})}, RegDword, Bytes({1, 2, 3})},
    };
    // The bytes made by the factory functions are checked before storing, so a failure here is
    // told apart from one in the file form. The description of the case doubles as the value name.
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.type, c.type) << c.what;
        EXPECT_EQ(c.value.data.toHex(), c.bytes.toHex()) << c.what;
        ASSERT_EQ(RegStore::SetValue(HKCU, QStringLiteral("Software\\Types"), QLatin1String(c.what), c.value),
                  RegStatus::Ok) << c.what;
    }
    Reload();
    // After the reload the values can come only from the file.
    for (const Case& c : cases) {
        RegValue back;
        ASSERT_EQ(RegStore::QueryValue(HKCU, QStringLiteral("Software\\Types"), QLatin1String(c.what), back),
                  RegStatus::Ok) << c.what;
        EXPECT_EQ(back.type, c.type) << c.what;
        EXPECT_EQ(back.data.toHex(), c.bytes.toHex()) << c.what;
    }

    // A text written is 2 * length + 2 bytes, whatever its letters.
    const QString text = QStringLiteral("Привет, мир");
    ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software"), QStringLiteral("Greeting"), text), RegStatus::Ok);
    Reload();
    RegValue v;
    ASSERT_EQ(RegStore::QueryValue(HKCU, QStringLiteral("Software"), QStringLiteral("Greeting"), v), RegStatus::Ok);
    EXPECT_EQ(v.type, uint32_t(RegSz));
    // The text has 11 characters, so 2 * 11 + 2 = 24 bytes; Cyrillic letters take no more room
    // than the comma.
    EXPECT_EQ(v.data.size(), 2 * text.size() + 2);
    QString read;
    EXPECT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Software"), QStringLiteral("Greeting"), read), RegStatus::Ok);
    EXPECT_EQ(read, text);

    // Binary data long enough to span several lines of the file.
    QByteArray all;
    // Every byte value from 0 to 255 occurs once, so a byte lost or changed at a line break would
    // show.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    ASSERT_EQ(RegStore::SetValue(HKCU, QStringLiteral("Software"), QStringLiteral("All"), RegValue::FromBinary(all)),
              RegStatus::Ok);
    Reload();
    ASSERT_EQ(RegStore::QueryValue(HKCU, QStringLiteral("Software"), QStringLiteral("All"), v), RegStatus::Ok);
    EXPECT_EQ(v, RegValue::FromBinary(all));
}

TEST_F(RegistryTest, TypedReadsOfAnotherTypeFailAndLeaveTheOutputAlone)
{
    const QString key = QStringLiteral("Software\\Kroveta");
    ASSERT_EQ(RegStore::WriteString(HKCU, key, QStringLiteral("Count"), QStringLiteral("12")), RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteDword(HKCU, key, QStringLiteral("Number"), 5), RegStatus::Ok);

    // The value 77 is a marker: it is neither stored nor a likely default, so finding it
    // afterwards proves that the failed reads did not touch the output.
    uint32_t n = 77;
    // The text "12" is not converted to a number; the type alone decides.
    EXPECT_EQ(RegStore::ReadDword(HKCU, key, QStringLiteral("Count"), n), RegStatus::WrongType);
    EXPECT_EQ(n, 77u);
    EXPECT_EQ(RegStore::ReadDword(HKCU, key, QStringLiteral("Missing"), n), RegStatus::NotFound);
    // A missing key gives the same status as a missing value.
    EXPECT_EQ(RegStore::ReadDword(HKCU, QStringLiteral("Software\\Nowhere"), QStringLiteral("Count"), n),
              RegStatus::NotFound);
    EXPECT_EQ(n, 77u);

    QString s = QStringLiteral("keep");
    EXPECT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("Number"), s), RegStatus::WrongType);
    EXPECT_EQ(s, QStringLiteral("keep"));

    QStringList list{QStringLiteral("keep")};
    // A single string is not accepted as a list of one.
    EXPECT_EQ(RegStore::ReadMultiString(HKCU, key, QStringLiteral("Count"), list), RegStatus::WrongType);
    EXPECT_EQ(list, QStringList{QStringLiteral("keep")});

    // The big-endian form reads as the same number.
    ASSERT_EQ(RegStore::SetValue(HKCU, key, QStringLiteral("Big"), RegValue::FromDwordBigEndian(0x01020304)),
              RegStatus::Ok);
    // The bytes are stored as 1, 2, 3, 4, the reverse of an ordinary DWORD, and ReadDword allows
    // for it.
    EXPECT_EQ(RegStore::ReadDword(HKCU, key, QStringLiteral("Big"), n), RegStatus::Ok);
    EXPECT_EQ(n, 0x01020304u);
}

// An empty string marks the end of a list, so an empty string among the entries cuts off what
// follows it.
TEST_F(RegistryTest, StringListsReadUpToTheFirstEmptyString)
{
    const QString key = QStringLiteral("Software\\Lists");
    ASSERT_EQ(RegStore::WriteMultiString(HKCU, key, QStringLiteral("Empty"), {}), RegStatus::Ok);
    // In the data the empty string between a and b looks like the end mark, so only a is read back
    // below.
    ASSERT_EQ(RegStore::WriteMultiString(HKCU, key, QStringLiteral("Gap"),
                                         {QStringLiteral("a"), QString(), QStringLiteral("b")}),
              RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteMultiString(HKCU, key, QStringLiteral("Two"),
                                         {QStringLiteral("один"), QStringLiteral("two")}),
              RegStatus::Ok);
    Reload();
    RegValue v;
    ASSERT_EQ(RegStore::QueryValue(HKCU, key, QStringLiteral("Empty"), v), RegStatus::Ok);
    // An empty list still takes two zero units of two bytes each.
    EXPECT_EQ(v.data.size(), 4);

    // The old entry must vanish: a successful read replaces the list, even by an empty one.
    QStringList list{QStringLiteral("old")};
    EXPECT_EQ(RegStore::ReadMultiString(HKCU, key, QStringLiteral("Empty"), list), RegStatus::Ok);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(RegStore::ReadMultiString(HKCU, key, QStringLiteral("Gap"), list), RegStatus::Ok);
    EXPECT_EQ(list, QStringList{QStringLiteral("a")});
    EXPECT_EQ(RegStore::ReadMultiString(HKCU, key, QStringLiteral("Two"), list), RegStatus::Ok);
    EXPECT_EQ(list, (QStringList{QStringLiteral("один"), QStringLiteral("two")}));

    // Truncated data (no terminators at all) still reads safely.
    EXPECT_TRUE((RegValue{RegMultiSz, Bytes({'x', 0, 'y'})}.ToMultiString(list)));
    EXPECT_EQ(list, QStringList{QStringLiteral("x")});
}

// The order is that of creation, not of the alphabet, and callers that walk by index rely on it
// surviving the file.
TEST_F(RegistryTest, SubkeysAndValuesKeepTheirIndexOrderAfterReload)
{
    // Neither list is in alphabetical order, with or without regard to case, so a store that
    // sorted its names would fail.
    const QStringList names{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid"),
                            QStringLiteral("beta"), QStringLiteral("Ёлка")};
    for (const QString& n : names)
        ASSERT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Software\\Order\\") + n), RegStatus::Ok);
    const QStringList values{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")};
    for (const QString& n : values)
        ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software\\Order"), n, n), RegStatus::Ok);

    // The first pass reads what the writes left in memory. The Reload at its end makes the second
    // pass read the file.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList got;
        EXPECT_EQ(RegStore::SubkeyNames(HKCU, QStringLiteral("Software\\Order"), got), RegStatus::Ok);
        EXPECT_EQ(got, names) << "pass " << pass;
        EXPECT_EQ(RegStore::ValueNames(HKCU, QStringLiteral("Software\\Order"), got), RegStatus::Ok);
        EXPECT_EQ(got, values) << "pass " << pass;
        for (int i = 0; i < names.size(); ++i) {
            QString name;
            EXPECT_EQ(RegStore::EnumKey(HKCU, QStringLiteral("Software\\Order"), i, name), RegStatus::Ok);
            EXPECT_EQ(name, names[i]);
        }
        QString name;
        // The first index past the end gives NotFound, which is how a loop over the subkeys knows
        // where to stop.
        EXPECT_EQ(RegStore::EnumKey(HKCU, QStringLiteral("Software\\Order"), int(names.size()), name),
                  RegStatus::NotFound);
        RegValue v;
        EXPECT_EQ(RegStore::EnumValue(HKCU, QStringLiteral("Software\\Order"), 1, name, v), RegStatus::Ok);
        EXPECT_EQ(name, QStringLiteral("a"));
        Reload();
    }

    RegKeyInfo info;
    ASSERT_EQ(RegStore::QueryKeyInfo(HKCU, QStringLiteral("Software\\Order"), info), RegStatus::Ok);
    EXPECT_EQ(info.subkeys, 5);
    EXPECT_EQ(info.values, 3);
    // Name lengths count characters: "alpha" is the longest with 5, and "Ёлка" counts 4 although
    // it takes more bytes in UTF-8.
    EXPECT_EQ(info.maxSubkeyNameLength, 5);
    EXPECT_EQ(info.maxValueNameLength, 1);
    // The data size counts bytes and includes the terminator: one letter is 2 + 2 = 4.
    EXPECT_EQ(info.maxValueSize, 4);

    // A key made again after its deletion goes to the end.
    ASSERT_EQ(RegStore::DeleteKey(HKCU, QStringLiteral("Software\\Order\\alpha")), RegStatus::Ok);
    ASSERT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Software\\Order\\alpha")), RegStatus::Ok);
    Reload();
    QStringList got;
    RegStore::SubkeyNames(HKCU, QStringLiteral("Software\\Order"), got);
    EXPECT_EQ(got, (QStringList{QStringLiteral("Zeta"), QStringLiteral("Mid"), QStringLiteral("beta"),
                                QStringLiteral("Ёлка"), QStringLiteral("alpha")}));
}

// Lookup ignores case, for Cyrillic letters as well, while the spelling stays that of the first
// creation.
TEST_F(RegistryTest, NamesAreFoundInAnyCaseAndKeepTheirSpelling)
{
    ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software\\Kroveta"), QStringLiteral("UserName"),
                                    QStringLiteral("x")), RegStatus::Ok);
    ASSERT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("software\\KROVETA\\Sub")), RegStatus::Ok);
    // This finds the key and the value made above and changes only the data; no second entry
    // appears and "UserName" keeps its spelling.
    ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("SOFTWARE\\kroveta"), QStringLiteral("USERNAME"),
                                    QStringLiteral("y")), RegStatus::Ok);
    ASSERT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Software\\Ключ")), RegStatus::Ok);
    Reload();

    QString s;
    EXPECT_EQ(RegStore::ReadString(HKCU, QStringLiteral("sOfTwArE\\KroVeta"), QStringLiteral("username"), s),
              RegStatus::Ok);
    EXPECT_EQ(s, QStringLiteral("y"));
    QStringList got;
    // The empty path stands for the root of the hive.
    RegStore::SubkeyNames(HKCU, QString(), got);
    EXPECT_EQ(got, QStringList{QStringLiteral("Software")});
    RegStore::SubkeyNames(HKCU, QStringLiteral("SOFTWARE"), got);
    EXPECT_EQ(got, (QStringList{QStringLiteral("Kroveta"), QStringLiteral("Ключ")}));
    RegStore::ValueNames(HKCU, QStringLiteral("Software\\Kroveta"), got);
    EXPECT_EQ(got, QStringList{QStringLiteral("UserName")});
    EXPECT_TRUE(RegStore::KeyExists(HKCU, QStringLiteral("software\\КЛЮЧ")));
    // One backslash at either end of a path is ignored, unlike the doubled one inside a path
    // below.
    EXPECT_TRUE(RegStore::KeyExists(HKCU, QStringLiteral("\\Software\\Kroveta\\Sub\\")));

    // Names the file could not carry are refused.
    EXPECT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Software\\\\Gap")), RegStatus::BadName);
    EXPECT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Software\\Line\nFeed")), RegStatus::BadName);
    EXPECT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software"), QStringLiteral("a\nb"), QString()),
              RegStatus::BadName);
    // A name of 256 characters is too long for a key.
    EXPECT_EQ(RegStore::CreateKey(HKCU, QString(256, QLatin1Char('k'))), RegStatus::BadName);
}

// DeleteKey removes only a key without subkeys, while DeleteTree takes everything below as well.
// Both report a key that is not there.
TEST_F(RegistryTest, DeletingKeysAndValues)
{
    ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("A\\B\\C\\D"), QStringLiteral("v"), QStringLiteral("1")),
              RegStatus::Ok);
    ASSERT_EQ(RegStore::WriteDword(HKCU, QStringLiteral("A\\B"), QStringLiteral("n"), 1), RegStatus::Ok);
    ASSERT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("A\\E")), RegStatus::Ok);
    ASSERT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Other")), RegStatus::Ok);

    // The refusal must leave the whole branch as it was, which the next line checks at its deepest
    // key.
    EXPECT_EQ(RegStore::DeleteKey(HKCU, QStringLiteral("A")), RegStatus::HasSubkeys);
    EXPECT_TRUE(RegStore::KeyExists(HKCU, QStringLiteral("A\\B\\C\\D")));
    EXPECT_EQ(RegStore::DeleteKey(HKCU, QStringLiteral("A\\E")), RegStatus::Ok);
    // The value was written as "n", so deletion ignores case too. The second attempt finds
    // nothing.
    EXPECT_EQ(RegStore::DeleteValue(HKCU, QStringLiteral("A\\B"), QStringLiteral("N")), RegStatus::Ok);
    EXPECT_EQ(RegStore::DeleteValue(HKCU, QStringLiteral("A\\B"), QStringLiteral("n")), RegStatus::NotFound);

    EXPECT_EQ(RegStore::DeleteTree(HKCU, QStringLiteral("a")), RegStatus::Ok);
    Reload();
    EXPECT_FALSE(RegStore::KeyExists(HKCU, QStringLiteral("A")));
    QString s;
    EXPECT_EQ(RegStore::ReadString(HKCU, QStringLiteral("A\\B\\C\\D"), QStringLiteral("v"), s), RegStatus::NotFound);
    EXPECT_TRUE(RegStore::KeyExists(HKCU, QStringLiteral("Other")));
    // Looks at the text itself, since a leftover header of a deeper key would bring the branch
    // back at a later load.
    EXPECT_FALSE(ReadHiveBytes(m_file).contains("[HKEY_CURRENT_USER\\A"));

    EXPECT_EQ(RegStore::DeleteTree(HKCU, QStringLiteral("A")), RegStatus::NotFound);
    EXPECT_EQ(RegStore::DeleteKey(HKCU, QStringLiteral("A")), RegStatus::NotFound);
    // The empty path would mean the whole hive, and that is refused as a bad name.
    EXPECT_EQ(RegStore::DeleteTree(HKCU, QString()), RegStatus::BadName);
}

// ReplaceKey makes the key hold exactly the given values: older values and subkeys go, and an
// empty list removes the key.
TEST_F(RegistryTest, ReplacingAKeyWritesOnceAndOnlyWhenItChanges)
{
    const QString key = QStringLiteral("Soft\\Recent");
    ASSERT_EQ(RegStore::WriteString(HKCU, key, QStringLiteral("File9"), QStringLiteral("old")), RegStatus::Ok);
    ASSERT_EQ(RegStore::CreateKey(HKCU, key + QStringLiteral("\\Sub")), RegStatus::Ok);
    const std::vector<std::pair<QString, RegValue>> list = {
        {QStringLiteral("File1"), RegValue::FromString(QStringLiteral("a.cnstr"))},
        {QStringLiteral("File2"), RegValue::FromString(QStringLiteral("б.cnstr"))},
    };
    // File9 and the subkey Sub are not in the list, so both must be gone after this call.
    ASSERT_EQ(RegStore::ReplaceKey(HKCU, key, list), RegStatus::Ok);
    Reload();
    QStringList names;
    ASSERT_EQ(RegStore::ValueNames(HKCU, key, names), RegStatus::Ok);
    EXPECT_EQ(names, (QStringList {QStringLiteral("File1"), QStringLiteral("File2")}));
    EXPECT_FALSE(RegStore::KeyExists(HKCU, key + QStringLiteral("\\Sub")));

    // The same list again leaves the file alone: a replaced file is a new one.
    const auto inode = [&] {
        // The store puts a new file in place of the old one when it writes, so an unchanged inode
        // number means that no write took place.
        struct stat st {};
        ::stat(QFile::encodeName(m_file).constData(), &st);
        return st.st_ino;
    };
    const auto id = inode();
    ASSERT_EQ(RegStore::ReplaceKey(HKCU, key, list), RegStatus::Ok);
    EXPECT_EQ(inode(), id);
    // Dropping File1 from the list is a change, so this call does write a new file.
    ASSERT_EQ(RegStore::ReplaceKey(HKCU, key, {list[1]}), RegStatus::Ok);
    EXPECT_NE(inode(), id);
    ASSERT_EQ(RegStore::ReplaceKey(HKCU, key, {}), RegStatus::Ok);
    EXPECT_FALSE(RegStore::KeyExists(HKCU, key));
    // Removing a key that is already gone counts as success, so a caller need not check first.
    EXPECT_EQ(RegStore::ReplaceKey(HKCU, key, {}), RegStatus::Ok);
}

TEST_F(RegistryTest, DeferredWritesReadBackAndSyncLater)
{
    {
        // This defers only the wait for the disk, unlike RegDeferWrite, which holds back the
        // change to the file itself. The scope ends before the reload.
        const RegStore::DeferSync deferred;
        ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Open"), QStringLiteral("1"), QStringLiteral("a")),
                  RegStatus::Ok);
    }
    Reload();
    QString text;
    ASSERT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Open"), QStringLiteral("1"), text), RegStatus::Ok);
    EXPECT_EQ(text, QStringLiteral("a"));
    // Makes up for the wait that was skipped inside the scope.
    EXPECT_EQ(RegStore::Sync(HKCU), RegStatus::Ok);
    // Writes after the scope wait for the disk again; Sync has nothing left.
    ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Open"), QStringLiteral("2"), QStringLiteral("b")),
              RegStatus::Ok);
    EXPECT_EQ(RegStore::Sync(HKCU), RegStatus::Ok);
}

// Deferred changes: read back at once, written later in one go, kept over
// another program's rewrite, and never written when they cancel out.
TEST_F(RegistryTest, DeferredChangesReachTheFileOnlyWhenFlushed)
{
    const QString key = QStringLiteral("Software\\Open File List");
    ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software"), QStringLiteral("kept"), QStringLiteral("k")),
              RegStatus::Ok);
    // The bytes and the inode number are taken before any deferred change. The bytes show whether
    // the content changed, the inode whether the file was replaced at all.
    const QByteArray before = ReadHiveBytes(m_file);
    const auto inode = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(m_file).constData(), &st);
        return st.st_ino;
    };
    const auto id = inode();
    QString text;
    {
        // The guard covers only the writes inside this block. Its end does not flush: the reads
        // below see the entries while the file still has its old bytes.
        const RegDeferWrite deferred;
        ASSERT_EQ(RegStore::WriteString(HKCU, key, QStringLiteral("1"), QStringLiteral("/a.cnstr")), RegStatus::Ok);
        ASSERT_EQ(RegStore::WriteString(HKCU, key, QStringLiteral("2"), QStringLiteral("New")), RegStatus::Ok);
    }
    ASSERT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("1"), text), RegStatus::Ok);
    EXPECT_EQ(text, QStringLiteral("/a.cnstr"));
    EXPECT_EQ(ReadHiveBytes(m_file), before);

    // Another program rewrites the file meanwhile: both changes survive.
    QByteArray theirs = before;
    // The pattern includes both quotes, so it matches the value "k" but not the name "kept". The
    // assertion that follows makes sure that something was replaced.
    theirs.replace("\"k\"", "\"theirs\"");
    ASSERT_NE(theirs, before);
    WriteBytes(m_file, theirs);
    // The read notices the changed file and still gives the pending entry, so the deferred change
    // is laid over the newly loaded content.
    ASSERT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("2"), text), RegStatus::Ok);
    EXPECT_EQ(text, QStringLiteral("New"));
    {
        const RegDeferWrite deferred;
        // Entry 2 has never been in the file. Its deferred removal cancels the pending write, so
        // only entry 1 is left to be flushed.
        ASSERT_EQ(RegStore::DeleteValue(HKCU, key, QStringLiteral("2")), RegStatus::Ok);
    }
    EXPECT_EQ(ReadHiveBytes(m_file), theirs);
    // The flush applies the pending changes to the file as it is now, not to the copy from before,
    // which is why "theirs" survives next to entry 1.
    EXPECT_EQ(RegFlush(HKCU), RegStatus::Ok);
    Reload();
    ASSERT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Software"), QStringLiteral("kept"), text), RegStatus::Ok);
    EXPECT_EQ(text, QStringLiteral("theirs"));
    ASSERT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("1"), text), RegStatus::Ok);
    EXPECT_EQ(text, QStringLiteral("/a.cnstr"));
    EXPECT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("2"), text), RegStatus::NotFound);

    // An entry added and removed before the flush leaves the file alone.
    const QByteArray written = ReadHiveBytes(m_file);
    const auto writtenId = inode();
    // The flush replaced the file, which confirms that the inode check used below can detect a
    // write.
    EXPECT_NE(writtenId, id);
    {
        const RegDeferWrite deferred;
        ASSERT_EQ(RegStore::WriteString(HKCU, key, QStringLiteral("3"), QStringLiteral("/b.cnstr")), RegStatus::Ok);
        ASSERT_EQ(RegStore::DeleteValue(HKCU, key, QStringLiteral("3")), RegStatus::Ok);
    }
    EXPECT_EQ(RegFlush(HKCU), RegStatus::Ok);
    // The same inode shows that the file was not even rewritten with equal content.
    EXPECT_EQ(inode(), writtenId);
    EXPECT_EQ(ReadHiveBytes(m_file), written);

    // A plain write, a sync and a switch of the hive file take the deferred
    // changes with them.
    const auto Deferred = [&](const QString& name) {
        // The guard lasts for this one call, so the entry is pending when the function returns and
        // the next store operation runs outside any deferral.
        const RegDeferWrite deferred;
        ASSERT_EQ(RegStore::WriteString(HKCU, key, name, name), RegStatus::Ok);
    };
    Deferred(QStringLiteral("4"));
    // An ordinary write to another key carries entry 4 into the file with it.
    ASSERT_EQ(RegStore::WriteDword(HKCU, QStringLiteral("Software"), QStringLiteral("n"), 1), RegStatus::Ok);
    EXPECT_TRUE(ReadHiveBytes(m_file).contains("\"4\"=\"4\""));
    Deferred(QStringLiteral("5"));
    EXPECT_EQ(RegStore::Sync(HKCU), RegStatus::Ok);
    EXPECT_TRUE(ReadHiveBytes(m_file).contains("\"5\"=\"5\""));
    Deferred(QStringLiteral("6"));
    // Entry 6 belongs to the hive that was open when it was written, so it goes into the old file,
    // which m_file still names. The new hive is not made, because nothing was written to it.
    RegStore::SetHiveFile(HKCU, m_dir.filePath(QStringLiteral("other.reg")));
    EXPECT_TRUE(ReadHiveBytes(m_file).contains("\"6\"=\"6\""));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("other.reg"))));
}

// A name picked from the names the key holds, in one step with the write;
// a deferred entry keeps its name when another program rewrote the file
// before the flush, even though its pick would now fall elsewhere.
TEST_F(RegistryTest, ANameChosenFromTheTakenOnesKeepsItThroughALaterWrite)
{
    const QString key = QStringLiteral("Software\\Open File List");
    // Gives the lowest number from 1 upwards that is not taken: with "1" and "3" in use it returns
    // "2".
    const auto firstFree = [](const QStringList& taken) {
        int n = 1;
        while (taken.contains(QString::number(n), Qt::CaseInsensitive))
            ++n;
        return QString::number(n);
    };
    QString name;
    QString text;
    // The key does not exist yet, so the chooser gets no names and picks "1". The chosen name
    // comes back through the last argument.
    ASSERT_EQ(RegStore::WriteStringUnderChosenName(HKCU, key, firstFree, QStringLiteral("/a"), name), RegStatus::Ok);
    EXPECT_EQ(name, QStringLiteral("1"));
    ASSERT_EQ(RegStore::WriteString(HKCU, key, QStringLiteral("3"), QStringLiteral("/c")), RegStatus::Ok);
    const QByteArray before = ReadHiveBytes(m_file);
    {
        const RegDeferWrite deferred;
        // The choice is made at once, from the names 1 and 3, and the caller learns the name even
        // though the write is still pending.
        ASSERT_EQ(RegStore::WriteStringUnderChosenName(HKCU, key, firstFree, QStringLiteral("/b"), name),
                  RegStatus::Ok);
    }
    EXPECT_EQ(name, QStringLiteral("2"));
    EXPECT_EQ(ReadHiveBytes(m_file), before);

    // Another program takes "2" for itself and drops "1" meanwhile.
    QByteArray theirs = before;
    // The file now holds 2 and 3. A fresh choice would give "1", so the checks below can tell a
    // kept name from one chosen again.
    theirs.replace("\"1\"=\"/a\"", "\"2\"=\"/theirs\"");
    ASSERT_NE(theirs, before);
    WriteBytes(m_file, theirs);
    ASSERT_EQ(RegFlush(HKCU), RegStatus::Ok);
    Reload();
    ASSERT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("2"), text), RegStatus::Ok);
    // The flush writes under the name already given to the caller, so "/b" replaces the other
    // program's text.
    EXPECT_EQ(text, QStringLiteral("/b"));
    // The deferred change brings back only its own entry, not the one the other program removed.
    EXPECT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("1"), text), RegStatus::NotFound);
    ASSERT_EQ(RegStore::ReadString(HKCU, key, QStringLiteral("3"), text), RegStatus::Ok);

    // A bad key path or an unreadable hive still gives a name, from no names.
    EXPECT_EQ(RegStore::WriteStringUnderChosenName(HKCU, QStringLiteral("a\\\\b"), firstFree, text, name),
              RegStatus::BadName);
    // The chooser still ran, with an empty list, so the caller has a usable name even though
    // nothing was stored.
    EXPECT_EQ(name, QStringLiteral("1"));
    WriteBytes(m_file, "not a hive");
    EXPECT_NE(RegStore::WriteStringUnderChosenName(HKCU, key, firstFree, text, name), RegStatus::Ok);
    EXPECT_EQ(name, QStringLiteral("1"));
    // The refused write left the unreadable file exactly as it was.
    EXPECT_EQ(ReadHiveBytes(m_file), QByteArray("not a hive"));
}

TEST_F(RegistryTest, FilesAreOwnerOnlyAndFoldersAreMadeAsNeeded)
{
    // Neither folder exists, so the write below has to make both.
    m_file = m_dir.filePath(QStringLiteral("one/two/HKEY_CURRENT_USER.reg"));
    Reload();
    // With the mask cleared, the modes checked below come from the store itself and not from the
    // settings of the user running the tests. The mask is put back before the assertion, since a
    // failure there leaves the test at once.
    const mode_t old = ::umask(0);
    const RegStatus status = RegStore::WriteDword(HKCU, QStringLiteral("Software"), QStringLiteral("n"), 1);
    ::umask(old);
    ASSERT_EQ(status, RegStatus::Ok);
    EXPECT_EQ(Mode(m_file), 0600);
    // The lock file sits beside the hive and has the same base name.
    EXPECT_EQ(Mode(m_dir.filePath(QStringLiteral("one/two/HKEY_CURRENT_USER.lock"))), 0600);
    EXPECT_EQ(Mode(m_dir.filePath(QStringLiteral("one/two"))), 0700);

    // A hive file someone opened up is owner-only again after the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(m_file).constData(), 0644), 0);
    ASSERT_EQ(RegStore::WriteDword(HKCU, QStringLiteral("Software"), QStringLiteral("n"), 2), RegStatus::Ok);
    EXPECT_EQ(Mode(m_file), 0600);
    // No temporary files are left behind.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("one/two"))).entryList(QDir::Files).size(), 2);
}

// A damaged hive stays readable as far as it can be understood, but every change is refused,
// because writing the partial tree back would destroy the rest. The messages must not repeat the
// file's text, which may hold passwords.
TEST_F(RegistryTest, ACorruptHiveIsReportedAndNeverOverwritten)
{
    const QByteArray head = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\Good]\n\"Keep\"=\"yes\"\n\n";
    struct Case
    {
        const char* what;
        QByteArray text;
        // True where the header is valid and the good key can still be read; false where the
        // header itself is not accepted and nothing is loaded.
        bool keepReadable;
    };
    // Each text with the right header has one broken line, usually after the good key. In "value
    // before any key" the broken line comes first, which shows that reading goes on past an error.
    const Case cases[] = {
        {"unknown escape", head + "[HKEY_CURRENT_USER\\Software\\S]\n\"DBPassword\"=\"se\\cret\"\n", true},
        {"unterminated text", head + "\"DBPassword\"=\"secret\n", true},
        {"bad hex", head + "[HKEY_CURRENT_USER\\Software\\Good]\n\"X\"=hex:0g,01\n", true},
        {"dword too long", head + "[HKEY_CURRENT_USER\\Software\\Good]\n\"X\"=dword:123456789\n", true},
        {"unclosed key line", head + "[HKEY_CURRENT_USER\\Software\\Good\n\"Stray\"=\"secret\"\n", true},
        {"key of another hive", head + "[HKEY_LOCAL_MACHINE\\Software\\Good]\n\"Stray\"=\"secret\"\n", true},
        {"deletion form", head + "[-HKEY_CURRENT_USER\\Software\\Good]\n", true},
        {"not UTF-8", head + "[HKEY_CURRENT_USER\\Software\\Good]\n\"X\"=\"\xFF\xFE\"\n", true},
        {"value before any key", "Windows Registry Editor Version 5.00\n\"Stray\"=\"secret\"\n"
                                 "[HKEY_CURRENT_USER\\Software\\Good]\n\"Keep\"=\"yes\"\n", true},
        {"another file form", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Good]\n\"Keep\"=\"yes\"\n", false},
        {"binary junk", QByteArray("\x00\x01\x02secret\xFF", 10), false},
    };
    // From here to the reinstallation below the log goes to g_log. The loop uses no assertion that
    // would leave the test early with this handler still installed.
    const QtMessageHandler previous = qInstallMessageHandler(CollectLog);
    for (const Case& c : cases) {
        g_log.clear();
        WriteBytes(m_file, c.text);
        Reload();
        QString message;
        EXPECT_EQ(RegStore::HiveStatus(HKCU, &message), RegStatus::Corrupt) << c.what;
        // The message names the line, so a user can find the damage without being shown the
        // content.
        EXPECT_TRUE(message.contains(QLatin1String("line "))) << c.what;

        QString s;
        QStringList names;
        if (c.keepReadable) {
            EXPECT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Software\\Good"), QStringLiteral("Keep"), s),
                      RegStatus::Ok) << c.what;
            RegStore::ValueNames(HKCU, QStringLiteral("Software\\Good"), names);
            // Only Keep is listed: the broken value X and the stray ones do not turn up under the
            // good key.
            EXPECT_EQ(names, QStringList{QStringLiteral("Keep")}) << c.what;
        } else {
            EXPECT_FALSE(RegStore::KeyExists(HKCU, QStringLiteral("Software\\Good"))) << c.what;
        }

        // Writing, deleting and creating are each tried, since each could otherwise rewrite the
        // file from the incomplete tree.
        EXPECT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software\\New"), QStringLiteral("v"), QStringLiteral("x")),
                  RegStatus::Corrupt) << c.what;
        EXPECT_EQ(RegStore::DeleteTree(HKCU, QStringLiteral("Software")), RegStatus::Corrupt) << c.what;
        EXPECT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Software\\New")), RegStatus::Corrupt) << c.what;
        EXPECT_EQ(ReadHiveBytes(m_file), c.text) << c.what;

        EXPECT_FALSE(g_log.isEmpty()) << c.what;
        // The search is for "cret" because one case splits the word with a backslash; this piece
        // is common to "secret" and "se\cret".
        EXPECT_FALSE(g_log.join(QLatin1Char('\n')).contains(QLatin1String("cret"))) << c.what;
        EXPECT_FALSE(message.contains(QLatin1String("cret"))) << c.what;
    }
    qInstallMessageHandler(previous);

    // Once the file is repaired, writes go through again.
    WriteBytes(m_file, head);
    // No Reload comes first: the store notices the repaired file and drops the corrupt status by
    // itself.
    EXPECT_EQ(RegStore::HiveStatus(HKCU), RegStatus::Ok);
    EXPECT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software\\New"), QStringLiteral("v"), QStringLiteral("x")),
              RegStatus::Ok);
    QString s;
    EXPECT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Software\\Good"), QStringLiteral("Keep"), s), RegStatus::Ok);
}

TEST_F(RegistryTest, MissingEmptyAndUnreadableHiveFiles)
{
    // Missing and empty files are empty hives.
    EXPECT_EQ(RegStore::HiveStatus(HKCU), RegStatus::Ok);
    EXPECT_FALSE(RegStore::KeyExists(HKCU, QStringLiteral("Software")));
    WriteBytes(m_file, QByteArray());
    Reload();
    EXPECT_EQ(RegStore::HiveStatus(HKCU), RegStatus::Ok);
    // An empty file has no header, yet it is not corrupt, and writing to it is allowed.
    EXPECT_EQ(RegStore::CreateKey(HKCU, QStringLiteral("Software")), RegStatus::Ok);

    // A folder where the file should be: an error, never a crash.
    m_file = m_dir.filePath(QStringLiteral("folder.reg"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.reg")));
    Reload();
    // The status must differ from that of a missing file; otherwise the folder would pass for an
    // empty hive that can be written.
    EXPECT_EQ(RegStore::HiveStatus(HKCU), RegStatus::IoError);
    QString s;
    EXPECT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Software"), QStringLiteral("v"), s), RegStatus::IoError);
    EXPECT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software"), QStringLiteral("v"), s), RegStatus::IoError);
}

// Checks the text form without the store: a sample file is imported and exported again, then a
// tree of awkward names and data makes the round trip, and last a hand-edited text is read.
TEST_F(RegistryTest, TextFormReadsAndWritesEveryType)
{
    const QByteArray golden = ReadHiveBytes(QStringLiteral(KV_TEST_DATA_DIR "/hive_every_type.reg"));
    // A sample file that cannot be opened reads as empty, so the test stops here instead of
    // failing later in the import.
    ASSERT_FALSE(golden.isEmpty());
    RegKey root;
    QString error;
    ASSERT_TRUE(RegImportText(golden, QStringLiteral("HKEY_CURRENT_USER"), root, &error)) << error.toStdString();

    // The path starts below the hive name, which the import takes separately.
    const RegKey* key = root.Find({QStringLiteral("Software"), QStringLiteral("Kroveta"), QStringLiteral("325"),
                                   QStringLiteral("Devirevorav")});
    ASSERT_NE(key, nullptr);
    struct Expect
    {
        const char* name;
        RegValue value;
    };
    // The rows are in the order of the file, since the loop compares by position. An empty name is
    // the default value.
    const Expect expected[] = {
        {"", RegValue::FromString(QStringLiteral("default"))},
        {"Path", RegValue::FromString(QStringLiteral("C:\\Data \"quoted\""))},
        {"Count", RegValue::FromDword(255)},
        {"Expand", RegValue::FromString(QStringLiteral("%A%"), true)},
        {"Bin", RegValue::FromBinary(Bytes({0, 1, 0xFE, 0xFF}))},
        {"Big", RegValue::FromDwordBigEndian(0x102)},
        {"Link", RegValue::FromLink(QStringLiteral("A"))},
        {"List", RegValue::FromMultiString({QStringLiteral("a"), QStringLiteral("b")})},
        {"Empty list", RegValue::FromMultiString({})},
        {"None", RegValue{RegNone, QByteArray()}},
        {"Lines", RegValue::FromString(QStringLiteral("a\nb"))},
        {"Текст", RegValue::FromString(QStringLiteral("значение"))},
    };
    ASSERT_EQ(key->values.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(key->values[i].first, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(key->values[i].second.type, expected[i].value.type) << expected[i].name;
        EXPECT_EQ(key->values[i].second.data.toHex(), expected[i].value.data.toHex()) << expected[i].name;
    }
    // Zeta comes before alpha, so the import keeps the order of the file.
    ASSERT_EQ(key->subkeys.size(), 2u);
    EXPECT_EQ(key->subkeys[0]->name, QStringLiteral("Zeta"));
    EXPECT_EQ(key->subkeys[1]->name, QStringLiteral("alpha"));
    QByteArray thirty;
    // Builds the bytes 0 to 29 that the sample's binary value is expected to hold.
    for (int i = 0; i < 30; ++i)
        thirty.append(char(i));
    ASSERT_EQ(key->subkeys[1]->values.size(), 1u);
    EXPECT_EQ(key->subkeys[1]->values[0].second, RegValue::FromBinary(thirty));

    // Writing gives back the very same text.
    EXPECT_EQ(QString::fromUtf8(RegExportText(root, QStringLiteral("HKEY_CURRENT_USER"))), QString::fromUtf8(golden));

    // Names and texts the quoted form must escape, and bytes it cannot
    // carry, survive a round trip.
    RegKey tree;
    tree.name = QStringLiteral("HKEY_LOCAL_MACHINE");
    // Create makes the whole path and returns the last key. The brackets and the space test how
    // the import finds the end of a header line.
    RegKey* odd = tree.Create({QStringLiteral("Soft ware"), QStringLiteral("Key]"), QStringLiteral("[Ключ]")});
    odd->SetValue(QStringLiteral("Quote\"and\\slash"), RegValue::FromString(QStringLiteral("\\\\server\\\"x\"\\")));
    odd->SetValue(QStringLiteral("\tTab"), RegValue::FromString(QStringLiteral("\t")));
    // Half of a surrogate pair has no UTF-8 form, so it cannot be written as quoted text.
    odd->SetValue(QStringLiteral("Surrogate"), RegValue::FromString(QString(QChar(0xD800))));
    // Quoted text would lose what makes these two values special: a zero unit in the middle of the
    // first, and a lone third byte in the second. Their bytes must come back unchanged.
    odd->SetValue(QStringLiteral("Zero inside"), RegValue{RegSz, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0})});
    odd->SetValue(QStringLiteral("Odd size"), RegValue{RegSz, Bytes({'a', 0, 0})});
    // The largest 32-bit type number must not be cut or read as negative.
    odd->SetValue(QStringLiteral("High type"), RegValue{0xFFFFFFFFu, Bytes({1})});
    odd->SetValue(QString(), RegValue::FromDword(0xFFFFFFFFu));
    tree.Create({QStringLiteral("Soft ware"), QStringLiteral("b")});
    tree.Create({QStringLiteral("A")});
    const QByteArray text = RegExportText(tree, QStringLiteral("HKEY_LOCAL_MACHINE"));
    // The stored text starts with two backslashes and ends with one. Each backslash is doubled and
    // each quote gets one in front, in the name as well as in the text.
    EXPECT_TRUE(text.contains("\"Quote\\\"and\\\\slash\"=\"\\\\\\\\server\\\\\\\"x\\\"\\\\\"\n"));
    EXPECT_TRUE(text.contains("@=dword:ffffffff\n"));
    RegKey back;
    ASSERT_TRUE(RegImportText(text, QStringLiteral("HKEY_LOCAL_MACHINE"), back, &error)) << error.toStdString();
    ExpectSameTree(tree, back, QStringLiteral("HKEY_LOCAL_MACHINE"));
    // Exporting the imported tree must give the same bytes, so repeated loading and saving does
    // not alter the file.
    EXPECT_EQ(RegExportText(back, QStringLiteral("HKEY_LOCAL_MACHINE")), text);

    // A file edited by hand: byte order mark, CR LF, comments, other cases.
    const QByteArray edited = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                              "; comment\r\n"
                              "[hkey_current_user\\Software]\r\n"
                              "\"N\"=dword:0000ABCD\r\n"
                              "\"B\"=hex:0A,\\\r\n    0B\r\n";
    // The import accepts a lower-case hive name and upper-case hex digits. The value B runs over
    // two lines, joined at the backslash, and gives the two bytes 0A and 0B.
    ASSERT_TRUE(RegImportText(edited, QStringLiteral("HKEY_CURRENT_USER"), back, &error)) << error.toStdString();
    const RegKey* soft = back.Find({QStringLiteral("SOFTWARE")});
    ASSERT_NE(soft, nullptr);
    ASSERT_EQ(soft->values.size(), 2u);
    EXPECT_EQ(soft->values[0].second, RegValue::FromDword(0xABCD));
    EXPECT_EQ(soft->values[1].second, RegValue::FromBinary(Bytes({0x0A, 0x0B})));
}

TEST_F(RegistryTest, AReaderSeesWhatAnotherProgramWrote)
{
    ASSERT_EQ(RegStore::WriteString(HKCU, QStringLiteral("Software"), QStringLiteral("v"), QStringLiteral("1")),
              RegStatus::Ok);
    QString s;
    // This read leaves the store with a loaded copy, which the change below makes out of date.
    ASSERT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Software"), QStringLiteral("v"), s), RegStatus::Ok);

    // Another program replaces the file the way the store does.
    const QString temp = m_file + QLatin1String(".other");
    WriteBytes(temp, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"v\"=\"2\"\n");
    // The rename swaps the whole file in one step, so a reader sees either the old content or the
    // new, never a part.
    ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_file).constData()), 0);
    // There is no Reload here: the store itself has to find out that the file was replaced.
    EXPECT_EQ(RegStore::ReadString(HKCU, QStringLiteral("Software"), QStringLiteral("v"), s), RegStatus::Ok);
    EXPECT_EQ(s, QStringLiteral("2"));

    // The hives are separate files.
    EXPECT_FALSE(RegStore::KeyExists(HKLM, QStringLiteral("Software")));
}

// Two helper processes write to one hive at the same time. If a writer saved its own copy without
// taking in the other's entries, some names would be missing at the end.
TEST_F(RegistryTest, TwoProgramsWritingTheSameHiveLoseNothing)
{
    const QString key = QStringLiteral("Software\\Kroveta\\Writers");
    // Written first, so that this program's copy is out of date afterwards.
    ASSERT_EQ(RegStore::WriteString(HKCU, key, QStringLiteral("Before"), QStringLiteral("x")), RegStatus::Ok);

    const int count = 200;
    QProcess writers[2];
    const char* prefixes[2] = {"a", "b"};
    // Each helper gets the file, its own prefix and the number of values, so the two never write
    // the same name. Both are started before either is waited for, which lets them overlap.
    for (int i = 0; i < 2; ++i)
        writers[i].start(QStringLiteral(KV_REGWRITER_PATH),
                         {m_file, QLatin1String(prefixes[i]), QString::number(count)});
    for (QProcess& p : writers) {
        // A helper stuck waiting for the other fails the test after 60 seconds instead of blocking
        // it for good.
        ASSERT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    QStringList names;
    ASSERT_EQ(RegStore::ValueNames(HKCU, key, names), RegStatus::Ok);
    // Two writers with 200 values each and the one written first make 401.
    EXPECT_EQ(names.size(), 2 * count + 1);
    for (const char* prefix : prefixes) {
        for (int i = 0; i < count; ++i) {
            const QString name = QLatin1String(prefix) + QString::number(i);
            RegValue v;
            ASSERT_EQ(RegStore::QueryValue(HKCU, key, name, v), RegStatus::Ok) << name.toStdString();
            // The helpers alternate the types: a4 holds the number 4, and a5 holds the text "a5".
            EXPECT_EQ(v, i % 2 == 0 ? RegValue::FromDword(uint32_t(i)) : RegValue::FromString(name));
        }
    }
    EXPECT_EQ(RegStore::HiveStatus(HKCU), RegStatus::Ok);
}

// This uses no fixture, because it needs the hives at their default locations. The variables are
// changed for the whole process, so they are saved first and put back at the end.
TEST(RegistryLocations, HiveFilesComeFromTheEnvironment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* vars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "KROVETA_MACHINE_DIR"};
    QByteArray saved[3];
    // An unset variable and an empty one both read as an empty array, so this flag is needed to
    // restore the right one.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        had[i] = qEnvironmentVariableIsSet(vars[i]);
        saved[i] = qgetenv(vars[i]);
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("KROVETA_MACHINE_DIR", QFile::encodeName(dir.filePath(QStringLiteral("machine"))));
    // The empty names make the store work out both paths from the variables just set.
    RegStore::SetHiveFile(HKCU, QString());
    RegStore::SetHiveFile(HKLM, QString());

    EXPECT_EQ(RegStore::HiveFile(HKCU), dir.filePath(QStringLiteral("config/kroveta/HKEY_CURRENT_USER.reg")));
    EXPECT_EQ(RegStore::HiveFile(HKLM), dir.filePath(QStringLiteral("machine/HKEY_LOCAL_MACHINE.reg")));
    // The machine folder does not exist yet, so the write has to make it.
    EXPECT_EQ(RegStore::WriteString(HKLM, QStringLiteral("Software"), QStringLiteral("v"), QStringLiteral("m")),
              RegStatus::Ok);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("machine/HKEY_LOCAL_MACHINE.reg"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("machine/HKEY_LOCAL_MACHINE.lock"))));

    qunsetenv("KROVETA_MACHINE_DIR");
    // Without the variable the path depends on the computer running the test: /etc/kroveta if that
    // folder exists, otherwise a folder under the user's data. The expected value makes the same
    // choice.
    const QString machine = QFileInfo(QStringLiteral("/etc/kroveta")).isDir()
        ? QStringLiteral("/etc/kroveta/HKEY_LOCAL_MACHINE.reg")
        : dir.filePath(QStringLiteral("data/kroveta/machine/HKEY_LOCAL_MACHINE.reg"));
    EXPECT_EQ(RegStore::HiveFile(HKLM), machine);
    // A relative path in this variable is ignored and the usual .config folder is used. No
    // SetHiveFile call comes in between, so the location follows the environment at each query.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(RegStore::HiveFile(HKCU), QDir::homePath() + QLatin1String("/.config/kroveta/HKEY_CURRENT_USER.reg"));

    // The checks above are EXPECT and not ASSERT, so a failed one still lets the test reach this
    // loop.
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            qputenv(vars[i], saved[i]);
        else
            qunsetenv(vars[i]);
    }
}

// A name counts as secret when it ends in "password", in any case and after any prefix. The
// REGEDIT4 export leaves such values out.
TEST(RegistrySecrets, ValueNamesThatHoldSecrets)
{
    EXPECT_TRUE(IsSecretRegValueName(QStringLiteral("DBPassword")));
    EXPECT_TRUE(IsSecretRegValueName(QStringLiteral("password")));
    EXPECT_TRUE(IsSecretRegValueName(QStringLiteral("LastExportAlg212Password")));
    EXPECT_TRUE(IsSecretRegValueName(QStringLiteral("dbPASSWORD")));
    EXPECT_FALSE(IsSecretRegValueName(QStringLiteral("DBUser")));
    // The shorter word alone is not enough.
    EXPECT_FALSE(IsSecretRegValueName(QStringLiteral("Pass")));
    // A folder and a flag that merely mention passwords are kept.
    EXPECT_FALSE(IsSecretRegValueName(QStringLiteral("PasswordPath")));
    EXPECT_FALSE(IsSecretRegValueName(QStringLiteral("CanSetPasswordForFile")));
    // The plural has one letter after the word, so the name no longer ends in it.
    EXPECT_FALSE(IsSecretRegValueName(QStringLiteral("Passwords")));
}

} // namespace
