#pragma once
// A file the program writes, and the rules every one of its writers follows:
// - A regular file, new or replacing one, is written under a temporary name beside it and takes its
//   place only once written whole, so a failure or a full disk leaves the previous file as it was.
//   The replacing file keeps the mode of the one it replaces and, where the process may set it,
//   its owner and group.
// - A name that leads to anything else that exists (a device, a pipe, a terminal, /dev/stdout) is
//   written into directly: nothing is ever renamed over it.
// - Where no temporary file can be made beside an existing file (a folder this user may not write
//   in), the file is written in place. An existing file this user may not write is refused.
// Names go to the system as it gave them (FileName::ToSystem). Every failure throws TFileError with
// the system's own reason.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <sys/stat.h>

class TOutputFile {
public:
    enum class TMode {
        Replace, // created, or replaced whole once Commit succeeds
        Append,  // an existing file, added to at its end
    };
    TOutputFile(const QString& path, TMode mode);
    // Without a Commit the temporary file goes and a replaced file stays as it was.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(QByteArrayView bytes);
    // Writes what is still buffered, makes it durable and puts the file in its place.
    void Commit();

    // 0 when `path` may be written (an existing file this user may write, or a new one in a folder
    // this user may write in), else the error number of why not: asked before work whose result
    // would be lost when the file cannot be written at its end.
    static int WriteProblem(const QString& path);

private:
    void OpenReplacing(const QByteArray& name);
    void WriteOut(const char* data, qsizetype size);
    [[noreturn]] void Fail(int error);
    void CloseAndRemove();

    QString fPath;
    int fFd = -1;
    QByteArray fTarget;    // where a temporary file goes at Commit (empty: written in place)
    QByteArray fTemporary; // the temporary file's name, while it exists
    bool fRegular = true;  // a regular file, which Commit makes durable
    std::optional<struct stat> fReplaced; // what the replaced file was
    QByteArray fBuffer;
    bool fCommitted = false;
};
