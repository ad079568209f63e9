#pragma once
// Everything the program asks of the desktop besides drawing its windows goes through here, so the
// widget-free code can show a message or pump events without knowing about Qt Widgets, and tests can
// answer every box without blocking.
#include <QString>
#include <QtGlobal>

enum class TYesToAll { Yes, YesToAll };

class TUiServices {
public:
    virtual ~TUiServices() = default;

    // A plain box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // An error box with an OK button.
    virtual void ShowError(const QString& text) = 0;
    // An error box with the buttons Yes and Yes to All; returns the one picked.
    virtual TYesToAll AskErrorYesToAll(const QString& text) = 0;
    // A question box with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // An information box with an OK button.
    virtual void ShowInformation(const QString& text) = 0;
    // The application's standard error box, for failures of the file system and the like.
    virtual void ShowSystemError(const QString& text) = 0;

    // Handles all pending window messages and returns.
    virtual void ProcessMessages() = 0;
    // Whether the Escape key is held down right now.
    virtual bool EscapeHeld() = 0;
    // Milliseconds of a monotonic clock, truncated to 32 bits (it wraps).
    virtual quint32 TickCount() = 0;
};

// A message on standard error as the console services show it (CR line breaks become LF).
void PrintToConsole(const QString& text);

// The process-wide services. Until a front end installs its own, a console implementation writes
// messages to standard error and answers every question with Yes.
TUiServices& UiServices();
// Installs `services` (not owned; nullptr restores the console one) and returns the previous one.
TUiServices* SetUiServices(TUiServices* services);
