/*
 * Decides where settings and plots belong: beside the program when its folder is writable and
 * outside the system's folders, otherwise in the user's XDG folders. SettingsFile and PlotFolder
 * both ask IsOwnFolder and fall back to ConfigFolder and DataFolder. Only paths are worked out
 * here; no folder is created.
 */
#include "platform/TWritablePlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString kAppFolder = QStringLiteral("pelorix8");
const QString kPlotsFolder = QStringLiteral("plots");
const QString kIniExt = QStringLiteral(".ini");

// Top folders where the system keeps installed programs. /var is not one: temporary folders live
// there too.
const QStringList kSystemTops = {
    QStringLiteral("/usr"),  QStringLiteral("/bin"),   QStringLiteral("/sbin"), QStringLiteral("/lib"),
    QStringLiteral("/lib32"), QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/opt"),
    QStringLiteral("/etc"),  QStringLiteral("/boot"),  QStringLiteral("/snap"), QStringLiteral("/nix"),
    QStringLiteral("/app"),
};

// An XDG variable counts only when it holds an absolute path; otherwise HOME + the default.
QString BaseFolder(const QString& variable, const QString& home, const QString& fallback)
{
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    return QDir::cleanPath(home + u'/' + fallback);
}

} // namespace

TXdgEnvironment TXdgEnvironment::FromProcess()
{
    TXdgEnvironment env;
    env.fHome = QDir::homePath();
    env.fConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    env.fDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return env;
}

bool TWritablePlaces::IsSystemFolder(const QString& dir)
{
    const QFileInfo info(dir);
    // Links are resolved first, so a link in a home folder that leads into /usr counts as a system
    // folder. The canonical path is empty for a folder that does not exist, and the cleaned
    // absolute path is judged instead.
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    if (path == QLatin1String("/"))
        return true;
    for (const QString& top : kSystemTops) {
        // The added slash keeps /opt from claiming /optical, while /opt itself and /opt/tools both
        // match.
        if (path == top || path.startsWith(top + u'/'))
            return true;
    }
    return false;
}

bool TWritablePlaces::IsOwnFolder(const QString& dir)
{
    const QFileInfo info(dir);
    // Being writable is not enough, because root can write in /usr as well.
    return info.isDir() && info.isWritable() && !IsSystemFolder(dir);
}

QString TWritablePlaces::ConfigFolder(const TXdgEnvironment& env)
{
    return BaseFolder(env.fConfigHome, env.fHome, QStringLiteral(".config")) + u'/' + kAppFolder;
}

QString TWritablePlaces::DataFolder(const TXdgEnvironment& env)
{
    return BaseFolder(env.fDataHome, env.fHome, QStringLiteral(".local/share")) + u'/' + kAppFolder;
}

QString TWritablePlaces::SettingsFile(const QString& programFile, const TXdgEnvironment& env)
{
    const QFileInfo program(programFile);
    // Only the last suffix is dropped from the program's name: tool.v2.bin gives tool.v2.ini.
    if (IsOwnFolder(program.path()))
        return program.path() + u'/' + program.completeBaseName() + kIniExt;
    return ConfigFolder(env) + u'/' + kSettingsName;
}

QString TWritablePlaces::PlotFolder(const QString& programDir, const TXdgEnvironment& env)
{
    if (IsOwnFolder(programDir))
        return QDir::cleanPath(programDir);
    return DataFolder(env) + u'/' + kPlotsFolder;
}
