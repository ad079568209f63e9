#include "cli/TCaptureFeed.h"

#include <vector>

namespace {

// The run's store is emptied once it holds this many records; it keeps the newest, which the run
// still looks at (whether it addressed the adapter to talk).
constexpr qint64 kRunStoreRecords = 4096;

} // namespace

void TCaptureFeed::Take(qint64 index)
{
    const TQvGpibData rec = fRun.Data(index);
    const qint64 timeNs = fRun.TimeNs(index);
    {
        const auto write = fCapture.Write();
        if (fFirst) {
            write->SetMyAds(fRun.MyAdrs());
            fFirst = false;
        }
        write->AddRecord(rec.Mode, rec.Dat, rec.Cnt);
        if (timeNs != TQvGpibMon::kNoTime)
            write->SetLastTimeNs(timeNs, fRun.TimeBase());
    }
    if (index + 1 < kRunStoreRecords || index + 1 != fRun.GetCountI())
        return;
    const quint8 mode = rec.Mode;
    const std::vector<quint8> dat(rec.Dat.begin(), rec.Dat.end());
    const std::vector<quint8> cnt(rec.Cnt.begin(), rec.Cnt.end());
    const TQvGpibMon::TTimeBase base = fRun.TimeBase();
    fRun.Reset();
    fRun.AddRecord(mode, dat, cnt);
    if (timeNs != TQvGpibMon::kNoTime)
        fRun.SetLastTimeNs(timeNs, base);
}
