/*
 * Turns a capture into per-record arrays and a pyramid of summaries, then answers position and
 * range queries from them. Build walks the records once, carrying the current talker and the
 * latest time from one to the next, and then folds the lanes and lines into ever larger blocks.
 * SpanOf uses those blocks, while the position methods use the times, or plain record numbers when
 * there are none.
 */
#include "analysis/TTimeline.h"

#include "capture/TQvGpibMon_v001.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint8 kLineBits = GpibLine::Ifc | GpibLine::Ren | GpibLine::Atn | GpibLine::Eoi | GpibLine::Srq;
constexpr quint8 kTalkFirst = 0x40;
constexpr quint8 kUnt = 0x5F;

// Both fields are bit sets joined by OR, so the order in which blocks are merged does not matter.
void Merge(TTimeline::TSpan& into, const TTimeline::TSpan& from)
{
    into.fTalkers |= from.fTalkers;
    into.fLines |= from.fLines;
}

} // namespace

TTimeline TTimeline::Build(const TQvGpibMon& store)
{
    TTimeline t;
    const qint64 count = store.GetCountI();
    t.fLane.resize(size_t(count));
    t.fLines.resize(size_t(count));
    if (store.HasTimes())
        t.fTimes.resize(size_t(count));
    int talker = -1;
    qint64 firstTime = TQvGpibMon::kNoTime;
    qint64 lastTime = 0;
    for (qint64 i = 0; i < count; ++i) {
        const TQvGpibData rec = store.Data(i);
        quint8 lines = 0;
        for (const quint8 cnt : rec.Cnt)
            lines |= cnt;
        lines &= kLineBits;
        if (rec.Mode == GpibMode::Command) {
            for (size_t j = 0; j < rec.Dat.size(); ++j) {
                // The top bit is dropped, so a command byte sent with it set is still recognised.
                const quint8 b = rec.Dat[j] & 0x7F;
                // Testing UNT before the talk range leaves 0x40 to 0x5E, lanes 0 to 30; 0x45 makes
                // device 5 the talker.
                if (rec.Cnt[j] & GpibLine::Ifc || b == kUnt)
                    talker = -1;
                else if (b >= kTalkFirst && b < kUnt)
                    talker = b - kTalkFirst;
            }
            t.fLane[size_t(i)] = kNoLane;
        } else {
            t.fLane[size_t(i)] = quint8(talker < 0 ? kController : talker);
        }
        t.fLines[size_t(i)] = lines;
        if (!t.fTimes.empty()) {
            const qint64 ns = store.TimeNs(i);
            // The first record that has a time sets the zero; records before it get 0.
            if (ns != TQvGpibMon::kNoTime && firstTime == TQvGpibMon::kNoTime)
                firstTime = ns;
            // Offsets 0, 500, 300 are stored as 0, 500, 500. A record without a time repeats the
            // last one, which keeps fTimes sorted for the binary search.
            if (ns != TQvGpibMon::kNoTime)
                lastTime = std::max(lastTime, ns - firstTime);
            t.fTimes[size_t(i)] = lastTime;
        }
    }

    // The first level from the records, each further one from the one below.
    std::vector<TSpan> level((size_t(count) + (size_t(1) << kBlockBits) - 1) >> kBlockBits);
    for (qint64 i = 0; i < count; ++i) {
        TSpan& block = level[size_t(i) >> kBlockBits];
        if (t.fLane[size_t(i)] != kNoLane)
            block.fTalkers |= 1u << t.fLane[size_t(i)];
        block.fLines |= t.fLines[size_t(i)];
    }
    while (!level.empty()) {
        // Rounds up so a partly filled group still gets its block: 5 blocks below make 2 above.
        std::vector<TSpan> up((level.size() + (size_t(1) << kFanoutBits) - 1) >> kFanoutBits);
        for (size_t b = 0; b < level.size(); ++b)
            Merge(up[b >> kFanoutBits], level[b]);
        t.fLevels.push_back(std::move(level));
        // One block rounds up to one block again, so without this stop the loop would not end. The
        // single top block is kept as fAll and not as a level.
        if (up.size() == 1) {
            t.fAll = up.front();
            break;
        }
        level = std::move(up);
    }
    return t;
}

double TTimeline::End() const
{
    if (fTimes.empty())
        return double(RecordCount());
    return double(std::max<qint64>(fTimes.back(), 1));
}

double TTimeline::PositionOf(qint64 record) const
{
    if (fLane.empty())
        return 0;
    const qint64 r = std::clamp<qint64>(record, 0, RecordCount() - 1);
    return fTimes.empty() ? double(r) : double(fTimes[size_t(r)]);
}

qint64 TTimeline::FirstTimedFrom(double position) const
{
    return std::lower_bound(fTimes.begin(), fTimes.end(), position,
                            [](qint64 ns, double p) { return double(ns) < p; })
           - fTimes.begin();
}

TTimeline::TRange TTimeline::Between(double from, double to) const
{
    if (!fTimes.empty())
        return {FirstTimedFrom(from), FirstTimedFrom(to)};
    // From 2.5 to 3.2 gives floor 2 and ceiling 4, so records 2 and 3 count as met.
    const auto clamped = [this](double record) { return std::clamp<qint64>(qint64(record), 0, RecordCount()); };
    return {clamped(std::floor(from)), std::max(clamped(std::floor(from)), clamped(std::ceil(to)))};
}

qint64 TTimeline::RecordAt(double position) const
{
    if (fLane.empty())
        return -1;
    if (fTimes.empty())
        return std::clamp<qint64>(qint64(std::floor(position)), 0, RecordCount() - 1);
    const qint64 after = FirstTimedFrom(position);
    if (after == 0)
        return 0;
    if (after == RecordCount())
        return after - 1;
    // The nearer of the records on either side; of several at one time, the first.
    const double before = double(fTimes[size_t(after - 1)]);
    // With times 10 and 20, position 14 goes to the first record at 10; position 15 is a tie and
    // goes to the one at 20.
    if (position - before < double(fTimes[size_t(after)]) - position)
        return FirstTimedFrom(before);
    return after;
}

TTimeline::TSpan TTimeline::SpanOf(qint64 first, qint64 end) const
{
    TSpan span;
    first = std::max<qint64>(first, 0);
    end = std::min(end, RecordCount());
    const auto addRecord = [&](qint64 r) {
        if (fLane[size_t(r)] != kNoLane)
            span.fTalkers |= 1u << fLane[size_t(r)];
        span.fLines |= fLines[size_t(r)];
    };
    while (first < end) {
        // The largest block that starts here and ends in range, else a single record.
        int level = -1;
        for (int l = 0; l < int(fLevels.size()); ++l) {
            const qint64 size = qint64(1) << (kBlockBits + l * kFanoutBits);
            // Each larger size is a multiple of this one, so once a size fails on alignment or
            // length, the larger ones fail too. Records 60 to 329 are read as 4 single records,
            // four blocks of 64 and 10 single records.
            if (first % size != 0 || first + size > end)
                break;
            level = l;
        }
        if (level < 0) {
            addRecord(first++);
            continue;
        }
        const int bits = kBlockBits + level * kFanoutBits;
        Merge(span, fLevels[size_t(level)][size_t(first >> bits)]);
        first += qint64(1) << bits;
    }
    return span;
}
