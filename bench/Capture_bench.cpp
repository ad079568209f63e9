// The capture model at the size of a long run: a million records of 30 bytes. Appending, every
// renderer and extraction, the system data file both ways (loading beside what `wc -l` takes for
// the same file), and the memory a record takes.
#include "bench/TBenchCapture.h"
#include "capture/TDetailBytes.h"
#include "capture/TQvGpibMon_v001.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kRecords = 1000000;

// One large capture shared by the read-only benchmarks.
TQvGpibMon& LargeCapture()
{
    static TQvGpibMon store;
    if (store.GetCountI() == 0)
        FillBenchCapture(store, kRecords);
    return store;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Appending records to a fresh store, with the heap it takes; records `stepNs` apart, or without
// times when 0.
void AppendRecords(benchmark::State& state, qint64 stepNs)
{
    const qint64 records = state.range(0);
    double heapBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = HeapInUse();
        auto store = std::make_unique<TQvGpibMon>();
        state.ResumeTiming();
        FillBenchCapture(*store, records, stepNs);
        state.PauseTiming();
        heapBytes = double(HeapInUse() - before);
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["heap_MB"] = heapBytes / 1e6;
    state.counters["heap_bytes_per_record"] = heapBytes / double(records);
}

void BM_AppendRecords(benchmark::State& state)
{
    AppendRecords(state, 0);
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

// The same 30,000,000 lines as bytes, as pelorix8-cli show writes them (into a reused buffer).
void BM_DetailBytes(benchmark::State& state)
{
    TQvGpibMon& store = LargeCapture();
    const TDetailBytes detail(store, '\n');
    QByteArray out;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (qint64 i = 0; i < store.GetCountI(); ++i) {
            detail.Append(out, i);
            if (out.size() >= 1024 * 1024) {
                bytes += out.size();
                out.truncate(0);
            }
        }
        bytes += out.size();
        out.truncate(0);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_DetailBytes)->Unit(benchmark::kMillisecond);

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

// Saving `store` as a system data file again and again.
void SaveSys(benchmark::State& state, TQvGpibMon& store)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.sys");
    for (auto _ : state)
        store.SaveSys(path);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}

void BM_SaveSys(benchmark::State& state)
{
    SaveSys(state, LargeCapture());
}
BENCHMARK(BM_SaveSys)->Unit(benchmark::kMillisecond);

// The system data file of the large capture, written once for the benchmarks that read it.
const QString& LargeSysFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath("large.sys");
        LargeCapture().SaveSys(file);
        return file;
    }();
    return path;
}

// What `wc -l` does with the same file (reads it in pieces and counts the line feeds): the
// reference for LoadSys in the same run.
void BM_CountLines(benchmark::State& state)
{
    const QString& path = LargeSysFile();
    std::vector<char> piece(128 * 1024);
    qint64 lines = 0;
    for (auto _ : state) {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
        lines = 0;
        for (ssize_t got; (got = read(fd, piece.data(), piece.size())) > 0;)
            lines += std::count(piece.data(), piece.data() + got, '\n');
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond);

void BM_LoadSys(benchmark::State& state)
{
    const QString& path = LargeSysFile();
    TQvGpibMon store;
    for (auto _ : state)
        store.LoadSys(path);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_LoadSys)->Unit(benchmark::kMillisecond);

// ---- Record times ---------------------------------------------------------------------------------
// The same capture with every record stamped one millisecond after the one before, as a run stamps
// it: what the times add to the heap, to the system data file and to saving and loading it.

constexpr qint64 kStepNs = 1000000;

TQvGpibMon& LargeTimedCapture()
{
    static TQvGpibMon store;
    if (store.GetCountI() == 0)
        FillBenchCapture(store, kRecords, kStepNs);
    return store;
}

void BM_AppendTimedRecords(benchmark::State& state)
{
    AppendRecords(state, kStepNs);
}
BENCHMARK(BM_AppendTimedRecords)->Arg(kRecords)->Unit(benchmark::kMillisecond);

void BM_SaveSysTimed(benchmark::State& state)
{
    SaveSys(state, LargeTimedCapture());
}
BENCHMARK(BM_SaveSysTimed)->Unit(benchmark::kMillisecond);

void BM_LoadSysTimed(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("timed.sys");
    LargeTimedCapture().SaveSys(path);
    TQvGpibMon store;
    for (auto _ : state)
        store.LoadSys(path);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
}
BENCHMARK(BM_LoadSysTimed)->Unit(benchmark::kMillisecond);

} // namespace
