// 表示's switches of the log: each line's record number and time before it, and the lines in the
// colours of what they are. The numbers and times are part of the lines (lines/), so copying,
// saving and finding see what is shown; the colours are drawing only (TLogArea).
#include "app/Main_v001.h"

#include "app/Main_v001_LogColumnsTexts.h"
#include "controls/TLogArea.h"
#include "controls/TLogBox.h"
#include "lines/TCaptureLines.h"
#include "lines/TLiveLogLines.h"
#include "lines/TLogAsciiLines.h"
#include "lines/TLogDetailLines.h"
#include "lines/TLogNormalLines.h"
#include "lines/TLogSimpleLines.h"
#include "settings/TQvIniFile_v002.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <utility>

using namespace LogColumnsTexts;

namespace {
// The log shows exactly its text of old until the user asks for more; colours are on.
constexpr TLogPrefixSwitches kDefaultPrefix;
constexpr bool kDefaultColour = true;
} // namespace

void TForm1::CreateLogColumnCommands(QMenu* disp)
{
    const auto add = [this, disp](const char* name, const char* caption, bool checked) {
        auto* action = new QAction(tr(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(checked);
        disp->addAction(action);
        return action;
    };
    disp->addSeparator();
    Menu_Disp_RecordNo = add("Menu_Disp_RecordNo", kCmd_Disp_RecordNo, kDefaultPrefix.fRecord);
    Menu_Disp_Time = add("Menu_Disp_Time", kCmd_Disp_Time, kDefaultPrefix.fTime);
    Menu_Disp_Colour = add("Menu_Disp_Colour", kCmd_Disp_Colour, kDefaultColour);
    Memo1->View()->SetColoured(kDefaultColour);
    // They stay in reach during a run: the live log takes them too.
    for (QAction* action : {Menu_Disp_RecordNo, Menu_Disp_Time})
        connect(action, &QAction::toggled, this, [this] { Guarded([this] { DressLogLines(); }); });
    connect(Menu_Disp_Colour, &QAction::toggled, Memo1->View(), &TLogArea::SetColoured);
}

TLogPrefixSwitches TForm1::LogPrefixSwitches() const
{
    return {Menu_Disp_RecordNo->isChecked(), Menu_Disp_Time->isChecked()};
}

std::shared_ptr<const TLogLines> TForm1::MakeLogView(const QAction* command) const
{
    const TLogPrefixSwitches prefix = LogPrefixSwitches();
    if (command == Menu_Disp_SimpleLog)
        return std::make_shared<TCaptureLines<TLogSimpleLines>>(*fCapture, prefix);
    if (command == Menu_Disp_NormLog)
        return std::make_shared<TCaptureLines<TLogNormalLines>>(*fCapture, prefix);
    if (command == Menu_Disp_DetailLog)
        return std::make_shared<TCaptureLines<TLogDetailLines>>(*fCapture, prefix);
    if (command == Menu_Disp_ASC)
        return std::make_shared<TCaptureLines<TLogAsciiLines>>(*fCapture);
    return nullptr;
}

void TForm1::DressLogLines()
{
    // The user's own text and the bus table are none of the log's.
    if (Memo1->IsEditing() || IsBusAnalysisShown())
        return;
    if (fLiveLog) {
        fLiveLog->SetPrefix(LogPrefixSwitches());
        Memo1->View()->ReplaceLines(fLiveLog);
        return;
    }
    if (std::shared_ptr<const TLogLines> lines = MakeLogView(fViewGroup->checkedAction()))
        Memo1->View()->ReplaceLines(std::move(lines));
}

void TForm1::ReadLogColumnSettings(TQvIniFile& ini)
{
    for (auto [key, action] : {std::pair{kKey_Log_RecordNo, Menu_Disp_RecordNo}, std::pair{kKey_Log_Time, Menu_Disp_Time},
                               std::pair{kKey_Log_Colour, Menu_Disp_Colour}}) {
        bool on = action->isChecked();
        if (ini.Get(key, on))
            action->setChecked(on);
    }
}

void TForm1::WriteLogColumnSettings(TQvIniFile& ini) const
{
    // Only what differs from the defaults: a settings file of someone who never changed them stays
    // exactly as it always was.
    if (Menu_Disp_RecordNo->isChecked() != kDefaultPrefix.fRecord)
        ini.Add(kKey_Log_RecordNo, Menu_Disp_RecordNo->isChecked());
    if (Menu_Disp_Time->isChecked() != kDefaultPrefix.fTime)
        ini.Add(kKey_Log_Time, Menu_Disp_Time->isChecked());
    if (Menu_Disp_Colour->isChecked() != kDefaultColour)
        ini.Add(kKey_Log_Colour, Menu_Disp_Colour->isChecked());
}
