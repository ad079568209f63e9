// The status bar's figures of a run: only the run's records count, the bytes are those of every
// record however the looks fall between them, and the rates are those of about the last second, not
// an average since the start.
#include "capture/TCaptureMeter.h"
#include "capture/TQvGpibMon_v001.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Adds `count` data records of `bytes` bytes each.
void AddRecords(TQvGpibMon& mon, int count, int bytes)
{
    const std::vector<quint8> dat(static_cast<size_t>(bytes), 0x41);
    const std::vector<quint8> cnt(static_cast<size_t>(bytes), 0x02);
    for (int i = 0; i < count; ++i)
        mon.AddRecord(3, dat, cnt);
}

} // namespace

TEST(TCaptureMeterTest, CountsOnlyTheRunsRecordsAndAllTheirBytes)
{
    TQvGpibMon mon;
    AddRecords(mon, 50, 7); // a capture loaded before the run
    TCaptureMeter meter;
    meter.Start(1000, mon.Generation());
    meter.Look(1100, mon);
    EXPECT_EQ(meter.Records(), 0) << "the store before the run empties it";
    EXPECT_EQ(meter.Bytes(), 0);

    mon.Reset();
    // Records of different lengths, some added between two looks, some at once.
    AddRecords(mon, 1, 4);
    meter.Look(1200, mon);
    AddRecords(mon, 2, 20);
    AddRecords(mon, 3, 1);
    meter.Look(1300, mon);
    meter.Look(1400, mon);
    AddRecords(mon, 1, 31);
    meter.Look(1500, mon);
    EXPECT_EQ(meter.Records(), 7);
    EXPECT_EQ(meter.Bytes(), 4 + 2 * 20 + 3 * 1 + 31);

    // The window hears of a run's start after the run has emptied the store and taken records.
    const quint64 before = mon.Generation();
    mon.Reset();
    AddRecords(mon, 3, 5);
    meter.Start(2000, before);
    meter.Look(2100, mon);
    EXPECT_EQ(meter.Records(), 3);
    EXPECT_EQ(meter.Bytes(), 15);
}

TEST(TCaptureMeterTest, RatesAreThoseOfAboutTheLastSecond)
{
    struct TCase {
        const char* fName;
        // Records added before each look; the looks come every 250 ms.
        std::vector<int> fAdded;
        double fRecordsPerSecond;
    };
    const TCase cases[] = {
        {"steady", {100, 100, 100, 100, 100, 100, 100, 100}, 400},
        {"from the first look", {100}, 400},
        {"a burst, then a quiet bus", {1000, 0, 0, 0, 0, 0}, 0},
        {"quiet, then a burst", {0, 0, 0, 0, 0, 0, 500}, 500},
        {"slowing down", {400, 400, 400, 400, 100, 100, 100, 100}, 400},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        TQvGpibMon mon;
        TCaptureMeter meter;
        meter.Start(0, mon.Generation());
        mon.Reset();
        qint64 ms = 0;
        for (const int added : c.fAdded) {
            AddRecords(mon, added, 10);
            meter.Look(ms += 250, mon);
        }
        EXPECT_DOUBLE_EQ(meter.RecordsPerSecond(), c.fRecordsPerSecond);
        EXPECT_DOUBLE_EQ(meter.BytesPerSecond(), 10 * c.fRecordsPerSecond);
    }
}

TEST(TCaptureMeterTest, TheTimeRunsFromTheStartUntilTheStop)
{
    TQvGpibMon mon;
    TCaptureMeter meter;
    meter.Start(5000, mon.Generation());
    EXPECT_EQ(meter.ElapsedMs(5000), 0);
    EXPECT_EQ(meter.ElapsedMs(65250), 60250);
    meter.Stop(70000);
    EXPECT_EQ(meter.ElapsedMs(99000), 65000);
    // A new run starts the time afresh.
    meter.Start(100000, mon.Generation());
    EXPECT_EQ(meter.ElapsedMs(100500), 500);
}
