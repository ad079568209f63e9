// pelorix8-cli eeprom: the adapter's settings image as named fields, and its rewriting with the same
// $37 request and range rules as the Option dialog.
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TEepromImage_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"
#include "cli/CliAdapter.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliReport.h"
#include "cli/TCliLinkMessages.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

// The ranges and image bytes in this text are written out by hand, while Apply takes its limits
// from TEepromImage, so a change there or in kFields has to be repeated here.
const char* const kEepromHelp =
    "Reads the adapter's 61-byte EEPROM settings image ($38) and prints its fields as NAME=VALUE.\n"
    "With --set, rewrites the image ($37) as the Option dialog's OK does: the fields read, changed\n"
    "by the NAME=VALUE items, and zeros in image bytes 9 to 60. A value outside its range is refused\n"
    "and nothing is written. Numbers may be decimal or 0x-hexadecimal; switches are 0 or 1.\n\n"
    "  --adapter=usb|sim|sim:SCENARIO  the USB adapter (default) or the simulated one\n"
    "  --set NAME=VALUE...             fields to change\n\n"
    "Fields (image byte, range):\n"
    "  my-address           0  GPIB my address, 0-30\n"
    "  fet-on-resistance    1  FET ON resistance in ohms, 1-255\n"
    "  term-lf              2  terminator LF (bit 0), 0|1\n"
    "  term-crlf            2  terminator CR+LF (bit 1), 0|1\n"
    "  term-eoi             2  terminator EOI (bit 2), 0|1\n"
    "  firmware-major       3  firmware version, major (read only)\n"
    "  timeout              4  GPIB time-out in seconds, 1-30\n"
    "  firmware-minor       5  firmware version, minor (read only)\n"
    "  port-rx-mode         6  default port state: 1 controller + listener, 0 all input ports\n"
    "  error-off-with-ret   7  no error dialog for functions with an error return value (bit 1)\n"
    "  error-off-without-ret 7 no error dialog for functions without one (bit 0)\n"
    "  monitor-my-address   8  GPIB monitor my address, 0-255\n\n"
    "Exit status: 0 on success, 1 when the adapter cannot be read or written, or the output cannot be\n"
    "written, 2 on a usage error.\n";

namespace {

// Ties a name on the command line to a member of TEepromImage. One of fNumber and fSwitch is set
// and the other is null; Print and Apply choose by that. A number field that can be written must
// have a range, because Apply dereferences fRange without testing it.
struct TField {
    const char* fName;
    quint8 TEepromImage::*fNumber; // a number field, or
    bool TEepromImage::*fSwitch;   // a switch
    std::optional<TEepromRanged> fRange;
    bool fReadOnly;
};

// Print lists the fields in this order. The switches carry no range since Apply accepts just 0 and
// 1 for them, and the firmware numbers need none because they are refused before any range is
// looked at.
const TField kFields[] = {
    {"my-address", &TEepromImage::fMyAdrs, nullptr, TEepromRanged::MyAdrs, false},
    {"fet-on-resistance", &TEepromImage::fRdOhm, nullptr, TEepromRanged::RdOhm, false},
    {"term-lf", nullptr, &TEepromImage::fTermLF, std::nullopt, false},
    {"term-crlf", nullptr, &TEepromImage::fTermCRLF, std::nullopt, false},
    {"term-eoi", nullptr, &TEepromImage::fTermEOI, std::nullopt, false},
    {"firmware-major", &TEepromImage::fMajVer, nullptr, std::nullopt, true},
    {"timeout", &TEepromImage::fTOut, nullptr, TEepromRanged::TOut, false},
    {"firmware-minor", &TEepromImage::fMinVer, nullptr, std::nullopt, true},
    {"port-rx-mode", nullptr, &TEepromImage::fPortRxMode, std::nullopt, false},
    {"error-off-with-ret", nullptr, &TEepromImage::fErrOffWRet, std::nullopt, false},
    {"error-off-without-ret", nullptr, &TEepromImage::fErrOffWoRet, std::nullopt, false},
    {"monitor-my-address", &TEepromImage::fMonMyAdrs, nullptr, TEepromRanged::MonMyAdrs, false},
};

void Print(const TEepromImage& rom)
{
    for (const TField& field : kFields) {
        // A switch prints as 1 or 0, the same form that Apply reads back.
        const int value = field.fNumber ? rom.*field.fNumber : (rom.*field.fSwitch ? 1 : 0);
        CliOutput::Line(QStringLiteral("%1=%2").arg(QLatin1String(field.fName)).arg(value));
    }
}

// A value as the help says: decimal digits (leading zeros and all), or "0x" and hexadecimal digits.
std::optional<qint64> ParseValue(const QString& text)
{
    static const QRegularExpression kDecimal(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression kHexadecimal(QStringLiteral("^0[xX][0-9A-Fa-f]+$"));
    // Stays false when neither pattern matches, which covers empty text, signs and spaces.
    bool ok = false;
    qint64 value = 0;
    // The base is given outright, so 010 is ten and not octal eight. 0x1F fails the decimal
    // pattern, matches the other, loses its first two characters and gives 31.
    if (kDecimal.match(text).hasMatch())
        value = text.toLongLong(&ok, 10);
    else if (kHexadecimal.match(text).hasMatch())
        value = text.mid(2).toLongLong(&ok, 16);
    // Also reached when the digits match but the number does not fit 64 bits.
    if (!ok)
        return std::nullopt;
    return value;
}

// Applies one NAME=VALUE item; on a bad item returns the problem.
QString Apply(const QString& item, TEepromImage& rom)
{
    // Without an equals sign the index is -1 and left() returns the whole item, so a bare
    // "timeout" is still found in the table and is told that it needs a number. Only the first
    // sign splits: "timeout=5=6" has the value text "5=6", which is refused.
    const qsizetype equals = item.indexOf(QLatin1Char('='));
    const QString name = item.left(equals);
    const QString text = equals < 0 ? QString() : item.mid(equals + 1);
    for (const TField& field : kFields) {
        if (name != QLatin1String(field.fName))
            continue;
        // Tested before the value, so a read-only field gets this answer whatever follows its
        // name.
        if (field.fReadOnly)
            return QStringLiteral("%1 is read only").arg(name);
        const std::optional<qint64> parsed = ParseValue(text);
        if (equals < 0 || !parsed)
            return QStringLiteral("%1 needs a decimal or 0x-hexadecimal number").arg(name);
        const qint64 value = *parsed;
        if (field.fSwitch) {
            if (value != 0 && value != 1)
                return QStringLiteral("%1 takes 0 or 1").arg(name);
            rom.*field.fSwitch = value == 1;
        } else {
            // Checked at full width, before the cast to a byte: 300 for monitor-my-address would
            // otherwise become 44 and pass.
            if (!TEepromImage::InRange(*field.fRange, value))
                return QStringLiteral("%1 takes %2 to %3")
                    .arg(name)
                    .arg(TEepromImage::MinOf(*field.fRange))
                    .arg(TEepromImage::MaxOf(*field.fRange));
            rom.*field.fNumber = static_cast<quint8>(value);
        }
        // An empty string tells the caller that the item was applied.
        return {};
    }
    return QStringLiteral("unknown field '%1'").arg(name);
}

} // namespace

const char* const kEepromUsage = "eeprom [--adapter=usb|sim|sim:SCENARIO] [--set NAME=VALUE...]";

int RunEeprom(const QStringList& args)
{
    TAdapterArgs parsed;
    if (!ParseAdapterArgs(args, {}, true, kEepromUsage, parsed))
        return kCliUsageError;
    // Items are checked before the adapter is touched, so a typing error writes nothing.
    TEepromImage probe;
    // Whether an item passes depends on its text and the field table, not on the values already in
    // the image, so a scratch image is enough to find the bad ones.
    for (const QString& item : parsed.fSets) {
        const QString problem = Apply(item, probe);
        if (!problem.isEmpty())
            return UsageError(kEepromUsage, problem);
    }

    TCliBackend backend;
    if (!backend.Install(parsed.fAdapter))
        return kCliFailed;
    const TCliLinkMessages messages(parsed.Name(), backend.Backend());
    TQvMpusbapiDll usb;
    TSharedCapture capture;
    TSilentLinkHost host;
    // The link is declared after the objects handed to it, so it is destroyed before them.
    TMainLink link(usb, capture, host);
    if (!link.OpenUSBGetROM())
        return kCliFailed;
    // Takes the image from what the successful OpenUSBGetROM left in `usb`, so it cannot come
    // earlier.
    TEepromImage rom = TEepromImage::FromReply(usb);
    if (parsed.fSets.isEmpty()) {
        link.CloseUSB();
        Print(rom);
        return kCliOk;
    }
    // The results can be ignored, as the same items passed on the scratch image. They apply in
    // order, so with "timeout=5" and then "timeout=9" the 9 stands; fields not named keep the
    // values read.
    for (const QString& item : parsed.fSets)
        Apply(item, rom);
    if (!link.WriteROM(rom))
        return kCliFailed;
    // Shows the image held in memory after the write; the adapter is not read a second time.
    Print(rom);
    return kCliOk;
}
