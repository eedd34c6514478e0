// Operand texts as a user writes them into rows and runs them again with
// Ctrl+F5: expressions, measurements and macros of a centimetre document.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "interpreter/algorithm.h"

#include <QTest>

namespace {

using namespace kvtest;

class OperandsProgramTest : public RunKeysShellTest
{
protected:
    void RunAgain() { Press(Qt::Key_F5, Qt::ControlModifier); }
};

// One "Переменная" row per case after a segment S from P (1, 2) to Q (1, 12)
// and a variable A of 7, in centimetres: every value as written, twice.
// Lengths read in centimetres; macros take their numbers in the draft's
// units, so a cycle from 1 to 3 counts 100, 200, 300, and a range of one
// value gives nothing.
TEST_F(OperandsProgramTest, ExpressionsAndMacrosEvaluateAsWritten)
{
    ASSERT_EQ(m_doc->m_nUnitIndex, 2);
    const std::vector<std::pair<const char*, double>> cases = {
        {"1+2*3", 7},       {"(1+2)*3", 9},      {"2^3^2", 64},          {"10-4-3", 3},
        {"8/2/2", 2},       {"1,5+1", 2.5},      {"50%", 50},            {"2=2.00005", 1},
        {"-1&1", 0},        {"q(-4)", 0},        {"int(-2.5)", -3},      {"atan(1)", 45},
        {"((A))+[A]", 14},  {"?(0;1;2)", 2},     {"?(1;?(0;7;8);9)", 8}, {"ВЛЕВО+UP", 270},
        {"x(P)+y(Q)", 13},  {"|S|", 10},         {"|P;Q|", 10},          {"\\S\\", 90},
        {"%VAR2+3%", 500},  {"%VAR5-%0", 0},     {"?(0,4;1;2)", 1},      {"%CYCLE #+;#;1;3;1%0", 600},
        {"%CYCLE #+;#;3;1;-1%0", 600}, {"%CYCLE #+;#;2;2;1%0", 0}, {"%CYCLE #+;#;1;3;0%0", 0},
    };
    std::vector<std::pair<int, QString>> rows = {{1000, QStringLiteral("Л 2000 2000")}, {1167, QStringLiteral("A 7")},
                                                 {1111, QStringLiteral("P - 1 2")},      {1111, QStringLiteral("Q - 1 12")},
                                                 {1002, QStringLiteral("S P Q")}};
    for (size_t i = 0; i < cases.size(); ++i)
        rows.push_back({1167, QStringLiteral("X%1 %2").arg(i).arg(QString::fromUtf8(cases[i].first))});
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        RunAgain();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_NEAR(Value(QStringLiteral("X%1").arg(i)), cases[i].second, 1e-9) << cases[i].first;
    }
}

} // namespace
