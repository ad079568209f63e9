// pelorix8-cli import: reads a logic-analyser recording (sigrok session) and writes its capture as
// a system data file.
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"

const char* const kImportUsage = "import FILE.sr OUT.sys [--channels LINE=CHANNEL,...]";

int RunImport(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {}, kImportUsage, parsed, 2))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        // Whatever its name, the input is read as a session: a wrong file gets the session's message.
        const int imported = ImportSession(store, parsed, kImportUsage);
        if (imported != kCliOk)
            return imported;
        store.SaveSys(parsed.fFiles[1]);
        return kCliOk;
    });
}
