// The bag of values embedded in documents and settings.

#include "geometry/bag.h"
#include "geometry/tests/goldenio.h"

#include <gtest/gtest.h>

namespace {

// The bag whose stored bytes are bag_full.bin. An unsigned value of all ones sits beside a signed
// -1, so mixing up the two integer arrays shows, and the second text goes beyond ASCII.
CICBag FullBag()
{
    CICBag bag;
    bag.m_wVersion = 3;
    bag.m_arrDouble = {1.5, -2.0};
    bag.m_arrDWord = {0xFFFFFFFFu, 7u};
    bag.m_arrLong = {-1, 42};
    bag.m_arrString = {"ab", QString::fromUtf8("Линия")};
    return bag;
}

// Uses EXPECT for each member, so one run reports all the arrays that differ, not just the first.
void ExpectSameBag(const CICBag& a, const CICBag& b)
{
    EXPECT_EQ(a.m_wVersion, b.m_wVersion);
    EXPECT_EQ(a.m_arrDouble, b.m_arrDouble);
    EXPECT_EQ(a.m_arrDWord, b.m_arrDWord);
    EXPECT_EQ(a.m_arrLong, b.m_arrLong);
    EXPECT_EQ(a.m_arrString, b.m_arrString);
}

} // namespace

TEST(Bag, NewBagIsVersionOneAndEmpty)
{
    const CICBag bag;
    EXPECT_EQ(bag.m_wVersion, 1);
    EXPECT_TRUE(bag.m_arrDouble.empty() && bag.m_arrDWord.empty() && bag.m_arrLong.empty());
    EXPECT_TRUE(bag.m_arrString.isEmpty());
}

TEST(Bag, StoredFormsMatchTheGoldenFiles)
{
    CICBag empty;
    // Serialize both stores and loads, the archive decides which; that is why the bag cannot be
    // const here.
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { empty.Serialize(ar); }), ReadGolden("bag_empty.bin"));
    CICBag full = FullBag();
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { full.Serialize(ar); }), ReadGolden("bag_full.bin"));
}

TEST(Bag, LoadKeepsTheStoredVersionAndArrays)
{
    // A newer writer's version word stays and is written back unchanged;
    // texts are read in either stored form.
    for (const char* file : {"bag_full.bin", "bag_full_ansi.bin"}) {
        CICBag bag;
        LoadFromBytes(ReadGolden(file), [&](CArchive& ar) { bag.Serialize(ar); });
        ExpectSameBag(bag, FullBag());
        EXPECT_EQ(StoreToBytes([&](CArchive& ar) { bag.Serialize(ar); }), ReadGolden("bag_full.bin")) << file;
    }
    // Starting from a full bag shows that loading replaces: version 3 must fall back to 1 and the
    // arrays must end up empty, not keep or append.
    CICBag emptied = FullBag();
    LoadFromBytes(ReadGolden("bag_empty.bin"), [&](CArchive& ar) { emptied.Serialize(ar); });
    ExpectSameBag(emptied, CICBag());
}

TEST(Bag, DamagedArchiveThrowsAndLeavesTheBag)
{
    const QByteArray full = ReadGolden("bag_full.bin");
    ASSERT_FALSE(full.isEmpty());
    // Keeps only the version word; the bytes added next claim a huge array with no elements behind
    // the count.
    QByteArray huge = full.left(2);
    huge += QByteArray::fromHex("ffff00000010");   // 0x10000000 doubles
    for (const QByteArray& bytes : {full.left(full.size() - 3), full.left(5), huge}) {
        CICBag bag;
        bag.m_arrLong = {5};
        EXPECT_THROW(LoadFromBytes(bytes, [&](CArchive& ar) { bag.Serialize(ar); }), CArchiveException);
        // The stored version is 3, so a 1 here means that nothing read before the failure has
        // reached the bag.
        EXPECT_EQ(bag.m_wVersion, 1);
        EXPECT_EQ(bag.m_arrLong, std::vector<int32_t>{5});
    }
}
