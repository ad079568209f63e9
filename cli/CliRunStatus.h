#pragma once
// The monitor's status line: while a run goes on, the bottom line of the terminal on standard error
// shows what the window's status bar shows (records, time, records and bytes per second over the
// last second, the journal and its size) and the trigger's state. A thread of its own redraws it
// four times a second, so it moves on a quiet bus too; every other line written to the terminal
// goes above it. Nothing at all when standard error is not a terminal.
#include "capture/TCaptureMeter.h"
#include "cli/CliReport.h"

#include <QElapsedTimer>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class TSharedCapture;

struct TRunStatusFigures {
    qint64 fRecords = 0;
    qint64 fElapsedMs = 0;
    double fRecordsPerSecond = 0;
    double fBytesPerSecond = 0;
    QString fJournal; // the journal's file name; empty: no journal
    qint64 fJournalBytes = 0;
    QString fTrigger; // the --stop-on conditions as written; empty: no trigger
    std::optional<qint64> fFiredAt;
};

// The line for `figures`, cut to `columns` - 1 characters so that it never wraps (0: not cut).
QString FormatRunStatus(const TRunStatusFigures& figures, int columns);

class TCliRunStatus : public TTerminalLineKeeper {
public:
    static constexpr int kRedrawMs = 250;

    // `capture` is the run's, before the run.
    explicit TCliRunStatus(const TSharedCapture& capture);
    ~TCliRunStatus();
    TCliRunStatus(const TCliRunStatus&) = delete;
    TCliRunStatus& operator=(const TCliRunStatus&) = delete;

    // The run has started: `journal` the path of its journal (empty: none), `trigger` the --stop-on
    // conditions (empty: none).
    void Start(const QString& journal, const QString& trigger);
    void TriggerFired(qint64 record);
    // The run is over: the line is cleared for good. It does not wait for the drawing thread, which
    // may be waiting for the store the caller holds. Further calls do nothing.
    void Finish();
    // Whether the live log on standard output goes to the same terminal, so its lines must go
    // above the status line too.
    bool SharesStdout() const { return fSharesStdout; }

    void Above(const std::function<void()>& write) override;

private:
    void Loop();
    TRunStatusFigures Figures();

    const TSharedCapture& fCapture;
    const bool fTerminal;
    const bool fSharesStdout;
    const quint64 fBefore;
    QElapsedTimer fClock;
    TCaptureMeter fMeter; // only the drawing thread
    QString fJournal;
    QString fTrigger;

    // Guards the terminal's bottom line and what follows.
    std::mutex fLock;
    QByteArray fShown; // what the line shows now; empty: nothing
    std::optional<qint64> fFiredAt;
    bool fEnd = false;
    std::condition_variable fWake;
    std::thread fThread;
};
