// Indexes, locate, bulk changes by value and lookup fields.

#include "tabulon/tests/fixtures.h"

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "tabulon/dataindex.h"
#include "tabulon/datasetfilter.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// The text must outlive the variant.
CICVariant Text(const QString& text)
{
    CICVariant v;
    v.SetTextRef(text);
    return v;
}

CICVariant Int(int value)
{
    CICVariant v;
    v = value;
    return v;
}

TEST(LocateTest, IndexedLocateFindsTheLastInsertedKeyAndSkipsComments)
{
    for (bool textIndex : {true, false}) {
        CTestDataSet ds;
        ds.AddRow(1, QStringLiteral("x"));
        ds.AddRow(2, QStringLiteral("dup"));
        ds.AddRow(3, QStringLiteral("dup"));
        ds.AddRow(4, QStringLiteral("hidden"));
        ds.CommentRecord(3);
        if (textIndex)
            ds.CreateStringIndex(ds.m_pName);
        else
            ds.CreateIntIndex(ds.m_pName);   // keys: the texts read as integers (0)
        Log log;
        ds.m_log = &log;
        ds.GotoRecord(0);
        log.clear();
        const QString dup = textIndex ? QStringLiteral("dup") : QStringLiteral("0");
        CICVariant key = Text(dup);
        if (!textIndex)
            key = Int(0);
        ASSERT_EQ(ds.LocateByFieldValue(ds.m_pName, &key, 1), 1) << textIndex;
        EXPECT_EQ(ds.GetCurRecord(), 2) << textIndex;
        EXPECT_EQ(log, (Log{"OnChangeRecord 2"})) << textIndex;   // one step, no walk
    }

    CTestDataSet ds;
    ds.AddRow(1, QStringLiteral("x"));
    ds.AddRow(2, QStringLiteral("hidden"));
    ds.CommentRecord(1);
    ds.CreateStringIndex(ds.m_pName);
    ds.GotoRecord(0);
    const QString hiddenText = QStringLiteral("hidden");
    CICVariant hidden = Text(hiddenText);
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pName, &hidden, 1), 0);
    EXPECT_EQ(ds.GetCurRecord(), 0);
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pName, &hidden, 0), 1);   // walking finds comments
    EXPECT_EQ(ds.GetCurRecord(), 1);
    // Uncommenting, editing and deleting keep the index current.
    ds.UnCommentRecord(1);
    ds.GotoRecord(0);
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pName, &hidden, 1), 1);
    ds.Edit();
    ds.m_pName->SetAsString(QStringLiteral("shown"));
    ds.Post();
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pName, &hidden, 1), 0);
    const QString shownText = QStringLiteral("shown");
    CICVariant shown = Text(shownText);
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pName, &shown, 1), 1);
    ds.Delete();
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pName, &shown, 1), 0);
}

// An edit posted takes the old name out of the text index and puts the new
// one in, also when the name stays: the key then finds the edited record,
// and a name taken away is gone whichever record held it.
TEST(LocateTest, PostedEditsKeepTheTextIndexAsTakingTheOldNameOutAndTheNewIn)
{
    const QString longName = QStringLiteral("ДлинаСпинкиДоТалии");
    const QStringList names = {QStringLiteral("a"), QStringLiteral("dup"), QStringLiteral("c"), longName};
    struct Case
    {
        int row;
        QString name;
        QList<int> found;   // the row each of names finds, -1 for none
    };
    const Case cases[] = {
        {1, QStringLiteral("dup"), {0, 1, -1, 4}},   // kept: the edited record of two
        {2, QStringLiteral("dup"), {0, 2, -1, 4}},
        {4, longName, {0, 2, -1, 4}},
        {0, QStringLiteral("c"), {-1, 2, 0, 4}},
        {2, QStringLiteral("c"), {0, -1, 2, 4}},    // "dup" goes though row 1 has it
        {4, QStringLiteral("dup"), {0, 4, -1, -1}},
    };
    for (const Case& c : cases) {
        CTestDataSet ds;
        ds.AddRow(1, QStringLiteral("a"));
        ds.AddRow(2, QStringLiteral("dup"));
        ds.AddRow(3, QStringLiteral("dup"));
        ds.AddRow(4, QStringLiteral("b"));
        ds.AddRow(5, longName);
        ds.CreateStringIndex(ds.m_pName);
        ds.GotoRecord(c.row);
        ds.Edit();
        ds.m_pId->SetAsInteger(10 + c.row);
        ds.m_pName->SetAsString(c.name);
        ds.Post();
        QList<int> found;
        for (const QString& name : names) {
            CICVariant key = Text(name);
            found.append(ds.LocateByFieldValue(ds.m_pName, &key, 1) ? ds.GetCurRecord() : -1);
        }
        EXPECT_EQ(found, c.found) << c.row << " " << c.name.toStdString();
    }
}

// Many keys with repeats, removals in runs that wrap around the table and
// an emptying in between: every key must answer as a plain map would.
TEST(LocateTest, TextIndexAnswersLikeAMapThroughGrowthRemovalsAndEmptying)
{
    // Short keys only, and every third key too long to sit beside its
    // record (removals then move long and short keys past each other).
    const std::function<QString(int)> keyForms[] = {
        [](int k) { return QStringLiteral("k%1").arg(k); },
        [](int k) { return k % 3 == 0 ? QStringLiteral("ДлинаСпинкиДоТалии%1").arg(k) : QStringLiteral("k%1").arg(k); },
    };
    for (const auto& keyOf : keyForms) {
        CTestDataSet ds;
        for (int i = 0; i < 3000; ++i)
            ds.AddRow(i, keyOf(i % 1700));
        CICDataIndexString index;
        index.SetField(ds.m_pName);
        QHash<QString, BYTE*> expected;
        auto check = [&](const char* when) {
            for (int k = 0; k < 1800; ++k) {
                const QString key = keyOf(k);
                CICVariant value = Text(key);
                ASSERT_EQ(index.FindRecord(&value), expected.value(key, nullptr)) << when << " " << k;
            }
        };
        for (int round = 0; round < 2; ++round) {
            for (int row = 0; row < ds.GetNumRecords(); ++row) {
                index.InsertRecordInfo(ds.GetRecordPtr(row));
                expected.insert(ds.m_pName->GetAsString(ds.GetRecordPtr(row)), ds.GetRecordPtr(row));
            }
            check("inserted");
            // Removing by a record removes its key, whichever record the key has.
            for (int row = round; row < 1700; row += 3) {
                index.DeleteRecordInfo(ds.GetRecordPtr(row));
                expected.remove(ds.m_pName->GetAsString(ds.GetRecordPtr(row)));
            }
            check("removed");
            // Put back in another order, then some removed again.
            for (int row = 1699; row >= 0; row -= 2) {
                index.InsertRecordInfo(ds.GetRecordPtr(row));
                expected.insert(ds.m_pName->GetAsString(ds.GetRecordPtr(row)), ds.GetRecordPtr(row));
            }
            for (int row = 2; row < 1700; row += 5) {
                index.DeleteRecordInfo(ds.GetRecordPtr(row));
                expected.remove(ds.m_pName->GetAsString(ds.GetRecordPtr(row)));
            }
            check("put back and removed");
            index.InitData();
            expected.clear();
            check("emptied");
        }
    }
}

// Keys shorter and longer than a slot holds, keys sharing a long prefix or
// being a prefix of another, across emptyings, a move to another index and
// more emptyings than the slots count generations: never a stale answer.
TEST(LocateTest, TextIndexKeepsShortAndLongKeysApartThroughEmptyingsAndMoves)
{
    const QStringList keys = {
        QStringLiteral("a"), QStringLiteral("П1234"), QStringLiteral("abcdefg"), QStringLiteral("abcdefgh"),
        QStringLiteral("abcdefghi"), QStringLiteral("abcdefghij"), QStringLiteral("ДлинаСпинки1"),
        QStringLiteral("ДлинаСпинки2"), QStringLiteral("ДлинаСпинкиДоТалии"), QStringLiteral("abcdefgi"),
    };
    CTestDataSet ds;
    for (int i = 0; i < keys.size(); ++i)
        ds.AddRow(i, keys[i]);
    auto found = [&](CICDataIndexString& index) {
        QList<int> rows;
        for (const QString& key : keys) {
            CICVariant value = Text(key);
            BYTE* record = index.FindRecord(&value);
            rows.append(record == nullptr ? -1 : ds.m_pId->GetAsInteger(record));
        }
        return rows;
    };
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const QList<int> none(keys.size(), -1);
    CICDataIndexString index;
    index.SetField(ds.m_pName);
    index.RefreshData();
    EXPECT_EQ(found(index), all);
    for (int row : {2, 6})   // one short, one long
        index.DeleteRecordInfo(ds.GetRecordPtr(row));
    EXPECT_EQ(found(index), (QList<int>{0, 1, -1, 3, 4, 5, -1, 7, 8, 9}));
    index.InitData();
    EXPECT_EQ(found(index), none);
    // Only some keys back: the rest must stay gone though their slots still
    // hold the old text.
    for (int row : {1, 8})
        index.InsertRecordInfo(ds.GetRecordPtr(row));
    EXPECT_EQ(found(index), (QList<int>{-1, 1, -1, -1, -1, -1, -1, -1, 8, -1}));

    CICDataIndexString moved;
    moved.SetField(ds.m_pName);
    index.RefreshData();
    ASSERT_TRUE(moved.TakeEntriesFrom(index));
    EXPECT_EQ(found(moved), all);
    EXPECT_EQ(found(index), none);

    // Past the generation counter's wrap, a slot filled long ago stays empty.
    for (int round = 0; round < 70000; ++round) {
        moved.InitData();
        moved.InsertRecordInfo(ds.GetRecordPtr(round % 2));
    }
    EXPECT_EQ(found(moved), (QList<int>{-1, 1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(LocateTest, FailedWalkRestoresTheRowAfterVisitingEveryRow)
{
    CTestDataSet ds;
    for (int id : {1, 2, 3})
        ds.AddRow(id);
    Log log;
    CRecorder control(&log);
    ds.AddControl(&control);
    ds.GotoRecord(1);
    log.clear();
    CICVariant missing = Int(7);
    EXPECT_EQ(ds.LocateByFieldValue(ds.m_pId, &missing, 0), 0);
    EXPECT_EQ(ds.GetCurRecord(), 1);
    EXPECT_EQ(log, (Log{"msg 3025 0 0", "msg 3025 0 1", "msg 3025 0 2", "msg 3025 0 1"}));
    log.clear();
    CICVariant one = Int(1);
    EXPECT_EQ(ds.LocateByFieldValueBack(0, &one, 0), 1);
    EXPECT_EQ(log, (Log{"msg 3025 0 2", "msg 3025 0 1", "msg 3025 0 0"}));
    EXPECT_THROW(ds.LocateByFieldValue(9, &one, 0), CInvalidArgException);
}

TEST(LocateTest, FilteredLocateWalksShownOrder)
{
    CTestDataSet ds;
    for (int id : {1, 2, 3, 2})
        ds.AddRow(id);
    CICDataSetFieldSortFilter filter;
    filter.SetDataSet(&ds);
    filter.SetSortField(ds.m_pId);
    filter.SetIncrease(0);
    ds.SetFilter(&filter);   // shown rows: 2 (3), 1 (2), 3 (2), 0 (1)
    CICVariant two = Int(2);
    EXPECT_EQ(ds.LocateByFieldValueFiltered(ds.m_pId, &two, 0), 1);
    EXPECT_EQ(ds.GetCurRecord(), 1);
    EXPECT_EQ(ds.LocateByFieldValueBackFiltered(ds.m_pId, &two, 0), 1);
    EXPECT_EQ(ds.GetCurRecord(), 3);
    CICVariant nine = Int(9);
    EXPECT_EQ(ds.LocateByFieldValueFiltered(ds.m_pId, &nine, 0), 0);
    EXPECT_EQ(ds.GetCurRecord(), 3);
    ds.SetFilter(-1);
}

TEST(LocateTest, BulkDeleteAndUpdateByValue)
{
    CTestDataSet ds;
    for (int id : {1, 5, 5, 5, 2})
        ds.AddRow(id);
    CICVariant five = Int(5);
    EXPECT_EQ(ds.DeleteByFieldValue(ds.m_pId, &five), 3);
    EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 2}));

    ds.Append();
    ds.Post();   // a row whose id is null
    CICVariant null;
    null.SetNull();
    CICVariant seven = Int(7);
    EXPECT_EQ(ds.UpdateByFieldValue(ds.m_pId, &null, &seven), 1);
    EXPECT_EQ(ds.Ids(), (std::vector<int>{1, 2, 7}));
    CICVariant one = Int(1);
    EXPECT_EQ(ds.UpdateByFieldValue(ds.m_pId, &one, &seven), 1);
    EXPECT_EQ(ds.Ids(), (std::vector<int>{7, 2, 7}));
}

TEST(LocateTest, LookupFieldsShowTheMastersText)
{
    CTestDataSet master;
    master.AddRow(1, QStringLiteral("one"));
    master.AddRow(2, QStringLiteral("two"));
    master.AddRow(3);   // no display text: not listed

    CTestDataSet detail;
    detail.m_pId->SetMasterData(&master, master.m_pId, master.m_pName);
    detail.m_pId->SetMasterBadValue(QStringLiteral("???"));
    EXPECT_EQ(detail.m_pId->GetLookupList(), (QStringList{"one", "two"}));
    detail.AddRow(2);
    detail.AddRow(9);
    detail.Append();
    detail.Post();
    EXPECT_EQ(detail.m_pId->GetMasterString(detail.GetRecordPtr(0)), QStringLiteral("two"));
    EXPECT_EQ(detail.m_pId->GetMasterString(detail.GetRecordPtr(1)), QStringLiteral("???"));
    EXPECT_EQ(detail.m_pId->GetMasterString(detail.GetRecordPtr(2)), QString());

    detail.GotoRecord(1);
    detail.Edit();
    detail.m_pId->SetByMasterValue(QStringLiteral("one"));
    detail.Post();
    EXPECT_EQ(detail.Id(1), 1);

    auto* messages = static_cast<kv::RecordingMessageService*>(kv::CurrentMessageService());
    const qsizetype shown = messages->shown.size();
    detail.Edit();
    EXPECT_THROW(detail.m_pId->SetByMasterValue(QStringLiteral("nine")), CUserException);
    ASSERT_EQ(messages->shown.size(), shown + 1);
    EXPECT_EQ(messages->shown.last().text, QStringLiteral("Master display string not found!"));
    EXPECT_EQ(detail.Id(1), 1);
    detail.Cancel();

    // The list follows the master's shown order.
    CICDataSetFieldSortFilter filter;
    filter.SetDataSet(&master);
    filter.SetSortField(master.m_pId);
    filter.SetIncrease(0);
    master.SetFilter(&filter);
    detail.m_pId->UpdateMasterData();
    EXPECT_EQ(detail.m_pId->GetLookupList(), (QStringList{"two", "one"}));
    master.SetFilter(-1);
}

} // namespace
