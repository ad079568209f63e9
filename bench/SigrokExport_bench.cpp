// Writing a long capture as a sigrok session (1,000,000 records of 30 bytes, stamped a millisecond
// apart as a run stamps them) against reading that session back with the import, the work of
// `pelorix8-cli import`. Target: the export takes at most three times the import.
#include "bench/TBenchCapture.h"
#include "capture/TQvGpibMon_v001.h"
#include "import/TSigrokExport.h"
#include "import/TSigrokImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kRecords = 1'000'000;
constexpr qint64 kStepNs = 1'000'000;

struct TBenchFiles {
    QTemporaryDir fDir;
    TQvGpibMon fStore;
    QString fPath = fDir.filePath(QStringLiteral("bench.sr"));
    TBenchFiles() { FillBenchCapture(fStore, kRecords, kStepNs); }
};

TBenchFiles& Files()
{
    static TBenchFiles files;
    return files;
}

void BM_ExportSigrokSession(benchmark::State& state)
{
    TBenchFiles& files = Files();
    for (auto _ : state) {
        const TSigrokExportPlan plan = ExportSigrokSession(files.fStore, files.fPath);
        state.counters["rate_Hz"] = double(plan.SampleRate());
    }
}
BENCHMARK(BM_ExportSigrokSession)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ImportExportedSession(benchmark::State& state)
{
    TBenchFiles& files = Files();
    if (!QFile::exists(files.fPath))
        ExportSigrokSession(files.fStore, files.fPath);
    for (auto _ : state) {
        TQvGpibMon back;
        const TSigrokImportResult result = ImportSigrokSession(files.fPath, back);
        if (!result.Ok() || back.GetCountI() != kRecords) {
            state.SkipWithError("the session did not read back");
            return;
        }
        state.counters["samples"] = double(result.fSamples);
    }
}
BENCHMARK(BM_ImportExportedSession)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
