#pragma once
// A bus analysis as rows and columns, for a table view or a text listing: one row per transaction,
// its texts made when a row is shown. Holds references: the store and the analysis must outlive
// the table, and the store must stay as it was when the analysis was made.
#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"

#include <QString>

enum class TBusColumn {
    Record,    // the first record of the transaction
    Time,      // time of day (host times) or seconds since the recording began; empty without times
    Delta,     // since the previous transaction's first record; empty without times
    Kind,
    Talker,    // the address, followed by the device's name once an identity query gave one;
               // "controller" for the controller in charge talking without an address, "talk-only"
               // for a device talking before any addressing
    Listeners, // likewise, separated by blanks
    End,
    Length,    // message bytes; empty for kinds that carry none
    Text,      // at most kRowTextBytes bytes of a message, then "..."
    Reply,     // a response: how long the device took to answer; empty otherwise
    Notes,     // the warnings
};
constexpr int kBusColumns = 11;

enum class TBusDeviceColumn {
    Address, // empty for the controller in charge talking without an address
    Maker,
    Model,
    TalkedMessages,
    TalkedBytes,
    HeardMessages,
    HeardBytes,
    Polls,
    ServiceRequests,
};
constexpr int kBusDeviceColumns = 9;

class TBusTable {
public:
    // As much of a message as a row shows.
    static constexpr qsizetype kRowTextBytes = 200;

    TBusTable(const TQvGpibMon& store, const TBusAnalysis& bus) : fStore(store), fBus(bus) {}

    qint64 RowCount() const { return fBus.Count(); }
    QString Text(qint64 row, TBusColumn column) const;
    // The column's heading ("record", "time", ...): a key for the window's own words.
    static QString Heading(TBusColumn column);

    // The per-device summary, one row per address (the controller in charge last).
    qint64 DeviceRowCount() const { return static_cast<qint64>(fBus.Devices().size()); }
    QString DeviceText(qint64 row, TBusDeviceColumn column) const;

private:
    QString Party(TBusAddress address, qint64 row) const;

    const TQvGpibMon& fStore;
    const TBusAnalysis& fBus;
};
