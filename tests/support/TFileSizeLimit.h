#pragma once
// A disk that runs out, without root: while the object lives, no file this process writes may grow
// past `bytes`. A write that would go past the limit writes what fits and the next one fails with
// EFBIG ("File too large"); the signal SIGXFSZ that would end the process is ignored meanwhile.
// With 0 bytes every write fails at once, as on a full disk. Unlike a small tmpfs (TFullDisk) this
// needs no mount, so it works for every user.
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &fPrevious) != 0) {
            fError = QStringLiteral("getrlimit: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (fPrevious.rlim_max != RLIM_INFINITY && fPrevious.rlim_max < bytes) {
            fError = QStringLiteral("the hard file size limit is lower than the test needs");
            return;
        }
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        if (::sigaction(SIGXFSZ, &ignore, &fPreviousAction) != 0) {
            fError = QStringLiteral("sigaction: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const struct rlimit limit = {bytes, fPrevious.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            fError = QStringLiteral("setrlimit: ") + QString::fromLocal8Bit(std::strerror(errno));
            ::sigaction(SIGXFSZ, &fPreviousAction, nullptr);
            return;
        }
        fActive = true;
    }
    ~TFileSizeLimit() { Lift(); }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool Active() const { return fActive; }
    const QString& Error() const { return fError; }

    // Files may grow as before again (the soft limit goes back up to where it was).
    void Lift()
    {
        if (!fActive)
            return;
        ::setrlimit(RLIMIT_FSIZE, &fPrevious);
        ::sigaction(SIGXFSZ, &fPreviousAction, nullptr);
        fActive = false;
    }

private:
    struct rlimit fPrevious = {};
    struct sigaction fPreviousAction = {};
    bool fActive = false;
    QString fError;
};
