/*
 * Checks how a CICLadderon picks a grading table for a trio of size, height and fullness indices,
 * grades the size signs from it, and keeps lists, presence cells, sign records and table entries
 * in step while they are edited. The fixture gives each test a fresh set, built from plain lists
 * and ranges or filled with the shared sample. Grading a trio selects a table, loads its numbers
 * into the sign records and writes the calculated values there. The records show one selected
 * table while every table holds its own entries, so several tests compare both sides. The rule
 * table reader belongs to the class, so its test removes it again.
 */
#include "model/ladderon.h"
#include "model/tests/ladderonsample.h"

#include "tabulon/datasetcontrol.h"
#include "tabulon/field.h"

#include <array>
#include <tuple>

namespace {

using P = CICGradTableInfo;

// A set of n sizes, m heights and k fullnesses with the given tables
// (ranges as size min/max/base, height min/max/base, fullness min/max/base).
class GradingTest : public ::testing::Test
{
protected:
    // Values follow from the index, so a test can name either: size index 1 is "84", height index
    // 1 is "158" and fullness index 1 is "2".
    void Lists(int sizes, int heights, int fullnesses)
    {
        // The counts come first so that each index written by the loops below already exists.
        m_set.SetSizeCount(sizes);
        m_set.SetHeightCount(heights);
        m_set.SetFullnessCount(fullnesses);
        for (int i = 0; i < sizes; ++i)
            m_set.SetParam1Value(i, QString::number(80 + 4 * i));
        for (int i = 0; i < heights; ++i)
            m_set.SetParam2Value(i, QString::number(152 + 6 * i));
        for (int i = 0; i < fullnesses; ++i)
            m_set.SetParam3Value(i, QString::number(1 + i));
    }

    // Each row of nine numbers is cut into three groups of min, max and base, and group p goes to
    // range p of the table.
    void Tables(std::initializer_list<std::array<int, 9>> ranges)
    {
        // Tables are added but never removed: a later call with fewer rows leaves the remaining
        // tables with their earlier ranges, and they still take part in every search.
        while (m_set.GetTableCount() < int(ranges.size()))
            m_set.AppendTable();
        int t = 0;
        for (const auto& r : ranges) {
            for (int p = 0; p < 3; ++p)
                m_set.GetTable(t)->SetRange(p, r[size_t(p) * 3], r[size_t(p) * 3 + 1], r[size_t(p) * 3 + 2]);
            ++t;
        }
    }

    // Folds the success result and the index into one number: the table's index, or -1 when no
    // table was found.
    int Find(int s, int h, int f, int flags)
    {
        int t = -1;
        return m_set.FindTableForTrio(s, h, f, &t, flags) ? t : -1;
    }

    CICLadderon m_set;
};

// No presence cell is set here, because a new set allows all combinations; the ranges alone
// decide.
TEST_F(GradingTest, FindTableForTrioPrefersContainingThenNearest)
{
    Lists(10, 10, 3);
    // Table 0 and 1 both hold (2, 2, 0): the earlier wins.
    Tables({{0, 4, 0, 0, 4, 0, 0, 0, 0}, {2, 9, 2, 2, 9, 2, 0, 0, 0}, {0, 9, 0, 0, 9, 0, 1, 1, 1}});
    // Table 2 would hold sizes and heights alike but covers fullness 1 only, so it answers just
    // the third search; fullness 2 lies in no table.
    EXPECT_EQ(Find(2, 2, 0, 0), 0);
    EXPECT_EQ(Find(5, 5, 0, 0), 1);
    EXPECT_EQ(Find(5, 5, 1, 0), 2);
    EXPECT_EQ(Find(5, 5, 2, 0), -1);
    int untouched = 77;
    // On failure the output argument keeps its old value, so a caller must look at the result
    // before using the index.
    EXPECT_EQ(m_set.FindTableForTrio(5, 5, 2, &untouched, 0), 0);
    EXPECT_EQ(untouched, 77);
    // A null output pointer is allowed when only the existence of a table matters.
    EXPECT_EQ(m_set.FindTableForTrio(5, 5, 1, nullptr, 0), 1);

    // One fullness step (100) loses to five sizes and four heights (9).
    Tables({{0, 9, 0, 0, 9, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}});
    // Table 2 is still here from the first call, with the same ranges as table 0, so it is also
    // one fullness step away and does not win either.
    EXPECT_EQ(Find(5, 4, 0, 0), -1);
    EXPECT_EQ(Find(5, 4, 0, CICLadderon::findNearest), 1);
    EXPECT_EQ(Find(0, 0, 1, CICLadderon::findNearest), 0);

    // Equal totals: the earlier table.
    Tables({{0, 1, 0, 0, 9, 0, 0, 2, 0}, {5, 9, 5, 0, 9, 0, 0, 2, 0}});
    // Size 3 is two steps above table 0's maximum of 1 and two below table 1's minimum of 5.
    // Lowering that minimum to 4 leaves one step, and table 1 wins.
    EXPECT_EQ(Find(3, 0, 0, CICLadderon::findNearest), 0);
    m_set.GetTable(1)->SetRange(P::paramSize, 4, 9, 4);
    EXPECT_EQ(Find(3, 0, 0, CICLadderon::findNearest), 1);
}

TEST_F(GradingTest, PresenceDecidesUnlessSkipped)
{
    Lists(3, 2, 1);
    Tables({{0, 2, 0, 0, 1, 0, 0, 0, 0}});
    // From here the presence cells count; the one set next is the only cell given a value, so the
    // other trios are refused although the table covers them.
    m_set.SetAllCombinations(0);
    m_set.SetPresenceCell(1, 1, 0, 1);
    EXPECT_EQ(Find(1, 1, 0, 0), 0);
    // A cell of 0 refuses the trio even with the nearest flag.
    EXPECT_EQ(Find(1, 0, 0, CICLadderon::findNearest), -1);
    EXPECT_EQ(Find(1, 0, 0, CICLadderon::findNoPresenceCheck), 0);
    // A negative cell refuses the trio just as 0 does.
    m_set.SetPresenceCell(1, 0, 0, -3);
    EXPECT_EQ(Find(1, 0, 0, 0), -1);
    // Outside the presence arrays: invalid argument.
    EXPECT_THROW(Find(0, 0, 1, 0), CInvalidArgException);
    // The lists hold 3 sizes, 2 heights and 1 fullness, so each of these trios is one past the end
    // in a single direction.
    EXPECT_THROW(Find(0, 2, 0, 0), CInvalidArgException);
    EXPECT_THROW(Find(3, 0, 0, 0), CInvalidArgException);
    m_set.SetAllCombinations(1);
    // With all combinations allowed the cells are not consulted: the refused trio passes, and
    // indices beyond the lists, such as size 7 and fullness 5, are measured against the table
    // ranges without an exception.
    EXPECT_EQ(Find(1, 0, 0, 0), 0);
    EXPECT_EQ(Find(7, 0, 5, CICLadderon::findNearest), 0);
}

TEST_F(GradingTest, CalcValuesGradeLinearlyFromTheTableBase)
{
    CICLadderon& set = m_set;
    FillSampleSet(set);
    // The sample marks 88/164/2 as absent. That is trio (0, 0, 1), graded below with the presence
    // check left on, so all combinations must be allowed first.
    set.SetAllCombinations(1);
    set.GetSizeSigns().SetTexts(2, QStringLiteral("Только имя"), QString());
    set.GetTable(1)->SetEntry(2, {5.0, 5.0, 5.0, 50.0});
    CICSizeSign& signs = set.GetSizeSigns();

    // Base trio of table 0: exactly the value.
    ASSERT_EQ(set.CalcValuesForTrio(1, 1, 0, 0), 1);
    // Trio (1, 1, 0) is zero steps from the base in each direction, so no delta contributes and
    // the value comes out exact.
    EXPECT_EQ(signs.GetCalcValue(0), 96.0);
    EXPECT_EQ(signs.GetCalcValue(1), 80.5);
    EXPECT_TRUE(signs.GetField(CICSizeSign::fldCalcValue)->GetIsNull(signs.GetRecordPtr(2)));

    // Table 1 (fullness 1): its value and deltas reach the records, also the
    // one without a designation, which still gets no calculated value.
    ASSERT_EQ(set.CalcValuesForTrio(0, 0, 1, 0), 1);
    EXPECT_EQ(set.GetCurrentTableIndex(), 1);
    // One size step and one height step below the base: 100 - 1.0 - 0.25 = 98.75.
    EXPECT_EQ(signs.GetCalcValue(0), (double(0 - 1) * 1.0 + 100.0) + double(0 - 1) * 0.25);
    EXPECT_EQ(signs.GetCalcValue(1), 82.0);
    EXPECT_EQ(signs.GetDouble(2, CICSizeSign::fldValue), 50.0);
    EXPECT_EQ(signs.GetDouble(2, CICSizeSign::fldDelta3), 5.0);
    EXPECT_TRUE(signs.GetField(CICSizeSign::fldCalcValue)->GetIsNull(signs.GetRecordPtr(2)));

    // Fullness steps count through delta 3.
    set.GetTable(1)->SetRange(P::paramFullness, 0, 1, 0);
    // Entries list the three deltas first and the value last: size step 1.0, height step 0.25,
    // fullness step 2.0, value 100. With the fullness base moved to 0, trio (2, 1, 1) gives 100 +
    // 1 * 1.0 + 0 * 0.25 + 1 * 2.0 = 103.
    set.GetTable(1)->SetEntry(0, {1.0, 0.25, 2.0, 100.0});
    set.GetTable(0)->SetRange(P::paramFullness, 5, 5, 5);
    ASSERT_EQ(set.CalcValuesForTrio(2, 1, 1, 0), 1);
    EXPECT_EQ(signs.GetCalcValue(0), 103.0);

    // No table: 0 and nothing changes.
    set.GetTable(1)->SetRange(P::paramFullness, 3, 3, 3);
    // Fullness 1 is now outside both tables, which sit at 5 and 3, and without findNearest neither
    // may stand in.
    EXPECT_EQ(set.CalcValuesForTrio(2, 1, 1, 0), 0);
    EXPECT_EQ(set.GetCurrentTableIndex(), 1);
    EXPECT_EQ(signs.GetCalcValue(0), 103.0);
}

// A copy of a graded set, and a copy of that copy, hold the measurements
// of the trio last graded: a model given the copy reads them as its own.
TEST_F(GradingTest, CopiesKeepTheMeasurementsOfTheLastTrio)
{
    FillSampleSet(m_set);
    // 96/170/2 has a presence cell above 0 in the sample, so this trio passes the check and is
    // graded by table 1.
    ASSERT_EQ(m_set.CalcValuesForTrio(2, 1, 1, 0), 1);
    CICLadderon copy, copyOfCopy;
    copy.CopyFrom(m_set);
    copyOfCopy.CopyFrom(copy, true);
    for (const CICLadderon* set : {&copy, &copyOfCopy}) {
        const CICSizeSign& signs = set->GetSizeSigns();
        ASSERT_EQ(signs.GetNumRecords(), 3);
        EXPECT_EQ(signs.GetCalcValue(0), m_set.GetSizeSigns().GetCalcValue(0));
        // Sign 1 has the value 84 in table 1 and grows by 2 for the one size step above the base.
        // The literal proves that a graded value was copied, not an empty field on both sides.
        EXPECT_EQ(signs.GetCalcValue(1), 86.0);
        EXPECT_TRUE(signs.GetField(CICSizeSign::fldCalcValue)->GetIsNull(signs.GetRecordPtr(2)));
    }
}

// Counts the row updates the sign table sends to a bound window.
class RowUpdates : public CICDataSetControl
{
public:
    // The comparison adds 1 for a row update and 0 for any other message, so other traffic does
    // not disturb the count.
    void OnDataSetMessage(unsigned message, unsigned, int) override { updates += message == WM_DATASET_UPDATEROW; }
    void InvalidateControl() override {}
    void SetControlRedraw(bool) override {}
    void ReleaseDataSet(CICDataSet*) override {}
    int updates = 0;
};

TEST_F(GradingTest, CalcValuesLeaveNoUndoStepAndWriteOnlyChanges)
{
    FillSampleSet(m_set);
    // The last trio of the loop, 96/170/1, has presence 0 in the sample and would otherwise be
    // refused.
    m_set.SetAllCombinations(1);
    CICSizeSign& signs = m_set.GetSizeSigns();
    signs.EnableRollback(10);   // as an editor might have left it
    RowUpdates window;
    signs.AddControl(&window);
    signs.GotoRecord(2);

    // The fullness alternates 0, 1, 0, so every pass switches to the other table and rewrites the
    // records, the case most likely to leave undo steps behind.
    for (int trio = 0; trio < 3; ++trio) {
        ASSERT_EQ(m_set.CalcValuesForTrio(trio, 1, trio % 2, 0), 1);
        EXPECT_EQ(signs.IsRollbackEnabled(), 0);
        EXPECT_EQ(signs.GetRollbackCount(), 0);
    }
    EXPECT_GT(window.updates, 0);
    // Grading goes through the records but must leave the user's row and the browse state as they
    // were.
    EXPECT_EQ(signs.GetCurRecord(), 2);
    EXPECT_EQ(signs.GetState(), dsBrowse);

    // The same trio again changes nothing, so nothing is written or sent.
    const double calc = signs.GetCalcValue(0);
    window.updates = 0;
    // This is the loop's last trio, since 2 % 2 is 0. Table 0 is already selected and all its
    // numbers are in place.
    ASSERT_EQ(m_set.CalcValuesForTrio(2, 1, 0, 0), 1);
    EXPECT_EQ(signs.GetCalcValue(0), calc);
    EXPECT_EQ(window.updates, 0);
    // The set is a fixture member and outlives this local window, so the window has to be detached
    // before it is destroyed.
    signs.RemoveControl(&window);
}

TEST_F(GradingTest, SelectAndStoreKeepRecordsAndEntriesApart)
{
    FillSampleSet(m_set);
    CICSizeSign& signs = m_set.GetSizeSigns();
    // SetNumbers takes the value first and then the deltas, while an entry lists the deltas first:
    // 90, 1, 2, 3 here is stored as {1, 2, 3, 90}.
    signs.SetNumbers(0, 90.0, 1.0, 2.0, 3.0);
    signs.SetNumbers(2, 7.0, 7.0, 7.0, 7.0);   // neither name nor designation
    m_set.StoreCurrentTable();
    EXPECT_EQ(m_set.GetTable(0)->GetEntry(0), (CICValAndDelta3{1.0, 2.0, 3.0, 90.0}));
    // A record that is not defined is stored as a default entry, so the stray sevens do not reach
    // the table.
    EXPECT_EQ(m_set.GetTable(0)->GetEntry(2), CICValAndDelta3());

    m_set.SelectTable(1);
    EXPECT_EQ(signs.GetDouble(0, CICSizeSign::fldValue), 100.0);
    EXPECT_EQ(signs.GetDouble(2, CICSizeSign::fldValue), 7.0);   // not defined: left as it was
    EXPECT_EQ(signs.IsRollbackEnabled(), 0);
    EXPECT_EQ(signs.CanUndo(), 0);
    // The index is checked before the switch, so table 1 stays current.
    EXPECT_THROW(m_set.SelectTable(2), CInvalidArgException);
    EXPECT_EQ(m_set.GetCurrentTableIndex(), 1);

    // A defined record without its entry: refused before anything changes.
    m_set.GetTable(0)->SetEntryCount(1);
    // Record 1 is defined in the sample, but table 0 now holds only entry 0.
    EXPECT_THROW(m_set.SelectTable(0), CInvalidArgException);
    EXPECT_EQ(m_set.GetCurrentTableIndex(), 1);
    EXPECT_EQ(signs.GetDouble(0, CICSizeSign::fldValue), 100.0);
}

TEST_F(GradingTest, FirstCoveredTrioAndRangeEnds)
{
    Lists(4, 3, 2);
    // The base values 84, 158 and 2 stand at index 1 of their lists, which makes the base trio (1,
    // 1, 1).
    m_set.SetParam1Base(QStringLiteral("84"));
    m_set.SetParam2Base(QStringLiteral("158"));
    m_set.SetParam3Base(QStringLiteral("2"));
    Tables({{1, 3, 1, 1, 2, 1, 1, 1, 1}, {0, 2, 0, 2, 2, 2, 0, 0, 0}});
    int s = -1, h = -1, f = -1;
    m_set.SetAllCombinations(0);   // the presence check is skipped
    // The base trio is tried before the rest: table 0 covers it, so it is returned although (0, 2,
    // 0) is covered as well.
    EXPECT_EQ(m_set.FindFirstCoveredTrio(&s, &h, &f), 1);
    EXPECT_EQ(std::make_tuple(s, h, f), std::make_tuple(1, 1, 1));

    m_set.SetParam1Base(QStringLiteral("999"));   // not in the list
    // Without a usable base the lists are searched, and size 0 is covered only by table 1, at
    // height 2 and fullness 0.
    EXPECT_EQ(m_set.FindFirstCoveredTrio(&s, &h, &f), 1);
    EXPECT_EQ(std::make_tuple(s, h, f), std::make_tuple(0, 2, 0));

    // The ends are taken over all tables together: sizes 1 to 3 and 0 to 2 give 0 to 3, heights 1
    // to 2 and 2 to 2 give 1 to 2.
    EXPECT_EQ(m_set.GetMinSizeIndex(), 0);
    EXPECT_EQ(m_set.GetMaxSizeIndex(), 3);
    EXPECT_EQ(m_set.GetMinHeightIndex(), 1);
    EXPECT_EQ(m_set.GetMaxHeightIndex(), 2);
    EXPECT_EQ(m_set.GetMinFullnessIndex(), 0);
    EXPECT_EQ(m_set.GetMaxFullnessIndex(), 1);

    Tables({{7, 9, 7, 0, 0, 0, 0, 0, 0}, {7, 9, 7, 0, 0, 0, 0, 0, 0}});
    // Both tables start at size 7, but the list has four sizes. A failed search leaves the list
    // counts in the outputs, which are not valid indices.
    EXPECT_EQ(m_set.FindFirstCoveredTrio(&s, &h, &f), 0);
    EXPECT_EQ(std::make_tuple(s, h, f), std::make_tuple(4, 3, 2));

    m_set.Clear();
    // With no tables left there is no range to read, and the ends fall back to 0.
    EXPECT_EQ(m_set.GetMaxSizeIndex(), 0);
    EXPECT_EQ(m_set.GetMinFullnessIndex(), 0);
}

TEST_F(GradingTest, FourthParameterReadsLeadingIntegers)
{
    Lists(1, 1, 1);
    EXPECT_EQ(m_set.FindSize(QStringLiteral("80")), 0);
    EXPECT_EQ(m_set.FindHeight(QStringLiteral("153")), -1);
    EXPECT_EQ(m_set.FindFullness(QStringLiteral("1")), 0);
    // The result is the size plus four times the fullness, each read as the integer its text
    // starts with, or 0 if there is none: "100-104" and "1a" give 100 + 4 = 104, " -4x" and "+1"
    // give -4 + 4 = 0.
    struct Case { const char* size; const char* fullness; const char* result; };
    const Case cases[] = {
        {"88", "2", "96"}, {"88", "II", "88"}, {"рост", "3", "12"},
        {" -4x", "+1", "0"}, {"100-104", "1a", "104"},
    };
    for (const Case& c : cases) {
        m_set.SetParam1Value(0, QString::fromUtf8(c.size));
        m_set.SetParam3Value(0, QString::fromUtf8(c.fullness));
        EXPECT_EQ(m_set.GetParam4Value(0, 0), QString::fromLatin1(c.result)) << c.size;
    }
    EXPECT_THROW(m_set.GetParam4Value(1, 0), CInvalidArgException);
    EXPECT_THROW(m_set.GetParam4Value(0, -1), CInvalidArgException);
    EXPECT_THROW(m_set.GetParam2Value(1), CInvalidArgException);
}

// Presence cells as text: fullness arrays separated by "|", size rows by
// "/", one digit per height.
QString Cells(const CICLadderon& set)
{
    QStringList arrays;
    for (int f = 0; f < set.GetFullnessCount(); ++f) {
        QStringList rows;
        for (int s = 0; s < set.GetSizeCount(); ++s) {
            QString row;
            for (int h = 0; h < set.GetHeightCount(); ++h)
                row += QString::number(set.GetPresenceCell(s, h, f));
            rows << row;
        }
        arrays << rows.join(u'/');
    }
    return arrays.join(u'|');
}

TEST_F(GradingTest, ResizingCarriesThePresenceCells)
{
    Lists(3, 3, 2);
    // Codes run from 1 to 18 and keep only the last digit, so every cell prints as one character
    // and its origin can be read from the text.
    int code = 1;
    for (int f = 0; f < 2; ++f)
        for (int s = 0; s < 3; ++s)
            for (int h = 0; h < 3; ++h)
                m_set.SetPresenceCell(s, h, f, code++ % 10);
    const QString start = QStringLiteral("123/456/789|012/345/678");
    ASSERT_EQ(Cells(m_set), start);

    // param is 0 for sizes, 1 for heights and 2 for fullnesses; n is the new count. When
    // shrinking, the list names the indices to remove; when growing, those to duplicate in place.
    // Without a list the end is cut or filled with zeros. Indices outside the range are moved to
    // the nearest end, so -3 duplicates height 0, and the second of the two new heights, having no
    // index, is filled with zeros: 123 becomes 11230.
    struct Case { int param; int n; std::vector<int> list; bool withList; const char* cells; };
    const Case cases[] = {
        {0, 3, {0}, true, "123/456/789|012/345/678"},              // same count: nothing
        {0, 2, {0}, true, "456/789|345/678"},                     // size 0 removed
        {0, 1, {0, 2}, true, "456|345"},
        {0, 5, {0, 2}, true, "123/123/456/789/789|012/012/345/678/678"},
        {0, 4, {9}, true, "123/456/789/789|012/345/678/678"},      // past the end: the last
        {0, 2, {}, false, "123/456|012/345"},
        {0, 4, {}, false, "123/456/789/000|012/345/678/000"},
        {1, 2, {1}, true, "13/46/79|02/35/68"},                   // height 1 removed
        {1, 1, {0, 2}, true, "2/5/8|1/4/7"},                       // several at once
        {1, 4, {1}, true, "1223/4556/7889|0112/3445/6778"},
        {1, 5, {-3}, true, "11230/44560/77890|00120/33450/66780"},
        {1, 2, {}, false, "12/45/78|01/34/67"},
        {2, 1, {0}, true, "012/345/678"},                          // fullness 0 removed
        {2, 3, {0}, true, "123/456/789|123/456/789|012/345/678"},
        {2, 3, {}, false, "123/456/789|012/345/678|000/000/000"},
        {2, 1, {}, false, "123/456/789"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh 3 by 3 by 2 set with the same codes, so no resize builds
        // on an earlier one.
        CICLadderon set;
        set.SetSizeCount(3);
        set.SetHeightCount(3);
        set.SetFullnessCount(2);
        code = 1;
        for (int f = 0; f < 2; ++f)
            for (int s = 0; s < 3; ++s)
                for (int h = 0; h < 3; ++h)
                    set.SetPresenceCell(s, h, f, code++ % 10);
        // A null list and an empty list are different arguments; the cases marked false pass null.
        const std::vector<int>* list = c.withList ? &c.list : nullptr;
        if (c.param == 0)
            set.SetSizeCount(c.n, list);
        else if (c.param == 1)
            set.SetHeightCount(c.n, list);
        else
            set.SetFullnessCount(c.n, list);
        EXPECT_EQ(Cells(set), QString::fromLatin1(c.cells)) << c.param << " " << c.n;
        const int counts[] = {set.GetSizeCount(), set.GetHeightCount(), set.GetFullnessCount()};
        EXPECT_EQ(counts[c.param], c.n);
    }
    // New list entries are empty, shrinking cuts at the end.
    m_set.SetSizeCount(4);
    EXPECT_EQ(m_set.GetSizes(), QStringList({"80", "84", "88", ""}));
    m_set.SetSizeCount(1, nullptr);
    EXPECT_EQ(m_set.GetSizes(), QStringList({"80"}));
    EXPECT_THROW(m_set.SetHeightCount(-1), CInvalidArgException);
}

TEST_F(GradingTest, SizeSignEditingKeepsEveryTableAligned)
{
    FillSampleSet(m_set);
    CICSizeSign& signs = m_set.GetSizeSigns();
    // Reads the entries stored in a table, not the sign records, so it also shows tables that are
    // not selected.
    auto values = [&](int t) {
        std::vector<double> v;
        for (int i = 0; i < m_set.GetTable(t)->GetEntryCount(); ++i)
            v.push_back(m_set.GetTable(t)->GetEntry(i).m_dValue);
        return v;
    };
    auto names = [&] {
        QStringList n;
        for (int r = 0; r < signs.GetNumRecords(); ++r)
            n << signs.GetDef(r);
        return n;
    };

    // The new sign becomes the current record, and every table gets a zero entry at the same
    // position.
    m_set.AppendSizeSign();
    EXPECT_EQ(signs.GetNumRecords(), 4);
    EXPECT_EQ(signs.GetCurRecord(), 3);
    EXPECT_EQ(values(1), std::vector<double>({100.0, 84.0, 0.0, 0.0}));

    // The insertion must shift entries in the table that is not selected too: 84 moves from index
    // 1 to 2 together with its sign.
    m_set.InsertSizeSign(1);
    signs.SetTexts(1, QString(), QStringLiteral("Н"));
    EXPECT_EQ(names(), QStringList({"Ог", "Н", "От", "", ""}));
    EXPECT_EQ(values(1), std::vector<double>({100.0, 0.0, 84.0, 0.0, 0.0}));
    // A negative position counts as the front.
    m_set.InsertSizeSign(-5);
    EXPECT_EQ(values(0), std::vector<double>({0.0, 96.0, 0.0, 80.5, 0.0, 0.0}));
    m_set.InsertSizeSign(99);   // past the end: appended
    EXPECT_EQ(m_set.GetTable(0)->GetEntryCount(), 7);

    m_set.DeleteSizeSign(0);
    m_set.DeleteSizeSign(-1);   // nothing
    // Six signs remain, so 6 is the first invalid index. It throws, while -1 is silently ignored.
    EXPECT_THROW(m_set.DeleteSizeSign(6), CInvalidArgException);
    EXPECT_EQ(values(1), std::vector<double>({100.0, 0.0, 84.0, 0.0, 0.0, 0.0}));

    // Record and entries move together: the sign worth 100 in table 1 goes to row 1, and the
    // inserted one with 0 comes first.
    m_set.MoveSizeSignDown(0);
    EXPECT_EQ(names().mid(0, 3), QStringList({"Н", "Ог", "От"}));
    EXPECT_EQ(values(1).front(), 0.0);
    EXPECT_EQ(values(1)[1], 100.0);
    m_set.MoveSizeSignUp(2);
    EXPECT_EQ(names().mid(0, 3), QStringList({"Н", "От", "Ог"}));
    EXPECT_EQ(values(1)[1], 84.0);
    m_set.MoveSizeSignDown(5);   // the last row: nothing moves
    m_set.MoveSizeSignUp(0);
    EXPECT_EQ(names().mid(0, 3), QStringList({"Н", "От", "Ог"}));
    signs.SetReadOnly(1);        // rows that may not be edited stay
    m_set.MoveSizeSignDown(0);
    EXPECT_EQ(names().front(), QStringLiteral("Н"));
    signs.SetReadOnly(0);

    // Setting the count starts with blank signs instead of cutting the list: row 0 had a
    // designation and is no longer defined.
    m_set.SetSizeSignCount(4);
    EXPECT_EQ(signs.GetNumRecords(), 4);
    EXPECT_FALSE(signs.IsDefined(0));
    EXPECT_EQ(m_set.GetTable(0)->GetEntryCount(), 4);
    EXPECT_EQ(m_set.GetTable(1)->GetEntryCount(), 4);
}

TEST_F(GradingTest, TableEditing)
{
    FillSampleSet(m_set);
    // The table after the deleted one slides to index 0 and becomes current, so its numbers must
    // be loaded into the records.
    m_set.DeleteTable();
    EXPECT_EQ(m_set.GetTableCount(), 1);   // the current one went
    EXPECT_EQ(m_set.GetTable(0)->GetMin(P::paramFullness), 1);
    EXPECT_EQ(m_set.GetSizeSigns().GetDouble(0, CICSizeSign::fldValue), 100.0);
    m_set.DeleteTable();   // the single table stays
    EXPECT_EQ(m_set.GetTableCount(), 1);

    // A new table gets one entry for each of the three signs and is selected at once, which is why
    // the records now show zero.
    m_set.AppendTable();
    EXPECT_EQ(m_set.GetCurrentTableIndex(), 1);
    EXPECT_EQ(m_set.GetTable(1)->GetEntryCount(), 3);
    EXPECT_EQ(m_set.GetSizeSigns().GetDouble(0, CICSizeSign::fldValue), 0.0);
    m_set.GetTable(1)->SetName(QStringLiteral("B"));

    m_set.InsertTable();   // before the current one, and selected
    EXPECT_EQ(m_set.GetTableCount(), 3);
    EXPECT_EQ(m_set.GetCurrentTableIndex(), 1);
    EXPECT_TRUE(m_set.GetTableName(1).isEmpty());
    EXPECT_EQ(m_set.GetTableName(2), QStringLiteral("B"));

    // Deleting the last table leaves index 2 without a table, so the selection steps back to 1.
    m_set.SelectTable(2);
    m_set.DeleteTable();   // past the end: back by one
    EXPECT_EQ(m_set.GetTableCount(), 2);
    EXPECT_EQ(m_set.GetCurrentTableIndex(), 1);
    m_set.SelectTable(0);
    // Here the index stays 0, and the unnamed table inserted earlier moves into it.
    m_set.DeleteTable();
    EXPECT_EQ(m_set.GetCurrentTableIndex(), 0);
    EXPECT_TRUE(m_set.GetTableName(0).isEmpty());
    EXPECT_THROW(m_set.GetTableName(1), CInvalidArgException);

    // Entry moves outside the entries do nothing.
    CICGradTableInfo table;
    table.SetEntryCount(2);
    table.SetEntry(0, {0, 0, 0, 1});
    table.MoveEntryDown(1);
    table.MoveEntryUp(0);
    table.MoveEntryDown(-1);
    EXPECT_EQ(table.GetEntry(0).m_dValue, 1.0);
    // The control case: a valid move swaps the two entries, so the calls above did nothing because
    // of their indices.
    table.MoveEntryUp(1);
    EXPECT_EQ(table.GetEntry(1).m_dValue, 1.0);
}

TEST_F(GradingTest, ConstructionResetAndClear)
{
    CICLadderon& set = m_set;
    EXPECT_EQ(set.GetUnits(), 2);
    EXPECT_EQ(set.GetVersion(), 3);
    EXPECT_EQ(set.GetAllCombinations(), 1);
    // A new set has 20 blank signs, and its single table has an entry for each; Reset must return
    // to this state.
    EXPECT_EQ(set.GetSizeSignCount(), 20);
    ASSERT_EQ(set.GetTableCount(), 1);
    EXPECT_EQ(set.GetTable(0)->GetEntryCount(), 20);
    const CICSizeSign& signs = set.GetSizeSigns();
    EXPECT_EQ(signs.GetField(CICSizeSign::fldName)->GetFieldName(), QStringLiteral("SizeSignName"));
    EXPECT_EQ(signs.GetField(CICSizeSign::fldName)->GetDisplayLabel(), QStringLiteral("Имя"));
    EXPECT_EQ(signs.GetField(CICSizeSign::fldDelta3)->GetDisplayLabel(), QStringLiteral("Норма3"));
    EXPECT_EQ(signs.GetField(CICSizeSign::fldCalcValue)->GetVisible(), 0);
    EXPECT_EQ(signs.GetState(), dsBrowse);
    EXPECT_EQ(signs.IsRollbackEnabled(), 0);

    FillSampleSet(set);
    set.SetUnits(4);
    set.Reset();
    EXPECT_EQ(set.GetUnits(), 2);
    EXPECT_EQ(set.GetSizeSignCount(), 20);
    EXPECT_FALSE(set.GetSizeSigns().IsDefined(0));
    EXPECT_EQ(set.GetTableCount(), 1);
    EXPECT_EQ(set.GetTable(0)->GetEntryCount(), 20);
    EXPECT_EQ(set.GetSizeCount(), 0);
    // Reset empties the fullness list, so there is not even a first presence array.
    EXPECT_THROW(set.GetPresenceArray(0), CInvalidArgException);
    // Strings, names and the all-combinations flag stay.
    EXPECT_EQ(set.GetDescription(), QStringLiteral("Описание"));
    EXPECT_EQ(set.GetParam1Base(), QStringLiteral("92"));
    EXPECT_EQ(set.GetParam2Name(), QStringLiteral("Рост"));
    // The sample turned this flag off and a new set has it on, so 0 shows that Reset does not
    // restore it.
    EXPECT_EQ(set.GetAllCombinations(), 0);
}

TEST_F(GradingTest, RuleTableImport)
{
    FillSampleSet(m_set);
    // Without a reader (or when it fails) the set stays as it was.
    CICLadderon::SetRuleTableReader(nullptr);
    EXPECT_EQ(m_set.ImportRuleTable(QStringLiteral("/none.rul")), 0);
    EXPECT_EQ(m_set.GetTableCount(), 2);
    QString asked;
    double scale = 0;
    // The reader fills the sizes and the sample size only on success; a false result makes the
    // import return 0 before the set is changed.
    CICLadderon::SetRuleTableReader([&](const QString& path, double factor, QStringList& sizes, QString& sample) {
        asked = path;
        scale = factor;
        if (!path.endsWith(QStringLiteral(".rul")))
            return false;
        sizes = {"46", "48", "50"};
        sample = QStringLiteral("48");
        return true;
    });
    EXPECT_EQ(m_set.ImportRuleTable(QStringLiteral("/a.txt")), 0);
    EXPECT_EQ(m_set.GetSizeCount(), 3);
    EXPECT_EQ(m_set.GetParam1Value(0), QStringLiteral("88"));

    EXPECT_EQ(m_set.ImportRuleTable(QStringLiteral("/b.rul")), 1);
    // The reader captures this test's local variables by reference and would outlive them on the
    // class, so it is removed before the test ends.
    CICLadderon::SetRuleTableReader(nullptr);
    EXPECT_EQ(asked, QStringLiteral("/b.rul"));
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(m_set.GetSizes(), QStringList({"46", "48", "50"}));
    // The rule table knows sizes only. Height and fullness become single "-" entries, so every
    // trio still has three valid indices.
    EXPECT_EQ(m_set.GetHeights(), QStringList({"-"}));
    EXPECT_EQ(m_set.GetFullnesses(), QStringList({"-"}));
    EXPECT_EQ(m_set.GetParam1Name(), QStringLiteral("Size"));
    EXPECT_EQ(m_set.GetParam3Name(), QStringLiteral("-"));
    EXPECT_EQ(m_set.GetParam1Base(), QStringLiteral("48"));
    EXPECT_EQ(m_set.GetParam2Base(), QStringLiteral("-"));
    // Three sizes by one height by one fullness make three cells, and none of the sample's
    // presence marks survive.
    EXPECT_EQ(m_set.GetPresenceArray(0), std::vector<int>(3, 0));
    EXPECT_EQ(m_set.GetSizeSignCount(), 20);
    EXPECT_EQ(m_set.GetTableCount(), 1);
}

} // namespace
