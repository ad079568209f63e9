// The bus decoder over a million records: the time of one decoding pass, the heap the analysis
// keeps, and the texts of every row as the analysis view and the CLI make them.
//
// Two captures: the benchmarks' usual long run (bench/TBenchCapture.h: command records full of
// addresses, so a transaction every few records and a warning in most), and a run of real-looking
// conversations (a controller at 0 asking a meter at 10 and reading 200 bytes back, a serial poll
// every tenth exchange).
#include "analysis/TBusAnalysis.h"
#include "analysis/TBusFilter.h"
#include "analysis/TBusTable.h"
#include "analysis/TBusText.h"
#include "bench/TBenchCapture.h"
#include "bench/TBenchConversations.h"
#include "capture/TQvGpibMon_v001.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr qint64 kRecords = 1000000;

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TQvGpibMon& Capture(int which)
{
    static TQvGpibMon bench;
    static TQvGpibMon conversations;
    TQvGpibMon& store = which == 0 ? bench : conversations;
    if (store.GetCountI() == 0) {
        if (which == 0)
            FillBenchCapture(store, kRecords);
        else
            FillConversations(store, kRecords);
    }
    return store;
}

const char* CaptureName(int which)
{
    return which == 0 ? "bench capture" : "conversations";
}

void BM_Decode(benchmark::State& state)
{
    const TQvGpibMon& store = Capture(int(state.range(0)));
    double heapBytes = 0;
    qint64 transactions = 0;
    qint64 notes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        state.PauseTiming();
        heapBytes = double(HeapInUse() - before);
        transactions = bus.Count();
        notes = qint64(bus.Notes().size());
        state.ResumeTiming();
    }
    state.SetLabel(CaptureName(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * store.GetCountI());
    state.counters["heap_MB"] = heapBytes / 1e6;
    state.counters["transactions"] = double(transactions);
    state.counters["warnings"] = double(notes);
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every column of every row, as a table view showing them all would ask.
void BM_RowTexts(benchmark::State& state)
{
    const TQvGpibMon& store = Capture(int(state.range(0)));
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    const TBusTable table(store, bus);
    for (auto _ : state) {
        for (qint64 row = 0; row < table.RowCount(); ++row) {
            for (int column = 0; column < kBusColumns; ++column)
                benchmark::DoNotOptimize(table.Text(row, TBusColumn(column)));
        }
    }
    state.SetLabel(CaptureName(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * table.RowCount());
}
BENCHMARK(BM_RowTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole text of every transaction, as the CLI's CSV and JSON write it.
void BM_WholeTexts(benchmark::State& state)
{
    const TQvGpibMon& store = Capture(int(state.range(0)));
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    for (auto _ : state) {
        for (qint64 t = 0; t < bus.Count(); ++t) {
            benchmark::DoNotOptimize(BusText::Text(store, bus, t));
            benchmark::DoNotOptimize(BusText::Notes(bus, t));
        }
    }
    state.SetLabel(CaptureName(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * bus.Count());
}
BENCHMARK(BM_WholeTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The bus table's filter over every transaction: conditions on addresses, kinds and warnings, and
// one on the text, which has to render each row it looks at.
const char* const kFilters[] = {"talker=10,kind=response", "listener=10", "warnings", "text~READ"};

void BM_Filter(benchmark::State& state)
{
    const TQvGpibMon& store = Capture(int(state.range(0)));
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    const char* expression = kFilters[state.range(1)];
    const std::optional<TBusFilter> filter = TBusFilter::Parse(QString::fromLatin1(expression), nullptr);
    size_t kept = 0;
    for (auto _ : state)
        kept = filter->Rows(store, bus).size();
    state.SetLabel(QStringLiteral("%1: %2").arg(QLatin1String(CaptureName(int(state.range(0)))), QLatin1String(expression)).toStdString());
    state.SetItemsProcessed(state.iterations() * bus.Count());
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_Filter)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

// The text condition as it was first written, for comparison: each row's whole text made
// (BusText::Text), then searched letter case aside.
void BM_FilterTextMade(benchmark::State& state)
{
    const TQvGpibMon& store = Capture(int(state.range(0)));
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    const QString wanted = QStringLiteral("READ");
    size_t kept = 0;
    for (auto _ : state) {
        std::vector<qint64> rows;
        for (qint64 t = 0; t < bus.Count(); ++t) {
            if (BusText::Text(store, bus, t).contains(wanted, Qt::CaseInsensitive))
                rows.push_back(t);
        }
        kept = rows.size();
    }
    state.SetLabel(CaptureName(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * bus.Count());
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_FilterTextMade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
