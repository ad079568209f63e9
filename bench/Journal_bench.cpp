// What the run journal costs a monitor run: the same run on the simulated adapter without latency,
// with and without a journal beside it. The journal writes on its own thread, so the figure that
// counts is the CPU time of the whole process per record (both threads), not the run's wall time.
#include "capture/TSharedCapture.h"
#include "journal/TRunJournal.h"
#include "link/TMainLinkHost_v001.h"
#include "link/TMainLink_v001.h"
#include "link/TQvMpusbapiDll_v001.h"
#include "simulator/TSimAdapter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class TDiscardingHost : public TMainLinkHost {
public:
    void LogAppend(const QString& line) override { fChars += line.size(); }
    void LogClear() override {}
    void LogSetEnabled(bool) override {}
    int MacroLineCount() override { return 0; }
    QString MacroLine(int) override { return QString(); }
    void MacroSetEnabled(bool) override {}
    void SetBusyCursor(bool) override {}
    void SetRunningCommands(bool) override {}
    qint64 fChars = 0;
};

// `pairs` transactions: a command record addressing a listener, then a 20-byte data record.
TSimScenario Scenario(int pairs)
{
    QStringList lines;
    QString data = QStringLiteral("$0A");
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $%1").arg(0x30 + i, 2, 16);
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $02");
    for (int i = 0; i < pairs; ++i)
        lines << QStringLiteral("$01 $3F $5F $40 $36 $06 $06 $06 $06") << data;
    QString error;
    return *TSimScenario::Parse(lines, &error);
}

void RunMonitor(benchmark::State& state, bool journal)
{
    const TSimScenario scenario = Scenario(static_cast<int>(state.range(0)));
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
        std::unique_ptr<TRunJournal> writer = journal ? TRunJournal::StartPlain(capture, path) : nullptr;
        if (!link.GpibMonRun())
            state.SkipWithError("the run did not end with its closing sequence");
        if (writer) {
            writer->Finish();
            if (writer->Failed() || writer->Records() != capture.Read()->GetCountI())
                state.SkipWithError("the journal does not hold every record");
            journalBytes = QFileInfo(path).size();
        }
        records += capture.Read()->GetCountI();
        SetMpusbBackend(previous);
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["journal_bytes"] = static_cast<double>(journalBytes);
}

void BM_MonitorRunNoJournal(benchmark::State& state)
{
    RunMonitor(state, false);
}
BENCHMARK(BM_MonitorRunNoJournal)->Arg(50000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_MonitorRunJournal(benchmark::State& state)
{
    RunMonitor(state, true);
}
BENCHMARK(BM_MonitorRunJournal)->Arg(50000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
