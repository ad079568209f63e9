// Pelorix8: the program entry. Chooses the adapter, shows the main window, opens the capture named
// on the command line (as a dropped file) and runs the event loop until the window closes.
#include "app/Main_v001.h"
#include "app/Main_v001_Texts.h"
#include "platform/TMpusbApi.h"
#include "platform/TWritablePlaces.h"
#include "platform/qt/TQtUiServices.h"
#include "platform/qt/TUiLanguage.h"
#include "simulator/TAdapterChoice.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {
const QString kAdapterOption = QStringLiteral("--%1=").arg(QLatin1String(kAdapterOptionName));
// Takes one run and saves a picture of the window afterwards, for the documentation.
const QString kScreenshotOption = QStringLiteral("--screenshot=");
constexpr int kUsageError = 2;
// The desktop's launcher and metainfo carry this name, so the window is shown as theirs.
const QString kDesktopFileName = QStringLiteral("org.pelorix8.Pelorix8");

void PrintUsage()
{
    std::fprintf(stderr, "Usage: Pelorix8 [--adapter=usb|sim|sim:SCENARIO] [--lang=ja|en] [--screenshot=FILE.png] "
                         "[FILE.sys|FILE.sr]\n");
}

// Installs the window's language: the one asked for on the command line, else the one in the
// settings file, else Japanese. False when the command line asks for a language there is none of.
bool ChooseLanguage(const QString& option, const QString& iniPath)
{
    QString code = option;
    if (!code.isEmpty() && !TUiLanguage::IsKnown(code)) {
        std::fprintf(stderr, "Pelorix8: no language '%s'; use --lang=ja or --lang=en\n", qPrintable(code));
        return false;
    }
    if (code.isEmpty()) {
        code = TUiLanguage::FromSettings(iniPath, MainTexts::kIniHeader, MainTexts::kKey_Lang);
        if (!code.isEmpty() && !TUiLanguage::IsKnown(code)) {
            std::fprintf(stderr, "Pelorix8: %s asks for the language '%s', which there is none of: Japanese it is\n",
                         qPrintable(iniPath), qPrintable(code));
            code.clear();
        }
    }
    if (code.isEmpty())
        code = TUiLanguage::kJapanese;
    if (!TUiLanguage::Install(code))
        std::fprintf(stderr, "Pelorix8: the '%s' translation cannot be loaded: Japanese it is\n", qPrintable(code));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(kDesktopFileName);

    QString adapterOption;
    QString languageOption;
    QString screenshotPath;
    QString openPath;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    for (const QString& arg : std::as_const(args)) {
        if (arg.startsWith(kAdapterOption)) {
            adapterOption = arg;
        } else if (arg.startsWith(TUiLanguage::kOption)) {
            languageOption = arg.mid(TUiLanguage::kOption.size());
            if (languageOption.isEmpty()) {
                std::fprintf(stderr, "Pelorix8: --lang needs a language: --lang=ja or --lang=en\n");
                PrintUsage();
                return kUsageError;
            }
        } else if (arg.startsWith(kScreenshotOption)) {
            screenshotPath = arg.mid(kScreenshotOption.size());
        } else if (!arg.startsWith(QLatin1String("--")) && openPath.isEmpty()) {
            openPath = arg;
        } else {
            std::fprintf(stderr, "Pelorix8: unknown option '%s'\n", qPrintable(arg));
            PrintUsage();
            return kUsageError;
        }
    }
    const QString iniPath =
        TWritablePlaces::SettingsFile(QCoreApplication::applicationFilePath(), TXdgEnvironment::FromProcess());
    if (!ChooseLanguage(languageOption, iniPath)) {
        PrintUsage();
        return kUsageError;
    }
    TAdapterChoice adapter = ChooseAdapter(adapterOption);
    if (!adapter.fBackend) {
        std::fprintf(stderr, "Pelorix8: %s\n", qPrintable(adapter.fError));
        PrintUsage();
        return kUsageError;
    }
    SetMpusbBackend(adapter.fBackend.get());

    int result = 0;
    {
        TQtUiServices services;
        TForm1 form(iniPath);
        form.show();
        if (!openPath.isEmpty())
            QTimer::singleShot(0, &form, [&form, &openPath] { form.OpenCommandLineFile(openPath); });
        if (!screenshotPath.isEmpty()) {
            QObject::connect(&form, &TForm1::RunFinished, &form, [&form, &screenshotPath] {
                if (!form.grab().save(screenshotPath))
                    std::fprintf(stderr, "Pelorix8: cannot write '%s'\n", qPrintable(screenshotPath));
                form.close();
            });
            QTimer::singleShot(0, &form, [&form] { form.Menu_File_Run->trigger(); });
        }
        result = QApplication::exec();
    }
    SetMpusbBackend(nullptr);
    return result;
}
