// Building a model's trios on helper threads: the model, the messages and
// the document's draft come out as when every trio is built on the window
// thread, whatever the trios' runs do (show messages, ask, fail, carry a
// changed standard variable to the next trio), and a cancel stops the rest.

#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/sampleskirtscene.h"
#include "model/tests/skirtscene.h"

#include "draft/detalmodel.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace kv::test;

QByteArray Bytes(CObject& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    ar.Flush();
    return bytes;
}

QStringList ShownTexts()
{
    QStringList texts;
    for (const auto& e : kv::CurrentRecordingService()->shown)
        texts << e.text;
    return texts;
}

// What a build leaves: every trio's stored bytes, the messages shown, the
// document draft's rows, standard variables and name template.
struct Outcome
{
    QList<QByteArray> trios;
    QStringList messages;
    QStringList draftRows;
    QList<double> standard;
    QByteArray names;
    bool operator==(const Outcome&) const = default;
};

Outcome Take(BuildScene& scene)
{
    Outcome out;
    for (int i = 0; i < scene.model.GetTrioCount(); ++i)
        out.trios << Bytes(*scene.model.GetTrio(i));
    out.messages = ShownTexts();
    for (int row = 0; row < scene.draft.GetNumRecords(); ++row)
        out.draftRows << scene.draft.GetNameAt(row);
    for (int row = 0; row < CICDraft::STANDARD_VARIABLE_COUNT; ++row)
        out.standard << scene.draft.GetStandardValue(row);
    out.names = Bytes(scene.draft.GetNameTemplet());
    return out;
}

class ParallelBuildTest : public ::testing::Test
{
protected:
    void SetUp() override { kv::CurrentRecordingService()->Clear(); }
    void TearDown() override { CICModelBuilder::SetThreadCount(0); }
};

// ---------------------------------------------------------------- the skirt

// A parallel build's outcome against the sequential one: every trio's
// bytes, the messages, the draft rows, the standard variables, the names.
void ExpectSameOutcome(const Outcome& many, const Outcome& one)
{
    ASSERT_EQ(many.trios.size(), one.trios.size());
    for (int i = 0; i < one.trios.size(); ++i)
        EXPECT_EQ(many.trios[i], one.trios[i]) << "trio " << i;
    EXPECT_EQ(many.messages, one.messages);
    EXPECT_EQ(many.draftRows, one.draftRows);
    EXPECT_EQ(many.standard, one.standard);
    EXPECT_EQ(many.names, one.names);
}

// A scene's model built that many times on that many threads.
template <class Scene>
Outcome BuildIn(Scene& scene, int threads, int builds)
{
    EXPECT_TRUE(scene.registered);
    CICModelBuilder::SetThreadCount(threads);
    kv::CurrentRecordingService()->Clear();
    CICInterpreterBuildHost host(scene.interp);
    for (int i = 0; i < builds; ++i) {
        scene.model.GetMainLadderon().GetTrios().clear();
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    }
    return Take(scene);
}

Outcome BuildSkirt(int threads, int builds = 1)
{
    SkirtScene scene(QStringLiteral(KV_TEST_DATA_DIR "/../../../operators/tests/data/skirt.txt"));
    return BuildIn(scene, threads, builds);
}

// The skirt with its hip depth chosen by "2>2", which holds unless the
// document's option "Строгие неравенства" is on.
Outcome BuildStrictSkirt(bool strict, int threads)
{
    SkirtScene scene(QStringLiteral(KV_TEST_DATA_DIR "/../../../operators/tests/data/skirt.txt"));
    scene.document.strict = strict;
    for (int row = 0; row < scene.formulas.GetNumRecords(); ++row)
        if (scene.formulas.GetText(row, CICFormulas::fldDef) == QStringLiteral("Гб")) {
            scene.formulas.GotoRecord(row);
            scene.formulas.Edit();
            scene.formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("?(2>2;200;180)"));
            scene.formulas.Post();
        }
    return BuildIn(scene, threads, 1);
}

// Two builds on one thread and two on many: the sequential outcome, without
// messages, and the parallel one byte for byte the same.
Outcome ExpectParallelIsSequential(const std::function<Outcome(int threads, int builds)>& build, int threads)
{
    const Outcome one = build(1, 2);
    const Outcome many = build(threads, 2);
    EXPECT_TRUE(one.messages.isEmpty()) << one.messages.join(QLatin1Char('|')).toStdString();
    ExpectSameOutcome(many, one);
    return one;
}

TEST_F(ParallelBuildTest, SkirtTriosAreTheSequentialOnesByteForByte)
{
    EXPECT_EQ(ExpectParallelIsSequential(BuildSkirt, 4).trios.size(), 24);
}

// The document's option "Строгие неравенства" holds for the trios built on
// helper threads as for those built here.
TEST_F(ParallelBuildTest, TriosFollowTheDocumentsStrictInequalities)
{
    const Outcome strict = BuildStrictSkirt(true, 1);
    EXPECT_TRUE(strict.messages.isEmpty()) << strict.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(strict.trios, BuildStrictSkirt(false, 1).trios);
    ExpectSameOutcome(BuildStrictSkirt(true, 4), strict);
}

// The shipped sample over the shipped set: its runs change the draft's
// names, so the base trio met in the middle of the build starts from other
// names than the build did.
Outcome BuildSample(int threads, int builds)
{
    SampleSkirtScene scene;
    return BuildIn(scene, threads, builds);
}

TEST_F(ParallelBuildTest, SampleTriosOverTheStandardSetAreTheSequentialOnesByteForByte)
{
    EXPECT_GT(ExpectParallelIsSequential(BuildSample, 8).trios.size(), 100);
}

// ---------------------------------------------------------------- probes

// A point operator (NAME X Y) and a probe operator (X) whose behaviour
// each test gives; the points named "D…" are the pieces. The probe sees a
// value of the size signs that differs for every trio of the 4 × 3 × 2 set.
using ProbeAction = std::function<void(CICInterpretator&, double)>;

ProbeAction& Probe()
{
    static ProbeAction action;
    return action;
}

class PointHost : public DPointPiecesHost
{
public:
    using DPointPiecesHost::DPointPiecesHost;
    std::unique_ptr<CObject> CreatePieceModel(int row) override
    {
        const auto* p = static_cast<const CICGeomPoint*>(GetDraft()->GetObjectAt(row)->GetGeom());
        auto piece = std::make_unique<CICGeomPoint>(*p);
        return piece;
    }
    // A piece at x = -2 has no outline.
    int GetBorderLineCount(const CObject* piece) const override
    {
        return static_cast<const CICGeomPoint*>(piece)->x == -2 ? 0 : 1;
    }
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        return SameKind<PointHost>(interpreter);
    }
};

// Cancels at the given count of progress calls.
class CancellingHost : public PointHost
{
public:
    using PointHost::PointHost;
    bool StepProgress() override { return ++m_calls >= m_cancelAt; }
    bool PumpProgress() override { return ++m_calls >= m_cancelAt; }
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        return std::make_unique<PointHost>(interpreter);
    }
    int m_calls = 0;
    int m_cancelAt = 5;
};

struct ProbeScene : BuildScene
{
    enum { OP_POINT = 1001, OP_PROBE = 1002 };
    ProbeScene()
    {
        FillGradedSet(model.GetMainLadderon());
        catalogue.Build();
        Wire();
        formulas.AppendFormula(QString(), QStringLiteral("F"), QStringLiteral("S0*2"));
        model.AddDocument(nullptr)->AppendRow(QStringLiteral("Мера"), QStringLiteral("M"), QStringLiteral("F+S1"));
        DefinePointOperator(catalogue, OP_POINT);
        auto* probe = DefineOperator(catalogue, OP_PROBE);
        probe->FirstOperandLiteral(21, QStringLiteral("X"));
        probe->m_build = [](CICInterpretator& in, CICPreviewList* preview) {
            if (preview == nullptr && Probe())
                Probe()(in, in.GetOperand(0).m_dNumber1);
            return 1;
        };
        const std::pair<int, const char*> rows[] = {
            {OP_POINT, "A S0 S1"}, {OP_PROBE, "(S1-S0)*1000+S0"}, {OP_POINT, "D1 S0*10 F"}, {OP_POINT, "D2 S1+F S2"},
        };
        algorithm.RecreateData(0);
        for (const auto& [id, operand] : rows) {
            algorithm.Append();
            algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
            algorithm.SetOperand(QString::fromUtf8(operand));
            algorithm.Post();
        }
        algorithm.SetCurrentLine(0);
    }
};

Outcome BuildProbe(int threads, const std::function<void(ProbeScene&)>& prepare = nullptr)
{
    ProbeScene scene;
    if (prepare)
        prepare(scene);
    CICModelBuilder::SetThreadCount(threads);
    const QList<int> answers = kv::CurrentRecordingService()->answers;
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = answers;
    PointHost host(scene.interp);
    CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    return Take(scene);
}

// The probe's value of every trio, in build order.
std::vector<double> TrioValues()
{
    std::vector<double> values;
    Probe() = [&](CICInterpretator&, double x) { values.push_back(x); };
    BuildProbe(1);
    Probe() = nullptr;
    values.pop_back();   // the base trio's run after the build
    return values;
}

TEST_F(ParallelBuildTest, TriosAreBuiltOnOtherThreadsAndComeOutTheSame)
{
    // This thread, making the closing base-trio run ahead, counts as one
    // of the threads asked for. Its runs wait until a helper has built a
    // trio: a helper that a loaded machine starts late would otherwise
    // find every trio taken here.
    const Outcome one = BuildProbe(1);
    const std::thread::id here = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    bool gaveUp = false;
    auto helped = [&] { return std::any_of(threads.begin(), threads.end(), [&](auto id) { return id != here; }); };
    Probe() = [&](CICInterpretator&, double) {
        std::unique_lock<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        arrived.notify_all();
        if (!arrived.wait_for(lock, std::chrono::seconds(20), [&] { return gaveUp || helped(); }))
            gaveUp = true;
    };
    for (const int count : {4, 2, 3}) {
        threads.clear();
        gaveUp = false;
        const Outcome many = BuildProbe(count);
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(helped()) << count << " threads: no helper built a trio";
        EXPECT_LE(threads.size(), size_t(count));
        EXPECT_EQ(many, one) << count << " threads";
    }
    Probe() = nullptr;
    EXPECT_EQ(one.trios.size(), 24);
}

TEST_F(ParallelBuildTest, EveryHelperAskedForTakesPartInEveryBuild)
{
    // The threads asked for meet in their first trio (this thread in the
    // base trio's run made ahead): a helper that slept through its wake-up
    // would leave the others waiting. Builds one after the other wake the
    // helpers as they come back from the build before.
    constexpr size_t kThreads = 8;
    ProbeScene scene;
    PointHost host(scene.interp);
    CICModelBuilder::SetThreadCount(int(kThreads));
    for (int build = 0; build < 20; ++build) {
        std::mutex mutex;
        std::condition_variable arrived;
        std::set<std::thread::id> threads;
        bool gaveUp = false;
        Probe() = [&](CICInterpretator&, double) {
            std::unique_lock<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            arrived.notify_all();
            if (!arrived.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return gaveUp || threads.size() >= kThreads; }))
                gaveUp = true;
        };
        scene.model.GetMainLadderon().GetTrios().clear();
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
        Probe() = nullptr;
        ASSERT_FALSE(gaveUp) << "build " << build << ": " << threads.size() << " threads met";
        EXPECT_EQ(scene.model.GetTrioCount(), 24);
    }
}

// Its runners' hosts take a while to go: a helper is still letting go of
// its copies when the build has ended and the next one starts.
class SlowToFreeHost : public PointHost
{
public:
    using PointHost::PointHost;
    ~SlowToFreeHost() override
    {
        if (m_bRunner)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        auto host = std::make_unique<SlowToFreeHost>(interpreter);
        host->m_bRunner = true;
        return host;
    }

private:
    bool m_bRunner = false;
};

int ThreadsOfThisProcess()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator()));
}

TEST_F(ParallelBuildTest, HelpersStillFreeingTheirCopiesServeTheNextBuild)
{
    // The build ends without waiting for the helpers' copies to go; the
    // next build waits for those helpers rather than starting threads of
    // its own, build after build.
    const Outcome one = BuildProbe(1);
    ProbeScene scene;
    SlowToFreeHost host(scene.interp);
    CICModelBuilder::SetThreadCount(4);
    auto build = [&] {
        kv::CurrentRecordingService()->Clear();
        scene.model.GetMainLadderon().GetTrios().clear();
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    };
    build();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int threads = ThreadsOfThisProcess();
    for (int i = 0; i < 10; ++i) {
        build();
        EXPECT_EQ(Take(scene), one) << "build " << i;
    }
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
}

// Its runners' hosts cannot be made on the helper threads (the window
// thread's check passes).
class NoHelperRunnersHost : public PointHost
{
public:
    using PointHost::PointHost;
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        if (m_calls++ > 0)
            throw CInvalidArgException();
        return std::make_unique<PointHost>(interpreter);
    }
    mutable std::atomic<int> m_calls {0};
};

TEST_F(ParallelBuildTest, HelpersThatCannotMakeTheirCopiesLeaveTheTriosToThisThread)
{
    const Outcome one = BuildProbe(1);
    ProbeScene scene;
    CICModelBuilder::SetThreadCount(4);
    kv::CurrentRecordingService()->Clear();
    NoHelperRunnersHost host(scene.interp);
    CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    EXPECT_GE(host.m_calls, 2);
    ASSERT_EQ(one.trios.size(), 24);
    EXPECT_EQ(Take(scene), one);
}

TEST_F(ParallelBuildTest, MessagesOfTheTriosComeInTheirOrder)
{
    Probe() = [](CICInterpretator&, double x) {
        kv::MessageBox(QString::number(x));
        kv::MessageBeep();
    };
    const Outcome one = BuildProbe(1);
    const int beeps = kv::CurrentRecordingService()->beeps;
    const Outcome many = BuildProbe(4);
    Probe() = nullptr;
    EXPECT_EQ(one.messages.size(), 25);
    EXPECT_EQ(many, one);
    EXPECT_EQ(kv::CurrentRecordingService()->beeps, beeps);
}

TEST_F(ParallelBuildTest, ATrioThatAsksIsBuiltHereWithTheAnswer)
{
    const std::vector<double> values = TrioValues();
    ASSERT_EQ(values.size(), 24u);
    const double asking = values[5];
    // "Yes" keeps the trio's second point where it is, "No" moves it.
    Probe() = [asking](CICInterpretator& in, double x) {
        if (x != asking)
            return;
        if (kv::MessageBox(QStringLiteral("Сдвинуть?"), kv::MsgYesNo) == kv::AnsNo) {
            CICGeomPoint p(-1, -1);
            in.GetDraft()->AddGeomObject(&p, QStringLiteral("D0"));
        }
    };
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    const Outcome one = BuildProbe(1);
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    const Outcome many = BuildProbe(4);
    Probe() = nullptr;
    EXPECT_EQ(one.messages, QStringList {QStringLiteral("Сдвинуть?")});
    EXPECT_EQ(many, one);
}

TEST_F(ParallelBuildTest, TheClosingBaseTrioRunThatAsksIsMadeAgainWithTheAnswer)
{
    // The last probe of a build is the base trio's run that ends it; made
    // ahead while the helpers build, its question must reach the user once,
    // in its turn, and its answer must shape the draft left behind. The
    // base trio's size is left out of the graded ones: only the closing
    // run asks. A build before it leaves the draft's names as the trios
    // leave them, so that the run made ahead would stand.
    bool asking = false;
    auto aboveBase = [&asking](ProbeScene& scene) {
        CICModelLadderon& ref = scene.model.GetMainLadderon();
        ref.SetIndex(CICModelLadderon::minSize, ref.GetIndex(CICModelLadderon::baseSize) + 1);
        asking = false;
        PointHost host(scene.interp);
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
        asking = true;
    };
    // Written on the helper threads of the build before too.
    std::atomic<double> last {0};
    Probe() = [&](CICInterpretator&, double x) { last = x; };
    BuildProbe(1, aboveBase);
    Probe() = [base = last.load(), &asking](CICInterpretator& in, double x) {
        if (asking && x == base && kv::MessageBox(QStringLiteral("Сдвинуть?"), kv::MsgYesNo) == kv::AnsNo) {
            CICGeomPoint p(-1, -1);
            in.GetDraft()->AddGeomObject(&p, QStringLiteral("D0"));
        }
    };
    // "No" to the closing run; the default answer is "Yes".
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    const Outcome one = BuildProbe(1, aboveBase);
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    const Outcome many = BuildProbe(4, aboveBase);
    Probe() = nullptr;
    ASSERT_GE(one.trios.size(), 2);
    ASSERT_EQ(one.messages, QStringList {QStringLiteral("Сдвинуть?")});
    EXPECT_TRUE(one.draftRows.contains(QStringLiteral("D0")));
    EXPECT_EQ(many, one);
}

int PrefixCounter(const CICNameTemplet& names, const QString& prefix)
{
    const int i = int(names.GetPrefixes().indexOf(prefix));
    return i < 0 ? 0 : names.GetPrefixCounters()[i];
}

TEST_F(ParallelBuildTest, TheBaseTrioIsBuiltOnceForItsTurnAndTheEndWhereItStartsAsTheEndDoes)
{
    // The base trio's run is made for its turn and again after the build,
    // from the state the trios leave; made once, ahead, it stands for both
    // only where the trios before it leave the state the build started
    // from. Its run shows its trio value (at its turn and at the end) and
    // puts a piece where the standard step and the names it finds place
    // it, and a piece without an outline (a message at its turn
    // only). The trio before it may change the step or the names.
    enum Before { Nothing, Step, Name };
    struct Case
    {
        const char* name;
        int size, height, fullness;   // the base trio's indexes
        bool built;                   // among the graded trios
        Before before;
        int runs;   // on 4 threads, after a build that settled the names; 0: not counted
    };
    const Case cases[] = {
        {"in the middle", 1, 1, 0, true, Nothing, 24},
        {"first", 0, 0, 0, true, Nothing, 24},
        {"last", 3, 2, 1, true, Nothing, 24},
        {"not graded", 0, 1, 0, false, Nothing, 19},
        {"after a trio that changes the step", 1, 1, 0, true, Step, 0},
        {"after a trio that changes the names", 1, 1, 0, true, Name, 0},
    };
    for (const Case& c : cases) {
        int build = 0;
        std::atomic<int> runs {0};
        auto prepare = [&](ProbeScene& scene) {
            CICModelLadderon& ref = scene.model.GetMainLadderon();
            ref.SetIndex(CICModelLadderon::baseSize, c.size);
            ref.SetIndex(CICModelLadderon::baseHeight, c.height);
            ref.SetIndex(CICModelLadderon::baseFullness, c.fullness);
            if (!c.built)
                ref.SetIndex(CICModelLadderon::minSize, c.size + 1);
            build = 1;
            PointHost host(scene.interp);
            CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
            build = 2;
            runs = 0;
        };
        // The probe's values of the second build, in order: the closing
        // run's last.
        std::vector<double> values;
        Probe() = [&](CICInterpretator&, double x) {
            if (build == 2)
                values.push_back(x);
        };
        BuildProbe(1, prepare);
        const double base = values.back();
        const auto at = std::find(values.begin(), values.end() - 1, base);
        ASSERT_EQ(at != values.end() - 1, c.built) << c.name;
        const double before = c.built && at != values.begin() ? *(at - 1) : -1;
        ASSERT_TRUE(c.before == Nothing || before != -1) << c.name;

        Probe() = [&](CICInterpretator& in, double x) {
            ++runs;
            kv::MessageBox(QString::number(x));
            CICDraft* draft = in.GetDraft();
            if (x == before && c.before == Step)
                draft->SetArchStep(draft->GetArchStep() + build);
            if (x == before && c.before == Name)
                draft->GetNameTemplet().RegisterNumberedName(QStringLiteral("N%1").arg(build));
            if (x == base) {
                CICGeomPoint p(draft->GetArchStep(), PrefixCounter(draft->GetNameTemplet(), "N")), empty(-2, 0);
                draft->AddGeomObject(&p, QStringLiteral("D9"));
                draft->AddGeomObject(&empty, QStringLiteral("D0"));
            }
        };
        const Outcome one = BuildProbe(1, prepare);
        const int runsOne = runs;
        const Outcome many = BuildProbe(4, prepare);
        const int runsMany = runs;
        Probe() = nullptr;
        ASSERT_EQ(one.trios.size(), c.built ? 24 : 18) << c.name;
        EXPECT_EQ(runsOne, one.trios.size() + 1) << c.name;
        // Every run's value, and the outline message of the base trio's turn.
        EXPECT_EQ(one.messages.size(), runsOne + (c.built ? 1 : 0)) << c.name;
        EXPECT_EQ(one.messages.count(QString::number(base)), c.built ? 2 : 1) << c.name;
        EXPECT_EQ(many, one) << c.name;
        if (c.runs > 0) {
            EXPECT_EQ(runsMany, c.runs) << c.name;
        }
    }
}

TEST_F(ParallelBuildTest, NameChangesOfTakenOverTriosAreMadeOnTheNamesTheTriosBeforeLeft)
{
    // Trios built on other threads start from their own names; taken over,
    // their changes are made on the names the trios before them left. A
    // release that changes nothing on the names the build started with
    // changes them once the first trio has raised the counter. The base
    // trio is the last, so every trio before it is taken over.
    enum Kind { Register, Release };
    struct Step
    {
        int trio;
        Kind kind;
        const char* name;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int counter;   // of the prefix "N" after the build
    };
    const Case cases[] = {
        {"a release after a register", {{0, Register, "N5"}, {2, Release, "N5"}}, 4},
        {"a register and a release after it", {{0, Register, "N5"}, {2, Register, "N7"}, {3, Release, "N7"}}, 6},
        {"a new prefix in the middle", {{4, Register, "N15"}, {9, Release, "N15"}, {11, Register, "N12"}}, 14},
    };
    auto baseLast = [](ProbeScene& scene) {
        CICModelLadderon& ref = scene.model.GetMainLadderon();
        ref.SetIndex(CICModelLadderon::baseSize, 3);
        ref.SetIndex(CICModelLadderon::baseHeight, 2);
        ref.SetIndex(CICModelLadderon::baseFullness, 1);
        PointHost host(scene.interp);
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    };
    const std::vector<double> values = TrioValues();
    ASSERT_EQ(values.size(), 24u);
    for (const Case& c : cases) {
        Probe() = [&](CICInterpretator& in, double x) {
            CICNameTemplet& names = in.GetDraft()->GetNameTemplet();
            for (const Step& step : c.steps) {
                if (x != values[size_t(step.trio)])
                    continue;
                if (step.kind == Register)
                    names.RegisterNumberedName(QString::fromUtf8(step.name));
                else
                    names.ReleaseNumberedName(QString::fromUtf8(step.name));
            }
        };
        const Outcome one = BuildProbe(1, baseLast);
        const Outcome many = BuildProbe(4, baseLast);
        Probe() = nullptr;
        ASSERT_EQ(one.trios.size(), 24) << c.name;
        CICNameTemplet names;
        CArchive ar(one.names, CArchive::load);
        names.Serialize(ar);
        EXPECT_EQ(PrefixCounter(names, QStringLiteral("N")), c.counter) << c.name;
        EXPECT_EQ(many, one) << c.name;
    }
}

TEST_F(ParallelBuildTest, AnErrorInTheThirdTrioKeepsTheFirstTwo)
{
    const std::vector<double> values = TrioValues();
    const double failing = values[2];
    Probe() = [failing](CICInterpretator&, double x) {
        if (x == failing)
            throw CICException(QStringLiteral("Ошибка в алгоритме"));
    };
    const Outcome one = BuildProbe(1);
    const Outcome many = BuildProbe(4);
    Probe() = nullptr;
    ASSERT_EQ(one.trios.size(), 2);
    ASSERT_EQ(one.messages.size(), 1);
    EXPECT_TRUE(one.messages[0].startsWith(QStringLiteral("Ошибка в алгоритме\nРазмер  44\nРост  164\nПолнота  1")))
        << one.messages[0].toStdString();
    EXPECT_EQ(many, one);
}

TEST_F(ParallelBuildTest, AStandardVariableChangedByARunReachesTheNextTrio)
{
    // Each run adds 1 to "$ArchStep" and puts a piece where it stands: the
    // trios see 2, 3, 4 ... only when each starts from the one before.
    Probe() = [](CICInterpretator& in, double) {
        CICDraft* draft = in.GetDraft();
        const double step = draft->GetArchStep() + 1;
        draft->SetArchStep(step);
        CICGeomPoint p(step, 0);
        draft->AddGeomObject(&p, QStringLiteral("D9"));
    };
    const Outcome one = BuildProbe(1);
    const Outcome many = BuildProbe(4);
    Probe() = nullptr;
    ASSERT_EQ(one.trios.size(), 24);
    EXPECT_EQ(one.standard[CICDraft::ROW_ARCH_STEP], 1 + 25);
    EXPECT_EQ(many, one);
}

TEST_F(ParallelBuildTest, CancelLeavesAnEmptyModelAndTheBaseTrioDrawn)
{
    ProbeScene scene;
    CICModelBuilder::SetThreadCount(4);
    CancellingHost host(scene.interp);
    host.m_cancelAt = 4;
    CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    EXPECT_EQ(scene.model.GetTrioCount(), 0);
    EXPECT_EQ(scene.model.m_bOutdated, 0);
    // The draft and the formulas show the base trio again.
    EXPECT_NE(scene.draft.FindObject(QStringLiteral("D1")), nullptr);
    EXPECT_EQ(scene.formulas.GetTrioParams()[0].value, QStringLiteral("46"));
}

} // namespace
