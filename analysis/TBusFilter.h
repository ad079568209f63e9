#pragma once
// Which transactions of a bus analysis to show: conditions on the rows of the bus table, all of
// which a row must meet. Parsed from one expression, conditions separated by commas:
//
//     talker=5            the talker is address 5 (any secondary); talker=5/3 with secondary 3
//     listener=10         one of the listeners is address 10 (likewise)
//     device=10           the talker or one of the listeners is address 10 (likewise)
//     kind=query          the kind, by its name in the CLI's lines (BusText::KindName)
//     warnings            the row has a warning
//     text~IDN            the row's whole text contains IDN, letter case aside
//     from=TIME, to=TIME  the row's time (its first record's) is at or after, at or before TIME
//
// A TIME is what the table's time column shows ("14:03:07.123456" for host times, "12.345678" for a
// recording's) or plain seconds ("2.5"): seconds on the capture's own clock, since the recording
// began or, for host times, since the first timed record. A time of day means the first such moment
// from the first timed record on. Rows without a time fail every time condition.
//
// The filter keeps no reference to a capture: the same filter can be applied to any analysis.
#include "analysis/TBusAnalysis.h"
#include "capture/TQvGpibMon_v001.h"

#include <QString>
#include <optional>
#include <vector>

class TBusFilter {
public:
    // The filter of `expression`; std::nullopt with `error` (English, naming the condition) when a
    // condition is not one of the above or its value does not fit.
    static std::optional<TBusFilter> Parse(const QString& expression, QString* error);
    // The filter of conditions given one by one (so a text may hold a comma); none keeps every row.
    static std::optional<TBusFilter> FromConditions(const QStringList& conditions, QString* error);

    // The numbers of the rows (transactions) kept, in order.
    std::vector<qint64> Rows(const TQvGpibMon& store, const TBusAnalysis& bus) const;

private:
    enum class TParty { Talker, Listener, Either };
    struct TAddressTest {
        TParty fParty = TParty::Talker;
        TBusAddress fAddress; // a secondary of kNone matches any secondary
    };
    // A time bound as written: a time of day (or hours:minutes:seconds of a recording), or seconds.
    struct TTime {
        bool fClock = false;
        qint64 fNs = 0;
    };

    std::vector<TAddressTest> fAddresses;
    std::vector<TBusKind> fKinds;
    bool fWarnings = false;
    QStringList fTexts;
    std::optional<TTime> fFrom;
    std::optional<TTime> fTo;
};
