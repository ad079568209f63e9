/*
 * Draws the status line from a thread of its own. Start launches Loop and registers the object as
 * the line keeper; Loop then wakes at each interval, has Figures read the capture, and writes what
 * FormatRunStatus makes of the result. Other threads meet it under fLock in TriggerFired, Above
 * and Finish. Finish ends the drawing, and the destructor waits for the thread.
 */
#include "cli/CliRunStatus.h"

#include "capture/TSharedCapture.h"

#include <QFileInfo>
#include <QLocale>
#include <chrono>
#include <cstdio>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Back to the start of the line and erase it.
constexpr const char* kClearLine = "\r\033[K";
const QString kRecords = QStringLiteral("Records: %1");
const QString kElapsed = QStringLiteral("Elapsed: %1");
const QString kRate = QStringLiteral("%1 records/s  %2 bytes/s");
const QString kJournal = QStringLiteral("Journal: %1 (%2)");
const QString kArmed = QStringLiteral("Trigger: armed (%1)");
const QString kFired = QStringLiteral("Trigger: fired at record %1");
const QString kGap = QStringLiteral("  ");

// Whether standard output and standard error are the same terminal.
bool SameTerminal()
{
    // st_rdev identifies the terminal device, so two separate opens of one terminal compare equal.
    // That standard error is a terminal at all is for the caller to test first.
    struct stat out = {};
    struct stat err = {};
    return isatty(STDOUT_FILENO) == 1 && fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0
        && out.st_rdev == err.st_rdev;
}

int Columns()
{
    winsize size = {};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void WriteStderr(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString FormatRunStatus(const TRunStatusFigures& figures, int columns)
{
    const QLocale c = QLocale::c();
    QStringList parts = {kRecords.arg(figures.fRecords), kElapsed.arg(TCaptureMeter::ElapsedText(figures.fElapsedMs)),
                         kRate.arg(qRound64(figures.fRecordsPerSecond)).arg(qRound64(figures.fBytesPerSecond))};
    if (!figures.fJournal.isEmpty())
        parts << kJournal.arg(Shown(figures.fJournal), c.formattedDataSize(figures.fJournalBytes));
    // Once the trigger has fired, its record takes the place of the armed conditions.
    if (figures.fFiredAt)
        parts << kFired.arg(*figures.fFiredAt);
    else if (!figures.fTrigger.isEmpty())
        parts << kArmed.arg(Shown(figures.fTrigger));
    const QString line = parts.join(kGap);
    return columns > 0 ? line.left(columns - 1) : line;
}

// fSharesStdout reads fTerminal, so fTerminal must stay declared before it: members are
// initialised in declaration order.
TCliRunStatus::TCliRunStatus(const TSharedCapture& capture)
    : fCapture(capture), fTerminal(isatty(STDERR_FILENO) == 1), fSharesStdout(fTerminal && SameTerminal()),
      fBefore(capture.State().fLineage)
{
}

TCliRunStatus::~TCliRunStatus()
{
    // Finish sets fEnd, without which the join would wait forever; destroying a thread that is
    // still joinable would end the program.
    Finish();
    if (fThread.joinable())
        fThread.join();
}

void TCliRunStatus::Start(const QString& journal, const QString& trigger)
{
    // Also keeps a running fThread from being assigned over, which would end the program.
    if (!fTerminal || fThread.joinable() || fEnd)
        return;
    // Set before the thread starts, because Figures reads them without the lock.
    fJournal = journal;
    fTrigger = trigger;
    fClock.start();
    fMeter.Start(0, fBefore);
    SetTerminalLineKeeper(this);
    fThread = std::thread([this] { Loop(); });
}

void TCliRunStatus::TriggerFired(qint64 record)
{
    const std::lock_guard lock(fLock);
    fFiredAt = record;
}

void TCliRunStatus::Finish()
{
    {
        const std::lock_guard lock(fLock);
        // Set under the lock, so Loop cannot miss it between testing fEnd and going to sleep.
        fEnd = true;
        if (!fShown.isEmpty())
            WriteStderr(kClearLine);
        fShown.clear();
    }
    fWake.notify_all();
    SetTerminalLineKeeper(nullptr);
}

void TCliRunStatus::Above(const std::function<void()>& write)
{
    // Held while `write` runs, so `write` must not call back into this object's locking methods:
    // the mutex is not recursive.
    const std::lock_guard lock(fLock);
    if (!fShown.isEmpty())
        WriteStderr(kClearLine);
    write();
    if (!fShown.isEmpty())
        WriteStderr(fShown);
}

void TCliRunStatus::Loop()
{
    std::unique_lock lock(fLock);
    while (!fWake.wait_for(lock, std::chrono::milliseconds(kRedrawMs), [this] { return fEnd; })) {
        // Read without the terminal's lock: the run may be writing a line while it holds the store.
        lock.unlock();
        TRunStatusFigures figures = Figures();
        lock.lock();
        // Finish may have cleared the line while the lock was free; drawing now would bring it
        // back.
        if (fEnd)
            break;
        figures.fFiredAt = fFiredAt;
        // The clearing sequence is part of fShown, so Above can put the line back by writing it as
        // it is.
        fShown = kClearLine + FormatRunStatus(figures, Columns()).toUtf8();
        WriteStderr(fShown);
    }
}

TRunStatusFigures TCliRunStatus::Figures()
{
    const qint64 now = fClock.elapsed();
    fMeter.Look(now, *fCapture.Read());
    TRunStatusFigures figures;
    figures.fRecords = fMeter.Records();
    figures.fElapsedMs = fMeter.ElapsedMs(now);
    figures.fRecordsPerSecond = fMeter.RecordsPerSecond();
    figures.fBytesPerSecond = fMeter.BytesPerSecond();
    if (!fJournal.isEmpty()) {
        figures.fJournal = QFileInfo(fJournal).fileName();
        // A new QFileInfo each time, since one kept between redraws could go on giving a cached
        // size.
        figures.fJournalBytes = QFileInfo(fJournal).size();
    }
    figures.fTrigger = fTrigger;
    return figures;
}
