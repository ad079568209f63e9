// The window's bus table over a million records: find (Ctrl+F, F3, Shift+F3) of a text no row holds,
// so every row is looked at in every column shown (the worst case), with and without regard to
// letter case; and a sort by a column of the window's own words (bench/BusStats_bench.cpp times the
// order by the table's texts). The captures are those of bench/BusStats_bench.cpp, stamped as a run
// stamps them, so the table shows all its columns: the long run (125,000 transactions) and the
// conversations (185,841).
#include "analysis/TBusAnalysis.h"
#include "bench/TBenchCapture.h"
#include "bench/TBenchConversations.h"
#include "capture/TSharedCapture.h"
#include "controls/TBusModels.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qint64 kRecords = 1000000;
constexpr qint64 kStepNs = 100000;

struct TShown {
    TSharedCapture fCapture;
    TBusAnalysis fBus;
    TBusModel fModel;
};

TShown& Capture(int which)
{
    static std::unique_ptr<TShown> captures[2];
    std::unique_ptr<TShown>& c = captures[which];
    if (!c) {
        c = std::make_unique<TShown>();
        {
            const TSharedCapture::TWrite store = c->fCapture.Write();
            if (which == 0)
                FillBenchCapture(*store, kRecords, kStepNs);
            else
                FillConversations(*store, kRecords, kStepNs);
        }
        c->fBus = TBusAnalysis::Decode(*c->fCapture.Read());
        c->fModel.Show(&c->fCapture, &c->fBus);
    }
    return *c;
}

const char* CaptureName(int which)
{
    return which == 0 ? "long run" : "conversations";
}

void BM_BusFindNothing(benchmark::State& state)
{
    const TShown& c = Capture(int(state.range(0)));
    const Qt::CaseSensitivity sensitivity = state.range(1) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::vector<TBusColumn> columns;
    for (int column = 0; column < kBusColumns; ++column)
        columns.push_back(TBusColumn(column));
    const QString wanted = QStringLiteral("NO SUCH TEXT");
    for (auto _ : state) {
        const auto found = c.fModel.Find(0, true, wanted, sensitivity, columns);
        if (found)
            state.SkipWithError("found a text no row holds");
    }
    state.SetLabel(std::string(CaptureName(int(state.range(0)))) + (state.range(1) ? ", case sensitive" : ", case aside"));
    state.SetItemsProcessed(state.iterations() * c.fModel.rowCount());
    state.counters["rows"] = double(c.fModel.rowCount());
}
BENCHMARK(BM_BusFindNothing)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
// One column at a time: where the time goes.
void BM_BusFindNothingInColumn(benchmark::State& state)
{
    const TShown& c = Capture(int(state.range(0)));
    const auto column = TBusColumn(state.range(1));
    const QString wanted = QStringLiteral("NO SUCH TEXT");
    for (auto _ : state)
        benchmark::DoNotOptimize(c.fModel.Find(0, true, wanted, Qt::CaseInsensitive, {column}));
    state.SetLabel(std::string(CaptureName(int(state.range(0)))) + ", " + TBusTable::Heading(column).toStdString());
}
BENCHMARK(BM_BusFindNothingInColumn)->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, kBusColumns - 1, 1)})->Unit(benchmark::kMillisecond);

// The find as it was first written, for comparison: every cell shown made and searched (through
// the model's Text, which reads the capture under a guard per cell where the find took one per
// 4,096 rows).
void BM_BusFindNothingCellsMade(benchmark::State& state)
{
    const TShown& c = Capture(int(state.range(0)));
    const QString wanted = QStringLiteral("NO SUCH TEXT");
    const qint64 rows = c.fModel.rowCount();
    for (auto _ : state) {
        for (qint64 row = 0; row < rows; ++row) {
            for (int column = 0; column < kBusColumns; ++column) {
                if (c.fModel.Text(row, TBusColumn(column)).contains(wanted, Qt::CaseInsensitive))
                    state.SkipWithError("found a text no row holds");
            }
        }
    }
    state.SetLabel(CaptureName(int(state.range(0))));
}
BENCHMARK(BM_BusFindNothingCellsMade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A heading clicked: the order of a column by the texts the window shows, going down.
void BM_BusTableSortShown(benchmark::State& state)
{
    TShown& c = Capture(int(state.range(0)));
    const auto column = TBusColumn(state.range(1));
    for (auto _ : state) {
        c.fModel.SetOrder(column, Qt::DescendingOrder);
        state.PauseTiming();
        c.fModel.SetOrder(std::nullopt);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(CaptureName(int(state.range(0)))) + ", " + TBusTable::Heading(column).toStdString());
}
BENCHMARK(BM_BusTableSortShown)
    ->ArgsProduct({{0, 1}, {int(TBusColumn::Kind), int(TBusColumn::Talker), int(TBusColumn::End), int(TBusColumn::Notes)}})
    ->Unit(benchmark::kMillisecond);

} // namespace
