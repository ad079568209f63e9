// The window's side of the link: the Run and Stop commands and what a run asks of the window.
#include "app/Main_v001.h"

#include "app/Main_v001_Texts.h"
#include "capture/TQvGpibMon_v001.h"
#include "controls/TQvLogBox.h"
#include "link/TMainLink_v001.h"
#include "link/TMainLinkThread.h"
#include "platform/TMpusbApi.h"
#include "simulator/TAdapterChoice.h"
#include "views/TLiveLogLines.h"

#include <QPlainTextEdit>
#include <QTimer>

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
    fRunThread->Start([this, before](std::exception_ptr failure) {
        FlushLog();
        if (!fRunReachedLoop) {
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
    // The same reason the CLI gives (not attached, no permission, held by another program), and
    // where the way out is written down.
    QString reason = AdapterLastError(MpusbBackend());
    if (!reason.isEmpty() && !reason.contains(MainTexts::kUsbAccessDoc))
        reason += QLatin1Char('\r') + tr(MainTexts::kUsbAccessHint);
    return reason;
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

void TForm1::LogAppendRecord(const TQvGpibMon& mon, qint64 index)
{
    if (Memo1->IsEditing() || !fLiveLog || &mon != fGpibMon1.get()) {
        QString line;
        {
            const std::lock_guard read(fRunThread->StoreLock());
            line = mon.PrnLogQuick(index);
        }
        LogAppend(line);
        return;
    }
    // The record is in the store already: the log keeps its number, not its text.
    fLiveLog->AppendRecord(index);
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
    fLiveLog = std::make_shared<TLiveLogLines>(*fGpibMon1, &fRunThread->StoreLock());
    ShowLogPage();
    Memo1->ShowLines(fLiveLog);
    CheckView(nullptr);
}

void TForm1::LogSetEnabled(bool enabled)
{
    FlushLog();
    Memo1->setEnabled(enabled);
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
