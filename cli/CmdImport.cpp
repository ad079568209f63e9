// pelorix8-cli import: reads a logic-analyser recording (sigrok session) and writes its capture as
// a system data file.
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"

const char* const kImportUsage = "import FILE.sr OUT.sys [--channels LINE=CHANNEL,...]";
const char* const kImportHelp =
    "Reads the sigrok session FILE.sr, recorded with a logic analyser on the GPIB lines, and writes\n"
    "its capture as the system data file OUT.sys. A session without logic data is refused.\n\n"
    "  --channels LINE=CHANNEL,...  the channels of the lines whose channels are not named after\n"
    "                               them (for example --channels DIO1=D0,DIO2=D1,...,REN=D15)\n\n"
    "Exit status: 0 on success, 1 when a file cannot be read, is refused or cannot be written,\n"
    "2 on a usage error.\n";

int RunImport(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {}, kImportUsage, parsed, 2))
        return kCliUsageError;
    if (!CheckOutputs({{QStringLiteral("OUT.sys"), parsed.fFiles[1]}}, {parsed.fFile}, kImportUsage))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        // Whatever its name, the input is read as a session: a wrong file gets the session's message.
        const int imported = ImportSession(store, parsed, kImportUsage);
        if (imported != kCliOk)
            return imported;
        SaveCapture(store, parsed.fFiles[1]);
        return kCliOk;
    });
}
