// pelorix8-cli stats: how quickly each device of a saved capture answered its queries, as a table
// for people or as CSV or JSON lines for programs. Machine output is plain ASCII and the same in
// every locale.
#include "cli/CliBus.h"
#include "cli/CliCommands.h"
#include "platform/TMachineText.h"
#include "cli/CliOutput.h"

#include "analysis/TBusReplyStats.h"
#include "analysis/TBusText.h"
#include "capture/TTimeUnits.h"
#include "lines/TBusListingLines.h"

#include <iterator>

using BusListing::Chopped;
using BusListing::Padded;

namespace {

// These serve as both the CSV heading and the JSON member names. The text headings and widths
// below run parallel to them, and Heading() takes its loop count from this array, so all three
// must keep the same length and order.
const char* const kNames[] = {"address", "answered", "unanswered", "min_us", "median_us", "p95_us", "max_us"};
const char* const kTextHeadings[] = {"address", "answered", "unanswered", "min (ms)", "median (ms)", "p95 (ms)", "max (ms)"};
// The last column has width 0 since nothing has to line up after it.
constexpr int kTextWidths[] = {10, 10, 12, 12, 12, 12, 0};
const char* const kNoTimes = "no reply times: the capture has no record times";

// A time in milliseconds to the microsecond (rounded down): "12.500".
QString Millis(qint64 ns)
{
    const qint64 us = TimeUnits::FloorUs(ns);
    // The sign is taken off first because whole milliseconds of 0 would lose it: -2 microseconds
    // becomes "-0.002".
    const qint64 magnitude = us < 0 ? -us : us;
    // The remainder is padded with zeros to three digits; 12,005 microseconds gives 12 and 5,
    // written "12.005", not "12.5".
    return QStringLiteral("%1%2.%3")
        .arg(us < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

// RunStats translates the option's text into this once, so Row() and Heading() need not compare
// strings.
enum class TFormat { Text, Csv, Json };

// Builds the seven values as strings in the order of kNames, then lays them out for the chosen
// format. Only the time values differ in content between formats.
QString Row(const TBusReplyStats& s, TFormat format)
{
    // Without a single timed reply the four time fields are not used, and all four columns are
    // marked as missing together.
    const bool timed = s.fTimed > 0;
    const qint64 times[] = {s.fMinNs, s.fMedianNs, s.fP95Ns, s.fMaxNs};
    QStringList values = {BusText::Address(s.fAddress), QString::number(s.fAnswered), QString::number(s.fUnanswered)};
    // A median of 2,345,678 ns appears as 2.345 in text and as 2345 in CSV and JSON. A missing
    // time is null in JSON and empty in the other two.
    for (const qint64 ns : times) {
        values << (!timed                     ? (format == TFormat::Json ? QStringLiteral("null") : QString())
                   : format == TFormat::Text ? Millis(ns)
                                             : QString::number(TimeUnits::FloorUs(ns)));
    }
    if (format == TFormat::Text) {
        QString line;
        for (qsizetype i = 0; i < values.size(); ++i)
            line += Padded(values[i], kTextWidths[i]);
        return Chopped(line);
    }
    if (format == TFormat::Csv) {
        // The loop variable is a non-const reference, so each value is replaced in place before
        // the join.
        for (QString& v : values)
            v = MachineText::Csv(v);
        return values.join(QLatin1Char(','));
    }
    QStringList members;
    // Only the address at position 0 is JSON text. The others are written bare, which keeps null
    // from turning into the string "null".
    for (qsizetype i = 0; i < values.size(); ++i)
        members << QStringLiteral("\"%1\":%2").arg(QLatin1String(kNames[i]), i == 0 ? MachineText::Json(values[i]) : values[i]);
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Called for text and CSV only; the branch that is not text writes a comma before each name except
// the first.
QString Heading(TFormat format)
{
    QString line;
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (format == TFormat::Text)
            line += Padded(QLatin1String(kTextHeadings[i]), kTextWidths[i]);
        else
            line += (i > 0 ? QStringLiteral(",") : QString()) + QLatin1String(kNames[i]);
    }
    return Chopped(line);
}

} // namespace

const char* const kStatsUsage = "stats FILE [--format text|csv|json] [--my-address N] [--channels MAP]";
const char* const kStatsHelp =
    "Prints how quickly each device of the capture FILE answered: the queries it answered, the\n"
    "questions it left unanswered, and its reply times (minimum, median, 95th percentile, maximum),\n"
    "from the end of a query to the first byte of its answer, in the capture's own times. The\n"
    "percentiles are nearest-rank (the median of an even count is the lower middle time). A capture\n"
    "without record times gives the counts alone.\n\n"
    "  --format text|csv|json  a table for people in milliseconds (text, the default), or lines\n"
    "                          for programs in microseconds (address,answered,unanswered,min_us,\n"
    "                          median_us,p95_us,max_us; no times: empty in CSV, null in JSON)\n"
    "  --my-address N          the bus address (0-255) taken as the adapter's own; 31-255 mark none\n"
    "  --channels MAP          LINE=CHANNEL,... for a sigrok session whose channels are not named\n"
    "                          after the GPIB lines\n\n"
    "Exit status: 0 on success, 1 when the file cannot be read or is refused, or the output cannot\n"
    "be written, 2 on a usage error.\n";

// Follows the same order as RunDevices: arguments, load, decode, output. Rows go straight to
// CliOutput line by line, so there is no local buffer to finish.
int RunStats(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {BusFormatOption()}, kStatsUsage, parsed) || !CheckBusFormat(parsed, true, kStatsUsage))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        const int loaded = LoadCapture(store, parsed, kStatsUsage);
        if (loaded != kCliOk)
            return loaded;
        const QString name = parsed.fOptions.value(BusFormatOption(), QStringLiteral("text"));
        // CheckBusFormat has already refused unknown names, so what is left for the last case is
        // "text", given or by default.
        const TFormat format = name == QLatin1String("csv")    ? TFormat::Csv
                               : name == QLatin1String("json") ? TFormat::Json
                                                               : TFormat::Text;
        const TBusAnalysis bus = TBusAnalysis::Decode(store);
        if (format != TFormat::Json)
            CliOutput::Line(Heading(format));
        // An answer count can be present where times are not, so rows are printed even for a
        // capture without record times.
        for (const TBusReplyStats& s : BusReplyStats::Of(store, bus))
            CliOutput::Line(Row(s, format));
        // The note is confined to the text table; in CSV or JSON it would be a line that programs
        // cannot parse as a row.
        if (format == TFormat::Text && !store.HasTimes())
            CliOutput::Line(QLatin1String(kNoTimes));
        return kCliOk;
    });
}
