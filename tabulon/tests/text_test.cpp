// Text export of the shown records and symbol replacement.

#include "tabulon/tests/fixtures.h"

#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/tabulon.h"
#include "tabulon/translatetrio.h"

#include <gtest/gtest.h>

namespace {

// Columns A (int) and B (text), captions as their names.
class CPairSet : public CICDataSet
{
public:
    // A and B are added first, so the fields a test adds later follow them in the export.
    CPairSet()
    {
        m_pA = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("A"))));
        m_pB = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("B"))));
    }
    void Add(int a, const QString& b)
    {
        Append();
        m_pA->SetAsInteger(a);
        m_pB->SetAsString(b);
        Post();
    }
    CICFieldInt* m_pA;
    CICFieldVarChar* m_pB;
};

// Takes over the global clipboard writer for its lifetime and keeps the last bytes written. The
// writer captures this object's address, so the destructor has to uninstall it, or a later copy
// would write into a destroyed object. Two captures must not overlap: the second replaces the
// first one's writer, and whichever ends first removes it.
class ClipboardCapture
{
public:
    ClipboardCapture()
    {
        tabulon::SetClipboardWriter([this](const QByteArray& text) {
            captured = text;
            return true;
        });
    }
    ~ClipboardCapture() { tabulon::SetClipboardWriter(nullptr); }
    QByteArray captured;
};

TEST(TextTest, ShownRecordsAsTabSeparatedText)
{
    CPairSet ds;
    // With no records not even the caption line is written.
    EXPECT_EQ(ds.GetShownRecordsAsText(), QString());
    ds.Add(1, QStringLiteral("x"));
    ds.Add(2, QStringLiteral("щи"));
    // Lines are separated by a line feed with none after the last, and the cursor stays on row 1,
    // where the second Add left it.
    EXPECT_EQ(ds.GetShownRecordsAsText(), QStringLiteral("A\tB\n1\tx\n2\tщи"));
    EXPECT_EQ(ds.GetCurRecord(), 1);

    // Hidden and calculated columns are left out; a last field that is not
    // listed leaves a tab at every line's end.
    CPairSet withHidden;
    withHidden.AddField(new CICFieldInt(&withHidden, QStringLiteral("C")))->SetFieldKind(fkCalculated);
    withHidden.AddField(new CICFieldInt(&withHidden, QStringLiteral("H")))->SetVisible(0);
    withHidden.Add(3, QStringLiteral("y"));
    // Two columns are left out, yet each line ends in just one tab, the one that follows B.
    EXPECT_EQ(withHidden.GetShownRecordsAsText(), QStringLiteral("A\tB\t\n3\ty\t"));

    // Only the shown records, in the filter's order.
    auto* filter = new CICDataSetFieldSortFilter;
    ds.AddFilter(filter);
    filter->SetSortField(ds.m_pA);
    // Zero sorts downwards, so the record with A = 2 comes before the one with 1.
    filter->SetIncrease(0);
    ds.SetFilter(0);
    EXPECT_EQ(ds.GetShownRecordsAsText(), QStringLiteral("A\tB\n2\tщи\n1\tx"));

    ClipboardCapture clipboard;
    ds.CopyAsTextToClipboard();
    EXPECT_EQ(clipboard.captured, kv::ToCp1251(QStringLiteral("A\tB\n2\tщи\n1\tx")));
    // The last six bytes are щ (F9) and и (E8), a line feed, 1, a tab and x: one byte for each
    // letter.
    EXPECT_EQ(clipboard.captured.right(6), QByteArray("\xf9\xe8\n1\tx"));
}

TEST(TextTest, LookupColumnExportsTheDisplayText)
{
    CPairSet master;
    master.Add(1, QStringLiteral("one"));
    CPairSet ds;
    // A shows the master's B where the master's A has the same value: 1 gives "one", while 2 has
    // no master record and gives the bad value "?". The master is declared first and so outlives
    // the set that refers to it.
    ds.m_pA->SetMasterData(&master, master.m_pA, master.m_pB);
    ds.m_pA->SetMasterBadValue(QStringLiteral("?"));
    ds.Add(1, QStringLiteral("a"));
    ds.Add(2, QStringLiteral("b"));
    EXPECT_EQ(ds.GetShownRecordsAsText(), QStringLiteral("A\tB\none\ta\n?\tb"));
}

TEST(TextTest, PutTextToClipboard)
{
    // Holds only while no writer is left over from another test, which is why each capture removes
    // its own.
    EXPECT_EQ(CICDataSet::PutTextToClipboard(QStringLiteral("x")), 0);   // no clipboard installed
    ClipboardCapture clipboard;
    // An empty text is refused even with a writer installed.
    EXPECT_EQ(CICDataSet::PutTextToClipboard(QString()), 0);
    EXPECT_EQ(CICDataSet::PutTextToClipboard(QStringLiteral("Ёж")), 1);
    EXPECT_EQ(clipboard.captured, QByteArray("\xa8\xe6"));
}

TEST(TextTest, BulkReplaceByCharacterPairs)
{
    CTestDataSet ds;
    ds.AddRow(1, QStringLiteral("abcab"));
    ds.AddRow(2);
    ds.AddRow(3, QStringLiteral("xyz"));
    ds.EnableRollback(10);
    ds.GotoRecord(1);
    ds.BulkReplaceSymbols(QStringLiteral("ab"), QStringLiteral("bc"), ds.m_pName);
    // The pairs work one after the other on the whole text: a to b turns "abcab" into "bbcbb",
    // then b to c gives "ccccc". A single pass would give "bccbc".
    EXPECT_EQ(ds.Name(0), QStringLiteral("cccc" "c"));
    EXPECT_EQ(ds.m_pName->GetIsNull(ds.GetRecordPtr(1)), 1);
    EXPECT_EQ(ds.Name(2), QStringLiteral("xyz"));
    EXPECT_EQ(ds.GetRollbackCount(), 1);   // only the changed record
    EXPECT_EQ(ds.GetCurRecord(), 1);
    ds.Undo();
    EXPECT_EQ(ds.Name(0), QStringLiteral("abcab"));

    // Both strings must have the same length, as characters are paired by position; here two stand
    // against one.
    EXPECT_THROW(ds.BulkReplaceSymbols(QStringLiteral("ab"), QStringLiteral("x"), ds.m_pName), CInvalidArgException);
}

TEST(TextTest, TranslationTableTransliteratesCyrillic)
{
    QList<TranslateTrio> table;
    const std::pair<const char16_t*, const char*> letters[] = {
        {u"ж", "zh"}, {u"а", "a"}, {u"б", "b"}, {u"щ", "sc"}, {u"и", "i"}, {u"Ж", "Zh"},
    };
    for (const auto& [from, to] : letters)
        table.append(TranslateTrio(QChar(from[0]), QString::fromLatin1(to)));
    // The 8-bit form: Windows-1251 bytes.
    table.append(TranslateTrio("\xea", "k", 1));   // к

    CTestDataSet ds;
    ds.AddRow(1, QStringLiteral("жаба"));
    ds.AddRow(2, QStringLiteral("Жук щи"));
    ds.AddRow(3, QStringLiteral("как"));
    ds.BulkReplaceSymbols(table, ds.m_pName);
    EXPECT_EQ(ds.Name(0), QStringLiteral("zhaba"));
    // The letter у has no entry in the table and stays Cyrillic in the middle of the word, while щ
    // and и become "sc" and "i".
    EXPECT_EQ(ds.Name(1), QStringLiteral("Zhуk sci"));
    EXPECT_EQ(ds.Name(2), QStringLiteral("kak"));

    const TranslateTrio trio("\xe6x", "zh", 2);
    // Of the two source bytes, E6 and x, only the first is kept; it reads as ж in Windows-1251.
    EXPECT_EQ(trio.from[1], 0);
    EXPECT_EQ(trio.FromChar(), QChar(u'ж'));
    EXPECT_EQ(trio.ToText(), QStringLiteral("zh"));
}

} // namespace
