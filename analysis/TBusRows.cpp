/*
 * Makes one CSV or JSON line from a bus transaction or a device. Each of the two row functions
 * fills an array of finished texts and hands it to Line with its column table; the heading
 * functions read the same tables, so the names come from one place. A missing number travels as an
 * empty string, and Line decides by format how it looks. Nothing is kept between calls.
 */
#include "analysis/TBusRows.h"

#include "analysis/TBusText.h"
#include "capture/TTimeUnits.h"
#include "platform/TMachineText.h"

#include <QStringList>
#include <span>

namespace {

// A column of the lines: its name (the CSV heading's and the JSON member's) and whether its value
// is a number (bare in JSON, null when missing) or a text (quoted).
struct TColumn {
    const char* fName;
    bool fNumber;
};

// Entry i names values[i] in BusRows::Transaction, so a column has to move in both places or in
// neither.
constexpr TColumn kTransactionColumns[] = {
    {"index", true}, {"time_us", true}, {"kind", false},   {"talker", false}, {"listeners", false},
    {"end", false},  {"length", true},  {"text", false},   {"notes", false},
};

constexpr TColumn kDeviceColumns[] = {
    {"address", false},       {"maker", false},        {"model", false}, {"talked_messages", true},
    {"talked_bytes", true},   {"heard_messages", true}, {"heard_bytes", true}, {"polls", true},
    {"srqs", true},           {"identity", false},
};

QString Heading(std::span<const TColumn> columns)
{
    QStringList names;
    for (const TColumn& column : columns)
        names << QLatin1String(column.fName);
    return names.join(QLatin1Char(','));
}

// One line of `values`, one per column; an empty number is one the row lacks.
QString Line(std::span<const TColumn> columns, std::span<const QString> values, TBusRowFormat format)
{
    QStringList fields;
    // The two spans run in parallel, and `values` needs a text for every column; the callers'
    // static_asserts see to that. In JSON an empty length becomes "length":null, while an empty
    // text still goes through MachineText::Json. Name and value are filled in by one arg call, so
    // a "%1" inside a message stays as it is.
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColumn& column = columns[i];
        if (format == TBusRowFormat::Csv)
            fields << MachineText::Csv(values[i]);
        else
            fields << QStringLiteral("\"%1\":%2").arg(QLatin1String(column.fName),
                                                     !column.fNumber           ? MachineText::Json(values[i])
                                                     : values[i].isEmpty()     ? QStringLiteral("null")
                                                                               : values[i]);
    }
    const QString line = fields.join(QLatin1Char(','));
    return format == TBusRowFormat::Csv ? line : QLatin1Char('{') + line + QLatin1Char('}');
}

} // namespace

QString BusRows::TransactionHeading()
{
    return Heading(kTransactionColumns);
}

QString BusRows::Transaction(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 index, TBusRowFormat format)
{
    const TBusTransaction& tr = bus.At(index);
    const qint64 ns = BusText::TimeNs(store, bus, index);
    const QString values[] = {
        QString::number(tr.fFirst),
        ns != TQvGpibMon::kNoTime ? QString::number(TimeUnits::FloorUs(ns)) : QString(),
        BusText::KindName(tr.fKind),
        BusText::Address(tr.fTalker),
        BusText::Addresses(bus.Listeners(index)),
        BusText::EndName(tr.fEnd),
        BusKindHasLength(tr.fKind) ? QString::number(tr.fLength) : QString(),
        BusText::Text(store, bus, index),
        BusText::Notes(bus, index),
    };
    // Compares the counts alone: two swapped values would still compile and land under each
    // other's names.
    static_assert(std::size(values) == std::size(kTransactionColumns));
    return Line(kTransactionColumns, values, format);
}

QString BusRows::DeviceHeading()
{
    return Heading(kDeviceColumns);
}

QString BusRows::Device(const TBusDevice& d, TBusRowFormat format)
{
    const QString values[] = {
        BusText::Address(d.fAddress),           d.fMaker,
        d.fModel,                               QString::number(d.fTalkedMessages),
        QString::number(d.fTalkedBytes),        QString::number(d.fHeardMessages),
        QString::number(d.fHeardBytes),         QString::number(d.fPolls),
        QString::number(d.fServiceRequests),    d.fIdentity,
    };
    static_assert(std::size(values) == std::size(kDeviceColumns));
    return Line(kDeviceColumns, values, format);
}
