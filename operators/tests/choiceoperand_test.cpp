// The choice operands that the intersection operators read from their
// text: a word there counts as 0 instead of ending the run; the copy
// choices of the transforms, read as the calculator's value, still refuse
// a word the calculator does not know.

#include "operators/tests/rowtestkit.h"

namespace choiceoperandtest {

using namespace kv::test::opid;

using kv::test::Rows;

enum : int { CIRCLE = 1003, LINE_CROSS = 1008, CIRCLE_CROSS = 1009, MOVE = 1158, EXTENDED_CROSS = 1141 };

// The segment s from A (0, 0) to B (100, 0), the upright k at x 150 and
// the circle o of radius 50 about A.
const Rows kBase = {
    {SHEET, "Л 2000 2000"},  {POINT, "A - 0 0"},    {POINT, "B - 100 0"}, {POINT, "P3 - 150 -50"},
    {POINT, "P4 - 150 50"},  {SEGMENT, "s A B"},    {SEGMENT, "k P3 P4"}, {CIRCLE, "o A 50"},
};

using ChoiceOperandTest = kv::test::RowTest;

TEST_F(ChoiceOperandTest, IntersectionChoicesAnsweredInWords)
{
    const struct
    {
        int id;
        const char* operands;
        double x, y;       // the point made
        double sEnd;       // where s ends afterwards
    } cases[] = {
        {EXTENDED_CROSS, "X s B k 1", 150, 0, 150},
        {EXTENDED_CROSS, "X s B k 0", 150, 0, 100},
        {EXTENDED_CROSS, "X s B k да", 150, 0, 100},
        {EXTENDED_CROSS, "X s B k Да", 150, 0, 100},
        {EXTENDED_CROSS, "X s B k нет", 150, 0, 100},
        {LINE_CROSS, "X s o 2", 50, 0, 100},
        {LINE_CROSS, "X s o второй", -50, 0, 100},
        {CIRCLE_CROSS, "X A 130 B 130 2", 50, -120, 100},
        {CIRCLE_CROSS, "X A 130 B 130 левая", 50, 120, 100},
    };
    for (const auto& c : cases) {
        Rows rows = kBase;
        rows.push_back({c.id, QString::fromUtf8(c.operands)});
        ASSERT_EQ(RunRows(rows), QString()) << c.operands;
        ExpectPoint("X", c.x, c.y);
        ExpectLine("s", 0, 0, c.sEnd, 0);
    }
}

TEST_F(ChoiceOperandTest, CopyChoiceStillRefusesAnUnknownWord)
{
    Rows rows = kBase;
    rows.push_back({MOVE, "10 0 да A"});
    const QString error = RunRows(rows);
    EXPECT_TRUE(error.contains(QStringLiteral("\"да\""))) << error.toStdString();
    rows.back() = {MOVE, "10 0 ПРОСТО A"};
    ASSERT_EQ(RunRows(rows), QString());
    ExpectPoint("A", 10, 0);
}

} // namespace choiceoperandtest
