#pragma once
// Keeps the records of a capture safe on disk while a run writes them: a system data file (the
// lines SaveSys writes, times included) that grows behind the run. Its own thread wakes at least
// every kWakeMs, renders the records it has not written yet a stretch at a time (holding the
// capture's read guard only for one stretch) and writes whole lines, so the file is a valid capture
// up to its last line at every moment; fdatasync follows at least once a second.
//
// The run never waits for the disk: a journal that fails (disk full, folder gone, an I/O error)
// stops itself, keeps the reason for Failure(), and the run goes on without it.
//
// A run journal (StartRun) lives in the journal folder (TJournalFolder) and is marked running while
// it is written, so that a journal left by a crash is known as interrupted; a plain journal
// (StartPlain) is just the file.
//
// The journal follows the records by their numbers and holds the capture's records from the first
// it has not written (TSharedCapture::Hold), so a run that drops its oldest records (a keep limit)
// never drops one before it is in the journal. Such a run journals into segments (TJournalSegments):
// a new segment once one holds its records or bytes, and the budget kept as each one starts.
#include "capture/TSharedCapture.h"
#include "journal/TJournalBudget.h"
#include "platform/TFault.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// When a run journal goes on in a new segment. Nothing set: one file.
struct TJournalSegments {
    static constexpr qint64 kDefaultBytes = qint64(256) * 1000 * 1000;

    qint64 fRecords = 0; // records per segment; 0: any number
    qint64 fBytes = 0;   // a segment ends with the stretch that reaches this size; 0: any size
    std::optional<TJournalBudget> fBudget; // kept as each new segment starts

    bool On() const { return fRecords > 0 || fBytes > 0; }
};

class TRunJournal {
public:
    static constexpr int kWakeMs = 100;
    static constexpr int kSyncMs = 500;

    // A new journal in `folder` named from `startUtc` (TJournalFolder::JournalName), marked running.
    // The journal writes the records of `capture` from its first; when it cannot be created it
    // exists all the same, failed, and Failure() says why.
    static std::unique_ptr<TRunJournal> StartRun(const TSharedCapture& capture, const QString& folder,
                                                 const QDateTime& startUtc, const TJournalSegments& segments = {});
    // `path` created or emptied, without a marker.
    static std::unique_ptr<TRunJournal> StartPlain(const TSharedCapture& capture, const QString& path);

    // Finishes the journal (Finish).
    ~TRunJournal();
    TRunJournal(const TRunJournal&) = delete;
    TRunJournal& operator=(const TRunJournal&) = delete;

    // The journal (its first segment).
    const QString& Path() const { return fPath; }
    // The reason the journal stopped, handed out the first time it is asked after the failure and
    // never again, so the owner tells it once. Cheap enough to ask after every record.
    std::optional<TFault> Failure();
    // Whether it failed (whether or not Failure() was asked).
    bool Failed() const { return fFailed.load(std::memory_order_acquire); }
    // Writes the records not yet written, syncs the file to the disk and marks the journal finished;
    // a run journal without any record is removed (an empty file is no system data). The capture
    // must not change any more. Further calls do nothing.
    void Finish();
    // The records in the file (in all its segments); once finished.
    qint64 Records() const { return fWritten; }
    // The segments written, in order; once finished.
    int Segments() const { return fSegment; }

private:
    TRunJournal(const TSharedCapture& capture, const QString& path, int fd, bool marked,
                const TJournalSegments& segments = {});
    static std::unique_ptr<TRunJournal> Failing(const TSharedCapture& capture, const QString& path, int error);

    void Loop();
    // Writes every record not written yet; false when the journal failed.
    bool WriteNew();
    // Writes the whole buffer; on failure the file is cut back to its last whole line.
    bool WriteAll(const QByteArray& bytes);
    bool Sync();
    // Whether the segment being written takes no more records.
    bool SegmentFull() const;
    // The records the next stretch may have, so that it fits in one segment.
    qint64 StretchRoom() const;
    // Goes on in the next segment, the full one finished; false when the journal failed.
    bool NextSegment();
    void Fail(const TFault& fault);
    void FailSystem(int error);

    const TSharedCapture& fCapture;
    const QString fPath;
    int fFd = -1;
    const bool fMarked; // a run journal with its running marker beside it
    const TJournalSegments fSegments;

    // Only the writing thread (and Finish, after it ended) touches these.
    qint64 fWritten = 0;     // records written
    qint64 fNext = 0;        // the number of the next record to write, in the capture's lineage
    qint64 fFileBytes = 0;   // bytes of whole lines in the segment being written
    qint64 fSegmentRecords = 0; // records in the segment being written
    int fSegment = 1;
    QString fSegmentPath;    // the segment being written
    quint64 fLineage = 0;    // of the records being written
    std::unique_ptr<TSharedCapture::THold> fHold; // the records not written yet; gone when failed
    bool fMarkSettled = false; // whether the time base is known
    bool fMarkPending = false;
    bool fUnsynced = false;
    QByteArray fBytes; // one stretch's lines

    std::mutex fWakeLock;
    std::condition_variable fWake;
    bool fStopping = false;
    std::thread fThread;
    bool fFinished = false;

    std::atomic<bool> fFailed{false};
    std::atomic<bool> fFailureTold{false};
    TFault fFault; // set once, before fFailed
};
