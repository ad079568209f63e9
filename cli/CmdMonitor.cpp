// pelorix8-cli monitor: a monitor run exactly as the Run command makes it, with the live log on
// standard output. Escape typed on the terminal, or Ctrl-C, plays the part of holding Escape.
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMacroFile.h"
#include "link/TMainLink_v001.h"
#include "capture/TQvGpibMon_v001.h"
#include "cli/CliAdapter.h"
#include "cli/CliCapture.h"
#include "cli/CliCommands.h"
#include "cli/TTerminalEscape.h"
#include "simulator/TAdapterChoice.h"

#include <QStringList>
#include <atomic>
#include <optional>
#include <csignal>
#include <cstdio>

namespace {

const QString kMacro = QStringLiteral("--macro");
const QString kSave = QStringLiteral("--save");

const char kMonitorHelp[] =
    "Runs the GPIB monitor as the Run command does: reads the adapter's settings, switches its\n"
    "monitor on and prints every captured burst as a line of the live log on standard output.\n"
    "Whenever the adapter is addressed to talk, the next line of the macro goes onto the bus.\n"
    "Escape typed on the terminal, or Ctrl-C, stops the run as holding Escape does in the window\n"
    "(the adapter's remaining data are drawn off and its monitor is switched off); a second\n"
    "Ctrl-C ends the program at once. Messages go to standard error.\n\n"
    "  --adapter=usb|sim|sim:SCENARIO  the USB adapter (default) or the simulated one\n"
    "  --macro FILE.mac                transmit macro file (first line \"*...\", then one line each)\n"
    "  --save OUT.sys                  writes the capture as system data when the run ends\n"
    "                                  (not when the adapter could not be opened)\n"
    "  --my-address N                  the bus address (0-255) the monitor treats as its own, in\n"
    "                                  place of the one in the adapter's settings; 31-255 mark none.\n"
    "                                  The adapter's settings are not changed.\n\n"
    "Exit status: 0 when the run ended with its closing sequence, 1 when it failed, 2 on a usage\n"
    "error.\n";

std::atomic<TMainLink*> gRunningLink{nullptr};
std::atomic<int> gInterrupts{0};

extern "C" void OnInterrupt(int signal)
{
    // Only lock-free atomics, the terminal's settings and the signal's own disposition are touched
    // here, which a signal handler may do.
    if (gInterrupts.fetch_add(1) == 0) {
        if (TMainLink* link = gRunningLink.load())
            link->RequestStop();
        return;
    }
    TTerminalEscape::RestoreTerminal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The live log on standard output; the macro read from a file.
class TConsoleLinkHost : public TMainLinkHost {
public:
    void LogAppend(const QString& line) override
    {
        // The run's break line holds a lone CR; on a terminal or in a file it is an empty line.
        QString shown = line;
        shown.remove(QLatin1Char('\r'));
        const QByteArray bytes = shown.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    void LogClear() override {}
    void LogSetEnabled(bool) override {}
    int MacroLineCount() override { return static_cast<int>(fMacro.size()); }
    QString MacroLine(int index) override { return fMacro.at(index); }
    void MacroSetEnabled(bool) override {}
    void SetBusyCursor(bool) override {}
    void SetRunningCommands(bool running) override
    {
        if (running)
            fStarted = true;
    }

    QStringList fMacro;
    bool fStarted = false;
};

// Reads a macro file; false (with the message on standard error) when it is not one.
bool LoadMacro(const QString& path, QStringList& lines)
{
    const TOutcome<TMacroLoad> loaded = MacroFile::Load(path, [] {}, [&lines](const QString& line) { lines << line; });
    if (loaded.Is(TMacroLoad::NotAMacro)) {
        std::fprintf(stderr, "pelorix8-cli: %s: %s\n", qPrintable(path), qPrintable(loaded.fMessage));
        return false;
    }
    return true;
}

class TInterruptGuard {
public:
    explicit TInterruptGuard(TMainLink& link)
    {
        gRunningLink.store(&link);
        gInterrupts.store(0);
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &fPrevious);
    }
    ~TInterruptGuard()
    {
        sigaction(SIGINT, &fPrevious, nullptr);
        gRunningLink.store(nullptr);
    }
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

private:
    struct sigaction fPrevious = {};
};

int Monitor(const TAdapterArgs& parsed)
{
    std::optional<quint8> myAddress;
    if (parsed.fOptions.contains(kMyAddress)) {
        myAddress = ParseMyAddress(parsed.fOptions.value(kMyAddress));
        if (!myAddress)
            return AdapterUsageError(kMonitorUsage, QString::fromLatin1(kMyAddressRule));
    }
    TConsoleLinkHost host;
    if (parsed.fOptions.contains(kMacro) && !LoadMacro(parsed.fOptions.value(kMacro), host.fMacro))
        return kCliFailed;

    TCliBackend backend;
    if (!backend.Install(parsed.fAdapter))
        return kCliFailed;
    TQvMpusbapiDll usb;
    TQvGpibMon mon;
    TMainLink link(usb, mon, host);
    link.SetMyAdsOverride(myAddress);
    bool complete = false;
    {
        TInterruptGuard guard(link);
        TTerminalEscape escape;
        complete = link.GpibMonRun();
    }
    if (!complete) {
        const QString reason = AdapterLastError(backend.Backend());
        if (!reason.isEmpty())
            std::fprintf(stderr, "pelorix8-cli: %s\n", qPrintable(reason));
    }
    if (host.fStarted && parsed.fOptions.contains(kSave))
        mon.SaveSys(parsed.fOptions.value(kSave));
    return complete ? kCliOk : kCliFailed;
}

} // namespace

const char* const kMonitorUsage =
    "monitor [--adapter=usb|sim|sim:SCENARIO] [--macro FILE.mac] [--save OUT.sys] [--my-address N]";

int RunMonitor(const QStringList& args)
{
    TAdapterArgs parsed;
    if (!ParseAdapterArgs(args, {kMacro, kSave, kMyAddress}, false, kMonitorUsage, parsed))
        return kCliUsageError;
    if (parsed.fHelp) {
        std::printf("usage: pelorix8-cli %s\n\n%s", kMonitorUsage, kMonitorHelp);
        return kCliOk;
    }
    return RunCatchingFileErrors([&] { return Monitor(parsed); });
}
