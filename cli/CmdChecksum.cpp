// pelorix8-cli checksum: the sum of the last received block of a saved capture, as the service
// dialog shows it (hexadecimal), with its decimal value beside it.
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"

#include <QString>
#include <cstdio>

namespace {

// The text of the service dialog's checksum box, a signed hexadecimal box of one digit: upper-case
// digits without leading zeros; a negative sum shows its magnitude, except -8 to -1, which fit the
// one digit as its two's complement (8 to F).
QString CheckSumText(qint32 sum)
{
    const qint64 value = sum;
    if (value >= -8 && value < 0)
        return QString::number(16 + value, 16).toUpper();
    return QString::number(value < 0 ? -value : value, 16).toUpper();
}

} // namespace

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
        const qint32 sum = store.CalcCheckSum();
        std::printf("%s (decimal %d)\n", qPrintable(CheckSumText(sum)), static_cast<int>(sum));
        return kCliOk;
    });
}
