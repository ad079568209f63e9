#include "lines/TBusListingLines.h"

#include <algorithm>

using BusListing::Chopped;
using BusListing::Padded;

namespace {

constexpr int kMaxPartyWidth = 40;

} // namespace

QString BusListing::Padded(const QString& text, int width)
{
    // leftJustified never cuts, so a text longer than `width` stays whole and still gets its one
    // blank.
    return text.leftJustified(width) + QLatin1Char(' ');
}

QString BusListing::Chopped(QString line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == QLatin1Char(' '))
        --end;
    line.truncate(end);
    return line;
}

TBusListingLines::TBusListingLines(const TQvGpibMon& store, const TBusAnalysis& bus)
    : TBusListingLines(store, bus, true, {})
{
}

TBusListingLines::TBusListingLines(const TQvGpibMon& store, const TBusAnalysis& bus, std::vector<qint64> rows)
    : TBusListingLines(store, bus, false, std::move(rows))
{
}

TBusListingLines::TBusListingLines(const TQvGpibMon& store, const TBusAnalysis& bus, bool all, std::vector<qint64> rows)
    : fTable(store, bus), fAll(all), fRows(std::move(rows)), fTimes(store.HasTimes())
{
    // RowCount and TableRow already read fTable, fAll and fRows here, so those must be initialised
    // before the body runs. Going through them means a filtered listing is sized by its own rows
    // only. A name of 46 characters counts as 40 and later runs 6 past its column.
    for (qint64 row = 0; row < RowCount(); ++row) {
        const qint64 t = TableRow(row);
        fTalkerWidth = std::max(fTalkerWidth, int(std::min<qsizetype>(fTable.Text(t, TBusColumn::Talker).size(), kMaxPartyWidth)));
        fListenersWidth =
            std::max(fListenersWidth, int(std::min<qsizetype>(fTable.Text(t, TBusColumn::Listeners).size(), kMaxPartyWidth)));
    }
}

QString TBusListingLines::Line(qint64 index) const
{
    if (index < 0 || index >= Count())
        return {};
    return index == 0 ? Heading() : Row(TableRow(index - 1));
}

QString TBusListingLines::Heading() const
{
    QString line = QStringLiteral("  record ");
    if (fTimes)
        line += Padded(QStringLiteral("time"), 15) + Padded(QStringLiteral("delta"), 12);
    return line + Padded(QStringLiteral("kind"), 13) + Padded(QStringLiteral("talker"), fTalkerWidth)
           + Padded(QStringLiteral("listeners"), fListenersWidth) + Padded(QStringLiteral("end"), 10)
           + QStringLiteral("length  text");
}

QString TBusListingLines::Row(qint64 t) const
{
    // Eight places and a blank make nine characters, as many as the heading's first title takes.
    QString line = fTable.Text(t, TBusColumn::Record).rightJustified(8) + QLatin1Char(' ');
    if (fTimes)
        line += Padded(fTable.Text(t, TBusColumn::Time), 15) + Padded(fTable.Text(t, TBusColumn::Delta), 12);
    line += Padded(fTable.Text(t, TBusColumn::Kind), 13) + Padded(fTable.Text(t, TBusColumn::Talker), fTalkerWidth)
            + Padded(fTable.Text(t, TBusColumn::Listeners), fListenersWidth) + Padded(fTable.Text(t, TBusColumn::End), 10)
            + fTable.Text(t, TBusColumn::Length).rightJustified(6) + QStringLiteral("  ") + fTable.Text(t, TBusColumn::Text);
    const QString reply = fTable.Text(t, TBusColumn::Reply);
    if (!reply.isEmpty())
        line += QStringLiteral("  (reply %1)").arg(reply);
    const QString notes = fTable.Text(t, TBusColumn::Notes);
    if (!notes.isEmpty())
        line += QStringLiteral("  ! ") + notes;
    return Chopped(line);
}
