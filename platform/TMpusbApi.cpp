/*
 * Passes each driver call to the one installed backend, or answers with a failure value when there
 * is none. The pointer is shared by the whole process and has no lock, so it must not be exchanged
 * while another thread is inside a call.
 */
#include "platform/TMpusbApi.h"

namespace {
TMpusbBackend* gBackend = nullptr;
}

TMpusbBackend* SetMpusbBackend(TMpusbBackend* backend)
{
    // Returning the old pointer lets a caller put it back later; the backend must outlive its time
    // installed here.
    TMpusbBackend* previous = gBackend;
    gBackend = backend;
    return previous;
}

TMpusbBackend* MpusbBackend()
{
    return gBackend;
}

quint32 MPUSBGetDLLVersion()
{
    return gBackend ? gBackend->GetDLLVersion() : 0;
}

quint32 MPUSBGetDeviceCount(const char* vidPid)
{
    return gBackend ? gBackend->GetDeviceCount(vidPid) : 0;
}

TMpusbHandle MPUSBOpen(quint32 instance, const char* vidPid, const char* endpoint, quint32 direction,
                       quint32 reserved)
{
    return gBackend ? gBackend->Open(instance, vidPid, endpoint, direction, reserved) : kMpusbInvalidHandle;
}

quint32 MPUSBWrite(TMpusbHandle handle, const void* data, quint32 length, quint32* sent, quint32 timeoutMs)
{
    if (!gBackend) {
        // The count is cleared so that the caller finds no stale value.
        if (sent)
            *sent = 0;
        return kMpusbFail;
    }
    return gBackend->Write(handle, data, length, sent, timeoutMs);
}

quint32 MPUSBRead(TMpusbHandle handle, void* data, quint32 length, quint32* received, quint32 timeoutMs)
{
    if (!gBackend) {
        if (received)
            *received = 0;
        return kMpusbFail;
    }
    return gBackend->Read(handle, data, length, received, timeoutMs);
}

quint32 MPUSBClose(TMpusbHandle handle)
{
    return gBackend ? gBackend->Close(handle) : 0;
}
