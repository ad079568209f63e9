#pragma once
// The simulated adapter presented to libusb as a real USB device 04d8:000c, through umockdev: an
// emulated /dev/bus/usb node and sysfs entry, and an ioctl handler that answers the usbdevfs
// requests libusb makes (claim, submit, reap, discard) from the simulated adapter's firmware logic.
// Every URB is checked against the device's descriptor and recorded with its timing, so a test can
// tell which endpoint, direction and transfer type a backend used and when a held transfer was
// given up. Faults: a transfer that is never answered, an unplugged device, a second program that
// holds the interface.
//
// The test program must run under umockdev-wrapper (LD_PRELOAD of libumockdev-preload); the
// handler runs on umockdev's worker thread, so the simulated adapter is only reached through
// WithAdapter while the fixture lives. Create the fixture before the libusb context that should
// see the device.
#include "simulator/TSimAdapter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

// Transfer type of both endpoints of the emulated device.
enum class TEmulatedTransfer { Bulk, Interrupt };

// One URB as the device saw it.
struct TEmulatedUrb {
    enum class TEnd {
        Pending,   // submitted, not finished yet
        Completed, // answered by the device
        Discarded, // given up by the host (its time-out, or a close)
        Unplugged, // ended by the device going away
        Expired,   // held past the fixture's safety limit: the host never gave it up
    };
    quint8 fEndpoint = 0;   // endpoint address, 0x80 set for IN
    quint8 fType = 0;       // USBDEVFS_URB_TYPE_*
    int fLength = 0;        // buffer length the host asked for
    QByteArray fData;       // bytes written (OUT) or delivered (IN)
    bool fHeld = false;     // the device never answered it
    TEnd fEnd = TEnd::Pending;
    qint64 fSubmittedUs = 0; // monotonic clock
    qint64 fEndedUs = 0;

    bool IsIn() const { return (fEndpoint & 0x80) != 0; }
    // Time from submission to its end, in milliseconds (-1 while pending).
    qint64 DurationMs() const { return fEnd == TEnd::Pending ? -1 : (fEndedUs - fSubmittedUs) / 1000; }
};

class TEmulatedAdapter {
public:
    static constexpr quint16 kVendorId = 0x04d8;
    static constexpr quint16 kProductId = 0x000c;
    static constexpr quint8 kOutEndpoint = 0x01;
    static constexpr quint8 kInEndpoint = 0x81;
    static constexpr int kMaxPacket = 64;
    // A held transfer that the host has not given up after this long is ended with an error, so a
    // backend that waits forever fails its test instead of hanging it.
    static constexpr int kHoldLimitMs = 15000;

    // Why the emulation cannot run in this process (empty when it can).
    static QString UnavailableReason();

    // Adds the device, answered by `adapter`, to a fresh umockdev test bed.
    explicit TEmulatedAdapter(TSimAdapter adapter, TEmulatedTransfer transfer = TEmulatedTransfer::Bulk);
    ~TEmulatedAdapter();
    TEmulatedAdapter(const TEmulatedAdapter&) = delete;
    TEmulatedAdapter& operator=(const TEmulatedAdapter&) = delete;

    // Runs `use` on the simulated adapter while no request is being answered.
    void WithAdapter(const std::function<void(TSimAdapter&)>& use);

    // The next write of a request that starts with `command` is never answered.
    void HoldWrite(quint8 command);
    // The reply to the next request that starts with `command` never comes.
    void HoldReply(quint8 command);
    // The device is unplugged while the host waits for the reply to the `occurrence`-th request
    // (from 1) that starts with `command`.
    void UnplugAtReply(quint8 command, int occurrence = 1);
    // Unplugs the device now.
    void Unplug();
    bool Unplugged() const;

    // Every URB so far, in order of submission.
    std::vector<TEmulatedUrb> Urbs() const;
    // The request bytes of every answered OUT URB, in order.
    std::vector<QByteArray> Requests() const;
    // Everything the host did that a real device of this kind would not accept: a transfer on an
    // endpoint it does not have, the wrong transfer type, an unknown request, ...
    QStringList Violations() const;
    // Number of open device nodes (programs that have the device open).
    int OpenCount() const;
    // umockdev learns of a closed node a moment after the close: waits until OpenCount() is `count`,
    // at most `limitMs`; false when it never got there.
    bool WaitForOpenCount(int count, int limitMs = 5000) const;
    // Whether some program has interface 0 claimed.
    bool InterfaceClaimed() const;

    struct TState;

private:
    std::unique_ptr<TState> fState;
};

// Another program on the same machine that opens the device with its own libusb context and claims
// interface 0, for as long as it lives.
class TOtherUsbProgram {
public:
    TOtherUsbProgram();
    ~TOtherUsbProgram();
    TOtherUsbProgram(const TOtherUsbProgram&) = delete;
    TOtherUsbProgram& operator=(const TOtherUsbProgram&) = delete;

    // Whether it has the interface (empty) or why not.
    const QString& Error() const { return fError; }

private:
    struct libusb_context* fContext = nullptr;
    struct libusb_device_handle* fHandle = nullptr;
    QString fError;
};
