#include "platform/TUiServices.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

class TConsoleUiServices final : public TUiServices {
public:
    TConsoleUiServices() { fClock.start(); }
    void ShowMessage(const QString& text) override { PrintToConsole(text); }
    void ShowError(const QString& text) override { PrintToConsole(text); }
    TYesToAll AskErrorYesToAll(const QString& text) override
    {
        PrintToConsole(text);
        return TYesToAll::Yes;
    }
    bool AskYesNo(const QString& text) override
    {
        PrintToConsole(text);
        return true;
    }
    void ShowInformation(const QString& text) override { PrintToConsole(text); }
    void ShowSystemError(const QString& text) override { PrintToConsole(text); }
    void ProcessMessages() override {}
    bool EscapeHeld() override { return false; }
    quint32 TickCount() override { return static_cast<quint32>(fClock.elapsed()); }

private:
    QElapsedTimer fClock;
};

TConsoleUiServices& ConsoleServices()
{
    // Built on the first call, which also starts the clock that TickCount reads.
    static TConsoleUiServices services;
    return services;
}

TUiServices* gServices = nullptr;

} // namespace

void PrintToConsole(const QString& text)
{
    // Message texts use CR for their line breaks; a terminal wants LF.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
    std::fflush(stderr);
}

TUiServices& UiServices()
{
    return gServices ? *gServices : ConsoleServices();
}

TUiServices* SetUiServices(TUiServices* services)
{
    // Never null: the console object stands in when nothing was installed, so the result can be
    // handed back later to restore it.
    TUiServices* previous = gServices ? gServices : &ConsoleServices();
    gServices = services;
    return previous;
}
