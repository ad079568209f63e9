// An endless run in time compressed: the simulated adapter answers at once, the run keeps only its
// last records (a keep limit) and journals every record into segments in a temporary folder. What
// counts is memory: flat once the limit is reached (the store of the kept records and a little
// more), whatever the run's length, and every record in the journal's segments.
//
// Arguments: the records of the run, and the keep limit (0: none, as before the limit existed).
// Run it alone, once: it writes some gigabytes of journal.
//   KeepLimit_bench --benchmark_filter=BM_KeepLimitRun
#include "bench/TProcessMemory.h"
#include "capture/TKeepLimit.h"
#include "capture/TSharedCapture.h"
#include "journal/TJournalFolder.h"
#include "journal/TRunJournal.h"
#include "link/TMainLinkHost_v001.h"
#include "link/TMainLink_v001.h"
#include "link/TQvMpusbapiDll_v001.h"
#include "simulator/TSimAdapter.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr double kMegabyte = 1e6;

// Stops the run once it has `records` records, and notes the memory as the store first holds the
// limit (without one, a fifth of the run).
class TCountingHost : public TSilentLinkHost {
public:
    TCountingHost(qint64 records, qint64 keep) : fRecords(records), fKeep(keep > 0 ? keep : records / 5) {}
    void LogRecords(const TSharedCapture&, const TCaptureChange& change) override
    {
        if (change.fRecords >= fKeep && fRssAtLimit == 0) {
            fRssAtLimit = StatusBytes("VmRSS");
            ResetPeak();
        }
        if (change.fFirstNumber + change.fRecords >= fRecords && fLink)
            fLink->RequestStop();
    }
    const qint64 fRecords;
    const qint64 fKeep; // the memory is noted from this many records on
    TMainLink* fLink = nullptr;
    double fRssAtLimit = 0;
};

// A bus that never stops: a command record addressing a listener and a 20-byte data record.
TSimScenario LoopingScenario()
{
    QString data = QStringLiteral("$0A");
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $%1").arg(0x30 + i, 2, 16);
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $02");
    const QStringList lines{QStringLiteral("# %1 5").arg(QLatin1String(SimDirective::kMyAddress)),
                            QStringLiteral("# %1").arg(QLatin1String(SimDirective::kLoop)),
                            QStringLiteral("$01 $3F $5F $40 $36 $06 $06 $06 $06"), data};
    QString error;
    return *TSimScenario::Parse(lines, &error);
}

void BM_KeepLimitRun(benchmark::State& state)
{
    const qint64 records = state.range(0);
    const qint64 keep = state.range(1);
    const TSimScenario scenario = LoopingScenario();
    for (auto _ : state) {
        QTemporaryDir folder;
        TSimAdapter sim(scenario);
        sim.SetLatencyMs(0);
        // A run of millions of exchanges: the simulator keeps none of them.
        sim.SetKeepExchanges(false);
        TMpusbBackend* previous = SetMpusbBackend(&sim);
        TQvMpusbapiDll usb;
        TSharedCapture capture;
        TCountingHost host(records, keep);
        TMainLink link(usb, capture, host);
        host.fLink = &link;
        link.SetKeepLimit(keep);
        TJournalSegments segments;
        if (keep > 0) {
            segments.fRecords = keep;
            segments.fBytes = TJournalSegments::kDefaultBytes;
        }
        const double rssBefore = StatusBytes("VmRSS");
        const std::unique_ptr<TRunJournal> journal =
            TRunJournal::StartRun(capture, folder.path(), QDateTime::currentDateTimeUtc(), segments);
        if (!link.GpibMonRun())
            state.SkipWithError("the run did not end with its closing sequence");
        journal->Finish();
        KeepLimit::Trim(capture, keep);
        const TCaptureChange kept = capture.State();
        const double peak = StatusBytes("VmHWM");
        const double end = StatusBytes("VmRSS");
        qint64 inSegments = 0;
        int segmentFiles = 0;
        for (const TJournalEntry& entry : JournalFolder::List(folder.path())) {
            inSegments += entry.fRecords;
            segmentFiles += int(entry.fSegments.size());
        }
        if (inSegments != kept.fFirstNumber + kept.fRecords || journal->Failed())
            state.SkipWithError("the journal's segments do not hold every record");
        state.counters["records"] = double(kept.fFirstNumber + kept.fRecords);
        state.counters["kept"] = double(kept.fRecords);
        state.counters["in_segments"] = double(inSegments);
        state.counters["segments"] = segmentFiles;
        state.counters["rss_before_MB"] = rssBefore / kMegabyte;
        state.counters["rss_at_limit_MB"] = host.fRssAtLimit / kMegabyte;
        state.counters["peak_after_limit_MB"] = peak / kMegabyte;
        state.counters["rss_end_MB"] = end / kMegabyte;
        SetMpusbBackend(previous);
    }
}
BENCHMARK(BM_KeepLimitRun)
    ->Args({5'000'000, 0})
    ->Args({5'000'000, 1'000'000})
    ->Args({50'000'000, 1'000'000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
