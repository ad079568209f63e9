/*
 * Gathers bus bytes in two parallel arrays, one for data and one for line states, and hands them
 * to the store as one record at each boundary. AddByte finds the boundaries; Emit writes the
 * record with its time and empties the arrays. Finish must follow the last byte, or a record still
 * open is lost.
 */
#include "import/TGpibRecordCutter.h"

#include <span>

namespace {
constexpr quint8 kCr = 0x0D;
constexpr quint8 kLf = 0x0A;
constexpr qint64 kNsPerSecond = 1'000'000'000;
} // namespace

TGpibRecordCutter::TGpibRecordCutter(TQvGpibMon& store, quint64 sampleRate)
    : fStore(store), fSampleRate(sampleRate)
{
}

void TGpibRecordCutter::AddByte(quint8 dat, quint8 state, quint64 sample)
{
    const bool command = (state & GpibLine::Atn) != 0;
    // Runs before the new byte is stored, so the byte that changes ATN opens the next record.
    if (fCount > 0 && command != fCommand)
        Emit(fCommand ? GpibMode::Command : kContinuation);
    if (fCount == 0) {
        fCommand = command;
        fFirstSample = sample;
    }
    fDat[static_cast<size_t>(fCount)] = dat;
    fCnt[static_cast<size_t>(fCount)] = state;
    ++fCount;

    if (command) {
        // Whatever data comes after the command bytes starts a message of its own.
        fAfterCr = false;
        if (fCount == kMaxRecordBytes)
            Emit(GpibMode::Command);
        return;
    }
    if (state & GpibLine::Eoi) {
        Emit(GpibMode::Closing);
        fAfterCr = false;
    } else if (dat == kLf) {
        Emit(fAfterCr ? GpibMode::ClosingCrLf : GpibMode::ClosingLf);
        fAfterCr = false;
    } else {
        // Kept through Emit: a CR as byte 30 and an LF opening the next record still give
        // ClosingCrLf.
        fAfterCr = dat == kCr;
        if (fCount == kMaxRecordBytes)
            Emit(kContinuation);
    }
}

void TGpibRecordCutter::Finish()
{
    if (fCount > 0)
        Emit(fCommand ? GpibMode::Command : kContinuation);
}

void TGpibRecordCutter::Emit(quint8 mode)
{
    const auto count = static_cast<size_t>(fCount);
    fStore.AddRecord(mode, std::span<const quint8>(fDat.data(), count), std::span<const quint8>(fCnt.data(), count));
    // 128 bits: a sample number times 10^9 leaves 64 bits after some 18 billion samples.
    const auto ns = static_cast<unsigned __int128>(fFirstSample) * kNsPerSecond / fSampleRate;
    // At 1 MHz a first byte at sample 2500 gives 2'500'000 ns.
    fStore.SetLastTimeNs(static_cast<qint64>(ns), TQvGpibMon::TTimeBase::Recording);
    fCount = 0;
}
