#pragma once
// Finds the bus analysis's warnings in a growing capture without decoding it all again each time.
// The decoder reads a capture from its start, so the records are decoded in windows instead: once
// kBatch new records have come (or when asked to finish), the new records are decoded together with
// the kContext records before them, which give the decoder the addressing, poll and SRQ state the
// new records rely on. A window is decoded where it lies in the store, for its warnings alone.
//
// The limits, which docs/triggers.md repeats: a warning is noticed up to kBatch - 1 records after
// its record arrived; one that depends on more than kContext records of history (a talker addressed
// and left silent that long, SRQ held unserved over transactions longer than the context) can be
// missed; and state older than the window is not known, so a warning can be told that a whole
// decode would not give (RQS when SRQ rose before the window and stayed asserted without a byte in
// the window showing it). Warnings the decoder places on records before the new ones (SRQ unserved
// points at the transaction where SRQ began) are taken when they lie in the newer half of the
// context, which had at least half the context before it; each record and kind is told once.
#include "capture/TQvGpibMon_v001.h"

#include <QtGlobal>
#include <set>
#include <utility>
#include <vector>

class TTriggerWarnings {
public:
    static constexpr qint64 kContext = 256;
    static constexpr qint64 kBatch = 1024;

    // Starts again from the first record (a new capture).
    void Restart();
    // Decodes the records up to number `count` (TQvGpibMon::FirstNumber() + index) when a batch has come, or whatever is left when `finish`;
    // appends the records with a warning not told before, in order.
    void Look(const TQvGpibMon& store, qint64 count, bool finish, std::vector<qint64>& records);

private:
    qint64 fChecked = 0; // records decoded as new
    std::set<std::pair<qint64, int>> fTold; // (record, warning) told, within the context
};
