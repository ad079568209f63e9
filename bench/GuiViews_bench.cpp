// The main window's views of a large capture, on the offscreen platform: how long each view takes
// to fill the log box and how much memory it adds, and how many records per second the live log
// takes during a run on the simulated adapter at zero latency.
#include "app/Main_v001.h"
#include "bench/TBenchCapture.h"
#include "capture/TQvGpibMon_v001.h"
#include "platform/TMpusbApi.h"
#include "platform/qt/TQtUiServices.h"
#include "simulator/TSimAdapter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A window with its settings file in a temporary folder, holding `records` records.
struct TWindow {
    explicit TWindow(qint64 records) : fForm(fDir.filePath(QStringLiteral("Pelorix8.ini")))
    {
        FillBenchCapture(fForm.QvGpibMon1(), records);
        fForm.show();
    }
    QTemporaryDir fDir;
    TForm1 fForm;
};

void RunView(benchmark::State& state, void (TForm1::*view)())
{
    TWindow window(state.range(0));
    double addedBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.fForm.Memo1->clear();
        QApplication::processEvents();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        (window.fForm.*view)();
        QApplication::processEvents();
        state.PauseTiming();
        addedBytes = double(HeapInUse()) - double(before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["lines"] = double(window.fForm.Memo1->document()->blockCount());
    state.counters["added_MB"] = addedBytes / 1e6;
}

void BM_ShowLogSimple(benchmark::State& state) { RunView(state, &TForm1::ShowLogSimple); }
void BM_ShowLogNormal(benchmark::State& state) { RunView(state, &TForm1::ShowLogNormal); }
void BM_ShowLogDetail(benchmark::State& state) { RunView(state, &TForm1::ShowLogDetail); }
void BM_ShowRxAscii(benchmark::State& state) { RunView(state, &TForm1::ShowRxAscii); }
BENCHMARK(BM_ShowLogSimple)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowLogNormal)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowLogDetail)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowRxAscii)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A run of `records` monitor replies of 30 bytes through the window, the adapter answering at once.
void BM_LiveLogRun(benchmark::State& state)
{
    const qint64 records = state.range(0);
    QString text;
    for (qint64 i = 0; i < records; ++i) {
        QString line = QStringLiteral("$03  ");
        for (int j = 0; j < kBenchBytesPerRecord; ++j)
            line += QStringLiteral(" $%1").arg(0x41 + (i + j) % 26, 2, 16, QLatin1Char('0')).toUpper();
        line += QStringLiteral("  ");
        for (int j = 0; j < kBenchBytesPerRecord; ++j)
            line += QStringLiteral(" $02");
        text += line + QLatin1Char('\n');
    }
    QString error;
    const std::optional<TSimScenario> scenario = TSimScenario::Parse(text, &error);
    if (!scenario) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    qint64 captured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TSimAdapter adapter(*scenario);
        adapter.SetLatencyMs(0);
        TMpusbBackend* previous = SetMpusbBackend(&adapter);
        TWindow window(0);
        state.ResumeTiming();
        window.fForm.Menu_File_RunExecute();
        state.PauseTiming();
        captured = window.fForm.QvGpibMon1().GetCountI();
        SetMpusbBackend(previous);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * captured);
    state.counters["records"] = double(captured);
}
BENCHMARK(BM_LiveLogRun)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TQtUiServices services;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
