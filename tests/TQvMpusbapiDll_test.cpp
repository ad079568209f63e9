/*
 * Drives one USB channel object through opening, buffered writing and reading, closing and
 * endpoint naming, while a scripted driver records the calls that reach it and a second recorder
 * collects message boxes. An exchange goes in a fixed order: open both directions, fill the
 * transmit buffer, script the expected bytes and reply, write, then read. Most checks compare the
 * channel's return value with the recorded driver calls, so they also show which requests never
 * get as far as the driver.
 */
#include "link/TQvMpusbapiDll_v001.h"
#include "support/TRecordingUiServices.h"
#include "support/TScriptedDriver.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using TKind = TScriptedCall::TKind;

// The channel is a local of each test, not a member here. It is therefore destroyed while both
// recorders still exist, and a test can end its lifetime early to look at the closing calls.
class ChannelTest : public ::testing::Test {
protected:
    TRecordingUiServices fUi;
    TScriptedDriver fDriver;
};

TEST_F(ChannelTest, NewChannelNamesEndpointOneWithClosedHandlesAndZeroBuffers)
{
    TQvMpusbapiDll usb;
    EXPECT_STREQ(usb.GetEPNoPCh(), "\\MCHP_EP1");
    EXPECT_FALSE(usb.IsOpenTx());
    EXPECT_FALSE(usb.IsOpenRx());
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(usb.GetDataTx(i), 0);
        EXPECT_EQ(usb.GetDataRx(i), 0);
    }
    EXPECT_TRUE(fDriver.fCalls.empty());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(ChannelTest, OpensEachDirectionOnceWithSelectorAndEndpointName)
{
    TQvMpusbapiDll usb;
    EXPECT_TRUE(usb.OpenTx());
    // Opening an open direction succeeds without a driver call, so four calls leave two records.
    EXPECT_TRUE(usb.OpenTx());
    EXPECT_TRUE(usb.OpenRx());
    EXPECT_TRUE(usb.OpenRx());
    const auto opens = fDriver.CallsOf(TKind::Open);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].fDirection, kMpusbWrite);
    EXPECT_EQ(opens[1].fDirection, kMpusbRead);
    for (const TScriptedCall& open : opens) {
        EXPECT_EQ(open.fVidPid, QByteArray("vid_04d8&pid_000c"));
        EXPECT_EQ(open.fEndpoint, QByteArray("\\MCHP_EP1"));
    }
    EXPECT_TRUE(fDriver.fProblems.isEmpty()) << fDriver.fProblems.join('\n').toStdString();
}

TEST_F(ChannelTest, FailedOpenStaysClosedAndIsTriedAgain)
{
    TQvMpusbapiDll usb;
    // A failed open leaves no open state behind, so the next call goes to the driver again and
    // both attempts are counted.
    fDriver.fFailOpenRx = true;
    EXPECT_FALSE(usb.OpenRx());
    EXPECT_FALSE(usb.IsOpenRx());
    fDriver.fFailOpenRx = false;
    EXPECT_TRUE(usb.OpenRx());
    EXPECT_EQ(fDriver.CallsOf(TKind::Open).size(), 2u);
}

TEST_F(ChannelTest, WriteSendsTheFirstBytesWithFiveHundredMsAndRefusesMoreThan64)
{
    TQvMpusbapiDll usb;
    usb.OpenTx();
    usb.OpenRx();
    usb.SetDataTx(0, 0x38);
    usb.SetDataTx(1, 0x00);
    // The explicit length keeps the trailing zero byte, which a plain literal conversion would cut
    // off.
    fDriver.Expect(QByteArray("\x38\x00", 2), {});
    EXPECT_TRUE(usb.Write(2));
    usb.Read(64, 0);
    // 65 exceeds the 64-byte buffer. The refusal happens before the driver, as only the lengths 2
    // and 0 are recorded below.
    EXPECT_FALSE(usb.Write(65));
    // A zero length is a valid write and still reaches the driver.
    fDriver.Expect(QByteArray(), {});
    EXPECT_TRUE(usb.Write(0));

    const auto writes = fDriver.CallsOf(TKind::Write);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].fLength, 2u);
    EXPECT_EQ(writes[0].fHandle, TScriptedDriver::kTxHandle);
    EXPECT_EQ(writes[0].fTimeoutMs, 500u);
    EXPECT_EQ(writes[1].fLength, 0u);
    EXPECT_TRUE(fDriver.ScriptDone());
}

TEST_F(ChannelTest, ReadTimeOutDefaultsToFiveHundredMs)
{
    TQvMpusbapiDll usb;
    usb.OpenTx();
    usb.OpenRx();
    const struct {
        quint32 fGiven;
        // A given time of 0 selects 500 ms; other values pass through unchanged.
        quint32 fUsed;
    } cases[] = {{0, 500}, {4000, 4000}, {31000, 31000}};
    for (const auto& c : cases) {
        fDriver.Expect(QByteArray(1, '\x12'), QByteArray(64, '\0'));
        usb.SetDataTx(0, 0x12);
        ASSERT_TRUE(usb.Write(1));
        EXPECT_TRUE(usb.Read(64, c.fGiven));
        // Calls accumulate over the rounds, so only the last read belongs to this case.
        const TScriptedCall read = fDriver.CallsOf(TKind::Read).back();
        EXPECT_EQ(read.fTimeoutMs, c.fUsed);
        EXPECT_EQ(read.fLength, 64u);
        EXPECT_EQ(read.fHandle, TScriptedDriver::kRxHandle);
    }
}

TEST_F(ChannelTest, ShortReplyKeepsTheRestOfTheReceiveBuffer)
{
    TQvMpusbapiDll usb;
    usb.OpenTx();
    usb.OpenRx();
    // The pattern runs from 0xA0 to 0xBF and repeats after 32 bytes, so a byte left over from it
    // differs from zero and from the short reply: index 3 holds 0xA3 and index 63 holds 0xBF.
    QByteArray full(64, '\0');
    for (int i = 0; i < 64; ++i)
        full[i] = static_cast<char>(0xA0 + (i & 0x1F));
    fDriver.Expect(QByteArray(1, '\x12'), full);
    fDriver.Expect(QByteArray(1, '\x12'), QByteArray("\x01\x02\x03", 3));
    for (int i = 0; i < 2; ++i) {
        usb.SetDataTx(0, 0x12);
        ASSERT_TRUE(usb.Write(1));
        ASSERT_TRUE(usb.Read(64, 0));
    }
    EXPECT_EQ(usb.GetDataRx(0), 0x01);
    EXPECT_EQ(usb.GetDataRx(2), 0x03);
    // The second reply has three bytes, so indexes 3 and up still hold the first one. The cast
    // avoids comparing a negative char with an unsigned byte.
    EXPECT_EQ(usb.GetDataRx(3), static_cast<quint8>(full[3]));
    EXPECT_EQ(usb.GetDataRx(63), static_cast<quint8>(full[63]));
}

TEST_F(ChannelTest, FailedWriteAndReadReturnFalseWithoutMessage)
{
    TQvMpusbapiDll usb;
    usb.OpenTx();
    usb.OpenRx();
    // The transmit buffer was never filled, so the one byte sent is its initial zero.
    fDriver.ExpectWriteFailure(QByteArray(1, '\0'));
    EXPECT_FALSE(usb.Write(1));
    fDriver.ExpectReadFailure(QByteArray(1, '\0'));
    EXPECT_TRUE(usb.Write(1));
    EXPECT_FALSE(usb.Read(64, 0));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(ChannelTest, CloseOfAClosedEndpointSkipsTheDriverAndFailedCloseStillCloses)
{
    TQvMpusbapiDll usb;
    EXPECT_TRUE(usb.CloseTx());
    EXPECT_TRUE(usb.CloseRx());
    EXPECT_TRUE(fDriver.fCalls.empty());

    usb.OpenTx();
    fDriver.fFailCloseTx = true;
    // The failure is reported once, yet the direction counts as closed. The second close therefore
    // succeeds without the driver, and a later open makes a new driver call.
    EXPECT_FALSE(usb.CloseTx());
    EXPECT_FALSE(usb.IsOpenTx());
    EXPECT_TRUE(usb.CloseTx());
    EXPECT_EQ(fDriver.CallsOf(TKind::Close).size(), 1u);

    fDriver.fFailCloseTx = false;
    EXPECT_TRUE(usb.OpenTx());
    EXPECT_EQ(fDriver.CallsOf(TKind::Open).size(), 2u);
    EXPECT_TRUE(usb.CloseTx());
}

TEST_F(ChannelTest, DestroyClosesTransmitThenReceive)
{
    {
        // Receive is opened first to show that the closing order does not follow the opening
        // order. The failing transmit close must not keep receive from being closed.
        TQvMpusbapiDll usb;
        usb.OpenRx();
        usb.OpenTx();
        fDriver.fFailCloseTx = true;
    }
    const auto closes = fDriver.CallsOf(TKind::Close);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0].fHandle, TScriptedDriver::kTxHandle);
    EXPECT_EQ(closes[1].fHandle, TScriptedDriver::kRxHandle);
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(ChannelTest, EndpointNumberOutsideOneToSixteenGivesTheRangeMessageAndKeepsName)
{
    TQvMpusbapiDll usb;
    const struct {
        quint8 fNumber;
        const char* fName;
        std::optional<QString> fMessage;
    } cases[] = {
        {16, "\\MCHP_EP16", std::nullopt},
        {0, "\\MCHP_EP16",
         QString::fromUtf8("TQvMpusbapiDll エラー\rエンドポイント番号は 1～16 の範囲で指定してください。\r0 "
                           "が指定されてしまいました。")},
        {17, "\\MCHP_EP16",
         QString::fromUtf8("TQvMpusbapiDll エラー\rエンドポイント番号は 1～16 の範囲で指定してください。\r17 "
                           "が指定されてしまいました。")},
        {2, "\\MCHP_EP2", std::nullopt},
    };
    // The cases share one channel and depend on their order: 0 and 17 are rejected and must leave
    // the name set by 16, then 2 replaces it.
    for (const auto& c : cases) {
        const TOutcome<TEndpointNumber> set = usb.SetEPNoInt(c.fNumber);
        EXPECT_STREQ(usb.GetEPNoPCh(), c.fName);
        EXPECT_EQ(set.fCode, c.fMessage ? TEndpointNumber::OutOfRange : TEndpointNumber::Set);
        EXPECT_EQ(set.fMessage, c.fMessage.value_or(QString()));
    }
    // The range message travels in the returned outcome; the channel itself shows no box.
    EXPECT_TRUE(fUi.fBoxes.empty());
    usb.OpenTx();
    EXPECT_EQ(fDriver.CallsOf(TKind::Open).back().fEndpoint, QByteArray("\\MCHP_EP2"));
}

TEST_F(ChannelTest, DriverVersionAsDottedText)
{
    TQvMpusbapiDll usb;
    EXPECT_EQ(usb.GetDllVerDwd(), 0x01020304u);
    // The four bytes are printed from high to low, so 0x01020304 becomes 1.2.3.4.
    EXPECT_EQ(usb.GetDllVerStr(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(usb.GetDevCount(), 1u);
    EXPECT_EQ(fDriver.CallsOf(TKind::DeviceCount).back().fVidPid, QByteArray("vid_04d8&pid_000c"));
}

} // namespace
