// The simulated adapter's scenario reader on arbitrary text; a scenario it accepts is then played
// through the adapter for a few monitor replies.
#include "TFuzzSupport.h"
#include "platform/TAnsiText.h"
#include "platform/TMpusbApi.h"
#include "simulator/TSimAdapter.h"
#include "simulator/TSimScenario.h"

// Decodes the input to text and parses it; a refused text must come with an error message. Each
// step of an accepted scenario must hold equally many data and state bytes, at most
// kSimMaxReplyBytes. The steps are checked before an adapter is built from the scenario, and both
// pipes are opened before the first request.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSilentUiServices ui;
    QString error;
    const std::optional<TSimScenario> scenario =
        TSimScenario::Parse(AnsiText::Decode(QByteArrayView(data, qsizetype(size))), &error);
    if (!scenario) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    for (size_t n = 0; n < scenario->StepCount(); ++n) {
        const TSimStep step = scenario->Step(n);
        if (step.fDat.size() > kSimMaxReplyBytes || step.fDat.size() != step.fCnt.size())
            __builtin_trap();
    }

    TSimAdapter adapter(*scenario);
    adapter.SetLatencyMs(0);
    quint64 now = 0;
    // Each look at the clock moves it on by 1000, so the played time passes without a real wait.
    adapter.SetClock([&now] { return now += 1000; });
    const TMpusbHandle tx = adapter.Open(0, TSimAdapter::kVidPid, TSimAdapter::kEndpoint, kMpusbWrite, 0);
    const TMpusbHandle rx = adapter.Open(0, TSimAdapter::kVidPid, TSimAdapter::kEndpoint, kMpusbRead, 0);
    quint8 request[64] = {0x10};
    quint8 reply[64];
    quint32 count = 0;
    adapter.Write(tx, request, 1, &count, 500);
    adapter.Read(rx, reply, 64, &count, 500);
    // Only byte 0 changes, as every request sent is one byte long.
    request[0] = 0x12;
    for (int n = 0; n < 8; ++n) {
        adapter.Write(tx, request, 1, &count, 500);
        // A failed read ends the play before the check below, which would otherwise look at bytes
        // left by an earlier read.
        if (!adapter.Read(rx, reply, 64, &count, 500))
            break;
        if (reply[2] > 30)
            __builtin_trap();
    }
    adapter.Close(tx);
    adapter.Close(rx);
    return 0;
}
