#pragma once
// The link's messages (a failed exchange with the adapter, a GPIB error, a run that broke off) in
// pelorix8-cli's one form on standard error: "pelorix8-cli: ADAPTER: message: reason", the message
// on one line, in English, and after it the adapter's own reason for the failure, where it gave
// one. Installed as the UI services for the object's life; the clock, the message pump and the
// Escape key stay with the services installed before.
#include "platform/TMpusbApi.h"
#include "platform/TUiServices.h"

class TCliLinkMessages final : public TUiServices {
public:
    // `adapter`: the adapter as the user named it ("usb", "sim:demo.txt"); `backend` keeps the reasons.
    TCliLinkMessages(const QString& adapter, const TMpusbBackend* backend);
    ~TCliLinkMessages() override;
    TCliLinkMessages(const TCliLinkMessages&) = delete;
    TCliLinkMessages& operator=(const TCliLinkMessages&) = delete;

    void ShowMessage(const QString& text) override { Report(text); }
    void ShowError(const QString& text) override { Report(text); }
    TYesToAll AskErrorYesToAll(const QString& text) override
    {
        Report(text);
        return TYesToAll::Yes;
    }
    bool AskYesNo(const QString& text) override
    {
        Report(text);
        return true;
    }
    void ShowInformation(const QString& text) override { Report(text); }
    void ShowSystemError(const QString& text) override { Report(text); }
    void ProcessMessages() override { fPrevious->ProcessMessages(); }
    bool EscapeHeld() override { return fPrevious->EscapeHeld(); }
    quint32 TickCount() override { return fPrevious->TickCount(); }

private:
    void Report(const QString& text);

    QString fAdapter;
    const TMpusbBackend* fBackend;
    TUiServices* fPrevious;
};
