/*
 * Times storing one short Cyrillic string a thousand times through an archive into a memory
 * buffer, with the archive destroyed before the resulting size is read.
 */
#include "platform/archive.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

static void BM_ArchiveStrings(benchmark::State& state)
{
    const QString text = QStringLiteral("Точка А1 на линии");
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        {
            CArchive ar(&buf, CArchive::store);
            for (int i = 0; i < 1000; ++i)
                ar << text;
        }
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_ArchiveStrings);
