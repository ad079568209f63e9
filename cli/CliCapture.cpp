/*
 * Carries a capture command from its arguments to a loaded store and back to a saved file.
 * ParseCaptureArgs sorts files from options, CheckOutputs compares the files to be written with
 * those to be read, and LoadCapture picks the sigrok or the system data reader by looking at the
 * file. Problems are printed where they are found and come back as false or an exit status, except
 * for file errors that are thrown, which RunCatchingFileErrors turns into a status.
 */
#include "cli/CliCapture.h"

#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "cli/CliReport.h"
#include "import/TSigrokImport.h"
#include "import/TSigrokImportMessage.h"
#include "platform/TFileError.h"
#include "platform/TFileName.h"

#include <cerrno>

namespace {

const QString kChannels = QStringLiteral("--channels");
const QString kNotSystemData = QStringLiteral("not a system data file (it does not begin with \"$\")");
const QString kNotRegular = QStringLiteral("not a regular file");
// %1 lines, %2 the first of them.
const QString kNonNumberLines = QStringLiteral("%1 line(s) with fields that are not numbers, read as the "
                                               "file format reads them (the first is line %2)");
const QString kEmptyCapture = QStringLiteral("the capture has no records: the file is empty");
const QString kIsInput = QStringLiteral("%1: %2 would overwrite the file it reads");
const QString kTwice = QStringLiteral("%1: named for both %2 and %3");

// Why the system data file `file` is not a file LoadSys reads.
QString NotAFileReason(const QString& file)
{
    // errno is read straight after the failed Status, before another call can change it.
    const std::optional<struct stat> status = FileName::Status(file);
    if (!status)
        return FileName::Reason(errno);
    return S_ISDIR(status->st_mode) ? FileName::Reason(EISDIR) : kNotRegular;
}

} // namespace

bool ParseCaptureArgs(const QStringList& args, const QStringList& valueOptions, const char* usage,
                      TCaptureArgs& parsed, qsizetype files)
{
    const QStringList options = valueOptions + QStringList{kMyAddress, kChannels};
    // An argument without leading dashes is a file, unless an option before it took it as its
    // value: `a.sys --my-address 5` gives one file and the value 5. Options are looked up whole,
    // so the form --name=VALUE is refused as unknown.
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
        // One message serves two cases: the option was given before, or it stands last with no
        // value after it.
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

bool CheckOutputs(const TNamedFiles& outputs, const QStringList& inputs, const char* usage)
{
    for (size_t i = 0; i < outputs.size(); ++i) {
        const auto& [option, file] = outputs[i];
        for (const QString& input : inputs) {
            if (FileName::SameFile(file, input)) {
                UsageError(usage, kIsInput.arg(file, option));
                return false;
            }
        }
        // Comparing with the earlier outputs only tests each pair once: three outputs give the
        // pairs (1,0), (2,0) and (2,1). The message names the earlier option first.
        for (size_t j = 0; j < i; ++j) {
            if (FileName::SameFile(file, outputs[j].second)) {
                UsageError(usage, kTwice.arg(file, outputs[j].first, option));
                return false;
            }
        }
    }
    return true;
}

std::optional<quint8> ParseMyAddress(const QString& text)
{
    bool ok = false;
    const int address = text.toInt(&ok);
    // toInt clears ok for text that is no whole number or does not fit an int. The range test
    // keeps the cast below exact; without it 256 would become 0.
    if (!ok || address < 0 || address > 255)
        return std::nullopt;
    return static_cast<quint8>(address);
}

int LoadCapture(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage)
{
    if (parsed.fOptions.contains(kMyAddress)) {
        // The address is checked before the file is opened, so a bad value ends as a usage error
        // with the store untouched.
        const std::optional<quint8> address = ParseMyAddress(parsed.fOptions.value(kMyAddress));
        if (!address)
            return UsageError(usage, QString::fromLatin1(kMyAddressRule));
        store.SetMyAds(*address);
    }
    // A .sys file given --channels loads as ever: scripts may pass the mapping for every file.
    if (LooksLikeSigrokSession(parsed.fFile))
        return ImportSession(store, parsed, usage);
    const TLoadSysOutcome loaded = store.LoadSys(parsed.fFile);
    switch (loaded.fCode) {
    case TLoadSys::Loaded:
        // Such lines cost only a warning: the status stays kCliOk, so a calling script sees
        // success.
        if (loaded.fNonNumberLines > 0)
            ReportWarning(parsed.fFile, kNonNumberLines.arg(loaded.fNonNumberLines).arg(loaded.fFirstNonNumberLine));
        return kCliOk;
    case TLoadSys::NotAFile:
        return ReportFault({TFaultKind::System, parsed.fFile, NotAFileReason(parsed.fFile)});
    case TLoadSys::NotSystemData:
        return ReportFault({TFaultKind::Content, parsed.fFile, kNotSystemData});
    }
    // The switch has no default, so a code outside its three cases ends here as a failure.
    return kCliFailed;
}

int ImportSession(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage)
{
    TSigrokImportOptions options;
    // A mapping that cannot be parsed is a usage error and returns before the import starts.
    // Without --channels the import runs with default-built options.
    if (parsed.fOptions.contains(kChannels)) {
        QString error;
        const auto assignments = ParseChannelAssignments(parsed.fOptions.value(kChannels), &error);
        if (!assignments)
            return UsageError(usage, QStringLiteral("--channels: %1").arg(error));
        options.fAssignments = *assignments;
    }
    TCliProgress progress(parsed.fFile);
    const TSigrokImportResult result = ImportSigrokSession(parsed.fFile, store, options, progress.Callback());
    // The progress line is ended before ReportFault can print, so that the message does not land
    // in it.
    progress.Done();
    return result.Ok() ? kCliOk : ReportFault(SigrokImportFault(result, TMessageLanguage::English));
}

void SaveCapture(TQvGpibMon& store, const QString& path)
{
    // A TFileError thrown here skips the warning below, leaving the failure as the one thing to
    // report.
    store.SaveSys(path);
    if (store.GetCountI() == 0)
        ReportWarning(path, kEmptyCapture);
}

int RunCatchingFileErrors(const std::function<int()>& body)
{
    // Only TFileError is caught; any other exception passes through to the caller.
    try {
        return body();
    } catch (const TFileError& error) {
        return ReportFault(error.Fault());
    }
}
