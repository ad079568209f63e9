// The system data reader counts the fields of every line and reads each byte field; a capture file
// of 250 MB runs these per field, so they must stay cheap.
#include "settings/TQvSysUtils_v021.h"

#include <benchmark/benchmark.h>

namespace {

// A line as the system data file holds it: kind, then 30 bus bytes and their state bytes.
QString SampleLine()
{
    QString line = QStringLiteral("$01");
    for (int i = 0; i < 60; ++i)
        line += QStringLiteral(" $%1").arg(i * 7 % 256, 2, 16, QLatin1Char('0')).toUpper();
    return line;
}

void BM_ExtractStringMaxN(benchmark::State& state)
{
    const QString line = SampleLine();
    for (auto _ : state)
        benchmark::DoNotOptimize(TQvSysUtils::ExtractStringMaxN(line));
    state.SetBytesProcessed(state.iterations() * line.size() * 2);
}
BENCHMARK(BM_ExtractStringMaxN);

// Every field of the line by number, as a reader that walks the fields does.
void BM_ExtractByteA_AllFields(benchmark::State& state)
{
    const QString line = SampleLine();
    const qint32 count = TQvSysUtils::ExtractStringMaxN(line);
    for (auto _ : state) {
        unsigned sum = 0;
        for (qint32 n = 1; n <= count; ++n) {
            quint8 value = 0;
            TQvSysUtils::ExtractByteA(line, n, value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ExtractByteA_AllFields);

} // namespace
