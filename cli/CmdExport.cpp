// pelorix8-cli export: writes the received text, received bytes, last block and system data file of
// a saved capture, each where its option says.
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"

#include <cstdio>

namespace {

const QString kAsc = QStringLiteral("--asc");
const QString kBin = QStringLiteral("--bin");
const QString kBlk = QStringLiteral("--blk");
const QString kSys = QStringLiteral("--sys");

} // namespace

const char* const kExportUsage = "export FILE [--asc OUT] [--bin OUT] [--blk OUT] [--sys OUT] [--my-address N] [--channels MAP]";

int RunExport(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {kAsc, kBin, kBlk, kSys}, kExportUsage, parsed))
        return kCliUsageError;
    const QMap<QString, QString>& opts = parsed.fOptions;
    if (!opts.contains(kAsc) && !opts.contains(kBin) && !opts.contains(kBlk) && !opts.contains(kSys)) {
        std::fprintf(stderr, "pelorix8-cli: nothing to export\nusage: pelorix8-cli %s\n", kExportUsage);
        return kCliUsageError;
    }
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        const int loaded = LoadCapture(store, parsed, kExportUsage);
        if (loaded != kCliOk)
            return loaded;
        if (opts.contains(kAsc))
            store.SaveFormAsc(opts.value(kAsc));
        if (opts.contains(kBin))
            store.SaveFormBin(opts.value(kBin));
        if (opts.contains(kBlk))
            store.SaveLastBlock(opts.value(kBlk));
        if (opts.contains(kSys))
            store.SaveSys(opts.value(kSys));
        return kCliOk;
    });
}
