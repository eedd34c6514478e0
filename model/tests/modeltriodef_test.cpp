/*
 * Checks the size, height and fullness strings of a trio as a value, in the archive and under
 * translation. The archive test compares stored bytes with golden files, so a change of the format
 * shows there, and then reads both forms back. The translation tests fill one row in each
 * correspondence table and pass trios through TranslateTrio, watching both the values and the
 * current row of each table.
 */
#include "model/modeltriodef.h"

#include "settings/paramaccordance.h"
#include "settings/tests/archivebytes.h"
#include "tabulon/field.h"

namespace {

TEST(ModelTrioDefTest, ValuesAreSizeHeightFullness)
{
    CICModelTrioDef trio(QStringLiteral("48"), QStringLiteral("170"), QStringLiteral("Ш"));
    EXPECT_EQ(trio.GetValue(0), QStringLiteral("48"));
    EXPECT_EQ(trio.GetValue(1), QStringLiteral("170"));
    EXPECT_EQ(trio.GetValue(2), QStringLiteral("Ш"));
    EXPECT_THROW(trio.GetValue(3), CInvalidArgException);
    EXPECT_THROW(trio.SetValue(-1, QString()), CInvalidArgException);

    trio.m_bUnicode = 1;
    CICModelTrioDef copy;
    copy = trio;
    // Equality ignores m_bUnicode: the flag is 1 in the source and 0 in the copy.
    EXPECT_TRUE(copy.IsEqual(trio));
    EXPECT_EQ(copy.m_bUnicode, 0);   // the flag belongs to the owner
    // Only the letter's case changes, and that is enough to make the trios unequal.
    copy.SetValue(2, QStringLiteral("ш"));
    EXPECT_FALSE(copy.IsEqual(trio));
    copy.Clear();
    EXPECT_TRUE(copy.IsEqual(CICModelTrioDef()));
}

TEST(ModelTrioDefTest, ArchiveFormFollowsTheUnicodeFlag)
{
    CICModelTrioDef trio(QStringLiteral("48"), QStringLiteral("170"), QStringLiteral("Ш"));
    EXPECT_EQ(StoreBytes(trio), ReadGolden("trio_ansi.bin"));
    trio.m_bUnicode = 1;
    EXPECT_EQ(StoreBytes(trio), ReadGolden("trio_unicode.bin"));

    // Both forms must give the same three values, so the reader has to tell them apart from the
    // bytes alone.
    for (const char* golden : {"trio_ansi.bin", "trio_unicode.bin"}) {
        CICModelTrioDef read;
        LoadBytes(read, ReadGolden(golden));
        EXPECT_TRUE(read.IsEqual(trio)) << golden;
    }
    CICModelTrioDef kept(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    const QByteArray golden = ReadGolden("trio_unicode.bin");
    // One byte short, the load fails at the end of the data, after the size could already be read.
    // The old size must survive, so values may not be assigned as they arrive.
    EXPECT_THROW(LoadBytes(kept, golden.left(golden.size() - 1)), CArchiveException);
    EXPECT_EQ(kept.GetValue(0), QStringLiteral("1"));
}

// The correspondence tables translate a trio value by value and stop at the
// first value that no row has.
class TrioTranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second name is the one looked up and the first replaces it: 48 becomes 96. Each
        // table uses a different row, so a row number taken from the wrong table would show.
        SetRow(m_set.GetSizes(), 0, QStringLiteral("96"), QStringLiteral("48"));
        SetRow(m_set.GetHeights(), 3, QStringLiteral("176"), QStringLiteral("4"));
        SetRow(m_set.GetFullnesses(), 1, QStringLiteral("II"), QStringLiteral("2"));
    }

    // The row has to be current before Edit, and Post completes the change.
    static void SetRow(CICDataSet* table, int row, const QString& name1, const QString& name2)
    {
        table->GotoRecord(row);
        table->Edit();
        table->GetField(0)->SetAsString(name1);
        table->GetField(1)->SetAsString(name2);
        table->Post();
    }

    CICModelTrioDef Translated(const char16_t* size, const char16_t* height, const char16_t* fullness)
    {
        CICModelTrioDef trio(QString::fromUtf16(size), QString::fromUtf16(height), QString::fromUtf16(fullness));
        m_set.TranslateTrio(trio);
        return trio;
    }

    CICParamAccordance m_set;
};

TEST_F(TrioTranslationTest, StopsAtTheFirstMiss)
{
    // Values go in the order size, height, fullness. In the fourth case 48 becomes 96, height 5
    // has no row, and fullness 2 stays although its table could translate it.
    const struct {
        const char16_t* in[3];
        const char16_t* out[3];
    } cases[] = {
        {{u"48", u"4", u"2"}, {u"96", u"176", u"II"}},
        {{u"50", u"4", u"2"}, {u"50", u"4", u"2"}},     // size missing: nothing changes
        {{u"48", u"4", u"3"}, {u"96", u"176", u"3"}},   // fullness missing
        {{u"48", u"5", u"2"}, {u"96", u"5", u"2"}},
        {{u"", u"4", u"2"}, {u"", u"4", u"2"}},         // empty rows never match
    };
    for (const auto& c : cases) {
        const CICModelTrioDef trio = Translated(c.in[0], c.in[1], c.in[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(trio.GetValue(i), QString::fromUtf16(c.out[i])) << QString::fromUtf16(c.in[0]).toStdString() << " " << i;
    }
}

TEST_F(TrioTranslationTest, LocateMovesTheCurrentRowOnlyOnAHit)
{
    // Row 10 is neither table's filled row, so a hit is seen as a move to row 3, and the miss on
    // fullness 9 as staying at 10.
    m_set.GetHeights()->GotoRecord(10);
    m_set.GetFullnesses()->GotoRecord(10);
    Translated(u"48", u"4", u"9");
    EXPECT_EQ(m_set.GetSizes()->GetCurRecord(), 0);
    EXPECT_EQ(m_set.GetHeights()->GetCurRecord(), 3);
    EXPECT_EQ(m_set.GetFullnesses()->GetCurRecord(), 10);
}

} // namespace
