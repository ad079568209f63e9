#pragma once
// The language of the window: Japanese, as the program has always spoken, or English when asked
// for on the command line (--lang=en) or in the settings file (key fLang). Only what the window
// shows changes; settings, captures and exports are the same in either language.
#include <QString>

class TUiLanguage {
public:
    static inline const QString kJapanese = QStringLiteral("ja");
    static inline const QString kEnglish = QStringLiteral("en");
    static inline const QString kOption = QStringLiteral("--lang=");

    static bool IsKnown(const QString& code);
    // The language kept in the settings file `iniPath` (section `header`, key `key`); empty when
    // the file or the key is missing or unreadable. Shows nothing.
    static QString FromSettings(const QString& iniPath, const QString& header, const QString& key);
    // Makes `code` the language of the program's texts and of Qt's own buttons and dialogs, in
    // place of the one installed before. False when the program's translation cannot be loaded.
    static bool Install(const QString& code);
};
