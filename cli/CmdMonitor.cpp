// pelorix8-cli monitor: a monitor run exactly as the Run command makes it, with the live log on
// standard output and the messages on standard error. Escape typed on the terminal, Ctrl-C, SIGTERM
// or SIGHUP play the part of holding Escape.
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMacroFile.h"
#include "link/TMainLinkProtocol_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TKeepLimit.h"
#include "capture/TSharedCapture.h"
#include "cli/CliAdapter.h"
#include "cli/CliCapture.h"
#include "cli/CliJournal.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliReport.h"
#include "cli/CliRunStatus.h"
#include "cli/CliTriggers.h"
#include "cli/TCliLinkMessages.h"
#include "cli/TRunSignals.h"
#include "cli/TTerminalEscape.h"
#include "platform/TFileError.h"
#include "platform/TFileName.h"
#include "platform/TOutputFile.h"
#include "platform/TWritablePlaces.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <optional>

// RunMonitor turns the arguments into settings; Monitor builds the objects of one run around a
// shared capture, runs the link to its end and closes up in a fixed order. During the run the link
// calls TConsoleLinkHost, which prints the lines, supplies the macro and feeds the journals,
// triggers and status line through pointers. Those pointers must be set before GpibMonRun, as the
// host uses them without a null test. Afterwards the journals and triggers finish before the
// capture is trimmed, and the trimming comes before the save.
const char* const kMonitorHelp =
    "Runs the GPIB monitor as the Run command does: reads the adapter's settings, switches its\n"
    "monitor on and prints every captured burst as a line of the live log on standard output.\n"
    "Whenever the adapter is addressed to talk, the next line of the macro goes onto the bus.\n"
    "Escape typed on the terminal, Ctrl-C, SIGTERM or SIGHUP stops the run as holding Escape does\n"
    "in the window (the adapter's remaining data are drawn off and its monitor is switched off), and\n"
    "so does standard output closing; a second signal ends the program at once. Messages, and the\n"
    "lines that start and stop the run, go to standard error.\n\n"
    "  --adapter=usb|sim|sim:SCENARIO  the USB adapter (default) or the simulated one\n"
    "  --macro FILE.mac                transmit macro file (first line \"*...\", then one line each)\n"
    "  --save OUT.sys                  writes the capture as system data as the run goes and whole\n"
    "                                  when it ends (not when the adapter could not be opened);\n"
    "                                  refused before the run when it cannot be written, and kept\n"
    "                                  in the data folder when writing it fails at the end\n"
    "  --my-address N                  the bus address (0-255) the monitor treats as its own, in\n"
    "                                  place of the one in the adapter's settings; 31-255 mark none.\n"
    "                                  The adapter's settings are not changed.\n"
    "  --no-journal                    no journal of the run (see below)\n"
    "  --journal-max-mb N              the journals of all runs together keep at most N megabytes\n"
    "                                  (default 2000): the oldest finished ones are removed as a\n"
    "                                  run starts\n"
    "  --journal-max-runs N            at most N journals, this run's included (default 100)\n"
    "  --keep N                        keeps only about the last N records in memory, so a run of\n"
    "                                  any length uses flat memory; the run ends with exactly the\n"
    "                                  last N, and --save then writes those (at the end only) while\n"
    "                                  the journal holds every record (see below)\n"
    "  --stop-on COND[,COND...]        stops the run at the first record where a condition holds\n"
    "                                  (see below)\n"
    "  --after N                       with --stop-on: N records after that record (default 0)\n"
    "  --mark-on COND[,COND...]        tells each record where a condition holds, and goes on; the\n"
    "                                  marks are listed when the run is over\n"
    "  --max-records N                 stops the run once it has N records\n"
    "  --max-time DURATION             stops the run after DURATION (90s, 15m, 2h, 500ms)\n\n"
    "Conditions (any one of a list is enough): srq, ifc (asserted), ren-dropped (released after it\n"
    "was asserted), talk=ADDR, listen=ADDR (addressed; ADDR is 5, or 5/3 with a secondary address),\n"
    "rqs (a serial poll status byte with RQS), hex=0D0A, text=ERR (bytes of one message, also across\n"
    "records), warning (any bus analysis warning, noticed up to 1023 records late), records=N (the Nth\n"
    "record), time=DURATION (since the run started). Records count from 0, as in 'show --view bus'.\n"
    "A stop, like Escape, ends the run with its closing sequence, which keeps what the adapter still\n"
    "holds; the capture is saved as usual.\n\n"
    "The run's records go to a journal as they arrive: a system data file in the data folder's\n"
    "runs/ (~/.local/share/pelorix8/runs/ or $XDG_DATA_HOME/pelorix8/runs/), on the disk at least\n"
    "once a second, so a run that is killed or crashes keeps all but its last moments. Where it\n"
    "goes is said as the run starts; 'pelorix8-cli runs' lists the journals. The run never waits\n"
    "for its journal: a journal that fails (a full disk) is told once and the run goes on.\n"
    "With --keep the journal goes into segments of about N records each (run-...sys, then\n"
    "run-...seg0002.sys and so on), each a capture of its own, and the run never drops a record\n"
    "before its journal has it. When the journals pass --journal-max-mb during the run, the oldest\n"
    "finished runs go first and then this run's oldest segments, never the one being written.\n\n"
    "When standard error is a terminal, its bottom line shows the run as the window's status bar\n"
    "does: records, time (h:mm:ss), records and bytes per second over the last second, the journal's\n"
    "file and size, and the trigger (armed with its conditions, or fired at record N). It is redrawn\n"
    "four times a second, other lines are written above it, and it is gone when the run ends.\n\n"
    "Exit status: 0 when the run ended with its closing sequence (also stopped by --max-records or\n"
    "--max-time) and no --stop-on condition held, 1 when it failed, the capture could not be saved\n"
    "where asked or the live log could not be written, 2 on a usage error, 3 when it ended as for 0\n"
    "but a --stop-on condition held.\n";

namespace {

const QString kMacro = QStringLiteral("--macro");
const QString kSave = QStringLiteral("--save");
const QString kScenarioPrefix = QStringLiteral("sim:");
const QString kStopByKey = QStringLiteral("Escape or Ctrl-C stops the run");
const QString kStopBySignal = QStringLiteral("Ctrl-C, SIGTERM or SIGHUP stops the run");
const QString kNotAMacro = QStringLiteral("not a transmit macro file (it does not begin with \"*\")");
// %1 the file the capture went to instead.
const QString kSavedInstead = QStringLiteral("the capture is saved as %1 instead");
// Where a capture goes that could not be saved where asked: the runs of the data folder.
const QString kRunsFolder = QStringLiteral("runs");
// RescuePath cuts the last four characters, ".sys", to number a name that is taken; an ending of
// another length needs a change there too.
const QString kRescueName = QStringLiteral("monitor-%1.sys");
// The stamp is exact to the second only, so two captures rescued within one second start from the
// same name.
const QString kRescueStamp = QStringLiteral("yyyyMMdd-HHmmss");
// %1 the records kept, %2 the records before them, %3 where those are.
const QString kKeptInJournal = QStringLiteral("the capture keeps the last %1 records; the %2 before them are in the journal %3");
const QString kKeptOnly = QStringLiteral("the capture keeps the last %1 records; the %2 before them were not kept");

// The live log on standard output, the run's own lines (how to stop it, start and stop) on
// standard error, and the macro read from a file. A live log that cannot be written any more
// (a closed pipe, a full disk) stops the run.
class TConsoleLinkHost : public TMainLinkHost {
public:
    // Sorts the link's lines by their exact text: the hint is replaced, start and stop go to
    // standard error, breaks are dropped, and what is left is the live log.
    void LogAppend(const QString& line) override
    {
        using namespace LinkProtocol;
        // The hint is compared in its translated form, the start, stop and break lines as plain
        // constants. A line that matches none of them falls through to standard output, so these
        // forms must stay in step with what the link sends.
        if (line == Tr(kLogEscHint)) {
            ReportMessage(fStopHint);
            return;
        }
        if (line == QLatin1String(kLogStart) || line == QLatin1String(kLogStop)) {
            // The stop line stays the run's last.
            if (line == QLatin1String(kLogStop))
                fStatus->Finish();
            // The status line may occupy the bottom of the terminal, so the text is written
            // through AboveKeptLine rather than straight onto it.
            AboveKeptLine([&line] {
                std::fprintf(stderr, "%s\n", qPrintable(line));
                std::fflush(stderr);
            });
            return;
        }
        // The run's break lines only set its start and stop apart in the window's box.
        if (line == QLatin1String(kLogBreak))
            return;
        // Flushing after each line puts it out at once and shows a failed write at the line where
        // it happens, not at some later one. The result comes back through this variable because
        // the writing may take place inside Above().
        bool written = true;
        const auto write = [&] {
            CliOutput::Line(line);
            written = CliOutput::Flush();
        };
        // When the status line and the live log share a terminal, the line has to go through the
        // status, which makes room for it; otherwise it is written directly.
        if (fStatus->SharesStdout())
            fStatus->Above(write);
        else
            write();
        // The link is asked to stop, not broken off, so the run still goes through its closing
        // sequence. Outside GpibMonRun the pointer is null and a failed write asks for nothing.
        if (!written && fRunning)
            fRunning->RequestStop();
    }
    void LogRecords(const TSharedCapture& capture, const TCaptureChange& change) override
    {
        // The order matters: the triggers see the new records before FiredAt is asked, so a
        // condition met by them reaches the status line in this same call. While FiredAt holds a
        // value, TriggerFired is called again at later changes and must accept the repeat.
        fJournals->TellFailures();
        TMainLinkHost::LogRecords(capture, change);
        fTriggers->Records(capture);
        if (const std::optional<qint64> fired = fTriggers->FiredAt())
            fStatus->TriggerFired(*fired);
    }
    void LogClear() override {}
    void LogSetEnabled(bool) override {}
    int MacroLineCount() override { return static_cast<int>(fMacro.size()); }
    // The index is not checked here: it must lie from 0 to MacroLineCount() - 1. Without a macro
    // the count is 0 and no index is valid.
    QString MacroLine(int index) override { return fMacro.at(index); }
    void MacroSetEnabled(bool) override {}
    void SetBusyCursor(bool) override {}
    void SetRunningCommands(bool running) override
    {
        // Only the first call with true starts the helpers; later calls, with true or false, leave
        // them alone. The journals start first because the status line is given the path of the
        // run's journal.
        if (running && !fStarted) {
            fJournals->Start();
            fTriggers->Start();
            fStatus->Start(fJournals->RunJournalPath(), fTriggers->StopConditions());
        }
        // Stays true after the run is over. Monitor reads it then to tell a run that got going,
        // whose capture is worth saving, from one that never did.
        if (running)
            fStarted = true;
    }

    // Filled by LoadMacro before the run, and empty without --macro.
    QStringList fMacro;
    // Replaced before the run when the terminal is watched for Escape; otherwise the text must not
    // promise that key.
    QString fStopHint = kStopBySignal;
    TMainLink* fRunning = nullptr; // the link while it runs
    // This pointer and the next two are not owned: they point to locals of Monitor, which sets
    // them before the run.
    TCliJournals* fJournals = nullptr;
    TCliTriggers* fTriggers = nullptr;
    TCliRunStatus* fStatus = nullptr;
    bool fStarted = false;
};

// Reads a macro file; false (with the message on standard error) when it is not one.
bool LoadMacro(const QString& path, QStringList& lines)
{
    // The lines are appended to the caller's list as Load hands them over. False makes Monitor
    // give up before the adapter is opened.
    const TOutcome<TMacroLoad> loaded = MacroFile::Load(path, [] {}, [&lines](const QString& line) { lines << line; });
    if (loaded.Is(TMacroLoad::NotAMacro)) {
        ReportFault({TFaultKind::Content, path, kNotAMacro});
        return false;
    }
    return true;
}

// A free name for a capture in the runs of the data folder.
QString RescuePath()
{
    const QString folder = TWritablePlaces::DataFolder(TXdgEnvironment::FromProcess()) + u'/' + kRunsFolder;
    // Makes missing parent folders as well, since a rescue may be the first thing ever put there.
    QDir().mkpath(folder);
    const QString stem = folder + u'/' + kRescueName.arg(QDateTime::currentDateTime().toString(kRescueStamp));
    // Tries the plain name first, then counts from 2: with monitor-X.sys taken it tries
    // monitor-X-2.sys, then monitor-X-3.sys. Each name is built from the unchanged stem, so the
    // numbers do not pile up.
    QString path = stem;
    for (int n = 2; FileName::Status(path); ++n)
        path = stem.chopped(4) + QStringLiteral("-%1.sys").arg(n);
    return path;
}

// Saves the capture where asked; when that fails, in the data folder, and tells where.
int Save(TQvGpibMon& mon, const QString& path)
{
    // Only a TFileError leads to the second attempt; any other exception leaves Save at once.
    try {
        SaveCapture(mon, path);
        return kCliOk;
    } catch (const TFileError& failure) {
        // Reported before the second attempt, so the reason for the first failure is told even
        // when the rescue fails as well.
        ReportFault(failure.Fault());
    }
    const QString rescue = RescuePath();
    // This save is outside the try block: if it throws, the exception leaves Monitor and reaches
    // RunCatchingFileErrors in RunMonitor.
    mon.SaveSys(rescue);
    ReportWarning(path, kSavedInstead.arg(rescue));
    // A rescued capture still counts as a failure, because it is not where the user asked for it.
    return kCliFailed;
}

// Says what a run with a keep limit dropped, and where those records are.
void TellKept(const TSharedCapture& capture, const TRunJournal* journal)
{
    // Records are numbered from 0, so the number of the first one held is also how many were
    // dropped. A run of 1500 records with a limit of 1000 ends with fRecords 1000 and fFirstNumber
    // 500; 0 means nothing was dropped and nothing needs telling.
    const TCaptureChange kept = capture.State();
    if (kept.fFirstNumber == 0)
        return;
    // The journal is named only if there is one, it has not failed and it holds records. Otherwise
    // the message must not send the user to it.
    if (journal && !journal->Failed() && journal->Records() > 0)
        ReportMessage(kKeptInJournal.arg(kept.fRecords).arg(kept.fFirstNumber).arg(Shown(journal->Path())));
    else
        ReportMessage(kKeptOnly.arg(kept.fRecords).arg(kept.fFirstNumber));
}

// Carries out one run and returns the exit status. The address, the save path and the macro are
// checked before the adapter is installed, so a mistake in them never touches the device.
int Monitor(const TAdapterArgs& parsed, const TJournalSettings& journalSettings, const TTriggerSettings& triggerSettings,
            qint64 keep)
{
    // Stays empty without --my-address, which leaves the address from the adapter's settings in
    // force.
    std::optional<quint8> myAddress;
    if (parsed.fOptions.contains(kMyAddress)) {
        myAddress = ParseMyAddress(parsed.fOptions.value(kMyAddress));
        if (!myAddress)
            return UsageError(kMonitorUsage, QString::fromLatin1(kMyAddressRule));
    }
    const bool save = parsed.fOptions.contains(kSave);
    const QString savePath = parsed.fOptions.value(kSave);
    // The save path must not be a file the run reads, so the macro and the scenario are collected
    // as inputs for the check.
    if (save) {
        QStringList inputs;
        if (parsed.fOptions.contains(kMacro))
            inputs << parsed.fOptions.value(kMacro);
        // Cuts the prefix off: "sim:demo.txt" gives "demo.txt". Plain "usb" and "sim" name no file
        // and add nothing.
        if (parsed.fAdapter.startsWith(kScenarioPrefix))
            inputs << parsed.fAdapter.mid(kScenarioPrefix.size());
        if (!CheckOutputs({{kSave, savePath}}, inputs, kMonitorUsage))
            return kCliUsageError;
        // Found now, not after an hour of capture.
        if (const int problem = TOutputFile::WriteProblem(savePath))
            return ReportSystemError(savePath, problem);
    }
    // The order of these locals matters. They are destroyed in reverse, so the host, the capture
    // and the link outlive the objects built on them further down.
    TConsoleLinkHost host;
    if (parsed.fOptions.contains(kMacro) && !LoadMacro(parsed.fOptions.value(kMacro), host.fMacro))
        return kCliFailed;

    TCliBackend backend;
    if (!backend.Install(parsed.fAdapter))
        return kCliFailed;
    const TCliLinkMessages messages(parsed.Name(), backend.Backend());
    TQvMpusbapiDll usb;
    TSharedCapture capture;
    TMainLink link(usb, capture, host);
    TCliRunStatus status(capture);
    host.fStatus = &status;
    TCliJournals journals(capture, journalSettings, save ? savePath : QString(), keep);
    host.fJournals = &journals;
    TCliTriggers triggers(triggerSettings, link);
    host.fTriggers = &triggers;
    // Both settings have to reach the link before GpibMonRun, which makes the whole run in one
    // call.
    link.SetMyAdsOverride(myAddress);
    link.SetKeepLimit(keep);
    bool complete = false;
    {
        // The block limits the life of the signal and Escape handling to the run itself; both
        // objects are gone before the closing work below. They need names, as an unnamed temporary
        // would end with its own statement.
        const TRunSignals stopping(link);
        TTerminalEscape escape;
        if (escape.Watching())
            host.fStopHint = kStopByKey;
        // Set only around the run, so that LogAppend can stop the link while there is something to
        // stop.
        host.fRunning = &link;
        complete = link.GpibMonRun();
        host.fRunning = nullptr;
    }
    // The stop line has already finished the status in LogAppend if it came; this call covers a
    // run that ended without one. Finish therefore has to bear being called twice.
    status.Finish();
    journals.Finish();
    // Comes before the trimming, so the triggers close with the records that the limit is about to
    // drop still in the capture.
    triggers.Finish(capture);
    // The journal has every record now: the capture keeps exactly the limit.
    KeepLimit::Trim(capture, keep);
    if (host.fStarted)
        TellKept(capture, journals.RunJournal());
    // The condition groups as (started and save), so a run that never started leaves an existing
    // file at the save path untouched. An incomplete run that did start is still saved. The access
    // from Write() is a temporary that lives until Save has returned.
    const int saved = host.fStarted && save ? Save(*capture.Write(), savePath) : kCliOk;
    // Failure outranks a trigger: a run whose stop condition held but whose capture could not be
    // saved as asked returns kCliFailed, not kCliTriggered.
    if (!complete || saved != kCliOk)
        return kCliFailed;
    return triggers.Fired() ? kCliTriggered : kCliOk;
}

} // namespace

// Monitor uses this text above its definition, so it depends on a declaration that comes earlier.
const char* const kMonitorUsage =
    "monitor [--adapter=usb|sim|sim:SCENARIO] [--macro FILE.mac] [--save OUT.sys] [--my-address N] "
    "[--no-journal] [--journal-max-mb N] [--journal-max-runs N] [--keep N] [--stop-on COND[,COND...]] [--after N] "
    "[--mark-on COND[,COND...]] [--max-records N] [--max-time DURATION]";

int RunMonitor(const QStringList& args)
{
    QStringList rest = args;
    // The flag is taken out of a copy of the arguments first, as it carries no value and is not in
    // the option list given to ParseAdapterArgs.
    const bool noJournal = TakeFlag(rest, kNoJournal);
    TAdapterArgs parsed;
    TJournalSettings journalSettings;
    TTriggerSettings triggerSettings;
    qint64 keep = 0;
    // ParseAdapterArgs must come first, because the other three read the options it puts into
    // parsed. The chain stops at the first one that fails.
    if (!ParseAdapterArgs(rest, {kMacro, kSave, kMyAddress, kJournalMaxMb, kJournalMaxRuns, kKeep, kStopOn, kAfter, kMarkOn, kMaxRecords, kMaxTime},
                          false, kMonitorUsage, parsed)
        || !ParseJournalSettings(parsed, noJournal, kMonitorUsage, journalSettings)
        || !ParseKeepLimit(parsed, kMonitorUsage, keep)
        || !ParseTriggerSettings(parsed, kMonitorUsage, triggerSettings))
        return kCliUsageError;
    return RunCatchingFileErrors([&] { return Monitor(parsed, journalSettings, triggerSettings, keep); });
}
