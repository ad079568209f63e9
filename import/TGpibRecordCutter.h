#pragma once
// Cuts the bytes of a recorded bus into capture records the way the monitor adapter reports them,
// so a recording gives the same records, views and exports as a monitor run of the same traffic:
//  - bytes sent with ATN asserted are command records (mode 1);
//  - a data byte with EOI closes its message (mode 12); a data LF closes it too, mode 10 when the
//    byte before it in the message was CR, mode 11 otherwise;
//  - a record holds at most 30 bytes, the most one adapter reply carries: a full record of a
//    message that goes on is a continuation record (mode 3), a full command record is followed by
//    another command record;
//  - a change between command and data bytes ends the record before it; a message cut short that
//    way, or by the end of the recording, stays a continuation record, as it never closed.
// Each record gets the time of its first byte, from its sample number and the sample rate.
#include "capture/TQvGpibMon_v001.h"

#include <QtGlobal>
#include <array>

class TGpibRecordCutter {
public:
    // Records go to `store`; `sampleRate` (samples per second) must not be 0.
    TGpibRecordCutter(TQvGpibMon& store, quint64 sampleRate);

    // One byte taken from the bus at sample `sample`, with its bus-line state byte.
    void AddByte(quint8 dat, quint8 state, quint64 sample);
    // Hands over the record still open at the end of the recording.
    void Finish();

    static constexpr int kMaxRecordBytes = 30;
    static constexpr quint8 kContinuation = 3;

private:
    void Emit(quint8 mode);

    TQvGpibMon& fStore;
    quint64 fSampleRate;
    std::array<quint8, kMaxRecordBytes> fDat{};
    std::array<quint8, kMaxRecordBytes> fCnt{};
    int fCount = 0;
    bool fCommand = false;
    quint64 fFirstSample = 0;
    // The message's byte before this one was CR (also across a continuation record).
    bool fAfterCr = false;
};
