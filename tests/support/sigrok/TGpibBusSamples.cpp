/*
 * Turns bus bytes into 16-bit logic samples. Byte and Idle take their sample word from Level and
 * append copies of it to fSamples; Take empties that buffer while fTaken keeps the sample
 * numbering going.
 */
#include "support/sigrok/TGpibBusSamples.h"

#include "capture/TQvGpibMon_v001.h"

#include <utility>

namespace {
// The channel bit of each bus-line state bit.
struct TLineBit {
    quint8 fLine;
    int fBit;
};
constexpr TLineBit kLineBits[] = {
    {GpibLine::Eoi, 8}, {GpibLine::Ifc, 12}, {GpibLine::Srq, 13}, {GpibLine::Atn, 14}, {GpibLine::Ren, 15},
};
} // namespace

QStringList TGpibBusSamples::ChannelNames()
{
    return {"DIO1", "DIO2", "DIO3", "DIO4", "DIO5", "DIO6", "DIO7", "DIO8",
            "EOI",  "DAV",  "NRFD", "NDAC", "IFC",  "SRQ",  "ATN",  "REN"};
}

quint16 TGpibBusSamples::Level(quint8 dat, quint8 state) const
{
    // Active low: the word starts with undriven lines high and clears the asserted ones. For dat
    // 0x3F with only Atn asserted, 0xFFC0 loses bit 14 and becomes 0xBFC0.
    quint16 level = static_cast<quint16>(0xFFFF & ~dat);
    for (const TLineBit& line : kLineBits) {
        if ((state | fHeld) & line.fLine)
            level &= static_cast<quint16>(~(1u << line.fBit));
    }
    return level;
}

void TGpibBusSamples::Idle(int count)
{
    fSamples.insert(fSamples.end(), static_cast<size_t>(count), Level(0, 0));
}

void TGpibBusSamples::Byte(quint8 dat, quint8 state, int setup, int low, int release)
{
    const quint16 level = Level(dat, state);
    fSamples.insert(fSamples.end(), static_cast<size_t>(setup), level);
    fSamples.insert(fSamples.end(), static_cast<size_t>(low), static_cast<quint16>(level & ~(1u << kDavBit)));
    Idle(release);
}

std::vector<quint16> TGpibBusSamples::Take()
{
    // Counted before the buffer is emptied, so Next() does not jump back.
    fTaken += fSamples.size();
    return std::exchange(fSamples, {});
}
