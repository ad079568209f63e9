// pelorix8-cli checksum: the sum of the last received block of a saved capture, as the service
// dialog shows it (signed decimal).
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"

#include <cstdio>

const char* const kChecksumUsage = "checksum FILE [--my-address N] [--channels MAP]";

int RunChecksum(const QStringList& args)
{
    TCaptureArgs parsed;
    if (!ParseCaptureArgs(args, {}, kChecksumUsage, parsed))
        return kCliUsageError;
    return RunCatchingFileErrors([&] {
        TQvGpibMon store;
        const int loaded = LoadCapture(store, parsed, kChecksumUsage);
        if (loaded != kCliOk)
            return loaded;
        std::printf("%d\n", static_cast<int>(store.CalcCheckSum()));
        return kCliOk;
    });
}
