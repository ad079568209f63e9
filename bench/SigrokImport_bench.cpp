// Opening a long logic-analyser recording: 100 million samples of 16 channels (a sigrok session of
// 200 MB of samples, written once with libsigrok's own srzip output), imported as a capture.
// Target: at most 5 s and 100 MB resident.
#include "capture/TQvGpibMon_v001.h"
#include "bench/TProcessMemory.h"
#include "import/TSigrokImport.h"
#include "import/TSigrokImportMessage.h"
#include "support/sigrok/TGpibBusSamples.h"
#include "support/sigrok/TSigrokWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr quint64 kSamples = 100'000'000;
constexpr quint64 kSampleRate = 2'000'000;
// Samples are handed to the writer in pieces of about this many.
constexpr size_t kPiece = 2'000'000;

enum TTraffic { kTypical, kSaturated };

// Bus traffic as an instrument session has it: the controller addresses a device (three command
// bytes) and a message of 10 to 60 characters goes over, ended by CR LF, LF or EOI, with handshakes
// of varying length and pauses between messages: about 17 samples per byte on average. Saturated:
// the same messages back to back with the shortest handshake (5 samples a byte, 400,000 bytes per
// second at this rate), the most bytes, and so the largest capture, a recording of this length holds.
void Generate(const QString& path, TTraffic traffic)
{
    TSigrokWriter writer(path, TGpibBusSamples::ChannelNames(), kSampleRate);
    TGpibBusSamples bus;
    bus.Hold(GpibLine::Ren);
    std::mt19937 random(1488);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const bool saturated = traffic == kSaturated;
    const auto send = [&](quint8 byte, quint8 state) {
        if (saturated)
            bus.Byte(byte, state, 1, 2, 2);
        else
            bus.Byte(byte, state, pick(1, 4), pick(2, 8), pick(1, 8));
    };
    for (;;) {
        for (const quint8 command : {quint8(0x3F), quint8(0x20 + pick(1, 30)), quint8(0x40)})
            send(command, GpibLine::Atn);
        const int length = pick(10, 60);
        const int end = pick(0, 2);
        for (int i = 0; i < length; ++i) {
            const bool last = i == length - 1;
            quint8 byte = quint8(pick(0x20, 0x7E));
            if (last && end < 2)
                byte = '\n';
            if (i == length - 2 && end == 0)
                byte = '\r';
            send(byte, last && end == 2 ? GpibLine::Eoi : 0);
        }
        if (!saturated)
            bus.Idle(pick(20, 400));
        if (bus.Next() >= kSamples)
            break;
        if (bus.Samples().size() >= kPiece)
            writer.Append(bus.Take());
    }
    // The last message is still held: cut it at the sample count.
    const auto over = static_cast<size_t>(bus.Next() - kSamples);
    std::vector<quint16> rest = bus.Take();
    rest.resize(rest.size() - over);
    writer.Append(rest);
    QString error;
    if (!writer.Finish(&error))
        throw std::runtime_error(error.toStdString());
}

// Each recording is written once, at its first use, into a temporary folder; with
// PELORIX8_SIGROK_BENCH_DIR set, into that folder instead, where it stays for the next run (and for
// timing pelorix8-cli on it).
QString Recording(TTraffic traffic)
{
    static QTemporaryDir temporary;
    const QByteArray kept = qgetenv("PELORIX8_SIGROK_BENCH_DIR");
    const QDir dir(kept.isEmpty() ? temporary.path() : QString::fromLocal8Bit(kept));
    const QString file = dir.filePath(traffic == kSaturated ? QStringLiteral("saturated-100M.sr") : QStringLiteral("typical-100M.sr"));
    if (!QFile::exists(file))
        Generate(file, traffic);
    return file;
}

void BM_ImportSigrok(benchmark::State& state)
{
    const QString path = Recording(static_cast<TTraffic>(state.range(0)));
    const double fileBytes = double(QFile(path).size());
    qint64 records = 0;
    qint64 bytes = 0;
    double peak = 0;
    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TQvGpibMon>();
        ResetPeak();
        before = StatusBytes("VmRSS");
        state.ResumeTiming();
        const TSigrokImportResult result = ImportSigrokSession(path, *store);
        state.PauseTiming();
        peak = StatusBytes("VmHWM");
        if (!result.Ok())
            state.SkipWithError(FaultLine(SigrokImportFault(result, TMessageLanguage::English)).toStdString().c_str());
        records = store->GetCountI();
        bytes = 0;
        for (qint64 i = 0; i < records; ++i)
            bytes += store->GetCountJ(i);
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(kSamples));
    state.counters["records"] = double(records);
    state.counters["bus_bytes"] = double(bytes);
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["rss_before_MB"] = before / 1e6;
    state.counters["rss_peak_MB"] = peak / 1e6;
}
BENCHMARK(BM_ImportSigrok)->Arg(kTypical)->Arg(kSaturated)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

} // namespace
