/*
 * Derives the state of each journal from file names, marker files and locks, and removes journals
 * by that state. Creation goes through CreateLocked, which leaves marker, file and lock in place
 * or cleans up after itself. List parses the names, sorts the files so that the segments of a run
 * lie together, and folds each group into one entry. The budget functions pass those entries to
 * JournalsToRemove and delete by the indexes it returns. Another process may start or end a run
 * between listing and deleting, so RemoveSegment takes the lock itself instead of relying on the
 * listed state.
 */
#include "journal/TJournalFolder.h"

#include "platform/TWritablePlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kRunsFolder = QStringLiteral("runs");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
// Captures the stamp, the run's number within its second and the segment:
// "run-20261217-083012-2.seg0003.sys" gives 2 and 3. A missing number or segment counts as 1 in
// List.
const QRegularExpression kJournalName(QStringLiteral("^run-(\\d{8}-\\d{6})(?:-(\\d+))?(?:\\.seg(\\d{4,}))?\\.sys$"));
const QString kSys = QStringLiteral(".sys");
// %1 the segment's number, four digits at least.
const QString kSegmentSuffix = QStringLiteral(".seg%1.sys");
constexpr qsizetype kCountPiece = 1 << 20;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool Exists(const QString& path)
{
    return ::access(Native(path).constData(), F_OK) == 0;
}

// Makes the folder's entries (a marker made or removed) survive a power cut.
int SyncFolder(const QString& folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The error is taken before close, which may overwrite errno.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Whether some run holds the journal's lock now.
bool Locked(const QString& path)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused only while somebody holds the exclusive one, so two listings at
    // once do not take each other for a writer. The lock belongs to the opened file, not the
    // process, so a journal written by this same process reads as locked too.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

qint64 CountLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 lines = 0;
    QByteArray piece;
    // Only newlines count, so a last line cut short by a crash is not a record.
    while (!(piece = file.read(kCountPiece)).isEmpty())
        lines += piece.count('\n');
    return lines;
}

// One segment file, and the run it belongs to.
struct TSegmentFile {
    QString fPath;
    QDateTime fStart;
    int fNumber = 1;  // the run's number within its second
    int fSegment = 1;
};

// Makes the marker, then the file, and locks it; the descriptor, or -errno.
int CreateLocked(const QString& folder, const QString& path)
{
    // O_EXCL makes a taken name fail with EEXIST, on which CreateJournal tries the next number.
    const int marker = ::open(Native(path + JournalFolder::kRunning).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (marker < 0)
        return -errno;
    ::close(marker);
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // The name may belong to a finished journal, which has no marker. The marker just made must go
    // again, or that journal would read as interrupted.
    if (fd < 0) {
        const int error = errno;
        ::unlink(Native(path + JournalFolder::kRunning).constData());
        return -error;
    }
    // The lock waits instead of failing, since a listing may hold its shared lock on the new file
    // for a moment.
    if (::flock(fd, LOCK_EX) != 0 || SyncFolder(folder) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(Native(path).constData());
        ::unlink(Native(path + JournalFolder::kRunning).constData());
        return -error;
    }
    return fd;
}

// Removes one segment, unless a run writes it. True when it went.
bool RemoveSegment(const QString& path)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file goes before its marker. Stopping between the two leaves a lone marker, which List
    // passes over; the other order could leave an interrupted journal that reads as finished.
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(Native(path).constData()) == 0;
    if (removed)
        ::unlink(Native(path + JournalFolder::kRunning).constData());
    ::close(fd);
    return removed;
}

// Removes the journal of `entry`, every segment of it (a run that took one up meanwhile keeps it).
bool RemoveJournal(const TJournalEntry& entry)
{
    bool removed = false;
    // RemoveSegment stands left of the ||, so every segment is tried even after one has gone.
    for (const QString& segment : entry.fSegments)
        removed = RemoveSegment(segment) || removed;
    if (removed)
        ::unlink(Native(entry.fPath + JournalFolder::kOffered).constData());
    return removed;
}

} // namespace

namespace JournalFolder {

QString Folder(const TXdgEnvironment& env)
{
    return TWritablePlaces::DataFolder(env) + u'/' + kRunsFolder;
}

QString JournalName(const QDateTime& startUtc, int n)
{
    const QString stamp = startUtc.toUTC().toString(kStampFormat);
    return n <= 1 ? QStringLiteral("run-%1.sys").arg(stamp) : QStringLiteral("run-%1-%2.sys").arg(stamp).arg(n);
}

QString SegmentPath(const QString& path, int n)
{
    if (n <= 1)
        return path;
    // For segment 2, "run-20261217-083012.sys" loses its ".sys" and gains ".seg0002.sys". Four
    // digits are a minimum: segment 12345 keeps all five, and kJournalName accepts them.
    return path.chopped(kSys.size()) + kSegmentSuffix.arg(n, 4, 10, QLatin1Char('0'));
}

int CreateJournal(const QString& folder, const QDateTime& startUtc, QString& path)
{
    // An errno of 0 is replaced, because 0 would read as a valid descriptor.
    if (!QDir().mkpath(folder))
        return -(errno != 0 ? errno : EACCES);
    // The marker comes first: a journal without one would read as finished, and the budget could
    // take it before its run holds the lock.
    for (int n = 1;; ++n) {
        path = folder + u'/' + JournalName(startUtc, n);
        const int fd = CreateLocked(folder, path);
        if (fd != -EEXIST)
            return fd;
    }
}

int CreateSegment(const QString& journalPath, int n, QString& path)
{
    path = SegmentPath(journalPath, n);
    // No other name is tried here: a segment that already exists comes back as -EEXIST.
    return CreateLocked(QFileInfo(journalPath).absolutePath(), path);
}

int MarkFinished(const QString& path)
{
    // A marker already gone counts as success, so marking twice does no harm.
    if (::unlink(Native(path + kRunning).constData()) != 0 && errno != ENOENT)
        return errno;
    return SyncFolder(QFileInfo(path).absolutePath());
}

std::vector<TJournalEntry> List(const QString& folder, bool countRecords)
{
    std::vector<TSegmentFile> files;
    const QStringList names = QDir(folder).entryList({QStringLiteral("run-*.sys")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = kJournalName.match(name);
        if (!match.hasMatch())
            continue;
        TSegmentFile file;
        file.fPath = folder + u'/' + name;
        file.fStart = QDateTime::fromString(match.captured(1), kStampFormat);
        // The stamp is parsed as local time; this relabels the same clock figures as UTC without
        // shifting them.
        file.fStart.setTimeZone(QTimeZone::utc());
        file.fNumber = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
        file.fSegment = match.hasCaptured(3) ? match.captured(3).toInt() : 1;
        files.push_back(std::move(file));
    }
    // Sorting by the parsed numbers matters: by name, run "-10" would come before "-2". The
    // grouping below relies on the segments of one run being neighbours.
    std::sort(files.begin(), files.end(), [](const TSegmentFile& a, const TSegmentFile& b) {
        if (a.fStart != b.fStart)
            return a.fStart < b.fStart;
        return a.fNumber != b.fNumber ? a.fNumber < b.fNumber : a.fSegment < b.fSegment;
    });
    std::vector<TJournalEntry> entries;
    for (size_t i = 0; i < files.size();) {
        TJournalEntry entry;
        // Once the budget has taken the oldest segments, this may be a later one, such as seg0002.
        entry.fPath = files[i].fPath;
        entry.fStart = files[i].fStart;
        bool locked = false;
        bool marked = false;
        size_t j = i;
        for (; j < files.size() && files[j].fStart == files[i].fStart && files[j].fNumber == files[i].fNumber; ++j) {
            const QString& path = files[j].fPath;
            entry.fSegments << path;
            entry.fBytes += QFileInfo(path).size();
            locked = locked || Locked(path);
            marked = marked || Exists(path + kRunning);
        }
        // One locked segment makes the whole run Running, and the lock outweighs a marker, which a
        // live run has as well.
        entry.fState = locked ? TJournalState::Running : marked ? TJournalState::Interrupted : TJournalState::Finished;
        if (countRecords || entry.fState == TJournalState::Interrupted)
            for (const QString& path : entry.fSegments)
                entry.fRecords += CountLines(path);
        entry.fOffered = entry.fState == TJournalState::Interrupted && Exists(entry.fPath + kOffered);
        entries.push_back(std::move(entry));
        i = j;
    }
    return entries;
}

std::vector<TJournalEntry> InterruptedNotOffered(const QString& folder)
{
    std::vector<TJournalEntry> entries = List(folder);
    std::erase_if(entries, [](const TJournalEntry& e) {
        return e.fState != TJournalState::Interrupted || e.fOffered || e.fRecords == 0;
    });
    return entries;
}

bool MarkOffered(const QString& path)
{
    const int fd = ::open(Native(path + kOffered).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return SyncFolder(QFileInfo(path).absolutePath()) == 0;
}

QStringList ApplyBudget(const QString& folder, const TJournalBudget& budget)
{
    const std::vector<TJournalEntry> entries = List(folder);
    QStringList removed;
    for (const size_t i : JournalsToRemove(entries, budget))
        if (RemoveJournal(entries[i]))
            removed << entries[i].fPath;
    return removed;
}

QStringList ApplyBudgetWhileWriting(const QString& folder, const TJournalBudget& budget, const QString& writing)
{
    // Skipping the count is enough for the budget: Removable looks at fRecords only for
    // interrupted journals, and List counts those anyway.
    const std::vector<TJournalEntry> entries = List(folder, false);
    QStringList removed;
    qint64 bytes = 0;
    for (const TJournalEntry& entry : entries)
        bytes += entry.fBytes;
    // The writing run is already in the list, so no further run is added to the count.
    for (const size_t i : JournalsToRemove(entries, budget, false))
        if (RemoveJournal(entries[i])) {
            removed << entries[i].fPath;
            bytes -= entries[i].fBytes;
        }
    for (const TJournalEntry& entry : entries) {
        if (!entry.fSegments.contains(writing))
            continue;
        for (const QString& segment : entry.fSegments) {
            // With fMaxBytes at 600 MB and segments of 256, 256, 256 and 0 MB, the total of 768 MB
            // loses the first segment and stops at 512 MB. The loop ends at the segment being
            // written even if the total is still too high.
            if (bytes <= budget.fMaxBytes || segment == writing)
                break;
            // The size is read first, as the file is gone after a successful removal.
            const qint64 size = QFileInfo(segment).size();
            if (RemoveSegment(segment)) {
                removed << segment;
                bytes -= size;
            }
        }
    }
    return removed;
}

} // namespace JournalFolder
