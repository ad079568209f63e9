/*
 * Makes the cell texts of the transaction and device tables on demand. A view asks for one cell by
 * row and column; Text and DeviceText look the row up afresh and leave most of the wording to
 * BusText. No text is cached, so asking again does the work again. Rows are not range-checked
 * here: callers stay below RowCount and DeviceRowCount.
 */
#include "analysis/TBusTable.h"

#include "analysis/TBusText.h"

namespace {

// Indexed by the value of TBusColumn, so the order is the enum's. A name too many fails to
// compile, but one too few would leave a null pointer at the end.
const char* const kHeadings[kBusColumns] = {
    "record", "time", "delta", "kind", "talker", "listeners", "end", "length", "text", "reply", "notes",
};

const char* const kController = "controller";
const char* const kTalkOnly = "talk-only";

} // namespace

QString TBusTable::Heading(TBusColumn column)
{
    return QLatin1String(kHeadings[static_cast<int>(column)]);
}

QString TBusTable::Party(TBusAddress address, qint64 row) const
{
    // The name is looked up as of this row, so the same address can stand bare in an early row and
    // as "5 (name)" in a later one.
    const QString name = fBus.NameAt(address, row);
    const QString text = BusText::Address(address);
    return name.isEmpty() ? text : text + QStringLiteral(" (") + name + QLatin1Char(')');
}

QString TBusTable::Text(qint64 row, TBusColumn column) const
{
    const TBusTransaction& t = fBus.At(row);
    switch (column) {
    case TBusColumn::Record: return QString::number(t.fFirst);
    case TBusColumn::Time: return BusText::Clock(BusText::TimeNs(fStore, fBus, row), fStore.TimeBase());
    case TBusColumn::Delta: {
        const qint64 now = BusText::TimeNs(fStore, fBus, row);
        // Row 0 has no predecessor and is treated as if that one had no time, which leaves its
        // cell empty.
        const qint64 before = row > 0 ? BusText::TimeNs(fStore, fBus, row - 1) : TQvGpibMon::kNoTime;
        return now == TQvGpibMon::kNoTime || before == TQvGpibMon::kNoTime ? QString() : BusText::Span(now - before);
    }
    case TBusColumn::Kind: return BusText::KindName(t.fKind);
    case TBusColumn::Talker:
        // Without this case such a message would show an empty cell, since BusText::Address gives
        // an empty text for no address.
        if (BusKindIsMessage(t.fKind) && t.fTalker.IsNone())
            return QLatin1String(t.fTalkOnly ? kTalkOnly : kController);
        return Party(t.fTalker, row);
    case TBusColumn::Listeners: {
        QStringList parties;
        for (const TBusAddress listener : fBus.Listeners(row))
            parties << Party(listener, row);
        return parties.join(QLatin1Char(' '));
    }
    case TBusColumn::End: return BusText::EndName(t.fEnd);
    case TBusColumn::Length:
        return BusKindHasLength(t.fKind) ? QString::number(t.fLength) : QString();
    case TBusColumn::Text: return BusText::Text(fStore, fBus, row, kRowTextBytes);
    case TBusColumn::Reply: return BusText::Span(BusText::ReplyNs(fStore, fBus, row));
    case TBusColumn::Notes: return BusText::Notes(fBus, row);
    }
    return {};
}

QString TBusTable::DeviceText(qint64 row, TBusDeviceColumn column) const
{
    const TBusDevice& d = fBus.Devices()[static_cast<size_t>(row)];
    switch (column) {
    case TBusDeviceColumn::Address: return BusText::Address(d.fAddress);
    case TBusDeviceColumn::Maker: return d.fMaker;
    case TBusDeviceColumn::Model: return d.fModel;
    case TBusDeviceColumn::TalkedMessages: return QString::number(d.fTalkedMessages);
    case TBusDeviceColumn::TalkedBytes: return QString::number(d.fTalkedBytes);
    case TBusDeviceColumn::HeardMessages: return QString::number(d.fHeardMessages);
    case TBusDeviceColumn::HeardBytes: return QString::number(d.fHeardBytes);
    case TBusDeviceColumn::Polls: return QString::number(d.fPolls);
    case TBusDeviceColumn::ServiceRequests: return QString::number(d.fServiceRequests);
    }
    return {};
}
