// pelorix8-cli show: one of the four views of a saved capture on standard output, one LF per line,
// or its bus analysis (cli/CmdShowBus.cpp).
#include "cli/CliBus.h"
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"
#include "capture/TQvDetailBytes.h"

#include <QByteArray>
#include <cstdio>

namespace {

const QString kView = QStringLiteral("--view");
// Output is collected and written in pieces of about this size.
constexpr qsizetype kOutputPiece = 1 << 20;

class TOutput {
public:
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
    void Detail(const TQvDetailBytes& detail, qint64 index)
    {
        detail.Append(fBytes, index);
        FlushWhenFull();
    }
    bool Finish()
    {
        Flush();
        return std::fflush(stdout) == 0 && !std::ferror(stdout);
    }

private:
    void FlushWhenFull()
    {
        if (fBytes.size() >= kOutputPiece)
            Flush();
    }
    void Flush()
    {
        std::fwrite(fBytes.constData(), 1, static_cast<size_t>(fBytes.size()), stdout);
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
        const TQvDetailBytes detail(store, '\n');
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            out.Detail(detail, i);
    } else {
        if (view == QLatin1String("normal"))
            store.ExeLogSimple();
        else
            store.ExeFormAsc();
        for (const QString& line : store.SL)
            out.Line(line);
    }
    if (!out.Finish()) {
        std::fprintf(stderr, "pelorix8-cli: cannot write to standard output\n");
        return kCliFailed;
    }
    return kCliOk;
}

} // namespace

const char* const kShowUsage = "show FILE --view simple|normal|detail|asc|bus [--format text|csv|json] "
                               "[--my-address N] [--channels MAP]";

int RunShow(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {kView, BusFormatOption()}, kShowUsage, parsed))
        return kCliUsageError;
    const QString view = parsed.fOptions.value(kView);
    if (!QStringList{"simple", "normal", "detail", "asc", "bus"}.contains(view)) {
        std::fprintf(stderr, "pelorix8-cli: --view must be simple, normal, detail, asc or bus\nusage: pelorix8-cli %s\n", kShowUsage);
        return kCliUsageError;
    }
    const bool bus = view == QLatin1String("bus");
    if (!CheckBusFormat(parsed, bus, kShowUsage))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        const int loaded = LoadCapture(store, parsed, kShowUsage);
        if (loaded != kCliOk)
            return loaded;
        return bus ? ShowBus(store, parsed) : Show(store, view);
    });
}
