// Control flow, blocks, modules, sheets, variables, messages and name
// templates run through the interpreter and its run control, with the
// registered catalogue.

#include "operators/bodyprotocol.h"
#include "operators/controlflow.h"
#include "operators/tests/rowtestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/algorithm.h"
#include "interpreter/algorithmmodule.h"
#include "interpreter/runcontrol.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/fieldchar.h"
#include "tabulon/fielddouble.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace kv::test::opid;

// Stands in for the document the interpreter reports to. It stores what would go to the operator
// and tab views, so no window is needed; of an operator message only the id is kept.
class TestDocument : public kv::test::QuietDocument
{
public:
    void SendMessageToOperatorViews(unsigned message, int, unsigned) override { operatorMessages.push_back(message); }
    void SendMessageToTabViews(unsigned message, int lParam) override { tabMessages.push_back({message, lParam}); }
    std::vector<unsigned> operatorMessages;
    std::vector<std::pair<unsigned, int>> tabMessages;
};

using kv::test::Rows;

// Ids of the rows used only here. SHEET, VARIABLE, POINT and the module rows come from the shared
// opid names, so an id added here must not clash with those.
enum : int {
    ASSIGN = 1011, PAUSE = 1027, MODULE = 1028, LABEL = 1031, GOTO = 1032, OPEN = 1033, CLOSE = 1034, IF = 1035, ELSE = 1036, GO_TO_SHEET = 1046, STOP = 1081,
    CHANGE = 1139, MESSAGE = 1143, TEMPLATE = 1144, BLOCK = 1170, CALL_BLOCK = 1171,
    RETURN_FROM_BLOCK = 1172,
};

// Runs rows through a real interpreter and run control, with everything outside replaced by
// members: output lines go to m_output, modules come from m_modules and document messages go to
// m_recorder. A test fills m_modules first, then either calls RunAll, which turns an exception
// into text, or fills m_alg itself and steps through it with m_run or m_interp.
class OperatorsTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function, so its failure has
        // to be checked before the interpreter is touched.
        RowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_interp.SetDocument(&m_recorder);
        // The sink and the loader are global hooks and both capture this fixture, so TearDown has
        // to clear them; a later call would otherwise reach a destroyed object.
        kv::ops::SetOutputSink([this](const QString& line) { m_output.append(line); });
        // Each call builds a new algorithm from the stored rows, so nothing done to one loaded
        // module can leak into the next call, even when a module is entered again recursively. An
        // unknown name must leave by the exception, because the iterator is dereferenced further
        // down.
        kv::ops::SetModuleLoader([this](CICInterpretator& in, const QString& name) -> std::unique_ptr<CICAlgorithm> {
            auto it = m_modules.find(name);
            if (it == m_modules.end())
                in.ThrowParseErrorId(CICInterpretator::IDS_NO_MODULE, nullptr, name, 0);
            auto module = std::make_unique<CICAlgorithm>();
            module->CreateFields(&m_catalogue);
            module->m_strName = name + QStringLiteral(".cnstr");
            if (name == QStringLiteral("Тайный"))
                module->m_strPassword = QStringLiteral("секрет");
            // A module file keeps its empty input row after its rows.
            Rows rows = it->second;
            // A run stops before the last row, so without this row "Возврат" would be the last one
            // and would not be executed.
            rows.push_back({0, QString()});
            Fill(*module, rows);
            return module;
        });
    }
    void TearDown() override
    {
        kv::ops::SetOutputSink(nullptr);
        kv::ops::SetModuleLoader(nullptr);
    }

    // A name that is not found, or that belongs to another kind of object such as a sheet, gives
    // -1e300. No test expects that number, so a lost variable shows as a failed comparison and not
    // as a null dereference.
    double Value(const QString& name)
    {
        auto* variable = dynamic_cast<CICDraftVariable*>(m_draft.FindObject(name));
        return variable == nullptr ? -1e300 : variable->GetValue();
    }
    bool Has(const QString& name) { return m_draft.FindObject(name) != nullptr; }
    // Runs the whole algorithm; the error text, empty when none.
    QString RunAll(const Rows& rows)
    {
        // Fill replaces the rows of the previous call, and -1 means a run up to the last row,
        // which is not executed itself. That is why the rows passed in usually end with an empty
        // one.
        Fill(m_alg, rows);
        try {
            m_run.RunToLine(-1);
        } catch (const CICParseException& e) {
            // The row comes from the algorithm that is current when the error is caught, which may
            // be a module's and not m_alg.
            return e.GetReport(m_interp.GetAlgorithm()->GetCurRecord());
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }

    TestDocument m_recorder;
    QStringList m_output;
    // Keyed by the name written in the calling row, without the extension that the loader appends.
    // The rows carry no closing empty row, as the loader adds it.
    std::map<QString, Rows> m_modules;
};

// ---------------------------------------------------------------- run control

TEST_F(OperatorsTest, FailingRowStopsTheRunWithRowAndOperator)
{
    const QString report = RunAll({{SHEET, "Л 1000 1000"}, {ASSIGN, "X 2+3"}, {SHEET, "Л 5 5"}, {0, ""}});
    EXPECT_EQ(report, kv::LoadStr(5008) + QStringLiteral("\nСтрока 3, оператор \"Лист\"."));
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_TRUE(Has(QStringLiteral("Л")));
    EXPECT_EQ(Value(QStringLiteral("X")), 5.0);
    EXPECT_EQ(m_output, QStringList {QStringLiteral("X = 5.000000")});
    EXPECT_EQ(m_draft.GetSheetCount(), 1);
    EXPECT_FALSE(m_interp.IsRunning());
}

TEST_F(OperatorsTest, RunToLineRebuildsAndStopsBeforeTheLastRow)
{
    Fill(m_alg, {{ASSIGN, "A 1"}, {ASSIGN, "B 2"}, {ASSIGN, "C 3"}});
    m_run.RunToLine(-1);
    EXPECT_TRUE(Has("A") && Has("B"));
    EXPECT_FALSE(Has("C"));
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_EQ(m_alg.GetCurRecord(), 2);

    // Run again up to line 1: the draft is rebuilt, not added to.
    m_run.RunToLine(1);
    // The line given is the one to stop on and is not executed: RunToLine(1) runs row 0 alone,
    // which makes A and leaves out B.
    EXPECT_TRUE(Has("A"));
    EXPECT_FALSE(Has("B"));
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);

    // Line 0 runs nothing and keeps the step variables.
    m_draft.SetNearDistance(3.5);
    // The rebuild empties the draft down to its standard variables, but a value set in one of the
    // step settings has to survive it, here 3.5.
    m_run.RunToLine(0);
    EXPECT_FALSE(Has("A"));
    EXPECT_EQ(m_draft.GetNearDistance(), 3.5);
    EXPECT_EQ(m_draft.GetNumRecords(), int(CICDraft::STANDARD_VARIABLE_COUNT));
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
}

TEST_F(OperatorsTest, GoToLineStepsBothWays)
{
    Fill(m_alg, {{ASSIGN, "A 1"}, {ASSIGN, "B 2"}, {ASSIGN, "C 3"}, {0, ""}});
    EXPECT_EQ(m_run.GoToLine(0, 0, 0), 0);
    EXPECT_EQ(m_run.GoToLine(3, 0, 0), 1);
    EXPECT_TRUE(Has("C"));
    EXPECT_EQ(m_run.GoToLine(3, 0, 0), 0);
    EXPECT_EQ(m_run.GoToLine(1, 0, 0), 1);
    EXPECT_TRUE(Has("A"));
    EXPECT_FALSE(Has("B"));
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    // Line 0 is reached by a rebuild.
    m_run.GoToLine(0, 0, 0);
    EXPECT_FALSE(Has("A"));
}

TEST_F(OperatorsTest, PausesStopRunsBothWays)
{
    Fill(m_alg, {{ASSIGN, "A 1"}, {PAUSE, ""}, {ASSIGN, "B 2"}, {PAUSE, ""}, {ASSIGN, "C 3"}, {0, ""}});
    m_run.RunToPause();
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_FALSE(Has("B"));
    m_run.RunToPause();
    EXPECT_EQ(m_alg.GetCurrentLine(), 4);
    m_run.RunToPause();
    EXPECT_TRUE(Has("C"));
    m_run.RunBackToPause();
    EXPECT_EQ(m_alg.GetCurrentLine(), 3);
    EXPECT_FALSE(Has("C"));
    EXPECT_TRUE(Has("B"));
}

TEST_F(OperatorsTest, EndlessJumpLoopIsCancelledBetweenRows)
{
    Fill(m_alg, {{LABEL, "М"}, {VARIABLE, "N N+1"}, {GOTO, "М"}, {0, ""}});
    // N must exist beforehand because the looping row reads it. It can be put straight into the
    // draft since m_run.RunAll goes on from the present state, unlike RunToLine, which rebuilds.
    m_draft.AddVariable(QStringLiteral("N"), 0.0, QString());
    int asked = 0;
    // The check answers yes at its 301st call. With three rows to a round, one question per row
    // gives about 100 rounds, so the bound of 50 below leaves room for a different rhythm of
    // asking.
    m_run.SetCancelCheck([&] { return ++asked > 300; });
    m_run.RunAll();
    EXPECT_TRUE(m_run.WasCancelled());
    EXPECT_FALSE(m_interp.IsRunning());
    EXPECT_GT(Value("N"), 50.0);

    // A request made from inside the run (a progress window's button).
    m_run.SetCancelCheck(nullptr);
    // This replaces the fixture's sink, so m_output stops growing. The variable row writes a line
    // each round, which gives a call from inside the run; N carries on from the first run until it
    // passes 500.
    kv::ops::SetOutputSink([this](const QString&) {
        if (Value("N") > 500)
            m_run.RequestCancel();
    });
    m_run.RunAll();
    EXPECT_TRUE(m_run.WasCancelled());
}

// ---------------------------------------------------------------- conditions and jumps

TEST_F(OperatorsTest, ConditionsSkipOrRunTheNextRow)
{
    struct Case { const char* condition; bool runs; };
    // The four cases pin the border: 0.5 and 1 let the next row run, while 0.4 and -2 skip it.
    // Negative values therefore count as false, not as "not zero". Y is made in every case,
    // because only one row is skipped.
    for (const Case c : {Case {"0.4", false}, Case {"0.5", true}, Case {"-2", false}, Case {"1", true}}) {
        const QString error = RunAll({{IF, QString::fromLatin1(c.condition)}, {ASSIGN, "X 1"}, {ASSIGN, "Y 2"}, {0, ""}});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(Has("X"), c.runs) << c.condition;
        EXPECT_TRUE(Has("Y")) << c.condition;
    }
}

TEST_F(OperatorsTest, ConditionWithBracketsAndElse)
{
    // With condition 0 the whole bracketed group is passed over and the row after "else" runs.
    // "Else" governs a single row when no bracket follows it, so D is made on both paths and C
    // only on this one.
    const Rows rows = {{IF, "0"}, {OPEN, ""}, {ASSIGN, "A 1"}, {ASSIGN, "B 1"}, {CLOSE, ""},
                       {ELSE, ""}, {ASSIGN, "C 1"}, {ASSIGN, "D 1"}, {0, ""}};
    ASSERT_TRUE(RunAll(rows).isEmpty());
    EXPECT_FALSE(Has("A") || Has("B"));
    EXPECT_TRUE(Has("C") && Has("D"));

    Rows taken = rows;
    taken[0].second = QStringLiteral("1");
    ASSERT_TRUE(RunAll(taken).isEmpty());
    EXPECT_TRUE(Has("A") && Has("B") && Has("D"));
    EXPECT_FALSE(Has("C"));

    // A bracket that is never closed.
    const QString error = RunAll({{IF, "0"}, {OPEN, ""}, {ASSIGN, "A 1"}, {0, ""}});
    EXPECT_TRUE(error.startsWith(kv::LoadStr(5013))) << error.toStdString();
}

TEST_F(OperatorsTest, StepBackOverAJumpLandsOnTheJumpRow)
{
    Fill(m_alg, {{IF, "0"}, {ASSIGN, "A 1"}, {ASSIGN, "B 1"}, {0, ""}});
    ASSERT_EQ(m_interp.StepForward(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
}

TEST_F(OperatorsTest, JumpGoesToTheFirstEqualLabel)
{
    // B stands between the two labels "К", so it shows which one was chosen: a jump to the second
    // would leave B out. A must be absent too, as the jump passes over it.
    const QString error = RunAll({{GOTO, "К"}, {ASSIGN, "A 1"}, {LABEL, "К"}, {ASSIGN, "B 1"}, {LABEL, "К"},
                                  {ASSIGN, "C 1"}, {0, ""}});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(Has("A"));
    EXPECT_TRUE(Has("B") && Has("C"));
    EXPECT_TRUE(RunAll({{GOTO, "Нет"}, {0, ""}}).startsWith(kv::LoadStr(5012)));
}

TEST_F(OperatorsTest, StopEndsTheRunOnItsRow)
{
    EXPECT_EQ(RunAll({{ASSIGN, "A 1"}, {STOP, ""}, {ASSIGN, "B 1"}, {0, ""}}), QStringLiteral("Стоп на строке 2"));
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_FALSE(Has("B"));
    // The optional text follows on a second line. Its quotes are removed, but the two spaces
    // between the words must be kept.
    EXPECT_EQ(RunAll({{STOP, "\"Нет  мерок\""}, {0, ""}}), QStringLiteral("Стоп на строке 1\nНет  мерок"));
}

// ---------------------------------------------------------------- modules

TEST_F(OperatorsTest, ModuleParametersBindByPositionAndByName)
{
    // Actuals are put into the operand text before it is evaluated, so "W A+AB" becomes 10+1020.
    // The second case gives the actuals in reverse order and names the formal in square brackets,
    // which has to bind to the same values as the first.
    m_modules[QStringLiteral("М")] = {{PARAMETERS, "A B"}, {ASSIGN, "X A"}, {ASSIGN, "Y B"}, {ASSIGN, "W A+AB"}, {RETURN, ""}};
    struct Case { const char* actuals; double x; double y; };
    for (const Case c : {Case {"10 20", 10, 20}, Case {"20[B] 10[A]", 10, 20}}) {
        const QString error = RunAll({{MODULE, QStringLiteral("М ") + QString::fromLatin1(c.actuals)}, {ASSIGN, "Z 1"}, {0, ""}});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(Value("X"), c.x) << c.actuals;
        EXPECT_EQ(Value("Y"), c.y) << c.actuals;
        EXPECT_TRUE(Has("Z"));
        EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    }
    // Formals are replaced inside longer words too: "AB" became "1020".
    EXPECT_EQ(Value("W"), 1030.0);
}

TEST_F(OperatorsTest, ModuleWithTooFewActualsFails)
{
    m_modules[QStringLiteral("М")] = {{PARAMETERS, "A B"}, {ASSIGN, "X A"}, {RETURN, ""}};
    // B gets no actual, so the call fails before any module row has an effect: X is not made and
    // the document's own algorithm stays current.
    const QString error = RunAll({{MODULE, "М 10"}, {0, ""}});
    EXPECT_TRUE(error.startsWith(kv::LoadStr(5011))) << error.toStdString();
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    EXPECT_FALSE(Has("X"));

    // With a replacement text in the settings the missing formal takes it.
    CICParamsCommon* previous = SetAppParams(nullptr);
    {
        // The settings object lives only in this block while the global pointer refers to it. The
        // pointer is therefore cleared before the brace and the former settings are restored after
        // it. The checks between are EXPECT and not ASSERT, since an early return would leave the
        // pointer dangling.
        CICParamsVuredaruzaz params;
        params.m_strMissingModuleParamText = QStringLiteral("0");
        SetAppParams(&params);
        // B takes the replacement text "0", so "A+B" becomes 10+0 and X is 10.
        m_modules[QStringLiteral("М")] = {{PARAMETERS, "A B"}, {ASSIGN, "X A+B"}, {RETURN, ""}};
        const QString filled = RunAll({{MODULE, "М 10"}, {0, ""}});
        EXPECT_TRUE(filled.isEmpty()) << filled.toStdString();
        EXPECT_EQ(Value("X"), 10.0);
        SetAppParams(nullptr);
    }
    SetAppParams(previous);
}

TEST_F(OperatorsTest, ModuleWithoutReturnIsRefused)
{
    m_modules[QStringLiteral("М")] = {{ASSIGN, "X 1"}};
    const QString error = RunAll({{MODULE, "М"}, {0, ""}});
    // The comparison is exact: this text comes without the row and operator lines that follow
    // other errors, which is why those are tested with startsWith.
    EXPECT_EQ(error, kv::FormatStr(5034, QStringLiteral("М")));
    EXPECT_TRUE(RunAll({{MODULE, "Нет"}, {0, ""}}).startsWith(kv::LoadStr(5010)));
}

TEST_F(OperatorsTest, ModulesCallingThemselvesStopAtAFixedDepth)
{
    // The two modules alternate by depth: "А" is at depth 1, "Б" at depth 2 and so on. The name in
    // the expected text thus depends on whether the limit is odd or even, and changing
    // kMaxModuleDepth by one may change it.
    m_modules[QStringLiteral("А")] = {{MODULE, "Б"}, {RETURN, ""}};
    m_modules[QStringLiteral("Б")] = {{MODULE, "А"}, {RETURN, ""}};
    const QString error = RunAll({{MODULE, "А"}, {ASSIGN, "X 1"}, {0, ""}});
    // The user reads the string table's text, not a developer's one.
    EXPECT_EQ(error, kv::FormatStr(61840, kv::ops::kMaxModuleDepth, QStringLiteral("А"))) << error.toStdString();
    // The failed run leaves the nesting as it was at the error. It is the next run that must
    // unwind it, as checked below.
    EXPECT_EQ(m_interp.GetModuleDepth(), kv::ops::kMaxModuleDepth);
    EXPECT_FALSE(Has("X"));
    // The next run starts from the document's own algorithm again.
    EXPECT_TRUE(RunAll({{ASSIGN, "Y 1"}, {0, ""}}).isEmpty());
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
}

TEST_F(OperatorsTest, StepOverAModuleRunsTheWholeCall)
{
    m_modules[QStringLiteral("М")] = {{ASSIGN, "X 1"}, {ASSIGN, "Y 2"}, {RETURN, ""}};
    Fill(m_alg, {{MODULE, "М"}, {ASSIGN, "Z 3"}, {0, ""}});
    // One step covers the call with all rows of the module. Afterwards the interpreter must be
    // back on m_alg itself, which is why the pointer is compared and not just the depth.
    EXPECT_EQ(m_run.StepOver(), 1);
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    EXPECT_EQ(m_interp.GetAlgorithm(), &m_alg);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_TRUE(Has("X") && Has("Y"));
    EXPECT_FALSE(Has("Z"));
}

// ---------------------------------------------------------------- blocks

TEST_F(OperatorsTest, BlocksTakeTheirParametersAndReturn)
{
    // The jump to "Конец" keeps the run from falling into the block, so its rows run through the
    // two calls only. PRM[P] is 7 and then 8, which makes S 0+7+8 = 15.
    const Rows rows = {{CALL_BLOCK, "Б 7"}, {CALL_BLOCK, "Б 8"}, {GOTO, "Конец"},
                       {BLOCK, "Б P"}, {VARIABLE, "S S+PRM[P]"}, {RETURN_FROM_BLOCK, "Б"},
                       {LABEL, "Конец"}, {0, ""}};
    Fill(m_alg, rows);
    m_draft.AddVariable(QStringLiteral("S"), 0.0, QString());
    m_run.RunAll();
    EXPECT_EQ(Value("S"), 15.0);
    // The count is of calls made so far, finished ones included, while the current call is null
    // again after each return.
    EXPECT_EQ(m_interp.GetCallBlockCount(), 2);
    EXPECT_EQ(m_interp.GetCurrentCallBlock(), nullptr);
    // Reached without a call, the return does nothing.
    EXPECT_TRUE(RunAll({{RETURN_FROM_BLOCK, "Б"}, {ASSIGN, "A 1"}, {0, ""}}).isEmpty());
    EXPECT_TRUE(Has("A"));
    EXPECT_TRUE(RunAll({{CALL_BLOCK, "Нет"}, {0, ""}}).startsWith(kv::LoadStr(5012)));
}

TEST_F(OperatorsTest, SteppingBackOverBlockCallsLeavesNoBlockCurrent)
{
    const Rows rows = {{ASSIGN, "S 0"}, {CALL_BLOCK, "Б 2"}, {CALL_BLOCK, "Б 3"}, {GOTO, "Конец"},
                       {BLOCK, "Б P"}, {VARIABLE, "S S+PRM[P]"}, {RETURN_FROM_BLOCK, "Б"},
                       {LABEL, "Конец"}, {0, ""}};
    Fill(m_alg, rows);
    m_run.RunAll();
    ASSERT_EQ(Value("S"), 5.0);
    // The guard ends the loop when a step back reports success but makes no progress; the line
    // check after it then fails instead of the test hanging.
    for (int guard = 0; m_alg.GetCurrentLine() > 0 && guard < 100; ++guard)
        ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
    EXPECT_EQ(m_interp.GetCurrentCallBlock(), nullptr);
    // Outside a block call a parameter stays as it is written.
    QString text = QStringLiteral("PRM[P]");
    m_interp.ExpandOperandMacros(text);
    EXPECT_EQ(text, QStringLiteral("PRM[P]"));
    // Stepping forward again makes the same calls as the first run.
    for (int guard = 0; m_alg.GetCurrentLine() < m_alg.GetNumRecords() - 1 && guard < 100; ++guard)
        ASSERT_EQ(m_interp.StepForward(), 1);
    // S is 5 and not 10, and the count is 2 and not 4: the way back restored both the variable and
    // the record of calls, so the second pass started from nothing.
    EXPECT_EQ(Value("S"), 5.0);
    EXPECT_EQ(m_interp.GetCallBlockCount(), 2);
    EXPECT_EQ(m_interp.GetCurrentCallBlock(), nullptr);

    // Stepping back onto the block's first row undoes the call that
    // entered it: the caller's state comes back.
    Fill(m_alg, {{ASSIGN, "A 1"}, {CALL_BLOCK, "Б 4"}, {GOTO, "Конец"}, {BLOCK, "Б P"}, {ASSIGN, "X PRM[P]"},
                 {RETURN_FROM_BLOCK, "Б"}, {LABEL, "Конец"}, {0, ""}});
    m_run.RunToLine(1);
    ASSERT_EQ(m_interp.StepForward(), 1);   // the call
    ASSERT_NE(m_interp.GetCurrentCallBlock(), nullptr);
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_EQ(m_interp.GetCallBlockCount(), 0);
    EXPECT_EQ(m_interp.GetCurrentCallBlock(), nullptr);
}

// F9 steps over a block call in one step; the plain backward step
// (Shift+F9) enters the block at its return row and takes its rows back one
// by one.
TEST_F(OperatorsTest, BackwardStepEntersABlockAtItsReturn)
{
    // The empty row 2 ends a run although more rows follow, so the block below it is entered by
    // its call only and needs no jump around it.
    const Rows rows = {{SHEET, "S 100 100"}, {CALL_BLOCK, "B 10"}, {0, ""}, {BLOCK, "B X"},
                       {POINT, "A - 1 1"},    {RETURN_FROM_BLOCK, "B"}, {0, ""}};
    Fill(m_alg, rows);
    m_run.RunAll();
    ASSERT_EQ(m_alg.GetCurrentLine(), 2);
    ASSERT_TRUE(Has("A"));
    ASSERT_EQ(m_run.StepBackOver(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_FALSE(Has("A"));

    m_run.RunAll();
    ASSERT_EQ(m_alg.GetCurrentLine(), 2);
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 5);
    EXPECT_TRUE(Has("A"));
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 4);
    EXPECT_FALSE(Has("A"));
    // Past the block's first row the call itself is taken back.
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_EQ(m_interp.GetCallBlockCount(), 0);
    EXPECT_TRUE(Has("S"));
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 0);
    EXPECT_FALSE(Has("S"));
    m_run.RunAll();
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_TRUE(Has("A"));

    // The return row below the current line renamed: the backward step
    // cannot find the block's end and leaves everything as it was.
    m_alg.GotoRecord(5);
    m_alg.Edit();
    m_alg.SetOperand(QStringLiteral("C"));
    m_alg.Post();
    try {
        m_interp.StepBack();
        ADD_FAILURE() << "no error";
    } catch (const CICException& e) {
        EXPECT_TRUE(e.GetErrorMessage().contains(kv::FormatStr(17003, QStringLiteral("B"))))
            << e.GetErrorMessage().toStdString();
    }
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_TRUE(Has("A"));
}

// The same for a module call: the backward step enters the module at its
// "Возврат" row and leaves it through its "Параметры" row.
TEST_F(OperatorsTest, BackwardStepEntersAModuleAtItsReturn)
{
    m_modules[QStringLiteral("М")] = {{PARAMETERS, ""}, {ASSIGN, "X 1"}, {RETURN, ""}};
    Fill(m_alg, {{ASSIGN, "Y 1"}, {MODULE, "М"}, {ASSIGN, "Z 3"}, {0, ""}});
    m_run.RunAll();
    ASSERT_TRUE(Has("X") && Has("Z"));
    ASSERT_EQ(m_interp.StepBack(), 1);
    ASSERT_EQ(m_interp.StepBack(), 1);
    ASSERT_EQ(m_interp.GetModuleDepth(), 1);
    EXPECT_EQ(m_interp.GetAlgorithm()->GetCurrentLine(), 2);
    EXPECT_TRUE(Has("X"));
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_FALSE(Has("X"));
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_TRUE(Has("Y"));
    ASSERT_EQ(m_run.StepOver(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_TRUE(Has("X"));
}

// Entered from below, the module's rows read the call's actuals as on the
// way in: stepping forward again inside it builds the same objects.
TEST_F(OperatorsTest, ModuleEnteredBackwardsKeepsItsParameters)
{
    m_modules[QStringLiteral("М")] = {{PARAMETERS, "A"}, {ASSIGN, "X A"}, {RETURN, ""}};
    Fill(m_alg, {{MODULE, "М 5"}, {ASSIGN, "Z 3"}, {0, ""}});
    m_run.RunAll();
    ASSERT_EQ(Value("X"), 5.0);
    ASSERT_EQ(m_interp.StepBack(), 1);
    ASSERT_EQ(m_interp.StepBack(), 1);
    ASSERT_EQ(m_interp.GetModuleDepth(), 1);
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_FALSE(Has("X"));
    // Two rounds are made because the actual 5 must outlast a backward step inside the module as
    // well as the entry from below.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(m_interp.StepForward(), 1) << round;
        EXPECT_EQ(Value("X"), 5.0) << round;
        ASSERT_EQ(m_interp.StepBack(), 1) << round;
    }
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    m_run.RunAll();
    EXPECT_EQ(Value("X"), 5.0);
    EXPECT_TRUE(Has("Z"));
}

// ---------------------------------------------------------------- sheets and variables

TEST_F(OperatorsTest, SheetSizeMustBeAboveZeroAfterTruncation)
{
    // Sizes are cut to whole numbers before the check: 0.9 becomes 0 and is refused, though the
    // message quotes the operand as written. 1.0 and 20.7 pass as 1 and 20.
    const QString error = RunAll({{SHEET, "Л 0.9 100"}, {0, ""}});
    EXPECT_TRUE(error.startsWith(kv::FormatStr(5002, QStringLiteral("0.9")))) << error.toStdString();
    EXPECT_TRUE(RunAll({{SHEET, "Л 100 0"}, {0, ""}}).startsWith(kv::FormatStr(5002, QStringLiteral("0"))));
    ASSERT_TRUE(RunAll({{SHEET, "Л 1.0 20.7"}, {0, ""}}).isEmpty());
    const CICSheet* sheet = m_draft.GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRect(), (CICSheetRect {0, 0, 1, 20}));
    EXPECT_EQ(sheet->GetComment(), QString());

    ASSERT_TRUE(RunAll({{SHEET, "Л 100 200 лекала 10 20"}, {0, ""}}).isEmpty());
    // The rectangle holds the origin first and then width and height, while in the row the sizes
    // come first and the origin follows the comment.
    EXPECT_EQ(m_draft.GetCurrentSheet()->GetRect(), (CICSheetRect {10, 20, 100, 200}));
    EXPECT_EQ(m_draft.GetCurrentSheet()->GetComment(), QStringLiteral("лекала"));
}

TEST_F(OperatorsTest, UndoingASheetRestoresThePreviousOne)
{
    Fill(m_alg, {{SHEET, "Л1 100 100"}, {SHEET, "Л2 200 200"}, {GO_TO_SHEET, "Л1"}, {0, ""}});
    // Rows 0 and 1 run here, which leaves the newer sheet current. Taking back the row that
    // switches sheets must restore "Л2"; taking back the creation of "Л2" must make "Л1" current
    // again and not leave a pointer to a removed sheet.
    m_run.GoToLine(2, 0, 0);
    ASSERT_EQ(m_draft.GetSheetCount(), 2);
    EXPECT_EQ(m_draft.GetCurrentSheet(), m_draft.FindSheetByName(QStringLiteral("Л2")));
    ASSERT_EQ(m_interp.StepForward(), 1);
    EXPECT_EQ(m_draft.GetCurrentSheet(), m_draft.FindSheetByName(QStringLiteral("Л1")));
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_draft.GetCurrentSheet(), m_draft.FindSheetByName(QStringLiteral("Л2")));
    ASSERT_EQ(m_interp.StepBack(), 1);
    EXPECT_EQ(m_draft.GetSheetCount(), 1);
    EXPECT_FALSE(Has("Л2"));
    EXPECT_EQ(m_draft.GetCurrentSheet(), m_draft.FindSheetByName(QStringLiteral("Л1")));

    // A preview adds nothing.
    CICPreviewList preview;
    m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(SHEET), QStringLiteral("Л3 10 10"), 1);
    auto* def = dynamic_cast<CICOperatorDefinitionEx*>(m_interp.FindOperatorDefinition(SHEET));
    // The build function receives no operand text, so the line is handed to the interpreter first.
    // With a preview list given, neither the list nor the draft may gain the sheet.
    def->m_build(m_interp, &preview);
    EXPECT_TRUE(preview.empty());
    EXPECT_FALSE(Has("Л3"));
}

TEST_F(OperatorsTest, VariablesAreCreatedAndChanged)
{
    // VARIABLE changes X when it exists and creates Y when it does not. A change replaces value
    // and formula text, giving 5*2 = 10 from "X*2", but replaces the comment only if the row has
    // one. Each row writes one output line, changes included.
    ASSERT_TRUE(RunAll({{ASSIGN, "X 2+3 пояснение"}, {VARIABLE, "X X*2"}, {VARIABLE, "Y 7"}, {CHANGE, "Y 8 новое"}, {0, ""}}).isEmpty());
    auto* x = dynamic_cast<CICDraftVariable*>(m_draft.FindObject("X"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetValue(), 10.0);
    EXPECT_EQ(x->GetFormulaText(), QStringLiteral("X*2"));
    EXPECT_EQ(x->GetComment(), QStringLiteral("пояснение"));   // kept without a comment operand
    auto* y = dynamic_cast<CICDraftVariable*>(m_draft.FindObject("Y"));
    EXPECT_EQ(y->GetValue(), 8.0);
    EXPECT_EQ(y->GetComment(), QStringLiteral("новое"));
    EXPECT_EQ(m_output, (QStringList {"X = 5.000000", "X = 10.000000", "Y = 7.000000", "Y = 8.000000"}));

    // Changes are undone with their row.
    Fill(m_alg, {{ASSIGN, "X 1"}, {CHANGE, "X 2"}, {0, ""}});
    m_run.RunToLine(2);
    EXPECT_EQ(Value("X"), 2.0);
    m_interp.StepBack();
    EXPECT_EQ(Value("X"), 1.0);

    // CHANGE needs an existing variable, and a name held by a sheet is refused with the same text.
    // ASSIGN only creates, so its second use of a name fails as a duplicate.
    EXPECT_TRUE(RunAll({{CHANGE, "Нет 1"}, {0, ""}}).startsWith(kv::FormatStr(16834, QStringLiteral("Нет"))));
    EXPECT_TRUE(RunAll({{SHEET, "Л 10 10"}, {VARIABLE, "Л 1"}, {0, ""}}).startsWith(kv::FormatStr(16834, QStringLiteral("Л"))));
    EXPECT_TRUE(RunAll({{ASSIGN, "X 1"}, {ASSIGN, "X 2"}, {0, ""}}).startsWith(kv::LoadStr(5008)));
}

TEST_F(OperatorsTest, VariableNamesOfFormulasAreRefused)
{
    // A one-record table is enough: the name in FormulaDef is what a variable may not take,
    // whether ASSIGN or VARIABLE creates it.
    CICDataSet formulas;
    for (const char* name : {"FormulaN", "FormulaDef"}) {
        auto* field = new CICFieldChar(QString::fromLatin1(name));
        field->SetSize(2 * 41);
        formulas.AddField(field);
    }
    formulas.AddField(new CICFieldDouble(QStringLiteral("FormulaValue")));
    formulas.CreateData(1);
    formulas.SetStateFlat();
    formulas.GotoRecord(0);
    formulas.GetFieldByName(QStringLiteral("FormulaDef"))->SetAsString(QStringLiteral("Ди"));
    formulas.SetStateBrowse();
    // The interpreter keeps a pointer to this local table, so it is cleared at the end; EXPECT is
    // used in between so that the line is always reached.
    m_interp.SetFormulas(&formulas);
    const QString error = RunAll({{ASSIGN, "Ди 1"}, {0, ""}});
    EXPECT_TRUE(error.startsWith(kv::LoadStr(5039))) << error.toStdString();
    EXPECT_TRUE(RunAll({{VARIABLE, "Ди 1"}, {0, ""}}).startsWith(kv::LoadStr(5039)));
    m_interp.SetFormulas(nullptr);
}

TEST_F(OperatorsTest, MessageAnsweredNoStopsTheRun)
{
    // Answers are used in order. The first lets the run go on and A is made; "No" to the second
    // ends it like a stop on that row, so B is not.
    kv::CurrentRecordingService()->answers = {kv::AnsYes, kv::AnsNo};
    const QString error = RunAll({{MESSAGE, "\"Проверьте  мерки\""}, {ASSIGN, "A 1"}, {MESSAGE, "Дальше?"}, {ASSIGN, "B 1"}, {0, ""}});
    EXPECT_EQ(error, QStringLiteral("Стоп на строке 3"));
    EXPECT_TRUE(Has("A"));
    EXPECT_FALSE(Has("B"));
    const auto& shown = kv::CurrentRecordingService()->shown;
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Проверьте  мерки\nПродолжить выполнение алгоритма?"));
}

// Real values in a quoted message are the text pass's: the integer pass of
// the operand leaves them alone.
TEST_F(OperatorsTest, MessageShowsRealValuesOfItsText)
{
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    // Inside quotes the digit after VAR is the number of decimals, so 1.5 shows as 1.50 and, with
    // none, as 2. Outside quotes the 2 belongs to the expression, and "2+3" gives 5.
    const QString error = RunAll({{ASSIGN, "X 1.5"}, {MESSAGE, "\"a=%VAR2X% b=%VAR0X%\""}, {ASSIGN, "Y %VAR2+3%"},
                                  {0, ""}});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const auto& shown = kv::CurrentRecordingService()->shown;
    ASSERT_EQ(shown.size(), 1);   // no error boxes
    EXPECT_EQ(shown[0].text, QStringLiteral("a=1.50 b=2\nПродолжить выполнение алгоритма?"));
    // Outside quotes the integer pass still works.
    EXPECT_EQ(Value("Y"), 5.0);
}

TEST_F(OperatorsTest, NameTemplateSetsAndClearsThePrefixes)
{
    // The first word is the prefix for points, the second the one for lines, and "-" empties a
    // prefix.
    ASSERT_TRUE(RunAll({{TEMPLATE, "т л"}, {0, ""}}).isEmpty());
    // Running to the end executes nothing of the last row; run it.
    Fill(m_alg, {{TEMPLATE, "т л"}, {TEMPLATE, "- -"}, {0, ""}});
    m_run.RunToLine(1);
    EXPECT_EQ(m_draft.GetPointNamePrefix(), QStringLiteral("т"));
    EXPECT_EQ(m_draft.GetLineNamePrefix(), QStringLiteral("л"));
    m_interp.StepForward();
    EXPECT_EQ(m_draft.GetPointNamePrefix(), QString());
    EXPECT_EQ(m_draft.GetLineNamePrefix(), QString());
}

} // namespace

namespace {

// A long run of simple rows reaches its end with every row executed.
TEST_F(OperatorsTest, ThousandRowsRunToTheEnd)
{
    Rows rows = {{SHEET, "Л 1000 1000"}};
    // The loop makes 998 rows in groups of four: create, add one, test, derive. In the first group
    // П0 is 1 and then 2, so the condition is 2-3 = -1 and Q3 is skipped; in later groups it is
    // positive.
    for (int i = 0; rows.size() < 999; ++i) {
        switch (i % 4) {
        case 0: rows.push_back({ASSIGN, QStringLiteral("П%1 %1*2+1").arg(i)}); break;
        case 1: rows.push_back({VARIABLE, QStringLiteral("П%1 П%1+1").arg(i - 1)}); break;
        case 2: rows.push_back({IF, QStringLiteral("П%1-3").arg(i - 2)}); break;
        default: rows.push_back({ASSIGN, QStringLiteral("Q%1 (П%2+3)/2").arg(i).arg(i - 3)}); break;
        }
    }
    rows.push_back({0, QString()});
    const QString error = RunAll(rows);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(m_alg.GetCurrentLine(), 999);
    EXPECT_EQ(Value("П996"), 1994.0);
    EXPECT_EQ(Value("Q995"), (1986.0 + 3) / 2);
}

} // namespace

namespace {

// Stepping over a module call runs it whole, and stepping back over it
// takes back all of its rows.
TEST_F(OperatorsTest, StepBackOverAModuleTakesItsRowsBack)
{
    m_modules[QStringLiteral("М")] = {{PARAMETERS, ""}, {ASSIGN, "X 1"}, {RETURN, ""}};
    Fill(m_alg, {{ASSIGN, "A 1"}, {MODULE, "М"}, {ASSIGN, "Z 3"}, {0, ""}});
    ASSERT_EQ(m_run.StepOver(), 1);
    ASSERT_EQ(m_run.StepOver(), 1);
    EXPECT_TRUE(Has("X"));
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    ASSERT_EQ(m_run.StepBackOver(), 1);
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    EXPECT_EQ(m_interp.GetAlgorithm(), &m_alg);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_FALSE(Has("X"));
    EXPECT_TRUE(Has("A"));
}

// Stepping over a block call runs the block and stops on the row after the
// call.
TEST_F(OperatorsTest, StepOverABlockCallRunsTheBlock)
{
    Fill(m_alg, {{ASSIGN, "S 0"}, {CALL_BLOCK, "Б 5"}, {ASSIGN, "Z 1"}, {GOTO, "Конец"}, {BLOCK, "Б P"},
                 {VARIABLE, "S S+PRM[P]"}, {RETURN_FROM_BLOCK, "Б"}, {LABEL, "Конец"}, {0, ""}});
    ASSERT_EQ(m_run.StepOver(), 1);
    ASSERT_EQ(m_run.StepOver(), 1);
    EXPECT_EQ(m_alg.GetCurrentLine(), 2);
    EXPECT_EQ(Value("S"), 5.0);
    EXPECT_FALSE(Has("Z"));
}

} // namespace

namespace {

// A run that fails inside a module protected by a password not given in
// this session does not stop there: it steps back out of the module.
TEST_F(OperatorsTest, RunNeverStopsInsideAProtectedModule)
{
    // Accepted passwords are kept outside the fixture, so the session is cleared before the test,
    // and again after it for the tests that follow.
    kv::ResetModulePasswordSession();
    m_modules[QStringLiteral("Тайный")] = {{PARAMETERS, ""}, {ASSIGN, "X 1"}, {STOP, ""}, {RETURN, ""}};
    const QString error = RunAll({{ASSIGN, "A 1"}, {MODULE, "Тайный"}, {ASSIGN, "Z 1"}, {0, ""}});
    EXPECT_EQ(error, QStringLiteral("Стоп на строке 3"));
    EXPECT_EQ(m_interp.GetModuleDepth(), 0);
    EXPECT_EQ(m_interp.GetAlgorithm(), &m_alg);
    EXPECT_EQ(m_alg.GetCurrentLine(), 1);
    EXPECT_FALSE(Has("X"));
    EXPECT_TRUE(Has("A"));

    // Once its password was accepted the run may stop inside it.
    kv::SetLastAcceptedPassword(QStringLiteral("секрет"));
    // The same stop happens again and its text is not needed; what counts is that depth 1 and X
    // are now left in place.
    RunAll({{ASSIGN, "A 1"}, {MODULE, "Тайный"}, {ASSIGN, "Z 1"}, {0, ""}});
    EXPECT_EQ(m_interp.GetModuleDepth(), 1);
    EXPECT_TRUE(Has("X"));
    kv::ResetModulePasswordSession();
}

} // namespace

namespace {

// The declarative rows change nothing when a run passes them.
TEST_F(OperatorsTest, DeclarativeRowsChangeNothing)
{
    // A pause does not halt this kind of run, as Z after it shows. Passing a block's heading
    // without a call opens no call either, and Z is the one object added to the standard
    // variables.
    const QString error = RunAll({{PAUSE, ""}, {PARAMETERS, "A B"}, {LABEL, "М"}, {OPEN, ""}, {CLOSE, ""},
                                  {1104, "\"первый параметр\" второй"}, {BLOCK, "Б A B"}, {ASSIGN, "Z 1"}, {0, ""}});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(m_draft.GetNumRecords(), int(CICDraft::STANDARD_VARIABLE_COUNT) + 1);
    EXPECT_TRUE(Has("Z"));
    EXPECT_EQ(m_interp.GetCallBlockCount(), 0);
}

} // namespace
