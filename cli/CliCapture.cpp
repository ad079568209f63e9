#include "cli/CliCapture.h"

#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "import/TSigrokImport.h"
#include "import/TSigrokImportMessage.h"
#include "platform/TFileError.h"
#include "platform/TUiServices.h"

#include <cstdio>

namespace {

const QString kChannels = QStringLiteral("--channels");

int UsageError(const char* usage, const QString& problem)
{
    std::fprintf(stderr, "pelorix8-cli: %s\nusage: pelorix8-cli %s\n", qPrintable(problem), usage);
    return kCliUsageError;
}

} // namespace

bool ParseCaptureArgs(const QStringList& args, const QStringList& valueOptions, const char* usage,
                      TCaptureArgs& parsed, qsizetype files)
{
    const QStringList options = valueOptions + QStringList{kMyAddress, kChannels};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            parsed.fFiles << arg;
            continue;
        }
        if (!options.contains(arg)) {
            UsageError(usage, QStringLiteral("unknown option '%1'").arg(arg));
            return false;
        }
        if (parsed.fOptions.contains(arg) || i + 1 >= args.size()) {
            UsageError(usage, QStringLiteral("option '%1' needs one value").arg(arg));
            return false;
        }
        parsed.fOptions.insert(arg, args[++i]);
    }
    if (parsed.fFiles.size() != files) {
        UsageError(usage, files == 1 ? QStringLiteral("expected one FILE") : QStringLiteral("expected %1 files").arg(files));
        return false;
    }
    parsed.fFile = parsed.fFiles.first();
    return true;
}

std::optional<quint8> ParseMyAddress(const QString& text)
{
    bool ok = false;
    const int address = text.toInt(&ok);
    if (!ok || address < 0 || address > 255)
        return std::nullopt;
    return static_cast<quint8>(address);
}

int LoadCapture(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage)
{
    if (parsed.fOptions.contains(kMyAddress)) {
        const std::optional<quint8> address = ParseMyAddress(parsed.fOptions.value(kMyAddress));
        if (!address)
            return UsageError(usage, QString::fromLatin1(kMyAddressRule));
        store.SetMyAds(*address);
    }
    // A .sys file given --channels loads as ever: scripts may pass the mapping for every file.
    if (LooksLikeSigrokSession(parsed.fFile))
        return ImportSession(store, parsed, usage);
    const TOutcome<TLoadSys> loaded = store.LoadSys(parsed.fFile);
    switch (loaded.fCode) {
    case TLoadSys::Loaded:
        return kCliOk;
    case TLoadSys::NotAFile:
        std::fprintf(stderr, "pelorix8-cli: %s: not an existing file\n", qPrintable(parsed.fFile));
        return kCliFailed;
    case TLoadSys::NotSystemData:
        PrintToConsole(loaded.fMessage);
        return kCliFailed;
    }
    return kCliFailed;
}

int ImportSession(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage)
{
    TSigrokImportOptions options;
    if (parsed.fOptions.contains(kChannels)) {
        QString error;
        const auto assignments = ParseChannelAssignments(parsed.fOptions.value(kChannels), &error);
        if (!assignments)
            return UsageError(usage, QStringLiteral("--channels: %1").arg(error));
        options.fAssignments = *assignments;
    }
    TCliProgress progress(parsed.fFile);
    const TSigrokImportResult result = ImportSigrokSession(parsed.fFile, store, options, progress.Callback());
    progress.Done();
    if (!result.Ok()) {
        std::fprintf(stderr, "pelorix8-cli: %s\n", qPrintable(SigrokImportMessage(result, TMessageLanguage::English)));
        return kCliFailed;
    }
    return kCliOk;
}

int RunCatchingFileErrors(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const TFileError& error) {
        std::fprintf(stderr, "pelorix8-cli: %s\n", error.Text().toLocal8Bit().constData());
        return kCliFailed;
    }
}
