#pragma once
// What the link operations and the monitor run need of the window that owns them: its live log box
// (Memo1), its macro box (Memo2), its cursor and its command set. The main window implements it with
// widgets; the CLI implements it on standard output. Every call comes from the thread that runs
// the link and must return at once.
#include "capture/TSharedCapture.h"

#include <QString>

class TMainLinkHost {
public:
    virtual ~TMainLinkHost() = default;

    // Live log: append one line (as the box's Lines->Add would), empty it, enable or disable it.
    virtual void LogAppend(const QString& line) = 0;
    // The run's capture changed: `change` holds its record count and generation (a new one: emptied
    // at the start of the run). Only whole records are counted. A host that keeps its log as a view
    // over the store keeps the count; by default the quick line of each new record is appended.
    virtual void LogRecords(const TSharedCapture& capture, const TCaptureChange& change);
    virtual void LogClear() = 0;
    virtual void LogSetEnabled(bool enabled) = 0;

    // Macro box: the number of its displayed lines (a last empty line does not count) and displayed
    // line `index` (0 <= index < MacroLineCount()); enable or disable the box.
    virtual int MacroLineCount() = 0;
    virtual QString MacroLine(int index) = 0;
    virtual void MacroSetEnabled(bool enabled) = 0;

    // The hourglass over the window and the live log while running; the default cursor otherwise.
    virtual void SetBusyCursor(bool busy) = 0;
    // true: only Stop enabled (running column); false: Stop disabled and every other command with a
    // handler enabled (after-run column).
    virtual void SetRunningCommands(bool running) = 0;

private:
    // The number of the next record the default LogRecords appends a line for, in its lineage.
    qint64 fLogged = 0;
    quint64 fLoggedLineage = 0;
};

// A host without a window: nothing is shown, and there is no macro.
class TSilentLinkHost : public TMainLinkHost {
public:
    void LogAppend(const QString&) override {}
    void LogRecords(const TSharedCapture&, const TCaptureChange&) override {}
    void LogClear() override {}
    void LogSetEnabled(bool) override {}
    int MacroLineCount() override { return 0; }
    QString MacroLine(int) override { return {}; }
    void MacroSetEnabled(bool) override {}
    void SetBusyCursor(bool) override {}
    void SetRunningCommands(bool) override {}
};
