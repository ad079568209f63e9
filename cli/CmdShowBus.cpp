// pelorix8-cli show --view bus and pelorix8-cli devices: the bus analysis of a saved capture, as a
// text listing for people or as CSV or JSON lines for programs. Machine output is plain ASCII and
// the same in every locale.
#include "cli/CliBus.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliReport.h"

#include "analysis/TBusAnalysis.h"
#include "analysis/TBusRows.h"
#include "analysis/TBusText.h"
#include "lines/TBusListingLines.h"

#include <QByteArray>

using BusListing::Chopped;
using BusListing::Padded;

namespace {

const QString kFormat = QStringLiteral("--format");
const QString kFilter = QStringLiteral("--filter");
const QStringList kFormats = {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")};
// Output is collected and written in pieces of about this size.
constexpr qsizetype kOutputPiece = 1 << 20;

const char* const kNoAddress = "no address";

class TOutput {
public:
    void Line(const QString& line)
    {
        fBytes += line.toUtf8();
        fBytes += '\n';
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

QString DeviceTextLine(const TBusDevice& d)
{
    return Chopped(Padded(d.fAddress.IsNone() ? QLatin1String(kNoAddress) : BusText::Address(d.fAddress), 10)
                   + Padded(QStringLiteral("%1 (%2)").arg(d.fTalkedMessages).arg(d.fTalkedBytes), 20)
                   + Padded(QStringLiteral("%1 (%2)").arg(d.fHeardMessages).arg(d.fHeardBytes), 20)
                   + Padded(QString::number(d.fPolls), 6) + Padded(QString::number(d.fServiceRequests), 6)
                   + d.fIdentity);
}

TBusRowFormat RowFormat(const QString& format)
{
    return format == QLatin1String("json") ? TBusRowFormat::Json : TBusRowFormat::Csv;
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

const QString& BusFormatOption()
{
    return kFormat;
}

const QString& BusFilterOption()
{
    return kFilter;
}

bool ParseBusFilter(const TCaptureArgs& parsed, bool busOutput, const char* usage, std::optional<TBusFilter>& filter)
{
    if (!parsed.fOptions.contains(kFilter))
        return true;
    if (!busOutput) {
        UsageError(usage, QStringLiteral("--filter applies to --view bus only"));
        return false;
    }
    QString error;
    filter = TBusFilter::Parse(parsed.fOptions.value(kFilter), &error);
    if (!filter)
        UsageError(usage, QStringLiteral("--filter: %1").arg(error));
    return filter.has_value();
}

int ShowBus(const TQvGpibMon& store, const TCaptureArgs& parsed, const std::optional<TBusFilter>& filter)
{
    const QString format = parsed.fOptions.value(kFormat, QStringLiteral("text"));
    const TBusAnalysis bus = TBusAnalysis::Decode(store);
    TOutput out;
    if (format == QLatin1String("text")) {
        const TBusListingLines listing =
            filter ? TBusListingLines(store, bus, filter->Rows(store, bus)) : TBusListingLines(store, bus);
        for (qint64 i = 0; i < listing.Count(); ++i)
            out.Line(listing.Line(i));
        out.Finish();
        return kCliOk;
    }
    const TBusRowFormat rows = RowFormat(format);
    if (rows == TBusRowFormat::Csv)
        out.Line(BusRows::TransactionHeading());
    const auto write = [&](qint64 t) { out.Line(BusRows::Transaction(store, bus, t, rows)); };
    if (filter) {
        for (const qint64 t : filter->Rows(store, bus))
            write(t);
    } else {
        for (qint64 t = 0; t < bus.Count(); ++t)
            write(t);
    }
    out.Finish();
    return kCliOk;
}

int RunDevices(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {kFormat}, kDevicesUsage, parsed) || !CheckBusFormat(parsed, true, kDevicesUsage))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        const int loaded = LoadCapture(store, parsed, kDevicesUsage);
        if (loaded != kCliOk)
            return loaded;
        const QString format = parsed.fOptions.value(kFormat, QStringLiteral("text"));
        const bool text = format == QLatin1String("text");
        const TBusRowFormat rows = RowFormat(format);
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        TOutput out;
        if (text)
            out.Line(Padded(QStringLiteral("address"), 10) + Padded(QStringLiteral("talked (bytes)"), 20)
                     + Padded(QStringLiteral("heard (bytes)"), 20) + Padded(QStringLiteral("polls"), 6)
                     + Padded(QStringLiteral("SRQs"), 6) + QStringLiteral("identity"));
        else if (rows == TBusRowFormat::Csv)
            out.Line(BusRows::DeviceHeading());
        for (const TBusDevice& device : bus.Devices())
            out.Line(text ? DeviceTextLine(device) : BusRows::Device(device, rows));
        out.Finish();
        return kCliOk;
    });
}
