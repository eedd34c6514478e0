/*
 * Tests typed registry values and the class that reads, writes, deletes and walks them in a hive.
 * The value tests work in memory on the exact bytes; the fixture tests write through CRegistry
 * into the hive of HiveTest and partly look at the result through RegStore. Two rules run through
 * them: a failed read leaves the caller's variable as it was, and a walk goes on only while its
 * hooks return true. Output variables are therefore given a recognisable content before a read
 * that should fail.
 */
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"

#include <QtEndian>

using kv::RegHive;

namespace {

const QString kKey = QStringLiteral("Software\\Kroveta\\325\\Test");

class RegistryTest : public HiveTest
{
protected:
    CRegistry m_reg{RegHive::CurrentUser};
};

// Records every hook call; stops when a hook's countdown reaches zero.
class WalkRecorder : public CRegistry
{
public:
    using CRegistry::CRegistry;

    // The count goes down before it is compared, so the call that brings it to zero is still
    // recorded. With 3 the results are true, true, false.
    bool OnValue(const QString& keyPath, const QString& valueName, const CRegistryValue&, int depth) override
    {
        calls << QStringLiteral("V %1 %2 %3").arg(keyPath, valueName).arg(depth);
        return --valuesLeft != 0;
    }
    // A key hook gets the bare key name, whereas the value hook gets the full path of the key that
    // holds the value.
    bool OnKey(const QString& keyName, int depth) override
    {
        calls << QStringLiteral("K %1 %2").arg(keyName).arg(depth);
        return true;
    }

    QStringList calls;
    // The default of -1 moves away from zero with each value, so it sets no limit for the walks
    // here.
    int valuesLeft = -1;
};

TEST(RegistryValueTest, HoldsTheExactBytesOfEachType)
{
    CRegistryValue empty;
    // A value that was never set has type 0 and no bytes.
    EXPECT_EQ(empty.GetType(), 0u);
    EXPECT_EQ(empty.GetSize(), 0u);

    CRegistryValue dword(uint32_t(0x12345678));
    EXPECT_EQ(dword.GetType(), uint32_t(kv::RegDword));
    // Numbers are kept with the lowest byte first, so 0x78 leads.
    EXPECT_EQ(dword.GetData(), QByteArray("\x78\x56\x34\x12", 4));

    CRegistryValue text(QStringLiteral("Дом"));
    EXPECT_EQ(text.GetType(), uint32_t(kv::RegSz));
    // Three letters of two bytes each and a two-byte terminator: 8 bytes.
    EXPECT_EQ(text.GetSize(), 2u * 3 + 2);
    // The second argument selects the expandable type. A null string still stores its terminator,
    // hence two zero bytes.
    text.SetString(QString(), true);
    EXPECT_EQ(text.GetType(), uint32_t(kv::RegExpandSz));
    EXPECT_EQ(text.GetData(), QByteArray(2, '\0'));

    CRegistryValue list(QStringList{QStringLiteral("a"), QStringLiteral("bc")});
    EXPECT_EQ(list.GetType(), uint32_t(kv::RegMultiSz));
    // Six units of two bytes: "a", its terminator, "b", "c", their terminator, and one more zero
    // that ends the list.
    EXPECT_EQ(list.GetData(), QByteArray("a\0\0\0b\0c\0\0\0\0\0", 12));

    // An odd size is kept as asked, not rounded to whole characters.
    list.Allocate(7);
    EXPECT_EQ(list.GetSize(), 7u);
    list.Free();
    EXPECT_EQ(list.GetSize(), 0u);
}

TEST(RegistryValueTest, GettersRefuseOtherTypesAndLeaveTheOutput)
{
    CRegistryValue text(QStringLiteral("12"));
    uint32_t number = 7;
    // The text "12" looks like a number but is not converted; the stored type alone decides.
    EXPECT_FALSE(text.GetDword(number));
    EXPECT_EQ(number, 7u);
    QStringList list{QStringLiteral("kept")};
    EXPECT_FALSE(text.GetMultiString(list));
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});

    CRegistryValue dword(uint32_t(5));
    QString s = QStringLiteral("kept");
    EXPECT_FALSE(dword.GetString(s));
    EXPECT_EQ(s, QStringLiteral("kept"));

    // Big-endian numbers are turned around; links read as texts.
    CRegistryValue big;
    big.SetRegValue(kv::RegValue::FromDwordBigEndian(0x01020304));
    ASSERT_TRUE(big.GetDword(number));
    EXPECT_EQ(number, 0x01020304u);
    CRegistryValue link;
    link.SetRegValue(kv::RegValue::FromLink(QStringLiteral("\\Registry\\Machine")));
    ASSERT_TRUE(link.GetString(s));
    EXPECT_EQ(s, QStringLiteral("\\Registry\\Machine"));
}

TEST_F(RegistryTest, TypedValuesRoundTripAndWrongTypesFail)
{
    ASSERT_TRUE(m_reg.WriteString(kKey, QStringLiteral("Text"), QStringLiteral("Привет")));
    ASSERT_TRUE(m_reg.WriteDword(kKey, QStringLiteral("Count"), 255));

    CRegistryValue raw;
    ASSERT_TRUE(m_reg.ReadValue(kKey, QStringLiteral("Text"), raw));
    EXPECT_EQ(raw.GetSize(), 2u * 6 + 2);

    QString text;
    ASSERT_TRUE(m_reg.ReadString(kKey, QStringLiteral("text"), text));   // names ignore case
    EXPECT_EQ(text, QStringLiteral("Привет"));

    uint32_t number = 42;
    EXPECT_FALSE(m_reg.ReadDword(kKey, QStringLiteral("Text"), number));
    EXPECT_EQ(number, 42u);
    EXPECT_FALSE(m_reg.ReadDword(kKey, QStringLiteral("Missing"), number));
    // A missing key fails in the same way as a missing value, and the number stays 42.
    EXPECT_FALSE(m_reg.ReadDword(QStringLiteral("Software\\Nowhere"), QStringLiteral("Count"), number));
    EXPECT_EQ(number, 42u);
    ASSERT_TRUE(m_reg.ReadDword(kKey, QStringLiteral("Count"), number));
    EXPECT_EQ(number, 255u);

    text = QStringLiteral("kept");
    EXPECT_FALSE(m_reg.ReadString(kKey, QStringLiteral("Count"), text));
    EXPECT_EQ(text, QStringLiteral("kept"));

    // The other hive is another store.
    CRegistry machine(RegHive::LocalMachine);
    EXPECT_FALSE(machine.ReadDword(kKey, QStringLiteral("Count"), number));
    // SetRoot returns the hive used until now. The same object then looks in the other hive, where
    // "Count" was never written.
    EXPECT_EQ(m_reg.SetRoot(RegHive::LocalMachine), RegHive::CurrentUser);
    EXPECT_EQ(m_reg.GetRoot(), RegHive::LocalMachine);
    EXPECT_FALSE(m_reg.ReadDword(kKey, QStringLiteral("Count"), number));
}

TEST_F(RegistryTest, StringLists)
{
    ASSERT_TRUE(m_reg.WriteMultiString(kKey, QStringLiteral("Empty"), {}));
    CRegistryValue raw;
    ASSERT_TRUE(m_reg.ReadValue(kKey, QStringLiteral("Empty"), raw));
    EXPECT_EQ(raw.GetType(), uint32_t(kv::RegMultiSz));
    // An empty list takes two zero characters, 4 bytes, and not just the single one that ends a
    // filled list.
    EXPECT_EQ(raw.GetSize(), 4u);
    QStringList list{QStringLiteral("old")};
    ASSERT_TRUE(m_reg.ReadMultiString(kKey, QStringLiteral("Empty"), list));
    // A read that succeeds replaces the caller's list even when the stored one is empty, so "old"
    // must be gone.
    EXPECT_TRUE(list.isEmpty());

    // A list with an empty string in the middle reads up to it.
    CRegistryValue cut;
    cut.SetType(kv::RegMultiSz);
    // Fills the buffer directly through the reference: "a", an empty string, then "b". The empty
    // string reads as the end of the list, so "b" is not reached.
    cut.GetData() = QByteArray("a\0\0\0\0\0b\0\0\0\0\0", 12);
    ASSERT_TRUE(m_reg.WriteValue(kKey, QStringLiteral("Cut"), cut));
    ASSERT_TRUE(m_reg.ReadMultiString(kKey, QStringLiteral("Cut"), list));
    EXPECT_EQ(list, QStringList{QStringLiteral("a")});

    const QStringList two{QStringLiteral("один"), QStringLiteral("два")};
    ASSERT_TRUE(m_reg.WriteMultiString(kKey, QStringLiteral("Two"), two));
    ASSERT_TRUE(m_reg.ReadMultiString(kKey, QStringLiteral("Two"), list));
    EXPECT_EQ(list, two);

    list = QStringList{QStringLiteral("kept")};
    EXPECT_FALSE(m_reg.ReadMultiString(kKey, QStringLiteral("Missing"), list));
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
}

TEST_F(RegistryTest, DeleteValueAndWholeTrees)
{
    // Neither "A" nor "B" exists when the value is written to "C"; the write creates the keys on
    // the way.
    const QString deep = kKey + QStringLiteral("\\A\\B\\C");
    ASSERT_TRUE(m_reg.WriteDword(kKey, QStringLiteral("Top"), 1));
    // An empty name addresses the key's default value.
    ASSERT_TRUE(m_reg.WriteDword(kKey, QString(), 2));
    ASSERT_TRUE(m_reg.WriteDword(deep, QStringLiteral("Leaf"), 3));
    ASSERT_TRUE(m_reg.WriteDword(kKey + QStringLiteral("\\A\\D"), QStringLiteral("Leaf"), 4));

    // The default value is a value like any other; a missing one fails.
    EXPECT_TRUE(m_reg.Delete(kKey, QString()));
    // Delete with two arguments removes a value even if the name is empty; it does not fall back
    // to deleting the key, which is what the form with one argument does.
    EXPECT_FALSE(m_reg.Delete(kKey, QString()));
    EXPECT_TRUE(m_reg.Delete(kKey, QStringLiteral("Top")));
    EXPECT_FALSE(m_reg.Delete(kKey, QStringLiteral("Top")));
    // Losing its own values does not remove the key.
    EXPECT_TRUE(kv::RegStore::KeyExists(RegHive::CurrentUser, kKey));

    // One call takes the key with its whole tree: "B", "C" and "D" go with "A", while the parent
    // stays.
    EXPECT_TRUE(m_reg.Delete(kKey + QStringLiteral("\\A")));
    EXPECT_FALSE(kv::RegStore::KeyExists(RegHive::CurrentUser, deep));
    EXPECT_FALSE(kv::RegStore::KeyExists(RegHive::CurrentUser, kKey + QStringLiteral("\\A")));
    EXPECT_TRUE(kv::RegStore::KeyExists(RegHive::CurrentUser, kKey));

    // Deleting a key that is already gone is a failure, not a silent success.
    EXPECT_FALSE(m_reg.Delete(kKey + QStringLiteral("\\A")));
    EXPECT_FALSE(m_reg.Delete(QStringLiteral("Software\\Nowhere")));
}

TEST_F(RegistryTest, WalkVisitsValuesBeforeSubkeysDepthFirst)
{
    ASSERT_TRUE(m_reg.WriteDword(kKey, QStringLiteral("v1"), 1));
    // "T" is written before the value of its parent "S1", so the order expected below cannot come
    // from the order of writing alone.
    ASSERT_TRUE(m_reg.WriteDword(kKey + QStringLiteral("\\S1\\T"), QStringLiteral("t"), 1));
    ASSERT_TRUE(m_reg.WriteDword(kKey + QStringLiteral("\\S1"), QStringLiteral("s1"), 1));
    ASSERT_TRUE(m_reg.WriteDword(kKey + QStringLiteral("\\S2"), QStringLiteral("s2"), 1));
    ASSERT_TRUE(m_reg.WriteDword(kKey, QStringLiteral("v2"), 1));

    WalkRecorder walk(RegHive::CurrentUser);
    EXPECT_TRUE(walk.Enumerate(kKey, CRegistry::EnumValues | CRegistry::EnumKeys));
    const QString k = kKey;
    // The start key has depth 0. A subkey is reported with the depth of the key it lies in, and
    // its values one deeper: "S1" at 0, its value "s1" at 1, the value under "T" at 2. The tree of
    // "S1" is finished before "S2" is reported.
    EXPECT_EQ(walk.calls, (QStringList{
                              QStringLiteral("V %1 v1 0").arg(k),
                              QStringLiteral("V %1 v2 0").arg(k),
                              QStringLiteral("K S1 0"),
                              QStringLiteral("V %1\\S1 s1 1").arg(k),
                              QStringLiteral("K T 1"),
                              QStringLiteral("V %1\\S1\\T t 2").arg(k),
                              QStringLiteral("K S2 0"),
                              QStringLiteral("V %1\\S2 s2 1").arg(k),
                          }));

    // Only keys: no value hook.
    WalkRecorder keys(RegHive::CurrentUser);
    EXPECT_TRUE(keys.Enumerate(kKey, CRegistry::EnumKeys));
    EXPECT_EQ(keys.calls, (QStringList{QStringLiteral("K S1 0"), QStringLiteral("K T 1"), QStringLiteral("K S2 0")}));

    // A value hook saying stop ends the walk at once.
    WalkRecorder stop(RegHive::CurrentUser);
    stop.valuesLeft = 3;
    EXPECT_FALSE(stop.Enumerate(kKey, CRegistry::EnumValues | CRegistry::EnumKeys));
    // The three values are "v1", "v2" and "s1"; the key call for "S1" comes between them and does
    // not use up the count, which makes four calls.
    EXPECT_EQ(stop.calls.size(), 4);
    EXPECT_EQ(stop.calls.last(), QStringLiteral("V %1\\S1 s1 1").arg(k));

    // The base hooks stop at the first thing reported.
    CRegistry base(RegHive::CurrentUser);
    EXPECT_FALSE(base.Enumerate(kKey, CRegistry::EnumValues));
    EXPECT_FALSE(base.Enumerate(kKey + QStringLiteral("\\S1\\T"), CRegistry::EnumValues | CRegistry::EnumKeys));
    // "T" has no subkeys, so no hook is called and the walk counts as complete.
    EXPECT_TRUE(base.Enumerate(kKey + QStringLiteral("\\S1\\T"), CRegistry::EnumKeys));

    WalkRecorder missing(RegHive::CurrentUser);
    EXPECT_FALSE(missing.Enumerate(QStringLiteral("Software\\Nowhere"), CRegistry::EnumValues));
    // Enumerate returns false both for a missing key and for a stopped walk; the empty record
    // shows that here no hook was called.
    EXPECT_TRUE(missing.calls.isEmpty());
}

} // namespace
