// pelorix8-cli export: writes the received text, received bytes, last block, system data file and
// sigrok session of a saved capture, each where its option says.
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"
#include "cli/CliReport.h"
#include "import/TSigrokExport.h"

namespace {

// Gathers the requested outputs as pairs of option and path, has them checked together, and only
// then loads the capture and hands the one store to each requested writer in turn. A usage error
// therefore returns before the capture is read. The loading and the writers run inside
// RunCatchingFileErrors, and an exception from one writer skips those after it, while files
// written earlier stay.
const QString kAsc = QStringLiteral("--asc");
const QString kBin = QStringLiteral("--bin");
const QString kBlk = QStringLiteral("--blk");
const QString kSys = QStringLiteral("--sys");
const QString kSr = QStringLiteral("--sr");

} // namespace

const char* const kExportUsage = "export FILE [--asc OUT] [--bin OUT] [--blk OUT] [--sys OUT] [--sr OUT] [--my-address N] [--channels MAP]";
const char* const kExportHelp =
    "Writes what the capture FILE holds, each to the file after its option (at least one):\n"
    "  --asc OUT        the received text, one line per block\n"
    "  --bin OUT        the received bytes, block terminators removed\n"
    "  --blk OUT        the last received block\n"
    "  --sys OUT        the capture as a system data file\n"
    "  --sr OUT         the capture as a sigrok session (a logic recording of the bus lines, for\n"
    "                   PulseView and sigrok-cli)\n"
    "  --my-address N   the bus address (0-255) taken as the adapter's own; 31-255 mark none\n"
    "  --channels MAP   LINE=CHANNEL,... for a sigrok session whose channels are not named after\n"
    "                   the GPIB lines\n\n"
    "A file is replaced only once it is written whole, keeping its mode and owner; a device, pipe\n"
    "or terminal (such as /dev/stdout) is written into. An output that is FILE itself or another\n"
    "output is refused before anything is written.\n\n"
    "Exit status: 0 on success, 1 when a file cannot be read, is refused or cannot be written,\n"
    "2 on a usage error.\n";

int RunExport(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {kAsc, kBin, kBlk, kSys, kSr}, kExportUsage, parsed))
        return kCliUsageError;
    const QMap<QString, QString>& opts = parsed.fOptions;
    TNamedFiles outputs;
    // The list fixes the order, whatever was typed: "--sr a --bin b" gives (--bin, b) and then
    // (--sr, a). Each path keeps its option beside it for the check below.
    for (const QString& option : {kAsc, kBin, kBlk, kSys, kSr}) {
        if (opts.contains(option))
            outputs.emplace_back(option, opts.value(option));
    }
    // Options such as --my-address do not count as an output, so a command with only those ends
    // here.
    if (outputs.empty())
        return UsageError(kExportUsage, QStringLiteral("nothing to export"));
    if (!CheckOutputs(outputs, parsed.fFiles, kExportUsage))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        // A load can fail by status as well as by exception. Returning the status here keeps the
        // writers from running on a store that was not filled.
        const int loaded = LoadCapture(store, parsed, kExportUsage);
        if (loaded != kCliOk)
            return loaded;
        // The tests are independent, not a chain of alternatives, so one load serves any number of
        // outputs.
        if (opts.contains(kAsc))
            store.SaveFormAsc(opts.value(kAsc));
        if (opts.contains(kBin))
            store.SaveFormBin(opts.value(kBin));
        if (opts.contains(kBlk))
            store.SaveLastBlock(opts.value(kBlk));
        if (opts.contains(kSys))
            SaveCapture(store, opts.value(kSys));
        if (opts.contains(kSr))
            ExportSigrokSession(store, opts.value(kSr));
        return kCliOk;
    });
}
