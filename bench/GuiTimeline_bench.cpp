// The timeline strip over a million records on the offscreen platform: building its summary from
// the store (after a load or a run), and redrawing the strip at any zoom, from the whole capture
// down to a few records across, with and without record times.
#include "analysis/TTimeline.h"
#include "bench/TBenchCapture.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TTimelineStrip.h"

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qint64 kRecords = 1000000;
constexpr qint64 kStepNs = 100000;
constexpr int kStripWidth = 1200;

const TQvGpibMon& Store(bool timed)
{
    static TQvGpibMon stores[2];
    TQvGpibMon& store = stores[timed ? 1 : 0];
    if (store.GetCountI() == 0)
        FillBenchCapture(store, kRecords, timed ? kStepNs : 0);
    return store;
}

void BM_TimelineBuild(benchmark::State& state)
{
    const TQvGpibMon& store = Store(state.range(0) != 0);
    for (auto _ : state) {
        const TTimeline timeline = TTimeline::Build(store);
        benchmark::DoNotOptimize(timeline.Talkers());
    }
    state.SetLabel(state.range(0) ? "with times" : "without times");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TimelineBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// range(0): with times; range(1): wheel notches in from the whole capture (each shows 0.8 of the last).
void BM_TimelineRedraw(benchmark::State& state)
{
    TTimelineStrip strip;
    strip.resize(kStripWidth, strip.sizeHint().height());
    strip.SetTimeline(std::make_shared<const TTimeline>(TTimeline::Build(Store(state.range(0) != 0))));
    const QPointF middle = strip.PlotRect().center();
    QWheelEvent wheel{middle, middle, QPoint(), QPoint(0, int(120 * state.range(1))), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false};
    QApplication::sendEvent(&strip, &wheel);
    strip.ShowRecords(kRecords / 2, kRecords / 2 + 40);
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        strip.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(state.range(0) ? "with times" : "without times");
    state.counters["records_across"] = strip.Timeline()->HasTimes() ? strip.ViewSpan() / kStepNs : strip.ViewSpan();
}
BENCHMARK(BM_TimelineRedraw)
    ->ArgsProduct({{0, 1}, {0, 20, 40, 60}})
    ->Unit(benchmark::kMillisecond);

} // namespace
