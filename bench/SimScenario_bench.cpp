// A saved capture replayed by the simulated adapter: the memory its scenario takes, beside what the
// same records take in the capture store. The file is the long run's capture (bench/TBenchCapture.h)
// at 300,000 records, saved as a system data file.
#include "bench/TBenchCapture.h"
#include "bench/TProcessMemory.h"
#include "capture/TQvGpibMon_v001.h"
#include "simulator/TSimAdapter.h"
#include "simulator/TSimScenario.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <optional>

namespace {

constexpr qint64 kRecords = 300000;

QString ScenarioFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("replay.sys"));
    if (!QFile::exists(path)) {
        TQvGpibMon store;
        FillBenchCapture(store, kRecords);
        store.SaveSys(path);
    }
    return path;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Runs `load` once per iteration, keeping what it returns until the memory is measured; reports the
// heap and resident memory that stay, and the resident peak while loading.
template <typename Load>
void MeasureLoad(benchmark::State& state, Load load)
{
    const QString path = ScenarioFile();
    double heap = 0;
    double resident = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double heapBefore = double(HeapInUse());
        const double residentBefore = StatusBytes("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        auto held = load(path);
        state.PauseTiming();
        heap = double(HeapInUse()) - heapBefore;
        resident = StatusBytes("VmRSS") - residentBefore;
        peak = StatusBytes("VmHWM") - residentBefore;
        if (!held)
            state.SkipWithError("the file did not load");
        held.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = double(kRecords);
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["heap_bytes_per_record"] = heap / double(kRecords);
    state.counters["resident_MB"] = resident / 1e6;
    state.counters["resident_peak_MB"] = peak / 1e6;
}

// What --adapter=sim:FILE does: the scenario read, then handed to the adapter.
void BM_ScenarioOfACapture(benchmark::State& state)
{
    MeasureLoad(state, [](const QString& path) {
        QString error;
        std::optional<TSimScenario> scenario = TSimScenario::Load(path, &error);
        return scenario ? std::make_unique<TSimAdapter>(std::move(*scenario)) : nullptr;
    });
}
BENCHMARK(BM_ScenarioOfACapture)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same records opened as a capture, for comparison.
void BM_CaptureStoreOfTheSameFile(benchmark::State& state)
{
    MeasureLoad(state, [](const QString& path) {
        auto store = std::make_unique<TQvGpibMon>();
        return store->LoadSys(path).fCode == TLoadSys::Loaded ? std::move(store) : nullptr;
    });
}
BENCHMARK(BM_CaptureStoreOfTheSameFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
