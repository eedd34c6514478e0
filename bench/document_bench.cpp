// Opening an algorithm file as the construction program does: a fresh
// document reads the .cnstr, checks it, computes the formulas at the base
// trio and puts itself on the open-file list. Two files: the operators'
// skirt (3.9 kB) and the sample a first start installs ("Юбка.cnstr", the
// skirt block with its curves and allowances over the standard set, which
// lies in the size-sign folder as it does after a first start). The
// baseline of each reads the same bytes into memory.
//
// The open-file list entry goes to the registry file once the event loop
// is idle (or with the first autosave); the second benchmark adds that
// write to every open, as a user's session pays it. The registry hive of
// the run lives in a temporary folder on the same disk as the user's own,
// so that what is written there costs what it costs the user.

#include "interpreter/algorithm.h"
#include "model/ladderon.h"
#include "model/model.h"
#include "model/standardset.h"
#include "operators/bodyprotocol.h"
#include "platform/messages.h"
#include "platform/regdefer.h"
#include "platform/regstore.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

enum class Sample { OperatorsSkirt, FirstStart };

struct OpenScene
{
    explicit OpenScene(Sample which)
    {
        kv::InstallOperatorBodies();
        catalogue.Build();
        kv::RegisterOperators(catalogue);
        previous = kv::InstallMessageService(std::make_unique<kv::RecordingMessageService>());
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, tmp.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
        const QString signs = tmp.filePath(QStringLiteral("signs"));
        CICModelLadderon::SetFolderSource([signs] { return signs; });
        auto& s = CVuredaruzazDoc::Settings();
        s = CICDocSettings();
        s.catalogue = &catalogue;
        s.userName = QStringLiteral("Иванова");
        s.tmpPath = tmp.filePath(QStringLiteral("tmp"));
        s.algorithmPath = tmp.filePath(QStringLiteral("alg"));
        QDir().mkpath(s.tmpPath);
        QDir().mkpath(s.algorithmPath);
        if (which == Sample::FirstStart) {
            CICLadderon standard;
            kv::FillStandardSet(standard);
            standard.SaveToFile(QDir(signs).filePath(kv::StandardSetName() + QStringLiteral(".grd")));
            path = QDir(s.algorithmPath).filePath(QStringLiteral("Юбка.cnstr"));
            const QByteArray bytes = CVuredaruzazDoc::SampleFileBytes(s.userName);
            QFile file(path);
            ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
            return;
        }
        path = QDir(s.algorithmPath).filePath(QStringLiteral("skirt.cnstr"));

        CVuredaruzazDoc doc;
        doc.OnNewDocument();
        QFile rows(QStringLiteral(KV_SKIRT_ALGORITHM));
        if (!rows.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        QTextStream in(&rows);
        in.setEncoding(QStringConverter::Utf8);
        CICAlgorithm& alg = doc.m_algorithm;
        alg.RecreateData(0);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            alg.Append();
            alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(line.section(QLatin1Char('\t'), 0, 0).toInt());
            alg.SetOperand(line.section(QLatin1Char('\t'), 1));
            alg.Post();
        }
        doc.RunAll();
        ok = doc.DoSave(path);
        doc.OnCloseDocument();
    }
    ~OpenScene()
    {
        CICModelLadderon::SetFolderSource(nullptr);
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::InstallMessageService(std::move(previous));
    }
    QTemporaryDir tmp;
    CICOperatorDefinitions catalogue;
    std::unique_ptr<kv::MessageService> previous;
    QString path;
    bool ok = false;
};

void OpenSkirt(benchmark::State& state, Sample which, bool writeList)
{
    OpenScene scene(which);
    if (!scene.ok) {
        state.SkipWithError("the skirt file could not be written");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        // As the program opens a file: a fresh document read from it.
        std::unique_ptr<CVuredaruzazDoc> doc = CVuredaruzazDoc::Open(scene.path);
        if (!doc) {
            state.SkipWithError("the skirt file did not open");
            break;
        }
        // What the idle event loop does after the open.
        if (writeList)
            kv::RegFlush(kv::RegHive::CurrentUser);
        rows = doc->m_algorithm.GetNumRecords();
        // Closing the document is not part of the open.
        state.PauseTiming();
        doc->OnCloseDocument();
        doc.reset();
        if (writeList)
            kv::RegFlush(kv::RegHive::CurrentUser);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["bytes"] = double(QFileInfo(scene.path).size());
}

void ReadBytes(benchmark::State& state, Sample which)
{
    OpenScene scene(which);
    for (auto _ : state) {
        QFile file(scene.path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(QFileInfo(scene.path).size());
}

} // namespace

static void BM_OpenSkirtCnstr(benchmark::State& state)
{
    OpenSkirt(state, Sample::OperatorsSkirt, false);
}
BENCHMARK(BM_OpenSkirtCnstr)->Unit(benchmark::kMicrosecond);

static void BM_OpenSkirtCnstr_ListWritten(benchmark::State& state)
{
    OpenSkirt(state, Sample::OperatorsSkirt, true);
}
BENCHMARK(BM_OpenSkirtCnstr_ListWritten)->Unit(benchmark::kMicrosecond);

static void BM_OpenSkirtCnstr_Plain(benchmark::State& state)
{
    ReadBytes(state, Sample::OperatorsSkirt);
}
BENCHMARK(BM_OpenSkirtCnstr_Plain)->Unit(benchmark::kMicrosecond);

// The sample as Файл → Открыть opens it: a new document each time.
static void BM_OpenSampleCnstr(benchmark::State& state)
{
    OpenSkirt(state, Sample::FirstStart, false);
}
BENCHMARK(BM_OpenSampleCnstr)->Unit(benchmark::kMicrosecond);

static void BM_OpenSampleCnstr_Plain(benchmark::State& state)
{
    ReadBytes(state, Sample::FirstStart);
}
BENCHMARK(BM_OpenSampleCnstr_Plain)->Unit(benchmark::kMicrosecond);
