// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <umockdev.h>

#include "support/TEmulatedAdapter.h"

// How libusb meets the emulated device (learnt from a first raw libusb test against umockdev):
// - libusb finds devices through udev, which umockdev redirects to its sysfs tree; the device needs
//   busnum, devnum and a "descriptors" attribute (device descriptor followed by the configuration),
//   and an "N:" line so umockdev creates the node under /dev/bus/usb. The ioctl handler must be
//   attached to that node before the device is added.
// - libusb opens the node and asks USBDEVFS_GET_CAPABILITIES. Claiming is USBDEVFS_CLAIMINTERFACE
//   with the interface number, or, with automatic kernel driver detach, USBDEVFS_DISCONNECT_CLAIM
//   (USBDEVFS_GETDRIVER when it detaches by hand, USBDEVFS_IOCTL to give the interface back to its
//   driver after a release). A bulk or interrupt transfer is one USBDEVFS_SUBMITURB whose URB
//   carries the endpoint address (0x80 set for IN) and the type (USBDEVFS_URB_TYPE_BULK or
//   USBDEVFS_URB_TYPE_INTERRUPT).
// - The node is a socket, so libusb's poll always finds it ready and libusb asks
//   USBDEVFS_REAPURBNDELAY in a tight loop while it waits; "nothing yet" is -1 with EAGAIN. A
//   finished URB is handed back by pointing the reap argument at the submitted URB's data
//   (umockdev_ioctl_data_set_ptr) after filling in status, actual_length and, for IN, the buffer.
// - A URB that is never finished makes libusb's own time-out fire: it sends USBDEVFS_DISCARDURB
//   with the URB's client address, expects the URB back from a reap with status -ENOENT, and
//   reports LIBUSB_ERROR_TIMEOUT. So a held URB shows the host's time-out, measured here.
// - Answering -1/ENODEV makes libusb report LIBUSB_ERROR_NO_DEVICE; a URB in flight when the
//   device goes away ends with -ESHUTDOWN, as the kernel ends it.
// - The handler runs on a worker thread of the test bed with its own main context; every client
//   (open node) gets its own UMockdevIoctlClient object. Its "connected" property turns false when
//   the program closes the node, but the client-vanished signal never came in our runs.

#include <libusb.h>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

constexpr const char* kDevNode = "/dev/bus/usb/001/004";
constexpr const char* kSysPath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4";
// Time-out handed to the simulated adapter's own calls. It never waits (no latency): a reply that
// does not come is held here, so only the host's time-out decides when the transfer ends.
constexpr quint32 kSimWaitMs = 500;

// Device descriptor, then configuration 1 with interface 0 (vendor class) and its two endpoints
// of 64 bytes, OUT 0x01 and IN 0x81; the endpoint attributes and interval differ per type.
QByteArray Descriptors(TEmulatedTransfer transfer)
{
    const char* endpoints = transfer == TEmulatedTransfer::Bulk ? "07050102400000"
                                                                 "07058102400000"
                                                               : "07050103400001"
                                                                 "07058103400001";
    return QByteArray("12010002000000" "40" "d8040c00" "0001" "010200" "01"
                      "09022000" "010100" "8032"
                      "090400000" "2ff000000")
        + endpoints;
}

std::optional<quint8> RequestCommand(const QByteArray& request)
{
    if (request.isEmpty())
        return std::nullopt;
    return static_cast<quint8>(request[0]);
}

} // namespace

struct TEmulatedAdapter::TState {
    // One submitted URB that is not yet handed back.
    struct TFlying {
        UMockdevIoctlClient* fClient;
        UMockdevIoctlData* fUrb; // a reference we own
        size_t fRecord;
    };

    TState(TSimAdapter adapter, TEmulatedTransfer transfer)
        : fAdapter(std::move(adapter)), fTransfer(transfer)
    {
    }

    mutable std::mutex fMutex;
    TSimAdapter fAdapter;
    TEmulatedTransfer fTransfer;
    TMpusbHandle fTx = kMpusbInvalidHandle;
    TMpusbHandle fRx = kMpusbInvalidHandle;

    UMockdevTestbed* fTestbed = nullptr;
    UMockdevIoctlBase* fHandler = nullptr;
    bool fDeviceAdded = false;

    std::vector<TEmulatedUrb> fUrbs;
    std::vector<QByteArray> fRequests;
    QStringList fViolations;
    std::vector<TFlying> fHeld;    // never answered until the host discards them
    std::vector<TFlying> fFinished; // waiting to be reaped
    // Every node ever opened; umockdev tells a closed one by its "connected" property (its
    // client-vanished signal does not come), and closing the node releases its claim, as in the kernel.
    std::vector<UMockdevIoctlClient*> fClients;
    UMockdevIoctlClient* fClaimedBy = nullptr;
    bool fUnplugged = false;
    // Unplugged while answering a request; its sysfs entry is removed on the test's thread, at the
    // next call of the fixture, because the test bed is not ours to change from the worker thread.
    bool fUnplugPending = false;
    std::vector<GSource*> fTimers; // safety limits of held URBs

    std::optional<quint8> fHoldWrite;
    std::optional<quint8> fHoldReply;
    std::optional<quint8> fUnplugCommand;
    int fUnplugCountdown = 0;
    std::optional<quint8> fLastCommand; // command of the last request written

    gboolean HandleIoctl(UMockdevIoctlClient* client);
    void Submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void Reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void Discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void Claim(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void Release(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void Finish(TFlying flying, int status, TEmulatedUrb::TEnd end);
    void UnplugLocked();
    bool Claimed() const { return fClaimedBy && umockdev_ioctl_client_get_connected(fClaimedBy); }
    void ExpireHeld(UMockdevIoctlData* urb);
    void RemoveDevice();
    void RemoveIfUnplugged();
};

namespace {

qint64 NowUs()
{
    return g_get_monotonic_time();
}

gboolean OnHandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer state)
{
    return static_cast<TEmulatedAdapter::TState*>(state)->HandleIoctl(client);
}

void OnClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer state)
{
    auto* s = static_cast<TEmulatedAdapter::TState*>(state);
    std::lock_guard lock(s->fMutex);
    s->fClients.push_back(static_cast<UMockdevIoctlClient*>(g_object_ref(client)));
}

struct TExpiry {
    TEmulatedAdapter::TState* fState;
    UMockdevIoctlData* fUrb;
};

gboolean OnHoldExpired(gpointer data)
{
    auto* expiry = static_cast<TExpiry*>(data);
    expiry->fState->ExpireHeld(expiry->fUrb);
    return G_SOURCE_REMOVE;
}

void FreeExpiry(gpointer data)
{
    auto* expiry = static_cast<TExpiry*>(data);
    g_object_unref(expiry->fUrb);
    delete expiry;
}

UMockdevIoctlData* Resolve(UMockdevIoctlData* data, gsize offset, gsize length)
{
    return umockdev_ioctl_data_resolve(data, offset, length, nullptr);
}

} // namespace

gboolean TEmulatedAdapter::TState::HandleIoctl(UMockdevIoctlClient* client)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    std::lock_guard lock(fMutex);

    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        Reap(client, arg);
        return TRUE;
    }
    if (fUnplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* caps = Resolve(arg, 0, sizeof(quint32));
        const quint32 value = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM
                              | USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        std::memcpy(caps->data, &value, sizeof value);
        g_object_unref(caps);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_SUBMITURB:
        Submit(client, arg);
        return TRUE;
    case USBDEVFS_DISCARDURB:
        Discard(client, arg);
        return TRUE;
    case USBDEVFS_CLAIMINTERFACE:
        Claim(client, arg);
        return TRUE;
    case USBDEVFS_RELEASEINTERFACE:
        Release(client, arg);
        return TRUE;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    case USBDEVFS_GETDRIVER:
        // No kernel driver is bound to the interface, so there is none to detach.
        umockdev_ioctl_client_complete(client, -1, ENODATA);
        return TRUE;
    case USBDEVFS_IOCTL:
        // Giving the interface back to its kernel driver after a release: there is none.
        umockdev_ioctl_client_complete(client, -1, ENODATA);
        return TRUE;
    case USBDEVFS_DISCONNECT_CLAIM:
        // Detaching a kernel driver (there is none) and claiming in one step; the interface
        // number comes first in the argument, as in a plain claim.
        Claim(client, arg);
        return TRUE;
    default:
        fViolations << QStringLiteral("unexpected ioctl 0x%1").arg(request, 0, 16);
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
}

void TEmulatedAdapter::TState::Submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    UMockdevIoctlData* urbData = Resolve(arg, 0, sizeof(usbdevfs_urb));
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    const quint8 wantedType = fTransfer == TEmulatedTransfer::Bulk ? USBDEVFS_URB_TYPE_BULK
                                                                    : USBDEVFS_URB_TYPE_INTERRUPT;
    if (urb->endpoint != kOutEndpoint && urb->endpoint != kInEndpoint) {
        fViolations << QStringLiteral("URB on endpoint 0x%1, which the device does not have")
                           .arg(urb->endpoint, 2, 16, QLatin1Char('0'));
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, ENOENT);
        return;
    }
    if (urb->type != wantedType) {
        fViolations << QStringLiteral("URB of type %1 on endpoint 0x%2, which is of type %3")
                           .arg(urb->type)
                           .arg(urb->endpoint, 2, 16, QLatin1Char('0'))
                           .arg(wantedType);
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    if (fClaimedBy != client) {
        fViolations << QStringLiteral("URB without interface 0 claimed");
    }
    const int length = std::max(urb->buffer_length, 0);
    if (length > 0) {
        // The local copy of the buffer lives as long as urbData, which keeps its resolved children.
        g_object_unref(Resolve(urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer), length));
    }

    TEmulatedUrb record;
    record.fEndpoint = urb->endpoint;
    record.fType = urb->type;
    record.fLength = length;
    record.fSubmittedUs = NowUs();
    fUrbs.push_back(record);
    TFlying flying{client, urbData, fUrbs.size() - 1};
    TEmulatedUrb& rec = fUrbs.back();
    umockdev_ioctl_client_complete(client, 0, 0);

    auto hold = [&] {
        rec.fHeld = true;
        fHeld.push_back(flying);
        auto* expiry = new TExpiry{this, static_cast<UMockdevIoctlData*>(g_object_ref(urbData))};
        GSource* source = g_timeout_source_new(kHoldLimitMs);
        g_source_set_callback(source, OnHoldExpired, expiry, FreeExpiry);
        g_source_attach(source, g_main_context_get_thread_default());
        fTimers.push_back(source);
    };

    if (!rec.IsIn()) {
        const QByteArray request(reinterpret_cast<const char*>(urb->buffer), length);
        if (fHoldWrite && RequestCommand(request) == fHoldWrite) {
            fHoldWrite.reset();
            hold();
            return;
        }
        fLastCommand = RequestCommand(request);
        quint32 sent = 0;
        const bool ok =
            fAdapter.Write(fTx, request.constData(), quint32(length), &sent, kSimWaitMs) == kMpusbSuccess;
        rec.fData = request.left(static_cast<int>(sent));
        fRequests.push_back(request);
        urb->actual_length = static_cast<int>(sent);
        // The firmware refusing a request looks like a stalled endpoint to the host.
        Finish(flying, ok ? 0 : -EPIPE, TEmulatedUrb::TEnd::Completed);
        return;
    }

    if (fUnplugCommand && fLastCommand == fUnplugCommand && --fUnplugCountdown == 0) {
        fUnplugCommand.reset();
        Finish(flying, -ESHUTDOWN, TEmulatedUrb::TEnd::Unplugged);
        UnplugLocked();
        fUnplugPending = true;
        return;
    }
    if (fHoldReply && fLastCommand == fHoldReply) {
        fHoldReply.reset();
        hold();
        return;
    }
    quint8 reply[kMaxPacket] = {};
    quint32 received = 0;
    const quint32 asked = static_cast<quint32>(std::min(length, kMaxPacket));
    if (fAdapter.Read(fRx, reply, asked, &received, kSimWaitMs) != kMpusbSuccess) {
        // No reply from the firmware: the device keeps answering NAK until the host gives up.
        hold();
        return;
    }
    std::memcpy(urb->buffer, reply, received);
    urb->actual_length = static_cast<int>(received);
    rec.fData = QByteArray(reinterpret_cast<const char*>(reply), static_cast<int>(received));
    Finish(flying, 0, TEmulatedUrb::TEnd::Completed);
}

void TEmulatedAdapter::TState::Finish(TFlying flying, int status, TEmulatedUrb::TEnd end)
{
    auto* urb = reinterpret_cast<usbdevfs_urb*>(flying.fUrb->data);
    urb->status = status;
    TEmulatedUrb& rec = fUrbs[flying.fRecord];
    rec.fEnd = end;
    rec.fEndedUs = NowUs();
    fFinished.push_back(flying);
}

void TEmulatedAdapter::TState::Reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    auto it = std::find_if(fFinished.begin(), fFinished.end(),
                           [client](const TFlying& f) { return f.fClient == client; });
    if (it == fFinished.end()) {
        umockdev_ioctl_client_complete(client, -1, fUnplugged ? ENODEV : EAGAIN);
        return;
    }
    TFlying flying = *it;
    fFinished.erase(it);
    UMockdevIoctlData* pointer = Resolve(arg, 0, sizeof(gpointer));
    umockdev_ioctl_data_set_ptr(pointer, 0, flying.fUrb);
    g_object_unref(pointer);
    g_object_unref(flying.fUrb);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void TEmulatedAdapter::TState::Discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    const gulong address = *reinterpret_cast<gulong*>(arg->data);
    auto it = std::find_if(fHeld.begin(), fHeld.end(), [&](const TFlying& f) {
        return f.fClient == client && f.fUrb->client_addr == address;
    });
    if (it == fHeld.end()) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    TFlying flying = *it;
    fHeld.erase(it);
    Finish(flying, -ENOENT, TEmulatedUrb::TEnd::Discarded);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void TEmulatedAdapter::TState::Claim(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    UMockdevIoctlData* number = Resolve(arg, 0, sizeof(unsigned int));
    const unsigned int interface = *reinterpret_cast<unsigned int*>(number->data);
    g_object_unref(number);
    if (interface != 0) {
        fViolations << QStringLiteral("claim of interface %1, which the device does not have").arg(interface);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
    } else if (Claimed() && fClaimedBy != client) {
        umockdev_ioctl_client_complete(client, -1, EBUSY);
    } else {
        fClaimedBy = client;
        umockdev_ioctl_client_complete(client, 0, 0);
    }
}

void TEmulatedAdapter::TState::Release(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    UMockdevIoctlData* number = Resolve(arg, 0, sizeof(unsigned int));
    const unsigned int interface = *reinterpret_cast<unsigned int*>(number->data);
    g_object_unref(number);
    if (interface != 0 || fClaimedBy != client) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    fClaimedBy = nullptr;
    umockdev_ioctl_client_complete(client, 0, 0);
}

void TEmulatedAdapter::TState::UnplugLocked()
{
    fUnplugged = true;
    fClaimedBy = nullptr;
    for (TFlying& flying : fHeld)
        Finish(flying, -ESHUTDOWN, TEmulatedUrb::TEnd::Unplugged);
    fHeld.clear();
}

void TEmulatedAdapter::TState::ExpireHeld(UMockdevIoctlData* urb)
{
    std::lock_guard lock(fMutex);
    auto it = std::find_if(fHeld.begin(), fHeld.end(), [urb](const TFlying& f) { return f.fUrb == urb; });
    if (it == fHeld.end())
        return;
    TFlying flying = *it;
    fHeld.erase(it);
    Finish(flying, -EPROTO, TEmulatedUrb::TEnd::Expired);
}

void TEmulatedAdapter::TState::RemoveDevice()
{
    {
        std::lock_guard lock(fMutex);
        fUnplugPending = false;
    }
    if (fDeviceAdded) {
        umockdev_testbed_remove_device(fTestbed, kSysPath);
        fDeviceAdded = false;
    }
}

void TEmulatedAdapter::TState::RemoveIfUnplugged()
{
    bool pending = false;
    {
        std::lock_guard lock(fMutex);
        pending = fUnplugPending;
    }
    if (pending)
        RemoveDevice();
}

QString TEmulatedAdapter::UnavailableReason()
{
    const QByteArray preload = qgetenv("LD_PRELOAD");
    if (!preload.contains("libumockdev-preload"))
        return QStringLiteral("the emulated USB device needs the umockdev preload library: run this test "
                              "under umockdev-wrapper");
    return {};
}

TEmulatedAdapter::TEmulatedAdapter(TSimAdapter adapter, TEmulatedTransfer transfer)
    : fState(std::make_unique<TState>(std::move(adapter), transfer))
{
    TState& s = *fState;
    s.fTx = s.fAdapter.Open(0, TSimAdapter::kVidPid, TSimAdapter::kEndpoint, kMpusbWrite, 0);
    s.fRx = s.fAdapter.Open(0, TSimAdapter::kVidPid, TSimAdapter::kEndpoint, kMpusbRead, 0);
    s.fAdapter.SetLatencyMs(0);

    s.fTestbed = umockdev_testbed_new();
    s.fHandler = umockdev_ioctl_base_new();
    g_signal_connect(s.fHandler, "handle-ioctl", G_CALLBACK(OnHandleIoctl), &s);
    g_signal_connect(s.fHandler, "client-connected", G_CALLBACK(OnClientConnected), &s);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(s.fTestbed, kDevNode, s.fHandler, &error)) {
        s.fViolations << QStringLiteral("cannot attach the ioctl handler: %1")
                             .arg(QString::fromUtf8(error->message));
        g_error_free(error);
        return;
    }
    const QByteArray device = QByteArray("P: ") + (kSysPath + 4) + "\n"
                              "N: " + (kDevNode + 5) + "\n"
                              "E: SUBSYSTEM=usb\n"
                              "E: DEVTYPE=usb_device\n"
                              "E: DRIVER=usb\n"
                              "E: BUSNUM=001\n"
                              "E: DEVNUM=004\n"
                              "E: DEVNAME=" + kDevNode + "\n"
                              "A: busnum=1\\n\n"
                              "A: devnum=4\\n\n"
                              "A: speed=12\\n\n"
                              "A: bConfigurationValue=1\\n\n"
                              "H: descriptors=" + Descriptors(transfer) + "\n";
    if (!umockdev_testbed_add_from_string(s.fTestbed, device.constData(), &error)) {
        s.fViolations << QStringLiteral("cannot add the device: %1").arg(QString::fromUtf8(error->message));
        g_error_free(error);
        return;
    }
    s.fDeviceAdded = true;
}

TEmulatedAdapter::~TEmulatedAdapter()
{
    TState& s = *fState;
    for (GSource* timer : s.fTimers) {
        g_source_destroy(timer);
        g_source_unref(timer);
    }
    s.RemoveDevice();
    g_object_unref(s.fHandler);
    g_object_unref(s.fTestbed);
    for (TState::TFlying& flying : s.fHeld)
        g_object_unref(flying.fUrb);
    for (TState::TFlying& flying : s.fFinished)
        g_object_unref(flying.fUrb);
    for (UMockdevIoctlClient* client : s.fClients)
        g_object_unref(client);
}

void TEmulatedAdapter::WithAdapter(const std::function<void(TSimAdapter&)>& use)
{
    fState->RemoveIfUnplugged();
    std::lock_guard lock(fState->fMutex);
    use(fState->fAdapter);
}

void TEmulatedAdapter::HoldWrite(quint8 command)
{
    std::lock_guard lock(fState->fMutex);
    fState->fHoldWrite = command;
}

void TEmulatedAdapter::HoldReply(quint8 command)
{
    std::lock_guard lock(fState->fMutex);
    fState->fHoldReply = command;
}

void TEmulatedAdapter::UnplugAtReply(quint8 command, int occurrence)
{
    std::lock_guard lock(fState->fMutex);
    fState->fUnplugCommand = command;
    fState->fUnplugCountdown = occurrence;
}

void TEmulatedAdapter::Unplug()
{
    {
        std::lock_guard lock(fState->fMutex);
        fState->UnplugLocked();
    }
    fState->RemoveDevice();
}

bool TEmulatedAdapter::Unplugged() const
{
    fState->RemoveIfUnplugged();
    std::lock_guard lock(fState->fMutex);
    return fState->fUnplugged;
}

std::vector<TEmulatedUrb> TEmulatedAdapter::Urbs() const
{
    fState->RemoveIfUnplugged();
    std::lock_guard lock(fState->fMutex);
    return fState->fUrbs;
}

std::vector<QByteArray> TEmulatedAdapter::Requests() const
{
    fState->RemoveIfUnplugged();
    std::lock_guard lock(fState->fMutex);
    return fState->fRequests;
}

QStringList TEmulatedAdapter::Violations() const
{
    fState->RemoveIfUnplugged();
    std::lock_guard lock(fState->fMutex);
    return fState->fViolations;
}

int TEmulatedAdapter::OpenCount() const
{
    fState->RemoveIfUnplugged();
    std::lock_guard lock(fState->fMutex);
    const auto& clients = fState->fClients;
    return int(std::count_if(clients.begin(), clients.end(),
                             [](UMockdevIoctlClient* c) { return umockdev_ioctl_client_get_connected(c); }));
}

bool TEmulatedAdapter::WaitForOpenCount(int count, int limitMs) const
{
    const qint64 end = NowUs() + qint64(limitMs) * 1000;
    while (OpenCount() != count) {
        if (NowUs() > end)
            return false;
        g_usleep(1000);
    }
    return true;
}

bool TEmulatedAdapter::InterfaceClaimed() const
{
    fState->RemoveIfUnplugged();
    std::lock_guard lock(fState->fMutex);
    return fState->Claimed();
}

TOtherUsbProgram::TOtherUsbProgram()
{
    int result = libusb_init(&fContext);
    if (result != 0) {
        fError = QString::fromUtf8(libusb_error_name(result));
        fContext = nullptr;
        return;
    }
    fHandle = libusb_open_device_with_vid_pid(fContext, TEmulatedAdapter::kVendorId,
                                              TEmulatedAdapter::kProductId);
    if (!fHandle) {
        fError = QStringLiteral("device not found");
        return;
    }
    result = libusb_claim_interface(fHandle, 0);
    if (result != 0)
        fError = QString::fromUtf8(libusb_error_name(result));
}

TOtherUsbProgram::~TOtherUsbProgram()
{
    if (fHandle) {
        if (fError.isEmpty())
            libusb_release_interface(fHandle, 0);
        libusb_close(fHandle);
    }
    if (fContext)
        libusb_exit(fContext);
}
