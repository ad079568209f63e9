#pragma once
// The capture store of a window: written by a monitor run on its worker thread while the window's
// views (and anything else beside the run) read it. This object owns the store and its lock, and the
// store is reachable only through a guard: Read() for a shared read, Write() for a change. A guard
// lives for one statement or one block; what is read through it is valid only while it lives.
//
// Readers learn of changes through Listen: after every write that changed the records, each
// listener is called, on the writing thread and with the lock released, with the record count and
// the store's generation (a new generation: the records were removed or replaced, not only added
// to). A listener may read the store; it must not write it nor add or remove listeners.
#include "capture/TQvGpibMon_v001.h"

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

struct TCaptureChange {
    qint64 fRecords = 0;
    quint64 fGeneration = 0;

    bool operator==(const TCaptureChange&) const = default;
};

class TSharedCapture {
public:
    TSharedCapture() = default;
    TSharedCapture(const TSharedCapture&) = delete;
    TSharedCapture& operator=(const TSharedCapture&) = delete;

    class TRead {
    public:
        const TQvGpibMon& operator*() const { return fMon; }
        const TQvGpibMon* operator->() const { return &fMon; }

    private:
        friend class TSharedCapture;
        explicit TRead(const TSharedCapture& capture) : fLock(capture.fLock), fMon(capture.fMon) {}
        std::shared_lock<std::shared_mutex> fLock;
        const TQvGpibMon& fMon;
    };

    class TWrite {
    public:
        // Releases the store, then tells the listeners if the records changed.
        ~TWrite();
        TWrite(const TWrite&) = delete;
        TWrite& operator=(const TWrite&) = delete;
        TQvGpibMon& operator*() const { return fCapture.fMon; }
        TQvGpibMon* operator->() const { return &fCapture.fMon; }

    private:
        friend class TSharedCapture;
        explicit TWrite(TSharedCapture& capture);
        TSharedCapture& fCapture;
        std::unique_lock<std::shared_mutex> fLock;
        TCaptureChange fBefore;
    };

    TRead Read() const { return TRead(*this); }
    TWrite Write() { return TWrite(*this); }

    using TListener = std::function<void(const TCaptureChange&)>;
    // Listens while the returned object lives (it must not outlive this capture).
    class TListening {
    public:
        ~TListening();
        TListening(const TListening&) = delete;
        TListening& operator=(const TListening&) = delete;

    private:
        friend class TSharedCapture;
        TListening(TSharedCapture& capture, int id) : fCapture(capture), fId(id) {}
        TSharedCapture& fCapture;
        int fId;
    };
    [[nodiscard]] std::unique_ptr<TListening> Listen(TListener listener);

private:
    TCaptureChange ChangeLocked() const { return {fMon.GetCountI(), fMon.Generation()}; }
    void Announce(const TCaptureChange& change);

    mutable std::shared_mutex fLock;
    TQvGpibMon fMon;

    // Held while listeners are called, so one is never removed during its call.
    std::mutex fListenersLock;
    std::vector<std::pair<int, TListener>> fListeners;
    int fNextListener = 0;
};
