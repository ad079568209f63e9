#pragma once
// UI services for tests: every box is recorded instead of shown, questions are answered from a
// queue, and the clock and the Escape key are whatever the test sets.
#include "platform/TUiServices.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <vector>

struct TRecordedBox {
    enum class TKind { Message, Error, ErrorYesToAll, YesNo, Information, SystemError };
    TKind fKind;
    QString fText;
};

class TRecordingUiServices : public TUiServices {
public:
    // Installs itself as the process-wide services; the destructor puts the previous ones back.
    TRecordingUiServices();
    ~TRecordingUiServices() override;

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    TYesToAll AskErrorYesToAll(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowInformation(const QString& text) override;
    void ShowSystemError(const QString& text) override;
    void ProcessMessages() override;
    bool EscapeHeld() override;
    quint32 TickCount() override;

    std::vector<TRecordedBox> fBoxes;
    // Answers for AskErrorYesToAll, taken from the front; Yes when empty.
    std::deque<TYesToAll> fAnswers;
    // Answers for AskYesNo (true: Yes), taken from the front; Yes when empty.
    std::deque<bool> fYesNoAnswers;
    // Each ProcessMessages call counts here and runs the hook, if any (for checks from inside loops).
    int fPumpCount = 0;
    std::function<void()> fOnProcessMessages;
    // Runs as each box is recorded, as if while it is up.
    std::function<void()> fOnBox;
    // Read by a run on a worker thread while the test sets it.
    std::atomic<bool> fEscapeHeld{false};
    quint32 fTick = 0;
    // Added to fTick on every TickCount read, so loops that wait on the clock move on without sleeping.
    quint32 fTickStep = 0;

    // The texts of all boxes, in order.
    QStringList Texts() const;

private:
    void Record(TRecordedBox::TKind kind, const QString& text);

    TUiServices* fPrevious;
};
