// Pelorix8: the program entry. Chooses the adapter, shows the main window, opens the capture named
// on the command line (as a dropped file) and runs the event loop until the window closes.
#include "app/Main_v001.h"
#include "platform/TMpusbApi.h"
#include "platform/qt/TQtUiServices.h"
#include "simulator/TAdapterChoice.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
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
    std::fprintf(stderr, "Usage: Pelorix8 [--adapter=usb|sim|sim:SCENARIO] [--screenshot=FILE.png] [FILE.sys|FILE.sr]\n");
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(kDesktopFileName);

    // Qt's own dialogs and buttons speak the user's language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QString adapterOption;
    QString screenshotPath;
    QString openPath;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    for (const QString& arg : std::as_const(args)) {
        if (arg.startsWith(kAdapterOption)) {
            adapterOption = arg;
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
        TForm1 form;
        form.show();
        if (!openPath.isEmpty())
            QTimer::singleShot(0, &form, [&form, &openPath] { form.OpenCommandLineFile(openPath); });
        if (!screenshotPath.isEmpty()) {
            QTimer::singleShot(0, &form, [&form, &screenshotPath] {
                form.Menu_File_Run->trigger();
                if (!form.grab().save(screenshotPath))
                    std::fprintf(stderr, "Pelorix8: cannot write '%s'\n", qPrintable(screenshotPath));
                form.close();
            });
        }
        result = QApplication::exec();
    }
    SetMpusbBackend(nullptr);
    return result;
}
