// pelorix8-cli show --view bus and pelorix8-cli devices: the bus analysis of a saved capture, as a
// text listing for people or as CSV or JSON lines for programs. Machine output is plain ASCII and
// the same in every locale.
#include "cli/CliBus.h"
#include "cli/CliFields.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliReport.h"

#include "analysis/TBusAnalysis.h"
#include "analysis/TBusText.h"
#include "capture/TTimeUnits.h"
#include "lines/TBusListingLines.h"

#include <QByteArray>

using BusListing::Chopped;
using BusListing::Padded;

namespace {

// This is the key for looking up the option in the parsed arguments. The stats command reaches the
// same string through BusFormatOption(), so a changed spelling reaches all users of the option at
// once.
const QString kFormat = QStringLiteral("--format");
// Matching against this list is exact and case-sensitive: "csv" passes, "CSV" is refused.
const QStringList kFormats = {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")};
// Output is collected and written in pieces of about this size.
constexpr qsizetype kOutputPiece = 1 << 20;

// The column order has to match the values array in MachineLine, which also keeps its own copy of
// these names for JSON. A new column needs a change in all three places.
const char* const kBusCsvHeading = "index,time_us,kind,talker,listeners,end,length,text,notes";
const char* const kDevicesCsvHeading =
    "address,maker,model,talked_messages,talked_bytes,heard_messages,heard_bytes,polls,srqs,identity";
const char* const kNoAddress = "no address";

// Collects lines as UTF-8 and hands them on in large pieces. No destructor writes the remainder,
// so each user calls Finish() after its last line; without it the tail still in the buffer would
// be lost.
class TOutput {
public:
    void Line(const QString& line)
    {
        fBytes += line.toUtf8();
        fBytes += '\n';
        // The size is tested after the whole line and its newline are added, so a piece ends at a
        // line end and may exceed 1,048,576 bytes by part of a line.
        if (fBytes.size() >= kOutputPiece)
            Flush();
    }
    void Finish() { Flush(); }

private:
    void Flush()
    {
        CliOutput::Write(fBytes);
        fBytes.clear();
    }
    QByteArray fBytes;
};

// A number, or the empty text (CSV) or null (JSON) when there is none.
QString Number(qint64 value, bool present, bool json)
{
    return present ? QString::number(value) : json ? QStringLiteral("null") : QString();
}

// One transaction as a CSV or JSON line: the record, the time in microseconds, the kind, plain
// addresses (empty where none was given), the end, the length, the whole text and the warnings.
QString MachineLine(const TQvGpibMon& store, const TBusAnalysis& bus, qint64 t, bool json)
{
    const TBusTransaction& tr = bus.At(t);
    const qint64 ns = BusText::TimeNs(store, bus, t);
    // For other kinds the length column stays empty, or null in JSON, whatever fLength holds, so a
    // reader can tell "no length" from a length of 0.
    const bool hasLength = BusKindIsMessage(tr.fKind) || tr.fKind == TBusKind::SerialPoll;
    const QString values[] = {
        QString::number(tr.fFirst),
        Number(TimeUnits::FloorUs(ns), ns != TQvGpibMon::kNoTime, json),
        BusText::KindName(tr.fKind),
        BusText::Address(tr.fTalker),
        BusText::Addresses(bus.Listeners(t)),
        BusText::EndName(tr.fEnd),
        Number(tr.fLength, hasLength, json),
        BusText::Text(store, bus, t),
        BusText::Notes(bus, t),
    };
    // The join adds bare commas, so any quoting a field needs has to come from Csv.
    if (!json) {
        QStringList fields;
        for (const QString& v : values)
            fields << Csv(v);
        return fields.join(QLatin1Char(','));
    }
    static const char* const names[] = {"index", "time_us", "kind", "talker", "listeners", "end", "length", "text", "notes"};
    // Flagged values go out without quotes, so a missing time stays a real JSON null. With first
    // record 12 and no time, the JSON line starts {"index":12,"time_us":null and the CSV line
    // starts 12,, instead.
    const bool isNumber[] = {true, true, false, false, false, false, true, false, false};
    QStringList members;
    // The three arrays are matched by position alone. Both placeholders are filled in one pass, so
    // percent signs in the bus text are copied unchanged.
    for (size_t i = 0; i < std::size(values); ++i)
        members << QStringLiteral("\"%1\":%2").arg(QLatin1String(names[i]), isNumber[i] ? values[i] : Json(values[i]));
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The text flag is tested first and wins over json; with both false the line is CSV. The text form
// leaves out maker and model and joins each pair of counts.
QString DeviceLine(const TBusDevice& d, bool json, bool text)
{
    const QString address = BusText::Address(d.fAddress);
    if (text) {
        // The widths 10, 20, 20, 6 and 6 must equal those of the heading in RunDevices or the
        // columns drift apart. Three messages of 120 bytes in all show as "3 (120)". The identity
        // comes last and needs no width.
        return Chopped(Padded(d.fAddress.IsNone() ? QLatin1String(kNoAddress) : address, 10)
                       + Padded(QStringLiteral("%1 (%2)").arg(d.fTalkedMessages).arg(d.fTalkedBytes), 20)
                       + Padded(QStringLiteral("%1 (%2)").arg(d.fHeardMessages).arg(d.fHeardBytes), 20)
                       + Padded(QString::number(d.fPolls), 6) + Padded(QString::number(d.fServiceRequests), 6)
                       + d.fIdentity);
    }
    const QString values[] = {address, d.fMaker, d.fModel, QString::number(d.fTalkedMessages), QString::number(d.fTalkedBytes),
                              QString::number(d.fHeardMessages), QString::number(d.fHeardBytes), QString::number(d.fPolls),
                              QString::number(d.fServiceRequests), d.fIdentity};
    if (!json) {
        QStringList fields;
        for (const QString& v : values)
            fields << Csv(v);
        return fields.join(QLatin1Char(','));
    }
    static const char* const names[] = {"address", "maker", "model", "talked_messages", "talked_bytes",
                                        "heard_messages", "heard_bytes", "polls", "srqs", "identity"};
    QStringList members;
    for (size_t i = 0; i < std::size(values); ++i) {
        // Positions 3 to 8 are the six counts, written bare. The address is quoted as text even
        // when it looks like a number. Inserting a column before the identity means adjusting this
        // range.
        const bool isNumber = i >= 3 && i <= 8;
        members << QStringLiteral("\"%1\":%2").arg(QLatin1String(names[i]), isNumber ? values[i] : Json(values[i]));
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

const char* const kDevicesUsage = "devices FILE [--format text|csv|json] [--my-address N] [--channels MAP]";
const char* const kDevicesHelp =
    "Prints what each bus address of the capture FILE did: the messages and bytes it talked and\n"
    "heard, the serial polls, the service requests, and the identity it gave when asked.\n\n"
    "  --format text|csv|json  a table for people (text, the default) or lines for programs\n"
    "  --my-address N          the bus address (0-255) taken as the adapter's own; 31-255 mark none\n"
    "  --channels MAP          LINE=CHANNEL,... for a sigrok session whose channels are not named\n"
    "                          after the GPIB lines\n\n"
    "Exit status: 0 on success, 1 when the file cannot be read or is refused, or the output cannot\n"
    "be written, 2 on a usage error.\n";

// Without the option the check passes, and callers then fall back to text. Otherwise the wrong
// view is reported before a bad value, so the user gets one message. On false the usage error is
// already reported, and the caller only returns its status.
bool CheckBusFormat(const TCaptureArgs& parsed, bool busOutput, const char* usage)
{
    if (!parsed.fOptions.contains(kFormat))
        return true;
    const char* problem = !busOutput ? "--format applies to --view bus only"
                          : !kFormats.contains(parsed.fOptions.value(kFormat)) ? "--format must be text, csv or json"
                                                                                : nullptr;
    if (!problem)
        return true;
    UsageError(usage, QString::fromLatin1(problem));
    return false;
}

// The reference is to a constant that lives as long as the program, so callers may keep it.
const QString& BusFormatOption()
{
    return kFormat;
}

// Expects a loaded store and a format that CheckBusFormat accepted: anything other than text or
// json is written as CSV here. The whole capture is decoded before the first line goes out.
int ShowBus(const TQvGpibMon& store, const TCaptureArgs& parsed)
{
    const QString format = parsed.fOptions.value(kFormat, QStringLiteral("text"));
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    TOutput out;
    if (format == QLatin1String("text")) {
        const TBusListingLines listing(store, bus);
        for (qint64 i = 0; i < listing.Count(); ++i)
            out.Line(listing.Line(i));
        out.Finish();
        return kCliOk;
    }
    const bool json = format == QLatin1String("json");
    // JSON needs no heading because each object carries its own member names.
    if (!json)
        out.Line(QLatin1String(kBusCsvHeading));
    for (qint64 t = 0; t < bus.Count(); ++t)
        out.Line(MachineLine(store, bus, t, json));
    out.Finish();
    return kCliOk;
}

// Arguments are checked in full before the file is opened, so a usage error costs no loading.
int RunDevices(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {kFormat}, kDevicesUsage, parsed) || !CheckBusFormat(parsed, true, kDevicesUsage))
        return kCliUsageError;
    // The lambda's return type is deduced, so all its return statements must yield the same type.
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        const int loaded = LoadCapture(store, parsed, kDevicesUsage);
        // The loader's status is passed on unchanged, before any heading is written.
        if (loaded != kCliOk)
            return loaded;
        const QString format = parsed.fOptions.value(kFormat, QStringLiteral("text"));
        const bool text = format == QLatin1String("text");
        const bool json = format == QLatin1String("json");
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        TOutput out;
        if (text)
            out.Line(Padded(QStringLiteral("address"), 10) + Padded(QStringLiteral("talked (bytes)"), 20)
                     + Padded(QStringLiteral("heard (bytes)"), 20) + Padded(QStringLiteral("polls"), 6)
                     + Padded(QStringLiteral("SRQs"), 6) + QStringLiteral("identity"));
        else if (!json)
            out.Line(QLatin1String(kDevicesCsvHeading));
        // With no devices, text and CSV consist of the heading alone and JSON output is empty.
        for (const TBusDevice& device : bus.Devices())
            out.Line(DeviceLine(device, json, text));
        // Sends the rest of the buffer before the status goes back; main then passes that status
        // through CliOutput::Finish.
        out.Finish();
        return kCliOk;
    });
}
