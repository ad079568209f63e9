#pragma once
// Escape typed on the terminal stops a monitor run, as holding Escape does in the window. While an
// object lives and standard input is a terminal with this program in the foreground, the terminal
// hands over every key at once and echoes none; Ctrl-C still interrupts. Everything else the UI
// services do is left to the services installed before, which come back when the object goes.
#include "platform/TUiServices.h"

class TTerminalEscape final : public TUiServices {
public:
    TTerminalEscape();
    ~TTerminalEscape() override;
    TTerminalEscape(const TTerminalEscape&) = delete;
    TTerminalEscape& operator=(const TTerminalEscape&) = delete;

    // Puts the terminal back as it was found, if it was changed; safe inside a signal handler, for
    // a signal that ends the program.
    static void RestoreTerminal();

    void ShowMessage(const QString& text) override { fPrevious->ShowMessage(text); }
    void ShowError(const QString& text) override { fPrevious->ShowError(text); }
    TYesToAll AskErrorYesToAll(const QString& text) override { return fPrevious->AskErrorYesToAll(text); }
    bool AskYesNo(const QString& text) override { return fPrevious->AskYesNo(text); }
    void ShowInformation(const QString& text) override { fPrevious->ShowInformation(text); }
    void ShowSystemError(const QString& text) override { fPrevious->ShowSystemError(text); }
    void ProcessMessages() override { fPrevious->ProcessMessages(); }
    // True from the first Escape key typed on the terminal on: a terminal reports no releases.
    bool EscapeHeld() override;
    // Whether Escape typed on the terminal is watched for.
    bool Watching() const { return fWatching; }
    quint32 TickCount() override { return fPrevious->TickCount(); }

private:
    TUiServices* fPrevious;
    // Standard input is the terminal, set up for reading keys.
    bool fWatching = false;
    bool fPressed = false;
};
