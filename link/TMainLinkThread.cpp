/*
 * Runs the monitor on a worker thread while the window stays on the thread that made this object.
 * Host and UI calls made on the worker become events in a locked queue; Drain takes them in
 * batches on the owner's thread and Handle replays them on the window. Calls that need an answer
 * or a finished effect block the worker in PushAndWait until Handle releases it. Start prepares
 * the run's state before the thread exists, and the Finished event, queued last, leads to the join
 * and the caller's callback.
 */
#include "link/TMainLinkThread.h"

#include "link/TMainLink_v001.h"

#include <QMetaObject>
#include <utility>

TMainLinkThread::TMainLinkThread(TMainLinkHost& window, TQvMpusbapiDll& usb, TSharedCapture& capture)
    : fWindow(window), fOwner(std::this_thread::get_id()), fLink(std::make_unique<TMainLink>(usb, capture, *this))
{
    fLink->SetServices(this);
}

// The order matters. This thread no longer drains the queue, so a worker waiting in PushAndWait
// must be released through fAbandoned before the join, or both threads would wait for each other.
// The `finished` callback is not called on this path.
TMainLinkThread::~TMainLinkThread()
{
    if (!fWorker.joinable())
        return;
    {
        const std::lock_guard lock(fQueueLock);
        fAbandoned = true;
    }
    fHandled.notify_all();
    fLink->RequestStop();
    fWorker.join();
}

void TMainLinkThread::Start(TFinished finished)
{
    if (fRunning)
        return;
    // The worker uses this state without a lock, which holds only because it is all set before the
    // thread is created.
    fFinished = std::move(finished);
    fFailure = nullptr;
    fStopCommands = 0;
    fMacro.clear();
    const int lines = fWindow.MacroLineCount();
    for (int i = 0; i < lines; ++i)
        fMacro << fWindow.MacroLine(i);
    fWorker = std::thread([this] { RunOnWorker(); });
    // Its end is handled on this thread, after this call has returned.
    fRunning = true;
}

void TMainLinkThread::RunOnWorker()
{
    // An exception leaving a thread's function would end the program, so it is kept for Finish to
    // hand over.
    try {
        fLink->GpibMonRun();
    } catch (...) {
        fFailure = std::current_exception();
    }
    Push({TKind::Finished, {}});
}

void TMainLinkThread::StopCommand()
{
    if (fRunning)
        ++fStopCommands;
    else
        fLink->GpibMonStop();
}

void TMainLinkThread::Push(TEvent event)
{
    const std::lock_guard lock(fQueueLock);
    PushLocked(std::move(event));
}

void TMainLinkThread::PushLocked(TEvent event)
{
    // Once abandoned, events are dropped; PushAndWait still returns, as its wait checks the same
    // flag.
    if (fAbandoned)
        return;
    // Counts of one capture in a row: the newest says all the others say.
    if (event.fKind == TKind::Records && !fQueue.empty()) {
        // Only the newest queued event is a candidate, so order is kept: counts 5 and 9 in a row
        // become one event with 9, but with a line between them all three stay.
        TEvent& last = fQueue.back();
        if (last.fKind == TKind::Records && last.fCapture == event.fCapture
            && last.fChange.fGeneration == event.fChange.fGeneration) {
            last.fChange = event.fChange;
            return;
        }
    }
    fQueue.push_back(std::move(event));
    // One drain at a time is enough: it takes everything queued by the time it runs.
    if (!fDrainPosted) {
        // Drain clears this flag under the same lock as it takes the queue, so an event pushed
        // just afterwards posts a new drain and is not left behind.
        fDrainPosted = true;
        QMetaObject::invokeMethod(&fContext, [this] { Drain(); }, Qt::QueuedConnection);
    }
}

TMainLinkThread::TAnswer TMainLinkThread::PushAndWait(TEvent event)
{
    event.fAwaited = true;
    std::unique_lock lock(fQueueLock);
    // Set under the lock that also covers the push; Handle cannot clear it until the wait lets the
    // lock go, so a quick answer is not missed.
    fAwaiting = true;
    PushLocked(std::move(event));
    fHandled.wait(lock, [this] { return !fAwaiting || fAbandoned; });
    fAwaiting = false;
    return fAnswer;
}

void TMainLinkThread::Drain()
{
    // The batch is handled without the lock, so the worker can go on queueing during a slow window
    // call. An awaited event ends its batch, because the worker queues nothing more until it is
    // released.
    std::vector<TEvent> events;
    {
        const std::lock_guard lock(fQueueLock);
        events.swap(fQueue);
        fDrainPosted = false;
    }
    for (const TEvent& event : events)
        Handle(event);
}

void TMainLinkThread::Handle(const TEvent& event)
{
    TAnswer answer;
    switch (event.fKind) {
    case TKind::Line:
        fWindow.LogAppend(event.fText);
        break;
    case TKind::Records:
        fWindow.LogRecords(*event.fCapture, event.fChange);
        break;
    case TKind::Clear:
        fWindow.LogClear();
        break;
    case TKind::LogEnabled:
        fWindow.LogSetEnabled(event.fFlag);
        break;
    case TKind::MacroEnabled:
        fWindow.MacroSetEnabled(event.fFlag);
        break;
    case TKind::Busy:
        fWindow.SetBusyCursor(event.fFlag);
        break;
    case TKind::Running:
        fWindow.SetRunningCommands(event.fFlag);
        break;
    case TKind::Finished:
        Finish();
        break;
    default: {
        // A box: shown and dismissed here; the worker waits for it.
        TUiServices& ui = UiServices();
        if (event.fKind == TKind::Message)
            ui.ShowMessage(event.fText);
        else if (event.fKind == TKind::Error)
            ui.ShowError(event.fText);
        else if (event.fKind == TKind::ErrorYesToAll)
            answer.fYesToAll = ui.AskErrorYesToAll(event.fText);
        else if (event.fKind == TKind::YesNo)
            answer.fYes = ui.AskYesNo(event.fText);
        else if (event.fKind == TKind::Information)
            ui.ShowInformation(event.fText);
        else
            ui.ShowSystemError(event.fText);
        break;
    }
    }
    // The answer is stored before fAwaiting is cleared, both under the lock, so the woken worker
    // reads the answer to its own question.
    if (event.fAwaited) {
        {
            const std::lock_guard lock(fQueueLock);
            fAnswer = answer;
            fAwaiting = false;
        }
        fHandled.notify_all();
    }
}

// The join is short, since queueing Finished is the worker's last act, and it is required:
// assigning a new thread to fWorker while it is still joinable would end the program.
void TMainLinkThread::Finish()
{
    fWorker.join();
    fRunning = false;
    // Both members are emptied and fRunning is already false before the callback runs, so the
    // callback may call Start again.
    const std::exception_ptr failure = std::exchange(fFailure, nullptr);
    if (const TFinished finished = std::exchange(fFinished, nullptr))
        finished(failure);
}

void TMainLinkThread::LogAppend(const QString& line)
{
    if (OnWorker())
        Push({TKind::Line, line});
    else
        fWindow.LogAppend(line);
}

void TMainLinkThread::LogRecords(const TSharedCapture& capture, const TCaptureChange& change)
{
    if (OnWorker()) {
        // Runs ahead of the queue, so the watcher gets each notice, including those PushLocked
        // later merges into one.
        if (fWatcher)
            fWatcher(change);
        Push({TKind::Records, {}, false, change, &capture});
    }
    else
        fWindow.LogRecords(capture, change);
}

void TMainLinkThread::LogClear()
{
    // The run's new live log counts the records from the capture as it is when the log starts, so
    // the run empties the capture and adds its first record only after that.
    if (OnWorker())
        PushAndWait({TKind::Clear, {}});
    else
        fWindow.LogClear();
}

void TMainLinkThread::LogSetEnabled(bool enabled)
{
    PassFlag(TKind::LogEnabled, enabled, &TMainLinkHost::LogSetEnabled);
}

int TMainLinkThread::MacroLineCount()
{
    return OnWorker() ? static_cast<int>(fMacro.size()) : fWindow.MacroLineCount();
}

QString TMainLinkThread::MacroLine(int index)
{
    return OnWorker() ? fMacro.at(index) : fWindow.MacroLine(index);
}

void TMainLinkThread::MacroSetEnabled(bool enabled)
{
    PassFlag(TKind::MacroEnabled, enabled, &TMainLinkHost::MacroSetEnabled);
}

void TMainLinkThread::SetBusyCursor(bool busy)
{
    PassFlag(TKind::Busy, busy, &TMainLinkHost::SetBusyCursor);
}

void TMainLinkThread::SetRunningCommands(bool running)
{
    PassFlag(TKind::Running, running, &TMainLinkHost::SetRunningCommands);
}

// `kind` and `set` must name the same window state: the queued path picks the call in Handle, the
// direct path uses `set`.
void TMainLinkThread::PassFlag(TKind kind, bool flag, void (TMainLinkHost::*set)(bool))
{
    if (OnWorker())
        Push({kind, {}, flag});
    else
        (fWindow.*set)(flag);
}

void TMainLinkThread::ShowMessage(const QString& text)
{
    ShowBox(TKind::Message, text, &TUiServices::ShowMessage);
}

void TMainLinkThread::ShowError(const QString& text)
{
    ShowBox(TKind::Error, text, &TUiServices::ShowError);
}

TYesToAll TMainLinkThread::AskErrorYesToAll(const QString& text)
{
    return OnWorker() ? PushAndWait({TKind::ErrorYesToAll, text}).fYesToAll : UiServices().AskErrorYesToAll(text);
}

bool TMainLinkThread::AskYesNo(const QString& text)
{
    return OnWorker() ? PushAndWait({TKind::YesNo, text}).fYes : UiServices().AskYesNo(text);
}

void TMainLinkThread::ShowInformation(const QString& text)
{
    ShowBox(TKind::Information, text, &TUiServices::ShowInformation);
}

void TMainLinkThread::ShowSystemError(const QString& text)
{
    ShowBox(TKind::SystemError, text, &TUiServices::ShowSystemError);
}

void TMainLinkThread::ShowBox(TKind kind, const QString& text, void (TUiServices::*show)(const QString&))
{
    if (OnWorker())
        PushAndWait({kind, text});
    else
        (UiServices().*show)(text);
}

void TMainLinkThread::ProcessMessages()
{
    if (!OnWorker()) {
        UiServices().ProcessMessages();
        return;
    }
    // Takes the whole count in one atomic step: two Stop commands give two exchanges, and one
    // given meanwhile is counted for the next call.
    for (int pending = fStopCommands.exchange(0); pending > 0; --pending)
        fLink->GpibMonStop();
}

bool TMainLinkThread::EscapeHeld()
{
    return UiServices().EscapeHeld();
}

quint32 TMainLinkThread::TickCount()
{
    return UiServices().TickCount();
}
