#pragma once
// The window's monitor run on a worker thread, so a read that waits for its time-out never holds the
// window up. This object owns the link and builds it with itself as the link's host and UI services;
// whatever the run asks of the window on the worker is handed to the window on the thread that made
// this object, in order and in batches. Called on that thread, everything goes straight through, so
// the link's other operations (the Option dialog's, AftLoop after a load) work as before.
//
// Threading contract of a run (Start to the `finished` call):
// - The worker owns the device: the endpoint channel and the driver are used by it alone. The Stop
//   command does not touch them; it is counted here and the worker makes its $11 exchange at the
//   point of the loop where the window used to handle its messages, between two exchanges.
// - The worker writes the shared capture through its write guard; the window reads it through read
//   guards. Record counts reach the window only after their records are whole, so the live log never
//   shows a record being written.
// - Lines, record counts and the window states cross as a queue drained on the window's thread.
//   A message box is queued like a line and the worker waits until the window has shown and
//   dismissed it, so the run goes on only after the box, as it always has. The worker waits for
//   LogClear too, so the live log it starts counts the run's records from the first.
// - Escape and a close of the window reach the worker as RequestStop (atomic); the tick count and
//   the Escape key come from the window's UI services, which answer on any thread.
// - The macro lines are copied when the run starts: the macro box is disabled throughout a run.
#include "link/TMainLinkHost_v001.h"
#include "platform/TUiServices.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TMainLink;
class TQvMpusbapiDll;

class TMainLinkThread final : public TMainLinkHost, public TUiServices {
public:
    // Makes the link over the window's channel `usb` and capture `capture` (both outlive this
    // object), with this object as its host and its UI services. `window` gets every call of the
    // run, on the calling thread.
    TMainLinkThread(TMainLinkHost& window, TQvMpusbapiDll& usb, TSharedCapture& capture);
    // A run still going is asked to stop and waited for; what it still had to show is dropped.
    // The link goes after its run has ended.
    ~TMainLinkThread() override;
    TMainLinkThread(const TMainLinkThread&) = delete;
    TMainLinkThread& operator=(const TMainLinkThread&) = delete;

    // The link whose runs this object carries; its other operations are called on this thread.
    TMainLink& Link() { return *fLink; }

    // What ended a run besides its own ways out: an exception that left GpibMonRun, or null.
    using TFinished = std::function<void(std::exception_ptr failure)>;
    // Starts GpibMonRun on a worker thread and returns. `finished` is called on this thread once the
    // run has ended and everything it asked of the window has been done. Nothing happens while a run
    // is going.
    void Start(TFinished finished);
    // From Start until `finished` has been called.
    bool IsRunning() const { return fRunning; }
    // The Stop command: one $11 exchange, made at once when no run is going, by the run otherwise.
    void StopCommand();
    // A Stop command given during the run whose exchange the run has not made yet.
    bool StopCommandPending() const { return fStopCommands > 0; }
    // Called on the worker with each record notice of a run, before the window hears of it, so what
    // looks at every record (the window's triggers) never does so on the window's thread. Set it
    // while no run is going; null: none.
    using TWatcher = std::function<void(const TCaptureChange&)>;
    void Watch(TWatcher watcher) { fWatcher = std::move(watcher); }

    void LogAppend(const QString& line) override;
    void LogRecords(const TSharedCapture& capture, const TCaptureChange& change) override;
    void LogClear() override;
    void LogSetEnabled(bool enabled) override;
    int MacroLineCount() override;
    QString MacroLine(int index) override;
    void MacroSetEnabled(bool enabled) override;
    void SetBusyCursor(bool busy) override;
    void SetRunningCommands(bool running) override;

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    TYesToAll AskErrorYesToAll(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowInformation(const QString& text) override;
    void ShowSystemError(const QString& text) override;
    // On the worker: the Stop commands given since the last call make their exchanges now.
    void ProcessMessages() override;
    bool EscapeHeld() override;
    quint32 TickCount() override;

private:
    enum class TKind {
        Line, Records, Clear, LogEnabled, MacroEnabled, Busy, Running,
        Message, Error, ErrorYesToAll, YesNo, Information, SystemError, Finished
    };
    struct TEvent {
        TKind fKind;
        QString fText;
        bool fFlag = false;
        TCaptureChange fChange{}; // Records
        const TSharedCapture* fCapture = nullptr;
        // The worker waits until the window has handled it.
        bool fAwaited = false;
    };

    bool OnWorker() const { return std::this_thread::get_id() != fOwner; }
    void Push(TEvent event);
    // A window state set on the worker is queued; on this thread it is set at once.
    void PassFlag(TKind kind, bool flag, void (TMainLinkHost::*set)(bool));
    // A box asked for on the worker is shown by the window while the worker waits.
    void ShowBox(TKind kind, const QString& text, void (TUiServices::*show)(const QString&));
    // The same with fQueueLock held.
    void PushLocked(TEvent event);
    // The answer of a question box.
    struct TAnswer {
        TYesToAll fYesToAll = TYesToAll::Yes;
        bool fYes = true;
    };
    // Queues `event` and waits until the window has handled it; the answer of a question.
    TAnswer PushAndWait(TEvent event);
    void Drain();
    void Handle(const TEvent& event);
    void Finish();
    void RunOnWorker();

    TMainLinkHost& fWindow;
    const std::thread::id fOwner;
    // Receives the queued drains; lives on the owner thread.
    QObject fContext;
    std::thread fWorker;
    bool fRunning = false;
    TFinished fFinished;
    std::exception_ptr fFailure;
    QStringList fMacro;
    std::atomic<int> fStopCommands{0};
    TWatcher fWatcher;

    // The queue, and the handshake for what the worker waits for.
    std::mutex fQueueLock;
    std::condition_variable fHandled;
    std::vector<TEvent> fQueue;
    bool fDrainPosted = false;
    bool fAwaiting = false;
    TAnswer fAnswer;
    bool fAbandoned = false;

    // Last, so it is made after everything it uses of this object and goes before it.
    std::unique_ptr<TMainLink> fLink;
};
