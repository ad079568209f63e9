// Reply-time statistics: small captures whose reply times are known, with and without times,
// unanswered questions, one device and several, and the nearest-rank percentile itself.
#include "analysis/TBusReplyStats.h"
#include "capture/TQvGpibMon_v001.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

constexpr quint8 kCmd = GpibLine::Atn | GpibLine::Ren;
constexpr quint8 kDat = GpibLine::Ren;
constexpr qint64 kUs = 1000;

// Builds a capture record by record, each stamped (as a recording's times) unless the capture is
// untimed.
class TCapture {
public:
    explicit TCapture(bool timed) : fTimed(timed) {}

    void Cmd(qint64 us, std::initializer_list<int> bytes)
    {
        Open(GpibMode::Command, us);
        for (const int b : bytes)
            fStore.AddJ(quint8(b), kCmd);
    }
    // Data bytes; the last one with EOI when `ended`.
    void Dat(qint64 us, const QByteArray& bytes, bool ended = true)
    {
        Open(ended ? GpibMode::Closing : 3, us);
        for (qsizetype j = 0; j < bytes.size(); ++j)
            fStore.AddJ(quint8(bytes[j]), ended && j == bytes.size() - 1 ? kDat | GpibLine::Eoi : kDat);
    }

    // The controller (0) asks `listen` (a listen address byte, and its secondary or 0) "MEAS?" in two
    // records, 100 us apart, and the device answers `replyUs` after the second; the command record
    // that addresses it to talk lies between, so the reply time must run from the query's last record
    // to the answer's first data record.
    void Exchange(int primary, int secondary, qint64 replyUs)
    {
        const qint64 at = fClockUs;
        fClockUs += 1000000;
        Address(at, 0x40, 0x20 + primary, secondary);
        Dat(at + 10, "MEAS", false);
        Dat(at + 110, "?\n");
        Address(at + 110 + replyUs / 2, 0x40 + primary, 0x20, secondary, true);
        Dat(at + 110 + replyUs, "1.5\n");
        Cmd(at + 120 + replyUs, {0x3F, 0x5F});
    }
    // The controller sends `text` to the listeners and nobody answers.
    void Unanswered(std::initializer_list<int> listeners, const QByteArray& text)
    {
        const qint64 at = fClockUs;
        fClockUs += 1000000;
        Open(GpibMode::Command, at);
        for (const int b : {0x3F, 0x5F, 0x40})
            fStore.AddJ(quint8(b), kCmd);
        for (const int listener : listeners)
            fStore.AddJ(quint8(0x20 + listener), kCmd);
        Dat(at + 10, text);
        Cmd(at + 20, {0x3F, 0x5F});
    }

    std::vector<TBusReplyStats> Stats() const { return BusReplyStats::Of(fStore, TBusAnalysis::Decode(fStore)); }

private:
    void Open(quint8 mode, qint64 us)
    {
        fStore.AddI(mode);
        if (fTimed)
            fStore.SetLastTimeNs(us * kUs, TQvGpibMon::TTimeBase::Recording);
    }
    // UNL UNT, the talker, the listener; a secondary address after the device's own (talker or
    // listener, as `deviceTalks` says).
    void Address(qint64 us, int talker, int listener, int secondary, bool deviceTalks = false)
    {
        Open(GpibMode::Command, us);
        for (const int b : {0x3F, 0x5F, talker}) {
            fStore.AddJ(quint8(b), kCmd);
            if (secondary && deviceTalks && b == talker)
                fStore.AddJ(quint8(0x60 + secondary), kCmd);
        }
        fStore.AddJ(quint8(listener), kCmd);
        if (secondary && !deviceTalks)
            fStore.AddJ(quint8(0x60 + secondary), kCmd);
    }

    bool fTimed;
    TQvGpibMon fStore;
    qint64 fClockUs = 1000;
};

struct TExpected {
    int fPrimary;
    int fSecondary; // 0: none
    qint64 fAnswered, fUnanswered, fTimed;
    qint64 fMinUs, fMedianUs, fP95Us, fMaxUs;
};

void ExpectStats(const std::vector<TBusReplyStats>& stats, const std::vector<TExpected>& expected)
{
    ASSERT_EQ(stats.size(), expected.size());
    for (size_t i = 0; i < stats.size(); ++i) {
        const TBusReplyStats& s = stats[i];
        const TExpected& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.fAddress, (TBusAddress{quint8(e.fPrimary), e.fSecondary ? quint8(e.fSecondary) : TBusAddress::kNone}));
        EXPECT_EQ(s.fAnswered, e.fAnswered);
        EXPECT_EQ(s.fUnanswered, e.fUnanswered);
        EXPECT_EQ(s.fTimed, e.fTimed);
        if (e.fTimed == 0)
            continue;
        EXPECT_EQ(s.fMinNs, e.fMinUs * kUs);
        EXPECT_EQ(s.fMedianNs, e.fMedianUs * kUs);
        EXPECT_EQ(s.fP95Ns, e.fP95Us * kUs);
        EXPECT_EQ(s.fMaxNs, e.fMaxUs * kUs);
    }
}

TEST(TBusReplyStats, KnownReplyTimesPerDevice)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, qint64>> exchanges; // device, reply time in us
        std::vector<TExpected> expected;
    } cases[] = {
        {"one reply", {{10, 12500}}, {{10, 0, 1, 0, 1, 12500, 12500, 12500, 12500}}},
        {"odd count, out of order", {{10, 5000}, {10, 1000}, {10, 3000}}, {{10, 0, 3, 0, 3, 1000, 3000, 5000, 5000}}},
        // The median of an even count is the lower middle time.
        {"even count", {{10, 4000}, {10, 2000}, {10, 1000}, {10, 3000}}, {{10, 0, 4, 0, 4, 1000, 2000, 4000, 4000}}},
        // Two devices, each its own row, by address.
        {"two devices", {{22, 7000}, {10, 2000}, {22, 9000}},
         {{10, 0, 1, 0, 1, 2000, 2000, 2000, 2000}, {22, 0, 2, 0, 2, 7000, 7000, 9000, 9000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCapture capture(true);
        for (const auto& [device, replyUs] : c.exchanges)
            capture.Exchange(device, 0, replyUs);
        ExpectStats(capture.Stats(), c.expected);
    }
}

TEST(TBusReplyStats, TwentyRepliesGiveTheNineteenthAsThe95thPercentile)
{
    TCapture capture(true);
    for (int n = 20; n >= 1; --n)
        capture.Exchange(10, 0, n * 1000);
    ExpectStats(capture.Stats(), {{10, 0, 20, 0, 20, 1000, 10000, 19000, 20000}});
}

TEST(TBusReplyStats, UnansweredQuestionsAndSecondaryAddresses)
{
    TCapture capture(true);
    capture.Exchange(5, 3, 4000);
    capture.Exchange(5, 0, 6000);
    capture.Unanswered({5}, "VOLT?\n");
    capture.Unanswered({5, 7}, "*RST;*IDN? \r\n"); // each listener was asked
    capture.Unanswered({7}, "ID\n");                // HP's identity query, without "?"
    capture.Unanswered({7}, "RANGE 10\n");          // asks nothing
    capture.Unanswered({9}, "MODE\n");              // asks nothing: 9 has no row
    ExpectStats(capture.Stats(), {
                                     {5, 3, 1, 0, 1, 4000, 4000, 4000, 4000}, // by address, as the analysis keys them
                                     {5, 0, 1, 2, 1, 6000, 6000, 6000, 6000},
                                     {7, 0, 0, 2, 0, 0, 0, 0, 0},
                                 });
}

TEST(TBusReplyStats, WithoutTimesCountsOnly)
{
    TCapture capture(false);
    capture.Exchange(10, 0, 3000);
    capture.Exchange(10, 0, 5000);
    capture.Unanswered({10}, "MEAS?\n");
    ExpectStats(capture.Stats(), {{10, 0, 2, 1, 0, 0, 0, 0, 0}});
    EXPECT_TRUE(TCapture(false).Stats().empty());
}

TEST(TBusReplyStats, NearestRank)
{
    std::vector<qint64> hundred;
    for (int i = 1; i <= 100; ++i)
        hundred.push_back(i);
    const struct {
        std::vector<qint64> sorted;
        int percent;
        qint64 value;
    } cases[] = {
        {{7}, 50, 7},       {{7}, 95, 7},        {{1, 2}, 50, 1},      {{1, 2}, 51, 2},     {{1, 2, 3}, 50, 2},
        {{1, 2, 3}, 95, 3}, {hundred, 95, 95},   {hundred, 1, 1},      {hundred, 100, 100}, {{-3, 0, 4}, 34, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 95, 10}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 50, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BusReplyStats::NearestRank(c.sorted, c.percent), c.value) << c.sorted.size() << " " << c.percent;
}

// Bins four to a decade from 1 µs: edges fall in the bin above them, and the ends catch what lies
// outside the scale.
TEST(TBusReplyStats, HistogramBinsOnALogarithmicScale)
{
    const struct {
        qint64 ns;
        int bin;
    } cases[] = {
        {0, 0},          {999, 0},          {1000, 1},          {1777, 1},           {1778, 2},
        {9999, 4},       {10000, 5},        {12500000, 17},     {99999999999, 32},   {100000000000, 33},
        {-5, 0},         {qint64(1) << 62, 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyHistogram::BinOf(c.ns), c.bin) << c.ns;
    EXPECT_EQ(ReplyHistogram::Edge(0), 1000);
    EXPECT_EQ(ReplyHistogram::Edge(1), 1778);
    EXPECT_EQ(ReplyHistogram::Edge(4), 10000);
    EXPECT_EQ(ReplyHistogram::Edge(ReplyHistogram::kEdges - 1), 100000000000);
}

// Each device's answers land in its own bins, one count per timed answer.
TEST(TBusReplyStats, HistogramOfEachDevice)
{
    TCapture capture(true);
    for (const qint64 us : {2000, 2100, 45000, 900000})
        capture.Exchange(10, 0, us);
    capture.Exchange(22, 0, 3);
    const std::vector<TBusReplyStats> stats = capture.Stats();
    ASSERT_EQ(stats.size(), 2u);
    ReplyHistogram::TCounts device10{};
    device10[size_t(ReplyHistogram::BinOf(2000 * kUs))] += 2; // 2.0 ms and 2.1 ms share a bin
    device10[size_t(ReplyHistogram::BinOf(45000 * kUs))] += 1;
    device10[size_t(ReplyHistogram::BinOf(900000 * kUs))] += 1;
    EXPECT_EQ(stats[0].fBins, device10);
    ReplyHistogram::TCounts device22{};
    device22[size_t(ReplyHistogram::BinOf(3 * kUs))] = 1;
    EXPECT_EQ(stats[1].fBins, device22);
    EXPECT_EQ(ReplyHistogram::BinOf(2000 * kUs), ReplyHistogram::BinOf(2100 * kUs));
    EXPECT_EQ(ReplyHistogram::BinOf(3 * kUs), 2);
}

} // namespace
