// pelorix8-cli: the headless front end. Each subcommand lives in its own file and registers itself
// in the table below.
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliReport.h"
#include "platform/TFileName.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

namespace {

const TCliCommand kCommands[] = {
    // Subcommands are added here, one line each.
    {"show", kShowUsage, kShowHelp, RunShow},
    {"export", kExportUsage, kExportHelp, RunExport},
    {"checksum", kChecksumUsage, kChecksumHelp, RunChecksum},
    {"devices", kDevicesUsage, kDevicesHelp, RunDevices},
    {"stats", kStatsUsage, kStatsHelp, RunStats},
    {"import", kImportUsage, kImportHelp, RunImport},
    {"monitor", kMonitorUsage, kMonitorHelp, RunMonitor},
    {"eeprom", kEepromUsage, kEepromHelp, RunEeprom},
    {"runs", kRunsUsage, kRunsHelp, RunRuns},
};

// The English texts of the program's messages (those the link and the capture store show in the
// window's language), compiled in from the window's translation: the CLI speaks English.
const QString kEnglishTexts = QStringLiteral(":/i18n/pelorix8_en.qm");

QString Usage()
{
    QString text = QStringLiteral(
        "Usage: pelorix8-cli COMMAND [OPTIONS]\n"
        "       pelorix8-cli COMMAND --help\n"
        "       pelorix8-cli --help | --version\n\n"
        "A headless GPIB bus monitor for the Pelorix8 USB adapter.\n\n"
        "FILE is a system data file (.sys) or a logic-analyser recording (sigrok session, .sr);\n"
        "--channels LINE=CHANNEL,... names the channels of a recording that are not\n"
        "named after the GPIB lines (for example --channels DIO1=D0,DIO2=D1,...,REN=D15).\n\nCommands:\n");
    for (const TCliCommand& command : kCommands)
        text += QStringLiteral("  %1\n").arg(QLatin1String(command.fUsage));
    return text;
}

bool AsksForHelp(const QStringList& args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

// The arguments as the system gave them: a file name that is not UTF-8 keeps its bytes.
QStringList Arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << FileName::FromSystem(argv[i]);
    return args;
}

int Run(QStringList args)
{
    if (args.isEmpty()) {
        ReportMessage(QStringLiteral("no command given"));
        std::fputs(qPrintable(Usage()), stderr);
        return kCliUsageError;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        CliOutput::Write(Usage().toUtf8());
        return kCliOk;
    }
    if (name == QLatin1String("--version")) {
        CliOutput::Line(QStringLiteral("pelorix8-cli %1").arg(QLatin1String(PELORIX8_VERSION)));
        return kCliOk;
    }
    for (const TCliCommand& command : kCommands) {
        if (name != QLatin1String(command.fName))
            continue;
        if (AsksForHelp(args)) {
            CliOutput::Write(QStringLiteral("usage: pelorix8-cli %1\n\n%2").arg(QLatin1String(command.fUsage),
                                                                                 QString::fromUtf8(command.fHelp)).toUtf8());
            return kCliOk;
        }
        return command.fRun(args);
    }
    ReportMessage(QStringLiteral("unknown command '%1'").arg(Shown(name)));
    std::fputs(qPrintable(Usage()), stderr);
    return kCliUsageError;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTranslator english;
    if (english.load(kEnglishTexts))
        QCoreApplication::installTranslator(&english);
    return CliOutput::Finish(Run(Arguments(argc, argv)));
}
