#pragma once
// Where an exported recording puts each record: the sample period, and the sample each record's
// first byte is drawn at.
//
// A capture with times keeps them: each record's first byte is taken (DAV falls) at its own time,
// counted from the start of the recording for an imported recording, or from the first record for
// host times. The period is the longest one that divides every time exactly and leaves each record
// room for its handshakes (TGpibBusDrawer::kSamplesPerByte samples a byte) before the next one.
// Where no period leaves room (records closer than their bytes take, or stamped alike), the period
// with the fewest such records is taken and each of them follows the record before it at once:
// those are the records drawn later than their time.
//
// A capture without times is drawn at 1 MHz, the bytes of a record one after another and a pause of
// kUntimedPause samples between records.
#include "capture/TQvGpibMon_v001.h"

#include <QtGlobal>

struct TSigrokExportPlan {
    static constexpr quint64 kUntimedPeriodNs = 1000;
    static constexpr quint64 kUntimedPause = 10;
    // Host times start the recording this many samples before the first record.
    static constexpr quint64 kLead = 10;

    quint64 fPeriodNs = kUntimedPeriodNs;
    bool fTimed = false;
    // The time of sample fLead.
    qint64 fOriginNs = 0;
    quint64 fLead = 0;
    // Records drawn later than their time.
    qint64 fMoved = 0;

    quint64 SampleRate() const { return 1'000'000'000ULL / fPeriodNs; }
    // The sample a record of time `timeNs` (kNoTime for none) has DAV fall at, when the bus is free
    // from `earliest` on.
    quint64 Dav(qint64 timeNs, quint64 earliest) const;
};

TSigrokExportPlan PlanSigrokExport(const TQvGpibMon& store);
