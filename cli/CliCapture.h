#pragma once
// What the capture subcommands (show, export, checksum, import) share: their option parsing, the
// loading of the capture named on the command line (a system data file or a sigrok session), the
// check of the files they are to write, and the saving of a capture as system data.
#include "capture/TQvGpibMon_v001.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The own bus address as the user types it (--my-address, taken by the capture commands and the
// monitor): a decimal number from 0 to 255. SetMyAds marks 0 to 30; a larger number only clears the
// marking.
inline const QString kMyAddress = QStringLiteral("--my-address");
inline constexpr char kMyAddressRule[] = "--my-address takes a number from 0 to 255";
// The address, or nullopt for any other text (kMyAddressRule says what is wanted).
std::optional<quint8> ParseMyAddress(const QString& text);

struct TCaptureArgs {
    QString fFile;                   // the first FILE
    QStringList fFiles;              // every FILE, in order
    QMap<QString, QString> fOptions; // "--name" -> value
};

// Parses "FILE... [--name VALUE]...": exactly `files` FILEs, every option from `valueOptions` (and
// --my-address and --channels, which every capture command takes) at most once, each with a value.
// On failure prints `usage` to standard error and returns false.
bool ParseCaptureArgs(const QStringList& args, const QStringList& valueOptions, const char* usage,
                      TCaptureArgs& parsed, qsizetype files = 1);

// The files a command is to write, each with what names it ("--asc", "OUT.sys"), and the files
// it reads. False, with a usage error on standard error, when an output is one of the inputs or
// the same file as another output: nothing has been written then.
using TNamedFiles = std::vector<std::pair<QString, QString>>; // what names it, the file
bool CheckOutputs(const TNamedFiles& outputs, const QStringList& inputs, const char* usage);

// Sets the own address from "--my-address" (0-255; without it none is marked) and loads the file:
// a sigrok session (ImportSession) or a system data file. Returns kCliOk, kCliFailed (missing or
// rejected file; the message went to standard error) or kCliUsageError (a bad option value). A
// system data file with lines of fields that are not numbers loads with a warning.
int LoadCapture(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage);
// Reads the file as a sigrok session with the mapping of "--channels", with a progress line while
// standard error is a terminal. Same results as LoadCapture.
int ImportSession(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage);

// Writes the capture as system data to `path`, with a warning when it has no records (the file is
// empty then, and no reader takes it for system data). File-system failures throw TFileError.
void SaveCapture(TQvGpibMon& store, const QString& path);

// Runs `body`, turning a file-system failure into its message on standard error and kCliFailed.
int RunCatchingFileErrors(const std::function<int()>& body);
