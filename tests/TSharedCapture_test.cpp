// The shared capture: a run writing it on one thread while views read it on another sees only whole
// records, listeners hear every change once it is whole, and a thread that asks for the capture
// while it writes it is told at once instead of deadlocking.
#include "capture/TSharedCapture.h"
#include "link/TMainLink_v001.h"
#include "link/TQvMpusbapiDll_v001.h"
#include "lines/TLiveLogLines.h"
#include "simulator/TSimAdapter.h"
#include "simulator/TSimScenario.h"
#include "support/TRecordingLinkHost.h"
#include "support/TRecordingUiServices.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// `pairs` transactions: a 4-byte command record, then a 20-byte data record.
TSimScenario Scenario(int pairs)
{
    QStringList lines;
    QString data = QStringLiteral("$0A");
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $%1").arg(0x41 + i, 2, 16);
    for (int i = 0; i < 20; ++i)
        data += QStringLiteral(" $02");
    for (int i = 0; i < pairs; ++i)
        lines << QStringLiteral("$01 $3F $5F $40 $36 $06 $06 $06 $06") << data;
    QString error;
    return *TSimScenario::Parse(lines, &error);
}

// Whether record `i` is whole: as long as the scenario made it, its last byte in place.
bool Whole(const TQvGpibMon& mon, qint64 i)
{
    const TQvGpibData rec = mon.Data(i);
    return i % 2 == 0 ? rec.Dat.size() == 4 && rec.Dat[3] == 0x36 : rec.Dat.size() == 20 && rec.Dat[19] == 0x54;
}

TEST(SharedCapture, ARunWritingWhileViewsReadShowsOnlyWholeRecords)
{
    constexpr int kPairs = 20000;
    TRecordingUiServices ui;
    TSimAdapter sim(Scenario(kPairs));
    sim.SetLatencyMs(0);
    TMpusbBackend* previous = SetMpusbBackend(&sim);
    TQvMpusbapiDll usb;
    TSharedCapture capture;
    TSilentLinkHost host;
    TMainLink link(usb, capture, host);

    // A listener checks each change on the run's thread, as the window's queue would take it.
    std::atomic<qint64> heard{0};
    std::atomic<int> brokenHeard{0};
    const auto listening = capture.Listen([&](const TCaptureChange& change) {
        const TSharedCapture::TRead mon = capture.Read();
        if (change.fRecords > 0 && !Whole(*mon, change.fRecords - 1))
            ++brokenHeard;
        heard = change.fRecords;
    });
    // A live log shows what the capture gains from its making on: made before the run starts, it
    // must show every record (made after, a slow start on a busy machine would miss the first).
    TLiveLogLines live(capture);
    std::atomic<bool> ran{false};
    std::atomic<bool> done{false};
    std::thread run([&] {
        ran = link.GpibMonRun();
        done = true;
    });

    // Meanwhile the live log and plain guards read the newest records as fast as they can.
    qint64 reads = 0;
    qint64 broken = 0;
    while (!done) {
        live.AppendRecords(capture.State());
        const TSharedCapture::TRead mon = capture.Read();
        const qint64 count = mon->GetCountI();
        if (count > 0 && !Whole(*mon, count - 1))
            ++broken;
        ++reads;
    }
    run.join();
    SetMpusbBackend(previous);

    EXPECT_TRUE(ran);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(brokenHeard, 0);
    ASSERT_EQ(capture.Read()->GetCountI(), 2 * kPairs);
    live.AppendRecords(capture.State());
    EXPECT_EQ(live.Line(1), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(live.Line(2 * kPairs - 1), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
}

TEST(SharedCapture, ListenersHearChangesOnceTheWriteIsDone)
{
    TSharedCapture capture;
    std::vector<TCaptureChange> heard;
    {
        const auto listening = capture.Listen([&](const TCaptureChange& change) { heard.push_back(change); });
        const quint64 start = capture.State().fGeneration;
        {
            const TSharedCapture::TWrite mon = capture.Write();
            mon->AddI(GpibMode::Closing);
            mon->AddJ('A', 0);
            EXPECT_TRUE(heard.empty()) << "heard before the record was whole";
        }
        capture.Write()->SetMyAds(4); // no change of records: nothing to hear
        capture.Write()->Reset();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0], (TCaptureChange{1, start}));
        EXPECT_EQ(heard[1], (TCaptureChange{0, start + 1}));
    }
    capture.Write()->AddI(GpibMode::Closing);
    EXPECT_EQ(heard.size(), 2u) << "heard after it stopped listening";
}

TEST(SharedCapture, AskingForTheCaptureWhileWritingItIsRefused)
{
    TSharedCapture capture;
    std::atomic<bool> refused{false};
    std::thread other;
    {
        const TSharedCapture::TWrite mon = capture.Write();
        EXPECT_THROW(capture.Read(), std::logic_error);
        EXPECT_THROW(capture.Write(), std::logic_error);
        EXPECT_THROW(capture.State(), std::logic_error);
        // Another thread simply waits its turn: it is not refused.
        other = std::thread([&] {
            try {
                capture.State();
            } catch (const std::logic_error&) {
                refused = true;
            }
        });
        mon->AddI(GpibMode::Closing);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    other.join();
    EXPECT_FALSE(refused);
}

} // namespace
