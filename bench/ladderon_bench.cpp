// The size-sign set editor's open and save of a full standard set (40 size
// signs, 50 grading tables, 15 sizes × 6 heights × 4 fullnesses), measured
// beside plain reading and atomic writing of the same file's bytes.

#include "ladderon/ladderondoc.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSetSigns = 40;
constexpr int kSetTables = 50;

// Answers the file-name prompt with false and leaves the name untouched, so no run waits for a
// user.
class BenchHost : public CLadderonDocHost
{
public:
    QString UserName() const override { return QStringLiteral("Стандарт"); }
    bool PromptSaveFileName(QString&, unsigned) override { return false; }
};

// The set, written once; the file's path.
const QString& SetFile()
{
    // Declared before the path because the lambda writes into it. Being static, the folder lasts
    // until the program exits and then goes with all the files the benchmarks put there.
    static QTemporaryDir dir;
    static const QString path = [] {
        // The document keeps working with this host, so the host is declared first and destroyed
        // last.
        BenchHost host;
        CLadderonDoc doc(&host);
        doc.OnNewDocument();
        CICLadderon& set = doc.GetSet();
        set.SetSizeCount(15);
        set.SetHeightCount(6);
        set.SetFullnessCount(4);
        // The values run 80 to 136 for sizes, 146 to 176 for heights and 1 to 4 for fullnesses.
        for (int i = 0; i < 15; ++i)
            set.SetParam1Value(i, QString::number(80 + 4 * i));
        for (int i = 0; i < 6; ++i)
            set.SetParam2Value(i, QString::number(146 + 6 * i));
        for (int i = 0; i < 4; ++i)
            set.SetParam3Value(i, QString::number(1 + i));
        // Numbers the size and height pairs 1 to 90, the same in every fullness: s = 2, h = 3
        // gives 16. The factor 6 is the height count and must change with it.
        for (int f = 0; f < 4; ++f)
            for (int s = 0; s < 15; ++s)
                for (int h = 0; h < 6; ++h)
                    set.SetPresenceCell(s, h, f, 1 + s * 6 + h);
        set.SetSizeSignCount(kSetSigns);
        for (int r = 0; r < kSetSigns; ++r)
            set.GetSizeSigns().SetTexts(r, QStringLiteral("Размерный признак номер %1").arg(r),
                                        QStringLiteral("Пр%1").arg(r));
        // Starts at 1 because the new set is expected to hold one table already: 49 more make the
        // 50 that the next loop fetches by index.
        for (int t = 1; t < kSetTables; ++t)
            set.AppendTable();
        for (int t = 0; t < kSetTables; ++t) {
            CICGradTableInfo& table = *set.GetTable(t);
            table.SetName(QStringLiteral("Таблица полнотной группы %1").arg(t));
            // Table 13 gets 3, 8, 5 here. The upper value is at most 9 + 5 = 14, the last index of
            // the 15 sizes, so a smaller size count needs other numbers.
            table.SetRange(0, t % 10, t % 10 + 5, t % 10 + 2);
            table.SetRange(1, 0, 5, 2);
            table.SetRange(2, t % 4, t % 4, t % 4);
            // The entries differ by row and table: r = 10 in table 2 gives 1.6, 0.5, 2.2, 92.
            for (int r = 0; r < kSetSigns; ++r)
                table.SetEntry(r, {1.5 + r * 0.01, 0.5, 2.0 + t * 0.1, 80.0 + r + t});
        }
        set.SelectTable(0);
        const QString file = dir.filePath(QStringLiteral("bench.grd"));
        doc.DoSave(file, true);
        return file;
    }();
    return path;
}

QByteArray SetBytes()
{
    QFile file(SetFile());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

static void BM_LadderonOpenSet(benchmark::State& state)
{
    BenchHost host;
    CLadderonDoc doc(&host);
    const QString path = SetFile();
    // From the second pass on, the file is opened into a document that already holds the set.
    for (auto _ : state) {
        const bool opened = doc.OnOpenDocument(path);
        benchmark::DoNotOptimize(opened);
    }
    // The size is read after the loop, outside the timing. All four benchmarks report bytes per
    // second of this same set, so their rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * SetBytes().size());
}
BENCHMARK(BM_LadderonOpenSet)->Unit(benchmark::kMicrosecond);

static void BM_LadderonSaveSet(benchmark::State& state)
{
    BenchHost host;
    CLadderonDoc doc(&host);
    doc.OnOpenDocument(SetFile());
    // Saved under another name, so the file the other benchmarks read stays as it was first
    // written.
    const QString path = SetFile() + QStringLiteral(".saved.grd");
    for (auto _ : state) {
        const bool saved = doc.DoSave(path, true);
        benchmark::DoNotOptimize(saved);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SetBytes().size());
}
BENCHMARK(BM_LadderonSaveSet)->Unit(benchmark::kMicrosecond);

// The same file's bytes read, as the floor of opening it.
static void BM_GrdReadBytes(benchmark::State& state)
{
    const QString path = SetFile();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SetBytes().size());
}
BENCHMARK(BM_GrdReadBytes)->Unit(benchmark::kMicrosecond);

// The same bytes written beside the target and renamed over it, as the
// floor of saving.
static void BM_GrdWriteBytes(benchmark::State& state)
{
    const QByteArray bytes = SetBytes();
    const QString path = SetFile() + QStringLiteral(".bytes.grd");
    for (auto _ : state) {
        // QSaveFile writes to a temporary file, and only commit() puts it in place of the target.
        // Without the commit the destructor would discard the bytes and the rename would go
        // unmeasured.
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        const bool committed = file.commit();
        benchmark::DoNotOptimize(committed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_GrdWriteBytes)->Unit(benchmark::kMicrosecond);
