// pelorix8-cli show: one of the four views of a saved capture on standard output, one LF per line,
// or its bus analysis (cli/CmdShowBus.cpp).
#include "cli/CliBus.h"
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliReport.h"
#include "capture/TDetailBytes.h"

#include <QByteArray>

namespace {

// RunShow checks the view, the format and the filter before it loads the capture, then passes the
// store to ShowBus or to Show. Show takes its lines from one of two sources: a call per record for
// simple and detail, or a list the store builds as a whole for normal and asc. Either way they
// pass through one TOutput, which gathers the bytes into large pieces for CliOutput.
const QString kView = QStringLiteral("--view");
// Output is collected and written in pieces of about this size.
constexpr qsizetype kOutputPiece = 1 << 20;

// Collects output and writes it in pieces. It has no destructor that writes the remainder, so the
// user must call Finish() or lose what came after the last full piece.
class TOutput {
public:
    // The size is tested after appending, so the buffer runs past the piece size by up to one
    // addition. The spare 64 KiB takes that up without a new allocation, unless a single addition
    // is larger.
    TOutput() { fBytes.reserve(kOutputPiece + 64 * 1024); }

    // Every character becomes the byte of its value: the names are ASCII, and the received text
    // must give back the received bytes.
    void Line(const QString& line)
    {
        fBytes += line.toLatin1();
        fBytes += '\n';
        FlushWhenFull();
    }
    // The detailed lines of record `index`, one LF each.
    void Detail(const TDetailBytes& detail, qint64 index)
    {
        detail.Append(fBytes, index);
        FlushWhenFull();
    }
    // Writes whatever is left, which may be nothing, as with an empty capture.
    void Finish() { Flush(); }

private:
    void FlushWhenFull()
    {
        // Called after a whole line or record has been added, so a piece never ends in the middle
        // of one.
        if (fBytes.size() >= kOutputPiece)
            Flush();
    }
    void Flush()
    {
        CliOutput::Write(fBytes);
        fBytes.truncate(0); // keeps the buffer for the next piece
    }
    QByteArray fBytes;
};

int Show(TQvGpibMon& store, const QString& view)
{
    TOutput out;
    if (view == QLatin1String("simple")) {
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            out.Line(store.PrnLogQuick(i));
    } else if (view == QLatin1String("detail")) {
        // Made once for the loop and used for each record; the second argument is the line end it
        // puts after a line.
        const TDetailBytes detail(store, '\n');
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            out.Detail(detail, i);
    } else {
        // Any view that is not simple, detail or normal ends up as asc here, so the name must have
        // been checked by the caller, as RunShow does.
        if (view == QLatin1String("normal"))
            store.ExeLogSimple();
        else
            store.ExeFormAsc();
        // Both calls above leave their result in store.SL, which is why one loop can print either
        // view.
        for (const QString& line : store.SL)
            out.Line(line);
    }
    out.Finish();
    return kCliOk;
}

} // namespace

const char* const kShowUsage = "show FILE --view simple|normal|detail|asc|bus [--format text|csv|json] "
                               "[--filter EXPR] [--my-address N] [--channels MAP]";
const char* const kShowHelp =
    "Prints one view of the capture FILE on standard output, one line each:\n"
    "  simple  the live log: one line per record\n"
    "  normal  the normal log: the records of a block joined\n"
    "  detail  the detailed log: one line per byte with its bus lines\n"
    "  asc     the received text, its bytes as they were received\n"
    "  bus     the bus analysis: who talked to whom, what was said, who answered, with warnings\n\n"
    "  --format text|csv|json  the form of the bus analysis (text unless given)\n"
    "  --filter EXPR           only the transactions that meet every condition of EXPR, separated\n"
    "                          by commas: talker=ADDR, listener=ADDR, device=ADDR (talker or\n"
    "                          listener; 5, or 5/3 with a secondary address), kind=KIND (message,\n"
    "                          query, response, serial-poll, ...), warnings, text~TEXT (letter\n"
    "                          case aside), from=TIME, to=TIME (as the listing shows times, or\n"
    "                          seconds); for example talker=5,kind=query\n"
    "  --my-address N          the bus address (0-255) taken as the adapter's own; 31-255 mark none\n"
    "  --channels MAP          LINE=CHANNEL,... for a sigrok session whose channels are not named\n"
    "                          after the GPIB lines\n\n"
    "Exit status: 0 on success, 1 when the file cannot be read or is refused, or the output cannot\n"
    "be written, 2 on a usage error.\n";

int RunShow(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {kView, BusFormatOption(), BusFilterOption()}, kShowUsage, parsed))
        return kCliUsageError;
    // A missing --view gives an empty string, which is not in the list below, so it gets the same
    // message as a wrong name.
    const QString view = parsed.fOptions.value(kView);
    if (!QStringList{"simple", "normal", "detail", "asc", "bus"}.contains(view))
        return UsageError(kShowUsage, QStringLiteral("--view must be simple, normal, detail, asc or bus"));
    const bool bus = view == QLatin1String("bus");
    std::optional<TBusFilter> filter;
    // Both are told whether the bus view was chosen, because their options belong to that view.
    // Checking them here means a mistyped filter is refused without reading a large capture first.
    if (!CheckBusFormat(parsed, bus, kShowUsage) || !ParseBusFilter(parsed, bus, kShowUsage, filter))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        const int loaded = LoadCapture(store, parsed, kShowUsage);
        if (loaded != kCliOk)
            return loaded;
        return bus ? ShowBus(store, parsed, filter) : Show(store, view);
    });
}
