// The triggers of the window's runs: set in a dialog, kept in the settings, evaluated on the run's
// thread (TRunTriggers), shown in the status bar; their records are marked in the capture.
#include "app/Main_v001.h"

#include "app/Main_v001_Status.h"
#include "app/Main_v001_TriggerTexts.h"
#include "dialogs/TTriggerDialog.h"
#include "link/TMainLink_v001.h"
#include "link/TMainLinkThread.h"
#include "settings/TQvIniFile_v002.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <limits>

using namespace TriggerTexts;

namespace {
constexpr qint64 kNsPerMs = 1000000;
} // namespace

void TForm1::CreateTriggerCommand(QMenu* menu)
{
    Menu_Tool_Trigger = NewAction("Menu_Tool_Trigger", tr(kCmd_Tool_Trigger));
    Bind(Menu_Tool_Trigger, &TForm1::Menu_Tool_TriggerExecute);
    menu->addAction(Menu_Tool_Trigger);
    fTriggerClock = new QTimer(this);
    fTriggerClock->setSingleShot(true);
    connect(fTriggerClock, &QTimer::timeout, this, [this] { TriggerClockTick(); });
}

void TForm1::Menu_Tool_TriggerExecute()
{
    TTriggerDialog dialog(fTriggers, fKeepRecords, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    fTriggers = dialog.Settings();
    fKeepRecords = dialog.KeepRecords();
    ShowTriggerState();
}

void TForm1::BeginRunTriggers()
{
    fRunTriggers.reset();
    // Settings that cannot be read (a hand-edited file) were dropped as they were read.
    std::optional<TRunTriggerPlan> plan = Trigger::Plan(fTriggers, nullptr);
    if (fTriggers.IsEmpty() || !plan)
        return;
    const qint64 maxTimeNs = plan->fMaxTimeNs;
    fRunTriggers = std::make_unique<TRunTriggers>(std::move(*plan), *fCapture, [this] { Link().RequestStop(); });
    fRunTriggers->Start(QDateTime::currentMSecsSinceEpoch() * kNsPerMs);
    fRunThread->Watch([triggers = fRunTriggers.get()](const TCaptureChange&) { triggers->Records(); });
    if (maxTimeNs > 0) {
        fTriggerDeadline.setRemainingTime(maxTimeNs / kNsPerMs);
        TriggerClockTick();
    }
    ShowTriggerState();
}

void TForm1::TriggerClockTick()
{
    // A timer runs at most 24 days at a time: a longer limit takes several.
    const qint64 left = fTriggerDeadline.remainingTime();
    if (left == 0) {
        Link().RequestStop();
        return;
    }
    fTriggerClock->start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
}

void TForm1::FinishRunTriggers()
{
    fTriggerClock->stop();
    fRunThread->Watch(nullptr);
    if (fRunTriggers)
        fRunTriggers->Finish();
    ShowTriggerState();
}

void TForm1::ForgetRunTriggers()
{
    // The record a trigger fired at belongs to the capture that was replaced.
    fRunTriggers.reset();
    ShowTriggerState();
}

void TForm1::ShowTriggerState()
{
    QString text;
    const std::optional<qint64> fired = fRunTriggers ? fRunTriggers->FiredAt() : std::nullopt;
    if (fired) {
        text = tr(kTriggerFired).arg(QLocale().toString(*fired), fRunTriggers->FiredCondition());
    } else if (!fTriggers.IsEmpty()) {
        QStringList parts;
        for (const QString& conditions : {fTriggers.fStopOn, fTriggers.fMarkOn})
            if (!conditions.isEmpty())
                parts << conditions;
        if (fTriggers.fMaxRecords > 0)
            parts << tr(kTriggerMaxRecords).arg(QLocale().toString(fTriggers.fMaxRecords));
        if (!fTriggers.fMaxTime.isEmpty())
            parts << tr(kTriggerMaxTime).arg(fTriggers.fMaxTime);
        text = tr(kTriggerArmed).arg(parts.join(QStringLiteral("; ")));
    }
    StatusBar1->TriggerLabel()->setText(text);
}

void TForm1::ReadTriggerSettings(TQvIniFile& ini)
{
    TRunTriggerSettings read;
    ini.Get(kKey_Trigger_StopOn, read.fStopOn);
    ini.Get(kKey_Trigger_After, read.fAfter);
    ini.Get(kKey_Trigger_MarkOn, read.fMarkOn);
    ini.Get(kKey_Trigger_MaxRecords, read.fMaxRecords);
    ini.Get(kKey_Trigger_MaxTime, read.fMaxTime);
    // What the dialog would not take is not taken from the file either.
    if (Trigger::Plan(read, nullptr))
        fTriggers = read;
    ShowTriggerState();
}

void TForm1::WriteTriggerSettings(TQvIniFile& ini) const
{
    if (!fTriggers.fStopOn.isEmpty())
        ini.Add(kKey_Trigger_StopOn, fTriggers.fStopOn);
    if (fTriggers.fAfter != 0)
        ini.Add(kKey_Trigger_After, fTriggers.fAfter);
    if (!fTriggers.fMarkOn.isEmpty())
        ini.Add(kKey_Trigger_MarkOn, fTriggers.fMarkOn);
    if (fTriggers.fMaxRecords != 0)
        ini.Add(kKey_Trigger_MaxRecords, fTriggers.fMaxRecords);
    if (!fTriggers.fMaxTime.isEmpty())
        ini.Add(kKey_Trigger_MaxTime, fTriggers.fMaxTime);
}
