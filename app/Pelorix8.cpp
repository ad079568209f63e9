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
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const QString kAdapterOption = QStringLiteral("--%1=").arg(QLatin1String(kAdapterOptionName));
// Takes one run and saves a picture of the window afterwards, for the documentation.
const QString kScreenshotOption = QStringLiteral("--screenshot=");
constexpr int kUsageError = 2;
// The desktop's launcher and metainfo carry this name, so the window is shown as theirs.
const QString kDesktopFileName = QStringLiteral("org.pelorix8.Pelorix8");

constexpr int kFailed = 1;
constexpr char kUsage[] = "Usage: Pelorix8 [--adapter=usb|sim|sim:SCENARIO] [--lang=ja|en] [--screenshot=FILE.png] "
                          "[FILE.sys|FILE.sr]\n"
                          "       Pelorix8 --help | --version\n";
constexpr char kHelp[] =
    "\nThe GPIB (IEEE 488) bus monitor's window: watches the bus through the USB adapter, shows the\n"
    "traffic live, answers when the adapter is addressed to talk, and saves, opens and shows captures.\n\n"
    "  --adapter=usb|sim|sim:SCENARIO  the USB adapter (default), the simulated one playing its demo,\n"
    "                                  or the simulated one playing a scenario file\n"
    "  --lang=ja|en                    the window's language (else the settings file's, else ja)\n"
    "  --screenshot=FILE.png           makes one run and saves a picture of the window\n"
    "  FILE.sys|FILE.sr                a capture to open at start\n\n"
    "The window needs a display; pelorix8-cli does the same work without one.\n";
constexpr char kNoDisplay[] =
    "Pelorix8: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
    "pelorix8-cli works without one\n";
constexpr char kDisplayFailed[] = "Pelorix8: the window cannot be opened: %s\n";

void PrintUsage()
{
    std::fputs(kUsage, stderr);
}

// --help and --version, answered before anything needs a display. -1 when neither is asked for.
int AnswerWithoutDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        const bool version = std::strcmp(argv[i], "--version") == 0;
        if (!help && !version)
            continue;
        if (help)
            std::printf("%s%s", kUsage, kHelp);
        else
            std::printf("Pelorix8 %s\n", PELORIX8_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kFailed;
    }
    return -1;
}

// Whether Qt may find something to show the window on: a platform asked for by name (offscreen
// included), an X display or a Wayland one.
bool DisplayInSight(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// While the application starts, Qt's messages are held back: a display that cannot be reached ends
// the program with one line of its own instead of the platform plugin's abort and its core dump.
// What else was said is handed on once the application stands.
struct THeldMessage {
    QtMsgType fType;
    const char* fFile;
    int fLine;
    const char* fFunction;
    const char* fCategory;
    QString fText;
};
std::vector<THeldMessage> gHeldMessages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        gHeldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // The platform plugin's own words say why ("could not connect to display"); Qt's closing
    // message only that no plugin would start.
    QString why = text.section(QLatin1Char('\n'), 0, 0);
    for (const THeldMessage& held : gHeldMessages) {
        if (held.fCategory && std::strncmp(held.fCategory, "qt.qpa", 6) == 0) {
            why = held.fText;
            break;
        }
    }
    std::fprintf(stderr, kDisplayFailed, qPrintable(why));
    std::fflush(stderr);
    std::_Exit(kFailed);
}

void HandOnHeldMessages()
{
    for (const THeldMessage& held : gHeldMessages) {
        const QMessageLogContext context(held.fFile, held.fLine, held.fFunction, held.fCategory);
        qt_message_output(held.fType, context, held.fText);
    }
    gHeldMessages.clear();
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
    if (const int answered = AnswerWithoutDisplay(argc, argv); answered >= 0)
        return answered;
    if (!DisplayInSight(argc, argv)) {
        std::fputs(kNoDisplay, stderr);
        return kFailed;
    }
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    HandOnHeldMessages();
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
