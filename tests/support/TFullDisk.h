#pragma once
// A small file system that tests can fill up: a 64 KiB tmpfs mounted on a temporary folder for the
// life of the object. Mounting needs root (or a user namespace); when the system refuses it,
// Error() says why and the test skips.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TFullDisk {
public:
    TFullDisk()
    {
        if (!fDir.isValid()) {
            fError = QStringLiteral("no temporary folder");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(fDir.path()).constData(), "tmpfs", 0, "size=64k,mode=0777") != 0) {
            fError = QStringLiteral("mounting a tmpfs was refused: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        fMounted = true;
    }
    ~TFullDisk()
    {
        if (fMounted)
            ::umount2(QFile::encodeName(fDir.path()).constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool Mounted() const { return fMounted; }
    const QString& Error() const { return fError; }
    QString Path(const QString& name) const { return fDir.filePath(name); }

    // Takes every free byte with the file "filler": whole pages first, then byte by byte, so no
    // write of any size fits afterwards. False when the disk never reported itself full.
    bool Fill()
    {
        const int fd = ::open(QFile::encodeName(Path(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'F');
        bool full = false;
        for (int n = 0; n < 1000 && !full; ++n)
            full = ::write(fd, page.constData(), page.size()) != page.size();
        int error = 0;
        for (int n = 0; n < 8192 && full; ++n) {
            if (::write(fd, "F", 1) != 1) {
                error = errno;
                break;
            }
        }
        ::close(fd);
        return error == ENOSPC;
    }

    // The folder's entries, the filler excepted, sorted.
    QStringList Entries() const
    {
        QStringList names = QDir(fDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                       QDir::Name);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }

private:
    QTemporaryDir fDir;
    bool fMounted = false;
    QString fError;
};
