#pragma once
// The subcommands of pelorix8-cli. Each gets the arguments after its name and returns the exit
// status: 0 on success, 1 when a file is missing or rejected (or the run failed), 2 on a usage error.
#include <QStringList>

constexpr int kCliOk = 0;
constexpr int kCliFailed = 1;
constexpr int kCliUsageError = 2;

struct TCliCommand {
    const char* fName;
    const char* fUsage;
    int (*fRun)(const QStringList& args);
};
