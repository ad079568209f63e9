#pragma once
// Where the program writes its own files. Beside the executable, as it always has, when that folder
// is the user's own; otherwise in the user's XDG base folders. A folder of the installed system
// (/usr/bin and its like) never counts as the program's own, not even for root, so an installed
// program never writes into a system folder.
#include <QString>

// What the XDG places are taken from.
struct TXdgEnvironment {
    QString fHome;       // $HOME
    QString fConfigHome; // $XDG_CONFIG_HOME, empty when not set
    QString fDataHome;   // $XDG_DATA_HOME, empty when not set

    static TXdgEnvironment FromProcess();
};

class TWritablePlaces {
public:
    // The settings file's name in the XDG configuration folder.
    static inline const QString kSettingsName = QStringLiteral("Pelorix8.ini");

    // True when the program may keep its files in `dir`: the folder exists, this user may write
    // in it, and it is not a system folder.
    static bool IsOwnFolder(const QString& dir);
    // True for the folders of the installed system, after following symbolic links: /usr, /bin,
    // /sbin, /lib*, /opt, /etc, /boot, /snap, /nix, /app and everything below them, and the root
    // folder itself.
    static bool IsSystemFolder(const QString& dir);

    // The settings file of the program `programFile` (full path): beside it with the extension
    // ".ini" when its folder is its own, else $XDG_CONFIG_HOME/pelorix8/Pelorix8.ini.
    static QString SettingsFile(const QString& programFile, const TXdgEnvironment& env);
    // Where converted plots go unless the user chose a folder: the program's folder `programDir`
    // when it is its own, else $XDG_DATA_HOME/pelorix8/plots. Without a trailing separator.
    static QString PlotFolder(const QString& programDir, const TXdgEnvironment& env);

    // $XDG_CONFIG_HOME/pelorix8 and $XDG_DATA_HOME/pelorix8, with the XDG defaults ~/.config and
    // ~/.local/share when the variable is empty or not an absolute path.
    static QString ConfigFolder(const TXdgEnvironment& env);
    static QString DataFolder(const TXdgEnvironment& env);
};
