/*
 * Copies new records from a shared capture to disk on a thread of its own. Loop wakes, WriteNew
 * renders a stretch under the read guard, then writes it without the guard and moves the hold
 * forward. When a segment is full, NextSegment swaps the file between two stretches. Every failure
 * ends in Fail, which keeps the first reason and lets the hold go, after which the thread returns.
 * The descriptor and the counters have no lock, so Finish touches them only once it has joined the
 * thread.
 */
#include "journal/TRunJournal.h"

#include "journal/TJournalFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Records rendered under one read guard: short enough that the run is never held up long.
constexpr qint64 kStretchRecords = 1024;
const QString kReplaced = QStringLiteral("the capture was replaced during the run; the journal stops here");
const QString kMissed = QStringLiteral("records were dropped before they were written; the journal stops here");

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::unique_ptr<TRunJournal> TRunJournal::StartRun(const TSharedCapture& capture, const QString& folder,
                                                   const QDateTime& startUtc, const TJournalSegments& segments)
{
    QString path;
    const int fd = JournalFolder::CreateJournal(folder, startUtc, path);
    if (fd < 0)
        return Failing(capture, folder, -fd);
    return std::unique_ptr<TRunJournal>(new TRunJournal(capture, path, fd, true, segments));
}

std::unique_ptr<TRunJournal> TRunJournal::StartPlain(const TSharedCapture& capture, const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Failing(capture, path, errno);
    return std::unique_ptr<TRunJournal>(new TRunJournal(capture, path, fd, false));
}

std::unique_ptr<TRunJournal> TRunJournal::Failing(const TSharedCapture& capture, const QString& path, int error)
{
    // With descriptor -1 the constructor takes no hold and starts no thread, and Finish has
    // nothing to close.
    std::unique_ptr<TRunJournal> journal(new TRunJournal(capture, path, -1, false));
    journal->FailSystem(error);
    return journal;
}

TRunJournal::TRunJournal(const TSharedCapture& capture, const QString& path, int fd, bool marked,
                         const TJournalSegments& segments)
    : fCapture(capture), fPath(path), fFd(fd), fMarked(marked), fSegments(segments), fSegmentPath(path)
{
    {
        const auto read = fCapture.Read();
        fLineage = read->Lineage();
        fNext = read->FirstNumber();
    }
    if (fFd >= 0) {
        fHold = fCapture.Hold(fNext);
        // The thread starts last, since it uses the lineage, the next number and the hold at once.
        fThread = std::thread([this] { Loop(); });
    }
}

TRunJournal::~TRunJournal()
{
    Finish();
}

std::optional<TFault> TRunJournal::Failure()
{
    // The exchange lets just one caller through, even if several ask at once. The acquiring load
    // pairs with the store in Fail, so fFault is complete when it is read.
    if (!fFailed.load(std::memory_order_acquire) || fFailureTold.exchange(true))
        return std::nullopt;
    return fFault;
}

void TRunJournal::Finish()
{
    if (fFinished)
        return;
    fFinished = true;
    if (fThread.joinable()) {
        {
            // Setting the flag under the lock keeps the wake-up from falling between the thread's
            // check of fStopping and its wait.
            const std::lock_guard lock(fWakeLock);
            fStopping = true;
        }
        fWake.notify_one();
        fThread.join();
    }
    if (fFd < 0)
        return;
    if (!Failed() && ::fsync(fFd) != 0)
        FailSystem(errno);
    // A journal that stopped early still ends with its run: what it holds is whole, and the
    // capture itself is with its owner.
    if (fMarked) {
        // Only the last segment still has a marker, as NextSegment removed the earlier ones. It
        // goes after the fsync and before the close releases the lock, so the ending run never
        // reads as interrupted.
        if (const int error = JournalFolder::MarkFinished(fSegmentPath); error != 0 && !Failed())
            FailSystem(error);
    }
    ::close(fFd);
    fFd = -1;
    fHold.reset();
    // Without records there is only the first file, because an empty segment is never full.
    if (fMarked && fWritten == 0)
        ::unlink(QFile::encodeName(fPath).constData());
}

void TRunJournal::Loop()
{
    using Clock = std::chrono::steady_clock;
    auto lastSync = Clock::now();
    std::unique_lock lock(fWakeLock);
    for (;;) {
        // The flag is read before WriteNew, so a stop still gets one full pass over the remaining
        // records. The lock is free during the writing, and Finish can set the flag meanwhile.
        const bool stopping = fWake.wait_for(lock, std::chrono::milliseconds(kWakeMs), [this] { return fStopping; });
        lock.unlock();
        if (!WriteNew())
            return;
        if (fUnsynced && Clock::now() - lastSync >= std::chrono::milliseconds(kSyncMs)) {
            if (!Sync())
                return;
            lastSync = Clock::now();
        }
        if (stopping)
            return;
        lock.lock();
    }
}

bool TRunJournal::WriteNew()
{
    for (;;) {
        qint64 from = 0;
        qint64 end = 0;
        fBytes.truncate(0);
        {
            const auto read = fCapture.Read();
            if (read->Lineage() != fLineage) {
                // The run empties the store as it starts; records of another capture never join
                // those already written.
                if (fWritten > 0) {
                    Fail({TFaultKind::Content, fPath, kReplaced});
                    return false;
                }
                fLineage = read->Lineage();
                fNext = read->FirstNumber();
                fHold->Set(fNext);
                fMarkSettled = false;
            }
            // The capture's time base is fixed with its first time, which comes with a record not
            // written yet (a record and its time are added under one guard).
            if (!fMarkSettled && read->HasTimes()) {
                fMarkPending = read->SysMarkPending();
                fMarkSettled = true;
            }
            // Turns a record number into a position in the store. With FirstNumber 5000, fNext
            // 6000, 3000 records and room for 1024, the stretch is 1000 to 2024. A negative
            // position means records were dropped unwritten.
            from = fNext - read->FirstNumber();
            if (from < 0) {
                Fail({TFaultKind::Content, fSegmentPath, kMissed});
                return false;
            }
            end = std::min(read->GetCountI(), from + StretchRoom());
            if (end <= from)
                return true;
            read->AppendSysLines(fBytes, from, end, fMarkPending);
        }
        // The switch waits until there are records to write, so a run that ends with a full
        // segment leaves no empty one behind.
        if (SegmentFull() && !NextSegment())
            return false;
        if (!WriteAll(fBytes))
            return false;
        fWritten += end - from;
        fSegmentRecords += end - from;
        fNext += end - from;
        // The hold moves only after the write succeeded; earlier, the run could drop records that
        // are not in the file yet.
        fHold->Set(fNext);
        fUnsynced = true;
    }
}

bool TRunJournal::SegmentFull() const
{
    // An empty segment is never full, so each one takes at least one stretch, however small the
    // byte limit.
    if (!fMarked || !fSegments.On() || fSegmentRecords == 0)
        return false;
    return (fSegments.fRecords > 0 && fSegmentRecords >= fSegments.fRecords)
           || (fSegments.fBytes > 0 && fFileBytes >= fSegments.fBytes);
}

qint64 TRunJournal::StretchRoom() const
{
    if (!fMarked || fSegments.fRecords <= 0)
        return kStretchRecords;
    // With 3000 records per segment the stretches are 1024, 1024 and 952. A full segment counts as
    // a fresh one here, since WriteNew switches before it writes the stretch.
    const qint64 room = SegmentFull() ? fSegments.fRecords : fSegments.fRecords - fSegmentRecords;
    return std::min(kStretchRecords, room);
}

bool TRunJournal::NextSegment()
{
    QString path;
    const int fd = JournalFolder::CreateSegment(fPath, fSegment + 1, path);
    if (fd < 0) {
        FailSystem(-fd);
        return false;
    }
    // The next one is marked and locked before the full one lets go, so the run always reads as
    // running.
    const bool synced = ::fsync(fFd) == 0;
    // The marker goes only if the data reached the disk; otherwise the segment keeps it and later
    // reads as interrupted.
    const int error = synced ? JournalFolder::MarkFinished(fSegmentPath) : errno;
    ::close(fFd);
    // The new file takes over even after an error, so that Finish closes and unmarks the right
    // one.
    fFd = fd;
    fSegmentPath = path;
    ++fSegment;
    fFileBytes = 0;
    fSegmentRecords = 0;
    fUnsynced = false;
    if (error != 0) {
        FailSystem(error);
        return false;
    }
    if (fSegments.fBudget)
        JournalFolder::ApplyBudgetWhileWriting(QFileInfo(fPath).absolutePath(), *fSegments.fBudget, fSegmentPath);
    return true;
}

bool TRunJournal::WriteAll(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk instead of being
        // retried forever.
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // Part of a line may have gone in: the file ends with its last whole line again.
            const qsizetype whole = bytes.first(done).lastIndexOf('\n') + 1;
            // With fFileBytes 1000, 150 bytes written and the last newline at index 119, whole is
            // 120 and the file is cut to 1120 bytes.
            if (done > whole && ::ftruncate(fFd, fFileBytes + whole) == 0)
                fFileBytes += whole;
            FailSystem(error);
            return false;
        }
        done += n;
    }
    fFileBytes += bytes.size();
    return true;
}

bool TRunJournal::Sync()
{
    if (::fdatasync(fFd) != 0) {
        FailSystem(errno);
        return false;
    }
    fUnsynced = false;
    return true;
}

void TRunJournal::Fail(const TFault& fault)
{
    // The first reason stays. Calls come from the writing thread, or from the owner while no such
    // thread runs, so two never overlap.
    if (fFailed.load(std::memory_order_acquire))
        return;
    fFault = fault;
    // A journal that stopped holds no record back: the run may drop them now.
    fHold.reset();
    // Stored last, so whoever sees the flag also sees the finished fFault.
    fFailed.store(true, std::memory_order_release);
}

void TRunJournal::FailSystem(int error)
{
    Fail({TFaultKind::System, fSegmentPath, SystemReason(error)});
}
