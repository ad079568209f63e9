// The window's side of the run journal: every run journalled in the data place, a journal that
// stops told once in the live log, the journal settings, and the offer to open an interrupted run.
#include "app/Main_v001.h"

#include "app/Main_v001_JournalTexts.h"
#include "app/Main_v001_Status.h"
#include "journal/TJournalFolder.h"
#include "journal/TRunJournal.h"
#include "platform/TUiServices.h"
#include "platform/TWritablePlaces.h"
#include "settings/TQvIniFile_v002.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QShowEvent>
#include <QTimer>
#include <utility>

using namespace JournalTexts;

namespace {

QString JournalFolderOfProcess()
{
    return JournalFolder::Folder(TXdgEnvironment::FromProcess());
}

} // namespace

void TForm1::BeginRunJournal()
{
    fRunJournal.reset();
    StatusBar1->SetJournal(QString(), 0);
    if (!fJournal.fOn)
        return;
    // The run empties the store only after its first exchange: the journal starts with the first
    // records of the new capture, so the records shown before the run never reach it.
    fJournalGenerationBefore = fCapture->State().fGeneration;
    fJournalDue = true;
    JournalFolder::ApplyBudget(JournalFolderOfProcess(), fJournal.fBudget);
}

void TForm1::JournalRecords(const TCaptureChange& change)
{
    if (fJournalDue && change.fRecords > 0 && change.fGeneration != fJournalGenerationBefore) {
        fJournalDue = false;
        fRunJournal = TRunJournal::StartRun(*fCapture, JournalFolderOfProcess(), QDateTime::currentDateTimeUtc(), KeepSegments());
        KeepJournalStarted();
        fJournalShown.invalidate();
    }
    TellJournalFailure();
    ShowJournal(false);
}

void TForm1::ShowJournal(bool now)
{
    if (!fRunJournal)
        return;
    // Its size a few times a second, as the status bar's other figures.
    if (!now && fJournalShown.isValid() && fJournalShown.elapsed() < TMainStatusBar::kUpdateMs)
        return;
    fJournalShown.start();
    StatusBar1->SetJournal(fRunJournal->Path(), QFileInfo(fRunJournal->Path()).size());
}

void TForm1::TellJournalFailure()
{
    if (!fRunJournal)
        return;
    // A line of the run's log, not a box: a box would hold the window while the run goes on.
    if (const std::optional<TFault> fault = fRunJournal->Failure())
        LogAppend(tr(kLogJournalStopped).arg(FaultLine(*fault)));
}

void TForm1::FinishRunJournal()
{
    fJournalDue = false;
    if (!fRunJournal)
        return;
    fRunJournal->Finish();
    TellJournalFailure();
    ShowJournal(true);
    FlushLog();
    fRunJournal.reset();
}

void TForm1::ReadJournalSettings(TQvIniFile& ini)
{
    bool on = fJournal.fOn;
    if (ini.Get(kKey_Journal_ON, on))
        fJournal.fOn = on;
    // Nothing of a budget below one byte or one run could be kept: such a value keeps the default.
    qint64 bytes = 0;
    if (ini.Get(kKey_Journal_MaxBytes, bytes) && bytes > 0)
        fJournal.fBudget.fMaxBytes = bytes;
    qint32 runs = 0;
    if (ini.Get(kKey_Journal_MaxRuns, runs) && runs > 0)
        fJournal.fBudget.fMaxRuns = runs;
}

void TForm1::WriteJournalSettings(TQvIniFile& ini) const
{
    // Only what differs from the defaults, as the sigrok channels: a settings file of someone who
    // never changed them stays exactly as it always was.
    const TJournalSettings defaults;
    if (fJournal.fOn != defaults.fOn)
        ini.Add(kKey_Journal_ON, fJournal.fOn);
    if (fJournal.fBudget.fMaxBytes != defaults.fBudget.fMaxBytes)
        ini.Add(kKey_Journal_MaxBytes, fJournal.fBudget.fMaxBytes);
    if (fJournal.fBudget.fMaxRuns != defaults.fBudget.fMaxRuns)
        ini.Add(kKey_Journal_MaxRuns, static_cast<qint32>(fJournal.fBudget.fMaxRuns));
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!std::exchange(fJournalOfferDue, false))
        return;
    // Once the window is on screen, so the question stands over it.
    QTimer::singleShot(0, this, [this] { Guarded([this] { OfferInterruptedJournal(); }); });
}

void TForm1::OfferInterruptedJournal()
{
    const std::vector<TJournalEntry> waiting = JournalFolder::InterruptedNotOffered(JournalFolderOfProcess());
    if (waiting.empty() || !Menu_Open_System->isEnabled())
        return;
    // Oldest first: the newest is the last run that broke off.
    const TJournalEntry& newest = waiting.back();
    const QString start = newest.fStart.isValid() ? newest.fStart.toLocalTime().toString(kJournalStartFormat)
                                                  : NameOf(newest.fPath);
    // A run with a keep limit is in segments: its last holds the records up to the break.
    const QString file = newest.fSegments.isEmpty() ? newest.fPath : newest.fSegments.back();
    QString text = tr(kMsgJournalInterrupted)
                       .arg(start, QLocale().toString(newest.fRecords), QDir::toNativeSeparators(file));
    if (newest.fSegments.size() > 1)
        text += u'\n' + tr(kMsgJournalSegments).arg(newest.fSegments.size());
    if (waiting.size() > 1)
        text += u'\n' + tr(kMsgJournalOthers).arg(waiting.size() - 1);
    const bool open = UiServices().AskYesNo(text);
    // Asked once, whatever the answer; one that cannot be marked is asked again at the next start.
    for (const TJournalEntry& entry : waiting)
        JournalFolder::MarkOffered(entry.fPath);
    if (open)
        DropFiles({file});
}
