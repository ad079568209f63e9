#include "import/TGpibBusDrawer.h"

#include "capture/TQvGpibMon_v001.h"

#include <QtEndian>
#include <algorithm>

namespace {

constexpr int kEoiBit = 8;
constexpr int kDavBit = 9;
constexpr int kNrfdBit = 10;
constexpr int kNdacBit = 11;

// The channel bit of each line of the state byte.
struct TStateBit {
    quint8 fLine;
    int fBit;
};
constexpr TStateBit kStateBits[] = {
    {GpibLine::Eoi, kEoiBit}, {GpibLine::Ifc, 12}, {GpibLine::Srq, 13}, {GpibLine::Atn, 14}, {GpibLine::Ren, 15},
};
// The lines that stay as they are between bytes.
constexpr quint8 kHeldLines = GpibLine::Atn | GpibLine::Ren | GpibLine::Srq | GpibLine::Ifc;

// The handshake lines asserted in each sample of a byte (see the header's table).
constexpr quint16 kDav = 1u << kDavBit;
constexpr quint16 kNrfd = 1u << kNrfdBit;
constexpr quint16 kNdac = 1u << kNdacBit;
constexpr quint16 kHandshake[TGpibBusDrawer::kSamplesPerByte] = {
    kNdac, kDav | kNdac, kDav | kNrfd | kNdac, kDav | kNrfd, kNrfd, kNrfd | kNdac,
};
// The sample of a byte where DAV falls; the data go at the last sample.
constexpr int kDavStep = 1;
constexpr int kReleaseStep = TGpibBusDrawer::kSamplesPerByte - 1;
// At rest only NDAC is asserted: listeners ready, nothing accepted.
constexpr quint16 kRest = kNdac;

// Samples handed over at a time (4 MiB, the piece libsigrok writes).
constexpr size_t kBlockSamples = 2 * 1024 * 1024;

} // namespace

QStringList TGpibBusDrawer::ChannelNames()
{
    return {"DIO1", "DIO2", "DIO3", "DIO4", "DIO5", "DIO6", "DIO7", "DIO8",
            "EOI",  "DAV",  "NRFD", "NDAC", "IFC",  "SRQ",  "ATN",  "REN"};
}

TGpibBusDrawer::TGpibBusDrawer(TSink sink) : fSink(std::move(sink))
{
    fBlock.reserve(kBlockSamples);
}

quint16 TGpibBusDrawer::Level(quint8 dat, quint8 state, quint16 handshake) const
{
    // Asserted lines read low.
    quint16 asserted = static_cast<quint16>(dat | handshake);
    for (const TStateBit& line : kStateBits) {
        if (state & line.fLine)
            asserted |= static_cast<quint16>(1u << line.fBit);
    }
    return qToLittleEndian(static_cast<quint16>(~asserted));
}

void TGpibBusDrawer::Put(quint16 level)
{
    fBlock.push_back(level);
    ++fNext;
    if (fBlock.size() == kBlockSamples)
        Flush();
}

void TGpibBusDrawer::Rest(quint64 count)
{
    const quint16 level = Level(0, fHeld, kRest);
    while (count > 0) {
        const size_t room = kBlockSamples - fBlock.size();
        const size_t take = static_cast<size_t>(std::min<quint64>(count, room));
        fBlock.insert(fBlock.end(), take, level);
        fNext += take;
        count -= take;
        if (fBlock.size() == kBlockSamples)
            Flush();
    }
}

void TGpibBusDrawer::DrawRecord(std::span<const quint8> dat, std::span<const quint8> cnt, quint64 dav)
{
    if (dat.empty())
        return;
    dav = std::max(dav, EarliestDav());
    // A record at sample 0 starts with DAV already low: the setup sample lies before the recording.
    int step = dav == 0 ? kDavStep : 0;
    if (dav > 0)
        Rest(dav - 1 - fNext);
    for (size_t i = 0; i < dat.size(); ++i, step = 0) {
        const quint8 state = cnt[i];
        for (; step < kReleaseStep; ++step)
            Put(Level(dat[i], state, kHandshake[step]));
        fHeld = state & kHeldLines;
        Put(Level(0, fHeld, kHandshake[kReleaseStep]));
    }
}

void TGpibBusDrawer::Finish()
{
    Rest(1);
    Flush();
}

void TGpibBusDrawer::Flush()
{
    if (fBlock.empty())
        return;
    fSink(reinterpret_cast<const quint8*>(fBlock.data()), fBlock.size() * kUnitSize);
    fBlock.clear();
}
