// Data sets against plain code doing the same work: archive loads, appending
// records, indexed locates, sorting by a text field, and the size-sign
// values of one trio. Each measured operation has its baseline next to it
// (suffix _Plain); the ratio of the two is what matters. Freeing what an
// iteration built is left out of its time. Where touching fresh pages is
// slow (some virtual machines), both sides measure the page faults of
// memory the allocator gave back; keep it in the heap with
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432

#include "model/ladderon.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "tabulon/dataset.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/variant.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Ids run from 0 to one below this number, and the locate keys are drawn from the same range, so
// each key has its record.
constexpr int kRecords = 100000;
constexpr int kLocates = 10000;

// An int, a double and a short text.
class CBenchSet : public CICDataSet
{
public:
    // The casts rely on AddField returning the field it was given. The typed pointers let the
    // benchmarks set and read fields without a search by name.
    CBenchSet()
    {
        m_pId = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("Id"))));
        m_pValue = static_cast<CICFieldDouble*>(AddField(new CICFieldDouble(this, QStringLiteral("Value"))));
        m_pName = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Name"))));
    }
    CICFieldInt* m_pId;
    CICFieldDouble* m_pValue;
    CICFieldVarChar* m_pName;
};

// The same three values as a record of CBenchSet, held in a plain struct for the baselines.
struct PlainRecord
{
    int id;
    double value;
    QString name;
};

// Record i: ids in a shuffled order, texts in another one.
struct Rows
{
    std::vector<int> ids;
    std::vector<QString> names;
    Rows()
    {
        // A fixed seed keeps the data the same from run to run, so timings can be compared.
        std::mt19937 rng(20);
        ids.resize(kRecords);
        for (int i = 0; i < kRecords; ++i)
            ids[size_t(i)] = i;
        std::shuffle(ids.begin(), ids.end(), rng);
        for (int i = 0; i < kRecords; ++i) {
            // One draw picks the word and the next the number, giving texts such as "Точка 00042".
            // Numbers are drawn with repetition, so equal texts can occur, and the words differ in
            // the case of their first letter.
            const char* word = (rng() % 2) ? "Точка" : "линия";
            names.push_back(kv::Sprintf(QStringLiteral("%s %05d"), QString::fromUtf8(word), int(rng() % 100000)));
        }
    }
};

// Made on first use and shared by both sides of a comparison, so the data set and the plain vector
// hold equal rows.
const Rows& TheRows()
{
    static const Rows rows;
    return rows;
}

// The field pointers write into the record just appended, and Post closes it before the next one.
// The records are added to whatever the set already holds, so callers pass a fresh set. Record 3
// gets the value 1.5.
void Fill(CBenchSet& ds)
{
    const Rows& rows = TheRows();
    for (int i = 0; i < kRecords; ++i) {
        ds.Append();
        ds.m_pId->SetAsInteger(rows.ids[size_t(i)]);
        ds.m_pValue->SetAsDouble(i * 0.5);
        ds.m_pName->SetAsString(rows.names[size_t(i)]);
        ds.Post();
    }
}

// The vector grows as it goes, without a reserve. Copying a QString shares its text, so no
// characters are copied here.
void FillPlain(std::vector<PlainRecord>& records)
{
    const Rows& rows = TheRows();
    for (int i = 0; i < kRecords; ++i)
        records.push_back({rows.ids[size_t(i)], i * 0.5, rows.names[size_t(i)]});
}

// The archive of the 100,000 records, written once.
const QString& ArchivePath()
{
    // Declared before the path because the lambda below uses it; as a static it keeps the file
    // until the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("records.bin"));
        CBenchSet ds;
        Fill(ds);
        QFile file(p);
        // Without the file the load benchmarks would have nothing to measure, so the run stops
        // here.
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        // Declared after the file, so it is destroyed first, while the file is still open.
        CArchive ar(&file, CArchive::store);
        ds.Serialize(ar);
        return p;
    }();
    return path;
}

} // namespace

// ---------------------------------------------------------------- archive load

static void BM_ArchiveLoad(benchmark::State& state)
{
    // Fetched before the loop, so that filling and writing the records is not timed.
    const QString& path = ArchivePath();
    const qint64 size = QFileInfo(path).size();
    for (auto _ : state) {
        // Held by pointer so that the set can be freed at a chosen moment, with the timer paused.
        auto ds = std::make_unique<CBenchSet>();
        {
            // The inner block makes closing the archive and the file part of the measured load.
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            CArchive ar(&file, CArchive::load);
            ds->Serialize(ar);
        }
        benchmark::DoNotOptimize(ds->GetNumRecords());
        // Freeing the records is not part of the load.
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ArchiveLoad)->Unit(benchmark::kMillisecond);

// The baseline only brings the raw bytes into memory, with no records made from them, so the ratio
// shows what decoding and building the set cost.
static void BM_ArchiveLoad_Plain(benchmark::State& state)
{
    const QString& path = ArchivePath();
    const qint64 size = QFileInfo(path).size();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ArchiveLoad_Plain)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- append and post

static void BM_AppendPost(benchmark::State& state)
{
    // Called for its side effect: the shared rows are made now and not inside the first timed
    // iteration.
    TheRows();
    for (auto _ : state) {
        auto ds = std::make_unique<CBenchSet>();
        Fill(*ds);
        benchmark::DoNotOptimize(ds->GetNumRecords());
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendPost)->Unit(benchmark::kMillisecond);

static void BM_AppendPost_Plain(benchmark::State& state)
{
    TheRows();
    for (auto _ : state) {
        // On the heap, like the data set, so that its records too are freed while the timer is
        // paused.
        auto records = std::make_unique<std::vector<PlainRecord>>();
        FillPlain(*records);
        benchmark::DoNotOptimize(records->data());
        state.PauseTiming();
        records.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendPost_Plain)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- indexed locate

static void BM_IndexedLocate(benchmark::State& state)
{
    CBenchSet ds;
    Fill(ds);
    // The index is made once the records are in and before the loop, so only the lookups are
    // timed.
    ds.CreateIntIndex(ds.m_pId);
    std::mt19937 rng(7);
    std::vector<int> keys(kLocates);
    for (int& k : keys)
        k = int(rng() % kRecords);
    // One variant serves all lookups, so the loop does not construct a new one for each key.
    CICVariant key;
    for (auto _ : state) {
        double sum = 0;
        for (int k : keys) {
            key = k;
            // A successful locate leaves the set on the found record, which is where the value
            // field then reads from.
            if (ds.LocateByFieldValue(ds.m_pId, &key, 1))
                sum += ds.m_pValue->GetAsDouble(nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLocates);
}
BENCHMARK(BM_IndexedLocate)->Unit(benchmark::kMicrosecond);

static void BM_IndexedLocate_Plain(benchmark::State& state)
{
    std::vector<PlainRecord> records;
    FillPlain(records);
    // Points into the vector, which must not grow or move once the index is filled.
    QHash<int, const PlainRecord*> index;
    for (const PlainRecord& r : records)
        index.insert(r.id, &r);
    // The same seed as in the data set's benchmark, so both sides look up the same keys in the
    // same order.
    std::mt19937 rng(7);
    std::vector<int> keys(kLocates);
    for (int& k : keys)
        k = int(rng() % kRecords);
    for (auto _ : state) {
        double sum = 0;
        for (int k : keys) {
            if (const PlainRecord* r = index.value(k, nullptr))
                sum += r->value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLocates);
}
BENCHMARK(BM_IndexedLocate_Plain)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- sort by text

static void BM_SortByText(benchmark::State& state)
{
    CBenchSet ds;
    Fill(ds);
    auto* filter = new CICDataSetFieldSortFilter;
    ds.AddFilter(filter);
    for (auto _ : state) {
        // Setting the field again asks for a new sort in each iteration. Asking for the first
        // record then brings a sort that was put off until first use into the timing as well.
        filter->SetSortField(ds.m_pName);
        benchmark::DoNotOptimize(filter->GetFirstRecord());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);

// Keys made once per record (the upper-cased text's collation key), then
// the records sorted by them.
static void BM_SortByText_Plain(benchmark::State& state)
{
    std::vector<PlainRecord> records;
    FillPlain(records);
    for (auto _ : state) {
        // The collator and the keys are made inside the loop, because preparing the keys is part
        // of the work being compared. Upper-casing first makes the order ignore case.
        const QCollator collator;
        std::vector<QCollatorSortKey> keys;
        keys.reserve(records.size());
        for (const PlainRecord& r : records)
            keys.push_back(collator.sortKey(r.name.toUpper()));
        // Only record numbers are sorted; the records stay where they are and the keys are found
        // by the same number.
        std::vector<int> order(records.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // Records with equal texts may come out in either order, since std::sort is not stable.
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SortByText_Plain)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- size-sign values

namespace {

// The three counts below give 8 * 4 * 2 = 64 different trios, after which both benchmarks start
// over.
constexpr int kSigns = 40;
constexpr int kSizes = 8;
constexpr int kHeights = 4;
constexpr int kFullnesses = 2;

// 40 designated signs; one table per fullness.
void MakeSignSet(CICLadderon& set)
{
    // The counts come before the values, which are set by index within them: sizes 84 to 112,
    // heights 158 to 176, fullnesses 1 and 2.
    set.SetSizeCount(kSizes);
    set.SetHeightCount(kHeights);
    set.SetFullnessCount(kFullnesses);
    for (int i = 0; i < kSizes; ++i)
        set.SetParam1Value(i, QString::number(84 + 4 * i));
    for (int i = 0; i < kHeights; ++i)
        set.SetParam2Value(i, QString::number(158 + 6 * i));
    for (int i = 0; i < kFullnesses; ++i)
        set.SetParam3Value(i, QString::number(1 + i));
    set.SetAllCombinations(1);
    set.SetSizeSignCount(kSigns);
    for (int r = 0; r < kSigns; ++r)
        set.GetSizeSigns().SetTexts(r, QStringLiteral("Признак %1").arg(r), QStringLiteral("П%1").arg(r));
    // Tops up to one table per fullness, whatever number the set starts with.
    while (set.GetTableCount() < kFullnesses)
        set.AppendTable();
    for (int t = 0; t < kFullnesses; ++t) {
        CICGradTableInfo* table = set.GetTable(t);
        // First index, last index and base index, not the values themselves: base size 2 is 92 and
        // base height 1 is 164. The fullness range is the single index t, so a trio falls into
        // exactly one table.
        table->SetRange(CICGradTableInfo::paramSize, 0, kSizes - 1, 2);
        table->SetRange(CICGradTableInfo::paramHeight, 0, kHeights - 1, 1);
        table->SetRange(CICGradTableInfo::paramFullness, t, t, t);
        for (int r = 0; r < kSigns; ++r)
            table->SetEntry(r, {1.0 + r * 0.01, 0.5, 0.25 * t, 80.0 + r + t});
    }
}

// The base value comes first here, unlike in SetEntry, and the brace initialisation of the entries
// below depends on this order.
struct PlainSign
{
    double value, d1, d2, d3, calc;
};

// The arrays are indexed by parameter: 0 for size, 1 for height, 2 for fullness.
struct PlainTable
{
    int min[3], max[3], base[3];
    PlainSign entries[kSigns];
};

} // namespace

// Every trio of the set in build order.
static void BM_CalcValuesForTrio(benchmark::State& state)
{
    CICLadderon set;
    MakeSignSet(set);
    int trio = 0;
    for (auto _ : state) {
        // Size changes fastest, then height, then fullness: trio 37 is size 5, height 0, fullness
        // 1, and trio 64 is again the first one.
        const int s = trio % kSizes;
        const int h = (trio / kSizes) % kHeights;
        const int f = (trio / (kSizes * kHeights)) % kFullnesses;
        benchmark::DoNotOptimize(set.CalcValuesForTrio(s, h, f, 0));
        ++trio;
    }
    // Read once after the loop, so it shows how many undo steps the signs hold after all the
    // calculations.
    state.counters["undo steps"] = set.GetSizeSigns().GetRollbackCount();
}
BENCHMARK(BM_CalcValuesForTrio)->Unit(benchmark::kMicrosecond);

static void BM_CalcValuesForTrio_Plain(benchmark::State& state)
{
    // Repeats the ranges and entries of MakeSignSet by hand; a change there has to be made here
    // too, or the two sides no longer do the same work.
    std::vector<PlainTable> tables(kFullnesses);
    for (int t = 0; t < kFullnesses; ++t) {
        PlainTable& table = tables[size_t(t)];
        const int mins[3] = {0, 0, t}, maxs[3] = {kSizes - 1, kHeights - 1, t}, bases[3] = {2, 1, t};
        for (int p = 0; p < 3; ++p) {
            table.min[p] = mins[p];
            table.max[p] = maxs[p];
            table.base[p] = bases[p];
        }
        for (int r = 0; r < kSigns; ++r)
            table.entries[r] = {80.0 + r + t, 1.0 + r * 0.01, 0.5, 0.25 * t, 0};
    }
    // Outside the loop, so the results are overwritten in place and no memory is allocated per
    // trio.
    PlainSign signs[kSigns] = {};
    int trio = 0;
    for (auto _ : state) {
        const int idx[3] = {trio % kSizes, (trio / kSizes) % kHeights, (trio / (kSizes * kHeights)) % kFullnesses};
        const PlainTable* found = nullptr;
        // Takes the first table whose ranges hold all three indexes, both ends included.
        for (const PlainTable& t : tables) {
            if (idx[0] >= t.min[0] && idx[0] <= t.max[0] && idx[1] >= t.min[1] && idx[1] <= t.max[1]
                && idx[2] >= t.min[2] && idx[2] <= t.max[2]) {
                found = &t;
                break;
            }
        }
        if (found != nullptr) {
            for (int r = 0; r < kSigns; ++r) {
                const PlainSign& e = found->entries[r];
                signs[r].value = e.value;
                signs[r].d1 = e.d1;
                signs[r].d2 = e.d2;
                signs[r].d3 = e.d3;
                // The base value plus, for each parameter, the steps away from the base times its
                // increment. Trio 37 (5, 0, 1) and sign 10: 91 + 3 * 1.1 - 1 * 0.5 + 0 * 0.25 =
                // 93.8. With these tables the fullness term is always zero, since the base is the
                // table's only fullness.
                signs[r].calc = (double(idx[0] - found->base[0]) * e.d1 + e.value)
                    + double(idx[1] - found->base[1]) * e.d2 + double(idx[2] - found->base[2]) * e.d3;
            }
        }
        // Keeps the whole array in use, so the copied increments are not optimised away along with
        // the results.
        benchmark::DoNotOptimize(signs);
        ++trio;
    }
}
BENCHMARK(BM_CalcValuesForTrio_Plain)->Unit(benchmark::kMicrosecond);
