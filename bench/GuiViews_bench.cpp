// The main window's views of a large capture, on the offscreen platform: how long each view command
// takes until the log box has painted its first screen, and how much memory it adds; scrolling and
// finding in the detailed log; and a monitor run through the window on the simulated adapter at zero
// latency, with the records per second the live log keeps up with and the memory each record adds.
#include "app/Main_v001.h"
#include "bench/TBenchCapture.h"
#include "capture/TQvGpibMon_v001.h"
#include "analysis/TBusAnalysis.h"
#include "controls/TBusView.h"
#include "controls/TLogBox.h"
#include "controls/TLogFindBar.h"
#include "controls/TLogArea.h"
#include "platform/TMpusbApi.h"
#include "simulator/TSimAdapter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <unistd.h>

namespace {

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Resident memory of the process.
double ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// A window with its settings file in a temporary folder, holding `records` records (and, with
// `marked`, a sent line at the end, the only one whose detail lines show "ATN=--").
struct TWindow {
    explicit TWindow(qint64 records, bool marked = false) : fForm(fDir.filePath(QStringLiteral("Pelorix8.ini")))
    {
        FillBenchCapture(*fForm.Capture().Write(), records);
        if (marked) {
            fForm.Capture().Write()->AddI(GpibMode::Sent);
            for (char c : QByteArray("*IDN?"))
                fForm.Capture().Write()->AddJ(quint8(c), 0);
        }
        fForm.show();
        QApplication::processEvents();
    }
    TLogArea& View() { return *fForm.Memo1->View(); }
    // Paints the log box now, as the screen would.
    void Paint() { View().viewport()->repaint(); }
    QTemporaryDir fDir;
    TForm1 fForm;
};

void RunView(benchmark::State& state, void (TForm1::*view)(), bool bus = false)
{
    TWindow window(state.range(0));
    double addedBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.fForm.Memo1->clear();
        window.fForm.BusView1->Clear();
        QApplication::processEvents();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        (window.fForm.*view)();
        if (bus)
            window.fForm.BusView1->Table()->viewport()->repaint();
        else
            window.Paint();
        state.PauseTiming();
        addedBytes = double(HeapInUse()) - double(before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["lines"] = bus ? double(window.fForm.BusView1->Analysis()->Count()) : double(window.View().LineCount() - 1);
    state.counters["added_MB"] = addedBytes / 1e6;
}

void BM_ShowLogSimple(benchmark::State& state) { RunView(state, &TForm1::ShowLogSimple); }
void BM_ShowLogNormal(benchmark::State& state) { RunView(state, &TForm1::ShowLogNormal); }
void BM_ShowLogDetail(benchmark::State& state) { RunView(state, &TForm1::ShowLogDetail); }
void BM_ShowRxAscii(benchmark::State& state) { RunView(state, &TForm1::ShowRxAscii); }
// The bus analysis: decoding in one pass, then the rows in sight painted; "lines" are transactions.
void BM_ShowBusAnalysis(benchmark::State& state) { RunView(state, &TForm1::ShowBusAnalysis, true); }
BENCHMARK(BM_ShowLogSimple)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowLogNormal)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowLogDetail)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowRxAscii)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowBusAnalysis)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The detailed log of a million records (30 million lines): to the end, to the middle and back to
// the top, each step until the screen is painted. The time is that of one step; the slowest step
// of each kind is a counter.
void BM_ScrollDetail(benchmark::State& state)
{
    TWindow window(state.range(0));
    window.fForm.ShowLogDetail();
    window.Paint();
    TLogArea& view = window.View();
    const qint64 lines = view.LineCount();
    const std::pair<const char*, qint64> steps[] = {{"end_ms", lines}, {"middle_ms", lines / 2}, {"back_ms", 0}};
    std::map<std::string, double> slowest;
    for (auto _ : state) {
        for (const auto& [name, line] : steps) {
            QElapsedTimer timer;
            timer.start();
            view.ScrollToLine(line);
            window.Paint();
            slowest[name] = std::max(slowest[name], timer.nsecsElapsed() / 1e6);
        }
    }
    state.SetItemsProcessed(state.iterations() * 3);
    for (const auto& [name, ms] : slowest)
        state.counters[name] = ms;
    state.counters["lines"] = double(lines - 1);
}
BENCHMARK(BM_ScrollDetail)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Find in the detailed log from the top: the only match is the last record's, so every one of the
// 30 million lines is searched; the time runs until the match is selected and painted.
void BM_FindDetail(benchmark::State& state)
{
    TWindow window(state.range(0), true);
    window.fForm.ShowLogDetail();
    TLogBox& box = *window.fForm.Memo1;
    box.FindBar()->SetText(QStringLiteral("ATN=--"));
    for (auto _ : state) {
        state.PauseTiming();
        window.View().SetSelection({}, {});
        window.Paint();
        state.ResumeTiming();
        if (!box.FindNext(true))
            state.SkipWithError("not found");
        window.Paint();
    }
    state.counters["found_at_line"] = double(window.View().Cursor().fLine);
    state.counters["lines"] = double(window.View().LineCount() - 1);
}
BENCHMARK(BM_FindDetail)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A run of `records` monitor replies of 30 bytes through the window, the adapter answering at once.
void BM_LiveLogRun(benchmark::State& state)
{
    const qint64 records = state.range(0);
    QStringList lines;
    lines.reserve(records);
    QString states;
    for (int j = 0; j < kBenchBytesPerRecord; ++j)
        states += QStringLiteral(" $02");
    for (qint64 i = 0; i < records; ++i) {
        QString line = QStringLiteral("$03  ");
        for (int j = 0; j < kBenchBytesPerRecord; ++j) {
            const int b = 0x41 + (i + j) % 26;
            line += QLatin1String(" $") + QChar(u"0123456789ABCDEF"[b >> 4]) + QChar(u"0123456789ABCDEF"[b & 15]);
        }
        lines << line + QLatin1String("  ") + states;
    }
    QString error;
    const std::optional<TSimScenario> scenario = TSimScenario::Parse(lines, &error);
    lines.clear();
    if (!scenario) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    qint64 captured = 0;
    double grown = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TSimAdapter adapter(*scenario);
        adapter.SetLatencyMs(0);
        // The simulator's own record of the exchanges is no part of the window's memory.
        adapter.SetKeepExchanges(false);
        TMpusbBackend* previous = SetMpusbBackend(&adapter);
        {
            TWindow window(0);
            malloc_trim(0);
            const double before = ResidentBytes();
            QElapsedTimer timer;
            timer.start();
            state.ResumeTiming();
            // The run goes on a worker; the window takes its lines in its event loop until it ends.
            window.fForm.Menu_File_RunExecute();
            while (window.fForm.RunInProgress())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            window.Paint();
            state.PauseTiming();
            seconds = timer.nsecsElapsed() / 1e9;
            grown = ResidentBytes() - before;
            captured = window.fForm.Capture().Read()->GetCountI();
            if (!window.View().AtEnd())
                state.SkipWithError("the live log did not follow the end");
        }
        SetMpusbBackend(previous);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * captured);
    state.counters["records"] = double(captured);
    state.counters["records_per_s"] = double(captured) / seconds;
    state.counters["resident_growth_MB"] = grown / 1e6;
    state.counters["resident_bytes_per_record"] = grown / double(std::max<qint64>(1, captured));
}
BENCHMARK(BM_LiveLogRun)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
