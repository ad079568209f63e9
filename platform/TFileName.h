#pragma once
// File names as the system gives them. A Linux file name is bytes; Qt reads them as UTF-8 and puts
// U+FFFD in place of every byte that is not, so such a name could never be opened again. Here each
// such byte becomes a lone surrogate U+DC80-U+DCFF in the text and goes back to the same byte on
// the way to the system: every name the system gives round-trips, and a name typed as text is
// encoded as UTF-8 as before. The program's text files (TAnsiText, TOutputFile), system data files
// and sigrok sessions are opened through ToSystem.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <sys/stat.h>

namespace FileName {

// The text of the name `bytes` (a command-line argument, an environment variable, a directory entry).
QString FromSystem(QByteArrayView bytes);
// The bytes of the name `name` for the system calls.
QByteArray ToSystem(QStringView name);

// The system's name `path` with its symbolic links followed as far as they lead, also when the
// last one leads nowhere yet (to the file a write would create there).
QByteArray FollowLinks(QByteArray path);

// The folder part of the system's name `path`: "." for a bare name, "/" for a name in the root.
QByteArray FolderOf(const QByteArray& path);

// What stat() says of `name` (symbolic links followed), or nothing with errno set.
std::optional<struct stat> Status(const QString& name);
// True for an existing regular file (after links).
bool IsFile(const QString& name);

// True when `a` and `b` name the same file: the same file on the disk when both exist, the same
// place in the same folder when neither does. Only regular files and names of files still to be
// made are compared; devices, pipes and the like may take several outputs.
bool SameFile(const QString& a, const QString& b);

// The system's words for the error number `error` ("No such file or directory").
QString Reason(int error);

} // namespace FileName
