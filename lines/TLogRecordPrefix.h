#pragma once
// What a log line shows before its own text when the user asks for it: its record's number and
// time. The number is the record's number in its run from 0 (its index, as the bus table's record
// column gives it, when no keep limit dropped older records), right
// aligned to six digits or the width of the view's last record; the time is the bus table's (time
// of day, or seconds since a recording began). A capture without times shows no time at all, and a
// record without a time in a capture with times shows "-" in its place.
// With both switches off nothing is written: the lines are what they always were.
#include "capture/TQvGpibMon_v001.h"

#include <QString>
#include <QtGlobal>

struct TLogPrefixSwitches {
    bool fRecord = false;
    bool fTime = false;
};

class TLogRecordPrefix {
public:
    // Writes nothing.
    TLogRecordPrefix() = default;
    // For a view of the records `mon` holds now.
    TLogRecordPrefix(TLogPrefixSwitches switches, const TQvGpibMon& mon);

    bool IsEmpty() const { return !fSwitches.fRecord && !fSwitches.fTime; }
    // Appends the prefix of record `record` (an index) of `mon` (the store the view was built from)
    // to `out`.
    void Append(QString& out, const TQvGpibMon& mon, qint64 record) const
    {
        if (!IsEmpty())
            AppendFields(out, mon, record);
    }

private:
    void AppendFields(QString& out, const TQvGpibMon& mon, qint64 record) const;
    void AppendClock(QString& out, qint64 ns, TQvGpibMon::TTimeBase base) const;

    TLogPrefixSwitches fSwitches;
    int fRecordWidth = 0;
    // The clock text of the last whole second written, without its microseconds: lines come in
    // order, so most share it. Views are used on one thread.
    mutable qint64 fClockSecond = 0;
    mutable TQvGpibMon::TTimeBase fClockBase = TQvGpibMon::TTimeBase::None;
    mutable QString fClock;
};
