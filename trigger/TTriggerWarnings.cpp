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
    // The window is decoded where it lies in the store, for its warnings only.
    const qint64 base = store.FirstNumber();
    const std::vector<TBusNote> notes = TBusAnalysis::DecodeNotes(store, first - base, count - base);
    // Notes before this cut lie too near the window's start for the state they rely on; a window
    // from the capture's first record knows all of it.
    const qint64 trusted = first == 0 ? 0 : first + kContext / 2;
    for (const TBusNote& note : notes) {
        const qint64 record = base + note.fRecord;
        if (record < trusted || !fTold.insert({record, int(note.fKind)}).second)
            continue;
        if (records.empty() || records.back() != record)
            records.push_back(record);
    }
    fChecked = count;
    // What lies before the next window's trusted part is never looked at again.
    fTold.erase(fTold.begin(), fTold.lower_bound({fChecked - kContext, 0}));
}
