// The real libusb backend, the endpoint channel and the link operations against the simulated
// adapter presented to libusb as a USB device (umockdev). Every test runs with bulk and with
// interrupt endpoints; the emulated device checks each URB's endpoint, direction and type, and a
// held transfer shows the time-out the backend really gave libusb.
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLinkHost_v001.h"
#include "link/TMainLinkProtocol_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"
#include "platform/TUsbBackend.h"
#include "simulator/TSimAdapter.h"
#include "simulator/TSimScenario.h"
#include "support/TEmulatedAdapter.h"
#include "support/TRecordingLinkHost.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>
#include <libusb.h>
#include <linux/usbdevice_fs.h>

#include <memory>
#include <optional>
#include <span>

namespace {

using namespace LinkProtocol;

QString UsbError(const char* label, bool pc2Usb)
{
    const char* prefix = pc2Usb ? "PC→USB 通信エラー\r(" : "USB→PC 通信エラー\r(";
    return QString::fromUtf8(prefix) + QString::fromUtf8(label) + QLatin1Char(')');
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

QByteArray Span(std::span<const quint8> bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

quint8 UrbType(TEmulatedTransfer transfer)
{
    return transfer == TEmulatedTransfer::Bulk ? USBDEVFS_URB_TYPE_BULK : USBDEVFS_URB_TYPE_INTERRUPT;
}

const auto kBothTransfers = ::testing::Values(TEmulatedTransfer::Bulk, TEmulatedTransfer::Interrupt);

std::string TransferName(const ::testing::TestParamInfo<TEmulatedTransfer>& info)
{
    return info.param == TEmulatedTransfer::Bulk ? "Bulk" : "Interrupt";
}

// The first program on the emulated bus: a raw libusb exchange, to show that the device itself
// answers as a real one would before any test blames the backend.
class UsbEmulatedDevice : public ::testing::TestWithParam<TEmulatedTransfer> {};

TEST_P(UsbEmulatedDevice, AnswersRawLibusbOnItsEndpoints)
{
    const QString why = TEmulatedAdapter::UnavailableReason();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TEmulatedAdapter device(TSimAdapter{}, GetParam());
    ASSERT_TRUE(device.Violations().isEmpty()) << device.Violations().join('\n').toStdString();

    libusb_context* context = nullptr;
    ASSERT_EQ(libusb_init(&context), 0);
    libusb_device_handle* handle =
        libusb_open_device_with_vid_pid(context, TEmulatedAdapter::kVendorId, TEmulatedAdapter::kProductId);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(libusb_claim_interface(handle, 0), 0);
    EXPECT_TRUE(device.InterfaceClaimed());

    auto transfer = [&](unsigned char endpoint, unsigned char* data, int length, unsigned int timeoutMs) {
        int done = 0;
        const int rc = GetParam() == TEmulatedTransfer::Bulk
                           ? libusb_bulk_transfer(handle, endpoint, data, length, &done, timeoutMs)
                           : libusb_interrupt_transfer(handle, endpoint, data, length, &done, timeoutMs);
        return std::pair{rc, done};
    };
    unsigned char request[2] = {kCmdRomRead, kRomReadParam};
    EXPECT_EQ(transfer(0x01, request, 2, 500), std::pair(0, 2));
    unsigned char reply[64] = {};
    EXPECT_EQ(transfer(0x81, reply, 64, 500), std::pair(0, 64));
    TSimAdapter::TImage image{};
    device.WithAdapter([&](TSimAdapter& adapter) { image = adapter.Image(); });
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply + kRomImage), kRomImageSize),
              QByteArray(reinterpret_cast<const char*>(image.data()), kRomImageSize));

    // A reply that never comes ends with libusb's own time-out, after the URB was discarded.
    device.HoldReply(kCmdMonRx);
    unsigned char receive[1] = {kCmdMonRx};
    EXPECT_EQ(transfer(0x01, receive, 1, 500).first, 0);
    EXPECT_EQ(transfer(0x81, reply, 64, 300).first, LIBUSB_ERROR_TIMEOUT);
    const std::vector<TEmulatedUrb> urbs = device.Urbs();
    ASSERT_EQ(urbs.size(), 4u);
    EXPECT_EQ(urbs[3].fEnd, TEmulatedUrb::TEnd::Discarded);
    EXPECT_GE(urbs[3].DurationMs(), 290);

    // A transfer on an endpoint the device lacks is refused and noted.
    EXPECT_NE(transfer(0x02, request, 2, 500).first, 0);
    EXPECT_EQ(device.Violations().size(), 1);

    libusb_release_interface(handle, 0);
    libusb_close(handle);
    libusb_exit(context);
    EXPECT_FALSE(device.InterfaceClaimed());
    EXPECT_TRUE(device.WaitForOpenCount(0));
}

INSTANTIATE_TEST_SUITE_P(Transfers, UsbEmulatedDevice, kBothTransfers, TransferName);

// The program's own path: TLibusbBackend behind the driver API, the channel and the link.
class UsbEmulated : public ::testing::TestWithParam<TEmulatedTransfer> {
protected:
    void SetUp() override
    {
        const QString why = TEmulatedAdapter::UnavailableReason();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }

    // The device must be on the bus before the backend's libusb context looks at it.
    void Plug(TSimAdapter adapter)
    {
        fDevice = std::make_unique<TEmulatedAdapter>(std::move(adapter), GetParam());
        ASSERT_TRUE(fDevice->Violations().isEmpty()) << fDevice->Violations().join('\n').toStdString();
        fBackend = std::make_unique<TLibusbBackend>();
        fPrevious = SetMpusbBackend(fBackend.get());
        fUsb = std::make_unique<TQvMpusbapiDll>();
        fLink = std::make_unique<TMainLink>(*fUsb, fCapture, fHost);
    }

    void TearDown() override
    {
        fLink.reset();
        fUsb.reset();
        if (fBackend)
            SetMpusbBackend(fPrevious);
        fBackend.reset();
        fDevice.reset();
    }

    // Every URB went to the endpoint of its direction with the type of the device's endpoints,
    // and the device saw nothing it would refuse.
    void ExpectWellFormedUrbs() const
    {
        EXPECT_TRUE(fDevice->Violations().isEmpty()) << fDevice->Violations().join('\n').toStdString();
        for (const TEmulatedUrb& urb : fDevice->Urbs()) {
            EXPECT_EQ(urb.fType, UrbType(GetParam()));
            if (urb.IsIn()) {
                EXPECT_EQ(urb.fEndpoint, TEmulatedAdapter::kInEndpoint);
                EXPECT_EQ(urb.fLength, 64);
            } else {
                EXPECT_EQ(urb.fEndpoint, TEmulatedAdapter::kOutEndpoint);
            }
        }
    }

    QByteArray Image()
    {
        QByteArray image;
        fDevice->WithAdapter([&](TSimAdapter& adapter) {
            const TSimAdapter::TImage& bytes = adapter.Image();
            image = QByteArray(reinterpret_cast<const char*>(bytes.data()), TSimAdapter::kImageSize);
        });
        return image;
    }

    TRecordingUiServices fUi;
    TRecordingLinkHost fHost;
    TSharedCapture fCapture;
    std::unique_ptr<TEmulatedAdapter> fDevice;
    std::unique_ptr<TLibusbBackend> fBackend;
    TMpusbBackend* fPrevious = nullptr;
    std::unique_ptr<TQvMpusbapiDll> fUsb;
    std::unique_ptr<TMainLink> fLink;
};

TEST_P(UsbEmulated, OpensAndReadsTheEepromImage)
{
    TSimScenario scenario;
    scenario.fMyAddress = 9;
    scenario.fTimeoutS = 7;
    Plug(TSimAdapter(scenario));

    ASSERT_TRUE(fLink->OpenUSBGetROM()) << fUi.Texts().join('\n').toStdString();
    EXPECT_TRUE(fUi.fBoxes.empty());
    EXPECT_EQ(fLink->qvfTOutMs, 8000u);
    EXPECT_EQ(fCapture.Read()->MyAdrs(), 9);
    QByteArray replied;
    for (int i = 0; i < kRomImageSize; ++i)
        replied.append(char(fUsb->GetDataRx(quint8(kRomImage + i))));
    EXPECT_EQ(replied, Image());
    EXPECT_TRUE(fDevice->InterfaceClaimed());

    const std::vector<TEmulatedUrb> urbs = fDevice->Urbs();
    ASSERT_EQ(urbs.size(), 2u);
    EXPECT_EQ(urbs[0].fData, Bytes({kCmdRomRead, kRomReadParam}));
    EXPECT_TRUE(urbs[1].IsIn());
    EXPECT_EQ(urbs[1].fEnd, TEmulatedUrb::TEnd::Completed);
    ExpectWellFormedUrbs();

    EXPECT_TRUE(fLink->CloseUSB());
    EXPECT_FALSE(fDevice->InterfaceClaimed());
    EXPECT_TRUE(fDevice->WaitForOpenCount(0));
}

TEST_P(UsbEmulated, MonitorRunOnARealCaptureAnswersWithTheMacro)
{
    // A function generator at address 10 is asked "*idn?" and addressed to talk; the adapter takes
    // its place at address 10 and answers with the macro's first line.
    QString error;
    std::optional<TSimScenario> scenario = TSimScenario::Load(TestDataPath("hp33120a-idn.sys"), &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    scenario->fMyAddress = 10;
    Plug(TSimAdapter(*scenario));
    fHost.fMacro = {QStringLiteral("PELORIX,33120A,0,1.0"), QStringLiteral("unused")};

    TQvGpibMon recorded;
    ASSERT_EQ(recorded.LoadSys(TestDataPath("hp33120a-idn.sys")).fCode, TLoadSys::Loaded);
    ASSERT_GT(recorded.GetCountI(), 0);

    EXPECT_TRUE(fLink->GpibMonRun()) << fUi.Texts().join('\n').toStdString();
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('\n').toStdString();

    // Every recorded burst arrived as it was recorded; the sent line follows the record that
    // addressed the adapter to talk.
    qint64 sentAt = -1;
    qint64 run = 0;
    for (qint64 i = 0; i < recorded.GetCountI(); ++i, ++run) {
        ASSERT_LT(run, fCapture.Read()->GetCountI());
        const TQvGpibData want = recorded.Data(i);
        const TQvGpibData got = fCapture.Read()->Data(run);
        EXPECT_EQ(got.Mode, want.Mode) << "record " << i;
        EXPECT_EQ(Span(got.Dat), Span(want.Dat)) << "record " << i;
        EXPECT_EQ(Span(got.Cnt), Span(want.Cnt)) << "record " << i;
        if (got.TxEnb) {
            EXPECT_EQ(sentAt, -1) << "addressed to talk twice";
            sentAt = ++run;
            ASSERT_LT(sentAt, fCapture.Read()->GetCountI());
            EXPECT_EQ(fCapture.Read()->Data(sentAt).Mode, kSentRecordMode);
            EXPECT_EQ(Span(fCapture.Read()->Data(sentAt).Dat), QByteArray("PELORIX,33120A,0,1.0"));
        }
    }
    EXPECT_NE(sentAt, -1) << "the adapter was never addressed to talk";
    EXPECT_EQ(fCapture.Read()->GetCountI(), run);
    fDevice->WithAdapter([](TSimAdapter& adapter) {
        ASSERT_EQ(adapter.Transmitted().size(), 1u);
        EXPECT_EQ(adapter.Transmitted()[0], QByteArray("PELORIX,33120A,0,1.0"));
        EXPECT_FALSE(adapter.MonitorOn());
    });

    // The requests in their order on the wire: EEPROM, monitor on, receives with one transmit
    // packet among them, and the closing flush and monitor off.
    const std::vector<QByteArray> requests = fDevice->Requests();
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0], Bytes({kCmdRomRead, kRomReadParam}));
    EXPECT_EQ(requests[1], Bytes({kCmdMonOn}));
    EXPECT_EQ(requests[requests.size() - 2], Bytes({kCmdFlush, kFlushParam}));
    EXPECT_EQ(requests.back(), Bytes({kCmdMonOff}));
    int transmits = 0;
    for (const QByteArray& request : requests) {
        if (quint8(request[0]) == kCmdTx) {
            ++transmits;
            EXPECT_EQ(request.size(), 64);
            EXPECT_EQ(quint8(request[kTxCount]), kTxLastFlag | 20);
        }
    }
    EXPECT_EQ(transmits, 1);
    ExpectWellFormedUrbs();

    ASSERT_GE(fHost.fLog.size(), 2);
    EXPECT_EQ(fHost.fLog.mid(fHost.fLog.size() - 2), QStringList({"\r", "<< Stop >>"}));
    EXPECT_FALSE(fDevice->InterfaceClaimed());
    EXPECT_TRUE(fDevice->WaitForOpenCount(0));
}

// Which request is left without an answer, how long the backend must wait for it, and what the
// user is told.
struct THoldCase {
    const char* fName;
    bool fHoldWrite;
    quint8 fCommand;
    qint64 fTimeoutMs;
    bool fRun; // in a monitor run, else at OpenUSBGetROM
    QString fMessage;
};

TEST_P(UsbEmulated, UnansweredTransfersTimeOutAfterTheirTimeOut)
{
    const THoldCase cases[] = {
        {"EEPROM read reply", false, kCmdRomRead, kShortTOutMs, false, UsbError(kLabelRomRead, false)},
        {"EEPROM read request", true, kCmdRomRead, kShortTOutMs, false, UsbError(kLabelRomRead, true)},
        // Image byte 4 holds 1 s: the receive time-out is 2000 ms.
        {"monitor receive reply", false, kCmdMonRx, 2000, true, UsbError(kLabelMonRx, false)},
    };
    for (const THoldCase& c : cases) {
        SCOPED_TRACE(c.fName);
        TearDown();
        fUi.fBoxes.clear();
        fHost.fLog.clear();
        TSimScenario scenario;
        scenario.fTimeoutS = 1;
        scenario.AddReply(0, 1, Bytes({0x3F}), Bytes({0x04}));
        Plug(TSimAdapter(scenario));
        if (c.fHoldWrite)
            fDevice->HoldWrite(c.fCommand);
        else
            fDevice->HoldReply(c.fCommand);

        EXPECT_FALSE(c.fRun ? fLink->GpibMonRun() : fLink->OpenUSBGetROM());
        EXPECT_EQ(fUi.Texts(), QStringList({c.fMessage}));

        std::optional<TEmulatedUrb> held;
        for (const TEmulatedUrb& urb : fDevice->Urbs()) {
            if (urb.fHeld)
                held = urb;
        }
        ASSERT_TRUE(held);
        EXPECT_EQ(held->IsIn(), !c.fHoldWrite);
        // libusb gave the transfer up itself when the time-out passed. The device's clock starts a
        // moment after libusb's, and a loaded machine may answer the discard late: hence the margins.
        EXPECT_EQ(held->fEnd, TEmulatedUrb::TEnd::Discarded);
        EXPECT_GE(held->DurationMs(), c.fTimeoutMs * 9 / 10);
        EXPECT_LT(held->DurationMs(), c.fTimeoutMs + 1500);
        ExpectWellFormedUrbs();
        // Both endpoints are closed again: the interface is free and the device node closed.
        EXPECT_FALSE(fDevice->InterfaceClaimed());
        EXPECT_TRUE(fDevice->WaitForOpenCount(0));
        if (c.fRun) {
            EXPECT_EQ(fHost.fLog.mid(fHost.fLog.size() - 2), QStringList({"\r", "<< Stop >>"}));
        }
    }
}

TEST_P(UsbEmulated, UnplugInTheMiddleOfARunKeepsTheCapture)
{
    TQvGpibMon recorded;
    ASSERT_EQ(recorded.LoadSys(TestDataPath("hp33120a-idn.sys")).fCode, TLoadSys::Loaded);
    ASSERT_GE(recorded.GetCountI(), 3);
    // Either way the run has taken two bursts when the adapter goes.
    const struct {
        const char* fName;
        bool fWhileWaiting; // else between two exchanges
        QString fMessage;
    } cases[] = {
        {"pulled while the host waits for the third monitor reply", true, UsbError(kLabelMonRx, false)},
        {"pulled between the second and the third receive exchange", false, UsbError(kLabelMonRx, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        TearDown();
        fUi.fBoxes.clear();
        fUi.fPumpCount = 0;
        fHost.fLog.clear();
        QString error;
        std::optional<TSimScenario> scenario = TSimScenario::Load(TestDataPath("hp33120a-idn.sys"), &error);
        ASSERT_TRUE(scenario) << error.toStdString();
        Plug(TSimAdapter(*scenario));
        if (c.fWhileWaiting) {
            fDevice->UnplugAtReply(kCmdMonRx, 3);
            fUi.fOnProcessMessages = nullptr;
        } else {
            fUi.fOnProcessMessages = [this] {
                if (fUi.fPumpCount == 2)
                    fDevice->Unplug();
            };
        }

        EXPECT_FALSE(fLink->GpibMonRun());
        EXPECT_TRUE(fDevice->Unplugged());
        EXPECT_EQ(fBackend->LastErrorCode(), LIBUSB_ERROR_NO_DEVICE);
        ASSERT_FALSE(fUi.fBoxes.empty());
        EXPECT_EQ(fUi.fBoxes.front().fText, c.fMessage);
        // The finishing steps ran: the endpoints are closed and the log has its last lines.
        EXPECT_FALSE(fUsb->IsOpenTx());
        EXPECT_FALSE(fUsb->IsOpenRx());
        EXPECT_EQ(fHost.fLog.mid(fHost.fLog.size() - 2), QStringList({"\r", "<< Stop >>"}));
        // The bursts received before the unplug are kept.
        ASSERT_EQ(fCapture.Read()->GetCountI(), 2);
        for (qint64 i = 0; i < 2; ++i) {
            EXPECT_EQ(Span(fCapture.Read()->Data(i).Dat), Span(recorded.Data(i).Dat));
            EXPECT_EQ(Span(fCapture.Read()->Data(i).Cnt), Span(recorded.Data(i).Cnt));
        }
        ExpectWellFormedUrbs();
        EXPECT_TRUE(fDevice->WaitForOpenCount(0));

        // With the adapter gone, the next run does not start.
        fUi.fBoxes.clear();
        EXPECT_FALSE(fLink->GpibMonRun());
        EXPECT_EQ(fUi.Texts(), QStringList({UsbError(kLabelOpenTx, true)}));
        EXPECT_EQ(fCapture.Read()->GetCountI(), 2);
    }
    fUi.fOnProcessMessages = nullptr;
}

TEST_P(UsbEmulated, AnotherProgramHoldingTheInterfaceKeepsTheAdapterBusy)
{
    Plug(TSimAdapter{});
    {
        TOtherUsbProgram other;
        ASSERT_TRUE(other.Error().isEmpty()) << other.Error().toStdString();

        EXPECT_FALSE(fLink->OpenUSBGetROM());
        EXPECT_EQ(fUi.Texts(), QStringList({UsbError(kLabelOpenTx, true)}));
        EXPECT_EQ(fBackend->LastErrorCode(), LIBUSB_ERROR_BUSY);
        EXPECT_TRUE(fDevice->Requests().empty());
        EXPECT_TRUE(fDevice->WaitForOpenCount(1)); // the other program's
    }
    // Once the other program lets go, the adapter opens.
    fUi.fBoxes.clear();
    EXPECT_TRUE(fLink->OpenUSBGetROM()) << fUi.Texts().join('\n').toStdString();
    EXPECT_TRUE(fUi.fBoxes.empty());
    ExpectWellFormedUrbs();
}

TEST_P(UsbEmulated, ClosesAndOpensAgain)
{
    Plug(TSimAdapter{});
    ASSERT_TRUE(fLink->OpenUSBGetROM());
    const quint32 timeout = fLink->qvfTOutMs;
    ASSERT_TRUE(fLink->CloseUSB());
    EXPECT_FALSE(fDevice->InterfaceClaimed());
    EXPECT_TRUE(fDevice->WaitForOpenCount(0));

    // The interface is really free: another program may claim it now, and let it go again.
    {
        TOtherUsbProgram other;
        EXPECT_TRUE(other.Error().isEmpty()) << other.Error().toStdString();
    }

    ASSERT_TRUE(fLink->OpenUSBGetROM()) << fUi.Texts().join('\n').toStdString();
    EXPECT_EQ(fLink->qvfTOutMs, timeout);
    EXPECT_TRUE(fLink->GpibMonStop());
    EXPECT_TRUE(fLink->CloseUSB());
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('\n').toStdString();

    const std::vector<QByteArray> requests = fDevice->Requests();
    EXPECT_EQ(requests, std::vector<QByteArray>({Bytes({kCmdRomRead, kRomReadParam}),
                                                 Bytes({kCmdRomRead, kRomReadParam}), Bytes({kCmdMonOff})}));
    ExpectWellFormedUrbs();
    EXPECT_TRUE(fDevice->WaitForOpenCount(0));
}

INSTANTIATE_TEST_SUITE_P(Transfers, UsbEmulated, kBothTransfers, TransferName);

} // namespace
