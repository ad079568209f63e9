#pragma once
// The monitor run writes a store of its own, record by record; the command's capture is a
// TSharedCapture that the journals read on their threads. Take() hands each record the run added on
// to the shared capture, under its write guard, and keeps the run's own store down to its newest
// record, so the records are held once.
#include "capture/TQvGpibMon_v001.h"
#include "capture/TSharedCapture.h"

class TCaptureFeed {
public:
    explicit TCaptureFeed(TSharedCapture& capture) : fCapture(capture) {}
    TCaptureFeed(const TCaptureFeed&) = delete;
    TCaptureFeed& operator=(const TCaptureFeed&) = delete;

    // The store the run writes.
    TQvGpibMon& RunStore() { return fRun; }
    // Passes on record `index` of the run's store, just added by the run.
    void Take(qint64 index);

private:
    TSharedCapture& fCapture;
    TQvGpibMon fRun;
    bool fFirst = true;
};
