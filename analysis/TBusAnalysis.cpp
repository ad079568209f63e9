/*
 * Answers lookups on a finished decode without changing it, mostly by binary search. The searches
 * rely on transactions, notes and devices each being in ascending order, by first record, record
 * and address. A transaction stores only where its records and events start, so their ends come
 * from the next transaction or, for the last one, from the totals.
 */
#include "analysis/TBusAnalysis.h"

#include <algorithm>

static_assert(sizeof(TBusTransaction) == 32, "a transaction stays small: a million of them are kept");

qint64 TBusAnalysis::LastRecord(qint64 index) const
{
    return f.LastRecord(index);
}

qint64 TBusAnalysis::TransactionOf(qint64 record) const
{
    if (record < 0 || record >= f.fRecords || f.fTransactions.empty())
        return -1;
    // The first transaction that starts after the record is one past its owner: with starts 0, 4
    // and 9, record 5 finds index 2 and the result is 1.
    const auto after = std::upper_bound(f.fTransactions.begin(), f.fTransactions.end(), record,
                                        [](qint64 r, const TBusTransaction& t) { return r < t.fFirst; });
    return static_cast<qint64>(after - f.fTransactions.begin()) - 1;
}

std::span<const TBusAddress> TBusAnalysis::ListenerSet(quint32 set) const
{
    // A set needs its own start and the next one, so a default-made analysis, which has no starts,
    // gives an empty span even for set 0.
    if (set + 1 >= f.fSetStarts.size())
        return {};
    return f.Set(set);
}

std::span<const TBusEvent> TBusAnalysis::Events(qint64 index) const
{
    const quint32 first = At(index).fFirstEvent;
    return std::span<const TBusEvent>(f.fEvents).subspan(first, f.EventsEnd(index) - first);
}

std::span<const TBusNote> TBusAnalysis::Notes(qint64 index) const
{
    const qint64 first = FirstRecord(index);
    const qint64 last = LastRecord(index);
    const auto from = std::partition_point(f.fNotes.begin(), f.fNotes.end(), [first](const TBusNote& n) { return n.fRecord < first; });
    const auto to = std::partition_point(from, f.fNotes.end(), [last](const TBusNote& n) { return n.fRecord <= last; });
    return {from, to};
}

const TBusDevice* TBusAnalysis::Device(TBusAddress address) const
{
    const auto at = std::lower_bound(f.fDevices.begin(), f.fDevices.end(), address,
                                     [](const TBusDevice& d, TBusAddress a) { return d.fAddress < a; });
    // The search stops at the first address not below the one asked for, which may be another
    // device, so equality is tested too.
    return at != f.fDevices.end() && at->fAddress == address ? &*at : nullptr;
}

QString TBusAnalysis::NameAt(TBusAddress address, qint64 index) const
{
    const TBusDevice* device = Device(address);
    if (!device || device->fIdentifiedAt < 0 || index < device->fIdentifiedAt)
        return {};
    if (device->fMaker.isEmpty() || device->fModel.isEmpty())
        return device->fMaker + device->fModel;
    return device->fMaker + QLatin1Char(' ') + device->fModel;
}
