// pelorix8-cli: the headless front end. Each subcommand lives in its own file and registers itself
// in the table below.
#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {

const TCliCommand kCommands[] = {
    // Subcommands are added here, one line each.
    {"show", kShowUsage, RunShow},
    {"export", kExportUsage, RunExport},
    {"checksum", kChecksumUsage, RunChecksum},
    {"devices", kDevicesUsage, RunDevices},
    {"import", kImportUsage, RunImport},
    {"monitor", kMonitorUsage, RunMonitor},
    {"eeprom", kEepromUsage, RunEeprom},
    {nullptr, nullptr, nullptr},
};

void PrintUsage(FILE* out)
{
    std::fprintf(out, "Usage: pelorix8-cli COMMAND [OPTIONS]\n"
                      "       pelorix8-cli --help | --version\n\n"
                      "A headless GPIB bus monitor for the Pelorix8 USB adapter.\n\n"
                      "FILE is a system data file (.sys) or a logic-analyser recording (sigrok session, .sr);\n"
                      "--channels LINE=CHANNEL,... names the channels of a recording that are not\n"
                      "named after the GPIB lines (for example --channels DIO1=D0,DIO2=D1,...,REN=D15).\n\nCommands:\n");
    for (const TCliCommand& command : kCommands) {
        if (command.fName)
            std::fprintf(out, "  %s\n", command.fUsage);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        PrintUsage(stderr);
        return kCliUsageError;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        PrintUsage(stdout);
        return kCliOk;
    }
    if (name == QLatin1String("--version")) {
        std::printf("pelorix8-cli %s\n", PELORIX8_VERSION);
        return kCliOk;
    }
    for (const TCliCommand& command : kCommands) {
        if (command.fName && name == QLatin1String(command.fName))
            return command.fRun(args);
    }
    std::fprintf(stderr, "pelorix8-cli: unknown command '%s'\n\n", qPrintable(name));
    PrintUsage(stderr);
    return kCliUsageError;
}
