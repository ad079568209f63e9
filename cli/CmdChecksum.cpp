// pelorix8-cli checksum: the sum of the last received block of a saved capture, as the service
// dialog shows it (hexadecimal), with its decimal value beside it.
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"

#include <QString>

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
const char* const kChecksumHelp =
    "Prints the sum of the bytes of the last received block of the capture FILE, as the service\n"
    "dialog shows it (hexadecimal), with its decimal value beside it.\n\n"
    "  --my-address N  the bus address (0-255) taken as the adapter's own; 31-255 mark none\n"
    "  --channels MAP  LINE=CHANNEL,... for a sigrok session whose channels are not named after the\n"
    "                  GPIB lines\n\n"
    "Exit status: 0 on success, 1 when the file cannot be read or is refused, or the output cannot\n"
    "be written, 2 on a usage error.\n";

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
        CliOutput::Line(QStringLiteral("%1 (decimal %2)").arg(CheckSumText(sum)).arg(sum));
        return kCliOk;
    });
}
