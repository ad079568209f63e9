#pragma once
// What the capture subcommands (show, export, checksum) share: their option parsing and the loading
// of the system data file named on the command line.
#include "capture/TQvGpibMon_v001.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

struct TCaptureArgs {
    QString fFile;
    QMap<QString, QString> fOptions; // "--name" -> value
};

// Parses "FILE [--name VALUE]...": exactly one FILE, every option from `valueOptions` at most once,
// each with a value. On failure prints `usage` to standard error and returns false.
bool ParseCaptureArgs(const QStringList& args, const QStringList& valueOptions, const char* usage,
                      TCaptureArgs& parsed);

// Sets the own address from "--my-address" (0-255; without it none is marked) and loads the file.
// Returns kCliOk, kCliFailed (missing or rejected file; the message went to standard error) or
// kCliUsageError (a bad address).
int LoadCapture(TQvGpibMon& store, const TCaptureArgs& parsed, const char* usage);

// Runs `body`, turning a file-system failure into its text on standard error and kCliFailed.
int RunCatchingFileErrors(const std::function<int()>& body);
