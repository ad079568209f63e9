#pragma once
// The journals of pelorix8-cli monitor: the run's own journal in the data place (unless
// --no-journal), kept within its budget, and the --save file written as the run goes, so that a
// run that is killed leaves both valid up to its last seconds.
#include "capture/TSharedCapture.h"
#include "cli/CliAdapter.h"
#include "journal/TJournalBudget.h"
#include "journal/TRunJournal.h"

#include <QString>
#include <QStringList>
#include <memory>

inline const QString kNoJournal = QStringLiteral("--no-journal");
inline const QString kJournalMaxMb = QStringLiteral("--journal-max-mb");
inline const QString kJournalMaxRuns = QStringLiteral("--journal-max-runs");
inline const QString kKeep = QStringLiteral("--keep");

// Removes the flag `flag` from `args`; true when it was there.
bool TakeFlag(QStringList& args, const QString& flag);
// The journal settings from the parsed options; false, with a usage error, for a bad value.
bool ParseJournalSettings(const TAdapterArgs& parsed, bool noJournal, const char* usage, TJournalSettings& settings);
// --keep N: the records the run keeps in memory (0 when not given); false, with a usage error, for
// a bad value.
bool ParseKeepLimit(const TAdapterArgs& parsed, const char* usage, qint64& keep);

class TCliJournals {
public:
    // `savePath` empty: no --save. With a keep limit (`keep` above 0) the run's journal goes into
    // segments of about the kept records, and the --save file is written only at the end, since it
    // holds the kept records then while the journal holds them all.
    TCliJournals(const TSharedCapture& capture, const TJournalSettings& settings, const QString& savePath, qint64 keep)
        : fCapture(capture), fSettings(settings), fSavePath(savePath), fKeep(keep)
    {
    }
    // As the run starts: the budget applied, the journals started, and where the run's goes told.
    void Start();
    // Tells, once each, a journal that stopped; the run goes on.
    void TellFailures();
    // As the run ended: both finished, and what went wrong told. The stop line stays the run's last.
    void Finish();
    // The run's journal while it is written; empty when there is none.
    QString RunJournalPath() const { return fRun && !fRun->Failed() ? fRun->Path() : QString(); }
    // The run's journal, once finished (also when it stopped early); nullptr without one.
    const TRunJournal* RunJournal() const { return fRun.get(); }

private:
    const TSharedCapture& fCapture;
    const TJournalSettings fSettings;
    const QString fSavePath;
    const qint64 fKeep;
    std::unique_ptr<TRunJournal> fRun;
    std::unique_ptr<TRunJournal> fSave;
};
