// The set properties: value lists checked and changed with the tables
// re-indexed, unit conversion, and the allowed combinations' codes.

#include "ladderon/setproperties.h"
#include "ladderon/tests/ladderontestkit.h"

#include "geometry/exception.h"

namespace {

using namespace ladderontest;

// Each test edits m_props, a copy of the set's properties loaded in SetUp, and hands it to Apply,
// which checks it and writes it into the document. The set has two tables so that a change to a
// value list can be followed through the indexes of a table that is not the current one.
class SetPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The message recorder is shared by the whole executable, so what an earlier test recorded
        // is dropped first.
        Messages().Clear();
        m_doc.OnNewDocument();
        CICLadderon& set = m_doc.GetSet();
        SetLists(set, {"88", "92", "96"}, {"164", "170"}, {"1"});
        set.SetParam1Base(QStringLiteral("92"));
        set.SetParam2Base(QStringLiteral("164"));
        set.SetParam3Base(QStringLiteral("1"));
        set.SetUnits(1);
        set.AppendTable();
        set.GetTable(1)->SetName(QStringLiteral("Т2"));
        // The arguments are parameter, lowest, highest and base index. Table 0 runs 88 to 96 on
        // base 92, table 1 runs 92 to 96 on base 96; the checks below count on these indexes.
        set.GetTable(0)->SetRange(0, 0, 2, 1);
        set.GetTable(1)->SetRange(0, 1, 2, 2);
        set.SelectTable(0);
        // Loaded last, so that the edit starts from the lists, bases and unit set above.
        m_props.LoadFrom(set);
    }
    // Applies and tells the CICException id (0 when none).
    unsigned ApplyError()
    {
        // A failed check arrives as an exception. Apply returning false also ends in 0 here, so 0
        // proves just that nothing was thrown.
        try {
            m_props.Apply(m_doc);
        } catch (const CICException& e) {
            return e.GetResourceId();
        }
        return 0;
    }

    // The host stands before the document, which gets its address: members are destroyed in
    // reverse order, so the host outlives the document.
    Host m_host;
    CLadderonDoc m_doc{&m_host};
    CLadderonSetProperties m_props;
};

TEST_F(SetPropertiesTest, OpensWithTheSetsValues)
{
    // The text closes every value with CR LF, the last one too. Edits may come back with a bare
    // LF, as the tests below do.
    EXPECT_EQ(m_props.values[0], QStringLiteral("88\r\n92\r\n96\r\n"));
    EXPECT_EQ(m_props.names[1], QStringLiteral("Рост"));
    EXPECT_EQ(m_props.bases[0], QStringLiteral("92"));
    EXPECT_EQ(m_props.units, 1);
}

TEST_F(SetPropertiesTest, ChangeListsOfInsertedAndRemovedValues)
{
    using P = CLadderonSetProperties;
    // The expected indexes count in the longer list: positions in the new list for inserted
    // values, in the old list for removed ones. Lists of equal length give no changes, since 92
    // turned into 93 is an edit in place.
    struct Case
    {
        QStringList before, after;
        std::vector<int> changes;
    };
    const Case cases[] = {
        {{"88", "92", "96"}, {"84", "88", "92", "96"}, {0}},
        {{"88", "92", "96"}, {"88", "92", "96", "100", "104"}, {3, 4}},
        {{"88", "96"}, {"88", "92", "96"}, {1}},
        {{"84", "88", "92", "96"}, {"84", "92", "96"}, {1}},
        {{"1", "2", "3", "4"}, {"1", "2"}, {2, 3}},
        {{"88", "92", "96"}, {"88", "93", "96"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::ChangeList(c.before, c.after), c.changes) << c.after.join(u' ').toStdString();
    // Empty lines are left out, blanks kept, lines cut to 100 characters.
    EXPECT_EQ(P::SplitValues(QStringLiteral("88\r\n\r\n92 \n") + QString(120, u'9')),
              (QStringList{"88", "92 ", QString(100, u'9')}));
}

TEST_F(SetPropertiesTest, InsertedValueMovesTheTableIndexes)
{
    // 84 goes in at index 0, so every stored index moves up by one: table 0 from 0, 1, 2 to 1, 2,
    // 3 and the lowest index of table 1 from 1 to 2.
    m_props.values[0] = QStringLiteral("84\n88\n92\n96\n");
    ASSERT_TRUE(m_props.Apply(m_doc));
    const CICLadderon& set = m_doc.GetSet();
    EXPECT_EQ(set.GetSizes(), (QStringList{"84", "88", "92", "96"}));
    EXPECT_EQ(set.GetTable(0)->GetMin(0), 1);
    EXPECT_EQ(set.GetTable(0)->GetBase(0), 2);
    EXPECT_EQ(set.GetTable(0)->GetMax(0), 3);
    EXPECT_EQ(set.GetTable(1)->GetMin(0), 2);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(SetPropertiesTest, RemovedValueMovesTheLaterIndexesDown)
{
    m_props.values[0] = QStringLiteral("84\n88\n92\n96\n");
    m_props.Apply(m_doc);
    CICLadderon& set = m_doc.GetSet();
    // With four sizes, table 0 spans 0 to 3 on base 92 (index 2). Table 1 has its range on 88, the
    // value about to go, but its base on 92, because removing a table's base value is refused.
    set.GetTable(0)->SetRange(0, 0, 3, 2);
    set.GetTable(1)->SetRange(0, 1, 1, 2);
    m_props.LoadFrom(set);
    // Taking out index 1 leaves 0 alone and moves 2 to 1 and 3 to 2.
    m_props.values[0] = QStringLiteral("84\n92\n96\n");
    ASSERT_TRUE(m_props.Apply(m_doc));
    EXPECT_EQ(set.GetTable(0)->GetMin(0), 0);
    EXPECT_EQ(set.GetTable(0)->GetBase(0), 1);
    EXPECT_EQ(set.GetTable(0)->GetMax(0), 2);
    // An index on the removed value stays (now 92).
    EXPECT_EQ(set.GetTable(1)->GetMin(0), 1);
}

TEST_F(SetPropertiesTest, CheckFailuresChangeNothing)
{
    CICLadderon& set = m_doc.GetSet();
    struct Case
    {
        int param;
        const char* values;
        const char* base;
        unsigned id;
    };
    // In order: a height list of empty lines, a size entered twice, a set base that is not in the
    // list, and a removed size that a table is based on.
    const Case cases[] = {
        {1, "\n\n", "164", 3060},
        {0, "88\n92\n88\n", "92", 3058},
        {0, "88\n92\n96\n", "100", 3054},
        // Table 2 ("Т2") is based on 96.
        {0, "88\n92\n", "92", 3059},
    };
    for (const Case& c : cases) {
        // Loaded afresh for each case, so the bad values of the case before do not linger.
        m_props.LoadFrom(set);
        // Another parameter's change in the same edit does not get through.
        m_props.values[2] = QStringLiteral("1\n2\n");
        m_props.values[c.param] = QString::fromUtf8(c.values);
        m_props.bases[c.param] = QString::fromUtf8(c.base);
        EXPECT_EQ(ApplyError(), c.id);
        EXPECT_EQ(set.GetSizes(), (QStringList{"88", "92", "96"}));
        EXPECT_EQ(set.GetFullnesses(), QStringList{QStringLiteral("1")});
        EXPECT_EQ(set.GetTable(1)->GetBase(0), 2);
    }
    m_props.LoadFrom(set);
    m_props.values[0] = QStringLiteral("88\n92\n");
    try {
        m_props.Apply(m_doc);
        ADD_FAILURE();
    } catch (const CICException& e) {
        // The message takes the table number counted from one, hence 2 for the table at index 1.
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(3059, QStringLiteral("Размер"), QStringLiteral("96"), 2,
                                                     QStringLiteral("Т2"), QStringLiteral("Размер")));
    }
    m_props.LoadFrom(set);
    m_props.values[0] = QStringLiteral("88\n92\n88\n");
    try {
        m_props.Apply(m_doc);
    } catch (const CICException& e) {
        EXPECT_TRUE(e.GetErrorMessage().contains(QStringLiteral("в строках 1 и 3 введены совпадающие значения \"88\"")));
    }
}

TEST_F(SetPropertiesTest, EditedTextKeepsEveryIndex)
{
    m_props.values[0] = QStringLiteral("88\n93\n96\n");
    // The set's base is held as text, so it has to follow the edited value; left at 92 it would no
    // longer be found in the list.
    m_props.bases[0] = QStringLiteral("93");
    ASSERT_TRUE(m_props.Apply(m_doc));
    EXPECT_EQ(m_doc.GetSet().GetParam1Value(1), QStringLiteral("93"));
    EXPECT_EQ(m_doc.GetSet().GetTable(0)->GetBase(0), 1);
    EXPECT_EQ(m_doc.GetSet().GetParam1Base(), QStringLiteral("93"));
}

TEST_F(SetPropertiesTest, NewUnitConvertsEveryTableWhenAsked)
{
    CICLadderon& set = m_doc.GetSet();
    CICSizeSign& signs = set.GetSizeSigns();
    signs.SetTexts(0, QStringLiteral("Обхват груди"), QStringLiteral("Ог"));
    signs.SetTexts(1, QStringLiteral("Без обозначения"), QString());
    // An entry holds three deltas and a value. Going from unit 1 to unit 2 divides by ten, 945 to
    // 94.5 and 20 to 2.0, while entry 1, whose sign has no designation, must keep its 50.
    set.GetTable(0)->SetEntry(0, {20, 5, 0, 945});
    set.GetTable(0)->SetEntry(1, {1, 1, 1, 50});
    set.GetTable(1)->SetEntry(0, {10, 0, 0, 900});
    set.SelectTable(0);

    // No to the first question: nothing changes, the dialog stays.
    m_props.units = 2;
    Messages().answers = {kv::AnsNo};
    // A refusal by the user comes back as false, not as an exception.
    EXPECT_FALSE(m_props.Apply(m_doc));
    EXPECT_EQ(set.GetUnits(), 1);

    // The first answer lets the unit change, the second has the stored values converted.
    Messages().answers = {kv::AnsYes, kv::AnsYes};
    m_props.description = QStringLiteral("Женский");
    ASSERT_TRUE(m_props.Apply(m_doc));
    EXPECT_EQ(set.GetUnits(), 2);
    EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldValue), 94.5);
    EXPECT_DOUBLE_EQ(set.GetTable(0)->GetEntry(0).m_dValue, 94.5);
    EXPECT_DOUBLE_EQ(set.GetTable(0)->GetEntry(0).m_dDelta1, 2.0);
    // Table 1 is not the current one but is converted as well, and table 0 is still the current
    // one afterwards.
    EXPECT_DOUBLE_EQ(set.GetTable(1)->GetEntry(0).m_dValue, 90.0);
    EXPECT_DOUBLE_EQ(set.GetTable(0)->GetEntry(1).m_dValue, 50.0);
    EXPECT_EQ(set.GetCurrentTableIndex(), 0);
    EXPECT_EQ(set.GetTable(1)->GetDescription(), QStringLiteral("Женский"));

    // No to the second question: the unit changes, the values stay.
    m_props.LoadFrom(set);
    m_props.units = 3;
    Messages().answers = {kv::AnsYes, kv::AnsNo};
    ASSERT_TRUE(m_props.Apply(m_doc));
    EXPECT_EQ(set.GetUnits(), 3);
    EXPECT_DOUBLE_EQ(set.GetTable(0)->GetEntry(0).m_dValue, 94.5);
}

TEST(PresenceCodesTest, AutomaticNumberingByRowsAndColumns)
{
    CLadderonDoc doc;
    doc.OnNewDocument();
    CICLadderon& set = doc.GetSet();
    SetLists(set, {"88", "92", "96"}, {"164", "170"}, {"1", "2"});
    CLadderonPresenceCodes codes;
    codes.Load(set);
    ASSERT_EQ(codes.Sizes(), 3);
    // Codes are addressed by size, height, fullness. Numbering runs along the sizes first, so size
    // 2 at height 1 gets 1 * 3 + 2 + 1 = 6.
    codes.AutoX(0);
    // Rows are heights: 1 2 3 / 4 5 6.
    EXPECT_EQ(codes.Code(0, 0, 0), 1);
    EXPECT_EQ(codes.Code(2, 0, 0), 3);
    EXPECT_EQ(codes.Code(0, 1, 0), 4);
    EXPECT_EQ(codes.Code(2, 1, 0), 6);
    // Here the heights run first: size 1 at height 0 gets 1 * 2 + 0 + 1 = 3.
    codes.AutoY(1);
    // 1 3 5 / 2 4 6.
    EXPECT_EQ(codes.Code(1, 0, 1), 3);
    EXPECT_EQ(codes.Code(0, 1, 1), 2);
    EXPECT_EQ(codes.Code(2, 1, 1), 6);
    EXPECT_EQ(codes.Code(2, 1, 0), 6);
    // Code 0 marks a combination as not allowed. Once stored, the set no longer counts as allowing
    // all combinations, and no table is found for this one.
    codes.SetCode(1, 1, 1, 0);
    codes.Store(set);
    EXPECT_EQ(set.GetPresenceCell(2, 1, 0), 6);
    EXPECT_EQ(set.GetPresenceCell(1, 1, 1), 0);
    EXPECT_EQ(set.GetAllCombinations(), 0);
    EXPECT_FALSE(set.FindTableForTrio(1, 1, 1, nullptr, 0));

    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number. Text without a number gives 0, the code for not allowed.
    EXPECT_EQ(CLadderonPresenceCodes::ParseCode(QStringLiteral("  -12x")), -12);
    EXPECT_EQ(CLadderonPresenceCodes::ParseCode(QStringLiteral("abc")), 0);
    EXPECT_EQ(CLadderonPresenceCodes::ParseCode(QString()), 0);
}

} // namespace
