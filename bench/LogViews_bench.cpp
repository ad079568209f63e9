// The log views over a capture at the size of a long run: building each view's index, rendering all
// its lines, finding a text that only the end of the capture holds, and saving the detailed log.
#include "analysis/TBusText.h"
#include "bench/TBenchCapture.h"
#include "platform/TAnsiText.h"
#include "lines/TLogAsciiLines.h"
#include "lines/TLogDetailLines.h"
#include "lines/TLogFind.h"
#include "lines/TLogNormalLines.h"
#include "lines/TLogSimpleLines.h"
#include "lines/TLogText.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

enum TView { kSimple, kNormal, kDetail, kAscii };

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The bench capture of `records` records, then a sent line and a block that nothing before holds.
TQvGpibMon& Capture(qint64 records)
{
    static std::map<qint64, std::unique_ptr<TQvGpibMon>> captures;
    std::unique_ptr<TQvGpibMon>& store = captures[records];
    if (!store) {
        store = std::make_unique<TQvGpibMon>();
        FillBenchCapture(*store, records);
        store->AddI(GpibMode::Sent);
        for (char c : QByteArray("*IDN?"))
            store->AddJ(quint8(c), 0);
        store->AddI(GpibMode::Closing);
        for (char c : QByteArray("LASTMARK"))
            store->AddJ(quint8(c), GpibLine::Eoi);
    }
    return *store;
}

// The bench capture of `records` records stamped a microsecond apart, as a run's are.
const TQvGpibMon& TimedCapture(qint64 records)
{
    static std::map<qint64, std::unique_ptr<TQvGpibMon>> captures;
    std::unique_ptr<TQvGpibMon>& store = captures[records];
    if (!store) {
        store = std::make_unique<TQvGpibMon>();
        FillBenchCapture(*store, records, 1000);
    }
    return *store;
}

std::unique_ptr<TLogLines> MakeView(TView view, const TQvGpibMon& mon, TLogPrefixSwitches prefix = {})
{
    switch (view) {
    case kSimple: return std::make_unique<TLogSimpleLines>(mon, prefix);
    case kNormal: return std::make_unique<TLogNormalLines>(mon, prefix);
    case kDetail: return std::make_unique<TLogDetailLines>(mon, prefix);
    case kAscii: return std::make_unique<TLogAsciiLines>(mon);
    }
    return nullptr;
}

const char* const kViewNames[] = {"simple", "normal", "detail", "ascii"};

void BM_BuildView(benchmark::State& state)
{
    const TView view = TView(state.range(0));
    const TQvGpibMon& mon = Capture(state.range(1));
    double heap = 0;
    qint64 lines = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        std::unique_ptr<TLogLines> built = MakeView(view, mon);
        state.PauseTiming();
        heap = double(HeapInUse()) - double(before);
        lines = built->Count();
        built.reset();
        state.ResumeTiming();
    }
    state.SetLabel(kViewNames[view]);
    state.counters["lines"] = double(lines);
    state.counters["index_MB"] = heap / 1e6;
}
BENCHMARK(BM_BuildView)
    ->ArgsProduct({{kSimple, kNormal, kDetail, kAscii}, {100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

void BM_RenderAllLines(benchmark::State& state)
{
    const TView view = TView(state.range(0));
    const std::unique_ptr<TLogLines> lines = MakeView(view, Capture(1000000));
    for (auto _ : state) {
        qint64 chars = 0;
        lines->Visit(0, lines->Count(), [&chars](qint64, QStringView line) {
            chars += line.size();
            return true;
        });
        benchmark::DoNotOptimize(chars);
    }
    state.SetLabel(kViewNames[view]);
    state.SetItemsProcessed(state.iterations() * lines->Count());
}
BENCHMARK(BM_RenderAllLines)->DenseRange(kSimple, kAscii)->Unit(benchmark::kMillisecond);

// Every line with its record's number and time of day before it.
void BM_RenderDressedLines(benchmark::State& state)
{
    const TView view = TView(state.range(0));
    const std::unique_ptr<TLogLines> lines = MakeView(view, TimedCapture(1000000), {true, true});
    for (auto _ : state) {
        qint64 chars = 0;
        lines->Visit(0, lines->Count(), [&chars](qint64, QStringView line) {
            chars += line.size();
            return true;
        });
        benchmark::DoNotOptimize(chars);
    }
    state.SetLabel(kViewNames[view]);
    state.SetItemsProcessed(state.iterations() * lines->Count());
}
BENCHMARK(BM_RenderDressedLines)->DenseRange(kSimple, kDetail)->Unit(benchmark::kMillisecond);

// The detailed log with numbers and times searched from the top for the time of its last record:
// every line is rendered, as the table of distinct lines no longer covers them.
void BM_FindDressedDetail(benchmark::State& state)
{
    const TQvGpibMon& mon = TimedCapture(1000000);
    const TLogDetailLines lines(mon, {true, true});
    const TLogSearch search(BusText::Clock(mon.TimeNs(mon.GetCountI() - 1), mon.TimeBase()), Qt::CaseSensitive);
    qint64 found = -1;
    for (auto _ : state)
        found = lines.FindLine(0, lines.Count(), search, true);
    if (found != lines.Count() - kBenchBytesPerRecord)
        state.SkipWithError("the match is not at the end");
    state.counters["lines"] = double(lines.Count());
}
BENCHMARK(BM_FindDressedDetail)->Unit(benchmark::kMillisecond);

// From the top to the one match at the end: every line is searched.
void BM_FindToTheEnd(benchmark::State& state)
{
    const TView view = TView(state.range(0));
    const bool anyCase = state.range(1) != 0;
    const std::unique_ptr<TLogLines> lines = MakeView(view, Capture(1000000));
    const QString text = view == kDetail ? (anyCase ? QStringLiteral("atn=--") : QStringLiteral("ATN=--"))
                                         : (anyCase ? QStringLiteral("lastmark") : QStringLiteral("LASTMARK"));
    const TLogSearch search(text, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    qint64 found = -1;
    for (auto _ : state) {
        const std::optional<TLogMatch> match = LogFind::Find(*lines, search, {}, true, false);
        found = match ? match->fPos.fLine : -1;
    }
    if (found < lines->Count() - 20)
        state.SkipWithError("the match is not at the end");
    state.SetLabel(std::string(kViewNames[view]) + (anyCase ? ", any case" : ""));
    state.counters["lines"] = double(lines->Count());
}
BENCHMARK(BM_FindToTheEnd)->ArgsProduct({{kSimple, kNormal, kDetail, kAscii}, {0, 1}})->Unit(benchmark::kMillisecond);

// The edited-data save of the detailed log, written line by line into a file.
void BM_SaveDetail(benchmark::State& state)
{
    const TLogDetailLines lines(Capture(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("detail.txt"));
    double heap = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TAnsiTextWriter writer(path, TAnsiTextWriter::TMode::Replace);
        size_t peak = before;
        LogText::Write(lines, writer, [&peak](qint64) {
            peak = std::max(peak, HeapInUse());
            return true;
        });
        writer.Commit();
        heap = double(peak) - double(before);
    }
    state.counters["lines"] = double(lines.Count());
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["heap_peak_MB"] = heap / 1e6;
}
BENCHMARK(BM_SaveDetail)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
