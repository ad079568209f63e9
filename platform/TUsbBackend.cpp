/*
 * Turns the driver API's calls into libusb transfers on interface 0. Open checks the selector and
 * endpoint name, opens or reuses the device, looks up the endpoint's transfer type and files the
 * result under a handle; Read and Write meet in Transfer, which looks that handle up. Endpoints
 * with the same ids and instance share one claimed device, which is closed along with its last
 * endpoint. Failures of Open, Close and transfers leave text and code in one last error, which a
 * successful Open clears but a successful transfer leaves standing.
 */
#include "platform/TUsbBackend.h"

#include <QRegularExpression>
#include <algorithm>
#include <libusb.h>

namespace {

constexpr int kInterface = 0;
constexpr quint8 kInFlag = 0x80;
// Used in the error text alone: the pattern in UsbEndpointAddress spells the stem out itself, so a
// change has to be made in both.
constexpr const char* kEndpointStem = "\\MCHP_EP";

// An installed program has its rule in place already; only a build tree needs it copied.
const QString kAccessHint = QStringLiteral(
    "This user may not open the adapter: the udev rule 70-pelorix8.rules is not in effect. An "
    "installed Pelorix8 keeps it in lib/udev/rules.d: reload udev with sudo udevadm control --reload "
    "&& sudo udevadm trigger. Run from a build tree, install it once: sudo cp "
    "scripts/udev/70-pelorix8.rules /etc/udev/rules.d/ && sudo udevadm control --reload && sudo "
    "udevadm trigger. Then plug the adapter in again (see docs/usb-access.md).");

QString LibusbText(int code)
{
    return QString::fromUtf8(libusb_error_name(code));
}

// What the user reads when a libusb call failed, with advice where there is any.
QString Explain(const QString& what, int code)
{
    QString text = QStringLiteral("%1: %2").arg(what, LibusbText(code));
    switch (code) {
    case LIBUSB_ERROR_ACCESS:
        text += QStringLiteral(". ") + kAccessHint;
        break;
    case LIBUSB_ERROR_BUSY:
        text += QStringLiteral(". Another program holds the adapter; close it and try again.");
        break;
    case LIBUSB_ERROR_NO_DEVICE:
        text += QStringLiteral(". The adapter was unplugged.");
        break;
    default:
        break;
    }
    return text;
}

} // namespace

std::optional<TUsbIds> ParseUsbSelector(const char* vidPid)
{
    if (!vidPid)
        return std::nullopt;
    // Exactly four hexadecimal digits for each id keep the values within 16 bits, so the
    // conversions below need no check of their own.
    static const QRegularExpression pattern(QStringLiteral("^vid_([0-9a-f]{4})&pid_([0-9a-f]{4})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QLatin1String(vidPid));
    if (!match.hasMatch())
        return std::nullopt;
    return TUsbIds{match.captured(1).toUShort(nullptr, 16), match.captured(2).toUShort(nullptr, 16)};
}

std::optional<quint8> UsbEndpointAddress(const char* endpoint, quint32 direction)
{
    if (!endpoint || direction > kMpusbRead)
        return std::nullopt;
    // Four backslashes here are two in the expression and match one in the name. Endpoint 0,
    // leading zeros and numbers over 15 do not match, so the number stays clear of the direction
    // flag: endpoint 1 gives 0x81 for reading and 0x01 for writing.
    static const QRegularExpression pattern(QStringLiteral("^\\\\MCHP_EP([1-9]|1[0-5])$"));
    const QRegularExpressionMatch match = pattern.match(QLatin1String(endpoint));
    if (!match.hasMatch())
        return std::nullopt;
    const quint8 number = quint8(match.captured(1).toUInt());
    return direction == kMpusbRead ? quint8(kInFlag | number) : number;
}

TLibusbBackend::TLibusbBackend()
{
    // A failure is kept rather than thrown: fContext stays null, and Open puts this saved text and
    // code back, since another error may have replaced the last one by then.
    const int rc = libusb_init(&fContext);
    if (rc != 0) {
        fContext = nullptr;
        fInitError = Explain(QStringLiteral("USB access could not be started"), rc);
        fInitErrorCode = rc;
        SetError(fInitError, rc);
    }
}

TLibusbBackend::~TLibusbBackend()
{
    // Endpoints still open do not matter here: going by device closes each handle once, however
    // many users it has. It has to happen before libusb_exit ends the context.
    for (const std::unique_ptr<TDevice>& device : fDevices) {
        libusb_release_interface(device->fHandle, kInterface);
        libusb_close(device->fHandle);
    }
    if (fContext)
        libusb_exit(fContext);
}

TUsbProblem TLibusbBackend::LastProblem() const
{
    // The empty text, not the code, means no failure: errors found without libusb, such as a
    // malformed selector, carry code 0 and come out as Other.
    if (fLastError.isEmpty())
        return TUsbProblem::None;
    switch (fLastErrorCode) {
    case LIBUSB_ERROR_NOT_FOUND:
        return TUsbProblem::NotAttached;
    case LIBUSB_ERROR_ACCESS:
        return TUsbProblem::Access;
    case LIBUSB_ERROR_BUSY:
        return TUsbProblem::Busy;
    case LIBUSB_ERROR_NO_DEVICE:
        return TUsbProblem::Unplugged;
    default:
        return TUsbProblem::Other;
    }
}

void TLibusbBackend::SetError(const QString& text, int code)
{
    fLastError = text;
    fLastErrorCode = code;
}

quint32 TLibusbBackend::Failed(const QString& text, int code, quint32* count)
{
    SetError(text, code);
    if (count)
        *count = 0;
    return kMpusbFail;
}

quint32 TLibusbBackend::GetDLLVersion()
{
    // Version 1.0.27, for example, comes back as 0x01001B00.
    const libusb_version* version = libusb_get_version();
    // The nano number (a build count) does not fit a byte; the fourth byte stays 0.
    return quint32(version->major & 0xFF) << 24 | quint32(version->minor & 0xFF) << 16
           | quint32(version->micro & 0xFF) << 8;
}

quint32 TLibusbBackend::GetDeviceCount(const char* vidPid)
{
    const std::optional<TUsbIds> ids = ParseUsbSelector(vidPid);
    if (!ids || !fContext)
        return 0;
    libusb_device** list = nullptr;
    const ssize_t total = libusb_get_device_list(fContext, &list);
    quint32 count = 0;
    // When the listing fails, total is negative: the loop does not run, nothing is freed and the
    // answer is 0.
    for (ssize_t i = 0; i < total; ++i) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0 && descriptor.idVendor == ids->fVid
            && descriptor.idProduct == ids->fPid)
            ++count;
    }
    if (total >= 0)
        libusb_free_device_list(list, 1);
    return count;
}

TLibusbBackend::TDevice* TLibusbBackend::OpenDevice(const TUsbIds& ids, quint32 instance,
                                                    const char* vidPid)
{
    // A further endpoint on the same adapter gets the device already open, since interface 0 is
    // claimed once for all of them. Open raises the user count, not this method.
    for (const std::unique_ptr<TDevice>& device : fDevices) {
        if (device->fIds == ids && device->fInstance == instance)
            return device.get();
    }
    libusb_device** list = nullptr;
    const ssize_t total = libusb_get_device_list(fContext, &list);
    if (total < 0) {
        SetError(Explain(QStringLiteral("the USB devices could not be listed"), int(total)), int(total));
        return nullptr;
    }
    libusb_device* found = nullptr;
    quint32 seen = 0;
    for (ssize_t i = 0; i < total && !found; ++i) {
        libusb_device_descriptor descriptor;
        // seen++ is reached only when both ids match, so instance 1 passes over the first matching
        // device and takes the second, in the order of libusb's list.
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0 && descriptor.idVendor == ids.fVid
            && descriptor.idProduct == ids.fPid && seen++ == instance)
            found = list[i];
    }
    libusb_device_handle* handle = nullptr;
    int rc = LIBUSB_ERROR_NOT_FOUND;
    // Opening has to come before the list is freed: freeing drops the list's references to the
    // devices, while an open handle holds its own.
    if (found)
        rc = libusb_open(found, &handle);
    libusb_free_device_list(list, 1);
    if (!found) {
        // Instances count from 0 but the text counts from 1, so instance 1 is reported as number
        // 2.
        SetError(instance == 0 ? QStringLiteral("No adapter (%1) is attached.").arg(QLatin1String(vidPid))
                               : QStringLiteral("No adapter number %1 (%2) is attached.")
                                     .arg(instance + 1)
                                     .arg(QLatin1String(vidPid)),
                 LIBUSB_ERROR_NOT_FOUND);
        return nullptr;
    }
    if (rc != 0) {
        SetError(Explain(QStringLiteral("The adapter (%1) cannot be opened").arg(QLatin1String(vidPid)), rc),
                 rc);
        return nullptr;
    }
    // A kernel driver that grabbed the interface is detached for as long as we hold it; platforms
    // without kernel drivers answer "not supported", which is fine.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    // No TDevice owns the handle yet, so a failed claim has to close it here.
    rc = libusb_claim_interface(handle, kInterface);
    if (rc != 0) {
        libusb_close(handle);
        SetError(Explain(QStringLiteral("The adapter's interface cannot be claimed"), rc), rc);
        return nullptr;
    }
    // Each TDevice has its own allocation because fEndpoints keeps plain pointers to it, which
    // must hold while the vector grows or shrinks. It starts with no users: Open has to count
    // itself in before ReleaseDevice may be called.
    fDevices.push_back(std::make_unique<TDevice>(TDevice{ids, instance, handle, 0}));
    return fDevices.back().get();
}

// Gives back one use; the last one closes the device and destroys its record, so the caller must
// not touch the pointer afterwards.
void TLibusbBackend::ReleaseDevice(TDevice* device)
{
    if (--device->fUsers > 0)
        return;
    // Releasing an unplugged device fails; closing it still frees what libusb holds.
    libusb_release_interface(device->fHandle, kInterface);
    libusb_close(device->fHandle);
    std::erase_if(fDevices, [device](const std::unique_ptr<TDevice>& d) { return d.get() == device; });
}

TMpusbHandle TLibusbBackend::Open(quint32 instance, const char* vidPid, const char* endpoint,
                                  quint32 direction, quint32)
{
    // The arguments are checked before the context, so a malformed selector is reported as such
    // even when libusb did not start.
    const std::optional<TUsbIds> ids = ParseUsbSelector(vidPid);
    if (!ids) {
        SetError(QStringLiteral("\"%1\" is not a device selector like vid_04d8&pid_000c.")
                     .arg(QLatin1String(vidPid ? vidPid : "")));
        return kMpusbInvalidHandle;
    }
    const std::optional<quint8> address = UsbEndpointAddress(endpoint, direction);
    if (!address) {
        SetError(QStringLiteral("\"%1\" with direction %2 names no endpoint (%3n, n from 1 to 15).")
                     .arg(QLatin1String(endpoint ? endpoint : ""))
                     .arg(direction)
                     .arg(QLatin1String(kEndpointStem)));
        return kMpusbInvalidHandle;
    }
    if (!fContext) {
        SetError(fInitError, fInitErrorCode);
        return kMpusbInvalidHandle;
    }
    TDevice* device = OpenDevice(*ids, instance, vidPid);
    if (!device)
        return kMpusbInvalidHandle;
    // Counted before the descriptor is read, so that the failure path below can undo it with
    // ReleaseDevice, which closes the device unless another endpoint still uses it.
    ++device->fUsers;

    // The transfer type comes from the endpoint's descriptor: the firmware may use bulk or interrupt.
    std::optional<bool> interrupt;
    libusb_config_descriptor* config = nullptr;
    int rc = libusb_get_active_config_descriptor(libusb_get_device(device->fHandle), &config);
    if (rc == 0) {
        // The empty interrupt doubles as the signal to go on: the two outer loops stop once a bulk
        // or interrupt endpoint with the wanted address has set it.
        for (int i = 0; i < config->bNumInterfaces && !interrupt; ++i) {
            const libusb_interface& usbInterface = config->interface[i];
            for (int a = 0; a < usbInterface.num_altsetting && !interrupt; ++a) {
                const libusb_interface_descriptor& setting = usbInterface.altsetting[a];
                if (setting.bInterfaceNumber != kInterface || setting.bAlternateSetting != 0)
                    continue;
                for (int e = 0; e < setting.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = setting.endpoint[e];
                    if (ep.bEndpointAddress == *address) {
                        const int type = ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
                        if (type == LIBUSB_TRANSFER_TYPE_BULK || type == LIBUSB_TRANSFER_TYPE_INTERRUPT)
                            interrupt = type == LIBUSB_TRANSFER_TYPE_INTERRUPT;
                    }
                }
            }
        }
        libusb_free_config_descriptor(config);
    }
    if (!interrupt) {
        SetError(rc != 0 ? Explain(QStringLiteral("The adapter's configuration cannot be read"), rc)
                         : QStringLiteral("The adapter has no bulk or interrupt endpoint 0x%1.")
                               .arg(*address, 2, 16, QLatin1Char('0')),
                 rc);
        ReleaseDevice(device);
        return kMpusbInvalidHandle;
    }

    // Takes the lowest free number, so numbers are used again after Close: with 1 and 3 open, the
    // next handle is 2.
    TMpusbHandle handle = 1;
    while (fEndpoints.count(handle))
        ++handle;
    fEndpoints[handle] = TEndpoint{device, *address, *interrupt};
    SetError(QString(), 0);
    return handle;
}

quint32 TLibusbBackend::Transfer(TMpusbHandle handle, bool in, unsigned char* data, quint32 length,
                                 quint32* count, quint32 timeoutMs)
{
    if (count)
        *count = 0;
    const auto it = fEndpoints.find(handle);
    // A handle works in one direction only: reading through one opened for writing is refused
    // before anything reaches the device.
    if (it == fEndpoints.end() || bool(it->second.fAddress & kInFlag) != in)
        return Failed(QStringLiteral("Handle %1 is not an open %2 endpoint.")
                          .arg(handle)
                          .arg(in ? QStringLiteral("read") : QStringLiteral("write")),
                      0, count);
    if (length > 0 && !data)
        return Failed(QStringLiteral("No buffer for %1 bytes.").arg(length), 0, count);
    const TEndpoint& endpoint = it->second;
    int transferred = 0;
    // libusb waits for ever on a time-out of 0; the driver never does.
    const unsigned int timeout = std::max<quint32>(timeoutMs, 1);
    const int rc = endpoint.fInterrupt
                       ? libusb_interrupt_transfer(endpoint.fDevice->fHandle, endpoint.fAddress, data,
                                                   int(length), &transferred, timeout)
                       : libusb_bulk_transfer(endpoint.fDevice->fHandle, endpoint.fAddress, data,
                                              int(length), &transferred, timeout);
    // Stored before rc is examined, so a read that times out partway still reports the bytes that
    // came. The failures below pass a null count to keep this value from being zeroed.
    if (count)
        *count = quint32(std::max(transferred, 0));
    const QString what = in ? QStringLiteral("Reading from the adapter failed")
                            : QStringLiteral("Writing to the adapter failed");
    if (rc != 0)
        return Failed(Explain(what, rc), rc, nullptr);
    // A write counts only when every byte went out.
    if (!in && quint32(transferred) != length)
        return Failed(QStringLiteral("%1: %2 of %3 bytes sent.").arg(what).arg(transferred).arg(length), 0,
                      nullptr);
    // A read of fewer bytes than asked for also ends here as a success, and only the count shows
    // it.
    return kMpusbSuccess;
}

quint32 TLibusbBackend::Write(TMpusbHandle handle, const void* data, quint32 length, quint32* sent,
                              quint32 timeoutMs)
{
    // libusb takes a non-const buffer for both directions; an OUT transfer only reads it.
    return Transfer(handle, false, static_cast<unsigned char*>(const_cast<void*>(data)), length, sent,
                    timeoutMs);
}

quint32 TLibusbBackend::Read(TMpusbHandle handle, void* data, quint32 length, quint32* received,
                             quint32 timeoutMs)
{
    return Transfer(handle, true, static_cast<unsigned char*>(data), length, received, timeoutMs);
}

quint32 TLibusbBackend::Close(TMpusbHandle handle)
{
    const auto it = fEndpoints.find(handle);
    if (it == fEndpoints.end()) {
        SetError(QStringLiteral("Handle %1 is not open.").arg(handle));
        return 0;
    }
    // The pointer is taken out before erase makes the iterator invalid, and the entry goes first
    // so that no endpoint is left pointing at a device ReleaseDevice destroys.
    TDevice* device = it->second.fDevice;
    fEndpoints.erase(it);
    ReleaseDevice(device);
    return 1;
}
