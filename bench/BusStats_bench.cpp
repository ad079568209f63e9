// Reply-time statistics and the bus table's sort order over a million records, on a ready analysis
// (bench/Analysis_bench.cpp times the decoding itself).
//
// Two captures, stamped as a run stamps them (one record per 100 us): the benchmarks' usual long
// run (bench/TBenchCapture.h: a transaction every few records, no queries) and the conversations
// of bench/TBenchConversations.h (a query and its response every 11 records, reply times varying).
#include "analysis/TBusAnalysis.h"
#include "analysis/TBusReplyStats.h"
#include "analysis/TBusTableOrder.h"
#include "bench/TBenchCapture.h"
#include "bench/TBenchConversations.h"
#include "capture/TQvGpibMon_v001.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kRecords = 1000000;
constexpr qint64 kStepNs = 100000;

struct TDecoded {
    TQvGpibMon fStore;
    TBusAnalysis fBus;
};

const TDecoded& Capture(int which)
{
    static TDecoded captures[2];
    TDecoded& c = captures[which];
    if (c.fStore.GetCountI() == 0) {
        if (which == 0)
            FillBenchCapture(c.fStore, kRecords, kStepNs);
        else
            FillConversations(c.fStore, kRecords, kStepNs);
        c.fBus = TBusAnalysis::Decode(c.fStore);
    }
    return c;
}

const char* CaptureName(int which)
{
    return which == 0 ? "bench capture" : "conversations";
}

void BM_ReplyStats(benchmark::State& state)
{
    const TDecoded& c = Capture(int(state.range(0)));
    qint64 answered = 0;
    for (auto _ : state) {
        const std::vector<TBusReplyStats> stats = BusReplyStats::Of(c.fStore, c.fBus);
        answered = stats.empty() ? 0 : stats.front().fAnswered;
        benchmark::DoNotOptimize(stats.data());
    }
    state.SetLabel(CaptureName(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * c.fStore.GetCountI());
    state.counters["transactions"] = double(c.fBus.Count());
    state.counters["answered"] = double(answered);
}
BENCHMARK(BM_ReplyStats)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One column, going down (the direction that cannot ride on record order).
void BM_SortColumn(benchmark::State& state)
{
    const TDecoded& c = Capture(int(state.range(0)));
    const auto column = TBusColumn(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(BusTableOrder::Order(c.fStore, c.fBus, column, Qt::DescendingOrder).data());
    state.SetLabel(std::string(CaptureName(int(state.range(0)))) + ", " + TBusTable::Heading(column).toStdString());
    state.SetItemsProcessed(state.iterations() * c.fBus.Count());
}
BENCHMARK(BM_SortColumn)->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, kBusColumns - 1, 1)})->Unit(benchmark::kMillisecond);

} // namespace
