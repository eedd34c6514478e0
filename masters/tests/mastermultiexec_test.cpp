// The multiple-execution masters and the piece-point master: the piece
// comes from the first point, a point on another piece hands over to a new
// master, and the piece's name goes where each operator wants it.

#include "blocktestkit.h"

#include "draft/detalcontour.h"
#include "masters/masterexception.h"
#include "masters/masterfactory.h"
#include "masters/mastermultiexec.h"
#include "platform/strings.h"

#include <memory>

namespace {

using kvtest::BlockFixture;

class MultiExecTest : public BlockFixture
{
protected:
    void SetUp() override
    {
        BlockFixture::SetUp();
        kv::test::Rows rows = RectangleRows();
        for (const char* row : {"A1 - 200 300", "A2 - 0 150", "B1 - 1200 300", "B2 - 1200 320", "F1 - 100 100",
                                "F2 - 150 100", "G1 - 1100 100", "s0 - 1000 0", "s1 - 1000 300", "s2 - 1400 300",
                                "s3 - 1400 0"})
            rows.push_back({POINT, QString::fromUtf8(row)});
        for (const char* row : {"t0 s0 s1", "t1 s1 s2", "t2 s2 s3", "t3 s3 s0"})
            rows.push_back({SEGMENT, QString::fromUtf8(row)});
        rows.push_back({PIECE, "Спинка s0 t0 s1 t1 s2 t2 s3 t3"});
        Load(rows);
    }
    CICMasterOperatorMultiExec* Start(int id)
    {
        interp.StartOperatorMaster(id);
        return Active<CICMasterOperatorMultiExec>();
    }
    // A pick on the draft view.
    void Pick(const QString& name) { interp.PassTextToMaster(name); }
    // The row written last before the current line.
    QString Written() const { return Row(alg.GetCurrentLine() - 1); }
    void ExpectNoErrors() { EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString(); }
    CICDetalDraft* Piece(const QString& name) { return dynamic_cast<CICDetalDraft*>(draft.FindObject(name)); }
};

// The notch masters made and still alive: a hand-over makes a new master
// and lets the old one go, whatever addresses the two get.
struct MasterCount
{
    int made = 0;
    int alive = 0;
};

class CountedCleaves : public CICMasterOperatorMultiExecAddCleaves
{
public:
    CountedCleaves(CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, MasterCount& count)
        : CICMasterOperatorMultiExecAddCleaves(in, doc, host), m_count(count)
    {
        ++m_count.made;
        ++m_count.alive;
    }
    ~CountedCleaves() override { --m_count.alive; }

private:
    MasterCount& m_count;
};

TEST_F(MultiExecTest, NotchesHandOverToTheNextPiece)
{
    MasterCount count;
    blockFactory.Register(QStringLiteral("CICMasterOperatorMultiExecAddCleaves"),
                          [&count](CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host,
                                   const CICMasterArgs&) -> std::unique_ptr<CICMaster> {
                              return std::make_unique<CountedCleaves>(in, doc, host, count);
                          });
    CICMasterOperatorMultiExec* m = Start(1038);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsKindOf(QStringLiteral("CICMasterOperatorMultiExecAddCleaves")));
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите надсечку:"));
    Pick(QStringLiteral("A1"));
    EXPECT_EQ(m->GetPiece(), QStringLiteral("Перед"));
    // Picked twice: refused.
    EXPECT_EQ(Refusal(QStringLiteral("A1")), kv::FormatStr(5233, QStringLiteral("A1"), QStringLiteral("Перед")));
    EXPECT_TRUE(Refusal(QStringLiteral("F1")).contains(QStringLiteral("не лежит на границе ни одной из деталей")));
    Pick(QStringLiteral("A2"));
    EXPECT_EQ(m->GetInputCount(), 2);
    const int rows = alg.GetNumRecords();
    Pick(QStringLiteral("B1"));
    // The row of the first piece is written and run; a new master goes on.
    EXPECT_EQ(alg.GetNumRecords(), rows + 1);
    EXPECT_EQ(Written(), QStringLiteral("1038 Перед A1 A2"));
    ExpectNoErrors();
    EXPECT_EQ(Piece(QStringLiteral("Перед"))->GetDetal().GetBorder()->GetNotchPointCount(), 2);
    auto* next = Active<CICMasterOperatorMultiExec>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(count.made, 2);
    EXPECT_EQ(count.alive, 1);
    EXPECT_EQ(next->GetPiece(), QStringLiteral("Спинка"));
    EXPECT_EQ(next->GetInputs(), QStringList {QStringLiteral("B1")});
    EXPECT_NE(next->GetCyclic(), 0);
    // A notch the piece has already.
    interp.CancelMaster();
    Start(1038);
    EXPECT_EQ(Refusal(QStringLiteral("A1")), kv::FormatStr(5233, QStringLiteral("A1"), QStringLiteral("Перед")));
    // Step back after the only point forgets the piece.
    Pick(QStringLiteral("B1"));
    Active()->StepBack();
    EXPECT_EQ(Active<CICMasterOperatorMultiExec>()->GetPiece(), QString());
    EXPECT_EQ(blockHost.typed, QStringLiteral("B1"));
}

TEST_F(MultiExecTest, ShiftMakesASlantNotch)
{
    CICMasterOperatorMultiExec* m = Start(1038);
    ASSERT_NE(m, nullptr);
    doc.shift = 1;
    Pick(QStringLiteral("B1"));
    doc.shift = 0;
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите конец  первой надсечки:"));
    Pick(QStringLiteral("B2"));
    EXPECT_EQ(m->GetInputs(), QStringList {QStringLiteral("B1(B2)")});
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите надсечку:"));
    // The mark of the point, the slant, the mark of its end, the border.
    EXPECT_GT(m->GetTempObjects().size(), 4u);
    // Stepped back, the slant notch is on the line whole, and Enter takes
    // it again as it is, with no end asked; twice. Its end must be a
    // point.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m->StepBack();
        EXPECT_EQ(m->GetInputCount(), 0);
        EXPECT_EQ(blockHost.typed, QStringLiteral("B1(B2)"));
        interp.PassTextToMaster(blockHost.typed);
        ExpectNoErrors();
        EXPECT_EQ(m->GetInputs(), QStringList {QStringLiteral("B1(B2)")});
        EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите надсечку:"));
    }
    EXPECT_EQ(Refusal(QStringLiteral("B2(нет)")), kv::FormatStr(5005, QStringLiteral("нет")));
    EXPECT_EQ(m->GetInputCount(), 1);
    interp.FinishMaster();
    EXPECT_EQ(Written(), QStringLiteral("1038 Спинка B1(B2)"));
}

TEST_F(MultiExecTest, PinsFixedPointsAndGrainLines)
{
    // A fixed point: written after one pick, and asked again.
    ASSERT_NE(Start(1072), nullptr);
    EXPECT_TRUE(Active()->IsKindOf(QStringLiteral("CICMasterOperatorMultiExecAddDetalInPoints")));
    Pick(QStringLiteral("F1"));
    EXPECT_EQ(Written(), QStringLiteral("1072 Перед F1"));
    ASSERT_NE(Active<CICMasterOperatorMultiExec>(), nullptr);
    EXPECT_EQ(Active()->GetInputCount(), 0);
    interp.CancelMaster();

    // Pins on one piece, then on another.
    ASSERT_NE(Start(1065), nullptr);
    Pick(QStringLiteral("F1"));
    EXPECT_EQ(Refusal(QStringLiteral("F1")), kv::FormatStr(5234, QStringLiteral("F1"), QStringLiteral("Перед")));
    Pick(QStringLiteral("F2"));
    Pick(QStringLiteral("G1"));
    EXPECT_EQ(Written(), QStringLiteral("1065 Перед F1 F2"));
    EXPECT_EQ(Active<CICMasterOperatorMultiExec>()->GetPiece(), QStringLiteral("Спинка"));
    interp.FinishMaster();
    EXPECT_EQ(Written(), QStringLiteral("1065 Спинка G1"));
    ExpectNoErrors();

    // A grain line: written with its second point.
    ASSERT_NE(Start(1037), nullptr);
    EXPECT_EQ(Refusal(QStringLiteral("B2")), kv::FormatStr(16969, QStringLiteral("B2")));
    Pick(QStringLiteral("F1"));
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите конец долевой линии:"));
    Pick(QStringLiteral("F2"));
    EXPECT_EQ(Written(), QStringLiteral("1037 Перед F1 F2"));
    EXPECT_NE(Active<CICMasterOperatorMultiExec>(), nullptr);
    ExpectNoErrors();
}

TEST_F(MultiExecTest, PieceNameGoesBeforeTheTypedValues)
{
    // Style first: the style, then the first point puts the piece first.
    CICMasterOperatorMultiExec* m = Start(1064);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("0"));
    EXPECT_EQ(m->GetInputs(), QStringList {QStringLiteral("0")});
    Pick(QStringLiteral("F1"));
    EXPECT_EQ(m->GetInputs(), (QStringList {QStringLiteral("Перед"), QStringLiteral("0"), QStringLiteral("F1")}));
    const QString pointPrompt = blockHost.prompt;
    // Back over the first point: the style stays alone.
    m->StepBack();
    EXPECT_EQ(m->GetInputs(), QStringList {QStringLiteral("0")});
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите первую точку наметочной линии:"));
    EXPECT_EQ(blockHost.typed, QStringLiteral("F1"));
    EXPECT_NE(blockHost.prompt, pointPrompt);
    interp.CancelMaster();

    // First point group: the piece comes from a border point.
    m = Start(1131);
    ASSERT_NE(m, nullptr);
    Pick(QStringLiteral("p1"));
    EXPECT_EQ(m->GetInputs(), (QStringList {QStringLiteral("Перед"), QStringLiteral("p1")}));
    interp.CancelMaster();

    // The seam: template and type typed, then the points with widths.
    params.m_bSkipExtraTemplates = 0;
    m = Start(1063);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("ш"));
    Enter(QStringLiteral("0"));
    EXPECT_TRUE(Refusal(QStringLiteral("F1")).contains(QStringLiteral("не лежит на границе ни одной из деталей")));
    Pick(QStringLiteral("p0"));
    EXPECT_EQ(m->GetInputs(),
              (QStringList {QStringLiteral("Перед"), QStringLiteral("ш"), QStringLiteral("0"), QStringLiteral("p0")}));
    Enter(QStringLiteral("10"));
    Pick(QStringLiteral("p0"));
    EXPECT_EQ(Written(), QStringLiteral("1063 Перед ш 0 p0 10 p0"));
    ExpectNoErrors();
}

// A piece the master took from a point is no input of the user's: a step
// back over the point leaves the master as a fresh one fed what is left.
TEST_F(MultiExecTest, StepBackOverAPointTakesThePieceItBroughtWithIt)
{
    struct Case
    {
        int id;
        QStringList typed;
    };
    for (const Case& c : {Case {1080, {}}, Case {1136, {QStringLiteral("1"), QStringLiteral("2")}}}) {
        SCOPED_TRACE(c.id);
        CICMasterOperatorMultiExec* m = Start(c.id);
        ASSERT_NE(m, nullptr);
        for (const QString& text : c.typed)
            Enter(text);
        const QString prompt = blockHost.prompt;
        const int pickMode = m->GetPickMode();
        const QStringList given = c.typed + QStringList {QStringLiteral("Перед"), QStringLiteral("p1")};
        Pick(QStringLiteral("p1"));
        EXPECT_EQ(m->GetInputs(), given);
        m->StepBack();
        EXPECT_EQ(m->GetInputs(), c.typed);
        EXPECT_EQ(blockHost.prompt, prompt);
        EXPECT_EQ(m->GetPickMode(), pickMode);
        EXPECT_EQ(blockHost.typed, QStringLiteral("p1"));
        // Given again, it is taken as the first time.
        Pick(QStringLiteral("p1"));
        EXPECT_EQ(m->GetInputs(), given);
        interp.CancelMaster();
    }
    ExpectNoErrors();
}

} // namespace
