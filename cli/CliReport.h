#pragma once
// Everything pelorix8-cli tells on standard error, in one form: "pelorix8-cli: FILE: reason" for a
// failure (TFault) or a warning about a file, "pelorix8-cli: problem" and the usage line for a
// usage error. Whatever came from outside (file names, file contents, arguments) is shown with its
// control characters escaped, so nothing read can reach the terminal as a command to it.
#include "platform/TFault.h"

#include <QString>
#include <functional>

// `text` with every control character as \xHH (\n, \r, \t and \e by name) and every byte of a file
// name that is not UTF-8 as \xHH, as the system gave it. With `keepLineBreaks` the LFs of a text
// of several lines stay.
QString Shown(const QString& text, bool keepLineBreaks = false);

// Prints "pelorix8-cli: FILE: reason"; returns kCliFailed.
int ReportFault(const TFault& fault);
// A fault about `file` with the system's reason for the error number `error`; returns kCliFailed.
int ReportSystemError(const QString& file, int error);
// Prints "pelorix8-cli: FILE: warning: text".
void ReportWarning(const QString& file, const QString& text);
// Prints "pelorix8-cli: text", for what concerns no one file.
void ReportMessage(const QString& text);
// Prints "pelorix8-cli: problem" and "usage: pelorix8-cli USAGE"; returns kCliUsageError.
int UsageError(const char* usage, const QString& problem);

// Something that keeps a line at the bottom of the terminal (the monitor's status line) takes it off
// while another line is written there, and puts it back after.
class TTerminalLineKeeper {
public:
    virtual void Above(const std::function<void()>& write) = 0;

protected:
    ~TTerminalLineKeeper() = default;
};
// The keeper of the moment, or null; it must live until it is replaced.
void SetTerminalLineKeeper(TTerminalLineKeeper* keeper);
// Runs `write`, which writes whole lines to standard error, above the kept line if there is one.
void AboveKeptLine(const std::function<void()>& write);
