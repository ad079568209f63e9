// The timeline's summary of a capture: which device talked in each record, the bus lines seen,
// the summary of any stretch against a plain walk over its records, and the mapping between the
// axis (times or record numbers) and the records both ways.
#include "analysis/TTimeline.h"
#include "capture/TQvGpibMon_v001.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

namespace {

constexpr quint8 kCmd = GpibLine::Atn | GpibLine::Ren;
constexpr quint8 kDat = GpibLine::Ren;
constexpr quint32 kControllerBit = 1u << TTimeline::kController;

void Record(TQvGpibMon& store, quint8 mode, std::initializer_list<int> bytes, quint8 cnt)
{
    store.AddI(mode);
    for (const int b : bytes)
        store.AddJ(quint8(b), cnt);
}

// The summary of [first, end) the long way, record by record.
TTimeline::TSpan Walk(const std::vector<TTimeline::TSpan>& records, qint64 first, qint64 end)
{
    TTimeline::TSpan span;
    for (qint64 r = first; r < end; ++r) {
        span.fTalkers |= records[size_t(r)].fTalkers;
        span.fLines |= records[size_t(r)].fLines;
    }
    return span;
}

} // namespace

TEST(TTimeline, TalkersFollowTheAddressingAndLinesAreThoseSeen)
{
    TQvGpibMon store;
    Record(store, GpibMode::Command, {0x3F, 0x5F, 0x45, 0x2A}, kCmd);              // 0: UNL UNT MTA5 MLA10
    Record(store, 3, {'1', '2'}, kDat);                                            // 1: 5 talks
    Record(store, GpibMode::ClosingLf, {'\n'}, kDat | GpibLine::Eoi);              // 2: 5 talks, with EOI
    Record(store, GpibMode::Command, {0x5F, 0x40 + 30, 0x20}, kCmd | GpibLine::Srq); // 3: UNT, then 30 talks
    Record(store, GpibMode::ClosingLf, {'A', '\n'}, kDat);                         // 4: 30 talks
    Record(store, GpibMode::Command, {0x3F, 0x5F}, kCmd);                          // 5: UNT
    Record(store, GpibMode::ClosingLf, {'B', '\n'}, kDat);                         // 6: nobody addressed: the controller
    Record(store, GpibMode::Command, {0x47}, kCmd);                                // 7: 7 talks...
    Record(store, GpibMode::Command, {0x00}, GpibLine::Ifc);                       // 8: ...until IFC
    Record(store, GpibMode::Sent, {'C'}, kDat);                                    // 9: the controller again
    Record(store, GpibMode::Command, {0x45 | 0x80}, kCmd);                         // 10: a talk address with parity
    Record(store, GpibMode::ClosingLf, {'D'}, kDat);                               // 11: 5 talks
    const TTimeline timeline = TTimeline::Build(store);
    const struct {
        qint64 record;
        quint32 talkers;
        quint8 lines;
    } cases[] = {
        {0, 0, kCmd},
        {1, 1u << 5, kDat},
        {2, 1u << 5, kDat | GpibLine::Eoi},
        {3, 0, kCmd | GpibLine::Srq},
        {4, 1u << 30, kDat},
        {5, 0, kCmd},
        {6, kControllerBit, kDat},
        {8, 0, GpibLine::Ifc},
        {9, kControllerBit, kDat},
        {11, 1u << 5, kDat},
    };
    ASSERT_EQ(timeline.RecordCount(), 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(timeline.SpanOf(c.record, c.record + 1), (TTimeline::TSpan{c.talkers, c.lines}));
    }
    EXPECT_EQ(timeline.Talkers(), (1u << 5) | (1u << 30) | kControllerBit);
    EXPECT_EQ(timeline.SpanOf(0, 12), (TTimeline::TSpan{timeline.Talkers(), kCmd | GpibLine::Eoi | GpibLine::Srq | GpibLine::Ifc}));
    EXPECT_EQ(timeline.SpanOf(5, 5), TTimeline::TSpan{});
}

// Stretches of every length and place, across blocks of every level, against the plain walk.
TEST(TTimeline, AnyStretchSummarisesAsItsRecords)
{
    std::mt19937 random(7);
    TQvGpibMon store;
    std::vector<TTimeline::TSpan> records;
    int talker = -1;
    for (int i = 0; i < 20000; ++i) {
        // Talkers change rarely, so a block's summary differs from its neighbours'.
        if (random() % 97 == 0) {
            talker = int(random() % 32) - 1;
            Record(store, GpibMode::Command, {talker < 0 ? 0x5F : 0x40 + talker}, kCmd);
            records.push_back({0, kCmd});
            continue;
        }
        const quint8 lines = random() % 211 == 0 ? quint8(kDat | GpibLine::Srq) : kDat;
        Record(store, 3, {'x'}, lines);
        records.push_back({talker < 0 ? kControllerBit : 1u << talker, lines});
    }
    const TTimeline timeline = TTimeline::Build(store);
    const qint64 n = qint64(records.size());
    for (int k = 0; k < 3000; ++k) {
        const qint64 a = qint64(random() % quint32(n + 1));
        const qint64 b = k % 3 == 0 ? a + qint64(random() % 70) : qint64(random() % quint32(n + 1));
        const qint64 first = std::min(a, b), end = std::min(std::max(a, b), n);
        ASSERT_EQ(timeline.SpanOf(first, end), Walk(records, first, end)) << first << ".." << end;
    }
    EXPECT_EQ(timeline.SpanOf(-5, n + 5), Walk(records, 0, n));
}

TEST(TTimeline, RecordNumbersWithoutTimes)
{
    TQvGpibMon store;
    for (int i = 0; i < 10; ++i)
        Record(store, 3, {'x'}, kDat);
    const TTimeline timeline = TTimeline::Build(store);
    EXPECT_FALSE(timeline.HasTimes());
    EXPECT_EQ(timeline.End(), 10.0);
    const struct {
        double position;
        qint64 record;
    } cases[] = {{0.0, 0}, {0.5, 0}, {3.0, 3}, {3.99, 3}, {9.5, 9}, {10.0, 9}, {-2.0, 0}, {42.0, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(timeline.RecordAt(c.position), c.record) << c.position;
    // A record spans [r, r + 1): a stretch inside one record still draws it.
    const struct {
        double from, to;
        TTimeline::TRange records;
    } between[] = {
        {0, 10, {0, 10}}, {3.2, 3.4, {3, 4}}, {3, 4, {3, 4}}, {2.5, 4.01, {2, 5}}, {-5, 1, {0, 1}}, {9.5, 20, {9, 10}}, {12, 20, {10, 10}},
    };
    for (const auto& c : between)
        EXPECT_EQ(timeline.Between(c.from, c.to), c.records) << c.from << ".." << c.to;
    for (qint64 r = 0; r < 10; ++r)
        EXPECT_EQ(timeline.RecordAt(timeline.PositionOf(r)), r);
    EXPECT_EQ(TTimeline::Build(TQvGpibMon()).RecordAt(0), -1);
}

TEST(TTimeline, TimesBothWays)
{
    // Times in µs from an arbitrary start; record 4 has none and record 6 runs backwards: both take
    // the time before them. Records 2 and 3 share a time.
    const qint64 us[] = {1000, 1010, 1050, 1050, TQvGpibMon::kNoTime, 1200, 1100, 1500};
    TQvGpibMon store;
    for (const qint64 t : us) {
        Record(store, 3, {'x'}, kDat);
        if (t != TQvGpibMon::kNoTime)
            store.SetLastTimeNs(t * 1000, TQvGpibMon::TTimeBase::UnixEpoch);
    }
    const TTimeline timeline = TTimeline::Build(store);
    ASSERT_TRUE(timeline.HasTimes());
    const double axis[] = {0, 10000, 50000, 50000, 50000, 200000, 200000, 500000};
    for (qint64 r = 0; r < 8; ++r)
        EXPECT_EQ(timeline.PositionOf(r), axis[r]) << r;
    EXPECT_EQ(timeline.End(), 500000.0);
    const struct {
        double position;
        qint64 record;
    } cases[] = {
        {-100, 0}, {0, 0}, {4999, 0}, {5001, 1}, {10000, 1}, {40000, 2}, {50000, 2}, {124999, 2},
        {125001, 5}, {200000, 5}, {499999, 7}, {900000, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeline.RecordAt(c.position), c.record) << c.position;
    // A record is drawn at its time: a stretch holds the records whose times lie in it.
    const struct {
        double from, to;
        TTimeline::TRange records;
    } between[] = {
        {0, 1, {0, 1}}, {1, 10000, {1, 1}}, {1, 10001, {1, 2}}, {50000, 50001, {2, 5}}, {100000, 600000, {5, 8}}, {600000, 700000, {8, 8}},
    };
    for (const auto& c : between)
        EXPECT_EQ(timeline.Between(c.from, c.to), c.records) << c.from << ".." << c.to;
    // Every record maps back to itself, or to the first of those sharing its time.
    const qint64 back[] = {0, 1, 2, 2, 2, 5, 5, 7};
    for (qint64 r = 0; r < 8; ++r)
        EXPECT_EQ(timeline.RecordAt(timeline.PositionOf(r)), back[r]) << r;
}
