#pragma once
// The capture over time, summarised for a timeline: for each record the lane of the device that
// talked (or none, for a record of bus commands) and the bus lines it saw asserted, and blocks of
// records summarised level over level, so that drawing any stretch of the capture in a few thousand
// columns reads a few blocks per column, never every record.
//
// The axis: with record times, nanoseconds since the first record's time (times that run backwards,
// as a host clock may, are taken as the time before them, so the axis never turns back); without,
// record numbers: record r spans [r, r + 1).
//
// The talker is followed from the command records: a talk address makes its device the talker,
// UNT and IFC leave none. Data with no talker addressed is the controller's (or a talk-only
// device's): lane kController.
//
// Built once from a store in one pass; it keeps no reference to it.
#include <QtGlobal>
#include <vector>

class TQvGpibMon;

class TTimeline {
public:
    static constexpr int kController = 31; // lanes 0-30 are the primary addresses
    static constexpr quint8 kNoLane = 0xFF;

    // What a stretch of records held: a bit per lane that talked (1 << lane) and the bus lines
    // (GpibLine bits) asserted in any byte.
    struct TSpan {
        quint32 fTalkers = 0;
        quint8 fLines = 0;
        bool operator==(const TSpan&) const = default;
    };

    TTimeline() = default;
    static TTimeline Build(const TQvGpibMon& store);

    qint64 RecordCount() const { return qint64(fLane.size()); }
    bool HasTimes() const { return !fTimes.empty(); }
    // Every lane that talked anywhere.
    quint32 Talkers() const { return fAll.fTalkers; }
    // The axis runs from 0 to End(): the last record's time (at least 1) with times, the record count without.
    double End() const;
    // Where record `record` starts on the axis (clamped to the records).
    double PositionOf(qint64 record) const;
    // The record nearest to `position` (without times: the record whose span holds it); -1 without records.
    qint64 RecordAt(double position) const;
    // The records drawn between `from` and `to` (from <= to), as [first, end): with times those
    // whose time lies in [from, to), without those whose span meets it.
    struct TRange {
        qint64 fFirst = 0;
        qint64 fEnd = 0;
        bool operator==(const TRange&) const = default;
    };
    TRange Between(double from, double to) const;
    // What records [first, end) held.
    TSpan SpanOf(qint64 first, qint64 end) const;

private:
    // With times the first record at or after `position`.
    qint64 FirstTimedFrom(double position) const;

    static constexpr int kBlockBits = 6;  // a block of the first level: 64 records
    static constexpr int kFanoutBits = 2; // each level's block holds 4 of the level below

    std::vector<quint8> fLane;   // per record
    std::vector<quint8> fLines;  // per record
    std::vector<qint64> fTimes;  // per record, never decreasing; empty without times
    std::vector<std::vector<TSpan>> fLevels;
    TSpan fAll;
};
