#include "capture/TSharedCapture.h"

#include <algorithm>

TSharedCapture::TWrite::TWrite(TSharedCapture& capture)
    : fCapture(capture), fLock(capture.fLock), fBefore(capture.ChangeLocked())
{
}

TSharedCapture::TWrite::~TWrite()
{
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
