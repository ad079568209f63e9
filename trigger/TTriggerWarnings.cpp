#include "trigger/TTriggerWarnings.h"

#include "analysis/TBusAnalysis.h"

#include <algorithm>

void TTriggerWarnings::Restart()
{
    fChecked = 0;
    fTold.clear();
}

void TTriggerWarnings::Look(const TQvGpibMon& store, qint64 count, bool finish, std::vector<qint64>& records)
{
    if (count - fChecked < (finish ? 1 : kBatch))
        return;
    const qint64 first = std::max<qint64>(store.FirstNumber(), fChecked - kContext);
    fWindow.Reset();
    fWindow.TakeNames(store);
    for (qint64 i = first; i < count; ++i) {
        const TQvGpibData rec = store.Data(i - store.FirstNumber());
        fWindow.AddRecord(rec.Mode, rec.Dat, rec.Cnt);
    }
    const TBusAnalysis bus = TBusAnalysis::Decode(fWindow);
    // Notes before this cut lie too near the window's start for the state they rely on; a window
    // from the capture's first record knows all of it.
    const qint64 trusted = first == 0 ? 0 : first + kContext / 2;
    for (const TBusNote& note : bus.Notes()) {
        const qint64 record = first + note.fRecord;
        if (record < trusted || !fTold.insert({record, int(note.fKind)}).second)
            continue;
        if (records.empty() || records.back() != record)
            records.push_back(record);
    }
    fChecked = count;
    // What lies before the next window's trusted part is never looked at again.
    fTold.erase(fTold.begin(), fTold.lower_bound({fChecked - kContext, 0}));
}
