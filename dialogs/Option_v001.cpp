/*
 * Shows the settings held in the adapter's EEPROM and writes the edited image back on OK. The
 * constructor builds the controls, then FormCreate places the dialog, has the link read the image
 * into the channel's receive buffer and fills the controls from that buffer. The raw bytes are
 * also kept in fbtEEVal, which the range checks use to undo an entry that is out of range.
 * Button1Click gathers the controls into a new image and closes the dialog only when the write
 * succeeds. Closing passes through done, which records where the dialog stood relative to the main
 * window.
 */
#include "dialogs/Option_v001.h"

#include "link/TQvMpusbapiDll_v001.h"
#include "link/TEepromImage_v001.h"
#include "link/TMainLinkProtocol_v001.h"
#include "link/TMainLink_v001.h"
#include "controls/QvEditInt64_v002.h"
#include "controls/TDialogFont.h"
#include "controls/TDialogPlace.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <iterator>

namespace {

const char* const kCaption = QT_TRANSLATE_NOOP("TForm3", "Option");
const char* const kLabel10 = QT_TRANSLATE_NOOP("TForm3", "PICマイコンの EEPROM の参照と書き換え");
const char* const kLabel8 = QT_TRANSLATE_NOOP("TForm3", "PICファーム バージョン  メジャー：");
const char* const kLabel9 = QT_TRANSLATE_NOOP("TForm3", "マイナー：");
const char* const kLabel1 = QT_TRANSLATE_NOOP("TForm3", "GPIB マイ アドレス：");
const char* const kLabel12 = QT_TRANSLATE_NOOP("TForm3", "(0 ～ 30)");
const char* const kLabel3 = QT_TRANSLATE_NOOP("TForm3", "GPIB 終端コード：");
// These three captions are handed to the check boxes without tr, so a translation leaves them as
// they are.
const QString kCBox_LF = QStringLiteral("LF");
const QString kCBox_CRLF = QStringLiteral("CR+LF");
const QString kCBox_EOI = QStringLiteral("EOI");
const char* const kLabel4 = QT_TRANSLATE_NOOP("TForm3", "GPIB タイムアウト (sec)：");
const char* const kLabel11 = QT_TRANSLATE_NOOP("TForm3", "(1sec ～ 30sec)");
const char* const kLabel5 = QT_TRANSLATE_NOOP("TForm3", "GPIB デフォルトのポート状態：");
const char* const kRBtn_Port_RxMode = QT_TRANSLATE_NOOP("TForm3", "コントローラー + リスナー");
const char* const kRBtn_Port_AllInp = QT_TRANSLATE_NOOP("TForm3", "全入力ポート");
const char* const kLabel6 = QT_TRANSLATE_NOOP("TForm3", "エラー ダイアログ OFF：");
const char* const kCBox_Err_wRet = QT_TRANSLATE_NOOP("TForm3", "エラー戻値が有る関数");
const char* const kCBox_Err_woRet = QT_TRANSLATE_NOOP("TForm3", "エラー戻値が無い関数");
const char* const kLabel7 = QT_TRANSLATE_NOOP("TForm3", "GPIB モニタ マイ アドレス：");
const char* const kLabel2 = QT_TRANSLATE_NOOP("TForm3", "FET ON 抵抗 (Ω)：");
const char* const kLabel13 = QT_TRANSLATE_NOOP("TForm3", "(1 ～ 255 整数)");
const char* const kButton1 = QT_TRANSLATE_NOOP("TForm3", "OK");
const char* const kButton2 = QT_TRANSLATE_NOOP("TForm3", "Cancel");

constexpr int kClientWidth = 414;
constexpr int kClientHeight = 296;
constexpr int kButtonWidth = 75;
// Room around the radio buttons inside their panel, which has no border of its own.
constexpr int kPanelMargin = 6;

// Entries of fbtEEVal that the range checks restore from (image byte numbers).
constexpr int kEEMyAdrs = 0;
// The indexes count from LinkProtocol::kRomImage, since FillFromReply copies byte kRomImage + i
// into fbtEEVal[i]. They must stay below kEEValCount, which is 11.
constexpr int kEERdOhm = 1;
constexpr int kEETOut = 4;
constexpr int kEEMonMyAdrs = 8;

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    // The label takes the size of its caption here, so that MakeRowsFit can later tell from its
    // geometry whether a translated caption reaches into the next control.
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

template <class T>
T* NewSized(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* widget = new T(caption, parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, widget->sizeHint().height());
    return widget;
}

TQvEditInt64* NewIntBox(QWidget* parent, const char* name, qint32 digit, int left, int top, int width)
{
    auto* box = new TQvEditInt64(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetfQvType(TQvType::Dec);
    box->SetfQvMinus(true);
    box->SetfQvDigit(digit);
    box->SetQvSpace(true);
    box->setGeometry(left, top, width, box->sizeHint().height());
    return box;
}

// A caption translated into a longer text than the one the places were made for would run into the
// control after it: that control, and what follows it on its row, move right to make room. The
// places themselves stay as they are wherever a caption fits.
void MakeRowsFit(std::initializer_list<std::initializer_list<QWidget*>> rows)
{
    // QRect::right() is left + width - 1. A label at 7 with width 110 ends at 116, so a box at 103
    // has to move 17 to the right, to 120. That box is 41 wide and now ends at 160, which in turn
    // pushes a label at 150 to 164. A row must therefore be listed from left to right, and its
    // widgets must share one parent, because their positions are compared directly.
    constexpr int kGap = 4;
    for (const auto& row : rows) {
        const QWidget* before = nullptr;
        for (QWidget* widget : row) {
            if (before) {
                const int room = before->geometry().right() + kGap - widget->x();
                if (room > 0)
                    widget->move(widget->x() + room, widget->y());
            }
            before = widget;
        }
    }
}

// The version boxes only show what the adapter reports.
void MakeDisplayOnly(TQvEditInt64* box)
{
    box->setReadOnly(true);
    // A click can still put the focus in the box, for instance to select its text, while Tab
    // passes it by.
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
}

quint8 LowByte(const TQvEditInt64* box)
{
    // The mask keeps the low eight bits: 30 stays 30, while 300 would come out as 44. The range
    // itself is the concern of CheckRange.
    return static_cast<quint8>(box->QvInt64() & 0xFF);
}

void CheckRange(TQvEditInt64* box, TEepromRanged field, quint8 stored)
{
    // With a stored value of 5, an entry that InRange refuses turns back into 5, whatever stood in
    // the box before that entry. An accepted entry is left alone.
    if (!TEepromImage::InRange(field, box->QvInt64()))
        box->SetfQvInt64(stored);
}

} // namespace

TForm3::TForm3(TMainLink& link, const TQvMpusbapiDll& usb, const TOptionPlace& place, QWidget* parent)
    : QDialog(parent), fLink(link), fUsb(usb), fPlace(place)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(tr(kCaption));
    setFixedSize(kClientWidth, kClientHeight);
    // The font is set before the controls are made: they inherit it, and NewLabel and NewSized
    // measure their sizes with it.
    setFont(DialogFont());
    CreateControls();
    SetTabOrder();
    FormCreate();
}

TForm3::~TForm3() = default;

void TForm3::CreateControls()
{
    Label10 = NewLabel(this, "Label10", tr(kLabel10), 8, 8);
    Label8 = NewLabel(this, "Label8", tr(kLabel8), 8, 36);
    Qv64_MajVer = NewIntBox(this, "Qv64_MajVer", 1, 162, 32, 46);
    MakeDisplayOnly(Qv64_MajVer);
    Label9 = NewLabel(this, "Label9", tr(kLabel9), 220, 35);
    Qv64_MinVer = NewIntBox(this, "Qv64_MinVer", 1, 270, 32, 46);
    MakeDisplayOnly(Qv64_MinVer);
    Label1 = NewLabel(this, "Label1", tr(kLabel1), 7, 62);
    Qv64_MyAdrs = NewIntBox(this, "Qv64_MyAdrs", 2, 103, 59, 41);
    Label12 = NewLabel(this, "Label12", tr(kLabel12), 150, 63);
    Label3 = NewLabel(this, "Label3", tr(kLabel3), 7, 87);
    CBox_LF = NewSized<QCheckBox>(this, "CBox_LF", kCBox_LF, 103, 86, 41);
    CBox_CRLF = NewSized<QCheckBox>(this, "CBox_CRLF", kCBox_CRLF, 150, 86, 58);
    CBox_EOI = NewSized<QCheckBox>(this, "CBox_EOI", kCBox_EOI, 214, 86, 42);
    Label4 = NewLabel(this, "Label4", tr(kLabel4), 7, 112);
    Qv64_TOUT = NewIntBox(this, "Qv64_TOUT", 1, 125, 109, 52);
    Label11 = NewLabel(this, "Label11", tr(kLabel11), 184, 113);

    // The two radio buttons exclude each other because they share this panel as their parent.
    // Positions inside it are relative to the panel: the button at 144 appears at 151 in the
    // dialog. The panel gets its geometry last, since its height depends on that of a radio
    // button.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label5 = NewLabel(Panel1, "Label5", tr(kLabel5), 0, 5);
    RBtn_Port_RxMode = NewSized<QRadioButton>(Panel1, "RBtn_Port_RxMode", tr(kRBtn_Port_RxMode), 144, 3, 145);
    RBtn_Port_AllInp = NewSized<QRadioButton>(Panel1, "RBtn_Port_AllInp", tr(kRBtn_Port_AllInp), 295, 3, 113);
    Panel1->setGeometry(7, 136, 385, RBtn_Port_RxMode->height() + kPanelMargin);

    Label6 = NewLabel(this, "Label6", tr(kLabel6), 7, 168);
    CBox_Err_wRet = NewSized<QCheckBox>(this, "CBox_Err_wRet", tr(kCBox_Err_wRet), 118, 167, 128);
    CBox_Err_woRet = NewSized<QCheckBox>(this, "CBox_Err_woRet", tr(kCBox_Err_woRet), 252, 167, 146);
    Label7 = NewLabel(this, "Label7", tr(kLabel7), 7, 194);
    Qv64_MonMyAdrs = NewIntBox(this, "Qv64_MonMyAdrs", 2, 131, 190, 46);
    Label2 = NewLabel(this, "Label2", tr(kLabel2), 7, 220);
    Qv64_RdOhm = NewIntBox(this, "Qv64_RdOhm", 1, 101, 217, 44);
    Label13 = NewLabel(this, "Label13", tr(kLabel13), 151, 221);
    Button1 = NewSized<QPushButton>(this, "Button1", tr(kButton1), 81, 256, kButtonWidth);
    Button2 = NewSized<QPushButton>(this, "Button2", tr(kButton2), 220, 256, kButtonWidth);
    // Runs once all the controls have their designed places. The row of Label5 is measured in the
    // coordinates of Panel1, the other rows in those of the dialog.
    MakeRowsFit({{Label8, Qv64_MajVer, Label9, Qv64_MinVer},
                 {Label1, Qv64_MyAdrs, Label12},
                 {Label3, CBox_LF, CBox_CRLF, CBox_EOI},
                 {Label4, Qv64_TOUT, Label11},
                 {Label5, RBtn_Port_RxMode, RBtn_Port_AllInp},
                 {Label6, CBox_Err_wRet, CBox_Err_woRet},
                 {Label7, Qv64_MonMyAdrs},
                 {Label2, Qv64_RdOhm, Label13}});

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Qv64_MyAdrs, &TQvEditInt64::OnQvExecute, this, &TForm3::Qv64_MyAdrsQvExecute);
    connect(Qv64_TOUT, &TQvEditInt64::OnQvExecute, this, &TForm3::Qv64_TOUTQvExecute);
    connect(Qv64_MonMyAdrs, &TQvEditInt64::OnQvExecute, this, &TForm3::Qv64_MonMyAdrsQvExecute);
    connect(Qv64_RdOhm, &TQvEditInt64::OnQvExecute, this, &TForm3::Qv64_RdOhmQvExecute);
}

void TForm3::SetTabOrder()
{
    // The version boxes keep their places in the order but take no focus from Tab.
    QWidget* const order[] = {Qv64_MyAdrs,   CBox_LF,       CBox_CRLF,      CBox_EOI,
                              Qv64_TOUT,     RBtn_Port_RxMode, RBtn_Port_AllInp, Qv64_MajVer,
                              CBox_Err_wRet, CBox_Err_woRet, Qv64_MinVer,    Qv64_MonMyAdrs,
                              Qv64_RdOhm,    Button1,       Button2};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    Qv64_MyAdrs->setFocus(Qt::OtherFocusReason);
}

void TForm3::FormCreate()
{
    PlaceOnScreen();
    // Without the image the dialog still opens to show what the receive buffer holds, but OK
    // would write it back, so it stays off.
    if (!fLink.OpenUSBGetROM())
        Button1->setEnabled(false);
    // Must follow OpenUSBGetROM, because the controls are filled from the receive buffer and not
    // from a result of that call.
    FillFromReply();
}

void TForm3::PlaceOnScreen()
{
    // A default QSize is invalid, so a caller that gave no screen size gets the primary screen's.
    // Without a primary screen the dialog's own client size stands in.
    QSize screen = fPlace.fScreen;
    if (!screen.isValid()) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        screen = primary ? primary->size() : QSize(kClientWidth, kClientHeight);
    }
    move(DialogPlaceOnScreen(fPlace.fMainTopLeft, QPoint(fPlace.fTool_Lef, fPlace.fTool_Top),
                             frameGeometry().size(), screen));
}

void TForm3::FillFromReply()
{
    const TEepromImage rom = TEepromImage::FromReply(fUsb);
    Qv64_MyAdrs->SetfQvInt64(rom.fMyAdrs);
    Qv64_RdOhm->SetfQvInt64(rom.fRdOhm);
    CBox_EOI->setChecked(rom.fTermEOI);
    CBox_CRLF->setChecked(rom.fTermCRLF);
    CBox_LF->setChecked(rom.fTermLF);
    Qv64_MajVer->SetfQvInt64(rom.fMajVer);
    Qv64_MinVer->SetfQvInt64(rom.fMinVer);
    Qv64_TOUT->SetfQvInt64(rom.fTOut);
    // Checking one radio button clears the other, so setting the chosen one is enough.
    if (rom.fPortRxMode)
        RBtn_Port_RxMode->setChecked(true);
    else
        RBtn_Port_AllInp->setChecked(true);
    CBox_Err_wRet->setChecked(rom.fErrOffWRet);
    CBox_Err_woRet->setChecked(rom.fErrOffWoRet);
    Qv64_MonMyAdrs->SetfQvInt64(rom.fMonMyAdrs);
    // Kept as raw bytes beside the decoded image, and not updated while the user edits: the range
    // checks go back to what was read on opening.
    for (int i = 0; i < kEEValCount; ++i)
        fbtEEVal[i] = fUsb.GetDataRx(static_cast<quint8>(LinkProtocol::kRomImage + i));
}

void TForm3::Qv64_MyAdrsQvExecute(TQvEditInt64*)
{
    CheckRange(Qv64_MyAdrs, TEepromRanged::MyAdrs, fbtEEVal[kEEMyAdrs]);
}

void TForm3::Qv64_TOUTQvExecute(TQvEditInt64*)
{
    CheckRange(Qv64_TOUT, TEepromRanged::TOut, fbtEEVal[kEETOut]);
}

void TForm3::Qv64_MonMyAdrsQvExecute(TQvEditInt64*)
{
    CheckRange(Qv64_MonMyAdrs, TEepromRanged::MonMyAdrs, fbtEEVal[kEEMonMyAdrs]);
}

void TForm3::Qv64_RdOhmQvExecute(TQvEditInt64*)
{
    CheckRange(Qv64_RdOhm, TEepromRanged::RdOhm, fbtEEVal[kEERdOhm]);
}

void TForm3::Button1Click()
{
    // The version numbers come from boxes the user cannot edit, so they go back as they were
    // shown. For the port state one radio button is enough to ask, as the other is its opposite.
    // The image is built anew on each press, so a second try after a failure takes in what was
    // changed in between.
    TEepromImage rom;
    rom.fMyAdrs = LowByte(Qv64_MyAdrs);
    rom.fRdOhm = LowByte(Qv64_RdOhm);
    rom.fTermEOI = CBox_EOI->isChecked();
    rom.fTermCRLF = CBox_CRLF->isChecked();
    rom.fTermLF = CBox_LF->isChecked();
    rom.fMajVer = LowByte(Qv64_MajVer);
    rom.fMinVer = LowByte(Qv64_MinVer);
    rom.fTOut = LowByte(Qv64_TOUT);
    rom.fPortRxMode = RBtn_Port_RxMode->isChecked();
    rom.fErrOffWRet = CBox_Err_wRet->isChecked();
    rom.fErrOffWoRet = CBox_Err_woRet->isChecked();
    rom.fMonMyAdrs = LowByte(Qv64_MonMyAdrs);
    // After a failed write or reply the dialog stays open, so OK can simply be pressed again.
    if (fLink.WriteROM(rom))
        accept();
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // OK rewrites the adapter's EEPROM, so Enter must never reach it as the dialog's default button:
    // Enter presses a button only when that button has the focus (it takes the key itself), and an
    // integer box takes its own Enter to confirm its value. What is left here goes nowhere.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Other keys keep their usual meaning in a dialog, such as Escape, which rejects it.
    QDialog::keyPressEvent(event);
}

void TForm3::Button2Click()
{
    reject();
}

void TForm3::done(int result)
{
    // accept and reject both end in done, so OK, Cancel and closing the window all record the
    // position. It is taken before QDialog::done hides the dialog.
    FormDestroy();
    QDialog::done(result);
}

void TForm3::FormDestroy()
{
    // With the main window at (200, 100) and the dialog at (240, 160) the offsets become 40 and
    // 60. Being relative, they let the dialog follow the window when it opens elsewhere next time.
    fPlace.fTool_Lef = x() - fPlace.fMainTopLeft.x();
    fPlace.fTool_Top = y() - fPlace.fMainTopLeft.y();
}
