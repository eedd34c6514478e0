// Accessories: the stored forms of an entry, a model's entry and a list,
// their comparison and report line, and the catalogue file.

#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/tests/archivebytes.h"

#include "geometry/exception.h"
#include "platform/codepage.h"
#include "settings/databaseib.h"
#include "settings/doublevaluesarray.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The documented stored pieces, written by hand.
QByteArray Word(uint16_t v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Int(int32_t v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray Double(double v)
{
    QByteArray b(8, 0);
    qToLittleEndian(v, b.data());
    return b;
}
// 8-bit string form (short texts: a one-byte length).
QByteArray TextA(const QString& s)
{
    const QByteArray bytes = kv::ToCp1251(s);
    return char(bytes.size()) + bytes;
}
// UTF-16 string form: 0xFF, 0xFFFE, then the length and the units.
QByteArray TextW(const QString& s)
{
    QByteArray b("\xFF\xFE\xFF", 3);
    b += char(s.size());
    for (QChar c : s)
        b += Word(c.unicode());
    return b;
}
QByteArray NewClass(const char* name)
{
    return Word(0xFFFF) + Word(1) + Word(uint16_t(strlen(name))) + QByteArray(name);
}

std::unique_ptr<CICGearInfo> Info(const QString& code, const QString& name, double quantity)
{
    auto info = std::make_unique<CICGearInfo>();
    info->m_strCode = code;
    info->m_strName = name;
    info->m_strKind = QStringLiteral("Пуговицы");
    info->m_dQuantity = quantity;
    return info;
}

TEST(GearTest, StoredFormsFollowTheLayout)
{
    CICGear gear;
    gear.m_nReserved = 7;
    gear.m_strCode = QStringLiteral("A1");
    gear.m_strName = QStringLiteral("Пуговица");
    gear.m_strKind = QStringLiteral("Пуг");
    const QByteArray tail = TextA(QStringLiteral("A1")) + TextA(QStringLiteral("Пуговица")) + TextA(QStringLiteral("Пуг"));
    EXPECT_EQ(StoreBytes(gear), Word(1) + Int(7) + tail);
    gear.m_bUnicode = 1;
    EXPECT_EQ(StoreBytes(gear),
              Word(1) + Int(7) + TextW(QStringLiteral("A1")) + TextW(QStringLiteral("Пуговица")) + TextW(QStringLiteral("Пуг")));

    CICGearInfo info;
    info.m_strCode = QStringLiteral("Z");
    info.m_dQuantity = 2.5;
    info.m_arRanges[CICGearInfo::rangeMax3] = QStringLiteral("56");
    QByteArray ranges = Word(6);
    for (int i = 0; i < 5; ++i)
        ranges += TextW(QString());
    ranges += TextW(QStringLiteral("56"));
    const QByteArray infoBytes = Word(1) + Int(0) + TextA(QStringLiteral("Z")) + TextA(QString()) + TextA(QString())
                                 + Word(1) + Double(2.5) + ranges;
    EXPECT_EQ(StoreBytes(info), infoBytes);

    // A list: the second entry of a class is tagged with the class index.
    CICGearKit kit;
    kit.m_strName = QStringLiteral("Пальто");
    kit.Add(std::make_unique<CICGearInfo>(info));
    kit.Add(std::make_unique<CICGearInfo>(info));
    const QByteArray kitBytes =
        Word(1) + TextA(QStringLiteral("Пальто")) + Int(2) + NewClass("CICGearInfo") + infoBytes + Word(0x8001) + infoBytes;
    EXPECT_EQ(StoreBytes(kit), kitBytes);

    CICGearKit back;
    LoadBytes(back, kitBytes);
    EXPECT_EQ(back.IsEqual(kit), 1);
    EXPECT_EQ(static_cast<CICGearInfo*>(back.GetAt(1))->m_arRanges[CICGearInfo::rangeMax3], QStringLiteral("56"));
}

TEST(GearTest, UnicodeKitKeepsEveryTextAndAnEightBitOneNarrowsThem)
{
    const QString foreign = QStringLiteral("Knöpfe ő ☂");   // "ő" and "☂" are not in the 8-bit code page
    CICGearKit kit;
    kit.m_strName = foreign;
    kit.Add(Info(foreign, QStringLiteral("Молния"), 1));
    kit.Add(std::make_unique<CICGear>());
    kit.GetAt(1)->m_strName = foreign;

    kit.m_bUnicode = 1;
    CICGearKit wide;
    LoadBytes(wide, StoreBytes(kit));
    EXPECT_EQ(wide.IsEqual(kit), 1);
    EXPECT_EQ(wide.GetAt(0)->m_strCode, foreign);
    EXPECT_EQ(wide.GetAt(1)->GetRuntimeClass(), KV_RUNTIME_CLASS(CICGear));

    kit.m_bUnicode = 0;
    CICGearKit narrow;
    LoadBytes(narrow, StoreBytes(kit));
    EXPECT_EQ(narrow.m_strName, kv::FromCp1251(kv::ToCp1251(foreign)));
    EXPECT_EQ(narrow.GetAt(1)->m_strName, kv::FromCp1251(kv::ToCp1251(foreign)));
    EXPECT_NE(narrow.m_strName, foreign);
    EXPECT_EQ(narrow.GetAt(0)->m_strName, QStringLiteral("Молния"));
}

TEST(GearTest, DamagedListsAreRefusedAndLeaveTheKitAsItWas)
{
    CICGear gear;
    const QByteArray gearBytes = Word(1) + Int(0) + TextA(QStringLiteral("K")) + TextA(QString()) + TextA(QString());
    const QByteArray head = Word(1) + TextA(QStringLiteral("L"));
    CICDataObjectDoubleValuesArray other;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"negative count", head + Int(-1)},
        {"count beyond the file", head + Int(1000000)},
        {"cut inside an entry", head + Int(1) + NewClass("CICGear") + gearBytes.left(5)},
        {"entry of another class", head + Int(1) + NewClass("CICDataObjectDoubleValuesArray") + StoreBytes(other)},
        {"unknown class", head + Int(1) + NewClass("CICNoSuchGear") + gearBytes},
    };
    for (const auto& c : cases) {
        CICGearKit kit;
        kit.m_strName = QStringLiteral("keep");
        kit.Add(Info(QStringLiteral("A"), QStringLiteral("B"), 1));
        EXPECT_THROW(LoadBytes(kit, c.bytes), CArchiveException) << c.what;
        EXPECT_EQ(kit.GetSize(), 1) << c.what;
        EXPECT_EQ(kit.m_strName, QStringLiteral("keep")) << c.what;
    }

    // An entry stored twice (a back reference) becomes two entries of their
    // own, and a null entry is left out.
    CICGearKit kit;
    LoadBytes(kit, head + Int(3) + NewClass("CICGear") + gearBytes + Word(2) + Word(0));
    ASSERT_EQ(kit.GetSize(), 2);
    EXPECT_NE(kit.GetAt(0), kit.GetAt(1));
    EXPECT_EQ(kit.GetAt(1)->m_strCode, QStringLiteral("K"));
}

TEST(GearTest, ComparisonOfEntriesAndKits)
{
    const auto a = Info(QStringLiteral("A1"), QStringLiteral("Пуговица"), 3);
    auto b = std::make_unique<CICGearInfo>(*a);
    EXPECT_EQ(a->IsEqual(*b), 1);
    b->m_dQuantity = 3.00009;
    EXPECT_EQ(a->IsEqual(*b), 1);
    b->m_dQuantity = 3.0002;
    EXPECT_EQ(a->IsEqual(*b), 0);
    b = std::make_unique<CICGearInfo>(*a);
    b->m_strCode = QStringLiteral("A2");   // differ only in their codes
    EXPECT_EQ(a->IsEqual(*b), 0);
    b = std::make_unique<CICGearInfo>(*a);
    b->m_arRanges[CICGearInfo::rangeMin2] = QStringLiteral("44");
    EXPECT_EQ(a->IsEqual(*b), 0);
    b->m_arRanges = a->m_arRanges.mid(0, 5);
    EXPECT_EQ(a->IsEqual(*b), 0);
    b = std::make_unique<CICGearInfo>(*a);
    b->m_strKind = QStringLiteral("пуговицы");   // case counts
    EXPECT_EQ(a->IsEqual(*b), 0);

    // A plain entry never equals a model's entry; the plain comparison looks
    // at the catalogue part only.
    const CICGear plain(*a);
    EXPECT_EQ(a->IsEqual(plain), 0);
    EXPECT_EQ(plain.IsEqual(*a), 1);

    CICGearKit k1, k2;
    k1.Add(std::make_unique<CICGearInfo>(*a));
    k2.Add(std::make_unique<CICGear>(plain));
    EXPECT_EQ(k1.IsEqual(k2), 0);   // same texts, another class
    k2.DeleteAll();
    EXPECT_EQ(k1.IsEqual(k2), 0);
    k2.Add(std::make_unique<CICGearInfo>(*a));
    EXPECT_EQ(k1.IsEqual(k2), 1);
    k2.m_strName = QStringLiteral("x");
    EXPECT_EQ(k1.IsEqual(k2), 0);
}

TEST(GearTest, ReportLineShowsWholeQuantitiesOnly)
{
    const struct {
        double quantity;
        const char* text;
    } cases[] = {
        {3.00005, "A1   Пуговица 3"},
        {2.99995, "A1   Пуговица 3"},
        {2.5, "A1   Пуговица "},
        {0.0, "A1   Пуговица 0"},
        {-1.99999, "A1   Пуговица -2"},
        {1e12, "A1   Пуговица 1000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Info(QStringLiteral("A1"), QStringLiteral("Пуговица"), c.quantity)->GetText(), QString::fromUtf8(c.text))
            << c.quantity;
}

TEST(GearTest, CatalogueFileRoundTripAndFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("signs"));
    EXPECT_EQ(GetGearCatalogueFilePath(folder), folder + QStringLiteral("/Фурнитура"));

    CICGearKit kit;
    kit.Add(Info(QStringLiteral("A1"), QStringLiteral("Пуговица ☂"), 1));
    EXPECT_EQ(LoadGearCatalogue(kit, folder, nullptr), 0);   // no file yet
    EXPECT_EQ(kit.GetSize(), 1);

    SaveGearCatalogue(kit, folder);   // makes the folder
    EXPECT_EQ(kit.m_bUnicode, 1);
    CICGearKit back;
    EXPECT_EQ(LoadGearCatalogue(back, folder, nullptr), 1);
    EXPECT_EQ(back.IsEqual(kit), 1);

    // A damaged file is told, and the kit holds what was read before the
    // fault: here the name and no entry.
    QFile file(GetGearCatalogueFilePath(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Word(1) + TextA(QStringLiteral("L")) + Int(5));
    file.close();
    bool damaged = false;
    EXPECT_EQ(LoadGearCatalogue(back, folder, nullptr, &damaged), 0);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(back.m_strName, QStringLiteral("L"));
    EXPECT_EQ(back.GetSize(), 0);
    // A file that cannot be opened leaves the kit alone.
    ASSERT_TRUE(QFile::remove(GetGearCatalogueFilePath(folder)));
    EXPECT_EQ(LoadGearCatalogue(kit, folder, nullptr, &damaged), 0);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(kit.GetSize(), 1);
    // The dispatcher's side is in settings_db_tests: the database engine it
    // loads keeps threads and thread storage that the leak check here trips on.
}

} // namespace
