#pragma once
// The capture of a long run that the benchmarks measure on: records of 30 bytes, a command record,
// six continuation records, then a record closed by CR LF, over and over.
#include "capture/TQvGpibMon_v001.h"

constexpr int kBenchBytesPerRecord = 30;

inline quint8 BenchModeOf(qint64 i)
{
    const qint64 phase = i % 8;
    return phase == 0 ? GpibMode::Command : phase == 7 ? GpibMode::ClosingCrLf : 3;
}

// With `stepNs`, each record is stamped as a run stamps it, one step after the one before.
inline void FillBenchCapture(TQvGpibMon& store, qint64 records, qint64 stepNs = 0)
{
    constexpr qint64 kRunStart = 1797393906789012000LL;
    for (qint64 i = 0; i < records; ++i) {
        const quint8 mode = BenchModeOf(i);
        store.AddI(mode);
        if (stepNs != 0)
            store.SetLastTimeNs(kRunStart + i * stepNs, TQvGpibMon::TTimeBase::UnixEpoch);
        for (int j = 0; j < kBenchBytesPerRecord; ++j) {
            quint8 b = static_cast<quint8>(0x20 + (i * 7 + j) % 0x5F);
            if (mode == GpibMode::Command)
                b = static_cast<quint8>(0x20 + (i + j) % 0x40);
            else if (mode == GpibMode::ClosingCrLf && j >= kBenchBytesPerRecord - 2)
                b = j == kBenchBytesPerRecord - 2 ? 0x0D : 0x0A;
            store.AddJ(b, mode == GpibMode::Command ? GpibLine::Atn | GpibLine::Ren : GpibLine::Ren);
        }
    }
}
