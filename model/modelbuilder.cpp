#include "model/modelbuilder.h"

#include "draft/detalcontour.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/exception.h"
#include "interpreter/algorithmhost.h"
#include "interpreter/calculator.h"
#include "interpreter/operatorregistry.h"
#include "model/formulas.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/dataobject.h"
#include "tabulon/field.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <system_error>
#include <thread>

void CICModelBuildHost::GetPieceRows(std::vector<int>& rows)
{
    rows.clear();
    if (CICDraft* draft = GetDraft())
        draft->GetDetalRowsInOrder(rows);
}

double CICModelBuilder::UnitsFactor(const CICDraft* draft)
{
    if (!draft)
        return 1.0;
    const double d = draft->GetDenomination();
    const long code = std::lround(d);   // halves away from zero
    switch (code) {
    case 1: return 1.0;
    case 2: return 10.0;
    case 3: return 100.0;
    case 4: return 10000.0;
    case 5: return 254.0;
    case 6: return 1000.0;
    default: return 1.0;
    }
}

QString CICModelBuilder::TrioText(const CICModelTrioDef& def) const
{
    const CICLadderon& set = m_model.GetCurrentLadderon()->GetLadderon();
    const QString names[3] = {set.GetParam1Name(), set.GetParam2Name(), set.GetParam3Name()};
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines << names[i] + QStringLiteral("  ") + def.GetValue(i);
    return lines.join(QStringLiteral("\n"));
}

void CICModelBuilder::CollectPieces(CICModelTrio& trio)
{
    CollectPieces(m_host, trio);
}

void CICModelBuilder::CollectPieces(CICModelBuildHost& host, CICModelTrio& trio)
{
    std::vector<int> rows;
    host.GetPieceRows(rows);
    for (int row : rows) {
        const QString name = host.GetPieceName(row);
        std::unique_ptr<CObject> model = host.CreatePieceModel(row);
        if (model && host.GetBorderLineCount(model.get()) > 0) {
            CObject* raw = model.get();
            trio.AddDetal(std::move(model));
            host.CheckContour(raw, name);
        } else {
            kv::MessageBox(kv::FormatStr(IDS_EMPTY_OUTLINE, name), kv::MsgOk);
        }
    }
}

void CICModelBuilder::CollectValues(CICModelTrio& trio, bool calculatorOnly)
{
    CollectValues(m_host, m_model, m_dUnits, trio, calculatorOnly);
}

void CICModelBuilder::CollectValues(CICModelBuildHost& host, CICModel& model, double units, CICModelTrio& trio,
                                    bool calculatorOnly)
{
    for (int i = 0; i < model.GetDocumentCount(); ++i) {
        CICMeasureReportWithRealValues* doc = model.GetDocument(i);
        try {
            host.RecalculateDocument(*doc);
        } catch (const CICCalcException& e) {
            if (calculatorOnly)
                kv::MessageBox(e.GetErrorMessage().left(1024), kv::MsgOk);
            else {
                kv::MessageBoxId(IDS_DOCUMENT_ERROR);
                kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
            }
        } catch (const CException& e) {
            if (calculatorOnly)
                throw;
            kv::MessageBoxId(IDS_DOCUMENT_ERROR);
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        }
        const int rows = doc->GetNumRecords();
        trio.AddValuesArray(rows);
        CICField* value = doc->GetField(CICMeasureReport::fldValue);
        for (int r = 0; r < rows; ++r) {
            BYTE* record = doc->GetRecordPtr(r);
            trio.SetValue(r, i, value->GetIsNull(record) ? kNoValue : value->GetAsDouble(record) * units);
        }
    }
}

namespace {

std::atomic<int> g_threadCount {0};

// What a trio's run leaves to the next one in the same draft: the standard
// variables (the name template's changes are logged apart). Held in place:
// each trio's job holds two, which the window thread frees.
struct CarriedValues
{
    std::array<double, CICDraft::STANDARD_VARIABLE_COUNT> values {};
    int count = 0;   // none without a draft
    bool operator==(const CarriedValues& other) const
    {
        return count == other.count && std::equal(values.begin(), values.begin() + count, other.values.begin());
    }
};

CarriedValues CarriedState(const CICDraft* draft)
{
    CarriedValues state;
    if (draft != nullptr)
        for (; state.count < CICDraft::STANDARD_VARIABLE_COUNT; ++state.count)
            state.values[size_t(state.count)] = draft->GetStandardValue(state.count);
    return state;
}

void SetCarriedState(CICDraft* draft, const CarriedValues& state)
{
    if (draft == nullptr)
        return;
    for (int row = 0; row < state.count; ++row)
        if (draft->GetStandardValue(row) != state.values[size_t(row)])
            draft->SetStandardValue(row, state.values[size_t(row)]);
}

bool SameNames(const CICNameTemplet& a, const CICNameTemplet& b)
{
    return a.GetPointCounter() == b.GetPointCounter() && a.GetLineCounter() == b.GetLineCounter()
           && a.GetSheetCounter() == b.GetSheetCounter() && a.GetSurfaceCounter() == b.GetSurfaceCounter()
           && a.GetUsedLetterNames() == b.GetUsedLetterNames()
           && a.GetReservedLetterNames() == b.GetReservedLetterNames() && a.GetPrefixes() == b.GetPrefixes()
           && a.GetPrefixCounters() == b.GetPrefixCounters() && a.GetAlphabet() == b.GetAlphabet();
}

// The run of one trio whose size signs are in the formula table: the set's
// base indexes are the trio's for the run and put back after it.
std::unique_ptr<CICModelTrio> RunTrio(CICModelBuildHost& host, CICModel& model, double units,
                                      const CICModelTrioDef& def, int s, int h, int f)
{
    CICModelLadderon* ref = model.GetCurrentLadderon();
    const int bs = ref->GetIndex(CICModelLadderon::baseSize);
    const int bh = ref->GetIndex(CICModelLadderon::baseHeight);
    const int bf = ref->GetIndex(CICModelLadderon::baseFullness);
    auto restoreBase = [&]() {
        ref->SetIndex(CICModelLadderon::baseSize, bs);
        ref->SetIndex(CICModelLadderon::baseHeight, bh);
        ref->SetIndex(CICModelLadderon::baseFullness, bf);
    };
    auto trio = std::make_unique<CICModelTrio>();
    ref->SetIndex(CICModelLadderon::baseSize, s);
    ref->SetIndex(CICModelLadderon::baseHeight, h);
    ref->SetIndex(CICModelLadderon::baseFullness, f);
    if (host.GetKeepDrafts())
        host.AddDraftTrio(def);
    try {
        host.RunToLine(-1);
        restoreBase();
        CICModelBuilder::CollectPieces(host, *trio);
        trio->SetTrioDef(def);
        CICModelBuilder::CollectValues(host, model, units, *trio, false);
    } catch (...) {
        restoreBase();
        throw;
    }
    return trio;
}

// The messages of a trio built on a helper thread, to be shown in the
// trio's turn. Anything that would ask the user marks the trio: it is
// built again on the window thread.
class CollectedMessages : public kv::MessageService
{
public:
    struct Entry
    {
        QString text;
        QString caption;
        unsigned style = 0;
        bool beep = false;
    };
    int Show(const QString& text, const QString& caption, unsigned style) override
    {
        entries.push_back({text, caption, style, false});
        if ((style & kv::MsgButtonsMask) != kv::MsgOk)
            asked = true;
        return kv::DefaultAnswer(style);
    }
    void Beep() override { entries.push_back({QString(), QString(), 0, true}); }
    bool RefuseDialog() override
    {
        asked = true;
        return true;
    }
    void Replay() const
    {
        for (const Entry& e : entries) {
            if (e.beep)
                kv::MessageBeep();
            else
                kv::MessageBox(e.text, e.style, e.caption);
        }
    }

    std::vector<Entry> entries;
    bool asked = false;
};

// A pause in a short busy wait: the thread keeps its core, which a yield
// would hand to any other program.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Helper threads kept from one build to the next: starting and joining
// eight threads costs a small model a good part of its build. Each waits
// on a wake of its own: with one shared lock, the threads woken together
// all wanted it at once, and on a virtual machine each of them that had to
// wait for it cost its wait and a wake, tens of microseconds each.
class HelperThreads
{
public:
    static HelperThreads& Get()
    {
        static HelperThreads threads;
        return threads;
    }
    ~HelperThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        for (const auto& worker : m_workers)
            worker->wake.release();
        for (const auto& worker : m_workers)
            worker->thread.join();
    }

    // Runs the tasks on idle threads or new ones; how many are run (the
    // first ones: no thread could be started for the rest). The caller
    // wakes two threads; each thread woken wakes up to three more: on a
    // virtual machine a wake costs the waker tens of microseconds, which
    // the caller would pay for every thread. (Waking one instead let the
    // last threads wake later and the builds end later; a woken thread
    // waking two, rather than three, woke the last of eight some 20 µs
    // later.)
    size_t Launch(std::vector<std::function<void()>> tasks)
    {
        size_t run = 0;
        std::vector<Worker*> woken;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (std::function<void()>& task : tasks) {
                if (!m_idle.empty()) {
                    woken.push_back(m_idle.back());
                    m_idle.pop_back();
                    woken.back()->task = std::move(task);
                } else if (m_queue.size() < size_t(m_finishing)) {
                    m_queue.push_back(std::move(task));
                } else {
                    try {
                        auto worker = std::make_unique<Worker>();
                        worker->task = std::move(task);
                        Worker* started = worker.get();
                        const int number = int(m_workers.size()) + 1;
                        started->thread = std::thread([this, started, number] { Loop(*started, number); });
                        m_workers.push_back(std::move(worker));
                    } catch (const std::system_error&) {
                        break;
                    }
                }
                ++run;
            }
            // An idle thread's list is empty (see Loop).
            for (size_t i = 2; i < woken.size(); ++i)
                woken[(i - 2) / 3]->wakes.push_back(woken[i]);
        }
        for (size_t i = 0; i < std::min<size_t>(woken.size(), 2); ++i)
            woken[i]->wake.release();
        return run;
    }

    // The calling task has only its own memory left to free: its thread
    // counts as idle for the next Launch, which would otherwise start a
    // thread to spare it a few microseconds' wait.
    void Finishing()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_finishing;
        t_finishing = true;
    }

    // The calling thread's number among the helper threads, from 1; 0 on
    // any other thread.
    static int ThreadNumber() { return t_number; }

private:
    struct Worker
    {
        std::thread thread;
        std::counting_semaphore<> wake {0};
        // Set by Launch before the wake.
        std::function<void()> task;
        std::vector<Worker*> wakes;   // the threads it wakes in turn
    };

    void Loop(Worker& me, int number)
    {
        t_number = number;
        std::function<void()> task = std::move(me.task);
        for (;;) {
            if (task) {
                for (Worker* other : me.wakes)
                    other->wake.release();
                task();
                task = nullptr;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (t_finishing) {
                    t_finishing = false;
                    --m_finishing;
                }
                if (m_quit)
                    return;
                me.wakes.clear();
                if (!m_queue.empty()) {
                    task = std::move(m_queue.front());
                    m_queue.pop_front();
                    continue;
                }
                m_idle.push_back(&me);
            }
            me.wake.acquire();
            task = std::move(me.task);
        }
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker*> m_idle;
    // Tasks for the threads that are finishing (see Finishing).
    std::deque<std::function<void()>> m_queue;
    int m_finishing = 0;
    static thread_local bool t_finishing;
    static thread_local int t_number;
    bool m_quit = false;
};

thread_local bool HelperThreads::t_finishing = false;
thread_local int HelperThreads::t_number = 0;

// The name changes of a trio's run, taken from the thread that made them:
// the log is already two blocks (its changes and one text of names).
class PackedNameChanges
{
public:
    // Takes the log; the log is left empty.
    void Pack(CICNameTemplet::Changes& log)
    {
        m_log = std::move(log);
        log.clear();
    }
    void ReplayOn(CICNameTemplet& names) const { names.Replay(m_log); }

private:
    CICNameTemplet::Changes m_log;
};

// One trio for the helper threads and what its build left.
struct TrioJob
{
    CICModelTrioDef def;
    int s = -1, h = -1, f = -1;
    std::atomic<bool> done {false};   // set under the pool's mutex
    bool skipped = false;   // the set gives no values for it
    bool tainted = false;
    bool documentsModified = false;
    std::unique_ptr<CICModelTrio> trio;   // its outlines drawn
    std::exception_ptr error;
    CollectedMessages messages;
    CarriedValues before, after;
    CICNameTemplet::Changes names;   // while it runs
    PackedNameChanges changes;
    // Its changes leave the names the build started with as they are.
    bool keepsStartNames = false;
    // The names the run found and left in its draft: where the window
    // thread's names are the ones it found, they become the ones it left,
    // without making its changes again.
    std::optional<CICNameTemplet> namesBefore, namesAfter;

    // Built on a helper thread: what the window thread takes over is freed
    // there (see Taken).
    bool onHelper = false;
    std::atomic<bool> taken {false};

    // The window thread is done with what it took over: freed here when
    // built on this thread, else by the helper that built it, into its own
    // heap (freeing it here would take the lock of that heap from under
    // the helper's next trio). What no helper freed goes with the job.
    void Taken()
    {
        if (onHelper)
            taken.store(true, std::memory_order_release);
        else
            ReleaseTaken();
    }
    // Frees what the window thread has taken over, while the helpers still
    // build: every job's at the build's end would hold the end up.
    void ReleaseTaken()
    {
        std::vector<CollectedMessages::Entry>().swap(messages.entries);
        changes = PackedNameChanges();
        namesBefore.reset();
        namesAfter.reset();
    }
};

// Helper threads taking the trios in their order, each with a runner of
// its own.
class TrioPool
{
public:
    explicit TrioPool(std::vector<std::unique_ptr<CICModelTrio>>& old)
        : m_old(std::move(old)), m_oldTaken(std::make_unique<std::atomic<bool>[]>(m_old.size()))
    {
        for (const auto& trio : m_old)
            m_nMadeBy.push_back(trio ? trio->m_nMadeBy : 0);
    }
    ~TrioPool()
    {
        Stop();
        FreeDropped(true);
    }

    // Wakes the helper threads, which wait for TakeSource; false when none
    // could be started. With withThisThread, this thread counts as one of
    // the threads: it builds trios too while it waits (see Wait), so that
    // no more threads run than asked for.
    bool Launch(int threads, bool withThisThread, double units)
    {
        // The windows are asked here, on the window thread.
        const double stepLimit = CICDetalContour::GetStepLimit();
        m_units = units;
        m_bThisThreadBuilds = withThisThread && threads > 1;
        const int helpers = m_bThisThreadBuilds ? threads - 1 : threads;
        // The helpers read the catalogue from the start: their runners'
        // interpreters bind to it.
        kv::AddCatalogueReaders(m_nReaders = 1);
        // Never moved while the threads run: each makes and lets go of its
        // own.
        m_runners.resize(size_t(helpers));
        // One for each helper and one for this thread.
        m_nPace = size_t(helpers) + 1;
        m_pace = std::make_unique<ThreadPace[]>(m_nPace);
        std::vector<std::function<void()>> tasks;
        for (size_t r = 0; r < size_t(helpers); ++r)
            tasks.push_back([this, r, stepLimit] { Work(r, stepLimit); });
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nWorking = helpers;
        }
        // Counted before the helpers can see the source: each started helper
        // and this thread when it builds.
        m_bUsesSource = m_bThisThreadBuilds;
        m_nSourceUsers = helpers + (m_bUsesSource ? 1 : 0);
        const size_t started = HelperThreads::Get().Launch(std::move(tasks));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nWorking -= helpers - int(started);
        }
        m_nSourceUsers -= helpers - int(started);
        if (started == 0) {
            Stop();
            return false;
        }
        return true;
    }

    // The objects of the draft's last run, which its reset before the build
    // dropped: freed on this thread once it has no trio left to build, or
    // with the pool. Freeing them in the reset held the copies' source up
    // by as long as that took.
    void FreeLater(std::vector<CICDataObject*> objects) { m_dropped = std::move(objects); }

    // The trios to build, in their order, once the source is taken: the
    // helpers make their copies meanwhile, then wait for them. Job
    // reserved is built on this thread (the run made ahead is its run): no
    // thread claims it; Done(reserved) marks it built.
    void SetJobs(std::vector<TrioJob>& jobs, size_t reserved)
    {
        m_pJobs = &jobs;
        m_reserved = reserved;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bJobsReady.store(true, std::memory_order_release);
        }
        m_cv.notify_all();
    }
    // This thread built a trio of its own (the run ahead) in took
    // nanoseconds: its pace.
    void SetOwnPace(int64_t took) { m_pace[ThisThreadSlot()].best = std::max<int64_t>(took, 1); }
    // The draft's names when the build starts, read by every thread till
    // the pool goes. Set before TakeSource.
    void SetStartNames(const CICNameTemplet* names) { m_pStartNames = names; }
    void Done(size_t k)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Jobs()[k].done = true;
        }
        m_cv.notify_all();
    }

    // Takes the copies the helpers make their runners from; false (every
    // helper gone) when the host gives none.
    bool TakeSource(CICModelBuildHost& host, CICModel& model, CICFormulas& formulas)
    {
        m_source = host.CreateTrioRunnerSource(model, formulas, m_cancel);
        if (!m_source) {
            Stop();
            return false;
        }
        SetSourceState(kSourceReady);
        return true;
    }

    // The job once built; null when pump asked to stop while waiting.
    // Meanwhile this thread builds the trios no helper has taken yet, when
    // it counts as one of the threads.
    template <class Pump>
    TrioJob* Wait(size_t k, Pump pump)
    {
        using Clock = std::chrono::steady_clock;
        auto pumped = Clock::now();
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!Jobs()[k].done) {
            if (m_bThisThreadBuilds) {
                lock.unlock();
                const bool built = BuildOneHere();
                const bool late = built && Clock::now() - pumped >= std::chrono::milliseconds(20);
                const bool stop = late && pump();
                if (late)
                    pumped = Clock::now();
                lock.lock();
                if (stop && !Jobs()[k].done)
                    return nullptr;
                if (built)
                    continue;
            }
            if (!m_bThisThreadBuilds) {
                lock.unlock();
                const bool freed = FreeDropped() || FreeOldTrio(0);
                lock.lock();
                if (freed)
                    continue;
            }
            // A spin first: on a virtual machine, waking a sleeping thread
            // can take longer than the trio still takes. Longer while a
            // thread builds the trio: this thread has nothing else to do
            // then, and its wake would end the build late. The core goes
            // to any thread that needs it meanwhile.
            const bool building = k < m_next.load(std::memory_order_relaxed);
            lock.unlock();
            const auto spun = Clock::now() + std::chrono::microseconds(building ? 3000 : 500);
            while (!Jobs()[k].done.load(std::memory_order_acquire) && Clock::now() < spun)
                std::this_thread::yield();
            lock.lock();
            if (Jobs()[k].done || m_cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return Jobs()[k].done.load(); }))
                break;
            lock.unlock();
            const bool stop = pump();
            pumped = Clock::now();
            lock.lock();
            if (stop && !Jobs()[k].done)
                return nullptr;
        }
        return &Jobs()[k];
    }

    // Ends every run at once and waits for the threads to leave them.
    void Stop()
    {
        m_cancel = true;
        m_noMore = true;
        if (m_sourceState == kSourceComing)
            SetSourceState(kNoSource);
        else if (!m_bJobsReady.load(std::memory_order_acquire)) {
            // Helpers waiting for the jobs see m_noMore: set before the
            // lock, so none misses the notification.
            {
                std::lock_guard<std::mutex> lock(m_mutex);
            }
            m_cv.notify_all();
        }
        // The last helper is letting go of its copies: a short spin, as a
        // sleeping thread takes longer to wake than that takes. The lock is
        // still taken after: the helper leaves it last.
        const auto spun = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (m_nWorking.load(std::memory_order_acquire) > 0 && std::chrono::steady_clock::now() < spun)
            std::this_thread::yield();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_nWorking == 0; });
        }
        m_runners.clear();
        m_ownRunner.reset();
        m_source.reset();
        kv::AddCatalogueReaders(-m_nReaders);
        m_nReaders = 0;
    }

private:
    static int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The next trio for the thread in the slot (the end: none for it). The
    // last ones go to the threads that will have them done first: a thread
    // on a slower core (one shared with another program, or a sibling of a
    // busy one) leaves them to faster threads that will be free and done
    // before it would be. A thread counts only while it builds, so the last
    // thread building takes what is left.
    // This thread (the window thread) takes one only where the others
    // would not have them all done before it would be done with one.
    size_t Claim(size_t slot)
    {
        const int64_t now = Now();
        ThreadPace& me = m_pace[slot];
        const int64_t mine = me.best;
        size_t next = m_next;
        for (;;) {
            const size_t k = Unreserved(next);
            if (k >= Jobs().size())
                return Jobs().size();
            const size_t left = Left(k);
            if (slot == ThisThreadSlot()) {
                if (mine > 0 && OthersFirst(slot, now, mine, left))
                    return Jobs().size();
            } else if (mine > 0 && left <= m_nPace) {
                size_t faster = 0;
                for (size_t t = 0; t < m_nPace; ++t) {
                    const int64_t start = m_pace[t].start, best = m_pace[t].best;
                    if (t != slot && start >= 0 && best > 0 && std::max(start + best, now) + best < now + mine)
                        ++faster;
                }
                if (faster >= left)
                    return Jobs().size();
            }
            if (m_next.compare_exchange_weak(next, k + 1)) {
                me.start = now;
                return k;
            }
        }
    }

    // The first job from k on that a thread may claim.
    size_t Unreserved(size_t k) const { return k == m_reserved ? k + 1 : k; }
    // The jobs from k on that a thread may claim.
    size_t Left(size_t k) const { return Jobs().size() - k - (m_reserved > k && m_reserved < Jobs().size() ? 1 : 0); }
    size_t ThisThreadSlot() const { return m_runners.size(); }
    std::vector<TrioJob>& Jobs() const { return *m_pJobs; }

    // Whether the other threads, at their pace, would have done the left
    // jobs before the thread in the slot is done with one, mine from now.
    bool OthersFirst(size_t slot, int64_t now, int64_t mine, size_t left) const
    {
        size_t done = 0;
        for (size_t t = 0; t < m_nPace && done < left; ++t) {
            const int64_t start = m_pace[t].start, best = m_pace[t].best;
            if (t == slot || start < 0 || best <= 0)
                continue;
            const int64_t free = std::max(start + best, now);
            if (free + best < now + mine)
                done += size_t((now + mine - free - 1) / best);
        }
        return done >= left;
    }

    // The thread in the slot is done with its trio: its quickest trio so
    // far is its pace.
    void Finished(size_t slot)
    {
        ThreadPace& me = m_pace[slot];
        const int64_t took = Now() - me.start;
        if (me.best == 0 || took < me.best)
            me.best = std::max<int64_t>(took, 1);
        me.start = -1;
    }

    // Some of the objects of FreeLater, all with every; false when none
    // were left. A few at a time while waiting: a trio done meanwhile is
    // taken over late by no more than they take.
    bool FreeDropped(bool every = false)
    {
        if (m_nDroppedFreed == m_dropped.size())
            return false;
        // In the order given: from the highest address down.
        const size_t end = every ? m_dropped.size() : std::min(m_dropped.size(), m_nDroppedFreed + 16);
        for (; m_nDroppedFreed < end; ++m_nDroppedFreed)
            delete m_dropped[m_nDroppedFreed];
        if (m_nDroppedFreed == m_dropped.size()) {
            std::vector<CICDataObject*>().swap(m_dropped);
            m_nDroppedFreed = 0;
        }
        return true;
    }

    // One of the trios of the model built before that the thread madeBy
    // made (see Work); false when none is left. Those made on threads not
    // in this build go with the pool.
    bool FreeOldTrio(int madeBy)
    {
        for (size_t i = m_nextOld; i < m_old.size(); ++i) {
            if (m_oldTaken[i].load(std::memory_order_relaxed) || m_nMadeBy[i] != madeBy)
                continue;
            if (m_oldTaken[i].exchange(true))
                continue;
            m_old[i].reset();
            // Those before the first one left need not be looked at again.
            size_t first = m_nextOld;
            while (first < m_old.size() && m_oldTaken[first].load(std::memory_order_relaxed)
                   && m_nextOld.compare_exchange_weak(first, first + 1)) {
                ++first;
            }
            return true;
        }
        return false;
    }

    void SetSourceState(int state)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sourceState = state;
        }
        m_cv.notify_all();
    }

    // Builds trio k with the runner's copies; the trio's messages are kept
    // in the job.
    void RunJob(CICModelTrioRunner& runner, size_t k)
    {
        CICModelBuildHost& host = runner.GetHost();
        CICDraft* draft = host.GetDraft();
        TrioJob& job = Jobs()[k];
        job.onHelper = HelperThreads::ThreadNumber() != 0;
        kv::SetThreadMessageService(&job.messages);
        if (draft != nullptr) {
            draft->GetNameTemplet().SetChangeLog(&job.names);
            job.namesBefore.emplace(draft->GetNameTemplet());
        }
        try {
            job.before = CarriedState(draft);
            if (job.s < 0 || job.h < 0 || job.f < 0 || !runner.GetFormulas().InsertSizeSignsForTrio(job.s, job.h, job.f))
                job.skipped = true;
            else {
                job.trio = RunTrio(host, runner.GetModel(), m_units, job.def, job.s, job.h, job.f);
                job.trio->RebuildDetalContours();
                job.trio->m_nMadeBy = HelperThreads::ThreadNumber();
            }
        } catch (...) {
            job.error = std::current_exception();
            // The trios after it are never taken over.
            m_noMore = true;
        }
        job.after = CarriedState(draft);
        job.tainted = runner.IsTainted() || job.messages.asked;
        job.documentsModified = runner.TakeDocumentsModified();
        if (draft != nullptr) {
            draft->GetNameTemplet().SetChangeLog(nullptr);
            job.namesAfter.emplace(draft->GetNameTemplet());
            // Where the names are still those the build started with when
            // the window thread takes the trio over, they stay so: it
            // makes none of the changes.
            if (m_pStartNames != nullptr) {
                CICNameTemplet names(*m_pStartNames);
                names.Replay(job.names);
                job.keepsStartNames = SameNames(names, *m_pStartNames);
                // Found and left as the build started: that says no more,
                // and they go here rather than on the window thread.
                if (job.keepsStartNames && SameNames(*job.namesBefore, *m_pStartNames)
                    && SameNames(*job.namesAfter, *m_pStartNames)) {
                    job.namesBefore.reset();
                    job.namesAfter.reset();
                }
            }
            job.changes.Pack(job.names);
        }
        kv::SetThreadMessageService(nullptr);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            job.done = true;
        }
        m_cv.notify_all();
    }

    // Builds the next trio no thread has taken on this thread with a
    // runner of its own; false when there is none left (its runner goes
    // then) or no runner can be made here.
    bool BuildOneHere()
    {
        if (!m_bThisThreadBuilds)
            return false;
        const size_t slot = ThisThreadSlot();
        if (!m_ownRunner && !m_noMore) {
            // Copies of its own first: worth it only where this thread,
            // making them too, would still be done first.
            const int64_t mine = m_pace[slot].best;
            const int64_t runners = m_nRunnersMade.load();
            if (mine > 0 && runners > 0
                && OthersFirst(slot, Now(), mine + m_runnerTime.load() / runners, Left(Unreserved(m_next)))) {
                m_bThisThreadBuilds = false;
                ThisThreadLeavesSource();
                return false;
            }
            try {
                m_ownRunner = m_source->CreateRunner();
            } catch (...) {
            }
            ThisThreadLeavesSource();
            if (!m_ownRunner)
                m_bThisThreadBuilds = false;
        }
        const size_t k = m_ownRunner && !m_noMore ? Claim(slot) : Jobs().size();
        if (k >= Jobs().size()) {
            m_bThisThreadBuilds = false;
            ThisThreadLeavesSource();
            m_ownRunner.reset();
            return false;
        }
        // The thread's own service comes back after the trio.
        kv::MessageService* shown = kv::ThreadMessageService();
        RunJob(*m_ownRunner, k);
        Finished(slot);
        kv::SetThreadMessageService(shown);
        return true;
    }

    // Frees what the window thread took over of the jobs built here (see
    // TrioJob::Taken); those it has not taken yet stay in the list.
    void ReleaseTaken(std::vector<size_t>& built)
    {
        std::erase_if(built, [this](size_t k) {
            TrioJob& job = Jobs()[k];
            if (!job.taken.load(std::memory_order_acquire))
                return false;
            job.ReleaseTaken();
            return true;
        });
    }

    // A thread that will make no more copies: the source goes with the
    // last of them, while the others still build, rather than at the
    // build's end (Stop frees it where some never came to it).
    void LeaveSource()
    {
        if (m_nSourceUsers.fetch_sub(1) == 1)
            m_source.reset();
    }
    void ThisThreadLeavesSource()
    {
        if (m_bUsesSource) {
            m_bUsesSource = false;
            LeaveSource();
        }
    }

    void Work(size_t index, double stepLimit)
    {
        CICDetalContour::SetThreadStepLimit(stepLimit);
        // The trios of the model built before go first, each on the thread
        // that made it, into that thread's own heap. A thread freeing into
        // another's heap takes that heap's lock: the owner, building, then
        // waits for it, and on a virtual machine each such wait and its
        // wake cost tens of microseconds. So no thread frees another's
        // memory while the build runs: the window thread's trios and the
        // draft's dropped objects are freed there, once it has no trio
        // left to build (see Wait).
        while (FreeOldTrio(HelperThreads::ThreadNumber())) {
        }
        // What this thread freed since (the previous build's runner among
        // it) is merged now, not when its runner is made. Then a short
        // while awake, as long as a reset and the copies take, then asleep.
        kv::SettleFreedMemory();
        const auto awake = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (m_sourceState.load(std::memory_order_acquire) == kSourceComing
               && std::chrono::steady_clock::now() < awake)
            SpinPause();
        if (m_sourceState == kSourceComing) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_sourceState != kSourceComing; });
        }
        // A helper woken late, once every trio is taken, makes no copies:
        // the build's end would wait for them to be made and freed. Woken
        // before the trios are listed, it makes them meanwhile.
        const bool anyLeft = m_sourceState == kSourceReady && !m_noMore
                             && !(m_bJobsReady.load(std::memory_order_acquire) && Unreserved(m_next) >= Jobs().size());
        try {
            if (anyLeft) {
                const int64_t start = Now();
                m_runners[index] = m_source->CreateRunner();
                m_runnerTime += Now() - start;
                ++m_nRunnersMade;
            }
        } catch (...) {
            m_runners[index].reset();
        }
        if (m_sourceState == kSourceReady)
            LeaveSource();
        if (anyLeft && !m_bJobsReady.load(std::memory_order_acquire)) {
            // Listed by now, as a rule: the copies took longer.
            const auto spun = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
            while (!m_bJobsReady.load(std::memory_order_acquire) && !m_noMore
                   && std::chrono::steady_clock::now() < spun)
                SpinPause();
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_bJobsReady.load() || m_noMore.load(); });
        }
        if (!m_runners[index] && anyLeft && !m_noMore) {
            // Without copies of its own: the trio it would take, and all
            // after it, are built on the window thread.
            m_noMore = true;
            size_t next = m_next, k = Unreserved(next);
            while (k < Jobs().size() && !m_next.compare_exchange_weak(next, k + 1))
                k = Unreserved(next);
            if (k < Jobs().size()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                Jobs()[k].tainted = true;
                Jobs()[k].done = true;
            }
            m_cv.notify_all();
        }
        CICModelTrioRunner* runner = m_runners[index].get();
        std::vector<size_t> built;   // what the window thread may take over
        while (runner != nullptr && !m_noMore) {
            const size_t k = Claim(index);
            if (k >= Jobs().size())
                break;
            RunJob(*runner, k);
            Finished(index);
            built.push_back(k);
            ReleaseTaken(built);
        }
        ReleaseTaken(built);
        // This thread's drafts and copies go after it has left the pool:
        // the build's end does not wait for them. The catalogue counts as
        // read till they are gone (its readers only bind to it, never
        // change it).
        std::unique_ptr<CICModelTrioRunner> copies = std::move(m_runners[index]);
        CICDetalContour::SetThreadStepLimit(0);
        if (copies) {
            kv::AddCatalogueReaders(1);
            HelperThreads::Get().Finishing();
        }
        {
            // Notified under the lock: once Stop sees none working, the
            // pool may go.
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_nWorking;
            m_cv.notify_all();
        }
        // The pool may be gone from here on.
        if (copies) {
            copies.reset();
            kv::AddCatalogueReaders(-1);
        }
    }

    // Set before the source: the helpers look at them once it is ready.
    std::vector<TrioJob>* m_pJobs = nullptr;
    std::vector<std::unique_ptr<CICModelTrio>> m_old;
    // Which thread made each (see CICModelTrio::m_nMadeBy), and whether a
    // thread has taken it to free.
    std::vector<int> m_nMadeBy;
    std::unique_ptr<std::atomic<bool>[]> m_oldTaken;
    std::atomic<size_t> m_nextOld {0};   // none before it is left
    // When the thread in a slot started its trio (-1: none) and its
    // quickest trio (0: none yet), in steady-clock nanoseconds.
    struct ThreadPace
    {
        std::atomic<int64_t> start {-1};
        std::atomic<int64_t> best {0};
    };
    std::unique_ptr<ThreadPace[]> m_pace;
    size_t m_nPace = 0;
    // What the helpers' runners took to make, in all.
    std::atomic<int64_t> m_runnerTime {0};
    std::atomic<int64_t> m_nRunnersMade {0};
    std::unique_ptr<CICModelTrioRunnerSource> m_source;
    std::atomic<int> m_nSourceUsers {0};
    // See FreeLater.
    std::vector<CICDataObject*> m_dropped;
    size_t m_nDroppedFreed = 0;
    bool m_bUsesSource = false;   // this thread's use, not yet left
    std::vector<std::unique_ptr<CICModelTrioRunner>> m_runners;
    enum { kSourceComing, kSourceReady, kNoSource };
    std::atomic<int> m_sourceState {kSourceComing};
    std::atomic<bool> m_bJobsReady {false};
    std::unique_ptr<CICModelTrioRunner> m_ownRunner;   // this thread's
    bool m_bThisThreadBuilds = false;
    double m_units = 1.0;
    std::atomic<int> m_nWorking {0};   // changed under m_mutex
    std::atomic<size_t> m_next {0};
    size_t m_reserved = SIZE_MAX;   // set before the helpers claim
    const CICNameTemplet* m_pStartNames = nullptr;
    std::atomic<bool> m_cancel {false};
    std::atomic<bool> m_noMore {false};
    int m_nReaders = 0;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

} // namespace

void CICModelBuilder::SetThreadCount(int count)
{
    g_threadCount = std::max(0, count);
}

int CICModelBuilder::GetThreadCount()
{
    const int count = g_threadCount;
    if (count > 0)
        return count;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void CICModelBuilder::CreateModel(bool openModelWindow)
{
    const int closed = m_host.CloseModelWindows();
    m_dUnits = UnitsFactor(m_host.GetDraft());
    // The trios built before are freed by the threads that made them during
    // the build, when there are helpers, or here once it is known there are
    // none.
    std::vector<std::unique_ptr<CICModelTrio>> oldTrios = m_model.TakeTrios();
    m_model.Clear();
    m_model.SetFaceDown(m_host.GetFaceDownSetting());
    m_model.SetName(m_host.GetAlgorithmTitle());

    CICModelLadderon* ref = m_model.GetCurrentLadderon();
    CICLadderon& set = ref->GetLadderon();
    if (set.GetTableCount() == 0) {
        kv::MessageBoxId(IDS_NO_GRADING_RULES);
        return;
    }
    m_host.DeleteDraftTrios();
    const int s0 = ref->GetIndex(CICModelLadderon::minSize), s1 = ref->GetIndex(CICModelLadderon::maxSize);
    const int h0 = ref->GetIndex(CICModelLadderon::minHeight), h1 = ref->GetIndex(CICModelLadderon::maxHeight);
    const int f0 = ref->GetIndex(CICModelLadderon::minFullness), f1 = ref->GetIndex(CICModelLadderon::maxFullness);
    // Later corrections of the standard set reach the build.
    ref->LoadFromFile(0);
    const int bs = ref->GetIndex(CICModelLadderon::baseSize);
    const int bh = ref->GetIndex(CICModelLadderon::baseHeight);
    const int bf = ref->GetIndex(CICModelLadderon::baseFullness);
    CICModelTrioDef base;
    ref->GetBaseTrioValues(base);
    m_model.SetBaseTrio(base);
    // The helpers are woken first, for as many trios as there can be: a
    // sleeping core wakes while the trios are listed and the draft reset.
    const size_t mostTrios = !ref->GetTrios().empty()
                                 ? ref->GetTrios().size()
                                 : size_t(std::max(0, s1 - s0 + 1)) * size_t(std::max(0, h1 - h0 + 1))
                                       * size_t(std::max(0, f1 - f0 + 1));
    const int threads = int(std::min<size_t>(size_t(GetThreadCount()), mostTrios));
    std::unique_ptr<TrioPool> pool;
    if (threads > 1 && !m_host.GetKeepDrafts()) {
        pool = std::make_unique<TrioPool>(oldTrios);
        if (!pool->Launch(threads, true, m_dUnits))
            pool.reset();
    }
    // Outlive the pool, whose threads read them.
    std::vector<TrioJob> jobs;
    std::optional<CICNameTemplet> startNames;
    // The helpers draw the outlines of their trios' pieces.
    const double stepLimit = CICDetalContour::GetStepLimit();
    std::vector<bool> drawn;
    // However the build ends, the helpers are gone before the jobs and
    // names they read.
    struct PoolEnd
    {
        std::unique_ptr<TrioPool>& pool;
        ~PoolEnd() { pool.reset(); }
    } poolEnd {pool};
    {
        // The objects the reset drops go to the helpers to free, however
        // the reset ends.
        std::vector<CICDataObject*> dropped;
        struct Dropped
        {
            CICDraft* draft;   // null without helpers
            std::vector<CICDataObject*>& objects;
            TrioPool* pool;
            ~Dropped()
            {
                if (draft == nullptr)
                    return;
                draft->SetDroppedObjects(nullptr);
                pool->FreeLater(std::move(objects));
            }
        } handOver {pool ? m_host.GetDraft() : nullptr, dropped, pool.get()};
        if (handOver.draft != nullptr)
            handOver.draft->SetDroppedObjects(&dropped);
        m_host.RunToLine(0);
    }
    m_host.SetAskToStop(true);

    CICDraft* draft = m_host.GetDraft();
    CarriedValues carried = CarriedState(draft);
    if (pool && draft != nullptr) {
        startNames.emplace(draft->GetNameTemplet());
        pool->SetStartNames(&*startNames);
    }
    // The source first: the helpers make their copies while the trios are
    // listed here.
    if (pool && !pool->TakeSource(m_host, m_model, m_formulas))
        pool.reset();
    std::vector<CICModelTrioDef> trios;
    if (!ref->GetTrios().empty()) {
        for (const auto& entry : ref->GetTrios())
            trios.push_back(entry->m_TrioDef);
    } else {
        for (int s = s0; s <= s1; ++s)
            for (int h = h0; h <= h1; ++h)
                for (int f = f0; f <= f1; ++f)
                    if (m_formulas.HasValuesForTrio(s, h, f))
                        trios.emplace_back(set.GetParam1Value(s), set.GetParam2Value(h), set.GetParam3Value(f));
    }
    // Helper threads build the trios ahead; this thread takes them over in
    // order, as long as each stands for the trio built here: it started
    // from the state the trio before it left, and asked nothing.
    std::vector<TrioJob>(trios.size()).swap(jobs);
    for (size_t k = 0; k < trios.size(); ++k) {
        jobs[k].def = trios[k];
        jobs[k].s = set.FindSize(trios[k].GetValue(0));
        jobs[k].h = set.FindHeight(trios[k].GetValue(1));
        jobs[k].f = set.FindFullness(trios[k].GetValue(2));
    }
    if (pool && trios.size() < 2)
        pool.reset();
    // The base trio's job is the run made ahead (see below), from the
    // state the build starts with, as the job would be on a helper.
    size_t baseJob = jobs.size();
    for (size_t k = 0; k < jobs.size() && pool && draft != nullptr; ++k)
        if (jobs[k].s == bs && jobs[k].h == bh && jobs[k].f == bf) {
            baseJob = k;
            break;
        }
    if (pool)
        pool->SetJobs(jobs, baseJob);
    m_host.BeginProgress(int(trios.size()));
    oldTrios.clear();   // here when no helper took them
    // While the helpers build, the base trio's run that ends the build is
    // made here ahead, from the state the build started with, its messages
    // kept; the trios' name changes go to a copy of the name template
    // meanwhile. It stands when the trios left that state as they found it
    // and the build ran to its end; otherwise the draft gets the trios'
    // state back and the run is made again at the end.
    struct
    {
        bool made = false;
        CollectedMessages messages;
        CarriedValues state;
        std::unique_ptr<CICNameTemplet> startNames, names;
    } ahead;
    auto dropAhead = [&]() {
        if (!ahead.made)
            return;
        ahead.made = false;
        draft->GetNameTemplet() = *ahead.names;
        SetCarriedState(draft, carried);
    };
    // The base trio's job from the run made ahead, collected as a helper
    // collects its trio, messages kept; a run that was dropped, or found
    // no values for the trio, leaves the job to be built here in its turn.
    auto collectBaseJob = [&](TrioJob& job) {
        kv::MessageService* shown = kv::ThreadMessageService();
        kv::SetThreadMessageService(&job.messages);
        job.before = ahead.state;
        job.namesBefore.emplace(*ahead.startNames);
        job.messages.entries = ahead.messages.entries;
        try {
            auto trio = std::make_unique<CICModelTrio>();
            CollectPieces(*trio);
            trio->SetTrioDef(job.def);
            CollectValues(*trio, false);
            trio->RebuildDetalContours();
            job.trio = std::move(trio);
        } catch (...) {
            // The trios before it are still to come: the helpers go on.
            job.error = std::current_exception();
        }
        kv::SetThreadMessageService(shown);
        job.after = CarriedState(draft);
        job.namesAfter.emplace(draft->GetNameTemplet());
        job.tainted = job.messages.asked;
    };
    auto runAhead = [&]() {
        ahead.made = true;
        ahead.state = carried;
        ahead.startNames = std::make_unique<CICNameTemplet>(draft->GetNameTemplet());
        ahead.names = std::make_unique<CICNameTemplet>(draft->GetNameTemplet());
        TrioJob* job = baseJob < jobs.size() ? &jobs[baseJob] : nullptr;
        const auto started = std::chrono::steady_clock::now();
        kv::MessageService* shown = kv::ThreadMessageService();
        kv::SetThreadMessageService(&ahead.messages);
        bool failed = false, inserted = false;
        try {
            inserted = m_formulas.InsertSizeSignsForTrio(bs, bh, bf);
            m_host.RunToLine(-1);
        } catch (...) {
            failed = true;
        }
        kv::SetThreadMessageService(shown);
        if (failed || ahead.messages.asked)
            dropAhead();
        if (job != nullptr) {
            if (ahead.made && inserted)
                collectBaseJob(*job);
            else
                job->tainted = true;
        }
        // A trio's run and collection on this thread: its pace.
        pool->SetOwnPace(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count());
        if (job != nullptr)
            pool->Done(baseJob);
    };
    // From here on the trios are built on this thread, from the state the
    // trios taken over left.
    auto buildHereFromNowOn = [&]() {
        dropAhead();
        if (!pool)
            return;
        pool.reset();
        SetCarriedState(m_host.GetDraft(), carried);
    };

    const CICModelTrioDef* current = nullptr;
    bool cancelled = false;
    try {
        for (size_t k = 0; k < trios.size(); ++k) {
            const CICModelTrioDef& def = trios[k];
            current = &def;
            const int s = jobs[k].s, h = jobs[k].h, f = jobs[k].f;
            if (m_host.ShowProgress(kv::LoadStr(IDS_BUILDING) + QStringLiteral("\n\n")
                                    + TrioText(def).replace(QStringLiteral("\n"), QStringLiteral("\n "))))
                cancelled = true;
            if (!cancelled && pool && k == 0 && draft != nullptr)
                runAhead();
            // This trio alone is built here, the helpers go on.
            bool thisOneHere = false;
            if (!cancelled && pool) {
                TrioJob* job = pool->Wait(k, [&] { return m_host.PumpProgress() || m_host.IsStopRequested(); });
                if (job == nullptr) {
                    cancelled = true;
                } else if (job->tainted || job->before != carried) {
                    buildHereFromNowOn();
                } else if (k == baseJob && !(ahead.made && SameNames(*ahead.names, *ahead.startNames))) {
                    // The base trio's job made ahead stands only where the
                    // trio starts from the names the run ahead found. The
                    // trios after it stand for theirs all the same: they
                    // are taken over on the state this run leaves.
                    job->Taken();
                    job->trio.reset();
                    dropAhead();
                    thisOneHere = true;
                } else {
                    job->messages.Replay();
                    // The recalculated documents mark their algorithm
                    // document changed, as here.
                    if (job->documentsModified)
                        for (int i = 0; i < m_model.GetDocumentCount(); ++i)
                            if (CICAlgorithmDocument* document = m_model.GetDocument(i)->m_pDocument)
                                document->SetModifiedFlag(1);
                    if (draft != nullptr) {
                        CICNameTemplet& names = ahead.made ? *ahead.names : draft->GetNameTemplet();
                        if (job->namesAfter && SameNames(*job->namesBefore, names))
                            names = *job->namesAfter;
                        else if (!(job->keepsStartNames && startNames && SameNames(names, *startNames)))
                            job->changes.ReplayOn(names);
                    }
                    carried = job->after;
                    job->Taken();
                    if (job->error) {
                        buildHereFromNowOn();
                        std::rethrow_exception(job->error);
                    }
                    if (job->skipped)
                        continue;
                    m_model.AddTrio(std::move(job->trio));
                    drawn.push_back(true);
                }
            }
            if (!cancelled && (!pool || thisOneHere)) {
                if (s < 0 || h < 0 || f < 0 || !m_formulas.InsertSizeSignsForTrio(s, h, f))
                    continue;
                m_model.AddTrio(RunTrio(m_host, m_model, m_dUnits, def, s, h, f));
                drawn.push_back(false);
                if (thisOneHere)
                    carried = CarriedState(draft);
            }
            if (cancelled || m_host.StepProgress() || m_host.IsStopRequested()) {
                m_model.Clear();
                drawn.clear();
                cancelled = true;
                break;
            }
        }
    } catch (const CException& e) {
        buildHereFromNowOn();
        m_host.SetAskToStop(false);
        m_host.EndProgress();
        QString text = e.GetErrorMessage();
        if (current && dynamic_cast<const CICException*>(&e))
            text += QStringLiteral("\n") + TrioText(*current);
        kv::MessageBox(text, kv::MsgOk | kv::MsgIconError);
        m_host.SelectTrio(-1);
        m_host.DeleteDraftTrios();
        try {
            m_formulas.InsertSizeSignsForTrio(bs, bh, bf);
            m_host.RunToLine(-1);
        } catch (const CException& again) {
            kv::MessageBox(again.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        }
        return;
    }
    const bool aheadStands = ahead.made && !cancelled && carried == ahead.state
                             && SameNames(*ahead.names, *ahead.startNames);
    if (aheadStands)
        pool.reset();
    else
        buildHereFromNowOn();

    m_host.SetAskToStop(false);
    m_host.EndProgress();
    if (!cancelled)
        m_host.AutosaveModel(m_model);
    ref->SetTriosFromModel(m_model);
    if (m_host.GetKeepDrafts())
        m_host.FinishDraftTrios(m_model.GetBaseTrio());
    m_host.SelectTrio(-1);
    // The run made ahead found the base trio's size signs in place, and
    // left the table as that run leaves it.
    if (aheadStands) {
        ahead.messages.Replay();
    } else {
        m_formulas.InsertSizeSignsForTrio(bs, bh, bf);
        m_host.RunToLine(-1);
    }
    m_model.m_bIndividual = 0;
    m_model.m_bChanged = 1;
    m_host.SetIndividualMarker(0);
    m_host.SaveStateSnapshot();
    m_model.m_bOutdated = 0;
    if (drawn.size() != size_t(m_model.GetTrioCount()) || CICDetalContour::GetStepLimit() != stepLimit)
        m_model.RebuildDetalContours();
    else
        for (size_t i = 0; i < drawn.size(); ++i)
            if (!drawn[i])
                m_model.GetTrio(int(i))->RebuildDetalContours();
    if (closed > 0 || openModelWindow)
        m_host.ShowModel();
}

void CICModelBuilder::CreateIndividualModel()
{
    CICDraft* draft = m_host.GetDraft();
    std::vector<int> rows;
    m_host.GetPieceRows(rows);
    if (rows.empty())
        throw CICException(IDS_NO_PIECES);
    const int closed = m_host.CloseModelWindows();
    m_dUnits = UnitsFactor(draft);
    m_model.Clear();
    m_model.SetName(m_host.GetAlgorithmTitle());
    const CICModelTrioDef zero(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    m_model.SetBaseTrio(zero);
    auto trio = std::make_unique<CICModelTrio>();
    CollectPieces(*trio);
    trio->SetTrioDef(zero);
    CollectValues(*trio, true);
    m_model.AddTrio(std::move(trio));
    m_model.m_bOutdated = 0;
    m_model.m_bIndividual = 1;
    m_model.RebuildDetalContours();
    m_host.SetDocumentModified();
    m_host.SetIndividualMarker(1);
    m_host.SaveStateSnapshot();
    if (closed > 0)
        m_host.ShowModel();
}
