// Damaged input for every exchange reader: each real fixture mutated many
// times (bits flipped, bytes and numbers replaced, cut short, chunks
// repeated) and read. No crash (the sanitizers watch), no hang, and no
// allocation beyond a small multiple of the file's size; a refusal is the
// reader's own message or exception.

#include "output/dosalgorithm.h"
#include "output/dosmodel.h"
#include "output/dxfpieces.h"
#include "output/markeroutside.h"
#include "output/importreaders.h"

#include "operators/tests/rowtestkit.h"

#include "draft/detalmodel.h"
#include "model/formulas.h"
#include "model/model.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "settings/paramscommon.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// These two functions belong to the sanitizer's runtime and are declared by hand, so they are used
// only in builds with the address sanitizer.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                        void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

// The most bytes held at once above the level where watching began.
class AllocationWatch
{
public:
    static void Start()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The static variable makes the hooks go in once per process, at the first Start. After
        // that s_on alone decides whether they count.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        (void)installed;
#endif
        // The counters are cleared before counting is switched on, so the hooks never add to
        // figures of the previous read.
        s_live = 0;
        s_peak = 0;
        s_on = true;
    }
    // Without the address sanitizer no hook runs, the peak stays 0 and the memory limit holds for
    // every read.
    static long long Stop()
    {
        s_on = false;
        return s_peak;
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    // The hooks may be called from any thread of the process, hence the atomic counters.
    static void OnMalloc(const volatile void*, size_t size)
    {
        if (!s_on)
            return;
        s_live += (long long)size;
        if (s_live > s_peak)
            s_peak = s_live.load();
    }
    // Only the pointer arrives here, so the size is asked of the sanitizer. Freeing a block from
    // before Start lowers s_live, even below zero, which keeps the peak relative to the starting
    // level.
    static void OnFree(const volatile void* p)
    {
        if (s_on)
            s_live -= (long long)__sanitizer_get_allocated_size(p);
    }
#endif
    static inline std::atomic<bool> s_on{false};
    static inline std::atomic<long long> s_live{0};
    static inline std::atomic<long long> s_peak{0};
};

// Reads held to: a small multiple of the file, and some room for the
// program's own tables.
constexpr long long kBytesPerFileByte = 200;
// This is 16 MiB, 16777216 bytes. A file of 1000 bytes may thus hold up to 200000 + 16777216 =
// 16977216 bytes at once.
constexpr long long kFixedBytes = 16ll << 20;
constexpr qint64 kMaxMilliseconds = 3000;

// One to four edits are made on a copy, each at a place drawn from the file as the earlier edits
// left it. The result depends only on the input and the generator's state, so a failing round can
// be repeated.
QByteArray Mutate(QByteArray bytes, std::mt19937& rng)
{
    // The result lies between 0 and n - 1. The check on n keeps an empty range from dividing by
    // zero.
    auto pick = [&](qsizetype n) { return n > 0 ? qsizetype(rng() % size_t(n)) : 0; };
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qsizetype at = pick(bytes.size());
        switch (rng() % 6) {
        case 0: bytes[at] = char(bytes[at] ^ char(1 << (rng() % 8))); break;
        // The literal has exactly eight characters, counting the zero at its start, so the index
        // never reaches the terminator.
        case 1: bytes[at] = "\x00\xFF\x7F\x80-9 \n"[rng() % 8]; break;
        // A cut at place 0 empties the file, and the loop condition then ends the edits, since no
        // byte is left to index.
        case 2: bytes.truncate(at); break;
        // The repeated chunk is 1 to 64 bytes long, or shorter where the end of the file cuts it.
        case 3: bytes.insert(at, bytes.mid(pick(bytes.size()), 1 + pick(64))); break;
        // One byte becomes eight digits, which makes numbers in text formats very large and shifts
        // everything after them by seven bytes.
        case 4: bytes.replace(at, 1, "99999999"); break;
        default: bytes.replace(at, 2, QByteArray("\xFF\x7F", 2)); break;   // a large little-endian word
        }
    }
    return bytes;
}

// A fixture that can't be opened marks the test as failed and gives an empty array.
QByteArray Fixture(const QString& relative)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/") + relative);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return file.readAll();
}

class ReaderFuzzTest : public kv::test::RowTest
{
protected:
    // Mutations of the seed through read; every read is checked.
    void Fuzz(const QByteArray& seed, int rounds, const std::function<void(const QByteArray&)>& read)
    {
        // KV_FUZZ_FACTOR and KV_FUZZ_SEED make a longer campaign by hand.
        const int factor = std::max(1, qEnvironmentVariableIntValue("KV_FUZZ_FACTOR"));
        // The generator starts from the same number in every run for a seed of a given size, so
        // results repeat unless KV_FUZZ_SEED is set.
        std::mt19937 rng(20240613u + unsigned(seed.size()) + unsigned(qEnvironmentVariableIntValue("KV_FUZZ_SEED")));
        for (int i = 0; i < rounds * factor; ++i) {
            // Round 0 reads the whole fixture. Later rounds each damage the seed afresh, so edits
            // don't pile up from round to round.
            const QByteArray bytes = i == 0 ? seed : Mutate(seed, rng);
            kv::CurrentRecordingService()->Clear();
            QElapsedTimer timer;
            timer.start();
            // Watching starts after the mutated copy is made, so that copy does not count against
            // the reader.
            AllocationWatch::Start();
            // Only CException counts as a refusal. Any other exception leaves the loop and fails
            // the test.
            try {
                read(bytes);
            } catch (const CException&) {
                // a refusal with the reader's message
            }
            const long long peak = AllocationWatch::Stop();
            EXPECT_LT(timer.elapsed(), kMaxMilliseconds) << "round " << i;
            // The limit follows the size of the mutated file, not of the seed, so a file cut to a
            // few bytes is left with little more than the fixed room.
            EXPECT_LE(peak, kBytesPerFileByte * bytes.size() + kFixedBytes) << "round " << i;
            // The first failure ends the rounds, so the reported round is the one to look at.
            if (HasFailure())
                return;
        }
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        // Truncation matters because rounds reuse the name: a shorter file would otherwise keep
        // the tail of the last one. The file is closed on return, before the reader opens the
        // path.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(ReaderFuzzTest, AamaDxfAndRuleTable)
{
    const QByteArray rules = Fixture(QStringLiteral("aama_jacket.rul"));
    // The rule table lies beside the drawing under the same base name, since the reader is given
    // only the drawing's path. The first pass damages the drawing, the second the rules.
    Write(QStringLiteral("j.rul"), rules);
    Fuzz(Fixture(QStringLiteral("aama_jacket.dxf")), 60, [&](const QByteArray& bytes) {
        std::vector<kv::ops::ImportedTrio> trios;
        kv::ReadDxfTrios(Write(QStringLiteral("j.dxf"), bytes), kv::DxfPieceOptions(), trios);
    });
    // The last round left a damaged drawing under this name, so the whole one is written back
    // before the rules are damaged.
    const QString dxf = Write(QStringLiteral("j.dxf"), Fixture(QStringLiteral("aama_jacket.dxf")));
    Fuzz(rules, 40, [&](const QByteArray& bytes) {
        Write(QStringLiteral("j.rul"), bytes);
        std::vector<kv::ops::ImportedTrio> trios;
        kv::ReadDxfTrios(dxf, kv::DxfPieceOptions(), trios);
    });
}

TEST_F(ReaderFuzzTest, DosModels)
{
    for (const char* name : {"tagged0401.mod", "tagged0810.mod", "flag0.mod"})
        Fuzz(Fixture(QStringLiteral("dosmodel/") + QLatin1String(name)), 60, [&](const QByteArray& bytes) {
            CICModel model;
            kv::ImportDosModel(model, Write(QStringLiteral("m.mod"), bytes), -1, -1, QStringLiteral("m.mod"));
        });
}

TEST_F(ReaderFuzzTest, DosAlgorithms)
{
    for (const char* name : {"full.alg", "old.alg"})
        Fuzz(Fixture(QStringLiteral("dosalg/") + QLatin1String(name)), 60, [&](const QByteArray& bytes) {
            kv::DosAlgorithmFile file;
            // A false result is an accepted refusal, and nothing is applied from such a file.
            if (!file.Parse(bytes, QStringLiteral("f.alg")))
                return;
            // The algorithm belongs to the fixture and is used in every round, so it is rebuilt
            // before each apply. The formulas and the model are new each time.
            m_alg.RecreateData(CICAlgorithm::INITIAL_ROWS);
            CICFormulas formulas;
            CICModel model;
            kv::DosAlgorithmTarget target;
            target.algorithm = &m_alg;
            target.formulas = &formulas;
            target.model = &model;
            kv::ApplyDosAlgorithm(file, target);
        });
}

TEST_F(ReaderFuzzTest, MarkerRecords)
{
    CICMarkerOutside record;
    // Entries and a name are filled in so that the stored seed has bytes in its variable parts
    // too, and the damage can reach the count, the name and the entries.
    record.m_arEntries.resize(3);
    record.m_strName = QStringLiteral("Раскладка");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        record.Serialize(ar);
        ar.Flush();
    }
    // The lambda takes its own copy because QBuffer needs an array it may change, and the one Fuzz
    // passes is const.
    Fuzz(buffer.data(), 200, [](QByteArray bytes) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        CArchive ar(&in, CArchive::load);
        CICMarkerOutside back;
        back.Serialize(ar);
    });
}

TEST_F(ReaderFuzzTest, TextExportAndPlotFiles)
{
    CICParamsCommon params;
    // The settings object is local, so the previous pointer is kept and put back at the end;
    // otherwise the program would be left pointing at a dead object.
    CICParamsCommon* previous = SetAppParams(&params);
    // The import folder is the temporary one, which lets the row below name its file without a
    // path.
    params.m_strImportPath = m_dir.path();
    const QByteArray plot = "PU;PA400,800;PD;PA800,800;X800Y1200*X-1Y0M15*F\nX0Y0M14*X400Y800M15*X800Y800M14*";
    const struct
    {
        QString name;
        QByteArray seed;
    } files[] = {{QStringLiteral("s.txt"), Fixture(QStringLiteral("../../../operators/tests/data/staprim.txt"))},
                 {QStringLiteral("p.iso"), plot}};
    for (const auto& f : files)
        Fuzz(f.seed, 40, [&](const QByteArray& bytes) {
            Write(f.name, bytes);
            // The first row makes the point that the second one refers to. A damaged file may
            // still be read without error or give "corrupted file"; any other text fails the test.
            const QString error = RunRows({{1000, "Л 100 100"}, {1083, f.name + QStringLiteral(" 20 Л2 т л")}});
            EXPECT_TRUE(error.isEmpty() || error == QStringLiteral("corrupted file")) << error.toStdString();
        });
    SetAppParams(previous);
}

} // namespace
