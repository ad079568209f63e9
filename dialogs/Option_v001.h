#pragma once
// TForm3, the Option dialog: shows the adapter's EEPROM settings image as read on opening and
// writes it back with $37 on OK. The main window creates it per use, shows it modally and takes
// the dialog's new offset from the window back into its settings.
#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class TMainLink;
class TQvEditInt64;
class TQvMpusbapiDll;

// Where the dialog opens: the main window's top-left corner, the screen's size and the dialog's
// offset from the window (fTool_Lef, fTool_Top). On close the offsets hold where it was left.
struct TOptionPlace {
    QPoint fMainTopLeft;
    QSize fScreen;
    qint32 fTool_Lef = 0;
    qint32 fTool_Top = 0;
};

class TForm3 : public QDialog {
    Q_OBJECT

public:
    // Reads the adapter's image through `link` (whose channel is `usb`) and fills the controls from
    // the channel's receive buffer; OK stays disabled when the read fails.
    TForm3(TMainLink& link, const TQvMpusbapiDll& usb, const TOptionPlace& place,
           QWidget* parent = nullptr);
    ~TForm3() override;

    // The place given, with the offsets where the dialog was left once it has closed.
    const TOptionPlace& Place() const { return fPlace; }

    // Image bytes 0 to 10 as read when the dialog opened: an out-of-range entry goes back to the
    // adapter's stored value, not to the last good entry.
    static constexpr int kEEValCount = 11;
    quint8 fbtEEVal[kEEValCount] = {};

    // ---- Controls ---------------------------------------------------------------------------------
    QLabel* Label10;
    QLabel* Label8;
    TQvEditInt64* Qv64_MajVer;
    QLabel* Label9;
    TQvEditInt64* Qv64_MinVer;
    QLabel* Label1;
    TQvEditInt64* Qv64_MyAdrs;
    QLabel* Label12;
    QLabel* Label3;
    QCheckBox* CBox_LF;
    QCheckBox* CBox_CRLF;
    QCheckBox* CBox_EOI;
    QLabel* Label4;
    TQvEditInt64* Qv64_TOUT;
    QLabel* Label11;
    QWidget* Panel1;
    QLabel* Label5;
    QRadioButton* RBtn_Port_RxMode;
    QRadioButton* RBtn_Port_AllInp;
    QLabel* Label6;
    QCheckBox* CBox_Err_wRet;
    QCheckBox* CBox_Err_woRet;
    QLabel* Label7;
    TQvEditInt64* Qv64_MonMyAdrs;
    QLabel* Label2;
    TQvEditInt64* Qv64_RdOhm;
    QLabel* Label13;
    QPushButton* Button1;
    QPushButton* Button2;

    // ---- Event handlers -----------------------------------------------------------------------------
    void Button1Click();
    void Button2Click();
    void Qv64_MyAdrsQvExecute(TQvEditInt64* Sender);
    void Qv64_TOUTQvExecute(TQvEditInt64* Sender);
    void Qv64_MonMyAdrsQvExecute(TQvEditInt64* Sender);
    void Qv64_RdOhmQvExecute(TQvEditInt64* Sender);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void SetTabOrder();
    void FormCreate();
    void PlaceOnScreen();
    void FillFromReply();
    void FormDestroy();

    TMainLink& fLink;
    const TQvMpusbapiDll& fUsb;
    TOptionPlace fPlace;
};
