#pragma once
// A run of real-looking conversations for the bus analysis benchmarks: a controller at 0 asks a meter
// at 10 "READ?" and reads 200 bytes back, with a serial poll every tenth exchange.
#include "capture/TQvGpibMon_v001.h"

#include <initializer_list>

// With `stepNs`, each record is stamped as a run stamps it, one step after the one before, and each
// answer comes 1 to 50 steps after its query, varying from one exchange to the next.
inline void FillConversations(TQvGpibMon& store, qint64 records, qint64 stepNs = 0)
{
    constexpr quint8 kCmd = GpibLine::Atn | GpibLine::Ren;
    constexpr quint8 kDat = GpibLine::Ren;
    constexpr qint64 kRunStart = 1797393906789012000LL;
    qint64 now = kRunStart;
    const auto open = [&](quint8 mode, qint64 waitSteps) {
        store.AddI(mode);
        now += waitSteps * stepNs;
        if (stepNs != 0)
            store.SetLastTimeNs(now, TQvGpibMon::TTimeBase::UnixEpoch);
    };
    const auto add = [&](quint8 mode, std::initializer_list<int> bytes, quint8 state) {
        open(mode, 1);
        for (const int b : bytes)
            store.AddJ(quint8(b), state);
    };
    for (qint64 exchange = 0; store.GetCountI() < records; ++exchange) {
        add(GpibMode::Command, {0x3F, 0x5F, 0x40, 0x2A}, kCmd); // UNL UNT TAD0 LAD10
        add(GpibMode::ClosingLf, {'R', 'E', 'A', 'D', '?', '\n'}, kDat);
        add(GpibMode::Command, {0x3F, 0x5F, 0x4A, 0x20}, kCmd); // UNL UNT TAD10 LAD0
        for (int r = 0; r < 7; ++r) {
            const bool last = r == 6;
            open(last ? GpibMode::Closing : 3, r == 0 ? 1 + exchange * 7919 % 50 : 1);
            const int count = last ? 20 : 30;
            for (int j = 0; j < count; ++j)
                store.AddJ(last && j == count - 1 ? '\n' : quint8('0' + (exchange + j) % 10),
                           last && j == count - 1 ? kDat | GpibLine::Eoi : kDat);
        }
        add(GpibMode::Command, {0x3F, 0x5F}, kCmd);
        if (exchange % 10 == 9) {
            add(GpibMode::Command, {0x3F, 0x5F, 0x18, 0x4A}, kCmd | GpibLine::Srq); // SPE TAD10
            add(GpibMode::Closing, {0x50}, kDat);
            add(GpibMode::Command, {0x19, 0x5F}, kCmd); // SPD UNT
        }
    }
}
