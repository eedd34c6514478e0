// Filters and sorting, the remembered sort in the profile, master and
// detail filters.

#include "tabulon/tests/fixtures.h"

#include "platform/exceptions.h"
#include "platform/profile.h"
#include "tabulon/datasetfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

std::vector<int> ShownRows(const CICDataSetFilter& filter)
{
    std::vector<int> rows;
    for (int i = 0; i < filter.GetNumRecords(); ++i)
        rows.push_back(filter.GetRecordRow(i));
    return rows;
}

TEST(FilterTest, FieldSortPutsNullsLastInBothDirections)
{
    CTestDataSet ds;
    for (std::optional<int> id : {std::optional<int>(3), std::optional<int>(), std::optional<int>(1), std::optional<int>(2)}) {
        ds.Append();
        if (id)
            ds.m_pId->SetAsInteger(*id);
        ds.Post();
    }
    auto* filter = new CICDataSetFieldSortFilter;
    ds.AddFilter(filter);
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{0, 1, 2, 3}));   // no field: row order
    filter->SetSortField(ds.m_pId);
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{2, 3, 0, 1}));   // 1, 2, 3, null
    filter->SetIncrease(0);
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{0, 3, 2, 1}));   // 3, 2, 1, null
}

TEST(FilterTest, TextSortIgnoresCase)
{
    CTestDataSet ds;
    for (const char* name : {"ABD", "Zed", "abc", "apple"})
        ds.AddRow(0, QString::fromLatin1(name));
    auto* filter = new CICDataSetFieldSortFilter;
    ds.AddFilter(filter);
    filter->SetSortField(ds.m_pName);
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{2, 0, 3, 1}));   // abc ABD apple Zed
}

// Sorts by comparing the upper-cased texts themselves on every comparison.
class CDirectTextSort : public CICDataSetFieldSortFilter
{
public:
    int SortFunction(BYTE* a, BYTE* b) override
    {
        if (m_pSortField == nullptr || m_pSortField->GetIsNull(a) || m_pSortField->GetIsNull(b))
            return CICDataSetFieldSortFilter::SortFunction(a, b);
        const int c = m_pSortField->GetAsString(a).toUpper().localeAwareCompare(m_pSortField->GetAsString(b).toUpper());
        return m_bIncrease ? c : -c;
    }
};

// Derived without a comparison of its own: sorts through SortFunction.
class CDerivedSort : public CICDataSetFieldSortFilter
{
};

TEST(FilterTest, TextSortKeysGiveTheOrderOfComparingTheTexts)
{
    // Equal texts in other cases, Cyrillic and Latin, digits, punctuation,
    // accents, empty and null texts, many ties: the partitioning must see
    // the same answers, so the two orders are the same to the record.
    const char16_t* pieces[] = {u"", u"a", u"A", u"ё", u"Ё", u"е", u"ж", u"Я", u"z", u"1", u"10", u"-", u" ",
                                u"é", u"e\u0301", u"ß", u"_"};
    CTestDataSet ds;
    unsigned seed = 5;
    for (int i = 0; i < 600; ++i) {
        QString text;
        for (int k = 0, n = int(seed % 4); k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += QString::fromUtf16(pieces[(seed >> 8) % std::size(pieces)]);
        }
        seed = seed * 1103515245u + 12345u;
        ds.AddRow(i, text);
        if (i % 50 == 0) {   // a stored empty text, not null
            ds.GotoRecord(i);
            ds.Edit();
            ds.m_pName->Clear();
            ds.m_pName->SetNotNull();
            ds.Post();
        }
    }
    for (int increase : {1, 0}) {
        auto* keyed = new CICDataSetFieldSortFilter;
        auto* derived = new CDerivedSort;
        auto* direct = new CDirectTextSort;
        const std::initializer_list<CICDataSetFieldSortFilter*> filters = {keyed, derived, direct};
        for (CICDataSetFieldSortFilter* filter : filters) {
            ds.AddFilter(filter);
            filter->SetIncrease(increase);
            filter->SetSortField(ds.m_pName);
        }
        EXPECT_EQ(ShownRows(*keyed), ShownRows(*direct)) << increase;
        EXPECT_EQ(ShownRows(*derived), ShownRows(*direct)) << increase;
    }
}

TEST(FilterTest, EqualKeysKeepTheOrderThePartitioningGives)
{
    struct Case { int count; std::vector<int> rows; };
    const Case cases[] = {
        {3, {1, 2, 0}},
        {8, {1, 2, 3, 4, 5, 6, 7, 0}},
        {9, {4, 1, 2, 3, 0, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        CTestDataSet ds;
        for (int i = 0; i < c.count; ++i)
            ds.AddRow(5);
        auto* filter = new CICDataSetFieldSortFilter;
        ds.AddFilter(filter);
        filter->SetSortField(ds.m_pId);
        EXPECT_EQ(ShownRows(*filter), c.rows) << c.count;
    }

    // Distinct keys come out sorted whatever their number.
    CTestDataSet ds;
    const int values[] = {17, 3, 99, 42, 8, 56, 23, 71, 5, 64, 12, 30, 88, 1, 47};
    for (int v : values)
        ds.AddRow(v);
    auto* filter = new CICDataSetFieldSortFilter;
    ds.AddFilter(filter);
    filter->SetSortField(ds.m_pId);
    std::vector<int> sorted;
    for (int row : ShownRows(*filter))
        sorted.push_back(ds.Id(row));
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(sorted.size(), std::size(values));
}

TEST(FilterTest, SortRememberedInTheProfile)
{
    const QString section = QStringLiteral("CTestDataSet");
    CTestDataSet ds;
    for (int id : {2, 3, 1})
        ds.AddRow(id, QStringLiteral("n%1").arg(4 - id));
    auto* filter = new CICDataSetFieldSortFilter;
    ds.AddFilter(filter);

    struct Case { const char* field; int type; std::vector<int> rows; };
    const Case cases[] = {
        {"", 1, {2, 0, 1}},         // no name: the default field, increasing
        {"-", 1, {0, 1, 2}},        // row order even with a default field
        {"Name", -1, {2, 0, 1}},    // n3 n2 n1... decreasing by name
        {"Gone", -1, {1, 0, 2}},    // unknown field: the default, decreasing
    };
    for (const Case& c : cases) {
        kv::WriteProfileString(section, QStringLiteral("SortField"), QString::fromLatin1(c.field));
        kv::WriteProfileInt(section, QStringLiteral("SortType"), c.type);
        filter->RestoreSortFieldFromRegistry(ds.m_pId);
        EXPECT_EQ(ShownRows(*filter), c.rows) << c.field;
    }
}

TEST(FilterTest, ValueFilterFollowsTheMastersCurrentRecord)
{
    CTestDataSet master;
    master.AddRow(1);
    master.Append();
    master.Post();   // null key
    CTestDataSet detail;
    for (std::optional<int> key : {std::optional<int>(1), std::optional<int>(), std::optional<int>(2), std::optional<int>(1)}) {
        detail.Append();
        if (key)
            detail.m_pId->SetAsInteger(*key);
        detail.Post();
    }
    auto* filter = new CICDataSetFieldValueFilter;
    filter->SetMasterDataSet(&master);
    filter->SetMasterField(master.m_pId);
    filter->SetField(detail.m_pId);
    master.GotoRecord(-1);
    detail.AddFilter(filter);
    EXPECT_EQ(ShownRows(*filter), std::vector<int>{});
    master.GotoRecord(0);
    filter->UpdateData();
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{0, 3}));
    master.GotoRecord(1);
    filter->UpdateData();
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{1}));
}

TEST(FilterTest, NewRecordsRebuildTheFilters)
{
    // Filters hold record pointers: making the records anew must not leave
    // them pointing at freed ones (run under the sanitizers).
    CTestDataSet ds;
    for (int id : {1, 2, 3})
        ds.AddRow(id);
    auto* filter = new CICDataSetFilter;
    ds.AddFilter(filter);
    ds.SetFilter(0);
    ds.CreateData(2);
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{0, 1}));
    ds.Last();
    EXPECT_EQ(ds.GetCurRecord(), 1);
    ds.RecreateData(1);
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{0}));
}

TEST(FilterTest, ActiveFilterFollowsInsertAndDelete)
{
    CTestDataSet ds;
    for (int id : {10, 20, 30, 40})
        ds.AddRow(id);
    auto* filter = new CICDataSetFilter;
    ds.AddFilter(filter);
    ds.SetFilter(0);
    EXPECT_EQ(filter->GetNearestRecordToRow(3), 3);   // last shown: its own row
    EXPECT_EQ(filter->GetNearestRecordToRow(2), 2);   // second to last too
    EXPECT_EQ(filter->GetNearestRecordToRow(0), 1);
    EXPECT_THROW(filter->GetRecord(4), CInvalidArgException);
    EXPECT_EQ(filter->GetRecordRow(4), -1);

    ds.GotoRecord(1);
    ds.Insert();
    ds.m_pId->SetAsInteger(15);
    ds.Post();
    EXPECT_EQ(ShownRows(*filter), (std::vector<int>{0, 1, 2, 3, 4}));
    ds.Delete();   // row 1 of five: the next shown record
    EXPECT_EQ(ds.GetCurRecord(), 1);
    EXPECT_EQ(ds.Id(1), 20);
    EXPECT_EQ(filter->GetNumRecords(), 4);
    ds.GotoRecord(2);
    ds.Delete();   // second to last shown: the record before it
    EXPECT_EQ(ds.GetCurRecord(), 1);
    EXPECT_EQ(ds.Ids(), (std::vector<int>{10, 20, 40}));
}

// Shows the records with an even id.
class CEvenIdFilter : public CICDataSetFilter
{
public:
    explicit CEvenIdFilter(CICField* id) : m_pId(id) {}
    int FilterFunction(BYTE* record) override { return m_pId->GetAsInteger(record) % 2 == 0 ? 1 : 0; }

private:
    CICField* m_pId;
};

TEST(FilterTest, RemovingAShownRecordLeavesAShownRecordCurrent)
{
    // The row the removal moves to may be a hidden one: the last shown
    // record's neighbour in the table. The cursor goes to the shown record
    // before it instead, else to the one after it.
    const struct
    {
        const char* what;
        std::vector<int> ids;
        int removedRow;
        bool undoOfAppend;
        int currentId;
    } cases[] = {
        {"the last shown, a hidden record before it", {10, 21, 30, 41}, 2, false, 10},
        {"the second to last shown, a hidden record before it", {10, 21, 30, 41, 50}, 2, false, 10},
        {"the first shown, hidden records before it", {11, 21, 30, 40}, 2, false, 40},
        {"an appended record taken back, a hidden record before it", {10, 21, 30, 41}, -1, true, 30},
        {"the first of three shown: the next shown", {10, 21, 30, 40}, 0, false, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTestDataSet ds;
        for (int id : c.ids)
            ds.AddRow(id);
        auto* filter = new CEvenIdFilter(ds.m_pId);
        ds.AddFilter(filter);
        ds.SetFilter(0);
        if (c.undoOfAppend) {
            ds.EnableRollback(10);
            ds.Append();
            ds.m_pId->SetAsInteger(50);
            ds.Post();
            ds.Undo();
        } else {
            ds.GotoRecord(c.removedRow);
            ds.Delete();
        }
        ASSERT_GE(ds.GetCurRecord(), 0);
        EXPECT_EQ(ds.m_pId->GetAsInteger(ds.GetRecordPtr(ds.GetCurRecord())), c.currentId);
    }
}

} // namespace
