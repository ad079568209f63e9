#pragma once
// The subcommands of pelorix8-cli. Each gets the arguments after its name and returns the exit
// status: 0 on success, 1 when a file is missing or rejected (or the run failed), 2 on a usage error.
#include <QStringList>

constexpr int kCliOk = 0;
constexpr int kCliFailed = 1;
constexpr int kCliUsageError = 2;

struct TCliCommand {
    const char* fName;
    const char* fUsage; // the usage line, after "pelorix8-cli "
    const char* fHelp;  // what "COMMAND --help" prints below the usage line
    int (*fRun)(const QStringList& args);
};

// Commands on saved captures and sigrok sessions: cli/CmdShow.cpp, cli/CmdExport.cpp,
// cli/CmdChecksum.cpp, cli/CmdShowBus.cpp, cli/CmdStats.cpp, cli/CmdImport.cpp.
extern const char* const kShowUsage;
extern const char* const kExportUsage;
extern const char* const kChecksumUsage;
extern const char* const kDevicesUsage;
extern const char* const kStatsUsage;
extern const char* const kImportUsage;
extern const char* const kShowHelp;
extern const char* const kExportHelp;
extern const char* const kChecksumHelp;
extern const char* const kDevicesHelp;
extern const char* const kStatsHelp;
extern const char* const kImportHelp;
int RunShow(const QStringList& args);
int RunExport(const QStringList& args);
int RunChecksum(const QStringList& args);
int RunDevices(const QStringList& args);
int RunStats(const QStringList& args);
int RunImport(const QStringList& args);

// Commands on the adapter: cli/CmdMonitor.cpp, cli/CmdEeprom.cpp.
extern const char* const kMonitorUsage;
extern const char* const kEepromUsage;
extern const char* const kMonitorHelp;
extern const char* const kEepromHelp;
int RunMonitor(const QStringList& args);
int RunEeprom(const QStringList& args);

// The journals of the monitor runs: cli/CmdRuns.cpp.
extern const char* const kRunsUsage;
extern const char* const kRunsHelp;
int RunRuns(const QStringList& args);
