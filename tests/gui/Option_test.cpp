// The Option dialog over the scripted driver: its controls, filling from the $38 reply, the range
// checks driven by real keys, the exact $37 request of OK, what failures leave behind, and where the
// dialog stands.
#include "dialogs/Option_v001.h"

#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"
#include "controls/QvEditInt64_v002.h"
#include "support/TRecordingLinkHost.h"
#include "support/TRecordingUiServices.h"
#include "support/TScriptedDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TKind = TScriptedCall::TKind;

// The explicit length of 2 is needed because the second byte is zero; built from the bare literal,
// the array would stop after the first byte.
const QByteArray kRomRequest("\x38\x00", 2);
// Both prefixes end in an open parenthesis that the texts below close, so a full message is always
// a prefix plus one of those texts.
const QString kErrPcUsb = QStringLiteral("PC→USB 通信エラー\r(");
const QString kErrUsbPc = QStringLiteral("USB→PC 通信エラー\r(");
const QString kRomRead = QStringLiteral("$38 EEPROM 61-byte 読出し)");
const QString kRomWrite = QStringLiteral("$37 EEPROM 61-byte 書込み)");

// Image bytes 0..8 of an adapter, with something in the unshown bytes too.
const QByteArray kImage = [] {
    QByteArray image(61, '\0');
    // As the opening test reads them back: own address 5, 100 ohm, 0x05 for LF plus EOI, major
    // version 1, time-out 10 s, minor version 2, port mode 1, 0x02 for the first error box,
    // monitor address 21. The last two values land in bytes 9 and 10, which no control shows.
    const quint8 named[] = {5, 100, 0x05, 1, 10, 2, 1, 0x02, 21, 0x55, 0xAA};
    // The element type is one byte wide, so sizeof gives the element count here; a wider type
    // would run the loop past the array.
    for (int k = 0; k < int(sizeof named); ++k)
        image[k] = char(named[k]);
    // A non-zero last byte, like bytes 9 and 10, lets the write tests tell a zeroed tail from one
    // copied out of the image.
    image[60] = char(0x77);
    return image;
}();

QByteArray RomReply(const QByteArray& image)
{
    // The image starts at byte 3, and 3 + 61 = 64, so a full image fills the packet exactly. A
    // longer image would make replace() grow the array beyond 64 bytes.
    QByteArray reply(64, '\0');
    reply[0] = char(0x38);
    reply.replace(3, image.size(), image);
    return reply;
}

// The $37 request for image bytes 0..8 as given, with zeros from image byte 9 on.
QByteArray WriteRequest(const QByteArray& image)
{
    // Image byte n goes to request byte n + 3, so bytes 3 to 11 are filled and 12 to 63 stay zero.
    // The image must have at least nine bytes, or replace() would shorten the request.
    QByteArray request(64, '\0');
    request[0] = char(0x37);
    request.replace(3, 9, image.left(9));
    return request;
}

// Member order matters: fLink is built from fUsb, fCapture and fHost and so follows them, and
// fDialog comes last so that it is destroyed before the link and the driver it was given.
class OptionTest : public ::testing::Test {
protected:
    // The reply is scripted before construction because the constructor itself performs the read.
    // A failed assertion leaves only this helper, not the calling test. On a second call the new
    // dialog is constructed before the assignment destroys the old one.
    void Open(const QByteArray& image = kImage, const TOptionPlace& place = DefaultPlace())
    {
        fDriver.Expect(kRomRequest, RomReply(image));
        fDialog = std::make_unique<TForm3>(fLink, fUsb, place);
        ASSERT_TRUE(fDriver.ScriptDone());
        // Dropping the $38 traffic lets later checks on requests and reads count only what happens
        // after opening.
        fDriver.fCalls.clear();
    }

    // With these numbers the dialog opens at 120, 80, far from every screen edge, so no clamping
    // takes part unless a test supplies its own place.
    static TOptionPlace DefaultPlace()
    {
        TOptionPlace place;
        place.fMainTopLeft = QPoint(100, 50);
        place.fScreen = QSize(1920, 1080);
        place.fTool_Lef = 20;
        place.fTool_Top = 30;
        return place;
    }

    // Keyboard focus exists only in the active window, so tests that type, tab or check hasFocus()
    // need this after Open().
    void Show()
    {
        fDialog->show();
        QApplication::setActiveWindow(fDialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(fDialog.get()));
    }

    // Types `text` over the box's contents, as a user replacing the value would.
    static void Type(TQvEditInt64* box, const QString& text)
    {
        // Focus comes first and the selection second, so the typed keys replace the old text. The
        // entry is left unconfirmed: the caller sends Return or moves the focus away to have it
        // checked.
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // The two checks complement each other: the first reports what the driver recorded as wrong,
    // the second catches a scripted exchange that never took place.
    void ExpectNoProblems()
    {
        EXPECT_TRUE(fDriver.fProblems.isEmpty()) << fDriver.fProblems.join('\n').toStdString();
        EXPECT_TRUE(fDriver.ScriptDone());
    }

    TRecordingUiServices fUi;
    TScriptedDriver fDriver;
    TQvMpusbapiDll fUsb;
    TSharedCapture fCapture;
    TRecordingLinkHost fHost;
    TMainLink fLink{fUsb, fCapture, fHost};
    std::unique_ptr<TForm3> fDialog;
};

TEST_F(OptionTest, ControlsStandWhereTheyBelongWithTheirCaptions)
{
    Open();
    EXPECT_EQ(fDialog->windowTitle(), QStringLiteral("Option"));
    EXPECT_EQ(fDialog->size(), QSize(414, 296));
    // Positions are relative to the parent widget. RBtn_Port_RxMode at 144, 3 inside Panel1 at 7,
    // 136 therefore stands at 151, 139 in the dialog.
    const struct {
        const char* fName;
        const char* fCaption; // nullptr: an integer box or the panel
        int fLeft;
        int fTop;
        int fWidth; // -1: fitted to the caption
    } controls[] = {
        {"Label10", "PICマイコンの EEPROM の参照と書き換え", 8, 8, -1},
        {"Label8", "PICファーム バージョン  メジャー：", 8, 36, -1},
        {"Qv64_MajVer", nullptr, 162, 32, 46},
        {"Label9", "マイナー：", 220, 35, -1},
        {"Qv64_MinVer", nullptr, 270, 32, 46},
        {"Label1", "GPIB マイ アドレス：", 7, 62, -1},
        {"Qv64_MyAdrs", nullptr, 103, 59, 41},
        {"Label12", "(0 ～ 30)", 150, 63, -1},
        {"Label3", "GPIB 終端コード：", 7, 87, -1},
        {"CBox_LF", "LF", 103, 86, 41},
        {"CBox_CRLF", "CR+LF", 150, 86, 58},
        {"CBox_EOI", "EOI", 214, 86, 42},
        {"Label4", "GPIB タイムアウト (sec)：", 7, 112, -1},
        {"Qv64_TOUT", nullptr, 125, 109, 52},
        {"Label11", "(1sec ～ 30sec)", 184, 113, -1},
        {"Panel1", nullptr, 7, 136, 385},
        {"Label5", "GPIB デフォルトのポート状態：", 0, 5, -1},
        {"RBtn_Port_RxMode", "コントローラー + リスナー", 144, 3, 145},
        {"RBtn_Port_AllInp", "全入力ポート", 295, 3, 113},
        {"Label6", "エラー ダイアログ OFF：", 7, 168, -1},
        {"CBox_Err_wRet", "エラー戻値が有る関数", 118, 167, 128},
        {"CBox_Err_woRet", "エラー戻値が無い関数", 252, 167, 146},
        {"Label7", "GPIB モニタ マイ アドレス：", 7, 194, -1},
        {"Qv64_MonMyAdrs", nullptr, 131, 190, 46},
        {"Label2", "FET ON 抵抗 (Ω)：", 7, 220, -1},
        {"Qv64_RdOhm", nullptr, 101, 217, 44},
        {"Label13", "(1 ～ 255 整数)", 151, 221, -1},
        {"Button1", "OK", 81, 256, 75},
        {"Button2", "Cancel", 220, 256, 75},
    };
    for (const auto& c : controls) {
        // findChild searches the whole tree below the dialog, so controls inside the panel are
        // found by object name as well.
        const QWidget* widget = fDialog->findChild<QWidget*>(QString::fromLatin1(c.fName));
        ASSERT_NE(widget, nullptr) << c.fName;
        EXPECT_EQ(widget->pos(), QPoint(c.fLeft, c.fTop)) << c.fName;
        if (c.fWidth >= 0) {
            EXPECT_EQ(widget->width(), c.fWidth) << c.fName;
        }
        if (c.fCaption) {
            // Reading the caption through the "text" property serves labels, check boxes, radio
            // buttons and push buttons alike without a cast to each type.
            EXPECT_EQ(widget->property("text").toString(), QString::fromUtf8(c.fCaption)) << c.fName;
        }
    }
    EXPECT_EQ(fDialog->RBtn_Port_RxMode->parentWidget(), fDialog->Panel1);

    // The digit setting shows in the padded text: with 2 digits the address 5 appears as " 05",
    // which the opening test checks.
    const struct {
        TQvEditInt64* fBox;
        qint32 fDigit;
        bool fReadOnly;
    } boxes[] = {{fDialog->Qv64_MajVer, 1, true},    {fDialog->Qv64_MinVer, 1, true},
                 {fDialog->Qv64_MyAdrs, 2, false},   {fDialog->Qv64_TOUT, 1, false},
                 {fDialog->Qv64_MonMyAdrs, 2, false}, {fDialog->Qv64_RdOhm, 1, false}};
    for (const auto& b : boxes) {
        EXPECT_EQ(b.fBox->QvType(), TQvType::Dec) << b.fBox->objectName().toStdString();
        EXPECT_TRUE(b.fBox->QvMinus());
        EXPECT_TRUE(b.fBox->QvSpace());
        EXPECT_EQ(b.fBox->QvDigit(), b.fDigit) << b.fBox->objectName().toStdString();
        EXPECT_EQ(b.fBox->isReadOnly(), b.fReadOnly) << b.fBox->objectName().toStdString();
    }
}

TEST_F(OptionTest, TabWalksTheControlsInOrderPastTheVersionBoxes)
{
    Open();
    Show();
    fDialog->Qv64_MyAdrs->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // The limit of 14 exceeds the eleven Tab presses a correct walk needs, so a broken tab order
    // ends in a failed comparison rather than an endless loop. The loop stops before recording
    // Button2, hence the extra append after it.
    for (int i = 0; i < 14 && !fDialog->Button2->hasFocus(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    visited << QApplication::focusWidget()->objectName();
    // Tab enters the radio group at its selected button only; the arrow keys move inside it.
    EXPECT_EQ(visited, QStringList({"Qv64_MyAdrs", "CBox_LF", "CBox_CRLF", "CBox_EOI", "Qv64_TOUT",
                                    "RBtn_Port_RxMode", "CBox_Err_wRet", "CBox_Err_woRet",
                                    "Qv64_MonMyAdrs", "Qv64_RdOhm", "Button1", "Button2"}));
}

// Image byte 4 holds 10 seconds, while the link's time-out becomes 11000 ms, one second more than
// the adapter's own.
TEST_F(OptionTest, OpeningFillsTheControlsFromTheImageAndRefreshesTheLink)
{
    Open();
    EXPECT_EQ(fDialog->Qv64_MyAdrs->text(), QStringLiteral(" 05"));
    EXPECT_EQ(fDialog->Qv64_RdOhm->QvInt64(), 100);
    EXPECT_TRUE(fDialog->CBox_LF->isChecked());
    EXPECT_FALSE(fDialog->CBox_CRLF->isChecked());
    EXPECT_TRUE(fDialog->CBox_EOI->isChecked());
    EXPECT_EQ(fDialog->Qv64_MajVer->QvInt64(), 1);
    EXPECT_EQ(fDialog->Qv64_TOUT->QvInt64(), 10);
    EXPECT_EQ(fDialog->Qv64_MinVer->QvInt64(), 2);
    EXPECT_TRUE(fDialog->RBtn_Port_RxMode->isChecked());
    EXPECT_TRUE(fDialog->CBox_Err_wRet->isChecked());
    EXPECT_FALSE(fDialog->CBox_Err_woRet->isChecked());
    EXPECT_EQ(fDialog->Qv64_MonMyAdrs->QvInt64(), 21);
    // Compares the dialog's stored bytes directly, since they are what an out-of-range entry falls
    // back to.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(fDialog->fbtEEVal), TForm3::kEEValCount),
              kImage.left(TForm3::kEEValCount));
    EXPECT_TRUE(fDialog->Button1->isEnabled());
    // The read refreshes the window's receive time-out and own address, and leaves both ends open.
    EXPECT_EQ(fLink.qvfTOutMs, 11000u);
    // The address passed on is the monitor address 21 from image byte 8, not the adapter's own
    // address 5 from byte 0.
    EXPECT_EQ(fCapture.Read()->GetMyAds(), 21);
    EXPECT_TRUE(fDriver.TxOpen() && fDriver.RxOpen());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

// Each case builds its own services, driver and link, so one failure cannot affect the next. The
// failure must be set up before the dialog exists, because the constructor does the reading.
TEST_F(OptionTest, FailedReadDisablesOkAndCancelStillCloses)
{
    const struct {
        const char* fWhat;
        std::function<void(TScriptedDriver&)> fSetUp;
        QString fMessage;
    } cases[] = {
        {"write", [](TScriptedDriver& d) { d.ExpectWriteFailure(kRomRequest); }, kErrPcUsb + kRomRead},
        {"reply", [](TScriptedDriver& d) { d.ExpectReadFailure(kRomRequest); }, kErrUsbPc + kRomRead},
        {"open", [](TScriptedDriver& d) { d.fFailOpenTx = true; },
         kErrPcUsb + QStringLiteral("USB TX EP オープン)")},
    };
    for (const auto& c : cases) {
        TRecordingUiServices ui;
        TScriptedDriver driver;
        TQvMpusbapiDll usb;
        TMainLink link(usb, fCapture, fHost);
        c.fSetUp(driver);
        TForm3 dialog(link, usb, DefaultPlace());
        EXPECT_EQ(ui.Texts(), QStringList{c.fMessage}) << c.fWhat;
        EXPECT_FALSE(dialog.Button1->isEnabled()) << c.fWhat;
        // The controls show the untouched receive buffer.
        EXPECT_EQ(dialog.Qv64_MyAdrs->QvInt64(), 0) << c.fWhat;
        // A port byte of 0 selects the all-inputs button, as does any value other than 1.
        EXPECT_TRUE(dialog.RBtn_Port_AllInp->isChecked()) << c.fWhat;
        // The failed opening may already have recorded a request, so the test compares counts
        // around Cancel instead of expecting none.
        const std::size_t writes = driver.Requests().size();
        dialog.show();
        QTest::mouseClick(dialog.Button2, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.fWhat;
        EXPECT_FALSE(dialog.isVisible()) << c.fWhat;
        EXPECT_EQ(driver.Requests().size(), writes) << c.fWhat;
    }
}

TEST_F(OptionTest, OutOfRangeEntriesReturnToTheValueReadFromTheAdapter)
{
    Open();
    Show();
    // The cases share one dialog and run in order. Confirming 7 and then typing 31 must give 5,
    // which shows that the fallback is the value read from the adapter and not the last good
    // entry. The limits are probed from both sides: 30 passes and 31 fails for the address, 255
    // passes and 256 fails for the resistance. The monitor address accepts 31 and goes up to 255.
    const struct {
        TQvEditInt64* fBox;
        const char* fEarlier; // a good entry confirmed first, or nullptr
        const char* fTyped;
        qint64 fValue;
    } cases[] = {
        {fDialog->Qv64_MyAdrs, "7", "31", 5},
        {fDialog->Qv64_MyAdrs, nullptr, "-1", 5},
        {fDialog->Qv64_MyAdrs, nullptr, "30", 30},
        {fDialog->Qv64_MyAdrs, "7", "abc", 7}, // not a number: the box keeps its value, which passes
        {fDialog->Qv64_TOUT, "3", "0", 10},
        {fDialog->Qv64_TOUT, nullptr, "31", 10},
        {fDialog->Qv64_TOUT, nullptr, "1", 1},
        {fDialog->Qv64_RdOhm, nullptr, "0", 100},
        {fDialog->Qv64_RdOhm, nullptr, "256", 100},
        {fDialog->Qv64_RdOhm, nullptr, "255", 255},
        {fDialog->Qv64_MonMyAdrs, nullptr, "31", 31},
        {fDialog->Qv64_MonMyAdrs, nullptr, "255", 255},
        {fDialog->Qv64_MonMyAdrs, "40", "256", 21},
        {fDialog->Qv64_MonMyAdrs, nullptr, "-5", 21},
    };
    for (const auto& c : cases) {
        if (c.fEarlier) {
            Type(c.fBox, QString::fromLatin1(c.fEarlier));
            QTest::keyClick(c.fBox, Qt::Key_Return);
        }
        Type(c.fBox, QString::fromLatin1(c.fTyped));
        QTest::keyClick(c.fBox, Qt::Key_Return);
        EXPECT_EQ(c.fBox->QvInt64(), c.fValue) << c.fBox->objectName().toStdString() << " " << c.fTyped;
    }
    EXPECT_TRUE(fDriver.Requests().empty());
    // Corrections are silent: a rejected entry is replaced without a message box.
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(OptionTest, OkWritesTheImageBackWithZerosAfterByteEightAndCloses)
{
    QByteArray image = kImage;
    image[6] = 2; // any port value but 1 means all input ports, written back as 0
    Open(image);
    Show();
    QByteArray expected = WriteRequest(image);
    // Image byte 6 sits at request byte 9 after the three leading bytes. The 2 read from the
    // adapter is not preserved, because the radio buttons hold only two states.
    expected[3 + 6] = 0;
    // An all-zero reply is enough for OK to succeed, so the test does not depend on any reply
    // content.
    fDriver.Expect(expected, QByteArray(64, '\0'));
    QTest::mouseClick(fDialog->Button1, Qt::LeftButton);
    ExpectNoProblems();
    EXPECT_EQ(fDialog->result(), QDialog::Accepted);
    EXPECT_FALSE(fDialog->isVisible());
    // A completed write closes both endpoints, whereas opening the dialog leaves them open.
    EXPECT_FALSE(fDriver.TxOpen() || fDriver.RxOpen());
    // The single read is the reply to $37, as Open() cleared the earlier one. It waits 500 ms, not
    // the link's 11000 ms.
    const std::vector<TScriptedCall> reads = fDriver.CallsOf(TKind::Read);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].fTimeoutMs, 500u);
}

TEST_F(OptionTest, OkWritesWhatTheControlsHold)
{
    Open();
    Show();
    fDialog->CBox_CRLF->setChecked(true);
    fDialog->CBox_Err_woRet->setChecked(true);
    fDialog->CBox_Err_wRet->setChecked(false);
    fDialog->RBtn_Port_AllInp->setChecked(true);
    Type(fDialog->Qv64_TOUT, QStringLiteral("30"));
    QTest::keyClick(fDialog->Qv64_TOUT, Qt::Key_Return);
    // Typed but not confirmed: moving to OK confirms and checks it first.
    Type(fDialog->Qv64_MonMyAdrs, QStringLiteral("200"));
    // Adding CR+LF turns byte 2 from 0x05 into 0x07, and swapping the error boxes turns byte 7
    // from 0x02 into 0x01. Bytes not changed here must come back as they were read.
    QByteArray image = kImage;
    image[2] = 0x07;
    image[4] = 30;
    image[6] = 0;
    image[7] = 0x01;
    image[8] = char(200);
    fDriver.Expect(WriteRequest(image), QByteArray(64, '\0'));
    QTest::mouseClick(fDialog->Button1, Qt::LeftButton);
    ExpectNoProblems();
    EXPECT_EQ(fDialog->result(), QDialog::Accepted);
}

TEST_F(OptionTest, EnterWritesTheEepromOnlyOnTheFocusedOkButton)
{
    Open();
    Show();
    // Enter anywhere but on OK itself sends nothing and leaves the dialog open.
    for (QWidget* focus : std::initializer_list<QWidget*>{
             fDialog->CBox_LF, fDialog->CBox_EOI, fDialog->RBtn_Port_RxMode, fDialog->RBtn_Port_AllInp,
             fDialog->CBox_Err_woRet, fDialog->Qv64_MyAdrs, fDialog->Qv64_MajVer, fDialog->Qv64_RdOhm}) {
        // Return and the keypad's Enter are separate Qt keys, so both are tried; the keypad one
        // also carries its modifier.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            focus->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(focus->hasFocus()) << focus->objectName().toStdString();
            QTest::keyClick(focus, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_TRUE(fDialog->isVisible()) << focus->objectName().toStdString();
        }
    }
    EXPECT_TRUE(fDriver.Requests().empty());

    // On the focused OK button, Enter and Space each write the image once.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // The first pass reuses the dialog that received all the Enter presses above. Expecting
        // the unchanged image from it also proves that focusing RBtn_Port_AllInp and pressing
        // Enter there did not select it. The second pass needs a fresh dialog because the first
        // write closed it.
        if (!fDialog->isVisible()) {
            Open();
            Show();
        }
        fDriver.Expect(WriteRequest(kImage), QByteArray(64, '\0'));
        fDialog->Button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fDialog->Button1, key);
        ExpectNoProblems();
        EXPECT_EQ(fDialog->result(), QDialog::Accepted) << key;
        EXPECT_FALSE(fDialog->isVisible()) << key;
    }

    // Enter on Cancel cancels.
    Open();
    Show();
    fDialog->Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(fDialog->Button2, Qt::Key_Return);
    EXPECT_FALSE(fDialog->isVisible());
    EXPECT_EQ(fDialog->result(), QDialog::Rejected);
    EXPECT_TRUE(fDriver.CallsOf(TKind::Write).empty());
}

TEST_F(OptionTest, UnconfirmedOutOfRangeEntryIsRestoredBeforeOkWrites)
{
    Open();
    Show();
    // No Return follows, so 31 is still pending when the click moves the focus to OK. The box goes
    // back to 5 before the request is built, which is why the unchanged image is expected.
    Type(fDialog->Qv64_MyAdrs, QStringLiteral("31"));
    fDriver.Expect(WriteRequest(kImage), QByteArray(64, '\0'));
    QTest::mouseClick(fDialog->Button1, Qt::LeftButton);
    ExpectNoProblems();
    EXPECT_EQ(fDialog->Qv64_MyAdrs->QvInt64(), 5);
}

TEST_F(OptionTest, FailedWriteKeepsTheDialogOpenAndOkCanBePressedAgain)
{
    const struct {
        const char* fWhat;
        bool fWriteFails;
        QString fMessage;
    } cases[] = {{"write", true, kErrPcUsb + kRomWrite}, {"reply", false, kErrUsbPc + kRomWrite}};
    for (const auto& c : cases) {
        // Each case expects exactly one message, so those of the previous case must go first.
        fUi.fBoxes.clear();
        Open();
        Show();
        if (c.fWriteFails)
            fDriver.ExpectWriteFailure(WriteRequest(kImage));
        else
            fDriver.ExpectReadFailure(WriteRequest(kImage));
        QTest::mouseClick(fDialog->Button1, Qt::LeftButton);
        EXPECT_EQ(fUi.Texts(), QStringList{c.fMessage}) << c.fWhat;
        EXPECT_TRUE(fDialog->isVisible()) << c.fWhat;
        // A failed write also closes both endpoints, so the second press has to open them again
        // before it can send.
        EXPECT_FALSE(fDriver.TxOpen() || fDriver.RxOpen()) << c.fWhat;

        fDriver.Expect(WriteRequest(kImage), QByteArray(64, '\0'));
        QTest::mouseClick(fDialog->Button1, Qt::LeftButton);
        ExpectNoProblems();
        EXPECT_FALSE(fDialog->isVisible()) << c.fWhat;
        EXPECT_EQ(fDialog->result(), QDialog::Accepted) << c.fWhat;
    }
}

TEST_F(OptionTest, OkThatCannotOpenTheEndpointsWritesNothing)
{
    Open();
    Show();
    fDriver.fCalls.clear();
    // Opening the dialog left both endpoints open. They are closed here so that OK must reopen
    // them and meets the scripted failure.
    fUsb.CloseTx();
    fUsb.CloseRx();
    fDriver.fFailOpenRx = true;
    QTest::mouseClick(fDialog->Button1, Qt::LeftButton);
    // A failure to open the receiving endpoint is still reported with the PC→USB prefix, because
    // it happens before anything is sent.
    EXPECT_EQ(fUi.Texts(), QStringList{kErrPcUsb + QStringLiteral("USB RX EP オープン)")});
    EXPECT_TRUE(fDriver.Requests().empty());
    EXPECT_TRUE(fDialog->isVisible());
}

TEST_F(OptionTest, CancelSendsNothingAndLeavesTheEndpointsOpen)
{
    Open();
    Show();
    // The pending 9 would be a valid address, so the absence of a request shows that Cancel
    // discards it rather than that a check rejected it.
    Type(fDialog->Qv64_MyAdrs, QStringLiteral("9"));
    QTest::mouseClick(fDialog->Button2, Qt::LeftButton);
    EXPECT_EQ(fDialog->result(), QDialog::Rejected);
    EXPECT_FALSE(fDialog->isVisible());
    EXPECT_TRUE(fDriver.Requests().empty());
    EXPECT_TRUE(fDriver.TxOpen() && fDriver.RxOpen());
}

TEST_F(OptionTest, OpensAtItsOffsetFromTheWindowKeptOnScreen)
{
    const QSize screen(1920, 1080);
    // The position is the window's corner plus the offset, then clamped. 100 + 20 and 50 + 30 give
    // 120, 80; 100 - 500 is negative and becomes 0; 100 + 1900 = 2000 is pulled back to 1920 - 414
    // = 1506. The last case lands on 1506, 784 without any clamping.
    const struct {
        int fLef;
        int fTop;
        QPoint fAt;
    } cases[] = {
        {20, 30, {120, 80}},
        {-500, -60, {0, 0}},
        {1900, 1000, {1920 - 414, 1080 - 296}},
        {1406, 734, {1506, 784}}, // exactly touching the right and bottom edges
    };
    for (const auto& c : cases) {
        TOptionPlace place;
        place.fMainTopLeft = QPoint(100, 50);
        place.fScreen = screen;
        place.fTool_Lef = c.fLef;
        place.fTool_Top = c.fTop;
        Open(kImage, place);
        EXPECT_EQ(fDialog->pos(), c.fAt) << c.fLef << "," << c.fTop;
    }
}

TEST_F(OptionTest, ClosingKeepsWhereTheDialogWasLeft)
{
    Open();
    fDialog->move(300, 200);
    fDialog->show();
    QTest::mouseClick(fDialog->Button2, Qt::LeftButton);
    // The place is kept as an offset from the main window, not as a screen position: 300 - 100 =
    // 200 and 200 - 50 = 150. Closing with Cancel is enough to record it.
    EXPECT_EQ(fDialog->Place().fTool_Lef, 200);
    EXPECT_EQ(fDialog->Place().fTool_Top, 150);
}

} // namespace
