/*
 * Gathers reply times and answer counts for each device address in one walk over the transactions.
 * A response counts for its talker, and a message that asks something counts as unanswered for its
 * listeners; afterwards each device's times are sorted and reduced to figures.
 */
#include "analysis/TBusReplyStats.h"

#include "analysis/TBusIdentity.h"
#include "analysis/TBusMessage.h"
#include "analysis/TBusText.h"
#include "capture/TQvGpibMon_v001.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kMedian = 50;
constexpr int kP95 = 95;

// Whether an unpaired message asks something: it ends with "?", or it is an identity query, which
// in HP's older form ("ID") has no question mark.
bool Asks(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 t)
{
    // The last byte is a cheap first test: without a "?", the message is put together in full only
    // when it ends in D, as "ID" does.
    const int last = BusMessage::LastSignificantByte(store, bus.FirstRecord(t), bus.LastRecord(t));
    if (last == '?')
        return true;
    if (last != 'D' && last != 'd')
        return false;
    return BusIdentity::QueryOf(BusMessage::Bytes(store, bus.FirstRecord(t), bus.LastRecord(t))) != BusIdentity::TQuery::None;
}

struct TDeviceTimes {
    TBusReplyStats fStats;
    std::vector<qint64> fTimes;
};

} // namespace

qint64 BusReplyStats::NearestRank(std::span<const qint64> sorted, int percent)
{
    const qint64 count = static_cast<qint64>(sorted.size());
    // Adding 99 rounds up: the median of 5 times is rank (250 + 99) / 100 = 3, and the 95th
    // percentile of 10 is rank 10. `sorted` must be ascending and not empty, since a count of 0
    // leaves no valid rank.
    const qint64 rank = (qint64(percent) * count + 99) / 100;
    return sorted[static_cast<size_t>(std::clamp<qint64>(rank, 1, count) - 1)];
}

std::vector<TBusReplyStats> BusReplyStats::Of(const TQvGpibMon& store, const TBusAnalysis& bus)
{
    // The map is ordered by address, and so are the returned figures.
    std::map<TBusAddress, TDeviceTimes> devices;
    const auto deviceOf = [&](TBusAddress address) -> TDeviceTimes& {
        TDeviceTimes& device = devices[address];
        device.fStats.fAddress = address;
        return device;
    };
    for (qint64 t = 0; t < bus.Count(); ++t) {
        const TBusTransaction& tr = bus.At(t);
        if (tr.fKind == TBusKind::Response) {
            TDeviceTimes& device = deviceOf(tr.fTalker);
            ++device.fStats.fAnswered;
            // A reply without a time still counts as answered, so fTimed can be smaller than
            // fAnswered.
            const qint64 ns = BusText::ReplyNs(store, bus, t);
            if (ns != TQvGpibMon::kNoTime)
                device.fTimes.push_back(ns);
        } else if (tr.fKind == TBusKind::Message && !bus.Listeners(t).empty() && Asks(store, bus, t)) {
            for (const TBusAddress listener : bus.Listeners(t))
                ++deviceOf(listener).fStats.fUnanswered;
        }
    }
    std::vector<TBusReplyStats> stats;
    stats.reserve(devices.size());
    for (auto& [address, device] : devices) {
        std::vector<qint64>& times = device.fTimes;
        TBusReplyStats& s = device.fStats;
        s.fTimed = static_cast<qint64>(times.size());
        // NearestRank needs at least one time, so a device without any skips this block and keeps
        // its initial figures.
        if (!times.empty()) {
            std::sort(times.begin(), times.end());
            s.fMinNs = times.front();
            s.fMedianNs = NearestRank(times, kMedian);
            s.fP95Ns = NearestRank(times, kP95);
            s.fMaxNs = times.back();
            s.fBins = ReplyHistogram::Of(times);
        }
        stats.push_back(s);
    }
    return stats;
}
