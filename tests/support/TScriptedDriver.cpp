/*
 * Plays the driver's side of write/read exchanges. A write takes the front step of the script, or
 * asks the responder once the script is empty, and settles there what the next read will do; the
 * read then carries that out. Departures from the script go to a problem list and do not stop the
 * call, so a test has to look at that list itself. Calls and problems are kept without a lock, so
 * read them while no other thread is inside the driver.
 */
#include "support/TScriptedDriver.h"

#include <algorithm>
#include <cstring>

namespace {

TScriptedCall NewCall(TScriptedCall::TKind kind)
{
    TScriptedCall call;
    call.fKind = kind;
    return call;
}

} // namespace

TScriptedDriver::TScriptedDriver() : fPrevious(SetMpusbBackend(this)) {}

TScriptedDriver::~TScriptedDriver()
{
    SetMpusbBackend(fPrevious);
}

QByteArray TScriptedDriver::Packet(std::initializer_list<int> bytes, int length)
{
    // `bytes` must not hold more than `length` values. Packet({0x80, 1}) gives 80 01 followed by
    // 62 zero bytes.
    QByteArray packet(length, '\0');
    int i = 0;
    for (const int byte : bytes)
        packet[i++] = static_cast<char>(byte);
    return packet;
}

void TScriptedDriver::Expect(const QByteArray& request, const QByteArray& reply)
{
    fScript.push_back({request, TScriptedStep::TOutcome::Reply, reply});
}

void TScriptedDriver::ExpectWriteFailure(const QByteArray& request)
{
    fScript.push_back({request, TScriptedStep::TOutcome::WriteFails, {}});
}

void TScriptedDriver::ExpectReadFailure(const QByteArray& request)
{
    fScript.push_back({request, TScriptedStep::TOutcome::ReadFails, {}});
}

void TScriptedDriver::ExpectHeldReply(const QByteArray& request, const QByteArray& reply)
{
    fScript.push_back({request, TScriptedStep::TOutcome::Held, reply});
}

void TScriptedDriver::Release()
{
    {
        // Set under the lock, so a read between testing the flag and going to sleep cannot miss
        // the wake-up.
        const std::lock_guard lock(fReleaseLock);
        fReleaseGiven = true;
    }
    fReleased.notify_all();
}

std::vector<QByteArray> TScriptedDriver::Requests() const
{
    std::vector<QByteArray> requests;
    for (const TScriptedCall& call : fCalls) {
        if (call.fKind == TScriptedCall::TKind::Write)
            requests.push_back(call.fBytes);
    }
    return requests;
}

std::vector<TScriptedCall> TScriptedDriver::CallsOf(TScriptedCall::TKind kind) const
{
    std::vector<TScriptedCall> calls;
    std::copy_if(fCalls.begin(), fCalls.end(), std::back_inserter(calls),
                 [kind](const TScriptedCall& call) { return call.fKind == kind; });
    return calls;
}

quint32 TScriptedDriver::GetDLLVersion()
{
    fCalls.push_back(NewCall(TScriptedCall::TKind::DllVersion));
    return 0x01020304u;
}

quint32 TScriptedDriver::GetDeviceCount(const char* vidPid)
{
    TScriptedCall call = NewCall(TScriptedCall::TKind::DeviceCount);
    call.fVidPid = vidPid;
    fCalls.push_back(call);
    return 1;
}

TMpusbHandle TScriptedDriver::Open(quint32 instance, const char* vidPid, const char* endpoint,
                                   quint32 direction, quint32 reserved)
{
    TScriptedCall call = NewCall(TScriptedCall::TKind::Open);
    call.fVidPid = vidPid;
    call.fEndpoint = endpoint;
    call.fDirection = direction;
    if (instance != 0 || reserved != 0)
        fProblems << QStringLiteral("open with instance %1, reserved %2").arg(instance).arg(reserved);
    const bool write = direction == kMpusbWrite;
    // Every direction other than kMpusbWrite counts as the read side.
    call.fOk = !(write ? fFailOpenTx : fFailOpenRx);
    call.fHandle = call.fOk ? (write ? kTxHandle : kRxHandle) : kMpusbInvalidHandle;
    if (call.fOk)
        (write ? fTxOpen : fRxOpen) = true;
    fCalls.push_back(call);
    return call.fHandle;
}

quint32 TScriptedDriver::Write(TMpusbHandle handle, const void* data, quint32 length, quint32* sent,
                               quint32 timeoutMs)
{
    TScriptedCall call = NewCall(TScriptedCall::TKind::Write);
    call.fHandle = handle;
    call.fBytes = QByteArray(static_cast<const char*>(data), static_cast<int>(length));
    call.fLength = length;
    call.fTimeoutMs = timeoutMs;
    if (handle != kTxHandle || !fTxOpen)
        fProblems << QStringLiteral("write on handle %1").arg(handle);
    if (fReadPending)
        fProblems << QStringLiteral("write before the previous reply was read");

    bool writeOk = true;
    // Clears what the last exchange left, so an unread reply is never handed to this request and
    // the responder starts from an empty one.
    fReadFails = false;
    fReadHeld = false;
    fPendingReply.clear();
    if (!fScript.empty()) {
        const TScriptedStep step = fScript.front();
        fScript.pop_front();
        // A wrong request still uses up its step and gets that step's outcome, so one mismatch
        // does not shift all the steps after it.
        if (step.fRequest != call.fBytes)
            fProblems << QStringLiteral("expected %1, sent %2")
                             .arg(QString::fromLatin1(step.fRequest.toHex(' ')),
                                  QString::fromLatin1(call.fBytes.toHex(' ')));
        writeOk = step.fOutcome != TScriptedStep::TOutcome::WriteFails;
        fReadFails = step.fOutcome == TScriptedStep::TOutcome::ReadFails;
        fReadHeld = step.fOutcome == TScriptedStep::TOutcome::Held;
        fPendingReply = step.fReply;
    } else if (fResponder) {
        // A responder can fail only the read half; the write itself succeeds.
        fReadFails = !fResponder(call.fBytes, fPendingReply);
    } else {
        fProblems << QStringLiteral("unexpected request %1").arg(QString::fromLatin1(call.fBytes.toHex(' ')));
        writeOk = false;
    }
    // After a failed write no reply is due, so the next write is not reported as coming too early.
    fReadPending = writeOk;
    call.fOk = writeOk;
    if (sent)
        *sent = writeOk ? length : 0;
    fCalls.push_back(call);
    return writeOk ? kMpusbSuccess : kMpusbFail;
}

quint32 TScriptedDriver::Read(TMpusbHandle handle, void* data, quint32 length, quint32* received,
                              quint32 timeoutMs)
{
    TScriptedCall call = NewCall(TScriptedCall::TKind::Read);
    call.fHandle = handle;
    call.fLength = length;
    call.fTimeoutMs = timeoutMs;
    if (handle != kRxHandle || !fRxOpen)
        fProblems << QStringLiteral("read on handle %1").arg(handle);
    if (!fReadPending)
        fProblems << QStringLiteral("read without a request");
    // Cleared whether or not the read succeeds: each write allows one read, and a second try is
    // noted as a problem.
    fReadPending = false;
    if (fReadHeld) {
        std::unique_lock lock(fReleaseLock);
        // A Release() from before this point is forgotten, so a test waits for Holding() first.
        // The flag is cleared before fHolding is set, which keeps a release given after that.
        fReleaseGiven = false;
        fHolding = true;
        // Gives up the lock while it sleeps, so Release() can get in. The result is the flag
        // itself: a stray wake-up goes back to waiting, and a time-out leaves it false, which
        // makes the read fail.
        fReadFails = !fReleased.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return fReleaseGiven; });
        fHolding = false;
    }
    call.fOk = !fReadFails;
    if (call.fOk) {
        // The shorter of buffer and reply wins: a 64-byte reply read with length 16 delivers 16
        // bytes, and an 8-byte reply read with length 64 leaves the other 56 bytes of the buffer
        // untouched.
        const quint32 count = std::min<quint32>(length, static_cast<quint32>(fPendingReply.size()));
        std::memcpy(data, fPendingReply.constData(), count);
        call.fBytes = fPendingReply.left(static_cast<int>(count));
        if (received)
            *received = count;
    } else if (received) {
        *received = 0;
    }
    // Added at the end, so a held read shows up in fCalls only once it is over.
    fCalls.push_back(call);
    return call.fOk ? kMpusbSuccess : kMpusbFail;
}

quint32 TScriptedDriver::Close(TMpusbHandle handle)
{
    TScriptedCall call = NewCall(TScriptedCall::TKind::Close);
    call.fHandle = handle;
    const bool tx = handle == kTxHandle;
    if (!tx && handle != kRxHandle)
        fProblems << QStringLiteral("close of handle %1").arg(handle);
    // The switch changes only the answer; the side is marked closed even when the close reports
    // failure.
    call.fOk = !(tx ? fFailCloseTx : fFailCloseRx);
    (tx ? fTxOpen : fRxOpen) = false;
    fCalls.push_back(call);
    return call.fOk ? 1 : 0;
}
