// The colour marks of the trio choice: the cycle, clicks, line toggles,
// Ctrl, the base button and what OK hands back to the trios.

#include "model/triochoice.h"

#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/modeltestsupport.h"

#include <memory>
#include <vector>

namespace {

// Colours are written 0xBBGGRR, with blue in the high byte, so 0xFF0000 is blue and 0x00FFFF is
// yellow.
constexpr uint32_t W = CICTrioChoice::colWhite, G = CICTrioChoice::colGrey, R = CICTrioChoice::colRed;
constexpr uint32_t GREEN = 0x00FF00, BLUE = 0xFF0000, CYAN = 0xFFFF00, MAGENTA = 0xFF00FF, DKGREEN = 0x008000;

// Holds a small set, the trios that exist in it and the choice under test. The fixture owns the
// trios and the choice works on plain pointers to them, so the trios have to outlive its use and
// Init must follow any change to the list.
class TrioChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trios get their indexes in the order added: 88/164 is 0, 88/170 is 1, 92/164 is 2,
        // 92/170 is 3 and 96/164 is 4, all of fullness 1, then 92/170 of fullness 2 is 5. The
        // tests below rely on these numbers.
        FillSampleSet(m_set);   // sizes 88 92 96, heights 164 170, fullnesses 1 2
        // Every combination of fullness 1 except 96/170, and 92/170 of fullness 2.
        for (const char* s : {"88", "92", "96"})
            for (const char* h : {"164", "170"})
                if (QByteArray(s) != "96" || QByteArray(h) != "170")
                    Add(s, h, "1");
        Add("92", "170", "2");
    }
    void Add(const char* s, const char* h, const char* f, int enabled = 0, uint32_t colour = 0)
    {
        m_trios.push_back(MakeTestTrio(s, h, f, enabled, colour));
    }
    std::vector<CICTrio*> Pointers() { return TrioPointers(m_trios); }
    // Opens the choice on trio 92/170 with the given fullness. The two 1s after it are the
    // zero-based size and height that toggles paint red; multi is 1 for many marks and 0 for a
    // single one.
    void Init(int multi, const char* givenFullness = "1")
    {
        m_choice.Init(m_set, Pointers(),
                      CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QString::fromLatin1(givenFullness)),
                      1, 1, 0, multi);
    }
    // Reads one row of the shown page. Cells count from 1, because row 0 and column 0 are headers.
    std::vector<uint32_t> Row(int row) const
    {
        std::vector<uint32_t> cells;
        for (int c = 1; c <= m_choice.GetSizeCount(); ++c)
            cells.push_back(m_choice.GetCellColour(row, c));
        return cells;
    }

    CICLadderon m_set;
    std::vector<std::unique_ptr<CICTrio>> m_trios;
    CICTrioChoice m_choice;
};

TEST(TrioChoiceCycle, FollowsTheMarkingOrderAndStartsOverAtWhite)
{
    const uint32_t cycle[] = {W, GREEN, BLUE, CYAN, MAGENTA, 0x00FFFF, R, DKGREEN, 0x800000, 0x808000, 0x800080,
                              0x008080, 0x000080, W};
    for (size_t i = 0; i + 1 < std::size(cycle); ++i)
        EXPECT_EQ(CICTrioChoice::NextColour(cycle[i]), cycle[i + 1]) << i;
    // A colour outside the cycle, grey included, leads to white, so NextColour alone would not
    // keep a grey cell grey; the clicks have to leave such a cell out themselves.
    EXPECT_EQ(CICTrioChoice::NextColour(0x123456), W);
    EXPECT_EQ(CICTrioChoice::NextColour(G), W);
}

TEST_F(TrioChoiceTest, OpensOnTheGivenPageWithGreyForMissingTrios)
{
    // Marks have to be set before Init, which takes the starting colours from the enabled trios.
    m_trios[0]->m_bEnabled = 1;
    m_trios[0]->m_nColor = BLUE;
    Init(1, "2");
    EXPECT_EQ(m_choice.GetPage(), 1);
    EXPECT_EQ(Row(2), (std::vector<uint32_t> {G, W, G}));
    m_choice.SetPage(0);
    EXPECT_EQ(Row(1), (std::vector<uint32_t> {BLUE, W, W}));
    EXPECT_EQ(Row(2), (std::vector<uint32_t> {W, W, G}));
    // A fullness the set does not list opens page 0.
    Init(1, "9");
    EXPECT_EQ(m_choice.GetPage(), 0);
}

TEST_F(TrioChoiceTest, ClicksCycleColoursAndGreyCellsIgnoreEverything)
{
    Init(1);
    for (uint32_t expected : {GREEN, BLUE, CYAN, MAGENTA, 0x00FFFFu, R, DKGREEN}) {
        m_choice.LeftClick(1, 1, false);
        EXPECT_EQ(m_choice.GetCellColour(1, 1), expected);
    }
    m_choice.RightClick(1, 2, false);
    EXPECT_EQ(m_choice.GetCellColour(1, 2), R);
    m_choice.RightClick(1, 2, false);
    EXPECT_EQ(m_choice.GetCellColour(1, 2), W);
    // Cell (2, 3) is 96/170, the combination that SetUp leaves out on this page.
    m_choice.LeftClick(2, 3, false);
    m_choice.RightClick(2, 3, true);
    EXPECT_EQ(m_choice.GetCellColour(2, 3), G);
    m_choice.LeftClick(0, 0, false);   // the corner does nothing
    EXPECT_EQ(m_choice.GetCellColour(1, 1), DKGREEN);
}

TEST_F(TrioChoiceTest, CtrlClearsOnlyTheCurrentPage)
{
    Init(1);
    m_choice.SetPage(1);
    // 92/170 is the one trio of fullness 2, so this is the only cell of page 1 that can take a
    // mark.
    m_choice.RightClick(2, 2, false);
    m_choice.SetPage(0);
    m_choice.LeftClick(1, 1, false);
    m_choice.LeftClick(2, 1, false);
    m_choice.LeftClick(1, 3, true);   // Ctrl: the page is whitened first
    EXPECT_EQ(Row(1), (std::vector<uint32_t> {W, W, GREEN}));
    EXPECT_EQ(Row(2), (std::vector<uint32_t> {W, W, G}));
    m_choice.RightClick(2, 2, true);
    EXPECT_EQ(Row(1), (std::vector<uint32_t> {W, W, W}));
    EXPECT_EQ(m_choice.GetCellColour(2, 2), R);
    m_choice.SetPage(1);
    EXPECT_EQ(m_choice.GetCellColour(2, 2), R);   // the other page keeps its mark
}

TEST_F(TrioChoiceTest, RowAndColumnTogglesColourFromGreenWithTheBaseRed)
{
    // Six sizes in one row so the cycle passes over red and yellow.
    CICLadderon wide;
    // With twelve sizes, one cell red and one grey, ten cells are left. That is as many as the
    // cycle has colours without white, red and yellow, so one toggle shows each of them once.
    wide.SetSizeCount(12);
    wide.SetHeightCount(2);
    wide.SetFullnessCount(1);
    for (int i = 0; i < 12; ++i)
        wide.SetParam1Value(i, QString::number(40 + 2 * i));
    wide.SetParam2Value(0, QStringLiteral("164"));
    wide.SetParam2Value(1, QStringLiteral("170"));
    wide.SetParam3Value(0, QStringLiteral("1"));
    m_trios.clear();
    for (int i = 0; i < 12; ++i)
        if (i != 4)   // size 48 is missing: grey, uses no colour
            for (const char* h : {"164", "170"})
                Add(QByteArray::number(40 + 2 * i).constData(), h, "1");
    // The base size has index 2, which is column 3, and the base height index 1, which is row 2.
    // The given trio 42/164 lies elsewhere, so the red cells below come from the base.
    m_choice.Init(wide, Pointers(), CICModelTrioDef(QStringLiteral("42"), QStringLiteral("164"), QStringLiteral("1")),
                  2, 1, 0, 1);
    m_choice.ToggleRow(1);
    EXPECT_EQ(Row(1), (std::vector<uint32_t> {GREEN, BLUE, R, CYAN, G, MAGENTA, DKGREEN, 0x800000, 0x808000,
                                              0x800080, 0x008080, 0x000080}));
    // A line that already has marks is cleared, not coloured anew.
    m_choice.ToggleRow(1);
    for (int c = 1; c <= 12; ++c)
        EXPECT_EQ(m_choice.GetCellColour(1, c), c == 5 ? G : W) << c;
    // A column: the base height row is red; a single click's mark makes the
    // next toggle whiten it.
    m_choice.ToggleColumn(1);
    EXPECT_EQ(m_choice.GetCellColour(1, 1), GREEN);
    EXPECT_EQ(m_choice.GetCellColour(2, 1), R);
    m_choice.ToggleColumn(1);
    EXPECT_EQ(m_choice.GetCellColour(2, 1), W);
    m_choice.LeftClick(2, 1, false);
    m_choice.LeftClick(0, 1, false);   // the size header toggles the column
    EXPECT_EQ(m_choice.GetCellColour(2, 1), W);
}

TEST_F(TrioChoiceTest, TogglesDoNothingInSingleChoice)
{
    Init(0);
    m_choice.ToggleRow(1);
    EXPECT_EQ(Row(1), (std::vector<uint32_t> {W, W, W}));
}

TEST_F(TrioChoiceTest, OkEnablesColouredTriosAndDisablesTheRest)
{
    m_trios[0]->m_bEnabled = 1;
    m_trios[0]->m_nColor = BLUE;
    Init(1);
    m_choice.LeftClick(1, 1, false);   // blue -> cyan
    m_choice.RightClick(1, 2, false);  // red
    m_choice.Apply();
    EXPECT_EQ(m_trios[0]->m_bEnabled, 1);
    EXPECT_EQ(m_trios[0]->m_nColor, CYAN);
    // Trio 2 stands in row 1, column 2, the cell marked red by the right click above.
    const int redTrio = 2;   // 92/164/1
    EXPECT_EQ(m_trios[redTrio]->m_bEnabled, 1);
    EXPECT_EQ(m_trios[redTrio]->m_nColor, R);
    EXPECT_EQ(m_trios[1]->m_bEnabled, 0);
    // With many marks allowed the result lies in the trios themselves, so no single index is
    // given.
    EXPECT_EQ(m_choice.GetChosenTrioIndex(), -1);
}

TEST_F(TrioChoiceTest, SingleChoiceTakesOnlyAMarkOfTheShownPage)
{
    Init(0);
    EXPECT_EQ(m_choice.GetCellColour(2, 2), R);   // the given trio starts chosen
    // Choosing another trio takes the mark away from the old one, so only one is left.
    m_choice.LeftClick(1, 3, false);
    EXPECT_EQ(Row(2), (std::vector<uint32_t> {W, W, G}));
    m_choice.Apply();
    EXPECT_EQ(m_choice.GetChosenTrioIndex(), 4);   // 96/164/1
    m_choice.SetPage(1);
    // The mark on page 0 still exists, but page 1 is shown and has none, so nothing counts as
    // chosen.
    m_choice.Apply();
    EXPECT_EQ(m_choice.GetChosenTrioIndex(), -1);
}

TEST_F(TrioChoiceTest, BaseClearsEveryPageAndMarksTheBaseCell)
{
    Init(1, "2");
    m_choice.RightClick(2, 2, false);
    m_choice.SetPage(0);
    m_choice.LeftClick(1, 1, false);
    m_choice.MarkBase();
    EXPECT_EQ(m_choice.GetPage(), 1);
    EXPECT_EQ(m_choice.GetColour(1, 1, 1), R);
    // GetColour counts from 0 and reaches a page that is not shown: this is the cell (1, 1) that
    // was turned green on page 0.
    EXPECT_EQ(m_choice.GetColour(0, 0, 0), W);
}

} // namespace
