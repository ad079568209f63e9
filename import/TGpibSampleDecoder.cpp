/*
 * Turns raw logic samples into bus bytes. The constructor works out once which byte and bit of a
 * sample hold each line. Feed then scans for DAV going low, and TakeByte reads the other lines
 * from that same sample and passes the result to the cutter. The DAV level and the sample number
 * are kept between calls, so an edge on the border of two blocks is found once.
 */
#include "import/TGpibSampleDecoder.h"

#include <algorithm>

TGpibSampleDecoder::TGpibSampleDecoder(const TChannelMatch& match, TGpibRecordCutter& cutter) : fCutter(cutter)
{
    for (int bit = 0; bit < 8; ++bit)
        fDio[static_cast<size_t>(bit)] = ProbeOf(match.Index(static_cast<TGpibLine>(static_cast<int>(TGpibLine::Dio1) + bit)));
    fDav = ProbeOf(match.Index(TGpibLine::Dav));
    fState = {{
        {ProbeOf(match.Index(TGpibLine::Ifc)), GpibLine::Ifc},
        {ProbeOf(match.Index(TGpibLine::Ren)), GpibLine::Ren},
        {ProbeOf(match.Index(TGpibLine::Atn)), GpibLine::Atn},
        {ProbeOf(match.Index(TGpibLine::Eoi)), GpibLine::Eoi},
        {ProbeOf(match.Index(TGpibLine::Srq)), GpibLine::Srq},
    }};
    // Covers all sixteen lines, so a mapped NRFD or NDAC widens the sample too, although neither
    // is read.
    for (const int index : match.fIndex) {
        if (index >= 0)
            fWidth = std::max(fWidth, static_cast<size_t>(index) / 8 + 1);
    }
}

TGpibSampleDecoder::TProbe TGpibSampleDecoder::ProbeOf(int index)
{
    if (index < 0)
        return {0, 0};
    // Channel 10 sits in byte 10 / 8 = 1 under the mask 1 << 2 = 0x04.
    return {static_cast<size_t>(index) / 8, static_cast<quint8>(1u << (index % 8))};
}

bool TGpibSampleDecoder::Feed(const quint8* data, size_t count, unsigned unitSize)
{
    if (unitSize < fWidth)
        return false;
    // Only DAV is looked at in every sample; the other lines only at its edges.
    const quint8* dav = data + fDav.fByte;
    // Unlike Asserted, the loop does not test for a mask of 0, which would read as low in every
    // sample; a complete match rules that out.
    const quint8 davMask = fDav.fMask;
    bool davLow = fDavLow;
    for (size_t i = 0; i < count; ++i, dav += unitSize) {
        const bool low = (*dav & davMask) == 0;
        if (low && !davLow)
            TakeByte(data + i * unitSize, fSample + i);
        davLow = low;
    }
    fDavLow = davLow;
    fSample += count;
    return true;
}

void TGpibSampleDecoder::TakeByte(const quint8* sample, quint64 number)
{
    quint8 dat = 0;
    for (size_t bit = 0; bit < fDio.size(); ++bit) {
        if (Asserted(sample, fDio[bit]))
            dat |= static_cast<quint8>(1u << bit);
    }
    quint8 state = 0;
    for (const TStateProbe& line : fState) {
        if (Asserted(sample, line.fProbe))
            state |= line.fFlag;
    }
    fCutter.AddByte(dat, state, number);
}
