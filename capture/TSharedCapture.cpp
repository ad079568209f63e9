/*
 * Keeps one capture store behind a reader-writer lock and tells listeners when a write has changed
 * its record count or generation. The write guard notes that state as it starts and compares it as
 * it ends, so the news comes from its destructor. Listeners and holds are numbered list entries
 * under mutexes of their own, and the object handed out for an entry removes it when destroyed.
 */
#include "capture/TSharedCapture.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

std::shared_mutex& TSharedCapture::Lockable() const
{
    // Relaxed order is enough here: the test only has to recognise this thread's own store, which
    // a thread always sees.
    if (fWriter.load(std::memory_order_relaxed) == std::this_thread::get_id())
        throw std::logic_error("the capture was asked for by the thread that is writing it");
    return fLock;
}

TSharedCapture::TWrite::TWrite(TSharedCapture& capture)
    : fCapture(capture), fLock(capture.Lockable()), fBefore(capture.ChangeLocked())
{
    capture.fWriter.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

TSharedCapture::TWrite::~TWrite()
{
    // Cleared while the lock is still held, so it cannot wipe the id of the next writer, and
    // before Announce, so a listener may call Read() on this thread without the throw.
    fCapture.fWriter.store(std::thread::id(), std::memory_order_relaxed);
    const TCaptureChange after = fCapture.ChangeLocked();
    fLock.unlock();
    if (after != fBefore)
        fCapture.Announce(after);
}

void TSharedCapture::Announce(const TCaptureChange& change)
{
    const std::lock_guard lock(fListenersLock);
    for (const auto& [id, listener] : fListeners)
        listener(change);
}

std::unique_ptr<TSharedCapture::TListening> TSharedCapture::Listen(TListener listener)
{
    const std::lock_guard lock(fListenersLock);
    const int id = fNextListener++;
    fListeners.emplace_back(id, std::move(listener));
    return std::unique_ptr<TListening>(new TListening(*this, id));
}

TSharedCapture::TListening::~TListening()
{
    const std::lock_guard lock(fCapture.fListenersLock);
    std::erase_if(fCapture.fListeners, [this](const auto& entry) { return entry.first == fId; });
}

std::unique_ptr<TSharedCapture::THold> TSharedCapture::Hold(qint64 from) const
{
    const std::lock_guard lock(fHoldsLock);
    const int id = fNextHold++;
    fHolds.emplace_back(id, from);
    return std::unique_ptr<THold>(new THold(*this, id));
}

qint64 TSharedCapture::HeldFrom() const
{
    const std::lock_guard lock(fHoldsLock);
    // The largest number is the neutral start for a minimum: holds at 500 and 120 give 120.
    qint64 from = std::numeric_limits<qint64>::max();
    for (const auto& [id, held] : fHolds)
        from = std::min(from, held);
    return from;
}

void TSharedCapture::THold::Set(qint64 from)
{
    const std::lock_guard lock(fCapture.fHoldsLock);
    for (auto& [id, held] : fCapture.fHolds)
        if (id == fId)
            held = from;
}

TSharedCapture::THold::~THold()
{
    const std::lock_guard lock(fCapture.fHoldsLock);
    std::erase_if(fCapture.fHolds, [this](const auto& entry) { return entry.first == fId; });
}
