/*
 * Checks the simulated USB adapter the way the link uses it: a request written to one endpoint
 * handle, then a 64-byte reply read from the other. A scenario text is parsed into steps, the
 * adapter plays them as answers once the monitor is on, and a clock held by the test decides when
 * a step is due. In the fixture Start has to come before any exchange, since it makes the adapter
 * and opens both handles. Faults hit either an exchange number, counted from 1 for each new
 * adapter, or the place in the scenario where they stand. Later tests parse scenarios alone, run
 * the link against the adapter and choose a backend from an option text.
 */
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"
#include "platform/TUsbBackend.h"
#include "simulator/TAdapterChoice.h"
#include "simulator/TSimAdapter.h"
#include "support/TRecordingLinkHost.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Built from numbers rather than a string literal, so zero bytes inside a request are kept; values
// above 127 wrap to negative char and come back right through At.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// Pads the head with zeros to the full packet of 64 bytes. A head longer than 64 would be cut by
// the same resize.
QByteArray Packet(std::initializer_list<int> head)
{
    QByteArray packet = Bytes(head);
    packet.resize(64, '\0');
    return packet;
}

// Reads the byte unsigned, so a status of $FF compares as 255 and not as -1. The index must lie
// inside the reply; an exchange without an answer leaves the reply empty.
quint8 At(const QByteArray& reply, int index)
{
    return quint8(reply.at(index));
}

// Both results start as failed and both counts as 99, so a call that leaves its count untouched
// shows up where a test expects 0.
struct TOutcome {
    quint32 fWrite = kMpusbFail;
    quint32 fSent = 99;
    quint32 fRead = kMpusbFail;
    quint32 fReceived = 99;
    QByteArray fReply;
};

// The adapter with its endpoints open, no latency, and a clock the test moves.
class SimAdapter : public ::testing::Test {
protected:
    // A new adapter replaces the one before, so a test can call this in a loop and each round
    // counts its exchanges from 1 again. Faults are therefore injected after it, not before. fNow
    // is not set back: gaps count from monitor on and from the last reply, not from a fixed time.
    void Start(TSimScenario scenario = {})
    {
        fSim = std::make_unique<TSimAdapter>(std::move(scenario));
        // Overrides the latency the scenario brings along, which is 1 ms when the text names none.
        fSim->SetLatencyMs(0);
        fSim->SetClock([this] { return fNow; });
        fTx = fSim->Open(0, "vid_04d8&pid_000c", "\\MCHP_EP1", kMpusbWrite, 0);
        fRx = fSim->Open(0, "vid_04d8&pid_000c", "\\MCHP_EP1", kMpusbRead, 0);
        ASSERT_NE(fTx, kMpusbInvalidHandle);
        ASSERT_NE(fRx, kMpusbInvalidHandle);
    }
    // The assertion leaves only this helper. After a scenario that does not parse, the test itself
    // runs on without the new adapter.
    void Start(const char* scenarioText)
    {
        QString error;
        std::optional<TSimScenario> scenario = TSimScenario::Parse(QString::fromLatin1(scenarioText), &error);
        ASSERT_TRUE(scenario) << error.toStdString();
        Start(std::move(*scenario));
    }

    // One request and the read of its reply, as the link makes them.
    TOutcome Exchange(const QByteArray& request)
    {
        TOutcome outcome;
        // The read is made even when the write failed, so the fault tests can check that a refused
        // request leaves no reply behind.
        outcome.fWrite = fSim->Write(fTx, request.constData(), quint32(request.size()), &outcome.fSent, 500);
        unsigned char buffer[64] = {};
        outcome.fRead = fSim->Read(fRx, buffer, 64, &outcome.fReceived, 500);
        // Only a successful read fills fReply, and only with the bytes received, so its size tells
        // how long the reply was.
        if (outcome.fRead == kMpusbSuccess)
            outcome.fReply = QByteArray(reinterpret_cast<const char*>(buffer), int(outcome.fReceived));
        return outcome;
    }
    QByteArray Reply(const QByteArray& request)
    {
        // For exchanges that must work. Tests that expect a fault call Exchange instead, because a
        // failure here is reported as a test failure.
        const TOutcome outcome = Exchange(request);
        EXPECT_EQ(outcome.fWrite, kMpusbSuccess);
        EXPECT_EQ(outcome.fRead, kMpusbSuccess);
        return outcome.fReply;
    }

    // Sends `text` with $16 the way the link does: 60 bytes per packet, the last one flagged.
    std::vector<quint8> Transmit(const QByteArray& text)
    {
        std::vector<quint8> statuses;
        qsizetype offset = 0;
        // The loop body runs once even for an empty text, which goes out as a single flagged
        // packet with length 0 ($80). 60 bytes give one packet with $BC (60 + $80); 61 bytes give
        // one of 60 without the flag and one of 1 byte with $81.
        do {
            const QByteArray part = text.mid(offset, 60);
            offset += 60;
            const bool last = offset >= text.size();
            QByteArray packet = Packet({0x16, int(part.size()) | (last ? 0x80 : 0), 0});
            // Replaces as many bytes as it puts in, so the packet stays 64 bytes long with its
            // zeros behind the text.
            packet.replace(3, part.size(), part);
            statuses.push_back(At(Reply(packet), 1));
        } while (offset < text.size());
        return statuses;
    }

    std::unique_ptr<TSimAdapter> fSim;
    TMpusbHandle fTx = kMpusbInvalidHandle;
    TMpusbHandle fRx = kMpusbInvalidHandle;
    // Milliseconds, moved only by the tests. The adapter's clock reads this field at each call, so
    // a change takes effect at the next exchange.
    quint64 fNow = 1000;
};

// The rows of the table run in order against one adapter and depend on each other: $12 gives the
// record only after $10, status 1 only once the record is used up, and $14 keeps status 0 even
// then.
TEST_F(SimAdapter, AnswersEveryCommandLikeTheAdapter)
{
    Start("$01   $3F $45   $06 $06\n");
    TSimAdapter::TImage written{};
    // The values wrap past 255: byte 55 is 255 and byte 56 is 0. Each byte of the image differs
    // from the others, so a shift by one place shows.
    for (int k = 0; k < TSimAdapter::kImageSize; ++k)
        written[k] = quint8(200 + k);
    QByteArray writeImage = Packet({0x37, 0, 0});
    // The image begins behind three head bytes, both in the $37 request and in the reply to $38
    // read further down.
    for (int k = 0; k < TSimAdapter::kImageSize; ++k)
        writeImage[3 + k] = char(written[k]);

    // A session in order: bytes sent -> reply byte 0, status (byte 1), count (byte 2).
    struct Step {
        const char* fWhat;
        QByteArray fRequest;
        // False for requests that are cut short, unknown or empty. The write still succeeds with
        // its full count; it is the read that then fails.
        bool fAnswered;
        int fStatus;
        int fCount;
    } steps[] = {
        {"$12 before monitor on", Bytes({0x12}), true, 0, 0},
        {"$10 monitor on", Bytes({0x10}), true, 0, 0},
        {"$12 with the record due", Bytes({0x12}), true, 0, 2},
        {"$12 with the scenario over", Bytes({0x12}), true, 1, 0},
        {"$14 with the scenario over", Bytes({0x14, 0x01}), true, 0, 0},
        {"$11 monitor off", Bytes({0x11}), true, 0, 0},
        {"$12 after monitor off", Bytes({0x12}), true, 1, 0},
        {"$14 after monitor off", Bytes({0x14, 0x01}), true, 0, 0},
        {"$37 whole image", writeImage, true, 0, 0},
        {"$37 cut short", Bytes({0x37, 0}), false, 0, 0},
        {"$16 of 61 data bytes", Packet({0x16, 0x80 | 61, 0}), true, 0xFF, 0},
        {"$16 cut short", Bytes({0x16, 0x81, 0, 0x41}), false, 0, 0},
        {"unknown command", Bytes({0x99}), false, 0, 0},
        {"empty request", QByteArray(), false, 0, 0},
    };
    for (const Step& step : steps) {
        const TOutcome outcome = Exchange(step.fRequest);
        EXPECT_EQ(outcome.fWrite, kMpusbSuccess) << step.fWhat;
        EXPECT_EQ(outcome.fSent, quint32(step.fRequest.size())) << step.fWhat;
        // An assertion, as the checks below index into the reply, which is empty when the read
        // failed.
        ASSERT_EQ(outcome.fRead == kMpusbSuccess, step.fAnswered) << step.fWhat;
        if (!step.fAnswered) {
            // The failed read sets the count to 0, where Exchange had left 99.
            EXPECT_EQ(outcome.fReceived, 0u) << step.fWhat;
            continue;
        }
        ASSERT_EQ(outcome.fReply.size(), 64) << step.fWhat;
        // A reply begins with the command it answers. This line is reached only for answered rows,
        // whose requests are not empty, so the first byte exists.
        EXPECT_EQ(At(outcome.fReply, 0), quint8(step.fRequest[0])) << step.fWhat;
        EXPECT_EQ(At(outcome.fReply, 1), step.fStatus) << step.fWhat;
        EXPECT_EQ(At(outcome.fReply, 2), step.fCount) << step.fWhat;
    }
    EXPECT_FALSE(fSim->MonitorOn());
    // Compared after the cut short $37 as well, so that request has to leave the image of the
    // whole one untouched.
    EXPECT_EQ(fSim->Image(), written);

    const QByteArray image = Reply(Bytes({0x38, 0x00}));
    for (int k = 0; k < TSimAdapter::kImageSize; ++k)
        EXPECT_EQ(At(image, k + 3), written[k]) << "image byte " << k;
    // Neither $16 of the table counts as sent text: 61 data bytes do not fit behind three head
    // bytes in 64, and the short one lacks the rest of its packet.
    EXPECT_TRUE(fSim->Transmitted().empty());
}

// A reply holds the data bytes at 3 to 32, their state bytes at 33 to 62 and the mode at 63, so at
// most 30 of each fit. The count in byte 2 holds for both blocks.
TEST_F(SimAdapter, ReportsScenarioRecordsInTheMonitorReplyLayout)
{
    // A gap holds for the steps after it until the next gap directive: 300 ms for both records and
    // the status, then 0 for the last record, which is due at once.
    Start("# gap 300\n"
          "$01   $3F $5F $45   $06 $06 $06\n"
          "$0C   $31 $2C $32   $02 $02 $0A\n"
          "# status 7\n"
          "# gap 0\n"
          "$0B   $41 $0A   $02 $02\n");
    // Monitor on at 1000 starts the first gap, so the first record is due at 1300, not at 1299. It
    // goes out at 1300, which makes the second due at 1600 and the status at 1900.
    Reply(Bytes({0x10}));

    struct Step {
        const char* fWhat;
        // Added to the clock before the command is sent. Rows build on the time left by the ones
        // before, so moving a row changes what is due in those after it.
        quint64 fAdvanceMs;
        int fCommand;
        int fStatus;
        int fMode;
        QByteArray fDat;
        QByteArray fCnt;
    } steps[] = {
        {"quiet bus: at once, no data", 299, 0x12, 0, 0, {}, {}},
        {"first record due", 1, 0x12, 0, 0x01, Bytes({0x3F, 0x5F, 0x45}), Bytes({6, 6, 6})},
        {"the gap counts from the last reply", 299, 0x12, 0, 0, {}, {}},
        {"a flush delivers data that is due", 1, 0x14, 0, 0x0C, Bytes({0x31, 0x2C, 0x32}), Bytes({2, 2, 0x0A})},
        {"a flush leaves a status for the next $12", 300, 0x14, 0, 0, {}, {}},
        {"status directive", 0, 0x12, 7, 0, {}, {}},
        {"record after the status", 0, 0x12, 0, 0x0B, Bytes({0x41, 0x0A}), Bytes({2, 2})},
        {"scenario over: status 1", 0, 0x12, 1, 0, {}, {}},
        {"still over", 5000, 0x12, 1, 0, {}, {}},
    };
    for (const Step& step : steps) {
        fNow += step.fAdvanceMs;
        // $14 takes from the scenario only a record that is due. The status, due at 1900, is
        // passed over by the flush and answers the $12 sent at the same time.
        const QByteArray reply = Reply(step.fCommand == 0x14 ? Bytes({0x14, 0x01}) : Bytes({0x12}));
        ASSERT_EQ(reply.size(), 64) << step.fWhat;
        EXPECT_EQ(At(reply, 1), step.fStatus) << step.fWhat;
        EXPECT_EQ(At(reply, 2), step.fDat.size()) << step.fWhat;
        EXPECT_EQ(reply.mid(3, step.fDat.size()), step.fDat) << step.fWhat;
        EXPECT_EQ(reply.mid(33, step.fCnt.size()), step.fCnt) << step.fWhat;
        // The mode is compared only when the reply carries data; the rows without data give 0
        // there as a filler.
        if (!step.fDat.isEmpty()) {
            EXPECT_EQ(At(reply, 63), step.fMode) << step.fWhat;
        }
    }

    // Monitor on again replays the scenario from its start.
    Reply(Bytes({0x10}));
    // The clock stands at 6900 here, far past the old due times. Had monitor on not started the
    // first gap afresh, this wait would not be needed.
    fNow += 300;
    EXPECT_EQ(At(Reply(Bytes({0x12})), 2), 3);
}

// A record of 70 bytes comes as 30, 30 and 10, each piece with the mode and its own part of the
// state bytes. The fourth reply has 30 bytes again, as the loop has gone back to the start of the
// record.
TEST_F(SimAdapter, CutsLongRecordsIntoRepliesOfThirtyBytesAndLoops)
{
    // The line has the mode, 70 data bytes from $20 to $65 and 70 state bytes of $02. Data that
    // changes from byte to byte shows a piece cut at the wrong place.
    QString line = QStringLiteral("$03  ");
    for (int i = 0; i < 70; ++i)
        line += QStringLiteral(" $%1").arg(0x20 + i, 2, 16, QLatin1Char('0'));
    line += QStringLiteral("  ");
    for (int i = 0; i < 70; ++i)
        line += QStringLiteral(" $02");
    QString error;
    std::optional<TSimScenario> scenario =
        TSimScenario::Parse(QStringList{QStringLiteral("# loop"), line}, &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    Start(std::move(*scenario));
    Reply(Bytes({0x10}));

    QByteArray received;
    for (int expected : {30, 30, 10, 30}) {
        const QByteArray reply = Reply(Bytes({0x12}));
        EXPECT_EQ(At(reply, 1), 0);
        ASSERT_EQ(At(reply, 2), expected);
        EXPECT_EQ(At(reply, 63), 3);
        EXPECT_EQ(reply.mid(33, expected), QByteArray(expected, '\x02'));
        received += reply.mid(3, expected);
    }
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(At(received, i), 0x20 + i);
    // Bytes 70 to 99 come from the second pass and have to equal the first 30 of the first pass.
    EXPECT_EQ(received.mid(70), received.left(30)) << "a looping scenario starts again";
}

// The lengths sit at the edges of the 60 bytes a packet carries: none, exactly one packet, one
// byte over, and three packets (60, 60, 10). The adapter has to join the packets up to the flagged
// one into one text, and keep an empty text as an entry too. Sending works without monitor on.
TEST_F(SimAdapter, CollectsTransmittedTexts)
{
    Start();
    const QByteArray texts[] = {QByteArray(), QByteArray(60, 'a'), QByteArray(61, 'b'), QByteArray(130, 'c'),
                                QByteArray("*IDN?\r\n")};
    for (const QByteArray& text : texts) {
        for (quint8 status : Transmit(text))
            EXPECT_EQ(status, 0);
    }
    ASSERT_EQ(fSim->Transmitted().size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(fSim->Transmitted()[i], texts[i]) << i;
}

// Exchange 1 is monitor on, exchange 2 meets the fault and exchange 3 shows what became of the
// single record. A failed write never reaches the command, so the record is still there. A failed
// read comes after the command was carried out, so a $12 has already used the record up.
TEST_F(SimAdapter, InjectsFaultsAtTheChosenExchange)
{
    struct Case {
        const char* fWhat;
        TSimFault fFault;
        // Only the status faults use this. In $12 it comes in place of the record, which stays for
        // the next exchange; $14 answers with status 0 and delivers the record as usual.
        quint8 fStatus;
        QByteArray fRequest;
        bool fWritten;
        bool fAnswered;
        int fReplyStatus;
        int fNextCount; // bytes in the next $12 reply: 0 when the faulty exchange took the record
    } cases[] = {
        {"write failure", TSimFault::WriteFail, 0, Bytes({0x12}), false, false, 0, 1},
        {"write time-out", TSimFault::WriteTimeout, 0, Bytes({0x12}), false, false, 0, 1},
        {"read failure loses the reply", TSimFault::ReadFail, 0, Bytes({0x12}), true, false, 0, 0},
        {"read time-out", TSimFault::ReadTimeout, 0, Bytes({0x38, 0}), true, false, 0, 1},
        {"status in $12", TSimFault::Status, 5, Bytes({0x12}), true, true, 5, 1},
        {"status in $16", TSimFault::Status, 0xAB, Packet({0x16, 0x81, 0, 'x'}), true, true, 0xAB, 1},
        {"status ignored by $14", TSimFault::Status, 5, Bytes({0x14, 1}), true, true, 0, 0},
    };
    for (const Case& c : cases) {
        Start("$01   $3F   $06\n");
        fSim->InjectFault(2, c.fFault, c.fStatus);
        Reply(Bytes({0x10}));
        const TOutcome outcome = Exchange(c.fRequest);
        EXPECT_EQ(outcome.fWrite == kMpusbSuccess, c.fWritten) << c.fWhat;
        EXPECT_EQ(outcome.fSent, c.fWritten ? quint32(c.fRequest.size()) : 0u) << c.fWhat;
        EXPECT_EQ(outcome.fRead == kMpusbSuccess, c.fAnswered) << c.fWhat;
        if (c.fAnswered) {
            EXPECT_EQ(At(outcome.fReply, 1), c.fReplyStatus) << c.fWhat;
        }
        // Asks for an error text only where there was no answer; for answered rows the condition
        // is false whatever the text is.
        EXPECT_FALSE(fSim->LastError().isEmpty() && !c.fAnswered) << c.fWhat;
        // The fault is spent: the next exchange works.
        EXPECT_EQ(At(Reply(Bytes({0x12})), 2), c.fNextCount) << c.fWhat;
        // This matters for the $16 row, whose packet is complete and flagged but answered with
        // status $AB; for the other rows nothing was sent as text.
        EXPECT_TRUE(fSim->Transmitted().empty()) << c.fWhat << ": a refused packet is not collected";
    }
}

// A fault written into the scenario takes the place of the $12 reply it stands before; the records
// after it come with the next exchanges, and a flush passes it by.
TEST_F(SimAdapter, ScenarioFaultsTakeThePlaceOfAReply)
{
    struct Case {
        const char* fDirective;
        // Tells the faults that stop the request from those that strike after it was taken, where
        // the write succeeds and only the read fails.
        bool fWritten;
        bool fUnplugged;
    } cases[] = {
        {"# write-fail", false, false},     {"# write-timeout", false, false},
        {"# read-fail", true, false},       {"# read-timeout", true, false},
        {"# unplug", false, true},          {"# unplug-at-read", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDirective);
        // The fault stands between a record with A and one with B, so it shows which exchange it
        // takes and that neither record gets lost.
        const QByteArray scenario = QByteArray("$0C   $41   $02\n") + c.fDirective + "\n$0C   $42   $0A\n";
        Start(scenario.constData());
        Reply(Bytes({0x10}));
        EXPECT_EQ(At(Reply(Bytes({0x12})), 3), 'A');
        // The flush finds the fault next in line, returns no data and leaves it there for the $12
        // that follows.
        EXPECT_EQ(At(Reply(Bytes({0x14, 1})), 2), 0);
        const TOutcome outcome = Exchange(Bytes({0x12}));
        EXPECT_EQ(outcome.fWrite == kMpusbSuccess, c.fWritten);
        EXPECT_EQ(outcome.fRead, kMpusbFail);
        EXPECT_EQ(fSim->Unplugged(), c.fUnplugged);
        // After an unplug no further exchange works, so B cannot be fetched.
        if (c.fUnplugged)
            continue;
        const QByteArray next = Reply(Bytes({0x12}));
        EXPECT_EQ(At(next, 2), 1);
        EXPECT_EQ(At(next, 3), 'B');
    }
}

// With a number, a fault of the scenario hits that exchange, whatever its request.
TEST_F(SimAdapter, ScenarioFaultsAtANumberedExchange)
{
    // Exchange 1 reads the image, 2 is monitor on, 3 gets the record, 4 is refused and 5 finds the
    // scenario over. The numbered faults take no place among the steps.
    Start("# read-timeout 2\n# write-fail 4\n$0C   $41   $02\n");
    EXPECT_EQ(Exchange(Packet({0x38, 0})).fRead, kMpusbSuccess);
    const TOutcome monitorOn = Exchange(Bytes({0x10}));
    EXPECT_EQ(monitorOn.fWrite, kMpusbSuccess);
    EXPECT_EQ(monitorOn.fRead, kMpusbFail);
    // The record comes although the reply to monitor on was lost: a read time-out does not undo
    // the command.
    EXPECT_EQ(At(Reply(Bytes({0x12})), 3), 'A');
    EXPECT_EQ(Exchange(Bytes({0x12})).fWrite, kMpusbFail);
    EXPECT_EQ(At(Reply(Bytes({0x12})), 1), TSimAdapter::kEndStatus);
}

// Whether the write still succeeds is the only difference between the two kinds of unplugging.
// From then on writing, opening and counting devices all fail, and only closing a handle still
// works.
TEST_F(SimAdapter, UnpluggedAdapterFailsEveryCall)
{
    for (const TSimFault fault : {TSimFault::Unplug, TSimFault::UnplugAtRead}) {
        Start();
        fSim->InjectFault(2, fault);
        Reply(Bytes({0x10}));
        const TOutcome outcome = Exchange(Bytes({0x12}));
        EXPECT_EQ(outcome.fWrite == kMpusbSuccess, fault == TSimFault::UnplugAtRead);
        EXPECT_EQ(outcome.fRead, kMpusbFail);
        EXPECT_TRUE(fSim->Unplugged());
        EXPECT_EQ(Exchange(Bytes({0x11})).fWrite, kMpusbFail);
        // Handles opened before are released once, as a real driver does after a removal.
        EXPECT_EQ(fSim->Close(fTx), 1u);
        EXPECT_EQ(fSim->Close(fTx), 0u);
        EXPECT_EQ(fSim->Open(0, "vid_04d8&pid_000c", "\\MCHP_EP1", kMpusbWrite, 0), kMpusbInvalidHandle);
        EXPECT_EQ(fSim->GetDeviceCount("vid_04d8&pid_000c"), 0u);
        EXPECT_FALSE(fSim->LastError().isEmpty());
    }
}

// Instance, identifiers, endpoint name and direction must all match, and the identifiers match in
// either letter case. Handles are numbered from 1 in the order of opening.
TEST_F(SimAdapter, OpensOnlyItsOwnEndpoints)
{
    Start();
    EXPECT_EQ(fTx, 1u);
    EXPECT_EQ(fRx, 2u);
    struct Case {
        quint32 fInstance;
        const char* fVidPid;
        const char* fEndpoint;
        quint32 fDirection;
        bool fOpens;
    } cases[] = {
        {0, "VID_04D8&PID_000C", "\\MCHP_EP1", kMpusbRead, true},
        {1, "vid_04d8&pid_000c", "\\MCHP_EP1", kMpusbRead, false},
        {0, "vid_04d8&pid_000d", "\\MCHP_EP1", kMpusbRead, false},
        {0, "vid_04d8&pid_000c", "\\MCHP_EP2", kMpusbRead, false},
        {0, "vid_04d8&pid_000c", "\\MCHP_EP1", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fSim->Open(c.fInstance, c.fVidPid, c.fEndpoint, c.fDirection, 0) != kMpusbInvalidHandle,
                  c.fOpens)
            << c.fVidPid << " " << c.fEndpoint << " " << c.fDirection;
    EXPECT_EQ(fSim->GetDeviceCount("Vid_04d8&Pid_000C"), 1u);

    // A request goes only to the write endpoint, a reply only comes from the read endpoint.
    quint32 count = 99;
    const char request = 0x10;
    EXPECT_EQ(fSim->Write(fRx, &request, 1, &count, 500), kMpusbFail);
    // A refused write sets the count to 0 instead of leaving the 99 it had before.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(fSim->Write(fTx, &request, 1, &count, 500), kMpusbSuccess);
    unsigned char reply[64];
    // The request just written has a reply waiting, yet the write handle may not fetch it.
    EXPECT_EQ(fSim->Read(fTx, reply, 64, &count, 500), kMpusbFail);
    // One byte more than a packet holds. The temporary array lives until the call returns, so its
    // pointer stays valid for the write.
    EXPECT_EQ(fSim->Write(fTx, QByteArray(65, 0).constData(), 65, &count, 500), kMpusbFail);

    EXPECT_EQ(fSim->Close(fTx), 1u);
    EXPECT_EQ(fSim->Close(fTx), 0u);
}

TEST_F(SimAdapter, LogsEveryExchange)
{
    Start();
    fSim->InjectFault(2, TSimFault::ReadTimeout);
    Reply(Bytes({0x38, 0}));
    Exchange(Bytes({0x10}));
    // A reference to the adapter's own list, taken after the exchanges have been made.
    const std::vector<TSimExchange>& log = fSim->Exchanges();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].fNumber, 1u);
    EXPECT_EQ(log[0].fRequest, Bytes({0x38, 0}));
    EXPECT_TRUE(log[0].fAnswered);
    EXPECT_EQ(log[0].fReply.size(), 64);
    EXPECT_EQ(log[1].fRequest, Bytes({0x10}));
    // A read time-out leaves the entry marked as written but not answered, which tells it from a
    // refused write.
    EXPECT_TRUE(log[1].fWritten);
    EXPECT_FALSE(log[1].fAnswered);
}

// Only the log is cut down; the numbering runs on. The fault set for exchange 3 still strikes
// there, and the single entry left carries number 4.
TEST_F(SimAdapter, WithoutKeepingExchangesOnlyTheLastStaysAndFaultsStillCount)
{
    Start();
    fSim->SetKeepExchanges(false);
    fSim->InjectFault(3, TSimFault::ReadTimeout);
    Reply(Bytes({0x38, 0}));
    Reply(Bytes({0x10}));
    EXPECT_NE(Exchange(Bytes({0x12})).fRead, kMpusbSuccess);
    Reply(Bytes({0x11}));
    const std::vector<TSimExchange>& log = fSim->Exchanges();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fNumber, 4u);
    EXPECT_EQ(log[0].fRequest, Bytes({0x11}));
    EXPECT_TRUE(log[0].fAnswered);
}

// The address goes into image bytes 0 and 8, the time-out into byte 4 ($1E is 30). Directives of
// this kind, comments and blank lines make no step, and a carriage return at the end of a line
// does no harm.
TEST(SimScenario, DirectivesSetTheImage)
{
    QString error;
    std::optional<TSimScenario> scenario =
        TSimScenario::Parse(QStringLiteral("# my-address 12\r\n# timeout $1E\n# a comment\n\n"), &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    EXPECT_TRUE((scenario->StepCount() == 0));
    const TSimAdapter sim(std::move(*scenario));
    EXPECT_EQ(sim.Image()[0], 12);
    EXPECT_EQ(sim.Image()[8], 12);
    EXPECT_EQ(sim.Image()[4], 30);
}

// Commas, tabs and blanks all separate numbers, which may be decimal or hexadecimal with $, x or
// 0X. The numbers behind the mode are split in the middle: six of them in the second line give
// three data bytes and three state bytes. -1 becomes $FF, and a mode alone is a record without
// data.
TEST(SimScenario, ReadsRecordsByTheSystemDataFieldRules)
{
    QString error;
    std::optional<TSimScenario> scenario =
        TSimScenario::Parse(QStringLiteral("10,65,0\n$0a\t$41 x42 0X43\t$02,$02 -1\n$01    \n"), &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    ASSERT_EQ(scenario->StepCount(), 3u);
    EXPECT_EQ(scenario->Step(0).fMode, 10);
    EXPECT_EQ(scenario->Step(0).fDat, Bytes({0x41}));
    EXPECT_EQ(scenario->Step(0).fCnt, Bytes({0x00}));
    EXPECT_EQ(scenario->Step(1).fDat, Bytes({0x41, 0x42, 0x43}));
    EXPECT_EQ(scenario->Step(1).fCnt, Bytes({0x02, 0x02, 0xFF}));
    EXPECT_EQ(scenario->Step(2).fMode, 1);
    EXPECT_TRUE(scenario->Step(2).fDat.isEmpty());
}

// A scenario as long as a long run's capture: every step keeps its own bytes, wherever they are
// kept, among faults and status steps between them.
TEST(SimScenario, ALongScenarioKeepsEveryStepsBytes)
{
    constexpr int kRecords = 40000; // more than a megabyte of bus and state bytes
    const auto dat = [](int record, int k) { return char((record * 31 + k * 7) & 0xFF); };
    const auto cnt = [](int record, int k) { return char((record + k) & 0x1F); };
    // Runs from 1 to 30 and starts over, so a record never needs a second reply. On average 15.5
    // data bytes and as many state bytes, about 1.24 million bytes for 40000 records.
    const auto length = [](int record) { return 1 + record % 30; };
    QStringList lines;
    for (int r = 0; r < kRecords; ++r) {
        // The modes go from 10 to 12. Mode 5 must not appear, as such records are left out and the
        // step count would no longer equal the number of lines.
        QString line = QStringLiteral("$%1").arg(10 + r % 3, 2, 16, QLatin1Char('0'));
        for (int k = 0; k < length(r); ++k)
            line += QStringLiteral(" $%1").arg(quint8(dat(r, k)), 2, 16, QLatin1Char('0'));
        for (int k = 0; k < length(r); ++k)
            line += QStringLiteral(" $%1").arg(quint8(cnt(r, k)), 2, 16, QLatin1Char('0'));
        lines << line;
        // After records 999, 1999 and so on, two more steps follow: 40 times two, which makes
        // 40080 steps in all.
        if (r % 1000 == 999)
            lines << QStringLiteral("# status 3") << QStringLiteral("# read-timeout");
    }
    QString error;
    const std::optional<TSimScenario> scenario = TSimScenario::Parse(lines, &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    ASSERT_EQ(scenario->StepCount(), size_t(lines.size()));
    // Counts steps, while r counts records. They part at the first status step: record 1000 is
    // step 1002.
    size_t n = 0;
    for (int r = 0; r < kRecords; ++r) {
        const TSimStep step = scenario->Step(n++);
        ASSERT_EQ(step.fKind, TSimStep::TKind::Reply) << r;
        ASSERT_EQ(step.fMode, 10 + r % 3) << r;
        QByteArray expectedDat, expectedCnt;
        for (int k = 0; k < length(r); ++k) {
            expectedDat += dat(r, k);
            expectedCnt += cnt(r, k);
        }
        // Assertions stop at the first record that differs, where expectations could report
        // thousands.
        ASSERT_EQ(step.fDat, expectedDat) << r;
        ASSERT_EQ(step.fCnt, expectedCnt) << r;
        if (r % 1000 == 999) {
            ASSERT_EQ(scenario->Step(n).fKind, TSimStep::TKind::Status) << r;
            // n moves on only in the second check of each step. The macros evaluate an argument
            // once, so the increment is counted once.
            ASSERT_EQ(scenario->Step(n++).fStatus, 3) << r;
            ASSERT_EQ(scenario->Step(n).fKind, TSimStep::TKind::Fault) << r;
            ASSERT_EQ(scenario->Step(n++).fFault, TSimFault::ReadTimeout) << r;
        }
    }
}

// One number more than the pairs need is taken as the record's time and dropped. The first line
// keeps one data and one state byte; in the second only the mode is left.
TEST(SimScenario, SavedCapturesWithRecordTimesPlayAsWithout)
{
    QString error;
    const std::optional<TSimScenario> scenario =
        TSimScenario::Parse(QStringLiteral("$0C   $31   $0A $18F1A03C379C5220\r\n$0A     $3E8\r\n"), &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    ASSERT_EQ(scenario->StepCount(), 2u);
    EXPECT_EQ(scenario->Step(0).fMode, 12);
    EXPECT_EQ(scenario->Step(0).fDat, Bytes({0x31}));
    EXPECT_EQ(scenario->Step(0).fCnt, Bytes({0x0A}));
    EXPECT_EQ(scenario->Step(1).fMode, 10);
    EXPECT_TRUE(scenario->Step(1).fDat.isEmpty());
}

TEST(SimScenario, RejectsBadLinesNamingThem)
{
    struct Case {
        const char* fText;
        const char* fError;
    } cases[] = {
        {"$01 $3F $06\n# gap x\n", "line 2: \"# gap\" wants one number"},
        {"# gap\n", "line 1: \"# gap\""},
        {"# gap 1 2\n", "line 1: \"# gap\""},
        {"# my-address 31\n", "line 1: \"# my-address\" wants one number from 0 to 30"},
        {"# status 256\n", "line 1: \"# status\""},
        {"# timeout -1\n", "line 1: \"# timeout\""},
        {"# loop now\n", "line 1: \"# loop\" takes no argument"},
        {"# latency 1001\n", "line 1: \"# latency\" wants one number from 0 to 1000"},
        {"\n\n$01 $3F\n", "line 3: a record is a mode followed by"},
        {"$01 $3G $04\n", "line 1: \"$3G\" is not a number"},
        {"$01 $ $04\n", "line 1: \"$\" is not a number"},
        {"$01 2147483648 $04\n", "line 1: \"2147483648\" is not a number"},
        {" $01 $3F $06 $x\n", "line 1: a record is a mode followed by"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(TSimScenario::Parse(QString::fromLatin1(c.fText), &error)) << c.fText;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.fError))) << c.fText << " gave " << error.toStdString();
    }
}

// Without a number the fault becomes a step of its own and takes the current gap, as a record
// does; with one it goes to fFaults and makes no step. Six lines thus give three steps and two
// numbered faults, $10 being exchange 16.
TEST(SimScenario, FaultDirectivesAreStepsOrNumberedExchanges)
{
    QString error;
    std::optional<TSimScenario> scenario = TSimScenario::Parse(
        QStringLiteral("# gap 200\n# read-timeout\n# unplug 9\n$01 $3F $06\n# write-fail\n# unplug-at-read $10\n"),
        &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    ASSERT_EQ(scenario->StepCount(), 3u);
    EXPECT_EQ(scenario->Step(0).fKind, TSimStep::TKind::Fault);
    EXPECT_EQ(scenario->Step(0).fFault, TSimFault::ReadTimeout);
    EXPECT_EQ(scenario->Step(0).fGapMs, 200u);
    EXPECT_EQ(scenario->Step(1).fKind, TSimStep::TKind::Reply);
    EXPECT_EQ(scenario->Step(2).fFault, TSimFault::WriteFail);
    ASSERT_EQ(scenario->fFaults.size(), 2u);
    EXPECT_EQ(scenario->fFaults[0].fExchange, 9u);
    EXPECT_EQ(scenario->fFaults[0].fFault, TSimFault::Unplug);
    EXPECT_EQ(scenario->fFaults[1].fExchange, 16u);
    EXPECT_EQ(scenario->fFaults[1].fFault, TSimFault::UnplugAtRead);

    // Exchanges count from 1, so 0 is refused as well as a negative number, a word or two numbers.
    for (const char* bad : {"# read-fail 0\n", "# read-fail x\n", "# write-timeout 1 2\n", "# unplug -3\n"}) {
        EXPECT_FALSE(TSimScenario::Parse(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("wants no argument or one number from 1 to"))) << error.toStdString();
    }
}

// A saved capture holds the lines the program itself sent (mode 5); played back they would come in
// as bus traffic besides the program's new answer.
TEST(SimScenario, SentRecordsOfASavedCaptureAreLeftOut)
{
    QString error;
    std::optional<TSimScenario> scenario = TSimScenario::Parse(
        QStringLiteral("$01   $3F $5F $45   $06 $06 $06\n$05   $4F $4B   $00 $00\n$0C   $41   $0A\n"), &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    // The middle line is gone with its place: step 1 is already the record of mode $0C, that is
    // 12.
    ASSERT_EQ(scenario->StepCount(), 2u);
    EXPECT_EQ(scenario->Step(0).fMode, 1);
    EXPECT_EQ(scenario->Step(1).fMode, 12);
}

TEST(SimScenario, LatencyDirectiveSetsTheAdaptersPace)
{
    QString error;
    const std::optional<TSimScenario> fast = TSimScenario::Parse(QStringLiteral("# latency 0\n$01 $3F $06\n"), &error);
    ASSERT_TRUE(fast) << error.toStdString();
    EXPECT_EQ(TSimAdapter(*fast).LatencyMs(), 0u);
    const std::optional<TSimScenario> plain = TSimScenario::Parse(QStringLiteral("$01 $3F $06\n"), &error);
    ASSERT_TRUE(plain) << error.toStdString();
    // Without the directive the adapter takes 1 ms; an explicit 0 has to be kept apart from a
    // value not given.
    EXPECT_EQ(TSimAdapter(*plain).LatencyMs(), 1u);
}

// The recorded captures play back as scenarios: every $12 reply carries one line of the file.
TEST(SimScenario, RealCapturesPlayBackLineByLine)
{
    for (const char* name : {"hp1631d-id.sys", "hp33120a-idn.sys", "keithley2015-idn.sys"}) {
        const QString path = TestDataPath(QLatin1String(name));
        QString error;
        std::optional<TSimScenario> scenario = TSimScenario::Load(path, &error);
        ASSERT_TRUE(scenario) << name << ": " << error.toStdString();

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Trimming the whole text first avoids an empty last line after the split. A carriage
        // return stays at the end of each line and goes with the trimming in the comparison.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        // Holds only for captures whose lines each make one step, so without blank lines and
        // without records of mode 5.
        ASSERT_EQ(scenario->StepCount(), size_t(lines.size())) << name;

        TSimAdapter sim(std::move(*scenario));
        sim.SetLatencyMs(0);
        const TMpusbHandle tx = sim.Open(0, TSimAdapter::kVidPid, TSimAdapter::kEndpoint, kMpusbWrite, 0);
        const TMpusbHandle rx = sim.Open(0, TSimAdapter::kVidPid, TSimAdapter::kEndpoint, kMpusbRead, 0);
        auto exchange = [&](char command) {
            quint32 count = 0;
            unsigned char reply[64] = {};
            EXPECT_EQ(sim.Write(tx, &command, 1, &count, 500), kMpusbSuccess);
            EXPECT_EQ(sim.Read(rx, reply, 64, &count, 500), kMpusbSuccess);
            // Returns all 64 bytes whatever the count says, so that the mode in the last byte can
            // be read.
            return QByteArray(reinterpret_cast<const char*>(reply), 64);
        };
        exchange(0x10);
        for (const QByteArray& line : lines) {
            const QByteArray reply = exchange(0x12);
            const int n = At(reply, 2);
            // Writes the reply back in the layout of the file: mode, data, state bytes, three
            // blanks between the groups. A line with more than 30 data bytes would arrive in
            // several replies and could not match.
            QByteArray rendered = QByteArray("$") + QByteArray::number(At(reply, 63), 16).rightJustified(2, '0') + "  ";
            for (int i = 0; i < n; ++i)
                rendered += " $" + QByteArray::number(At(reply, 3 + i), 16).rightJustified(2, '0');
            rendered += "  ";
            for (int i = 0; i < n; ++i)
                rendered += " $" + QByteArray::number(At(reply, 33 + i), 16).rightJustified(2, '0');
            // The conversion to hexadecimal gives small letters, so the rebuilt line is raised to
            // capitals to match the file.
            EXPECT_EQ(rendered.toUpper(), line.trimmed()) << name;
        }
        EXPECT_EQ(At(exchange(0x12), 1), TSimAdapter::kEndStatus) << name;
    }
}

// The demo has what a first look at the program needs: a query the adapter answers with its macro,
// measurements ended by EOI, and an HP-GL plot as the last received block, over several seconds.
TEST(SimScenario, DemoShowsQueriesAndAPlot)
{
    const TSimScenario demo = TSimScenario::Demo();
    // On the bus the talk address of a device is $40 plus its address, so address 12 would be $4C.
    // The address is read from image byte 8, so the test follows the demo's own setting.
    const char ownTalkAddress = char(0x40 + TSimAdapter(demo).Image()[8]);
    bool addressedToTalk = false;
    bool eoiData = false;
    QByteArray lastBlock;
    quint64 totalGapMs = 0;
    for (size_t n = 0; n < demo.StepCount(); ++n) {
        const TSimStep step = demo.Step(n);
        // Counted before the other kinds of step are skipped, so the wait before the final status
        // is part of the total.
        totalGapMs += step.fGapMs;
        if (step.fKind != TSimStep::TKind::Reply)
            continue;
        // A record of mode 1 ends the block collected so far. What remains after the loop is the
        // data received since the last one.
        if (step.fMode == 1) {
            addressedToTalk = addressedToTalk || step.fDat.contains(ownTalkAddress);
            lastBlock.clear();
            continue;
        }
        // Bit $08 of the last state byte is the mark: $0A has it, $02 does not. back() needs at
        // least one state byte, so a record of mode 12 in the demo must not be empty.
        eoiData = eoiData || (step.fMode == 12 && (quint8(step.fCnt.back()) & 0x08));
        lastBlock.append(step.fDat);
    }
    EXPECT_TRUE(addressedToTalk);
    EXPECT_TRUE(eoiData);
    EXPECT_TRUE(lastBlock.startsWith("IN;SP1;"));
    EXPECT_TRUE(lastBlock.contains(";PD") && lastBlock.contains(";LB"));
    EXPECT_GE(lastBlock.size(), 300);
    ASSERT_GT(demo.StepCount(), 0u);
    // The final status 1 is what ends the monitor run; a demo that loops would never come to it.
    EXPECT_EQ(demo.Step(demo.StepCount() - 1).fKind, TSimStep::TKind::Status);
    EXPECT_EQ(demo.Step(demo.StepCount() - 1).fStatus, 1);
    EXPECT_GE(totalGapMs, 5000u);
    EXPECT_LE(totalGapMs, 10000u);
    EXPECT_FALSE(demo.fLoop);
}

// The monitor run against the simulated adapter playing the demo, on the test's clock: the run ends
// by itself, every reply becomes one record, and the macro answers the adapter's talk address.
TEST(SimAdapterRun, MonitorRunPlaysTheDemoToItsEnd)
{
    // Made before the adapter, whose clock holds a reference to it, so it is destroyed after the
    // adapter.
    TRecordingUiServices ui;
    ui.fTickStep = 7;
    const TSimScenario demo = TSimScenario::Demo();
    TSimAdapter sim(demo);
    sim.SetLatencyMs(0);
    sim.SetClock([&ui] { return quint64(ui.fTick); });
    // The backend is shared by the whole program, so the one before is kept and put back.
    TMpusbBackend* previous = SetMpusbBackend(&sim);

    TQvMpusbapiDll usb;
    TSharedCapture capture;
    TRecordingLinkHost host;
    host.fMacro = QStringList{QStringLiteral("SIM,1")};
    TMainLink link(usb, capture, host);
    EXPECT_TRUE(link.GpibMonRun());
    // Put back before the assertions below, which may leave the test early. Otherwise later tests
    // would use an adapter that is gone with this stack frame.
    SetMpusbBackend(previous);

    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(host.fLog.back(), QStringLiteral("<< Stop >>"));
    ASSERT_EQ(sim.Transmitted().size(), 1u);
    EXPECT_EQ(sim.Transmitted()[0], QByteArray("SIM,1"));
    EXPECT_FALSE(sim.MonitorOn());

    // Only the reply steps become records. The status that ends the demo is not stored, so it is
    // left out of the comparison too.
    std::vector<TSimStep> replies;
    for (size_t n = 0; n < demo.StepCount(); ++n) {
        if (demo.Step(n).fKind == TSimStep::TKind::Reply)
            replies.push_back(demo.Step(n));
    }
    // One more than the replies, for the record of mode 5 that holds the macro line the program
    // sent.
    ASSERT_EQ(capture.Read()->GetCountI(), qint64(replies.size()) + 1);
    size_t next = 0;
    for (qint64 i = 0; i < capture.Read()->GetCountI(); ++i) {
        const TQvGpibData record = capture.Read()->Data(i);
        if (record.Mode == 5) {
            // The record just before the sent line is the one with TxEnb set. The index needs i to
            // be at least 1, so a sent line cannot be the first record.
            EXPECT_TRUE(capture.Read()->Data(i - 1).TxEnb);
            continue;
        }
        // next moves only for received records, which keeps it in step with the replies after the
        // sent line has been passed.
        const TSimStep& step = replies[next++];
        EXPECT_EQ(record.Mode, step.fMode) << i;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(record.Dat.data()), qsizetype(record.Dat.size())),
                  step.fDat)
            << i;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(record.Cnt.data()), qsizetype(record.Cnt.size())),
                  step.fCnt)
            << i;
    }
}

class AdapterChoice : public TTempDirTest {
protected:
    // Points the stored image into the test's temporary directory. The variable holds for the
    // whole process, so it is removed again after each test.
    void SetUp() override { qputenv("PELORIX8_SIM_EEPROM", Path(QStringLiteral("eeprom.bin")).toLocal8Bit()); }
    void TearDown() override { qunsetenv("PELORIX8_SIM_EEPROM"); }

    static QByteArray WriteImageRequest(quint8 first)
    {
        QByteArray request = Packet({0x37, 0, 0});
        // Byte k of the image is first + k: with 100, byte 4 is 104 and byte 60 is 160.
        for (int k = 0; k < TSimAdapter::kImageSize; ++k)
            request[3 + k] = char(first + k);
        return request;
    }
    static void Exchange(TMpusbBackend& backend, const QByteArray& request)
    {
        // Opens and closes its own handles, so the caller needs only the backend. A failed
        // assertion returns before the two Close calls.
        const TMpusbHandle tx = backend.Open(0, "vid_04d8&pid_000c", "\\MCHP_EP1", kMpusbWrite, 0);
        const TMpusbHandle rx = backend.Open(0, "vid_04d8&pid_000c", "\\MCHP_EP1", kMpusbRead, 0);
        quint32 count = 0;
        ASSERT_EQ(backend.Write(tx, request.constData(), quint32(request.size()), &count, 500), kMpusbSuccess);
        quint8 reply[64];
        ASSERT_EQ(backend.Read(rx, reply, 64, &count, 500), kMpusbSuccess);
        backend.Close(tx);
        backend.Close(rx);
    }
};

TEST_F(AdapterChoice, SimulatedAdapterKeepsItsEepromImageAcrossRuns)
{
    {
        // The scope ends the first run: its adapter is destroyed before the file is looked at.
        TAdapterChoice first = ChooseAdapter(QStringLiteral("--adapter=sim"));
        ASSERT_TRUE(first.fBackend) << first.fError.toStdString();
        static_cast<TSimAdapter*>(first.fBackend.get())->SetLatencyMs(0);
        Exchange(*first.fBackend, WriteImageRequest(100));
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("eeprom.bin")).size(), TSimAdapter::kImageSize);

    // A later run finds the written image; a scenario's own settings still apply on top of it.
    WriteBytes(QStringLiteral("addr.sys"), "# my-address 9\r\n$01   $3F   $06\r\n");
    const TAdapterChoice withAddress = ChooseAdapter(QStringLiteral("--adapter=sim:") + Path(QStringLiteral("addr.sys")));
    ASSERT_TRUE(withAddress.fBackend) << withAddress.fError.toStdString();
    // Refers to the image inside the backend, so withAddress has to live as long as it is used.
    const TSimAdapter::TImage& image = static_cast<const TSimAdapter*>(withAddress.fBackend.get())->Image();
    // The directive changes bytes 0 and 8 to 9. Bytes 1, 4 and 60 still hold what the first run
    // wrote, so setting the address does not bring back default values.
    EXPECT_EQ(image[0], 9);
    EXPECT_EQ(image[1], 101);
    EXPECT_EQ(image[4], 104);
    EXPECT_EQ(image[8], 9);
    EXPECT_EQ(image[60], 160);

    // A damaged file is named, not silently replaced.
    WriteBytes(QStringLiteral("eeprom.bin"), "short");
    const TAdapterChoice damaged = ChooseAdapter(QStringLiteral("--adapter=sim"));
    // There is no fallback to a fresh image: the caller gets no backend and an error text with the
    // path of the file.
    EXPECT_FALSE(damaged.fBackend);
    EXPECT_TRUE(damaged.fError.contains(Path(QStringLiteral("eeprom.bin")))) << damaged.fError.toStdString();
}

TEST_F(AdapterChoice, MakesTheBackendTheOptionAsksFor)
{
    WriteBytes(QStringLiteral("good.sys"), "# my-address 9\r\n$01   $3F   $06\r\n");
    WriteBytes(QStringLiteral("bad.sys"), "$01   $3F   $06\r\n$01 $3F\r\n");
    enum class TKind { Usb, Sim, None };
    struct Case {
        QString fOption;
        TKind fKind;
        // The beginning of the error text. An empty one matches anything, so for the working
        // options it is the later check that no error is set that counts.
        QString fError;
    } cases[] = {
        {QString(), TKind::Usb, {}},
        {QStringLiteral("--adapter=usb"), TKind::Usb, {}},
        {QStringLiteral("--adapter=sim"), TKind::Sim, {}},
        {QStringLiteral("sim:") + Path(QStringLiteral("good.sys")), TKind::Sim, {}},
        {QStringLiteral("--adapter=sim:") + Path(QStringLiteral("bad.sys")), TKind::None,
         Path(QStringLiteral("bad.sys")) + QStringLiteral(": line 2:")},
        {QStringLiteral("--adapter=sim:") + Path(QStringLiteral("missing.sys")), TKind::None,
         QStringLiteral("The scenario cannot be read")},
        {QStringLiteral("--adapter=sim:"), TKind::None, QStringLiteral("Unknown adapter")},
        {QStringLiteral("--adapter=serial"), TKind::None, QStringLiteral("Unknown adapter \"--adapter=serial\"")},
    };
    for (const Case& c : cases) {
        const TAdapterChoice choice = ChooseAdapter(c.fOption);
        const TMpusbBackend* backend = choice.fBackend.get();
        // For a refused option the pointer is null and both casts give null, so such a row passes
        // only as neither kind.
        EXPECT_EQ(dynamic_cast<const TLibusbBackend*>(backend) != nullptr, c.fKind == TKind::Usb)
            << c.fOption.toStdString();
        EXPECT_EQ(dynamic_cast<const TSimAdapter*>(backend) != nullptr, c.fKind == TKind::Sim)
            << c.fOption.toStdString();
        EXPECT_TRUE(choice.fError.startsWith(c.fError)) << c.fOption.toStdString() << " gave "
                                                        << choice.fError.toStdString();
        EXPECT_EQ(choice.fError.isEmpty(), c.fKind != TKind::None) << c.fOption.toStdString();
    }
    const TAdapterChoice good = ChooseAdapter(QStringLiteral("sim:") + Path(QStringLiteral("good.sys")));
    // Shows that the named file was really loaded: byte 8 holds the 9 from its address directive.
    EXPECT_EQ(static_cast<const TSimAdapter*>(good.fBackend.get())->Image()[8], 9);
}

} // namespace
