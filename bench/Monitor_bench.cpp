// The monitor run's own cost per record: the simulated adapter answers at once (no latency), so what
// is measured is the loop, the packet handling, the capture store and the live log rendering. A real
// adapter paces the loop far below this; the run must never be the bottleneck.
// With a journal beside the run: what the journal costs, as the CPU time of the whole process per
// record (the journal writes on its own thread, so the run's wall time alone would hide it).
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLinkHost_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"
#include "journal/TRunJournal.h"
#include "simulator/TSimAdapter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A host that takes every live log line and throws it away.
class TDiscardingHost : public TMainLinkHost {
public:
    void LogAppend(const QString& line) override { fChars += line.size(); }
    void LogClear() override {}
    void LogSetEnabled(bool) override {}
    int MacroLineCount() override { return 1; }
    QString MacroLine(int) override { return QStringLiteral("MEAS:VOLT:DC?"); }
    void MacroSetEnabled(bool) override {}
    void SetBusyCursor(bool) override {}
    void SetRunningCommands(bool) override {}
    qint64 fChars = 0;
};

// `pairs` bus transactions: a command record addressing a listener (or, with `answer`, the adapter
// as talker), then a 20-byte data record.
TSimScenario Scenario(int pairs, bool answer)
{
    QStringList lines{QStringLiteral("# %1 5").arg(QLatin1String(SimDirective::kMyAddress))};
    const QString command = answer ? QStringLiteral("$01 $3F $5F $45 $20 $06 $06 $06 $06")
                                   : QStringLiteral("$01 $3F $5F $40 $36 $06 $06 $06 $06");
    QString data = QStringLiteral("$0A");
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $%1").arg(0x30 + i, 2, 16);
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $02");
    for (int i = 0; i < pairs; ++i)
        lines << command << data;
    QString error;
    return *TSimScenario::Parse(lines, &error);
}

void RunMonitor(benchmark::State& state, bool answer, bool journal = false)
{
    const int pairs = static_cast<int>(state.range(0));
    const TSimScenario scenario = Scenario(pairs, answer);
    QTemporaryDir folder;
    qint64 records = 0;
    qint64 journalBytes = 0;
    for (auto _ : state) {
        TSimAdapter sim(scenario);
        sim.SetLatencyMs(0);
        TMpusbBackend* previous = SetMpusbBackend(&sim);
        TQvMpusbapiDll usb;
        TSharedCapture capture;
        TDiscardingHost host;
        TMainLink link(usb, capture, host);
        const QString path = folder.filePath(QStringLiteral("run.sys"));
        const std::unique_ptr<TRunJournal> writer = journal ? TRunJournal::StartPlain(capture, path) : nullptr;
        if (!link.GpibMonRun())
            state.SkipWithError("the run did not end with its closing sequence");
        if (writer) {
            writer->Finish();
            if (writer->Failed() || writer->Records() != capture.Read()->GetCountI())
                state.SkipWithError("the journal does not hold every record");
            journalBytes = QFileInfo(path).size();
            // A run journals into a new file: dropping the last one's pages is not this run's work.
            state.PauseTiming();
            QFile::remove(path);
            state.ResumeTiming();
        }
        records += capture.Read()->GetCountI();
        benchmark::DoNotOptimize(host.fChars);
        SetMpusbBackend(previous);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    if (journal)
        state.counters["journal_bytes"] = static_cast<double>(journalBytes);
}

void BM_MonitorRun(benchmark::State& state)
{
    RunMonitor(state, false);
}
BENCHMARK(BM_MonitorRun)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every command record addresses the adapter to talk, so each one is answered with a macro line.
void BM_MonitorRunAnswering(benchmark::State& state)
{
    RunMonitor(state, true);
}
BENCHMARK(BM_MonitorRunAnswering)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run, once without and once with a journal, both as process CPU time.
void BM_MonitorRunNoJournal(benchmark::State& state)
{
    RunMonitor(state, false, false);
}
BENCHMARK(BM_MonitorRunNoJournal)->Arg(50000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MonitorRunJournal(benchmark::State& state)
{
    RunMonitor(state, false, true);
}
BENCHMARK(BM_MonitorRunJournal)->Arg(50000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
