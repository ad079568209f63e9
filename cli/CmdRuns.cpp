// pelorix8-cli runs: the journals the monitor runs left in the data place, oldest first, for people
// (text) or for programs (CSV or JSON lines). Each is a system data file that show, export and
// devices open like any capture.
#include "cli/CliCommands.h"
#include "platform/TMachineText.h"
#include "cli/CliOutput.h"
#include "cli/CliReport.h"
#include "journal/TJournalFolder.h"
#include "platform/TWritablePlaces.h"

// RunRuns settles the format, reads the journal folder once and prints a heading, where the format
// has one, and then a line per journal. Line builds the row from a TJournalEntry, and StateName
// gives the same state words to the three formats. Nothing is sorted or left out here: the rows
// come in the order JournalFolder::List returns them.
const char* const kRunsUsage = "runs [--format text|csv|json]";
const char* const kRunsHelp =
    "Lists the journals of the monitor runs (pelorix8-cli monitor, and the window's runs), newest\n"
    "last: when each run started, how many records and bytes its journal holds, whether the run\n"
    "finished, was interrupted (the program was killed or crashed, or the machine went down) or is\n"
    "running now, and the journal's file. A run journalled into segments (monitor --keep) is listed\n"
    "once: the records and bytes of all its segments, and the first of them as its file.\n"
    "The journals are system data files in the data folder's\n"
    "runs/ (~/.local/share/pelorix8/runs/ or $XDG_DATA_HOME/pelorix8/runs/); show, export,\n"
    "checksum and devices open them like any capture.\n\n"
    "  --format text|csv|json  a table for people (text, the default) or lines for programs\n\n"
    "Exit status: 0, or 2 on a usage error.\n";

namespace {

const QString kFormat = QStringLiteral("--format");
const QStringList kFormats = {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")};
const char* const kCsvHeading = "start,records,bytes,state,path";
// The spacing follows the widths in Line (19, 7, 11 and 11, with two spaces between); change both
// together.
const char* const kTextHeading = "started              records        bytes  state        journal";
const QString kLocalStart = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString StateName(TJournalState state)
{
    // There is no default case, so a compiler that checks switches can point out a state added
    // later. A value outside the three gives an empty string.
    switch (state) {
    case TJournalState::Finished:
        return QStringLiteral("finished");
    case TJournalState::Interrupted:
        return QStringLiteral("interrupted");
    case TJournalState::Running:
        return QStringLiteral("running");
    }
    return {};
}

QString Line(const TJournalEntry& e, const QString& format)
{
    const QString state = StateName(e.fState);
    if (format == QLatin1String("text")) {
        // A negative width aligns left, a positive one right: 42 records become five spaces and
        // "42". Longer values are not cut. The path goes in last, so a "%1" within it is not taken
        // for a place marker.
        return QStringLiteral("%1  %2  %3  %4  %5")
            .arg(e.fStart.toLocalTime().toString(kLocalStart), -19)
            .arg(e.fRecords, 7)
            .arg(e.fBytes, 11)
            .arg(state, -11)
            .arg(Shown(e.fPath));
    }
    // Programs get the start time in ISO form as the entry holds it; only the text table turns it
    // into local time.
    const QString start = e.fStart.toString(Qt::ISODate);
    if (format == QLatin1String("csv")) {
        // Only the path can contain a comma or a quote, so it alone goes through MachineText::Csv.
        return QStringList{start, QString::number(e.fRecords), QString::number(e.fBytes), state, MachineText::Csv(e.fPath)}.join(
            QLatin1Char(','));
    }
    // The template has no quotes around the string values because MachineText::Json has to supply
    // them; the two numbers stay bare.
    return QStringLiteral("{\"start\":%1,\"records\":%2,\"bytes\":%3,\"state\":%4,\"path\":%5}")
        .arg(MachineText::Json(start))
        .arg(e.fRecords)
        .arg(e.fBytes)
        .arg(MachineText::Json(state), MachineText::Json(e.fPath));
}

} // namespace

int RunRuns(const QStringList& args)
{
    QString format = QStringLiteral("text");
    // Accepts "--format=csv" as well as "--format csv"; the extra 1 skips the equals sign.
    // "--format=" gives an empty name, which the check below refuses, and "--format" alone is
    // reported as an unknown argument.
    if (args.size() == 1 && args[0].startsWith(kFormat + u'='))
        format = args[0].mid(kFormat.size() + 1);
    else if (args.size() == 2 && args[0] == kFormat)
        format = args[1];
    else if (!args.isEmpty())
        return UsageError(kRunsUsage, QStringLiteral("unknown argument '%1'").arg(args[0]));
    if (!kFormats.contains(format))
        return UsageError(kRunsUsage, QStringLiteral("--format must be text, csv or json"));
    const std::vector<TJournalEntry> entries = JournalFolder::List(JournalFolder::Folder(TXdgEnvironment::FromProcess()));
    // JSON gets no heading, since its lines are objects that name their own fields. With no
    // journals, text and CSV print just the heading and JSON prints nothing.
    if (format == QLatin1String("text"))
        CliOutput::Line(QLatin1String(kTextHeading));
    else if (format == QLatin1String("csv"))
        CliOutput::Line(QLatin1String(kCsvHeading));
    for (const TJournalEntry& entry : entries)
        CliOutput::Line(Line(entry, format));
    return kCliOk;
}
