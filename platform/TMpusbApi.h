#pragma once
// The adapter's driver API: the six calls the endpoint channel makes, with the arguments and results
// it relies on, served by one exchangeable process-wide backend (the real adapter over libusb, the
// simulated adapter, or a scripted driver in tests).
#include <QtGlobal>

// Driver handle of an open endpoint; all bits set means "could not be opened".
using TMpusbHandle = quint32;
constexpr TMpusbHandle kMpusbInvalidHandle = 0xFFFFFFFFu;

// Direction argument of MPUSBOpen.
constexpr quint32 kMpusbWrite = 0;
constexpr quint32 kMpusbRead = 1;

// Result of MPUSBRead and MPUSBWrite: 1 means done; anything else is a failure (time-out included).
constexpr quint32 kMpusbSuccess = 1;
constexpr quint32 kMpusbFail = 0;

// The contract every backend keeps. Calls come from one thread at a time, not always the same one
// (a window's monitor run makes them on its worker thread, everything else on the GUI thread or the
// CLI's main thread); none of them may show anything to the user.
class TMpusbBackend {
public:
    virtual ~TMpusbBackend() = default;

    // Version of the driver as four bytes, most significant first. Never blocks.
    virtual quint32 GetDLLVersion() = 0;
    // Number of attached devices that match `vidPid` ("vid_04d8&pid_000c"). May enumerate the bus.
    virtual quint32 GetDeviceCount(const char* vidPid) = 0;
    // Opens endpoint `endpoint` ("\MCHP_EP1") of device number `instance` that matches `vidPid`,
    // for writing (direction 0) or reading (1). Returns a small handle, or kMpusbInvalidHandle.
    virtual TMpusbHandle Open(quint32 instance, const char* vidPid, const char* endpoint,
                              quint32 direction, quint32 reserved) = 0;
    // Sends `length` bytes; blocks at most `timeoutMs`. Stores the count sent in `*sent`.
    // Returns kMpusbSuccess when all bytes went out, otherwise a failure value.
    virtual quint32 Write(TMpusbHandle handle, const void* data, quint32 length, quint32* sent,
                          quint32 timeoutMs) = 0;
    // Receives one reply of at most `length` bytes into `data`; blocks at most `timeoutMs`.
    // Stores the count received in `*received`. Returns kMpusbSuccess when a reply arrived.
    virtual quint32 Read(TMpusbHandle handle, void* data, quint32 length, quint32* received,
                         quint32 timeoutMs) = 0;
    // Closes `handle`; returns non-zero when it was closed.
    virtual quint32 Close(TMpusbHandle handle) = 0;
};

// Installs `backend` (not owned; nullptr removes it) and returns the previous one. Without a
// backend every open fails and every other call returns a failure.
TMpusbBackend* SetMpusbBackend(TMpusbBackend* backend);
TMpusbBackend* MpusbBackend();

quint32 MPUSBGetDLLVersion();
quint32 MPUSBGetDeviceCount(const char* vidPid);
TMpusbHandle MPUSBOpen(quint32 instance, const char* vidPid, const char* endpoint, quint32 direction,
                       quint32 reserved);
quint32 MPUSBWrite(TMpusbHandle handle, const void* data, quint32 length, quint32* sent, quint32 timeoutMs);
quint32 MPUSBRead(TMpusbHandle handle, void* data, quint32 length, quint32* received, quint32 timeoutMs);
quint32 MPUSBClose(TMpusbHandle handle);
