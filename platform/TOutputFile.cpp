#include "platform/TOutputFile.h"

#include "platform/TFileError.h"
#include "platform/TFileName.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes are collected and handed to the system in pieces of this size.
constexpr qsizetype kPiece = 64 * 1024;
constexpr int kNameAttempts = 100;

// ".XXXXXX" with six random letters and digits, for a temporary file's name.
QByteArray RandomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(".");
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return suffix;
}

} // namespace

TOutputFile::TOutputFile(const QString& path, TMode mode) : fPath(path)
{
    fBuffer.reserve(kPiece);
    const QByteArray name = FileName::ToSystem(path);
    if (mode == TMode::Append) {
        fFd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fFd < 0)
            Fail(errno);
        return;
    }
    OpenReplacing(name);
}

void TOutputFile::OpenReplacing(const QByteArray& name)
{
    struct stat status;
    if (::stat(name.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            Fail(EISDIR);
        if (!S_ISREG(status.st_mode)) {
            fRegular = false;
            fFd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            if (fFd < 0)
                Fail(errno);
            return;
        }
        // A file this user may not write stays, even where the folder would let it be replaced.
        if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
            Fail(errno);
        fReplaced = status;
    }
    // A link keeps linking: the file it leads to is the one replaced.
    const QByteArray target = FileName::FollowLinks(name);
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts && fFd < 0; ++attempt) {
        const QByteArray temporary = target + RandomSuffix();
        // Mode 0666 less the umask for a new file, as any other program's file gets.
        fFd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (fFd >= 0) {
            fTemporary = temporary;
            fTarget = target;
        } else if (error != EEXIST) {
            break;
        }
    }
    if (fFd >= 0)
        return;
    if (!fReplaced)
        Fail(error);
    fFd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fFd < 0)
        Fail(errno);
}

int TOutputFile::WriteProblem(const QString& path)
{
    const QByteArray name = FileName::ToSystem(path);
    struct stat status;
    if (::stat(name.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return EISDIR;
        return ::access(name.constData(), W_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT)
        return errno;
    const QByteArray folder = FileName::FolderOf(FileName::FollowLinks(name));
    if (::stat(folder.constData(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    return ::access(folder.constData(), W_OK | X_OK) == 0 ? 0 : errno;
}

TOutputFile::~TOutputFile()
{
    if (!fCommitted)
        CloseAndRemove();
}

void TOutputFile::CloseAndRemove()
{
    if (fFd >= 0)
        ::close(fFd);
    fFd = -1;
    if (!fTemporary.isEmpty())
        ::unlink(fTemporary.constData());
    fTemporary.clear();
}

void TOutputFile::Fail(int error)
{
    CloseAndRemove();
    throw TFileError(fPath, FileName::Reason(error));
}

void TOutputFile::WriteOut(const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fFd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        data += written;
        size -= written;
    }
}

void TOutputFile::Write(QByteArrayView bytes)
{
    if (fBuffer.size() + bytes.size() > kPiece) {
        WriteOut(fBuffer.constData(), fBuffer.size());
        fBuffer.truncate(0);
    }
    if (bytes.size() >= kPiece)
        WriteOut(bytes.data(), bytes.size());
    else
        fBuffer.append(bytes);
}

void TOutputFile::Commit()
{
    WriteOut(fBuffer.constData(), fBuffer.size());
    fBuffer.truncate(0);
    if (!fTemporary.isEmpty() && fReplaced) {
        if (::fchown(fFd, fReplaced->st_uid, fReplaced->st_gid) != 0) {
            // Only root may give a file away; a group this user belongs to may still be kept. Where
            // neither is allowed the file is this user's, as any file this user writes anew.
            [[maybe_unused]] const int groupKept = ::fchown(fFd, static_cast<uid_t>(-1), fReplaced->st_gid);
        }
        if (::fchmod(fFd, fReplaced->st_mode & 07777) != 0)
            Fail(errno);
    }
    if (fRegular && ::fsync(fFd) != 0)
        Fail(errno);
    const int fd = fFd;
    fFd = -1;
    if (::close(fd) != 0)
        Fail(errno);
    if (!fTemporary.isEmpty()) {
        if (::rename(fTemporary.constData(), fTarget.constData()) != 0)
            Fail(errno);
        fTemporary.clear();
    }
    fCommitted = true;
}
