// The window's side of the link: the Run and Stop commands and what a run asks of the window.
#include "app/Main_v001.h"

#include "app/Main_v001_Status.h"
#include "app/Main_v001_Texts.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TLogBox.h"
#include "link/TMainLink_v001.h"
#include "link/TMainLinkThread.h"
#include "link/TQvMpusbapiDll_v001.h"
#include "platform/TMpusbApi.h"
#include "platform/TUsbBackend.h"
#include "simulator/TAdapterChoice.h"
#include "lines/TLiveLogLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>

using namespace MainTexts;

void TForm1::Menu_File_RunExecute()
{
    // Every command but Stop is out of reach from the first moment: the worker reads the adapter's
    // settings before its own running state reaches the window, and meanwhile a command such as
    // Option or Open would put a second thread into the driver or rewrite the capture under it. A
    // run that ends before its loop (no adapter, say) gives the commands back as they were.
    std::vector<bool> before;
    for (QAction* action : fCommands)
        before.push_back(action->isEnabled());
    fRunReachedLoop = false;
    ApplyRunningCommands(true);
    StatusBar1->RunCommanded();
    BeginRunJournal();
    BeginKeep();
    BeginRunTriggers();
    fRunThread->Start([this, before](std::exception_ptr failure) {
        FlushLog();
        FinishRunJournal();
        FinishKeep();
        FinishRunTriggers();
        if (fRunReachedLoop) {
            StatusBar1->RunEnded();
        } else {
            for (size_t i = 0; i < fCommands.size(); ++i)
                fCommands[i]->setEnabled(before[i]);
        }
        // A close asked for during the run goes ahead however the run ended, an exception included.
        if (fCloseAfterRun) {
            fCloseAfterRun = false;
            // Not from inside the handling of the run's end: the event loop closes the window after.
            QTimer::singleShot(0, this, &QWidget::close);
        }
        emit RunFinished();
        // What would have left the Run command, as if it had.
        if (failure)
            Guarded([&failure] { std::rethrow_exception(failure); });
    });
}

TMainLink& TForm1::Link()
{
    return fRunThread->Link();
}

bool TForm1::RunInProgress() const
{
    return fRunThread->IsRunning();
}

bool TForm1::StopCommandPending() const
{
    return fRunThread->StopCommandPending();
}

QString TForm1::AdapterOpenProblem()
{
    const auto* usb = dynamic_cast<const TLibusbBackend*>(MpusbBackend());
    if (!usb) // the simulated adapter: its own reason
        return AdapterLastError(MpusbBackend());
    switch (usb->LastProblem()) {
    case TUsbProblem::None:
        return {};
    case TUsbProblem::NotAttached:
        return tr(kUsbNotAttached).arg(QLatin1String(kAdapterVidPid));
    case TUsbProblem::Access:
        return tr(kUsbAccess).arg(UdevRuleCommand());
    case TUsbProblem::Busy:
        return tr(kUsbBusy);
    case TUsbProblem::Unplugged:
        return tr(kUsbUnplugged);
    case TUsbProblem::Other:
        break;
    }
    return tr(kUsbOther).arg(usb->LastError());
}

QString TForm1::UdevRuleCommand()
{
    // Installed under /usr, udev reads the rule already (the package reloads udev); installed
    // elsewhere or run from the build folder, the rule is copied where udev looks first.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString name = QLatin1String(kUdevRuleName);
    for (const QString& rule : {programDir.filePath(QStringLiteral("../lib/udev/rules.d/") + name),
                                programDir.filePath(QStringLiteral("../scripts/udev/") + name)}) {
        const QFileInfo info(rule);
        if (!info.isFile())
            continue;
        const QString path = info.canonicalFilePath();
        if (path.startsWith(QStringLiteral("/usr/lib/udev/")) || path.startsWith(QStringLiteral("/lib/udev/")))
            return kUdevReload;
        return QStringLiteral("sudo cp '%1' /etc/udev/rules.d/ && ").arg(path) + kUdevReload;
    }
    return QStringLiteral("sudo cp %1 /etc/udev/rules.d/ && ").arg(name) + kUdevReload;
}

void TForm1::Menu_File_StopExecute()
{
    fRunThread->StopCommand();
}

void TForm1::LogAppend(const QString& line)
{
    if (Memo1->IsEditing()) {
        Memo1->AppendEditedLine(line);
        return;
    }
    // A run's log starts with LogClear; a line with no live log on screen starts one.
    if (!fLiveLog)
        LogClear();
    fLiveLog->AppendText(line);
    ScheduleLogDraw();
}

void TForm1::LogRecords(const TSharedCapture& capture, const TCaptureChange& change)
{
    if (&capture == fCapture.get() && RunInProgress()) {
        JournalRecords(change);
        if (fRunTriggers)
            ShowTriggerState();
    }
    if (Memo1->IsEditing() || !fLiveLog || &capture != fCapture.get()) {
        TMainLinkHost::LogRecords(capture, change);
        return;
    }
    // The records are in the capture already: the log keeps their numbers, not their text.
    fLiveLog->AppendRecords(change);
    ScheduleLogDraw();
}

void TForm1::ScheduleLogDraw()
{
    if (!fLogTimer->isActive())
        fLogTimer->start();
}

void TForm1::FlushLog()
{
    fLogTimer->stop();
    if (!Memo1->IsEditing())
        Memo1->LinesAppended();
}

void TForm1::LogClear()
{
    fLogTimer->stop();
    // Rendered with the name tables as they are now: a run has just set the own address.
    fLiveLog = std::make_shared<TLiveLogLines>(*fCapture);
    fLiveLog->SetPrefix(LogPrefixSwitches());
    ShowLogPage();
    Memo1->ShowLines(fLiveLog);
    CheckView(nullptr);
    MarksChanged();
}

void TForm1::LogSetEnabled(bool enabled)
{
    FlushLog();
    // The text box was switched off for a run. The log is a view of the capture now, so it stays in
    // reach during the run, to scroll, select, copy and find while records arrive; it only refuses
    // to become an editable text until the run has ended.
    Memo1->SetReadOnly(!enabled);
}

int TForm1::MacroLineCount()
{
    return static_cast<int>(MacroLines().size());
}

QString TForm1::MacroLine(int index)
{
    const QStringList lines = MacroLines();
    return index >= 0 && index < lines.size() ? lines[index] : QString();
}

void TForm1::MacroSetEnabled(bool enabled)
{
    Memo2->setEnabled(enabled);
}

void TForm1::SetBusyCursor(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    Memo1->SetBusyCursor(busy);
}
