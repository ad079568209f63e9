// The monitor run against the scripted driver: the order of the exchanges, the flush deadlines on
// the injected clock, what ends the loop, the macro answers, each failure and its finishing steps.
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLink_v001.h"
#include "link/THostClock.h"
#include "capture/TKeepLimit.h"
#include "capture/TSharedCapture.h"
#include "simulator/TSimAdapter.h"
#include "support/TRecordingLinkHost.h"
#include "support/TRecordingUiServices.h"
#include "support/TScriptedDriver.h"
#include "support/TTempDir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using TKind = TScriptedCall::TKind;

// Decodes the literal as UTF-8, which the Japanese messages and the arrow in the error texts need
// to compare equal.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The length is given because the second byte is zero: built from the bare literal, the array
// would stop there and hold one byte instead of two.
const QByteArray kRom("\x38\x00", 2);
const QByteArray kMonOn(1, '\x10');
const QByteArray kMonRx(1, '\x12');
const QByteArray kFlush("\x14\x01", 2);
const QByteArray kMonOff(1, '\x11');
// A full 64-byte reply with status 0 in byte 1 and count 0 in byte 2, so it reads as success
// without data.
const QByteArray kZeros(64, '\0');

// Own monitor address 5: a command record with 0x45 (MTA 5) asks for a macro line.
constexpr quint8 kOwn = 5;

// The $38 reply the run starts from. Byte 11 carries the monitor's own address, which decides
// later whether a talk address in the traffic is meant for it.
QByteArray RomReply()
{
    QByteArray reply(64, '\0');
    reply[7] = 3;
    reply[11] = static_cast<char>(kOwn);
    return reply;
}

// Builds a $12 or $14 reply: status in byte 1, data count in byte 2, data from byte 3, one count
// value per data byte from byte 33, and the mode in byte 63. The data must be at most 30 bytes;
// with 31 the last one would land on byte 33, where the count values begin.
QByteArray MonReply(quint8 mode, const QByteArray& dat, quint8 status = 0)
{
    QByteArray reply(64, '\0');
    reply[1] = static_cast<char>(status);
    reply[2] = static_cast<char>(dat.size());
    for (int i = 0; i < dat.size(); ++i) {
        reply[3 + i] = dat[i];
        // Count values rise from 2 so that each byte has a different one: "ABC\n" gets 2, 3, 4, 5,
        // and a shifted or mixed-up copy shows in the comparison.
        reply[33 + i] = static_cast<char>(0x02 + i);
    }
    reply[63] = static_cast<char>(mode);
    return reply;
}

// A command reply in mode 1 whose last byte is 0x45, that is 0x40 + 5, the talk address of kOwn.
// In a $12 reply it makes the run send a macro line.
QByteArray AddressedToTalk()
{
    return MonReply(1, QByteArray("\x3F\x5F\x45", 3));
}

// Copies the span into an array of its own, so record fields can be compared with expected byte
// arrays.
QByteArray Bytes(std::span<const quint8> bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The data bytes a $16 packet carries.
QByteArray TxData(const QByteArray& packet)
{
    // The low seven bits of byte 1 are the length and the top bit marks the last packet of a line:
    // 0x85 gives 5 bytes, 0x3C gives 60 with more to follow.
    return packet.mid(3, static_cast<quint8>(packet[1]) & 0x7F);
}

// Runs TMainLink against scripted replies, an injected clock and a recording window. A test queues
// the exchanges in the order they are due, calls GpibMonRun, then compares requests, records and
// events. Once the queue is used up, a test's fResponder answers what still comes.
class RunTest : public ::testing::Test {
protected:
    // Queues the two exchanges that open a run, $38 and then $10. The script is kept in order, so
    // this goes before a test's own expectations.
    void Prelude()
    {
        fDriver.Expect(kRom, RomReply());
        fDriver.Expect(kMonOn, kZeros);
    }
    // Command bytes of every request, as hex.
    QString Commands() const
    {
        // Takes just the command byte of each request, so a test can state the order of a whole
        // run as one short string such as "38 10 14 11".
        QStringList commands;
        for (const QByteArray& request : fDriver.Requests())
            commands << QString::fromLatin1(request.left(1).toHex());
        return commands.join(' ');
    }
    // Picks out the $16 packets, leaving the polls and flushes between them aside.
    std::vector<QByteArray> TxRequests() const
    {
        std::vector<QByteArray> packets;
        for (const QByteArray& request : fDriver.Requests()) {
            if (request[0] == '\x16')
                packets.push_back(request);
        }
        return packets;
    }
    // Checks both directions: no request differed from the script, and no scripted exchange was
    // left unused.
    void ExpectScriptKept()
    {
        EXPECT_TRUE(fDriver.fProblems.isEmpty()) << fDriver.fProblems.join('\n').toStdString();
        EXPECT_TRUE(fDriver.ScriptDone());
    }
    // Compares just the last six events, so it fits runs with different logs before them. It also
    // expects both endpoints closed, so it does not fit a run whose closing fails.
    void ExpectFinished()
    {
        const QStringList tail{QStringLiteral("log enabled 1"), QStringLiteral("macro enabled 1"),
                               QStringLiteral("busy 0"),        QStringLiteral("running 0"),
                               QStringLiteral("log \r"),        QStringLiteral("log << Stop >>")};
        EXPECT_EQ(fHost.fEvents.mid(fHost.fEvents.size() - tail.size()), tail);
        EXPECT_FALSE(fUsb.IsOpenTx() || fUsb.IsOpenRx());
        EXPECT_FALSE(fLink.IsRunning());
    }

    TRecordingUiServices fUi;
    TScriptedDriver fDriver;
    TQvMpusbapiDll fUsb;
    TSharedCapture fCapture;
    TRecordingLinkHost fHost;
    // Declared last because it is built from the three members before it, which must exist first
    // and outlive it.
    TMainLink fLink{fUsb, fCapture, fHost};
};

// With Escape already held, the loop ends before its first $12, but the closing $14 and $11 are
// still sent.
TEST_F(RunTest, EscapeHeldAtTheStartClosesAtOnce)
{
    // An old record and an old log line are put in first, so that the checks below show the start
    // of a run clearing both.
    fCapture.Write()->AddI(12);
    fHost.fLog << QStringLiteral("old");
    fUi.fEscapeHeld = true;
    Prelude();
    fDriver.Expect(kFlush, kZeros);
    fDriver.Expect(kMonOff, kZeros);

    EXPECT_TRUE(fLink.GpibMonRun());
    EXPECT_EQ(Commands(), QStringLiteral("38 10 14 11"));
    // The four exchanges here all wait 500 ms; the 4000 ms wait belongs to $12 and $16, which this
    // run does not reach.
    for (const TScriptedCall& read : fDriver.CallsOf(TKind::Read))
        EXPECT_EQ(read.fTimeoutMs, 500u);
    // The full order matters: the log is cleared before the opening lines are written, and the
    // controls are enabled again before the closing lines.
    EXPECT_EQ(fHost.fEvents,
              (QStringList{QStringLiteral("log enabled 0"), QStringLiteral("log clear"),
                           U("log [ESC]キーを押すと停止します。"), QStringLiteral("log << START >>"),
                           QStringLiteral("log \r"), QStringLiteral("macro enabled 0"), QStringLiteral("busy 1"),
                           QStringLiteral("running 1"), QStringLiteral("log enabled 1"),
                           QStringLiteral("macro enabled 1"), QStringLiteral("busy 0"),
                           QStringLiteral("running 0"), QStringLiteral("log \r"),
                           QStringLiteral("log << Stop >>")}));
    EXPECT_EQ(fCapture.Read()->GetCountI(), 0);
    // Messages are handled after a $12 reply, and there was none.
    EXPECT_EQ(fUi.fPumpCount, 0);
    EXPECT_TRUE(fUi.fBoxes.empty());
    ExpectFinished();
    ExpectScriptKept();
}

// Three polls show the three outcomes: data makes a record, an empty reply makes none, and status
// 3 ends the loop with its "lost" dropped. The closing flush then adds "OK" as the second record.
TEST_F(RunTest, RepliesBecomeRecordsAndStatusEndsTheLoopWithoutTakingItsData)
{
    Prelude();
    fDriver.Expect(kMonRx, MonReply(12, "ABC\n"));
    fDriver.Expect(kMonRx, MonReply(12, {}));
    fDriver.Expect(kMonRx, MonReply(12, "lost", 3));
    fDriver.Expect(kFlush, MonReply(12, "OK"));
    fDriver.Expect(kMonOff, kZeros);

    EXPECT_TRUE(fLink.GpibMonRun());
    EXPECT_EQ(Commands(), QStringLiteral("38 10 12 12 12 14 11"));
    // Reads are numbered in the order of the requests: 0 is $38, 1 is $10, 2 to 4 are the $12
    // polls, 5 is the closing $14 and 6 is $11.
    const auto reads = fDriver.CallsOf(TKind::Read);
    EXPECT_EQ(reads[2].fTimeoutMs, 4000u);
    EXPECT_EQ(reads[5].fTimeoutMs, 500u);
    ASSERT_EQ(fCapture.Read()->GetCountI(), 2);
    EXPECT_EQ(Bytes(fCapture.Read()->Data(0).Dat), QByteArray("ABC\n"));
    EXPECT_EQ(Bytes(fCapture.Read()->Data(0).Cnt), QByteArray("\x02\x03\x04\x05"));
    EXPECT_EQ(fCapture.Read()->Data(0).Mode, 12);
    EXPECT_EQ(Bytes(fCapture.Read()->Data(1).Dat), QByteArray("OK"));
    // Three opening lines, one quick line per record and two closing lines. The empty and the
    // ended reply leave no line.
    EXPECT_EQ(fHost.fLog, (QStringList{U("[ESC]キーを押すと停止します。"), QStringLiteral("<< START >>"),
                                       QStringLiteral("\r"), fCapture.Read()->PrnLogQuick(0), fCapture.Read()->PrnLogQuick(1),
                                       QStringLiteral("\r"), QStringLiteral("<< Stop >>")}));
    // Messages are handled after each reply with status 0, not after the one that ends the loop.
    EXPECT_EQ(fUi.fPumpCount, 2);
    EXPECT_TRUE(fUi.fBoxes.empty());
    ExpectFinished();
    ExpectScriptKept();
}

TEST_F(RunTest, CountAboveThirtyTakesOnlyTheThirtyBytesThePacketHolds)
{
    // Each byte holds its own offset, so a slice taken from the wrong place is recognised by its
    // values. The expected data are then 3 to 32, the count values 33 to 62 and the mode 63.
    QByteArray reply(64, '\0');
    for (int i = 0; i < 64; ++i)
        reply[i] = static_cast<char>(i);
    // The pattern would leave 1 in the status byte, and a status other than 0 ends the loop before
    // the data are taken.
    reply[1] = 0;
    // 45 is more than the 30 data bytes that fit between byte 3 and the count values at byte 33.
    // Taken at its word, it would read count values as data.
    reply[2] = 45;
    Prelude();
    fDriver.Expect(kMonRx, reply);
    fDriver.Expect(kMonRx, MonReply(0, {}, 1));
    fDriver.Expect(kFlush, kZeros);
    fDriver.Expect(kMonOff, kZeros);

    EXPECT_TRUE(fLink.GpibMonRun());
    ASSERT_EQ(fCapture.Read()->GetCountI(), 1);
    EXPECT_EQ(Bytes(fCapture.Read()->Data(0).Dat), reply.mid(3, 30));
    EXPECT_EQ(Bytes(fCapture.Read()->Data(0).Cnt), reply.mid(33, 30));
    EXPECT_EQ(fCapture.Read()->Data(0).Mode, 63);
    ExpectScriptKept();
}

// A quiet bus: every $12 is answered with no data after 100 ms of the injected clock. Returns the
// clock at each flush; the run is stopped by Escape at the `flushes`-th one.
std::vector<quint32> QuietRunFlushTicks(TScriptedDriver& driver, TRecordingUiServices& ui, TMainLink& link,
                                        quint32 start, size_t flushes)
{
    std::vector<quint32> ticks;
    driver.Expect(kRom, RomReply());
    driver.Expect(kMonOn, kZeros);
    // Set before the run starts, because the first deadline is counted from the clock at that
    // moment.
    ui.fTick = start;
    driver.fResponder = [&](const QByteArray& request, QByteArray& reply) {
        reply = kZeros;
        if (request == kMonRx)
            ui.fTick += 100;
        // Escape goes down while the flush is being answered, so the loop ends after this pass and
        // the closing sequence flushes again at the same tick. The result therefore has one entry
        // more than `flushes`.
        if (request == kFlush) {
            ticks.push_back(ui.fTick);
            if (ticks.size() == flushes)
                ui.fEscapeHeld = true;
        }
        return true;
    };
    link.GpibMonRun();
    return ticks;
}

TEST_F(RunTest, FlushComesThreeSecondsAfterTheStartThenEveryHalfSecondWithoutData)
{
    // Polls end at 1100, 1200 and so on. After the flush at 4100 the next deadline is 4600; the
    // poll ending at 4600 is not past it, the one at 4700 is. That makes the steps 600 and not
    // 500.
    const std::vector<quint32> ticks = QuietRunFlushTicks(fDriver, fUi, fLink, 1000, 3);
    // 4000 is not past the deadline 1000 + 3000; the closing sequence flushes once more.
    EXPECT_EQ(ticks, (std::vector<quint32>{4100, 4700, 5300, 5300}));
    EXPECT_TRUE(fDriver.fProblems.isEmpty());
}

TEST_F(RunTest, FlushDeadlinesSurviveTheTickCountWrapping)
{
    // The start lies 4096 ms before the 32-bit count wraps. After the second flush, at start +
    // 3700, the deadline start + 4200 has already wrapped to 104 while the clock is still near the
    // top, so a plain greater-than would flush at once instead of at start + 4300.
    const quint32 start = 0xFFFFF000u;
    const std::vector<quint32> ticks = QuietRunFlushTicks(fDriver, fUi, fLink, start, 6);
    ASSERT_EQ(ticks.size(), 7u);
    EXPECT_EQ(ticks[0], start + 3100);
    // The last entry is left out: it is the closing flush, which comes 0 ms after the one before
    // it.
    for (size_t i = 1; i + 1 < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], 600u) << i;
}

TEST_F(RunTest, DataKeepTheDeadlineAwayAndEmptyRepliesDoNot)
{
    Prelude();
    fUi.fTick = 0;
    int rx = 0;
    std::vector<quint32> flushTicks;
    // The first data reply at 400 brings the deadline from 3000 down to 900, and those at 800 and
    // 1200 push it to 1300 and 1700. If the empty replies at 1600 and 2000 pushed it too, no flush
    // would come on a quiet bus.
    fDriver.fResponder = [&](const QByteArray& request, QByteArray& reply) {
        if (request == kMonRx) {
            fUi.fTick += 400;
            ++rx;
            // Data at 400, 800 and 1200 ms, then a quiet bus.
            reply = rx <= 3 ? MonReply(12, "x") : MonReply(12, {});
        } else {
            // The closing $14 and $11 arrive here as well, so only the first entry is the flush
            // being measured.
            flushTicks.push_back(fUi.fTick);
            fUi.fEscapeHeld = true;
            reply = kZeros;
        }
        return true;
    };
    fLink.GpibMonRun();
    // Last data at 1200 moves the deadline to 1700; the first pass past it is at 2000.
    ASSERT_FALSE(flushTicks.empty());
    EXPECT_EQ(flushTicks[0], 2000u);
    EXPECT_EQ(fCapture.Read()->GetCountI(), 3);
}

// The exchange that answers the bus: the record that addresses us is stored first, then the line
// goes out and is stored as a record of its own with mode 5.
TEST_F(RunTest, OwnTalkAddressInAReceiveReplySendsTheNextMacroLine)
{
    fHost.fMacro << QStringLiteral("*IDN?");
    Prelude();
    fDriver.Expect(kMonRx, AddressedToTalk());
    // Byte 1 is 0x80 for the last packet plus the length 5.
    QByteArray packet = TScriptedDriver::Packet({0x16, 0x85, 0, '*', 'I', 'D', 'N', '?'});
    fDriver.Expect(packet, kZeros);
    fDriver.Expect(kMonRx, MonReply(0, {}, 1));
    fDriver.Expect(kFlush, kZeros);
    fDriver.Expect(kMonOff, kZeros);

    EXPECT_TRUE(fLink.GpibMonRun());
    // Read 3 is the reply to the $16 packet, after those to $38, $10 and $12.
    EXPECT_EQ(fDriver.CallsOf(TKind::Read)[3].fTimeoutMs, 4000u);
    ASSERT_EQ(fCapture.Read()->GetCountI(), 2);
    EXPECT_TRUE(fCapture.Read()->Data(0).TxEnb);
    EXPECT_EQ(fCapture.Read()->Data(1).Mode, 5);
    EXPECT_EQ(Bytes(fCapture.Read()->Data(1).Dat), QByteArray("*IDN?"));
    // Bytes we sent ourselves have no count values from the adapter, so the record holds a zero
    // for each.
    EXPECT_EQ(Bytes(fCapture.Read()->Data(1).Cnt), QByteArray(5, '\0'));
    EXPECT_TRUE(fHost.fLog.contains(QStringLiteral("*IDN?")));
    // The index names the next line to send, so it has moved on from 0.
    EXPECT_EQ(fLink.qvfTxIndex, 1);
    ExpectScriptKept();
}

// A clock that moves on by 1.001 ms each time it is read.
class TSteppingClock : public THostClock {
public:
    // Moves on first and returns the new value, so the first reading is the start plus one step.
    // The step is no whole number of milliseconds, so a time cut to milliseconds would not match.
    qint64 NowNs() override { return fNow += 1001000; }
    qint64 fNow = 1797393906789012000LL;
};

// Traced by readings: 1 for "ABC\n", 2 for the talk address, 3 for the sent line, 4 for the reply
// with status 1, 5 for "OK". Reading 4 belongs to no record, which is why the last record is at
// five steps and not four.
TEST_F(RunTest, EveryRecordCarriesTheHostTimeOfItsReply)
{
    TSteppingClock clock;
    fLink.SetClock(clock);
    fHost.fMacro << QStringLiteral("*IDN?");
    Prelude();
    fDriver.Expect(kMonRx, MonReply(12, "ABC\n"));
    fDriver.Expect(kMonRx, AddressedToTalk());
    fDriver.Expect(TScriptedDriver::Packet({0x16, 0x85, 0, '*', 'I', 'D', 'N', '?'}), kZeros);
    fDriver.Expect(kMonRx, MonReply(0, {}, 1));
    fDriver.Expect(kFlush, MonReply(12, "OK"));
    fDriver.Expect(kMonOff, kZeros);

    EXPECT_TRUE(fLink.GpibMonRun());
    ASSERT_EQ(fCapture.Read()->GetCountI(), 4);
    EXPECT_EQ(fCapture.Read()->TimeBase(), TQvGpibMon::TTimeBase::UnixEpoch);
    // The clock is read once per data reply as it arrives, once when a macro line has gone out,
    // once per reply that ends the loop and once for the flush reply that carries data.
    const qint64 step = 1001000;
    // The same value TSteppingClock starts from; change both together.
    const qint64 start = 1797393906789012000LL;
    EXPECT_EQ(fCapture.Read()->TimeNs(0), start + 1 * step);
    EXPECT_EQ(fCapture.Read()->TimeNs(1), start + 2 * step);
    EXPECT_EQ(fCapture.Read()->TimeNs(2), start + 3 * step);
    EXPECT_EQ(fCapture.Read()->Data(2).Mode, 5);
    EXPECT_EQ(fCapture.Read()->TimeNs(3), start + 5 * step);
    ExpectScriptKept();
}

// A flush reply that addresses us is stored like other data, with TxEnb set, but the macro stays
// where it is and no $16 goes out.
TEST_F(RunTest, OwnTalkAddressInAFlushReplySendsNothing)
{
    fHost.fMacro << QStringLiteral("*IDN?");
    Prelude();
    fUi.fTickStep = 4000; // every pass is past the deadline
    int flushes = 0;
    fDriver.fResponder = [&](const QByteArray&, QByteArray& reply) {
        // Counts each request after the opening two. The first is answered with the talk address,
        // the second sets Escape, the third is the closing flush and the fourth is $11.
        ++flushes;
        reply = flushes == 1 ? AddressedToTalk() : kZeros;
        if (flushes == 2)
            fUi.fEscapeHeld = true;
        return true;
    };
    EXPECT_TRUE(fLink.GpibMonRun());
    EXPECT_EQ(Commands(), QStringLiteral("38 10 14 14 14 11"));
    ASSERT_EQ(fCapture.Read()->GetCountI(), 1);
    EXPECT_TRUE(fCapture.Read()->Data(0).TxEnb);
    EXPECT_EQ(fLink.qvfTxIndex, 0);
    EXPECT_TRUE(fDriver.fProblems.isEmpty());
}

// An empty macro line is still an answer and takes its turn. Past the last line the run goes on
// answering with empty texts, so that each talk address gets a packet.
TEST_F(RunTest, MacroOfThreeLinesAddressedFiveTimesSendsTwoEmptyTextsAfterIt)
{
    fHost.fMacro << QStringLiteral("*RST") << QString() << QStringLiteral("MEAS:VOLT?");
    Prelude();
    int rx = 0;
    fDriver.fResponder = [&](const QByteArray& request, QByteArray& reply) {
        if (request == kMonRx)
            reply = ++rx <= 5 ? AddressedToTalk() : MonReply(0, {}, 1);
        else
            reply = kZeros;
        return true;
    };
    EXPECT_TRUE(fLink.GpibMonRun());
    const std::vector<QByteArray> packets = TxRequests();
    ASSERT_EQ(packets.size(), 5u);
    const QByteArray texts[] = {"*RST", "", "MEAS:VOLT?", "", ""};
    for (size_t i = 0; i < 5; ++i) {
        // The end mark is set even without data: an empty text gives 0x80, "*RST" gives 0x84.
        EXPECT_EQ(static_cast<quint8>(packets[i][1]), 0x80 + texts[i].size()) << i;
        EXPECT_EQ(TxData(packets[i]), texts[i]) << i;
    }
    ASSERT_EQ(fCapture.Read()->GetCountI(), 10);
    // Records come in pairs, the command that addressed us at an even index and our answer right
    // after it.
    for (qint64 i = 0; i < 5; ++i) {
        EXPECT_EQ(fCapture.Read()->Data(2 * i).Mode, 1);
        EXPECT_EQ(fCapture.Read()->Data(2 * i + 1).Mode, 5);
        EXPECT_EQ(Bytes(fCapture.Read()->Data(2 * i + 1).Dat), texts[i]);
    }
    // The index counts on past the three lines of the macro.
    EXPECT_EQ(fLink.qvfTxIndex, 5);
    EXPECT_TRUE(fDriver.fProblems.isEmpty());
}

TEST_F(RunTest, LongMacroLineGoesOutInThreePacketsAsOneRecordOfLowBytes)
{
    // 129 letters and one more character make 130 bytes, sent as 60, 60 and 10. The first two
    // packets therefore carry 0x3C without the end mark and the last 0x8A, which is 0x80 + 10.
    QString line(129, QLatin1Char('a'));
    line += QChar(0x3042); // sent as its low 8 bits, 0x42
    fHost.fMacro << line;
    Prelude();
    int rx = 0;
    fDriver.fResponder = [&](const QByteArray& request, QByteArray& reply) {
        if (request == kMonRx)
            reply = ++rx == 1 ? AddressedToTalk() : MonReply(0, {}, 1);
        else
            reply = kZeros;
        return true;
    };
    EXPECT_TRUE(fLink.GpibMonRun());
    const std::vector<QByteArray> packets = TxRequests();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(static_cast<quint8>(packets[0][1]), 0x3C);
    EXPECT_EQ(static_cast<quint8>(packets[1][1]), 0x3C);
    EXPECT_EQ(static_cast<quint8>(packets[2][1]), 0x8A);
    const QByteArray expected = QByteArray(129, 'a') + 'B';
    EXPECT_EQ(TxData(packets[0]) + TxData(packets[1]) + TxData(packets[2]), expected);
    // However many packets a line takes, it is one record: the talk address and the whole line
    // make two.
    ASSERT_EQ(fCapture.Read()->GetCountI(), 2);
    EXPECT_EQ(Bytes(fCapture.Read()->Data(1).Dat), expected);
}

TEST_F(RunTest, EachFailureShowsItsMessageAndEndsWithTheFinishingSteps)
{
    enum class TAt { MonOnWrite, MonOnRead, RxWrite, RxRead, LoopFlushRead, CloseFlushWrite, CloseOffRead };
    // The commands run up to and including the exchange that fails, and nothing is sent after it.
    // The old record survives a failure at $10 but not a later one, because the store is cleared
    // only once the monitor is on.
    const struct {
        TAt fAt;
        const char* fMessage;
        const char* fCommands;
        qint64 fRecordsAfter; // the run starts with one record in the store
    } cases[] = {
        {TAt::MonOnWrite, "PC→USB 通信エラー\r($10 GPIBモニタON)", "38 10", 1},
        {TAt::MonOnRead, "USB→PC 通信エラー\r($10 GPIBモニタON)", "38 10", 1},
        {TAt::RxWrite, "PC→USB 通信エラー\r($12 GPIBモニタ受信)", "38 10 12", 0},
        {TAt::RxRead, "USB→PC 通信エラー\r($12 GPIBモニタ受信)", "38 10 12", 0},
        {TAt::LoopFlushRead, "USB→PC 通信エラー\r($14 残データ吸上げ)", "38 10 14", 0},
        {TAt::CloseFlushWrite, "PC→USB 通信エラー\r($14 残データ吸上げ)", "38 10 14", 0},
        {TAt::CloseOffRead, "USB→PC 通信エラー\r($11 GPIBモニタOFF)", "38 10 14 11", 0},
    };
    // Each case has its own driver, link, window and store, so what one failure leaves behind
    // cannot affect the next.
    for (const auto& c : cases) {
        TRecordingUiServices ui;
        TScriptedDriver driver;
        TQvMpusbapiDll usb;
        TSharedCapture capture;
        TRecordingLinkHost host;
        TMainLink link(usb, capture, host);
        capture.Write()->AddI(12);
        driver.Expect(kRom, RomReply());
        switch (c.fAt) {
        case TAt::MonOnWrite:
            driver.ExpectWriteFailure(kMonOn);
            break;
        case TAt::MonOnRead:
            driver.ExpectReadFailure(kMonOn);
            break;
        case TAt::RxWrite:
            driver.Expect(kMonOn, kZeros);
            driver.ExpectWriteFailure(kMonRx);
            break;
        case TAt::RxRead:
            driver.Expect(kMonOn, kZeros);
            driver.ExpectReadFailure(kMonRx);
            break;
        case TAt::LoopFlushRead:
            // The clock moves 4 seconds at each look, past the first deadline of 3 seconds, so the
            // loop flushes before it polls.
            ui.fTickStep = 4000;
            driver.Expect(kMonOn, kZeros);
            driver.ExpectReadFailure(kFlush);
            break;
        case TAt::CloseFlushWrite:
            // Escape skips the loop, so the first request after $10 is the closing flush.
            ui.fEscapeHeld = true;
            driver.Expect(kMonOn, kZeros);
            driver.ExpectWriteFailure(kFlush);
            break;
        case TAt::CloseOffRead:
            ui.fEscapeHeld = true;
            driver.Expect(kMonOn, kZeros);
            driver.Expect(kFlush, kZeros);
            driver.ExpectReadFailure(kMonOff);
            break;
        }
        EXPECT_FALSE(link.GpibMonRun()) << c.fMessage;
        EXPECT_EQ(ui.Texts(), QStringList{U(c.fMessage)});
        QStringList commands;
        for (const QByteArray& request : driver.Requests())
            commands << QString::fromLatin1(request.left(1).toHex());
        EXPECT_EQ(commands.join(' '), QString::fromLatin1(c.fCommands)) << c.fMessage;
        EXPECT_EQ(capture.Read()->GetCountI(), c.fRecordsAfter) << c.fMessage;
        EXPECT_EQ(host.fLog.mid(host.fLog.size() - 2), (QStringList{QStringLiteral("\r"), QStringLiteral("<< Stop >>")}));
        // Even a failure at $10 enters and leaves the running state exactly once.
        EXPECT_EQ(host.fEvents.filter(QStringLiteral("running")),
                  (QStringList{QStringLiteral("running 1"), QStringLiteral("running 0")}));
        EXPECT_FALSE(usb.IsOpenTx() || usb.IsOpenRx());
        EXPECT_TRUE(driver.fProblems.isEmpty() && driver.ScriptDone()) << c.fMessage;
    }
}

// The endpoints are opened before the window is touched. When that fails, the old log stays, no
// event is raised and no request is sent.
TEST_F(RunTest, FailedOpeningLeavesTheWindowAlone)
{
    fHost.fLog << QStringLiteral("keep");
    fDriver.fFailOpenTx = true;
    EXPECT_FALSE(fLink.GpibMonRun());
    EXPECT_EQ(fUi.Texts(), QStringList{U("PC→USB 通信エラー\r(USB TX EP オープン)")});
    EXPECT_TRUE(fHost.fEvents.isEmpty());
    EXPECT_EQ(fHost.fLog, QStringList{QStringLiteral("keep")});
    EXPECT_TRUE(fDriver.Requests().empty());
}

// The exchanges were complete, so the run counts as a success even though closing fails
// afterwards; the message is shown and the finishing steps go on.
TEST_F(RunTest, FailedCloseAtTheEndIsShownAndTheFinishingStepsFollow)
{
    fUi.fEscapeHeld = true;
    Prelude();
    fDriver.Expect(kFlush, kZeros);
    fDriver.Expect(kMonOff, kZeros);
    fDriver.fFailCloseTx = true;
    EXPECT_TRUE(fLink.GpibMonRun());
    EXPECT_EQ(fUi.Texts(), QStringList{U("PC→USB 通信エラー\r(USB TX EP クローズ)")});
    EXPECT_EQ(fHost.fLog.last(), QStringLiteral("<< Stop >>"));
    // The failure at the TX endpoint ends the closing, so the RX endpoint stays open.
    EXPECT_TRUE(fUsb.IsOpenRx());
}

TEST_F(RunTest, FailedSecondPacketEndsTheRunAndTheNextRunStartsFromTheFirstLine)
{
    // 70 bytes need two packets, 60 and 10, so the failure can be placed in the middle of a line.
    const QString line(70, QLatin1Char('L'));
    fHost.fMacro << line << QStringLiteral("second");
    Prelude();
    fDriver.Expect(kMonRx, AddressedToTalk());
    fDriver.fResponder = [&](const QByteArray& request, QByteArray& reply) {
        reply = kZeros;
        // The top bit is set in the last packet only, so the first one succeeds and the second,
        // 0x8A, is answered with status 7.
        if (request[0] == '\x16' && (static_cast<quint8>(request[1]) & 0x80))
            reply[1] = 7;
        return true;
    };
    EXPECT_FALSE(fLink.GpibMonRun());
    EXPECT_EQ(fUi.Texts(), QStringList{U("GPIB 通信エラー Err=0x07\r($43 GPIB 連続データ送信中 61-byte以下)")});
    EXPECT_EQ(Commands(), QStringLiteral("38 10 12 16 16"));
    // The talk address is stored, but the line that failed halfway leaves no record. The index has
    // moved on all the same, which the second run has to undo.
    ASSERT_EQ(fCapture.Read()->GetCountI(), 1);
    EXPECT_EQ(fLink.qvfTxIndex, 1);

    fDriver.fCalls.clear();
    // Without the responder, a request that differs from the script counts as a problem again.
    fDriver.fResponder = nullptr;
    Prelude();
    fDriver.Expect(kMonRx, AddressedToTalk());
    QByteArray first(64, '\0');
    first[0] = 0x16;
    first[1] = 0x3C;
    // Bytes 3 to 62 are the 60 data bytes and byte 63 stays zero. Had the second run gone on from
    // index 1, "second" would be sent and would not match. The write is made to fail just to end
    // the run here.
    for (int i = 3; i < 63; ++i)
        first[i] = 'L';
    fDriver.ExpectWriteFailure(first);
    EXPECT_FALSE(fLink.GpibMonRun());
    EXPECT_TRUE(fDriver.fProblems.isEmpty()) << fDriver.fProblems.join('\n').toStdString();
}

// GpibMonStop sends its own $11 from inside the message handling, between two polls. The run must
// have taken what it needs from the reply by then, or the record would be filled with 0x7F.
TEST_F(RunTest, StopCommandDuringTheRunKeepsTheReceivedReplyAndTheLoopGoing)
{
    Prelude();
    fDriver.Expect(kMonRx, MonReply(12, "data"));
    // The Stop command's reply overwrites the receive buffer while messages are handled.
    QByteArray stopReply(64, '\x7F');
    fDriver.Expect(kMonOff, stopReply);
    fDriver.Expect(kMonRx, MonReply(0, {}, 2));
    fDriver.Expect(kFlush, kZeros);
    fDriver.Expect(kMonOff, kZeros);
    fUi.fOnProcessMessages = [&] {
        // The count already includes the current call, so this acts once, after the first reply.
        if (fUi.fPumpCount == 1) {
            EXPECT_TRUE(fLink.GpibMonStop());
        }
    };
    EXPECT_TRUE(fLink.GpibMonRun());
    ASSERT_EQ(fCapture.Read()->GetCountI(), 1);
    EXPECT_EQ(Bytes(fCapture.Read()->Data(0).Dat), QByteArray("data"));
    EXPECT_EQ(fCapture.Read()->Data(0).Mode, 12);
    ExpectScriptKept();
}

// The request comes while the first reply is being handled: its record is finished, then the
// closing sequence follows without another $12.
TEST_F(RunTest, StopRequestActsAsEscapeAndIsUsedUpByTheRun)
{
    Prelude();
    fDriver.Expect(kMonRx, MonReply(12, "a"));
    fDriver.Expect(kFlush, kZeros);
    fDriver.Expect(kMonOff, kZeros);
    fUi.fOnProcessMessages = [&] { fLink.RequestStop(); };
    EXPECT_TRUE(fLink.GpibMonRun());
    EXPECT_EQ(Commands(), QStringLiteral("38 10 12 14 11"));
    ExpectFinished();
    ExpectScriptKept();

    // The second run polls once before it ends by status. Had the request been left standing, the
    // commands would be "38 10 14 11".
    fDriver.fCalls.clear();
    fUi.fOnProcessMessages = nullptr;
    Prelude();
    fDriver.Expect(kMonRx, MonReply(0, {}, 1));
    fDriver.Expect(kFlush, kZeros);
    fDriver.Expect(kMonOff, kZeros);
    EXPECT_TRUE(fLink.GpibMonRun());
    EXPECT_EQ(Commands(), QStringLiteral("38 10 12 14 11"));
    ExpectScriptKept();
}

// The driver reports how many bytes a reply brought. A reply that stops short leaves an earlier
// reply's bytes in the rest of the buffer: a zero-length $12 after the burst "ABC" was stored as a
// second "ABC". A reply shorter than what is read from it is a failed exchange, never data.
TEST_F(RunTest, ShortRepliesAreFailedExchangesNeverData)
{
    enum class TAt { EmptyRx, CutRx, ShortFlush, CutRom, EmptyTx };
    // fNeeded grows with what is read. An empty $12 lacks the 3 bytes up to the count; once the
    // count is 3, the mode in byte 63 is needed too, hence 64. A $16 reply is read up to its
    // status in byte 1, hence 2.
    const struct {
        TAt fAt;
        const char* fLabel;
        int fGot;
        int fNeeded;
        const char* fCommands;
    } cases[] = {
        {TAt::EmptyRx, "$12 GPIBモニタ受信", 0, 3, "38 10 12 12"},
        {TAt::CutRx, "$12 GPIBモニタ受信", 40, 64, "38 10 12 12"},
        {TAt::ShortFlush, "$14 残データ吸上げ", 2, 3, "38 10 12 14"},
        {TAt::CutRom, "$38 EEPROM 61-byte 読出し", 63, 64, "38"},
        {TAt::EmptyTx, "$43 GPIB 連続データ送信中 61-byte以下", 1, 2, "38 10 12 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fLabel);
        TRecordingUiServices ui;
        TScriptedDriver driver;
        TQvMpusbapiDll usb;
        TSharedCapture capture;
        TRecordingLinkHost host;
        host.fMacro << QStringLiteral("answer");
        TMainLink link(usb, capture, host);
        // EmptyTx needs a talk address so that a $16 is sent at all; the others store "ABC" first,
        // so that a stale copy of it would show up as a second record.
        const QByteArray first = c.fAt == TAt::EmptyTx ? AddressedToTalk() : MonReply(12, "ABC");
        driver.Expect(kRom, c.fAt == TAt::CutRom ? RomReply().left(c.fGot) : RomReply());
        if (c.fAt != TAt::CutRom) {
            driver.Expect(kMonOn, kZeros);
            driver.Expect(kMonRx, first);
        }
        switch (c.fAt) {
        case TAt::EmptyRx:
            driver.Expect(kMonRx, QByteArray());
            break;
        case TAt::CutRx:
            // Cut to 40 bytes, the reply still holds "DEF" and its count values; only the mode at
            // the end is missing, and that is enough to refuse it.
            driver.Expect(kMonRx, MonReply(12, "DEF").left(c.fGot));
            break;
        case TAt::ShortFlush:
            // The clock moves a second per look, so the flush comes right after the first reply.
            ui.fTickStep = 1000;
            driver.Expect(kFlush, QByteArray(c.fGot, '\0'));
            break;
        case TAt::EmptyTx: {
            QByteArray packet(64, '\0');
            packet[0] = 0x16;
            packet[1] = static_cast<char>(0x80 + 6);
            packet.replace(3, 6, "answer");
            driver.Expect(packet, QByteArray(c.fGot, '\0'));
            break;
        }
        case TAt::CutRom:
            break;
        }

        EXPECT_FALSE(link.GpibMonRun());
        EXPECT_EQ(ui.Texts(), QStringList{U("USB→PC 通信エラー\r(") + U(c.fLabel) + U(")\r応答が短すぎます (受信 ")
                                          + QString::number(c.fGot) + U(" バイト、必要 ")
                                          + QString::number(c.fNeeded) + U(" バイト)")});
        QStringList commands;
        for (const QByteArray& request : driver.Requests())
            commands << QString::fromLatin1(request.left(1).toHex());
        EXPECT_EQ(commands.join(' '), QString::fromLatin1(c.fCommands));
        EXPECT_TRUE(driver.fProblems.isEmpty() && driver.ScriptDone()) << driver.fProblems.join('\n').toStdString();
        EXPECT_FALSE(usb.IsOpenTx() || usb.IsOpenRx());
        if (c.fAt == TAt::CutRom) {
            // The run does not start on a part of an image.
            EXPECT_TRUE(host.fEvents.isEmpty());
            continue;
        }
        // Only the first reply's record: no copy of it, no record for the failed line.
        ASSERT_EQ(capture.Read()->GetCountI(), 1);
        // Byte 2 is the data count, 3 for either first reply.
        EXPECT_EQ(capture.Read()->Data(0).Dat.size(), static_cast<size_t>(first.at(2)));
        EXPECT_EQ(host.fLog.constLast(), QStringLiteral("<< Stop >>"));
    }
}

// Whatever else goes wrong inside the loop (here the message handling throws, as an event handler
// that runs out of memory would), the finishing steps still run: endpoints closed, the window out
// of its running state, the capture as far as it got, and the reason in the standard error box.
TEST_F(RunTest, AnExceptionInsideTheLoopStillEndsWithTheFinishingSteps)
{
    // The script has no $14 or $11: after an exception the run closes the endpoints without
    // talking to the adapter again.
    Prelude();
    fDriver.Expect(kMonRx, MonReply(12, "ABC"));
    fDriver.Expect(kMonRx, MonReply(12, "DEF"));
    // The second call throws before the record for "DEF" is stored, because messages are handled
    // between the reply and its record. That leaves "ABC" alone.
    fUi.fOnProcessMessages = [&] {
        if (fUi.fPumpCount == 2)
            throw std::runtime_error("out of memory");
    };
    EXPECT_FALSE(fLink.GpibMonRun());
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::SystemError);
    EXPECT_EQ(fUi.fBoxes[0].fText, U("GPIBモニタ 実行中のエラーで停止しました\r(out of memory)"));
    ASSERT_EQ(fCapture.Read()->GetCountI(), 1);
    EXPECT_EQ(Bytes(fCapture.Read()->Data(0).Dat), QByteArray("ABC"));
    ExpectFinished();
    ExpectScriptKept();

    // What is no std::exception goes on to the caller, but only after the finishing steps.
    fDriver.fCalls.clear();
    // Cleared so that the last check sees only the second run, which must not show a box for what
    // it passes on.
    fUi.fBoxes.clear();
    Prelude();
    fDriver.Expect(kMonRx, MonReply(12, "GHI"));
    fUi.fOnProcessMessages = [] { throw 42; };
    EXPECT_THROW(fLink.GpibMonRun(), int);
    ExpectFinished();
    ExpectScriptKept();
    EXPECT_TRUE(fUi.fBoxes.empty());
}

// Whole runs against the simulated adapter replaying bus traffic recorded from real instruments.
class SimRunTest : public TTempDirTest {
protected:
    // Runs one monitor run on `capture` as the scenario; the adapter's own address is `own`.
    bool Run(const QString& capture, quint8 own)
    {
        QString error;
        std::optional<TSimScenario> scenario = TSimScenario::Load(TestDataPath(capture), &error);
        if (!scenario) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        // Set from outside so that a test chooses whether the recorded traffic addresses the
        // adapter.
        scenario->fMyAddress = own;
        // Kept in the fixture because tests question the adapter after the run. An adapter from an
        // earlier call is replaced only here, when it is no longer the installed backend.
        fSim = std::make_unique<TSimAdapter>(std::move(*scenario));
        fSim->SetLatencyMs(0);
        fPrevious = SetMpusbBackend(fSim.get());
        const bool complete = fLink.GpibMonRun();
        // Put back right after the run, whether it succeeded or not.
        SetMpusbBackend(fPrevious);
        return complete;
    }
    void ExpectSameRecords(const TQvGpibMon& expected)
    {
        // The counts must agree before the loop, which indexes both stores by the expected one.
        // Times are left out, since a run stamps its own.
        ASSERT_EQ(fCapture.Read()->GetCountI(), expected.GetCountI());
        for (qint64 i = 0; i < expected.GetCountI(); ++i) {
            EXPECT_EQ(fCapture.Read()->Data(i).Mode, expected.Data(i).Mode) << i;
            EXPECT_EQ(Bytes(fCapture.Read()->Data(i).Dat), Bytes(expected.Data(i).Dat)) << i;
            EXPECT_EQ(Bytes(fCapture.Read()->Data(i).Cnt), Bytes(expected.Data(i).Cnt)) << i;
        }
    }

    TRecordingUiServices fUi;
    std::unique_ptr<TSimAdapter> fSim;
    TMpusbBackend* fPrevious = nullptr;
    TQvMpusbapiDll fUsb;
    TSharedCapture fCapture;
    TRecordingLinkHost fHost;
    TMainLink fLink{fUsb, fCapture, fHost};
};

TEST_F(SimRunTest, RealCapturesComeBackRecordForRecord)
{
    for (const char* name : {"hp33120a-idn.sys", "keithley2015-idn.sys", "hp1631d-id.sys"}) {
        const QString capture = QString::fromLatin1(name);
        // Address 30 is on neither bus, so nothing is answered.
        EXPECT_TRUE(Run(capture, 30)) << name;
        EXPECT_TRUE(fUi.fBoxes.empty()) << name;
        TQvGpibMon original;
        ASSERT_TRUE(original.LoadSys(TestDataPath(capture)));
        ExpectSameRecords(original);
        // The run stamps every record; without its times the saved file is the capture itself.
        for (qint64 i = 0; i < fCapture.Read()->GetCountI(); ++i)
            EXPECT_NE(fCapture.Read()->TimeNs(i), TQvGpibMon::kNoTime) << name << " record " << i;
        // Saved under the temporary directory, so the test data are not overwritten.
        fCapture.Write()->SaveSys(Path(capture));
        const QString withoutTimes =
            QString::fromLatin1(ReadBytes(capture)).remove(QRegularExpression(QStringLiteral(" \\$[0-9A-F]{3,17}(?=\r\n)")));
        // A file that cannot be opened gives an empty array, which shows as a difference from the
        // saved text.
        EXPECT_EQ(withoutTimes.toLatin1(), [&] {
            QFile file(TestDataPath(capture));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }()) << name;
        // Three opening lines, one per record and two closing ones. The log is cleared at the
        // start of each run, so earlier captures do not add to it.
        EXPECT_EQ(fHost.fLog.size(), 3 + fCapture.Read()->GetCountI() + 2) << name;
        EXPECT_FALSE(fSim->MonitorOn()) << name;
    }
}

// A real capture over and over, far past a keep limit: the run drops the oldest records as it goes,
// yet the live log has every record's line once and in order, and trimmed at the end the capture
// holds exactly the last records.
TEST_F(SimRunTest, ARunPastItsKeepLimitDropsAsItGoesAndLogsEveryRecordOnce)
{
    constexpr qint64 kKeep = 100;
    TQvGpibMon original;
    ASSERT_TRUE(original.LoadSys(TestDataPath(QStringLiteral("hp33120a-idn.sys"))));
    QStringList scenario;
    QFile file(TestDataPath(QStringLiteral("hp33120a-idn.sys")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList once = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Enough repeats for more than three times the limit plus its step, counted in lines of the
    // capture; the added 1 makes up for the division rounding down.
    const qint64 rounds = 3 * (kKeep + KeepLimit::Step(kKeep)) / once.size() + 1;
    for (qint64 r = 0; r < rounds; ++r)
        scenario += once;
    QString error;
    std::optional<TSimScenario> parsed = TSimScenario::Parse(scenario, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    parsed->fMyAddress = 30;
    fSim = std::make_unique<TSimAdapter>(std::move(*parsed));
    fSim->SetLatencyMs(0);
    qint64 droppedDuringTheRun = 0;
    // Keeps the number of the oldest record still held at the latest change. Numbers go on
    // counting when records are dropped, so a value above 0 proves dropping while the run was
    // going.
    const auto listening = fCapture.Listen([&](const TCaptureChange& change) { droppedDuringTheRun = change.fFirstNumber; });
    fLink.SetKeepLimit(kKeep);
    fPrevious = SetMpusbBackend(fSim.get());
    EXPECT_TRUE(fLink.GpibMonRun());
    SetMpusbBackend(fPrevious);

    const qint64 total = rounds * original.GetCountI();
    EXPECT_GT(droppedDuringTheRun, 0);
    ASSERT_EQ(fHost.fLog.size(), 3 + total + 2);
    // Record n of the run repeats record n modulo the capture's length, so a line that is lost,
    // doubled or out of order shifts the comparison.
    for (qint64 n = 0; n < total; ++n)
        ASSERT_EQ(fHost.fLog[3 + n], original.PrnLogQuick(n % original.GetCountI())) << "record " << n;
    // The run itself may leave more than the limit in the store; this brings it down to exactly
    // 100.
    KeepLimit::Trim(fCapture, kKeep);
    const auto kept = fCapture.Read();
    ASSERT_EQ(kept->GetCountI(), kKeep);
    EXPECT_EQ(kept->FirstNumber(), total - kKeep);
    for (qint64 i = 0; i < kKeep; ++i) {
        // Index 0 of the trimmed capture is record number total - 100, brought back to its place
        // in the one original capture.
        const qint64 n = (total - kKeep + i) % original.GetCountI();
        EXPECT_EQ(Bytes(kept->Data(i).Dat), Bytes(original.Data(n).Dat)) << i;
        EXPECT_EQ(kept->Data(i).Mode, original.Data(n).Mode) << i;
    }
}

// Our answer comes on top of the recorded traffic, so the capture has one record more than the
// original.
TEST_F(SimRunTest, InstrumentAddressAsOwnAddressAnswersWithTheMacro)
{
    // The multimeter at address 23 is addressed to talk once: as its stand-in we answer.
    fHost.fMacro << QStringLiteral("KEITHLEY INSTRUMENTS INC.,MODEL 2015");
    EXPECT_TRUE(Run(QStringLiteral("keithley2015-idn.sys"), 23));
    ASSERT_EQ(fSim->Transmitted().size(), 1u);
    EXPECT_EQ(fSim->Transmitted()[0], QByteArray("KEITHLEY INSTRUMENTS INC.,MODEL 2015"));
    TQvGpibMon original;
    ASSERT_TRUE(original.LoadSys(TestDataPath(QStringLiteral("keithley2015-idn.sys"))));
    qint64 sent = -1;
    for (qint64 i = 0; i < fCapture.Read()->GetCountI(); ++i) {
        if (fCapture.Read()->Data(i).Mode == 5)
            sent = i;
    }
    // Greater than 0 rather than 0 or more: -1 means no sent record was found, and the next check
    // looks at the record before it.
    ASSERT_GT(sent, 0);
    EXPECT_TRUE(fCapture.Read()->Data(sent - 1).TxEnb);
    EXPECT_EQ(fCapture.Read()->GetCountI(), original.GetCountI() + 1);
    // The log has three opening lines before the first record, so record `sent` is at 3 + sent.
    EXPECT_EQ(fHost.fLog.at(3 + sent), QStringLiteral("KEITHLEY INSTRUMENTS INC.,MODEL 2015"));
}

} // namespace
