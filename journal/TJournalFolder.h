#pragma once
// The folder of run journals (the data place's runs/) and what is known of each journal from the
// files alone, so that recovery needs no other state:
//
//   run-20261217-083012.sys           the journal (system data), named from the run's start (UTC)
//   run-20261217-083012.sys.running   beside it while the run writes it; gone once it finished
//   run-20261217-083012.sys.offered   an interrupted journal the user has been offered
//
// The writer holds an flock on the journal while it writes, so a marker whose journal is not
// locked was left by a run that ended without finishing (a crash, a kill, a power cut).
//
// A run with a keep limit journals into segments, each a whole system data file, so that a run of
// days can be kept within the budget by its oldest segments going:
//
//   run-20261217-083012.sys           the first segment (the journal's own name)
//   run-20261217-083012.seg0002.sys   the second, and so on; each marked and locked while written
//
// The segments of a run are one journal to the list and the budget.
#include "journal/TJournalBudget.h"

#include <QDateTime>
#include <QString>
#include <vector>

struct TXdgEnvironment;

enum class TJournalState {
    Finished,
    Interrupted, // marked running, but nobody writes it
    Running,     // a run (in this or another process) writes it now
};

struct TJournalEntry {
    QString fPath; // the first segment left (the journal itself for a run without segments)
    QStringList fSegments; // every segment, in order, fPath first
    QDateTime fStart; // UTC; invalid when the name does not tell it
    qint64 fRecords = 0; // whole lines
    qint64 fBytes = 0;
    TJournalState fState = TJournalState::Finished;
    bool fOffered = false; // an interrupted journal the user has been offered
};

namespace JournalFolder {

inline const QString kRunning = QStringLiteral(".running");
inline const QString kOffered = QStringLiteral(".offered");

// $XDG_DATA_HOME/pelorix8/runs (or wherever TWritablePlaces puts the data).
QString Folder(const TXdgEnvironment& env);
// "run-YYYYMMDD-HHMMSS.sys" for the second of `startUtc`, "run-YYYYMMDD-HHMMSS-N.sys" for the
// Nth run (from 2) that starts in the same second.
QString JournalName(const QDateTime& startUtc, int n);
// Segment `n` (from 1) of the journal `path`: `path` itself for 1, "....segNNNN.sys" from 2.
QString SegmentPath(const QString& path, int n);
// Creates the journal of a run starting at `startUtc` in `folder` (made if missing): first its
// marker, then the journal itself under the first free name, opened for writing and locked.
// Returns the descriptor and sets `path`, or returns -errno.
int CreateJournal(const QString& folder, const QDateTime& startUtc, QString& path);
// Creates segment `n` of the journal `journalPath` as CreateJournal creates a journal: marked,
// opened for writing and locked. Returns the descriptor and sets `path`, or returns -errno.
int CreateSegment(const QString& journalPath, int n, QString& path);
// Marks the journal `path` finished: its marker removed, and the removal on disk. Returns 0 or errno.
int MarkFinished(const QString& path);
// The journals of `folder`, oldest first. Without `countRecords` only the interrupted ones have
// their records counted (reading every journal whole is for when someone asks).
std::vector<TJournalEntry> List(const QString& folder, bool countRecords = true);
// The interrupted journals of `folder` with records, not yet offered to the user, oldest first.
std::vector<TJournalEntry> InterruptedNotOffered(const QString& folder);
// Remembers that the interrupted journal `path` was offered; false when that could not be stored.
bool MarkOffered(const QString& path);
// Removes what the budget says of the journals of `folder`, for a run about to start; a journal
// that a run took up meanwhile stays. Returns the paths removed.
QStringList ApplyBudget(const QString& folder, const TJournalBudget& budget);
// The same while a run writes segment `writing`: the oldest finished journals go first, then, if the
// run alone is over the budget's bytes, its own oldest segments (never the one being written).
QStringList ApplyBudgetWhileWriting(const QString& folder, const TJournalBudget& budget, const QString& writing);

} // namespace JournalFolder
