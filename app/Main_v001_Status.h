#pragma once
// TMainStatusBar: the main window's status bar. During and after a run it shows the run's records,
// how long it has gone on, and the records and bytes per second over about the last second; after a
// load, the records of the capture. Beside them: the run journal's file and size, and a place for
// the trigger's state.
//
// A run's figures are brought up to date a few times a second from a timer, each time with one read
// guard on the capture; the records themselves never reach it.
#include "capture/TCaptureMeter.h"

#include <QElapsedTimer>
#include <QStatusBar>

class QLabel;
class QTimer;
class TSharedCapture;

class TMainStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int kUpdateMs = 250;

    // `capture` must outlive this bar's timer: the window stops a run before its capture goes.
    explicit TMainStatusBar(const TSharedCapture& capture, QWidget* parent = nullptr);

    // The Run command was given. What the capture holds now is not the run's; the run empties it
    // later, on its own thread.
    void RunCommanded();
    // The run has reached its loop: its figures from nought, brought up to date until RunEnded.
    void RunStarted();
    // The run has ended: its last figures stay until the next run or load.
    void RunEnded();
    // A capture was loaded or imported: its records, and nothing of a run.
    void CaptureLoaded();

    // The run journal, for whoever writes it: its file (shown by name, the whole path as the tool
    // tip) and its size in bytes, shown at once. An empty path shows no journal. Call it on the
    // window's thread whenever the size has changed; a few times a second is plenty.
    void SetJournal(const QString& path, qint64 bytes);

    // The parts, for the window's tests and for whoever fills the trigger's place.
    QLabel* RecordsLabel() const { return fRecords; }
    QLabel* ElapsedLabel() const { return fElapsed; }
    QLabel* RateLabel() const { return fRate; }
    QLabel* JournalLabel() const { return fJournal; }
    // Empty until the window has triggers.
    QLabel* TriggerLabel() const { return fTrigger; }
    // How many older records a run with a keep limit dropped, and where they are; empty otherwise.
    QLabel* KeptLabel() const { return fKept; }
    // The selected record's time and the time from the mark before it, or the time the selected
    // records span; filled by the window (app/Main_v001_Marks.cpp).
    QLabel* SelectionLabel() const { return fSelection; }

private:
    // Looks at the capture (one read guard) and shows the run's figures.
    void Update();
    QLabel* AddPart(const char* name, int stretch);
    void ShowDropped(qint64 dropped);

    const TSharedCapture& fCapture;
    QElapsedTimer fClock;
    QTimer* fTimer;
    TCaptureMeter fMeter;
    // The capture's generation when the Run command was given.
    quint64 fBeforeRun = 0;
    QLabel* fRecords;
    QLabel* fElapsed;
    QLabel* fRate;
    QLabel* fJournal;
    QLabel* fTrigger;
    QLabel* fKept;
    QLabel* fSelection;
};
