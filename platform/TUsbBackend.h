#pragma once
// The real adapter behind the driver API, over libusb-1.0: endpoints "\MCHP_EPn" of the n-th device
// that matches a "vid_XXXX&pid_XXXX" selector, with bulk or interrupt transfers as the device
// describes them. Every libusb failure becomes the driver's failure result, and LastError() says why.
#include "platform/TMpusbApi.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct libusb_context;
struct libusb_device_handle;

// Vendor and product id of a device selector.
struct TUsbIds {
    quint16 fVid = 0;
    quint16 fPid = 0;
    bool operator==(const TUsbIds&) const = default;
};

// "vid_04d8&pid_000c" (hexadecimal ids, any case) -> {0x04d8, 0x000c}; std::nullopt when malformed.
std::optional<TUsbIds> ParseUsbSelector(const char* vidPid);
// "\MCHP_EPn" (n from 1 to 15) with direction 0 -> OUT endpoint n, with direction 1 -> IN endpoint
// 0x80|n; std::nullopt when malformed.
std::optional<quint8> UsbEndpointAddress(const char* endpoint, quint32 direction);

// What kept the adapter from being used, for a front end to say in its own language.
enum class TUsbProblem {
    None,
    NotAttached, // no device with the selector's ids
    Access,      // this user may not open it (no udev rule)
    Busy,        // another program holds it
    Unplugged,   // it went away while in use
    Other,       // any other failure: LastError() says which
};

class TLibusbBackend : public TMpusbBackend {
public:
    // Starts its own libusb context; when that fails every call fails and LastError() says so.
    TLibusbBackend();
    ~TLibusbBackend() override;
    TLibusbBackend(const TLibusbBackend&) = delete;
    TLibusbBackend& operator=(const TLibusbBackend&) = delete;

    // Why the last failing call failed, with what to do about it when the user can do something.
    const QString& LastError() const { return fLastError; }
    // The libusb error code of that failure (0 when it was not a libusb error).
    int LastErrorCode() const { return fLastErrorCode; }
    // The same failure as a kind.
    TUsbProblem LastProblem() const;

    // libusb's own version, as major.minor.micro.0 in four bytes.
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
    // One opened device with interface 0 claimed, shared by all endpoints opened on it.
    struct TDevice {
        TUsbIds fIds;
        quint32 fInstance = 0;
        libusb_device_handle* fHandle = nullptr;
        int fUsers = 0;
    };
    struct TEndpoint {
        TDevice* fDevice = nullptr;
        quint8 fAddress = 0;
        bool fInterrupt = false;
    };

    TDevice* OpenDevice(const TUsbIds& ids, quint32 instance, const char* vidPid);
    void ReleaseDevice(TDevice* device);
    quint32 Transfer(TMpusbHandle handle, bool in, unsigned char* data, quint32 length,
                     quint32* count, quint32 timeoutMs);
    void SetError(const QString& text, int code = 0);
    quint32 Failed(const QString& text, int code, quint32* count);

    libusb_context* fContext = nullptr;
    std::vector<std::unique_ptr<TDevice>> fDevices;
    std::map<TMpusbHandle, TEndpoint> fEndpoints;
    QString fInitError;
    int fInitErrorCode = 0;
    QString fLastError;
    int fLastErrorCode = 0;
};
