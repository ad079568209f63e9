// The capture model at the size of a long run: a million records of 30 bytes. Appending, every
// renderer and extraction, the system data file both ways, and the memory a record takes.
#include "capture/TQvGpibMon_v001.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr qint64 kRecords = 1000000;
constexpr int kBytesPerRecord = 30;

// A run as the adapter reports it: a command record, then data in continuation records closed by a
// CR LF record, every record full (30 bytes).
quint8 ModeOf(qint64 i)
{
    const qint64 phase = i % 8;
    return phase == 0 ? GpibMode::Command : phase == 7 ? GpibMode::ClosingCrLf : 3;
}

void Fill(TQvGpibMon& store, qint64 records)
{
    for (qint64 i = 0; i < records; ++i) {
        const quint8 mode = ModeOf(i);
        store.AddI(mode);
        for (int j = 0; j < kBytesPerRecord; ++j) {
            quint8 b = static_cast<quint8>(0x20 + (i * 7 + j) % 0x5F);
            if (mode == GpibMode::Command)
                b = static_cast<quint8>(0x20 + (i + j) % 0x40);
            else if (mode == GpibMode::ClosingCrLf && j >= kBytesPerRecord - 2)
                b = j == kBytesPerRecord - 2 ? 0x0D : 0x0A;
            store.AddJ(b, mode == GpibMode::Command ? GpibLine::Atn | GpibLine::Ren : GpibLine::Ren);
        }
    }
}

// One large capture shared by the read-only benchmarks.
TQvGpibMon& LargeCapture()
{
    static TQvGpibMon store;
    if (store.GetCountI() == 0)
        Fill(store, kRecords);
    return store;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_AppendRecords(benchmark::State& state)
{
    const qint64 records = state.range(0);
    double heapBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = HeapInUse();
        auto store = std::make_unique<TQvGpibMon>();
        state.ResumeTiming();
        Fill(*store, records);
        state.PauseTiming();
        heapBytes = double(HeapInUse() - before);
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["heap_MB"] = heapBytes / 1e6;
    state.counters["heap_bytes_per_record"] = heapBytes / double(records);
}
BENCHMARK(BM_AppendRecords)->Arg(kRecords)->Unit(benchmark::kMillisecond);

void BM_PrnLogQuick(benchmark::State& state)
{
    TQvGpibMon& store = LargeCapture();
    for (auto _ : state) {
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            benchmark::DoNotOptimize(store.PrnLogQuick(i));
    }
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_PrnLogQuick)->Unit(benchmark::kMillisecond);

void BM_PrnLogDetail(benchmark::State& state)
{
    TQvGpibMon& store = LargeCapture();
    for (auto _ : state) {
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            benchmark::DoNotOptimize(store.PrnLogDetail(i));
    }
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_PrnLogDetail)->Unit(benchmark::kMillisecond);

void BM_PrnLogSpecial(benchmark::State& state)
{
    TQvGpibMon& store = LargeCapture();
    for (auto _ : state) {
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            benchmark::DoNotOptimize(store.PrnLogSpecial(i));
    }
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_PrnLogSpecial)->Unit(benchmark::kMillisecond);

template <void (TQvGpibMon::*Operation)()>
void BM_StoreOperation(benchmark::State& state)
{
    TQvGpibMon& store = LargeCapture();
    for (auto _ : state) {
        (store.*Operation)();
        benchmark::DoNotOptimize(store.SL.size());
        benchmark::DoNotOptimize(store.BinData.size());
    }
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_StoreOperation<&TQvGpibMon::ExeLogSimple>)->Name("BM_ExeLogSimple")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOperation<&TQvGpibMon::ExeFormAsc>)->Name("BM_ExeFormAsc")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOperation<&TQvGpibMon::ExeFormBin>)->Name("BM_ExeFormBin")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOperation<&TQvGpibMon::ExeLastBlock>)->Name("BM_ExeLastBlock")->Unit(benchmark::kMillisecond);

void BM_CalcCheckSum(benchmark::State& state)
{
    TQvGpibMon& store = LargeCapture();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.CalcCheckSum());
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_CalcCheckSum)->Unit(benchmark::kMillisecond);

void BM_SaveSys(benchmark::State& state)
{
    TQvGpibMon& store = LargeCapture();
    QTemporaryDir dir;
    const QString path = dir.filePath("large.sys");
    for (auto _ : state)
        store.SaveSys(path);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_SaveSys)->Unit(benchmark::kMillisecond);

void BM_LoadSys(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.sys");
    LargeCapture().SaveSys(path);
    TQvGpibMon store;
    for (auto _ : state)
        store.LoadSys(path);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_LoadSys)->Unit(benchmark::kMillisecond);

} // namespace
