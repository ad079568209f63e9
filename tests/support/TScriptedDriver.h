#pragma once
// A driver backend for tests: records every call with its handle, bytes, length and time-out, and
// answers each write/read pair from a script of expected exchanges ("bytes sent -> reply bytes, or
// which half fails"). When the script runs out, an optional responder answers; without one the
// exchange is reported as unexpected and fails. A step may hold its read until the test releases it,
// as a read waits for an adapter that does not answer; the driver may be called on another thread
// than the test's, one call at a time.
#include "platform/TMpusbApi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <functional>
#include <vector>

struct TScriptedCall {
    enum class TKind { Open, Write, Read, Close, DeviceCount, DllVersion };
    TKind fKind = TKind::Open;
    TMpusbHandle fHandle = kMpusbInvalidHandle; // the handle passed, or the one Open returned
    QByteArray fBytes;       // Write: the bytes sent; Read: the bytes delivered
    quint32 fLength = 0;     // length argument of Write and Read
    quint32 fTimeoutMs = 0;  // time-out argument of Write and Read
    quint32 fDirection = 0;  // Open only
    QByteArray fEndpoint;    // Open only
    QByteArray fVidPid;      // Open and DeviceCount
    bool fOk = true;         // what the driver answered
};

// One expected exchange.
struct TScriptedStep {
    // Held: the read waits until Release() or until its time-out has passed; released in time it
    // delivers the reply, otherwise it fails as a read that timed out.
    enum class TOutcome { Reply, WriteFails, ReadFails, Held };
    QByteArray fRequest; // exactly the bytes the write must carry
    TOutcome fOutcome = TOutcome::Reply;
    QByteArray fReply;   // bytes delivered by the read (at most 64)
};

class TScriptedDriver : public TMpusbBackend {
public:
    // Installs itself as the process-wide backend; the destructor puts the previous one back.
    TScriptedDriver();
    ~TScriptedDriver() override;

    // Handles handed out by a successful Open.
    static constexpr TMpusbHandle kTxHandle = 0x11;
    static constexpr TMpusbHandle kRxHandle = 0x22;

    // A request of `length` bytes whose first bytes are `bytes` and the rest zero.
    static QByteArray Packet(std::initializer_list<int> bytes, int length = 64);

    void Expect(const QByteArray& request, const QByteArray& reply);
    void ExpectWriteFailure(const QByteArray& request);
    void ExpectReadFailure(const QByteArray& request);
    void ExpectHeldReply(const QByteArray& request, const QByteArray& reply);

    // Whether a held read is waiting now (any thread).
    bool Holding() const { return fHolding; }
    // Lets the held read go on with its reply (any thread).
    void Release();

    // Answers when the script is empty: gets the request, fills the reply, returns false for a read
    // failure.
    std::function<bool(const QByteArray& request, QByteArray& reply)> fResponder;

    // Failure switches for the endpoint calls.
    bool fFailOpenTx = false;
    bool fFailOpenRx = false;
    bool fFailCloseTx = false;
    bool fFailCloseRx = false;

    std::vector<TScriptedCall> fCalls;
    // Everything that did not go by the script (unexpected or wrong requests, reads without a write).
    QStringList fProblems;

    bool ScriptDone() const { return fScript.empty(); }
    // The bytes of every successful or failed write, in order.
    std::vector<QByteArray> Requests() const;
    // Calls of one kind, in order.
    std::vector<TScriptedCall> CallsOf(TScriptedCall::TKind kind) const;
    bool TxOpen() const { return fTxOpen; }
    bool RxOpen() const { return fRxOpen; }

    quint32 GetDLLVersion() override;
    quint32 GetDeviceCount(const char* vidPid) override;
    TMpusbHandle Open(quint32 instance, const char* vidPid, const char* endpoint, quint32 direction,
                      quint32 reserved) override;
    quint32 Write(TMpusbHandle handle, const void* data, quint32 length, quint32* sent,
                  quint32 timeoutMs) override;
    quint32 Read(TMpusbHandle handle, void* data, quint32 length, quint32* received,
                 quint32 timeoutMs) override;
    quint32 Close(TMpusbHandle handle) override;

private:
    TMpusbBackend* fPrevious;
    std::deque<TScriptedStep> fScript;
    bool fTxOpen = false;
    bool fRxOpen = false;
    // The reply the next read delivers, decided at the write.
    bool fReadPending = false;
    bool fReadFails = false;
    bool fReadHeld = false;
    QByteArray fPendingReply;
    std::atomic<bool> fHolding{false};
    std::mutex fReleaseLock;
    std::condition_variable fReleased;
    bool fReleaseGiven = false;
};
