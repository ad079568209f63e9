/*
 * Stands in for the process-wide UI services while it lives, so tests run with no user. Each box
 * is stored, then a hook runs, and only then does a question take its answer from a queue. The
 * clock moves on by a step at each read.
 */
#include "support/TRecordingUiServices.h"

TRecordingUiServices::TRecordingUiServices() : fPrevious(SetUiServices(this)) {}

TRecordingUiServices::~TRecordingUiServices()
{
    // Nested instances must go in reverse order, as each puts back what it found.
    SetUiServices(fPrevious);
}

void TRecordingUiServices::ShowMessage(const QString& text)
{
    Record(TRecordedBox::TKind::Message, text);
}

void TRecordingUiServices::ShowError(const QString& text)
{
    Record(TRecordedBox::TKind::Error, text);
}

TYesToAll TRecordingUiServices::AskErrorYesToAll(const QString& text)
{
    // fOnBox runs in here, so it can still queue the answer to this very question.
    Record(TRecordedBox::TKind::ErrorYesToAll, text);
    if (fAnswers.empty())
        return TYesToAll::Yes;
    const TYesToAll answer = fAnswers.front();
    fAnswers.pop_front();
    return answer;
}

bool TRecordingUiServices::AskYesNo(const QString& text)
{
    Record(TRecordedBox::TKind::YesNo, text);
    if (fYesNoAnswers.empty())
        return true;
    const bool answer = fYesNoAnswers.front();
    fYesNoAnswers.pop_front();
    return answer;
}

void TRecordingUiServices::ShowInformation(const QString& text)
{
    Record(TRecordedBox::TKind::Information, text);
}

void TRecordingUiServices::ShowSystemError(const QString& text)
{
    Record(TRecordedBox::TKind::SystemError, text);
}

void TRecordingUiServices::ProcessMessages()
{
    ++fPumpCount;
    if (fOnProcessMessages)
        fOnProcessMessages();
}

bool TRecordingUiServices::EscapeHeld()
{
    return fEscapeHeld;
}

quint32 TRecordingUiServices::TickCount()
{
    const quint32 now = fTick;
    // From 100 with a step of 50, reads give 100, 150, 200.
    fTick += fTickStep;
    return now;
}

void TRecordingUiServices::Record(TRecordedBox::TKind kind, const QString& text)
{
    fBoxes.push_back({kind, text});
    if (fOnBox)
        fOnBox();
}

QStringList TRecordingUiServices::Texts() const
{
    QStringList texts;
    for (const TRecordedBox& box : fBoxes)
        texts << box.fText;
    return texts;
}
