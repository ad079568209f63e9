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
const QRegularExpression kJournalName(QStringLiteral("^run-(\\d{8}-\\d{6})(?:-(\\d+))?\\.sys$"));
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
    while (!(piece = file.read(kCountPiece)).isEmpty())
        lines += piece.count('\n');
    return lines;
}

struct TNamed {
    TJournalEntry fEntry;
    int fNumber = 1;
};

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

int CreateJournal(const QString& folder, const QDateTime& startUtc, QString& path)
{
    if (!QDir().mkpath(folder))
        return -(errno != 0 ? errno : EACCES);
    // The marker comes first: a journal without one would read as finished, and the budget could
    // take it before its run holds the lock.
    for (int n = 1;; ++n) {
        path = folder + u'/' + JournalName(startUtc, n);
        const int marker = ::open(Native(path + kRunning).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (marker < 0) {
            if (errno == EEXIST)
                continue;
            return -errno;
        }
        ::close(marker);
        const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            ::unlink(Native(path + kRunning).constData());
            if (error == EEXIST)
                continue;
            return -error;
        }
        if (::flock(fd, LOCK_EX) != 0 || SyncFolder(folder) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(Native(path).constData());
            ::unlink(Native(path + kRunning).constData());
            return -error;
        }
        return fd;
    }
}

int MarkFinished(const QString& path)
{
    if (::unlink(Native(path + kRunning).constData()) != 0 && errno != ENOENT)
        return errno;
    return SyncFolder(QFileInfo(path).absolutePath());
}

std::vector<TJournalEntry> List(const QString& folder)
{
    std::vector<TNamed> named;
    const QStringList names = QDir(folder).entryList({QStringLiteral("run-*.sys")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = kJournalName.match(name);
        if (!match.hasMatch())
            continue;
        TNamed one;
        TJournalEntry& entry = one.fEntry;
        entry.fPath = folder + u'/' + name;
        entry.fStart = QDateTime::fromString(match.captured(1), kStampFormat);
        entry.fStart.setTimeZone(QTimeZone::utc());
        one.fNumber = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
        entry.fBytes = QFileInfo(entry.fPath).size();
        entry.fRecords = CountLines(entry.fPath);
        entry.fState = Locked(entry.fPath)           ? TJournalState::Running
                       : Exists(entry.fPath + kRunning) ? TJournalState::Interrupted
                                                        : TJournalState::Finished;
        entry.fOffered = entry.fState == TJournalState::Interrupted && Exists(entry.fPath + kOffered);
        named.push_back(std::move(one));
    }
    std::sort(named.begin(), named.end(), [](const TNamed& a, const TNamed& b) {
        return a.fEntry.fStart != b.fEntry.fStart ? a.fEntry.fStart < b.fEntry.fStart : a.fNumber < b.fNumber;
    });
    std::vector<TJournalEntry> entries;
    for (TNamed& one : named)
        entries.push_back(std::move(one.fEntry));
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
    for (const size_t i : JournalsToRemove(entries, budget)) {
        const QString& path = entries[i].fPath;
        // Taken for good only while nobody writes it: a run that started meanwhile keeps it.
        const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(Native(path).constData()) == 0) {
            ::unlink(Native(path + kRunning).constData());
            ::unlink(Native(path + kOffered).constData());
            removed << path;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace JournalFolder
