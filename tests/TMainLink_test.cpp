// The link operations: the exact requests, time-outs and messages of each exchange, what stays open
// after each failure, the $16 framing of a text, and the EEPROM image and its $37 request.
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TEepromImage_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"
#include "support/TRecordingLinkHost.h"
#include "support/TRecordingUiServices.h"
#include "support/TScriptedDriver.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using TKind = TScriptedCall::TKind;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The explicit length of 2 keeps the trailing zero byte; built from the literal alone, the array
// would end at that zero and hold just 0x38.
const QByteArray kRomRequest("\x38\x00", 2);

// Builds a 64-byte answer to the $38 request. The EEPROM image starts at byte 3 of the reply, so
// byte 7 is image byte 4 (the time-out in seconds) and byte 11 is image byte 8 (the monitor's own
// address).
QByteArray RomReply(quint8 timeoutS, quint8 monAddress)
{
    QByteArray reply(64, '\0');
    reply[7] = static_cast<char>(timeoutS);
    reply[11] = static_cast<char>(monAddress);
    return reply;
}

// Byte 1 carries the GPIB status of a text packet. Zero lets the transmission go on; the tests
// below use 5 and 171 as failures.
QByteArray StatusReply(quint8 status)
{
    QByteArray reply(64, '\0');
    reply[1] = static_cast<char>(status);
    return reply;
}

// Declaration order matters: fLink holds on to fUsb, fCapture and fHost, so it comes last and is
// destroyed first. fUi and fDriver are not passed to the link, but standing at the top they exist
// before it and outlive it.
class LinkTest : public ::testing::Test {
protected:
    // Checks both directions: no call strayed from the script, and no scripted exchange was left
    // unused.
    void ExpectProblemsNone()
    {
        EXPECT_TRUE(fDriver.fProblems.isEmpty()) << fDriver.fProblems.join('\n').toStdString();
        EXPECT_TRUE(fDriver.ScriptDone());
    }
    // Opens both endpoints with a $38 exchange giving the receive time-out `timeoutS` + 1 s.
    void Open(quint8 timeoutS = 3)
    {
        fDriver.Expect(kRomRequest, RomReply(timeoutS, 5));
        // A failing ASSERT returns from this helper only, so the calling test would still run on
        // with closed endpoints.
        ASSERT_TRUE(fLink.OpenUSBGetROM());
        // Drops the $38 exchange from the record, so that a test counts just its own transfers.
        fDriver.fCalls.clear();
    }

    TRecordingUiServices fUi;
    TScriptedDriver fDriver;
    TQvMpusbapiDll fUsb;
    TSharedCapture fCapture;
    TRecordingLinkHost fHost;
    TMainLink fLink{fUsb, fCapture, fHost};
};

TEST_F(LinkTest, RomReadSetsTimeOutAndOwnAddressAndLeavesBothEndpointsOpen)
{
    // The time-out is (byte + 1) * 1000 ms, so 0 still gives 1000 and 255 gives 256000, which
    // needs more than 16 bits.
    const struct {
        quint8 fTimeoutS;
        quint32 fTOutMs;
        quint8 fAddress;
    } cases[] = {{3, 4000, 5}, {30, 31000, 30}, {0, 1000, 0}, {255, 256000, 7}};
    for (const auto& c : cases) {
        fDriver.fCalls.clear();
        fDriver.Expect(kRomRequest, RomReply(c.fTimeoutS, c.fAddress));
        // From the second row on, the endpoints are still open from the row before, so this also
        // covers reading the ROM again without closing.
        ASSERT_TRUE(fLink.OpenUSBGetROM());
        EXPECT_EQ(fLink.qvfTOutMs, c.fTOutMs);
        EXPECT_EQ(fCapture.Read()->GetMyAds(), c.fAddress);
        const TScriptedCall read = fDriver.CallsOf(TKind::Read).back();
        EXPECT_EQ(read.fLength, 64u);
        // The ROM exchange has its own fixed 500 ms and does not use qvfTOutMs, even when an
        // earlier row has already set it to 4000 or more.
        EXPECT_EQ(read.fTimeoutMs, 500u);
        EXPECT_TRUE(fUsb.IsOpenTx() && fUsb.IsOpenRx());
    }
    // Depends on the last row having address 7: the talk address command is 0x40 + 7 = 0x47, and
    // its label is marked as the monitor's own.
    EXPECT_EQ(fCapture.Read()->MapCnt[0x47], QStringLiteral("MTA(7)"));
    EXPECT_TRUE(fUi.fBoxes.empty());
    ExpectProblemsNone();
}

TEST_F(LinkTest, OwnAddressOverrideReplacesTheImageByte)
{
    // The reply carries address 5, so reading back 9 shows that the override wins. The time-out
    // still comes from the image.
    fLink.SetMyAdsOverride(9);
    fDriver.Expect(kRomRequest, RomReply(3, 5));
    ASSERT_TRUE(fLink.OpenUSBGetROM());
    EXPECT_EQ(fCapture.Read()->GetMyAds(), 9);
    EXPECT_EQ(fLink.qvfTOutMs, 4000u);
}

TEST_F(LinkTest, RomReadFailuresShowTheirMessageAndCloseWhatTheyMust)
{
    enum class TFail { OpenTx, OpenRx, Write, Read };
    // A failed receive open leaves the transmit endpoint open, while a failed transfer closes
    // both. The write count tells whether the request went out at all: a read failure comes after
    // one write.
    const struct {
        TFail fFail;
        const char* fMessage;
        bool fTxOpenAfter;
        size_t fWrites;
    } cases[] = {
        {TFail::OpenTx, "PC→USB 通信エラー\r(USB TX EP オープン)", false, 0},
        {TFail::OpenRx, "PC→USB 通信エラー\r(USB RX EP オープン)", true, 0},
        {TFail::Write, "PC→USB 通信エラー\r($38 EEPROM 61-byte 読出し)", false, 1},
        {TFail::Read, "USB→PC 通信エラー\r($38 EEPROM 61-byte 読出し)", false, 1},
    };
    for (const auto& c : cases) {
        // Each row gets its own set of objects, because the receive-open case ends with the
        // transmit endpoint still open and would otherwise affect the next row.
        TRecordingUiServices ui;
        TScriptedDriver driver;
        TQvMpusbapiDll usb;
        TSharedCapture capture;
        TRecordingLinkHost host;
        TMainLink link(usb, capture, host);
        // A marker that no reply could produce, since time-outs from the image are multiples of
        // 1000. Finding it unchanged proves that a failed read leaves the old time-out alone.
        link.qvfTOutMs = 1234;
        driver.fFailOpenTx = c.fFail == TFail::OpenTx;
        driver.fFailOpenRx = c.fFail == TFail::OpenRx;
        if (c.fFail == TFail::Write)
            driver.ExpectWriteFailure(kRomRequest);
        if (c.fFail == TFail::Read)
            driver.ExpectReadFailure(kRomRequest);

        EXPECT_FALSE(link.OpenUSBGetROM());
        EXPECT_EQ(ui.Texts(), QStringList{U(c.fMessage)});
        EXPECT_EQ(usb.IsOpenTx(), c.fTxOpenAfter);
        EXPECT_FALSE(usb.IsOpenRx());
        EXPECT_EQ(driver.CallsOf(TKind::Write).size(), c.fWrites);
        EXPECT_EQ(link.qvfTOutMs, 1234u);
        EXPECT_TRUE(host.fEvents.isEmpty());
        EXPECT_TRUE(driver.fProblems.isEmpty());
    }
}

TEST_F(LinkTest, CloseFailuresNameTheTransmitEndpointWithTheirDirection)
{
    Open();
    fDriver.fFailCloseTx = true;
    // Closing stops at the first failure. The transmit endpoint counts as closed even though its
    // close failed, and the receive endpoint is not reached.
    EXPECT_FALSE(fLink.CloseUSB());
    EXPECT_FALSE(fUsb.IsOpenTx());
    EXPECT_TRUE(fUsb.IsOpenRx());
    EXPECT_EQ(fUi.Texts(), QStringList{U("PC→USB 通信エラー\r(USB TX EP クローズ)")});

    fUi.fBoxes.clear();
    fDriver.fFailCloseTx = false;
    fDriver.fFailCloseRx = true;
    // The transmit endpoint is already closed, so this second call gets as far as the receive
    // endpoint. The text in parentheses is the same as before; the direction in front of it tells
    // the two apart.
    EXPECT_FALSE(fLink.CloseUSB());
    EXPECT_FALSE(fUsb.IsOpenRx());
    EXPECT_EQ(fUi.Texts(), QStringList{U("USB→PC 通信エラー\r(USB TX EP クローズ)")});

    fUi.fBoxes.clear();
    // fFailCloseRx is still set, so success without a message shows that closed endpoints are not
    // closed again.
    EXPECT_TRUE(fLink.CloseUSB());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(LinkTest, GpibErrorShowsStatusAsTwoUpperCaseHexDigits)
{
    fLink.ErrGPIB(QStringLiteral("x"), 5);
    fLink.ErrGPIB(QStringLiteral("y"), 171);
    // The status is padded to two digits: 5 gives 0x05, and 171 = 10 * 16 + 11 gives 0xAB. The
    // outer parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(fUi.Texts(), (QStringList{U("GPIB 通信エラー Err=0x05\r(x)"), U("GPIB 通信エラー Err=0xAB\r(y)")}));
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Message);
}

TEST_F(LinkTest, StopSendsElevenAndReportsEachHalf)
{
    Open();
    // The three scripted exchanges are used up in order by the three GpibMonStop calls below:
    // success, failed write, failed read.
    fDriver.Expect(QByteArray(1, '\x11'), {});
    fDriver.ExpectWriteFailure(QByteArray(1, '\x11'));
    fDriver.ExpectReadFailure(QByteArray(1, '\x11'));
    EXPECT_TRUE(fLink.GpibMonStop());
    // Open() set the link's time-out to 4000 ms, so 500 shows that the stop exchange uses a fixed
    // value.
    EXPECT_EQ(fDriver.CallsOf(TKind::Read).back().fTimeoutMs, 500u);
    EXPECT_FALSE(fLink.GpibMonStop());
    EXPECT_FALSE(fLink.GpibMonStop());
    EXPECT_EQ(fUi.Texts(), (QStringList{U("PC→USB 通信エラー\r($11 GPIBモニタOFF)"),
                                        U("USB→PC 通信エラー\r($11 GPIBモニタOFF)")}));
    // Unlike a failed ROM read, a failed stop leaves both endpoints open.
    EXPECT_TRUE(fUsb.IsOpenTx() && fUsb.IsOpenRx());
    ExpectProblemsNone();
}

// The packets a fresh transmit buffer yields for `text`: bytes past the data keep what the
// previous packet left there.
std::vector<QByteArray> TxPackets(const QByteArray& text)
{
    std::vector<QByteArray> packets;
    // One buffer serves all packets and is not cleared between them; this is what reproduces the
    // leftover bytes.
    QByteArray buffer(64, '\0');
    buffer[0] = 0x16;
    qsizetype done = 0;
    // The body runs at least once, so an empty text still yields one packet, with count byte 0x80.
    do {
        const qsizetype count = std::min<qsizetype>(60, text.size() - done);
        const bool last = done + count == text.size();
        for (qsizetype i = 0; i < count; ++i)
            buffer[3 + i] = text[done + i];
        // Bit 7 marks the last packet and the low bits hold its length. For 61 bytes the first
        // packet gets 60 (0x3C) and the second 0x80 + 1 = 0x81. Exactly 60 bytes give a single
        // 0xBC, with no empty packet after it.
        buffer[1] = static_cast<char>(last ? 0x80 + count : 60);
        packets.push_back(buffer);
        done += count;
    } while (done < text.size());
    return packets;
}

// Yields printable characters from '!' to 'z', repeating after 90. As the period is not 60, a byte
// taken from the wrong packet differs from the expected one.
QByteArray Text(int length)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text.append(static_cast<char>('!' + i % 90));
    return text;
}

TEST_F(LinkTest, TextGoesOutInPacketsOfAtMostSixtyBytes)
{
    // The lengths sit on both sides of the 60-byte limit; 130 splits into 60 + 60 + 10, hence 0x8A
    // at the end. Rows run from short to long: a short text after a longer one would make the
    // expected bytes depend on what the link keeps in its buffer between calls.
    const struct {
        int fLength;
        std::vector<quint8> fCountBytes;
    } cases[] = {
        {0, {0x80}}, {1, {0x81}}, {60, {0xBC}}, {61, {0x3C, 0x81}}, {120, {0x3C, 0xBC}}, {130, {0x3C, 0x3C, 0x8A}},
    };
    // Gives a 31000 ms time-out, which the reads below must use instead of the fixed 500 ms.
    Open(30);
    for (const auto& c : cases) {
        fDriver.fCalls.clear();
        const QByteArray text = Text(c.fLength);
        const std::vector<QByteArray> packets = TxPackets(text);
        // Checks the helper against the hand-written table, so that an error in TxPackets cannot
        // hide behind a matching script.
        ASSERT_EQ(packets.size(), c.fCountBytes.size());
        for (const QByteArray& packet : packets)
            fDriver.Expect(packet, StatusReply(0));
        EXPECT_TRUE(fLink.TxText(text)) << c.fLength;
        const auto writes = fDriver.CallsOf(TKind::Write);
        ASSERT_EQ(writes.size(), c.fCountBytes.size());
        for (size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(static_cast<quint8>(writes[i].fBytes[1]), c.fCountBytes[i]) << c.fLength;
            EXPECT_EQ(writes[i].fBytes[2], '\0');
            // Data fill bytes 3 to 62 at most, so the last byte of the 64 is not used.
            EXPECT_EQ(writes[i].fBytes[63], '\0');
        }
        for (const TScriptedCall& read : fDriver.CallsOf(TKind::Read))
            EXPECT_EQ(read.fTimeoutMs, 31000u);
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
    ExpectProblemsNone();
}

TEST_F(LinkTest, LaterPacketKeepsBytesLeftByEarlierOnes)
{
    Open();
    const QByteArray text = Text(61);
    const std::vector<QByteArray> packets = TxPackets(text);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1][3], text[60]);
    // The second packet carries one data byte, at offset 3. Offset 4 still holds text[1] from the
    // first packet, and the script expects it to be sent.
    EXPECT_EQ(packets[1][4], text[1]);
    for (const QByteArray& packet : packets)
        fDriver.Expect(packet, StatusReply(0));
    EXPECT_TRUE(fLink.TxText(text));
    ExpectProblemsNone();
}

TEST_F(LinkTest, TextFailureEndsTheTransmissionWithTheLabelOfItsPacket)
{
    const QString more = U("$43 GPIB 連続データ送信中 61-byte越え");
    const QString last = U("$43 GPIB 連続データ送信中 61-byte以下");
    enum class TFail { Write, Read, Status };
    // The label follows the packet's place in the text: one with more to come uses the first
    // label, the final one the second. The text of 100 bytes splits into 60 + 40, so both occur.
    const struct {
        int fPacket; // 0: the first of two, 1: the last
        TFail fFail;
        QString fMessage;
    } cases[] = {
        {0, TFail::Status, U("GPIB 通信エラー Err=0x05\r(") + more + ")"},
        {0, TFail::Write, U("PC→USB 通信エラー\r(") + more + ")"},
        {0, TFail::Read, U("USB→PC 通信エラー\r(") + more + ")"},
        {1, TFail::Status, U("GPIB 通信エラー Err=0xAB\r(") + last + ")"},
        {1, TFail::Write, U("PC→USB 通信エラー\r(") + last + ")"},
        {1, TFail::Read, U("USB→PC 通信エラー\r(") + last + ")"},
    };
    // Opening once is enough for all rows, because a failed text leaves both endpoints open.
    Open();
    const QByteArray text = Text(100);
    const std::vector<QByteArray> packets = TxPackets(text);
    for (const auto& c : cases) {
        fUi.fBoxes.clear();
        fDriver.fCalls.clear();
        if (c.fPacket == 1)
            fDriver.Expect(packets[0], StatusReply(0));
        const QByteArray& failing = packets[c.fPacket];
        if (c.fFail == TFail::Write)
            fDriver.ExpectWriteFailure(failing);
        else if (c.fFail == TFail::Read)
            fDriver.ExpectReadFailure(failing);
        else
            fDriver.Expect(failing, StatusReply(c.fPacket == 0 ? 5 : 171));
        EXPECT_FALSE(fLink.TxText(text));
        EXPECT_EQ(fUi.Texts(), QStringList{c.fMessage});
        // A failure in the first packet leaves one write: the second packet is not sent.
        EXPECT_EQ(fDriver.CallsOf(TKind::Write).size(), static_cast<size_t>(c.fPacket + 1));
        EXPECT_TRUE(fUsb.IsOpenTx() && fUsb.IsOpenRx());
    }
    ExpectProblemsNone();
}

// Places the given bytes from offset 3, the same offset as in the $38 reply, and leaves the rest
// zero: 3 + 61 = 64. Taking int allows values such as 200 and 0xFF without casts at the call.
QByteArray RomWriteRequest(std::initializer_list<int> imageBytes)
{
    QByteArray request(64, '\0');
    request[0] = 0x37;
    int k = 3;
    for (const int byte : imageBytes)
        request[k++] = static_cast<char>(byte);
    return request;
}

TEST_F(LinkTest, RomWriteSendsTheImageWithZerosBeyondByteEightAndCloses)
{
    QByteArray image(61, '\0');
    // Indexes 2, 6 and 7 hold values that do not survive the round trip: 0x0F becomes 0x07, 2
    // becomes 0 and 0xFF becomes 0x03.
    const int read[] = {7, 40, 0x0F, 2, 12, 9, 2, 0xFF, 200};
    for (int k = 0; k < 9; ++k)
        image[k] = static_cast<char>(read[k]);
    // Non-zero filler, so that the zeros expected in the request prove these bytes are not copied
    // from the image read.
    for (int k = 9; k < 61; ++k)
        image[k] = static_cast<char>(0xEE);
    fDriver.Expect(kRomRequest, QByteArray(3, '\0') + image);
    ASSERT_TRUE(fLink.OpenUSBGetROM());
    // Decoded from the reply through fUsb, so it is done before WriteROM starts the next exchange.
    const TEepromImage rom = TEepromImage::FromReply(fUsb);

    // Terminator and error bits beyond the named ones are dropped; port 2 is written back as 0.
    fDriver.Expect(RomWriteRequest({7, 40, 0x07, 2, 12, 9, 0, 0x03, 200}), QByteArray(64, '\0'));
    EXPECT_TRUE(fLink.WriteROM(rom));
    EXPECT_EQ(fDriver.CallsOf(TKind::Read).back().fTimeoutMs, 500u);
    // A successful write closes both endpoints, whereas a successful ROM read leaves them open.
    EXPECT_FALSE(fUsb.IsOpenTx() || fUsb.IsOpenRx());
    EXPECT_TRUE(fUi.fBoxes.empty());
    ExpectProblemsNone();
}

TEST_F(LinkTest, RomWriteFailuresShowTheirMessageAndCloseTheEndpoints)
{
    // With just the address set, the expected request has a single non-zero image byte, so the
    // default fields must all encode as zero.
    TEepromImage rom;
    rom.fMyAdrs = 1;
    const QByteArray request = RomWriteRequest({1});

    fDriver.ExpectWriteFailure(request);
    // No Open() is needed, as WriteROM opens the endpoints itself. The second call also shows that
    // it can open them again after a failure closed them.
    EXPECT_FALSE(fLink.WriteROM(rom));
    fDriver.ExpectReadFailure(request);
    EXPECT_FALSE(fLink.WriteROM(rom));
    EXPECT_EQ(fUi.Texts(), (QStringList{U("PC→USB 通信エラー\r($37 EEPROM 61-byte 書込み)"),
                                        U("USB→PC 通信エラー\r($37 EEPROM 61-byte 書込み)")}));
    EXPECT_FALSE(fUsb.IsOpenTx() || fUsb.IsOpenRx());

    fUi.fBoxes.clear();
    fDriver.fFailOpenTx = true;
    EXPECT_FALSE(fLink.WriteROM(rom));
    EXPECT_EQ(fUi.Texts(), QStringList{U("PC→USB 通信エラー\r(USB TX EP オープン)")});
    ExpectProblemsNone();
}

TEST(EepromImage, FieldsRoundTripThroughTheImage)
{
    // 0x05 is LF (1) plus EOI (4), leaving CRLF (2) clear, and 0x02 in byte 7 is the fErrOffWRet
    // bit. Bytes from 9 on are zero by initialisation.
    quint8 image[TEepromImage::kSize] = {3, 100, 0x05, 1, 10, 4, 1, 0x02, 44};
    const TEepromImage rom = TEepromImage::FromImage(image);
    EXPECT_EQ(rom.fMyAdrs, 3);
    EXPECT_EQ(rom.fRdOhm, 100);
    EXPECT_TRUE(rom.fTermLF);
    EXPECT_FALSE(rom.fTermCRLF);
    EXPECT_TRUE(rom.fTermEOI);
    EXPECT_EQ(rom.fMajVer, 1);
    EXPECT_EQ(rom.fTOut, 10);
    EXPECT_EQ(rom.fMinVer, 4);
    EXPECT_TRUE(rom.fPortRxMode);
    EXPECT_TRUE(rom.fErrOffWRet);
    EXPECT_FALSE(rom.fErrOffWoRet);
    EXPECT_EQ(rom.fMonMyAdrs, 44);
    quint8 back[TEepromImage::kSize];
    // The 0xAA fill exposes any byte ToImage leaves unwritten: the comparison spans the whole
    // image, so the zeros after byte 8 must be written too.
    std::fill(std::begin(back), std::end(back), 0xAA);
    rom.ToImage(back);
    EXPECT_TRUE(std::equal(std::begin(image), std::end(image), std::begin(back)));

    TEepromImage all;
    all.fTermLF = all.fTermCRLF = all.fTermEOI = true;
    all.ToImage(back);
    // All three terminator bits combine to 1 + 2 + 4 = 7.
    EXPECT_EQ(back[2], 7);
}

TEST(EepromImage, OutOfRangeEntryReturnsToTheValueRead)
{
    // Each field has its own limits: MyAdrs takes 0 to 30, TOut starts at 1 and refuses 31, RdOhm
    // refuses 0 but takes 255, and MonMyAdrs goes up to 255, not 30. A refused entry gives back
    // fStored and is not clamped: TOut 31 with 3 stored returns 3.
    const struct {
        TEepromRanged fField;
        // Wider than the stored byte, so that -1 and 256 reach the check as they are instead of
        // wrapping to 255 and 0.
        qint64 fEntry;
        quint8 fStored;
        qint64 fResult;
    } cases[] = {
        {TEepromRanged::MyAdrs, 30, 4, 30},     {TEepromRanged::MyAdrs, 31, 4, 4},
        {TEepromRanged::MyAdrs, -1, 4, 4},      {TEepromRanged::MyAdrs, 0, 4, 0},
        {TEepromRanged::TOut, 0, 3, 3},         {TEepromRanged::TOut, 31, 3, 3},
        {TEepromRanged::TOut, 1, 3, 1},         {TEepromRanged::RdOhm, 0, 50, 50},
        {TEepromRanged::RdOhm, 256, 50, 50},    {TEepromRanged::RdOhm, 255, 50, 255},
        {TEepromRanged::MonMyAdrs, 31, 2, 31},  {TEepromRanged::MonMyAdrs, 255, 2, 255},
        {TEepromRanged::MonMyAdrs, 256, 2, 2},  {TEepromRanged::MonMyAdrs, -5, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TEepromImage::CheckRange(c.fField, c.fEntry, c.fStored), c.fResult)
            << static_cast<int>(c.fField) << " " << c.fEntry;
}

} // namespace
