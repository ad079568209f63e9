#include "platform/qt/TUiLanguage.h"

#include "settings/TQvIniFile_v002.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

namespace {

// The translations built from packaging/translations/ and compiled into the program.
const QString kOwnTranslations = QStringLiteral(":/i18n/pelorix8_%1.qm");
const QString kQtTranslations = QStringLiteral("qtbase");

QTranslator& OwnTranslator()
{
    static QTranslator translator;
    return translator;
}

QTranslator& QtTranslator()
{
    static QTranslator translator;
    return translator;
}

} // namespace

bool TUiLanguage::IsKnown(const QString& code)
{
    return code == kJapanese || code == kEnglish;
}

QString TUiLanguage::FromSettings(const QString& iniPath, const QString& header, const QString& key)
{
    if (!QFileInfo::exists(iniPath))
        return {};
    // The window reports a settings file it cannot read once it is up; here it just means Japanese.
    try {
        TQvIniFile ini;
        ini.SetErrDlgON(false);
        QString code;
        if (ini.Load(iniPath, header) != 1 || !ini.Get(key, code))
            return {};
        return code;
    } catch (const std::exception&) {
        return {};
    }
}

bool TUiLanguage::Install(const QString& code)
{
    QCoreApplication::removeTranslator(&OwnTranslator());
    QCoreApplication::removeTranslator(&QtTranslator());
    if (QtTranslator().load(QLocale(code), kQtTranslations, QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&QtTranslator());
    // The program's texts are written in Japanese.
    if (code == kJapanese)
        return true;
    if (!OwnTranslator().load(kOwnTranslations.arg(code)))
        return false;
    QCoreApplication::installTranslator(&OwnTranslator());
    return true;
}
