#include "capture/TQvGpibMon_v001_Times.h"

#include <algorithm>

void TQvRecordTimes::Clear()
{
    fOffsets = {};
    fRuns = {};
}

void TQvRecordTimes::Extend(qint64 count)
{
    if (count > Count())
        fOffsets.resize(static_cast<size_t>(count), kNone);
}

void TQvRecordTimes::DropFront(qint64 count)
{
    if (count <= 0)
        return;
    fOffsets.erase(fOffsets.begin(), fOffsets.begin() + static_cast<std::ptrdiff_t>(std::min(count, Count())));
    // The run of the new first slot (if it has one) stays and starts at it; the runs before it go.
    const auto after = std::upper_bound(fRuns.begin(), fRuns.end(), count,
                                        [](qint64 i, const TRun& run) { return i < run.fFirstRecord; });
    if (after != fRuns.begin())
        fRuns.erase(fRuns.begin(), std::prev(after));
    for (TRun& run : fRuns)
        run.fFirstRecord = std::max<qint64>(run.fFirstRecord - count, 0);
}

TQvRecordTimes::TWalk::TWalk(const TQvRecordTimes& times, qint64 from)
    : fTimes(times), fIndex(std::clamp<qint64>(from, 0, times.Count())),
      fOffset(times.fOffsets.begin() + static_cast<std::ptrdiff_t>(fIndex))
{
    // The run of the first record, as At finds it; Next moves on from there.
    const auto after = std::upper_bound(times.fRuns.begin(), times.fRuns.end(), fIndex,
                                        [](qint64 i, const TRun& run) { return i < run.fFirstRecord; });
    fRun = after == times.fRuns.begin() ? 0 : static_cast<size_t>(std::prev(after) - times.fRuns.begin());
}

qint64 TQvRecordTimes::At(qint64 index) const
{
    if (index < 0 || index >= Count())
        return kNoTime;
    const quint32 offset = fOffsets[static_cast<size_t>(index)];
    if (offset == kNone)
        return kNoTime;
    // The run of the record is the last that starts at or before it.
    const auto after = std::upper_bound(fRuns.begin(), fRuns.end(), index,
                                        [](qint64 i, const TRun& run) { return i < run.fFirstRecord; });
    return std::prev(after)->fBase + offset;
}

void TQvRecordTimes::SetLast(qint64 ns)
{
    const qint64 last = Count() - 1;
    if (ns == kNoTime) {
        fOffsets.back() = kNone;
        return;
    }
    if (!fRuns.empty()) {
        const qint64 base = fRuns.back().fBase;
        // In unsigned arithmetic, so that no difference of two far-apart times overflows.
        if (ns >= base && quint64(ns) - quint64(base) < kNone) {
            fOffsets.back() = static_cast<quint32>(quint64(ns) - quint64(base));
            return;
        }
        if (fRuns.back().fFirstRecord == last) {
            fRuns.back().fBase = ns;
            fOffsets.back() = 0;
            return;
        }
    }
    fRuns.push_back({last, ns});
    fOffsets.back() = 0;
}
