// A monitor run on the simulated adapter with a fault at each of its exchanges in turn: every kind
// of fault at every exchange must give its message, end with the finishing steps, leave both
// endpoints closed and the capture as far as it got, and the run after it must work.
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"
#include "simulator/TSimAdapter.h"
#include "simulator/TSimScenario.h"
#include "support/TCaptureRecords.h"
#include "support/TRecordingLinkHost.h"
#include "support/TRecordingUiServices.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Two bursts, the adapter (address 5) addressed to talk, a quiet stretch that the loop's flush
// ends, and the adapter ending the run: every kind of exchange of a run occurs at least once.
const char kScenario[] = "# my-address 5\n"
                         "# timeout 1\n"
                         "$01   $3F $5F $40 $36   $06 $06 $06 $06\n"
                         "$0A   $2A $49 $44 $4E $3F $0D $0A   $02 $02 $02 $02 $02 $02 $02\n"
                         "$01   $3F $5F $45 $20   $06 $06 $06 $06\n"
                         "# gap 1500\n"
                         "$0C   $41 $43 $4D $45   $02 $02 $02 $0A\n"
                         "# status 1\n";

// A macro line of 70 characters goes out in two $16 packets.
const QString kMacroLine(70, QLatin1Char('M'));

// What a message names for the request of an exchange.
QString LabelOf(const QByteArray& request)
{
    switch (quint8(request.at(0))) {
    case 0x38:
        return U("$38 EEPROM 61-byte 読出し");
    case 0x10:
        return U("$10 GPIBモニタON");
    case 0x12:
        return U("$12 GPIBモニタ受信");
    case 0x14:
        return U("$14 残データ吸上げ");
    case 0x11:
        return U("$11 GPIBモニタOFF");
    case 0x16:
        return quint8(request.at(1)) & 0x80 ? U("$43 GPIB 連続データ送信中 61-byte以下")
                                            : U("$43 GPIB 連続データ送信中 61-byte越え");
    default:
        return QStringLiteral("?");
    }
}

class MonitorFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fHost.fMacro << kMacroLine;
        // The adapter's clock is the window's tick count, so the quiet stretch ends when the
        // loop's own deadline has passed.
        fUi.fTickStep = 300;
    }
    void TearDown() override { SetMpusbBackend(nullptr); }

    // Plugs in a fresh simulated adapter, with `inject` run on it before the run starts.
    TSimAdapter& Plug(const std::function<void(TSimAdapter&)>& inject = {})
    {
        QString error;
        std::optional<TSimScenario> scenario = TSimScenario::Parse(QString::fromUtf8(kScenario), &error);
        EXPECT_TRUE(scenario) << error.toStdString();
        fSim = std::make_unique<TSimAdapter>(scenario.value_or(TSimScenario{}));
        fSim->SetLatencyMs(0);
        fSim->SetClock([this] { return quint64(fUi.fTick); });
        if (inject)
            inject(*fSim);
        SetMpusbBackend(fSim.get());
        return *fSim;
    }

    TRecordingUiServices fUi;
    std::unique_ptr<TSimAdapter> fSim;
    TQvMpusbapiDll fUsb;
    TSharedCapture fCapture;
    TRecordingLinkHost fHost;
    TMainLink fLink{fUsb, fCapture, fHost};
};

// One run without faults: its exchanges, and the records the store held after each of them.
struct TBaseline {
    std::vector<TSimExchange> fExchanges;
    std::vector<TRecordSpec> fRecords;
    // fCountAfter[k]: records taken by the end of exchange k (from 1); [0] is before any.
    std::vector<qint64> fCountAfter;
};

TBaseline RunBaseline()
{
    TRecordingUiServices ui;
    ui.fTickStep = 300;
    QString error;
    TSimAdapter sim(*TSimScenario::Parse(QString::fromUtf8(kScenario), &error));
    sim.SetLatencyMs(0);
    sim.SetClock([&ui] { return quint64(ui.fTick); });
    TMpusbBackend* previous = SetMpusbBackend(&sim);
    TQvMpusbapiDll usb;
    TSharedCapture capture;
    TRecordingLinkHost host;
    host.fMacro << kMacroLine;
    TMainLink link(usb, capture, host);
    EXPECT_TRUE(link.GpibMonRun());
    SetMpusbBackend(previous);
    EXPECT_TRUE(ui.fBoxes.empty());

    TBaseline base;
    base.fExchanges = sim.Exchanges();
    base.fRecords = RecordsOf(*capture.Read());
    // A monitor reply with data adds a record when it is read; a transmitted line adds its record
    // once its last packet is accepted.
    qint64 count = 0;
    base.fCountAfter.push_back(0);
    for (const TSimExchange& e : base.fExchanges) {
        const quint8 command = quint8(e.fRequest.at(0));
        if ((command == 0x12 || command == 0x14) && quint8(e.fReply.at(1)) == 0 && quint8(e.fReply.at(2)) != 0)
            ++count;
        if (command == 0x12 && quint8(e.fReply.at(1)) != 0 && quint8(e.fReply.at(2)) != 0)
            ADD_FAILURE() << "a status reply with data";
        if (command == 0x16 && (quint8(e.fRequest.at(1)) & 0x80))
            ++count;
        base.fCountAfter.push_back(count);
    }
    return base;
}

TEST_F(MonitorFaultsTest, BaselineRunHasEveryKindOfExchange)
{
    const TBaseline base = RunBaseline();
    QStringList commands;
    for (const TSimExchange& e : base.fExchanges)
        commands << QString::fromLatin1(e.fRequest.left(1).toHex());
    const QString sequence = commands.join(' ');
    // $38, $10, then receive exchanges with and without data, the two packets of the macro line,
    // a flush inside the loop, the status that ends it and the closing $14 $11.
    EXPECT_TRUE(sequence.startsWith(QStringLiteral("38 10 12 12 12 16 16 12"))) << sequence.toStdString();
    EXPECT_TRUE(sequence.contains(QStringLiteral("12 14 12"))) << sequence.toStdString();
    EXPECT_TRUE(sequence.endsWith(QStringLiteral("12 14 11"))) << sequence.toStdString();
    ASSERT_EQ(base.fRecords.size(), 5u);
    EXPECT_EQ(base.fRecords[3].fMode, 5);
    EXPECT_EQ(base.fRecords[3].fDat, kMacroLine.toLatin1());
    EXPECT_EQ(base.fCountAfter.back(), 5);
}

TEST_F(MonitorFaultsTest, EveryFaultAtEveryExchange)
{
    const TBaseline base = RunBaseline();
    const std::vector<TRecordSpec> before{{12, QByteArray("old"), QByteArray(3, '\0')}};
    const struct {
        TSimFault fFault;
        const char* fName;
        bool fWriteSide;
    } faults[] = {
        {TSimFault::WriteFail, "write failure", true},
        {TSimFault::WriteTimeout, "write time-out", true},
        {TSimFault::ReadFail, "read failure", false},
        {TSimFault::ReadTimeout, "read time-out", false},
        {TSimFault::Unplug, "unplugged at the write", true},
        {TSimFault::UnplugAtRead, "unplugged at the read", false},
    };

    for (quint32 k = 1; k <= base.fExchanges.size(); ++k) {
        const QByteArray request = base.fExchanges[k - 1].fRequest;
        const quint8 command = quint8(request.at(0));
        for (const auto& f : faults) {
            const std::string what = "exchange " + std::to_string(k) + " ($"
                                     + QByteArray(1, char(command)).toHex().toStdString() + "), " + f.fName;
            fUi.fBoxes.clear();
            fHost.fLog.clear();
            fHost.fEvents.clear();
            fCapture.Write()->Reset();
            AddRecords(*fCapture.Write(), before);
            Plug([&](TSimAdapter& sim) { sim.InjectFault(k, f.fFault); });

            EXPECT_FALSE(fLink.GpibMonRun()) << what;

            // Only the fault's own message: the endpoints close without complaint, even unplugged.
            EXPECT_EQ(fUi.Texts(), QStringList{U(f.fWriteSide ? "PC→USB 通信エラー\r(" : "USB→PC 通信エラー\r(")
                                               + LabelOf(request) + QLatin1Char(')')})
                << what;
            EXPECT_EQ(fSim->Exchanges().size(), k) << what << ": nothing is sent after a failure";
            EXPECT_FALSE(fUsb.IsOpenTx() || fUsb.IsOpenRx()) << what;

            if (command == 0x38) {
                // The run never started: the window and the capture are as they were.
                EXPECT_TRUE(fHost.fEvents.isEmpty()) << what;
                EXPECT_EQ(RecordsOf(*fCapture.Read()), before) << what;
            } else {
                EXPECT_EQ(fHost.fLog.mid(fHost.fLog.size() - 2),
                          (QStringList{QStringLiteral("\r"), QStringLiteral("<< Stop >>")}))
                    << what;
                EXPECT_EQ(fHost.fEvents.filter(QStringLiteral("running")),
                          (QStringList{QStringLiteral("running 1"), QStringLiteral("running 0")}))
                    << what;
                // The store is emptied only once the monitor is on; then it keeps what came before
                // the failed exchange.
                const std::vector<TRecordSpec> expected =
                    command == 0x10 ? before
                                    : std::vector<TRecordSpec>(base.fRecords.begin(),
                                                               base.fRecords.begin() + base.fCountAfter[k - 1]);
                EXPECT_EQ(RecordsOf(*fCapture.Read()), expected) << what;
            }

            // Plugged in again (a fresh adapter), the next run works and takes the whole capture.
            fUi.fBoxes.clear();
            Plug();
            EXPECT_TRUE(fLink.GpibMonRun()) << what << ": the next run";
            EXPECT_TRUE(fUi.fBoxes.empty()) << what << ": " << fUi.Texts().join('|').toStdString();
            EXPECT_EQ(RecordsOf(*fCapture.Read()), base.fRecords) << what << ": the next run";
            EXPECT_FALSE(fUsb.IsOpenTx() || fUsb.IsOpenRx()) << what;
        }
    }
}

TEST_F(MonitorFaultsTest, StatusAtEveryReceiveAndTransmitExchange)
{
    const TBaseline base = RunBaseline();
    int receives = 0;
    int packets = 0;
    for (quint32 k = 1; k <= base.fExchanges.size(); ++k) {
        const QByteArray request = base.fExchanges[k - 1].fRequest;
        const quint8 command = quint8(request.at(0));
        if (command != 0x12 && command != 0x16)
            continue;
        const std::string what = "exchange " + std::to_string(k);
        fUi.fBoxes.clear();
        fHost.fLog.clear();
        Plug([&](TSimAdapter& sim) { sim.InjectFault(k, TSimFault::Status, 0x2A); });
        const bool complete = fLink.GpibMonRun();
        const std::vector<TRecordSpec> taken(base.fRecords.begin(), base.fRecords.begin() + base.fCountAfter[k - 1]);
        if (command == 0x12) {
            ++receives;
            // Not an error: the loop ends in the orderly way, its closing flush taking what is due.
            EXPECT_TRUE(complete) << what;
            EXPECT_TRUE(fUi.fBoxes.empty()) << what;
            QStringList tail;
            for (size_t n = k; n < fSim->Exchanges().size(); ++n)
                tail << QString::fromLatin1(fSim->Exchanges()[n].fRequest.left(1).toHex());
            EXPECT_EQ(tail.join(' '), QStringLiteral("14 11")) << what;
            const std::vector<TRecordSpec> records = RecordsOf(*fCapture.Read());
            ASSERT_GE(records.size(), taken.size()) << what;
            EXPECT_EQ(std::vector<TRecordSpec>(records.begin(), records.begin() + taken.size()), taken) << what;
            EXPECT_LE(records.size(), taken.size() + 1) << what;
        } else {
            ++packets;
            EXPECT_FALSE(complete) << what;
            EXPECT_EQ(fUi.Texts(), QStringList{U("GPIB 通信エラー Err=0x2A\r(") + LabelOf(request) + QLatin1Char(')')})
                << what;
            EXPECT_EQ(fSim->Exchanges().size(), k) << what;
            // The line that failed leaves no record.
            EXPECT_EQ(RecordsOf(*fCapture.Read()), taken) << what;
        }
        EXPECT_EQ(fHost.fLog.last(), QStringLiteral("<< Stop >>")) << what;
        EXPECT_FALSE(fUsb.IsOpenTx() || fUsb.IsOpenRx()) << what;

        fUi.fBoxes.clear();
        Plug();
        EXPECT_TRUE(fLink.GpibMonRun()) << what << ": the next run";
        EXPECT_EQ(RecordsOf(*fCapture.Read()), base.fRecords) << what << ": the next run";
    }
    EXPECT_GE(receives, 4);
    EXPECT_EQ(packets, 2);
}

} // namespace
