// AAMA DXF import: a graded file of about 5 MB (120 pieces of 400 boundary
// vertices in one sample size, a rule table of 8 sizes) made into the
// pattern pieces of every size, against reading the same file with the
// DXF reader alone.

#include "output/dxfpieces.h"
#include "output/dxfreader.h"

#include "draft/detalmodel.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// With kVertices and the decimals written by Real, this sets how large the file gets, so changing
// it changes the file_MB counter too.
constexpr int kPieces = 120;
constexpr int kVertices = 400;
// Must agree with the rule table's text, which names its eight sizes literally; changing this
// number alone leaves the delta rows out of step with the size list.
constexpr int kSizes = 8;

// Text DXF is a sequence of two-line groups, a numeric code and then its value, so the other
// writers here build their entities from calls to this one.
void Pair(QByteArray& out, int code, const QByteArray& value)
{
    out += "  " + QByteArray::number(code) + '\n' + value + '\n';
}

void Real(QByteArray& out, int code, double value)
{
    Pair(out, code, QByteArray::number(value, 'f', 4));
}

void Point(QByteArray& out, double x, double y, int layer)
{
    Pair(out, 0, "POINT");
    Pair(out, 8, QByteArray::number(layer));
    Real(out, 10, x);
    Real(out, 20, y);
    Real(out, 30, 0.0);
}

void Text(QByteArray& out, const QByteArray& text, double x, double y)
{
    Pair(out, 0, "TEXT");
    Pair(out, 8, "1");
    Real(out, 10, x);
    Real(out, 20, y);
    Real(out, 30, 0.0);
    Real(out, 40, 3.0);
    Pair(out, 1, text);
}

// A piece: an oval boundary whose every tenth vertex is a graded corner,
// the rest curve points; notches, a grain line and an internal line.
void Piece(QByteArray& out, int index)
{
    const QByteArray name = "P" + QByteArray::number(index);
    Pair(out, 0, "BLOCK");
    Pair(out, 8, "1");
    Pair(out, 2, name);
    Pair(out, 70, "0");
    Real(out, 10, 0.0);
    Real(out, 20, 0.0);
    std::vector<std::pair<double, double>> ring;
    for (int v = 0; v < kVertices; ++v) {
        // The minus sign walks the oval clockwise: vertex 0 lies at (550, 400) and vertex 100, a
        // quarter turn on, at (300, 20).
        const double a = -2 * M_PI * v / kVertices;
        ring.emplace_back(300 + 250 * std::cos(a), 400 + 380 * std::sin(a));
    }
    // Flag 66 announces the vertices that follow, and flag 70 set to 1 closes the ring, so the
    // first vertex is not repeated at the end.
    Pair(out, 0, "POLYLINE");
    Pair(out, 8, "1");
    Pair(out, 66, "1");
    Pair(out, 70, "1");
    for (const auto& [x, y] : ring) {
        Pair(out, 0, "VERTEX");
        Pair(out, 8, "1");
        Real(out, 10, x);
        Real(out, 20, y);
        Real(out, 30, 0.0);
    }
    Pair(out, 0, "SEQEND");
    Pair(out, 8, "1");
    // The boundary is told again as points on the very same coordinates, because the layer of a
    // point gives the kind of its vertex: 2 for a corner, 3 for a curve point.
    for (int v = 0; v < kVertices; ++v) {
        const bool corner = v % 10 == 0;
        Point(out, ring[size_t(v)].first, ring[size_t(v)].second, corner ? 2 : 3);
        // A corner's text names its grading rule, cycling through 1 to 20: vertex 0 gets #1,
        // vertex 190 gets #20 and vertex 200 starts again at #1. The 40 corners thus use each rule
        // twice.
        if (corner)
            Text(out, "#" + QByteArray::number(1 + (v / 10) % 20), ring[size_t(v)].first, ring[size_t(v)].second);
        // Vertices 25, 75 and so on up to 375 give eight notches. None is a multiple of ten, so a
        // notch always shares its place with a curve point.
        if (v % 50 == 25)
            Point(out, ring[size_t(v)].first, ring[size_t(v)].second, 4);
    }
    Pair(out, 0, "LINE");
    Pair(out, 8, "7");
    Real(out, 10, 300.0);
    Real(out, 20, 100.0);
    Real(out, 11, 300.0);
    Real(out, 21, 700.0);
    Pair(out, 0, "POLYLINE");
    Pair(out, 8, "8");
    Pair(out, 66, "1");
    // Flag 70 is 0 here, which leaves the internal line open, unlike the boundary.
    Pair(out, 70, "0");
    for (int v = 0; v < 20; ++v) {
        Pair(out, 0, "VERTEX");
        Pair(out, 8, "8");
        Real(out, 10, 200.0 + 10 * v);
        Real(out, 20, 300.0 + 5 * std::sin(v));
    }
    Pair(out, 0, "SEQEND");
    Text(out, "PIECE NAME: " + name, 100, 100);
    Text(out, "SIZE: 48", 100, 90);
    Text(out, "QUANTITY: 2", 100, 80);
    Pair(out, 0, "ENDBLK");
}

// The file and its rule table, written once.
class GradedFile
{
public:
    // Builds both files in memory and writes each in one go; the local QFile objects close when
    // the constructor returns, before a benchmark can open the path.
    GradedFile()
    {
        QByteArray dxf;
        Pair(dxf, 0, "SECTION");
        Pair(dxf, 2, "HEADER");
        Pair(dxf, 0, "ENDSEC");
        Pair(dxf, 0, "SECTION");
        Pair(dxf, 2, "BLOCKS");
        for (int p = 0; p < kPieces; ++p)
            Piece(dxf, p);
        Pair(dxf, 0, "ENDSEC");
        Pair(dxf, 0, "SECTION");
        Pair(dxf, 2, "ENTITIES");
        Text(dxf, "SAMPLE SIZE: 48", 0, -10);
        Pair(dxf, 0, "ENDSEC");
        Pair(dxf, 0, "EOF");
        m_path = m_dir.filePath(QStringLiteral("graded.dxf"));
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write(dxf);
        // Throughput is counted on the DXF bytes alone; the rule table is not included.
        m_bytes = dxf.size();

        QByteArray rules = "NUMBER OF SIZES: 8\nSIZE LIST: 42 44 46 48 50 52 54 56\nSAMPLE SIZE: 48\n";
        // The rule numbers must cover the 1 to 20 that the corner texts refer to.
        for (int r = 1; r <= 20; ++r) {
            rules += "RULE: DELTA " + QByteArray::number(r) + '\n';
            // The sample size 48 has index 3, so its deltas are zero. Rule 6 for size 42 (index 0)
            // gives -3 * 1 and -3 * 6, written as "-3.00, -18.00".
            for (int s = 0; s < kSizes; ++s)
                rules += QByteArray::number((s - 3) * (r % 5), 'f', 2) + ", " + QByteArray::number((s - 3) * (r % 7), 'f', 2)
                         + '\n';
        }
        // The table lies beside the DXF under the same base name; the benchmarks hand over only
        // the DXF path.
        QFile table(m_dir.filePath(QStringLiteral("graded.rul")));
        table.open(QIODevice::WriteOnly);
        table.write(rules);
    }
    const QString& Path() const { return m_path; }
    qint64 Bytes() const { return m_bytes; }

private:
    // Removes the directory with both files when destroyed, so the object has to live as long as
    // the files are read.
    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_bytes = 0;
};

// Built on the first call and kept until the program ends. The benchmarks call it before their
// loops, so generating the file stays out of the timing.
const GradedFile& File()
{
    static const GradedFile file;
    return file;
}

void BM_AamaDxfRead(benchmark::State& state)
{
    const GradedFile& file = File();
    for (auto _ : state) {
        CICDxf dxf;
        benchmark::DoNotOptimize(dxf.Read(file.Path()));
        benchmark::DoNotOptimize(dxf.m_arBlocks.size());
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
    state.counters["file_MB"] = double(file.Bytes()) / (1 << 20);
}
BENCHMARK(BM_AamaDxfRead)->Unit(benchmark::kMillisecond);

void BM_AamaDxfImportIntoPieces(benchmark::State& state)
{
    const GradedFile& file = File();
    // Reset in each iteration, so the counter reports the pieces of one import and not a running
    // total.
    size_t pieces = 0;
    for (auto _ : state) {
        std::vector<kv::ops::ImportedTrio> trios;
        kv::ReadDxfTrios(file.Path(), kv::DxfPieceOptions(), trios);
        pieces = 0;
        for (const auto& trio : trios)
            pieces += trio.pieces.size();
        benchmark::DoNotOptimize(pieces);
    }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_AamaDxfImportIntoPieces)->Unit(benchmark::kMillisecond);

// The read and the grading into every size, without making pieces: where
// the import's time goes.
void BM_AamaDxfReadAndGrade(benchmark::State& state)
{
    const GradedFile& file = File();
    for (auto _ : state) {
        CICDxf dxf;
        dxf.Read(file.Path());
        dxf.PrepareModelSizes();
        dxf.UnifyPieceAttributes();
        benchmark::DoNotOptimize(dxf.m_arBlocks.size());
    }
}
BENCHMARK(BM_AamaDxfReadAndGrade)->Unit(benchmark::kMillisecond);

} // namespace
