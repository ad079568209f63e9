#include "import/TGpibBusDrawer.h"

#include "capture/TQvGpibMon_v001.h"

#include <QtEndian>
#include <algorithm>
#include <array>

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
// The channels asserted by each state byte, looked up once per byte drawn.
constexpr auto kStateLines = [] {
    std::array<quint16, 256> lines{};
    for (unsigned state = 0; state < lines.size(); ++state) {
        for (const TStateBit& line : kStateBits) {
            if (state & line.fLine)
                lines[state] |= static_cast<quint16>(1u << line.fBit);
        }
    }
    return lines;
}();
quint16 StateLines(quint8 state)
{
    return kStateLines[state];
}

// The level of a sample from the lines asserted: asserted lines read low.
quint16 Level(quint8 dat, quint16 stateLines, quint16 handshake)
{
    return qToLittleEndian(static_cast<quint16>(~(dat | stateLines | handshake)));
}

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

// Samples handed over at a time (4 MiB, the piece a sigrok session holds).
constexpr size_t kBlockSamples = 2 * 1024 * 1024;

} // namespace

QStringList TGpibBusDrawer::ChannelNames()
{
    return {"DIO1", "DIO2", "DIO3", "DIO4", "DIO5", "DIO6", "DIO7", "DIO8",
            "EOI",  "DAV",  "NRFD", "NDAC", "IFC",  "SRQ",  "ATN",  "REN"};
}

TGpibBusDrawer::TGpibBusDrawer(TSink sink) : fSink(std::move(sink)), fBlock(kBlockSamples) {}

void TGpibBusDrawer::Run(quint16 level, quint64 count)
{
    while (count > 0) {
        const size_t take = static_cast<size_t>(std::min<quint64>(count, kBlockSamples - fFill));
        std::fill_n(fBlock.data() + fFill, take, level);
        fFill += take;
        fNext += take;
        count -= take;
        if (fFill == kBlockSamples)
            Flush();
    }
}

void TGpibBusDrawer::Rest(quint64 count)
{
    Run(Level(0, StateLines(fHeld), kRest), count);
}

void TGpibBusDrawer::DrawRecord(std::span<const quint8> dat, std::span<const quint8> cnt, quint64 dav)
{
    if (dat.empty())
        return;
    dav = std::max(dav, EarliestDav());
    // A record at sample 0 starts with DAV already low: the setup sample lies before the recording.
    int first = dav == 0 ? kDavStep : 0;
    if (dav > 0)
        Rest(dav - 1 - fNext);
    for (size_t i = 0; i < dat.size(); ++i, first = 0) {
        const quint8 state = cnt[i];
        const quint16 lines = StateLines(state);
        fHeld = state & kHeldLines;
        const quint16 released = Level(0, StateLines(fHeld), kHandshake[kReleaseStep]);
        // A byte's samples go into the block at once where it has room for all of them.
        if (first == 0 && kBlockSamples - fFill >= size_t(kSamplesPerByte)) {
            quint16* out = fBlock.data() + fFill;
            for (int step = 0; step < kReleaseStep; ++step)
                out[step] = Level(dat[i], lines, kHandshake[step]);
            out[kReleaseStep] = released;
            fFill += kSamplesPerByte;
            fNext += kSamplesPerByte;
            if (fFill == kBlockSamples)
                Flush();
            continue;
        }
        for (int step = first; step < kReleaseStep; ++step)
            Run(Level(dat[i], lines, kHandshake[step]), 1);
        Run(released, 1);
    }
}

void TGpibBusDrawer::Finish()
{
    Rest(1);
    Flush();
}

void TGpibBusDrawer::Flush()
{
    if (fFill == 0)
        return;
    fSink(reinterpret_cast<const quint8*>(fBlock.data()), fFill * kUnitSize);
    fFill = 0;
}
