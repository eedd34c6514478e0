// The colour "Цвет" gives an object, or takes off with "-", stays as set
// while later rows edit the object's record, and comes back as it was when
// those rows are stepped back and run again.

#include "operators/tests/rowtestkit.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"

namespace recordcolourtest {

using namespace kv::test::opid;

using kv::test::Rows;

enum : int {
    LIMIT = 1010, SHIFT = 1022, RENAME = 1054, COLOUR = 1087, INTERSECTION2 = 1141, APPLY = 1162, EQUALIZE = 1168,
};

constexpr uint32_t kRed = 255;

// The line L from P1 (0, 0) to P2 (100, 0) drawn red, C (50, 0) on it and
// K, an upright line at x 150.
const Rows kRedLine = {
    {SHEET, "Л 2000 2000"},  {POINT, "P1 - 0 0"},   {POINT, "P2 - 100 0"}, {POINT, "C - 50 0"},
    {POINT, "P3 - 150 -50"}, {POINT, "P4 - 150 50"}, {SEGMENT, "L P1 P2"},  {SEGMENT, "K P3 P4"},
    {COLOUR, "255:0:0 L"},
};

class RecordColourTest : public kv::test::RowTest
{
protected:
    // The colour the object draws in: null for its kind's pen.
    const uint32_t* Drawn(const char* name)
    {
        CICDraftObject* object = Find(name);
        return object != nullptr && object->GetGeom() != nullptr ? object->GetGeom()->m_pColour : nullptr;
    }
    uint32_t Stored(const char* name)
    {
        return tabulon::Peek<uint32_t>(m_draft.GetField(CICDraft::COL_COLOR)->GetPData(Find(name)->GetRecord()));
    }
    void ExpectDrawn(const char* name, bool red, const std::string& what)
    {
        ASSERT_NE(Find(name), nullptr) << what << " " << name;
        const uint32_t* colour = Drawn(name);
        if (red) {
            ASSERT_NE(colour, nullptr) << what << " " << name;
            EXPECT_EQ(*colour, kRed) << what << " " << name;
        } else {
            EXPECT_EQ(colour, nullptr) << what << " " << name;
        }
        // The record keeps the value either way.
        EXPECT_EQ(Stored(name), kRed) << what << " " << name;
    }
};

// Rows that edit the line's record in place, or put a new object into it:
// after "Цвет -" the line keeps its kind's pen through them, after a
// colour it keeps the colour; stepping the row back and running it again
// gives the same.
TEST_F(RecordColourTest, LaterEditsOfTheRecordKeepTheColourAsSet)
{
    const struct
    {
        std::pair<int, const char*> row;
        const char* after;   // the line's name after the row
    } edits[] = {
        {{RENAME, "L M"}, "M"},
        {{LIMIT, "L P1 C"}, "L"},
        {{SHIFT, "5 5 L"}, "L"},
        {{EQUALIZE, "P2 P1 L 60"}, "L"},
        {{INTERSECTION2, "X L P2 K 1"}, "L"},   // new geometry in the record
    };
    for (const auto& edit : edits) {
        for (const bool cleared : {true, false}) {
            const std::string what = std::string(edit.row.second) + (cleared ? " after \"-\"" : " in red");
            Rows rows = kRedLine;
            if (cleared)
                rows.push_back({COLOUR, "- L"});
            rows.push_back({edit.row.first, QString::fromUtf8(edit.row.second)});
            ASSERT_EQ(RunRows(rows), QString()) << what;
            ExpectDrawn(edit.after, !cleared, what + ", run");
            ASSERT_EQ(m_run.StepBackOver(), 1) << what;
            ExpectDrawn("L", !cleared, what + ", stepped back");
            m_run.StepOver();
            ExpectDrawn(edit.after, !cleared, what + ", run again");
        }
    }
}

// A piece's outline draws in the piece's own colour after an edit of the
// piece's record is stepped back, not in that of the copy the step threw
// away; "-" takes it off the outline for good.
TEST_F(RecordColourTest, PieceOutlineFollowsThePieceThroughAStepBack)
{
    const Rows triangle = {
        {SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"},   {POINT, "B - 0 300"}, {POINT, "C - 400 300"},
        {SEGMENT, "ab A B"},    {SEGMENT, "bc B C"}, {SEGMENT, "ca C A"},  {PIECE, "Д A ab B bc C ca"},
        {COLOUR, "0:255:0 Д"},
    };
    for (const bool cleared : {false, true}) {
        Rows rows = triangle;
        if (cleared)
            rows.push_back({COLOUR, "- Д"});
        rows.push_back({RENAME, "Д Е"});
        ASSERT_EQ(RunRows(rows), QString()) << cleared;
        ASSERT_EQ(m_run.StepBackOver(), 1) << cleared;
        auto* piece = dynamic_cast<CICDetalDraft*>(Find("Д"));
        ASSERT_NE(piece, nullptr) << cleared;
        const CICDetalContour* border = piece->GetDetal().GetBorder();
        ASSERT_NE(border, nullptr) << cleared;
        EXPECT_EQ(border->GetColour(), piece->GetColour()) << cleared;
        EXPECT_EQ(piece->GetColour() == nullptr, cleared) << cleared;
        if (!cleared) {
            EXPECT_EQ(*border->GetColour(), 255u * 256u);
        }
    }
}

// A point that "Приложить" laid keeps the colour the settings give laid
// objects when a later edit of it is stepped back.
TEST_F(RecordColourTest, LaidObjectKeepsItsColourThroughAStepBack)
{
    CICParamsCommon params;
    struct Restore
    {
        CICParamsCommon* before;
        ~Restore() { SetAppParams(before); }
    } restore {SetAppParams(&params)};
    ASSERT_NE(params.m_crColorForAttached, 0u);
    Rows rows = kRedLine;
    rows.push_back({APPLY, "P1(-;10) P2(-;10) ПЕРЕНОС ПРЯМО C"});
    rows.push_back({RENAME, "C E"});
    ASSERT_EQ(RunRows(rows), QString());
    ExpectPoint("E", 150, 0);
    EXPECT_EQ(Drawn("E"), &params.m_crColorForAttached);
    ASSERT_EQ(m_run.StepBackOver(), 1);
    EXPECT_EQ(Drawn("C"), &params.m_crColorForAttached);
}

} // namespace recordcolourtest
