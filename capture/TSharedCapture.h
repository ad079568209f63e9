#pragma once
// The capture store of a window: written by a monitor run on its worker thread while the window's
// views (and anything else beside the run) read it. This object owns the store and its lock, and the
// store is reachable only through a guard: Read() for a shared read, Write() for a change. A guard
// lives for one statement or one block; what is read through it is valid only while it lives.
//
// Readers learn of changes through Listen: after every write that changed the records, each
// listener is called, on the writing thread and with the lock released, with the record count and
// the store's generation (a new generation: the records were removed or replaced, not only added
// to). A listener may read the store and set marks, which change no records and so tell no one; it
// must not change the records nor add or remove listeners.
//
// A reader that must see every record of a run (a journal) holds the records from a number on
// (Hold): records are dropped to keep a run within its limit (capture/TKeepLimit.h) only up to the
// lowest number held, so a slow reader costs memory for a while, never records.
//
// A guard taken while the same thread holds the write guard would deadlock (or, with some locks,
// silently share the store with its writer): it throws std::logic_error instead.
#include "capture/TQvGpibMon_v001.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

struct TCaptureChange {
    qint64 fRecords = 0;
    quint64 fGeneration = 0;
    qint64 fFirstNumber = 0; // the number of record 0 (TQvGpibMon::FirstNumber)
    quint64 fLineage = 0;

    // The first number and the lineage change only with the generation, so these two tell one
    // state of a store from another.
    bool operator==(const TCaptureChange& other) const
    {
        return fRecords == other.fRecords && fGeneration == other.fGeneration;
    }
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
        explicit TRead(const TSharedCapture& capture) : fLock(capture.Lockable()), fMon(capture.fMon) {}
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
    // The record count and generation now.
    TCaptureChange State() const
    {
        const std::shared_lock lock(Lockable());
        return ChangeLocked();
    }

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

    // Keeps the records from number `from` on while the returned object lives (it must not outlive
    // this capture); Set moves the hold on.
    class THold {
    public:
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;
        void Set(qint64 from);

    private:
        friend class TSharedCapture;
        THold(const TSharedCapture& capture, int id) : fCapture(capture), fId(id) {}
        const TSharedCapture& fCapture;
        int fId;
    };
    [[nodiscard]] std::unique_ptr<THold> Hold(qint64 from) const;
    // The lowest number held, or the largest number when nothing is held. May be asked under the
    // write guard.
    qint64 HeldFrom() const;

private:
    // The lock, once it is sure this thread does not hold the write guard.
    std::shared_mutex& Lockable() const;
    TCaptureChange ChangeLocked() const
    {
        return {fMon.GetCountI(), fMon.Generation(), fMon.FirstNumber(), fMon.Lineage()};
    }
    void Announce(const TCaptureChange& change);

    mutable std::shared_mutex fLock;
    std::atomic<std::thread::id> fWriter{};
    TQvGpibMon fMon;

    // Held while listeners are called, so one is never removed during its call.
    std::mutex fListenersLock;
    std::vector<std::pair<int, TListener>> fListeners;
    int fNextListener = 0;

    mutable std::mutex fHoldsLock;
    mutable std::vector<std::pair<int, qint64>> fHolds;
    mutable int fNextHold = 0;
};
