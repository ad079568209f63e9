// What the triggers cost a monitor run per record: the capture grows record by record, as a run
// adds them, and the evaluator is asked after each. Against the same growth without an evaluator,
// with an evaluator of no conditions (which must cost nothing) and with one condition of every kind
// (none of which holds, so every record is looked at in full: the worst case).
#include "capture/TQvGpibMon_v001.h"
#include "trigger/TTriggerEvaluator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <malloc.h>

namespace {

// The store's blocks (up to 2 MiB) are taken from the heap in every variant. Left to itself, glibc
// maps them afresh each time or keeps them, depending on what else a variant allocated and freed
// before, and the page faults of the growth then differ by more than the triggers cost.
const bool kHeapBlocks = mallopt(M_MMAP_THRESHOLD, 8 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;

// The records of Monitor_bench's run: a command record addressing a listener, then 20 data bytes
// (here ended by CR LF with EOI).
constexpr std::array<quint8, 4> kCommand = {0x3F, 0x5F, 0x40, 0x36};
constexpr std::array<quint8, 4> kCommandState = {0x06, 0x06, 0x06, 0x06};

void Grow(benchmark::State& state, const char* expression)
{
    const qint64 records = state.range(0);
    std::array<quint8, 20> data{};
    std::array<quint8, 20> dataState{};
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = quint8(0x30 + i);
        dataState[i] = 0x02;
    }
    // Ended as a message should be, so that no warning holds either.
    data[18] = '\r';
    data[19] = '\n';
    dataState[19] = 0x0A;
    std::vector<TTriggerCondition> conditions;
    if (expression && *expression) {
        QString error;
        conditions = *Trigger::Parse(QString::fromLatin1(expression), &error);
    }
    std::vector<TTriggerHit> hits;
    if (!kHeapBlocks)
        state.SkipWithError("the heap's thresholds could not be set");
    for (auto _ : state) {
        TQvGpibMon store;
        TTriggerEvaluator triggers(conditions);
        for (qint64 i = 0; i < records; i += 2) {
            store.AddRecord(GpibMode::Command, kCommand, kCommandState);
            if (expression)
                triggers.Evaluate(store, hits);
            store.AddRecord(GpibMode::ClosingCrLf, data, dataState);
            if (expression)
                triggers.Evaluate(store, hits);
        }
        if (expression)
            triggers.Finish(store, hits);
        benchmark::DoNotOptimize(hits.data());
        if (!hits.empty())
            state.SkipWithError("a condition held");
    }
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_GrowOnly(benchmark::State& state)
{
    Grow(state, nullptr);
}
void BM_GrowNoCondition(benchmark::State& state)
{
    Grow(state, "");
}
void BM_GrowEveryKind(benchmark::State& state)
{
    Grow(state, "srq,ifc,ren-dropped,talk=5,listen=5/3,rqs,hex=0D0D,text=ERR,warning,records=999999999,time=2h");
}
void BM_GrowEveryKindButWarning(benchmark::State& state)
{
    Grow(state, "srq,ifc,ren-dropped,talk=5,listen=5/3,rqs,hex=0D0D,text=ERR,records=999999999,time=2h");
}
void BM_GrowWarning(benchmark::State& state)
{
    Grow(state, "warning");
}

BENCHMARK(BM_GrowOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowNoCondition)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowEveryKind)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowEveryKindButWarning)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowWarning)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
