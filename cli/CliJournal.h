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

// Removes the flag `flag` from `args`; true when it was there.
bool TakeFlag(QStringList& args, const QString& flag);
// The journal settings from the parsed options; false, with a usage error, for a bad value.
bool ParseJournalSettings(const TAdapterArgs& parsed, bool noJournal, const char* usage, TJournalSettings& settings);

class TCliJournals {
public:
    // `savePath` empty: no --save.
    TCliJournals(const TSharedCapture& capture, const TJournalSettings& settings, const QString& savePath)
        : fCapture(capture), fSettings(settings), fSavePath(savePath)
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

private:
    const TSharedCapture& fCapture;
    const TJournalSettings fSettings;
    const QString fSavePath;
    std::unique_ptr<TRunJournal> fRun;
    std::unique_ptr<TRunJournal> fSave;
};
