// The alternative-set list, the size comparison cells, the formula view's
// clicks and the filling of correspondence tables from a size-sign set.

#include "model/modeldialogrules.h"

#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/modeltestsupport.h"
#include "model/tests/samplesetfolder.h"
#include "settings/paramaccordance.h"
#include "tabulon/field.h"


namespace {

class AltSetListTest : public ModelPiecesFixture
{
protected:
    SampleSetFolder m_folder;
    CICModel m_model;
};

TEST_F(AltSetListTest, ChangesActOnTheModelsListAtOnce)
{
    CICAltSetList list(m_model.GetAdditionalSets());
    EXPECT_EQ(list.Add(QStringLiteral("Женский"), QStringLiteral("Т1")), 0);
    // The set and its values are in the model's list before any OK.
    ASSERT_EQ(m_model.GetAdditionalSets().size(), 1u);
    EXPECT_EQ(m_model.GetAdditionalSets()[0]->GetLadderon().GetSizeCount(), 3);
    EXPECT_EQ(list.GetEntryText(0), QStringLiteral("Женский    Т1"));
    // A missing set is reported and still kept.
    EXPECT_EQ(list.Add(QStringLiteral("Нет"), QString()), 1);
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_EQ(list.GetCount(), 2);

    EXPECT_FALSE(list.MoveUp(0));
    EXPECT_FALSE(list.MoveDown(1));
    EXPECT_TRUE(list.MoveDown(0));
    EXPECT_EQ(list.GetEntryText(1), QStringLiteral("Женский    Т1"));
    list.Change(0, QStringLiteral("Женский"), QString());
    EXPECT_EQ(m_model.GetAdditionalSets()[0]->GetLadderon().GetSizeCount(), 3);
    EXPECT_TRUE(list.Remove(1));
    EXPECT_FALSE(list.Remove(1));
    EXPECT_EQ(list.GetEntryText(0), QStringLiteral("Женский    "));
}

TEST(DraftArray, CellIndexAndButtonIds)
{
    EXPECT_EQ(DraftArrayCellIndex(1, 2, 4), 6);
    EXPECT_EQ(DraftArrayButtonId(6), 1154);
    EXPECT_EQ(DraftArrayChosenCell(1154), 6);
    EXPECT_EQ(DraftArrayChosenCell(1160), 12);
    EXPECT_EQ(DraftArrayChosenCell(1161), -1);   // the 14th cell cannot be chosen
    int mx = 0, my = 0;
    DraftArrayMargins(100, 50, 1.0, &mx, &my);   // narrowed: (100 - 50) / 2
    EXPECT_EQ(mx, 25);
    EXPECT_EQ(my, 0);
    DraftArrayMargins(100, 80, 0.5, &mx, &my);   // lower: (80 - 50) / 2
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(my, 15);
    DraftArrayMargins(10, 4, 1.0 / 3.0, &mx, &my);   // (4 - 3.33) / 2 = 0.33
    EXPECT_EQ(my, 0);
}

TEST_F(AltSetListTest, DraftArrayTrioOfACellHasTheBaseFullnessAndIsEnabled)
{
    auto add = [this](const char* s, const char* h, const char* f, int enabled) {
        auto trio = std::make_unique<CICModelTrio>();
        trio->SetTrioDef(CICModelTrioDef(QString::fromLatin1(s), QString::fromLatin1(h), QString::fromLatin1(f)));
        trio->m_bEnabled = enabled;
        m_model.AddTrio(std::move(trio));
    };
    m_model.SetBaseTrio(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    add("92", "170", "1", 1);
    add("92", "170", "2", 0);
    add("92", "170", "2", 1);
    EXPECT_EQ(FindDraftArrayTrio(m_model, QStringLiteral("92"), QStringLiteral("170")), 2);
    EXPECT_EQ(FindDraftArrayTrio(m_model, QStringLiteral("96"), QStringLiteral("170")), -1);
}

TEST(FormulaViewClicks, FormulaColumnShiftsWhenTheNumberIsHidden)
{
    struct Case { int column; bool numberShown, folder, table, rows; eFormulaClick want; };
    const Case cases[] = {
        {4, true, false, true, true, eFormulaClick::EditTable},
        {3, true, false, true, true, eFormulaClick::None},
        {3, false, false, true, true, eFormulaClick::EditTable},
        {4, false, false, true, true, eFormulaClick::None},   // the value column with N hidden
        {4, true, false, false, true, eFormulaClick::None},   // no table
        {5, true, false, false, true, eFormulaClick::Recalculate},
        {0, true, true, false, true, eFormulaClick::Folder},
        {0, true, false, false, true, eFormulaClick::None},
        {5, true, false, false, false, eFormulaClick::None},  // empty table
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormulaViewClick(c.column, c.numberShown, c.folder, c.table, c.rows), c.want) << c.column;
}

QStringList Column(const CICDataSet& table, int column)
{
    QStringList texts;
    for (int r = 0; r < table.GetNumRecords(); ++r)
        texts << table.GetField(column)->GetAsString(table.GetRecordPtr(r));
    return texts;
}

TEST(AccordanceFill, EveryValueMapsOntoItself)
{
    CICLadderon set;
    set.Reset();
    FillSampleSet(set);
    CICParamAccordance accordance;
    FillAccordanceFromSet(accordance, set, false);
    EXPECT_EQ(Column(*accordance.GetSizes(), 0), (QStringList {"88", "92", "96"}));
    EXPECT_EQ(Column(*accordance.GetSizes(), 1), (QStringList {"88", "92", "96"}));
    EXPECT_EQ(Column(*accordance.GetHeights(), 1), (QStringList {"164", "170"}));
    EXPECT_EQ(Column(*accordance.GetFullnesses(), 0), (QStringList {"1", "2"}));
    EXPECT_EQ(Column(*accordance.GetOthers(), 0), Column(*accordance.GetOthers(), 1));
    EXPECT_EQ(Column(*accordance.GetOthers(), 0).mid(0, 2), (QStringList {QStringLiteral("Ог"), QStringLiteral("От")}));
    EXPECT_EQ(accordance.GetOthers()->GetNumRecords(), set.GetSizeSignCount());
}

TEST(AccordanceFill, AltKeepsTheSizeSignRowsAndWritesOnlyTheSecondColumn)
{
    CICLadderon set;
    set.Reset();
    FillSampleSet(set);   // three size signs
    CICParamAccordance accordance;
    CICDataSetAccordance& others = *accordance.GetOthers();
    others.RecreateData(0);
    for (const char* name : {"A", "B"}) {
        others.Append();
        others.GetField(0)->SetAsString(QString::fromLatin1(name));
        others.Post();
    }
    FillAccordanceFromSet(accordance, set, true);
    EXPECT_EQ(Column(others, 0), (QStringList {"A", "B"}));
    EXPECT_EQ(Column(others, 1), (QStringList {QStringLiteral("Ог"), QStringLiteral("От")}));
}

} // namespace
