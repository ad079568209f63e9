#include "capture/TSharedCapture.h"

#include <stdexcept>

std::shared_mutex& TSharedCapture::Lockable() const
{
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
