#include "support/TRecordingUiServices.h"

TRecordingUiServices::TRecordingUiServices() : fPrevious(SetUiServices(this)) {}

TRecordingUiServices::~TRecordingUiServices()
{
    SetUiServices(fPrevious);
}

void TRecordingUiServices::ShowMessage(const QString& text)
{
    fBoxes.push_back({TRecordedBox::TKind::Message, text});
}

void TRecordingUiServices::ShowError(const QString& text)
{
    fBoxes.push_back({TRecordedBox::TKind::Error, text});
}

TYesToAll TRecordingUiServices::AskErrorYesToAll(const QString& text)
{
    fBoxes.push_back({TRecordedBox::TKind::ErrorYesToAll, text});
    if (fAnswers.empty())
        return TYesToAll::Yes;
    const TYesToAll answer = fAnswers.front();
    fAnswers.pop_front();
    return answer;
}

void TRecordingUiServices::ShowInformation(const QString& text)
{
    fBoxes.push_back({TRecordedBox::TKind::Information, text});
}

void TRecordingUiServices::ShowSystemError(const QString& text)
{
    fBoxes.push_back({TRecordedBox::TKind::SystemError, text});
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
    fTick += fTickStep;
    return now;
}

QStringList TRecordingUiServices::Texts() const
{
    QStringList texts;
    for (const TRecordedBox& box : fBoxes)
        texts << box.fText;
    return texts;
}
