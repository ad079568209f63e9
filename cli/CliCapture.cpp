#include "cli/CliCapture.h"

#include "cli/CliCommands.h"
#include "platform/TFileError.h"

#include <cstdio>

namespace {

const QString kMyAddress = QStringLiteral("--my-address");

int UsageError(const char* usage, const QString& problem)
{
    std::fprintf(stderr, "pelorix8-cli: %s\nusage: pelorix8-cli %s\n", qPrintable(problem), usage);
    return kCliUsageError;
}

} // namespace

bool ParseCaptureArgs(const QStringList& args, const QStringList& valueOptions, const char* usage,
                      TCaptureArgs& parsed)
{
    const QStringList options = valueOptions + QStringList{kMyAddress};
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            files << arg;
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
    if (files.size() != 1) {
        UsageError(usage, QStringLiteral("expected one FILE"));
        return false;
    }
    parsed.fFile = files.first();
    return true;
}

int LoadCapture(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage)
{
    if (parsed.fOptions.contains(kMyAddress)) {
        bool ok = false;
        const int address = parsed.fOptions.value(kMyAddress).toInt(&ok);
        if (!ok || address < 0 || address > 255)
            return UsageError(usage, QStringLiteral("--my-address takes a number from 0 to 255"));
        store.SetMyAds(static_cast<quint8>(address));
    }
    if (!store.LoadSys(parsed.fFile)) {
        std::fprintf(stderr, "pelorix8-cli: %s: not an existing file\n", qPrintable(parsed.fFile));
        return kCliFailed;
    }
    // An accepted file has at least one line, hence one record: an empty store means the file was
    // rejected, and LoadSys has already shown its message.
    return store.GetCountI() == 0 ? kCliFailed : kCliOk;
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
