#pragma once
// The times of the capture records in about four bytes per record. Records are grouped in runs:
// a run has a base time, and each record keeps its 32-bit offset in nanoseconds from its run's base.
// A time more than 4.29 s after its run's base, or before it, starts a new run at its record. A run
// stamped every millisecond starts a new run every four seconds or so; a capture with a record every
// few seconds costs one run (16 bytes) per record, which only such small captures have.
#include <QtGlobal>
#include <deque>
#include <vector>

class TQvRecordTimes {
public:
    static constexpr qint64 kNoTime = -1;

    // No records.
    void Clear();
    // Gives the records up to `count` a slot without a time.
    void Extend(qint64 count);
    // Drops the first `count` slots (0 <= count <= Count()); the slots after them count from 0 again.
    void DropFront(qint64 count);
    // Adds a slot without a time for a new last record.
    void Open() { fOffsets.push_back(kNone); }
    qint64 Count() const { return static_cast<qint64>(fOffsets.size()); }
    // Time of record `index`; kNoTime outside the slots or when it has none.
    qint64 At(qint64 index) const;

    // The times of the records from a first one on, one after another: what At gives, without
    // finding each record's run again.
    class TWalk {
    public:
        TWalk(const TQvRecordTimes& times, qint64 from);
        // The time of the walk's record (kNoTime as At), then the walk moves to the next record.
        qint64 Next()
        {
            if (fIndex++ >= fTimes.Count())
                return kNoTime;
            const quint32 offset = *fOffset++;
            if (offset == kNone)
                return kNoTime;
            while (fRun + 1 < fTimes.fRuns.size() && fIndex > fTimes.fRuns[fRun + 1].fFirstRecord)
                ++fRun;
            return fTimes.fRuns[fRun].fBase + offset;
        }

    private:
        const TQvRecordTimes& fTimes;
        qint64 fIndex;
        std::deque<quint32>::const_iterator fOffset;
        size_t fRun = 0;
    };
    // Sets the time of the last slot (kNoTime removes it); the caller guarantees a slot.
    void SetLast(qint64 ns);

private:
    static constexpr quint32 kNone = 0xFFFFFFFF;
    struct TRun {
        qint64 fFirstRecord = 0;
        qint64 fBase = 0;
    };

    std::deque<quint32> fOffsets;
    std::vector<TRun> fRuns;
};
