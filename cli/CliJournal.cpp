/*
 * Reads the journal options of a monitor run and drives up to two journals over one shared
 * capture: the run's own and the --save file. Start creates those that the settings ask for,
 * TellFailures can be called during the run, and Finish closes them. A journal that reports a
 * failure leads to a warning and leaves the run going.
 */
#include "cli/CliJournal.h"

#include "cli/CliReport.h"
#include "journal/TJournalFolder.h"
#include "platform/TWritablePlaces.h"

#include <QDateTime>
#include <limits>

namespace {

constexpr qint64 kMegabyte = 1000 * 1000;
// %1 the journal.
const QString kJournalAt = QStringLiteral("the run is journalled to %1");
// %1 the system's reason.
const QString kJournalStopped = QStringLiteral("the journal stopped (%1); the run goes on without it");
const QString kSaveStopped =
    QStringLiteral("writing the capture as the run goes stopped (%1); the run goes on, and the capture is saved at its end");

// A whole number from 1 up, or 0.
qint64 PositiveNumber(const QString& text)
{
    // Text that is no number, a negative number and one too large for qint64 all give 0, so
    // callers have one value to test.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

void Tell(TRunJournal* journal, const QString& text)
{
    if (!journal)
        return;
    if (const std::optional<TFault> fault = journal->Failure())
        ReportWarning(fault->fFile, text.arg(fault->fReason));
}

} // namespace

bool ParseKeepLimit(const TAdapterArgs& parsed, const char* usage, qint64& keep)
{
    // keep is 0 both without the option and after a bad value; only the return value tells the two
    // apart.
    keep = 0;
    if (!parsed.fOptions.contains(kKeep))
        return true;
    keep = PositiveNumber(parsed.fOptions.value(kKeep));
    if (keep == 0) {
        UsageError(usage, QStringLiteral("%1 takes a number of records from 1 up").arg(kKeep));
        return false;
    }
    return true;
}

bool TakeFlag(QStringList& args, const QString& flag)
{
    // Flags have to be taken out before ParseAdapterArgs sees the arguments, as it wants a value
    // for every option it knows.
    return args.removeAll(flag) > 0;
}

bool ParseJournalSettings(const TAdapterArgs& parsed, bool noJournal, const char* usage, TJournalSettings& settings)
{
    settings.fOn = !noJournal;
    if (parsed.fOptions.contains(kJournalMaxMb)) {
        const qint64 mb = PositiveNumber(parsed.fOptions.value(kJournalMaxMb));
        // The bound is tested by division because the product itself could overflow. A value of 5
        // gives 5000000 bytes.
        if (mb == 0 || mb > std::numeric_limits<qint64>::max() / kMegabyte) {
            UsageError(usage, QStringLiteral("%1 takes a number of megabytes from 1 up").arg(kJournalMaxMb));
            return false;
        }
        settings.fBudget.fMaxBytes = mb * kMegabyte;
    }
    if (parsed.fOptions.contains(kJournalMaxRuns)) {
        const qint64 runs = PositiveNumber(parsed.fOptions.value(kJournalMaxRuns));
        if (runs == 0 || runs > std::numeric_limits<int>::max()) {
            UsageError(usage, QStringLiteral("%1 takes a number of runs from 1 up").arg(kJournalMaxRuns));
            return false;
        }
        settings.fBudget.fMaxRuns = static_cast<int>(runs);
    }
    return true;
}

void TCliJournals::Start()
{
    if (fSettings.fOn) {
        const QString folder = JournalFolder::Folder(TXdgEnvironment::FromProcess());
        // The budget is applied before the journal of this run is started.
        JournalFolder::ApplyBudget(folder, fSettings.fBudget);
        TJournalSegments segments;
        // Without a keep limit the segments stay default-built. With --keep 5000 a segment is set
        // to 5000 records, with a byte limit beside it.
        if (fKeep > 0) {
            segments.fRecords = fKeep;
            segments.fBytes = TJournalSegments::kDefaultBytes;
            segments.fBudget = fSettings.fBudget;
        }
        fRun = TRunJournal::StartRun(fCapture, folder, QDateTime::currentDateTimeUtc(), segments);
        if (!fRun->Failed())
            ReportMessage(kJournalAt.arg(Shown(fRun->Path())));
    }
    // With a keep limit fSave stays null, and TellFailures and Finish pass over it.
    if (!fSavePath.isEmpty() && fKeep == 0)
        fSave = TRunJournal::StartPlain(fCapture, fSavePath);
    TellFailures();
}

void TCliJournals::TellFailures()
{
    Tell(fRun.get(), kJournalStopped);
    Tell(fSave.get(), kSaveStopped);
}

void TCliJournals::Finish()
{
    if (fSave)
        fSave->Finish();
    if (fRun)
        fRun->Finish();
    // Asked after both Finish calls, so that a failure during finishing is told too.
    TellFailures();
}
