#pragma once
// Takes the bytes off a recorded bus: at every falling edge of DAV (the lines are active low, so a
// low level is asserted) the eight data lines give the byte and IFC, REN, ATN, EOI and SRQ its
// bus-line state byte, all as they stand in the first sample with DAV low. Before the recording DAV
// counts as unasserted: a recording that starts inside a handshake gives that byte at sample 0.
#include "import/TGpibChannelMap.h"
#include "import/TGpibRecordCutter.h"

#include <QtGlobal>
#include <array>

class TGpibSampleDecoder {
public:
    // `match` must be complete; bytes go to `cutter`.
    TGpibSampleDecoder(const TChannelMatch& match, TGpibRecordCutter& cutter);

    // Feeds `count` samples of `unitSize` bytes each, numbered on from those fed before. False, with
    // nothing taken, when a sample is too narrow to hold every channel of the match.
    bool Feed(const quint8* data, size_t count, unsigned unitSize);
    // Samples fed so far.
    quint64 Samples() const { return fSample; }

private:
    // Where a line sits in a sample; an absent line is never asserted.
    struct TProbe {
        size_t fByte;
        quint8 fMask; // 0 for an absent line
    };
    struct TStateProbe {
        TProbe fProbe;
        quint8 fFlag;
    };
    static TProbe ProbeOf(int index);
    static bool Asserted(const quint8* sample, const TProbe& probe)
    {
        return probe.fMask != 0 && (sample[probe.fByte] & probe.fMask) == 0;
    }
    void TakeByte(const quint8* sample, quint64 number);

    TGpibRecordCutter& fCutter;
    std::array<TProbe, 8> fDio{};
    TProbe fDav{};
    // The lines of the state byte with their bits.
    std::array<TStateProbe, 5> fState{};
    // Bytes a sample must have for the widest probe.
    size_t fWidth = 0;
    bool fDavLow = false;
    quint64 fSample = 0;
};
