#pragma once
// TForm2, the Service mode dialog: the checksum of the last received block, and the conversion of
// captured or edited HP-GL data into an image by the outside converter (hp2xx by default).
//
// The main window hands in what the dialog works on and reads the settings back after it closed;
// the dialog never touches the main window itself:
//
//     TForm2 form(Capture(), settings, pos(), Memo1->Text(), this);
//     form.exec();
//     settings = form.Settings();
#include "lines/TLogText.h"

#include <QDateTime>
#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class TQvEditInt64;
class TSharedCapture;
struct TConverterRun;

// The main window's values the dialog shows and edits.
struct TServiceSettings {
    QString fhp2xx_exe;     // converter file name
    QString fhp2xx_opt;     // converter options
    bool fhp2xx_ChkOExi = true; // look for the converter's output file afterwards
    QString fhp2xx_OutFTyp; // extension of the output file, dot included
    qint32 fServ_Lef = 0;   // dialog's offset from the main window's top-left corner
    qint32 fServ_Top = 0;
    QString fServ_PlotDir;  // folder the user chose for plots and converted files; empty: the default
};

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // `capture`: the main window's capture (the checksum and exports refill its SL).
    // `mainWindowPos`: the main window's outer top-left corner, where the offsets count from.
    // `logText`: the text of the main window's log box, for the edited-data conversion.
    TForm2(TSharedCapture& capture, const TServiceSettings& settings, const QPoint& mainWindowPos,
           const TLogBoxText& logText, QWidget* parent = nullptr);
    ~TForm2() override;

    // The settings as the last close stored them (as handed in until the dialog has closed).
    const TServiceSettings& Settings() const { return fSettings; }

    // Where the converter is looked for first, and where the .plt files go by default when the
    // folder is the program's own (TWritablePlaces); the executable's directory unless set.
    void SetProgramDir(const QString& dir);
    // Asks the user for a folder, starting at the one given; empty when cancelled. A folder dialog
    // unless set.
    void SetFolderChooser(std::function<QString(const QString&)> chooser) { fChooseFolder = std::move(chooser); }
    // The clock the .plt names are taken from; the system clock unless set.
    void SetClock(std::function<QDateTime()> clock) { fClock = std::move(clock); }
    // How long the converter may run before it is stopped.
    static constexpr int kConverterTimeLimitMs = 60000;
    void SetTimeLimitMs(int ms) { fTimeLimitMs = ms; }

    // ---- Controls -------------------------------------------------------------------------------
    QPushButton* Button1; // Close
    QPushButton* Button2; // CheckSum
    TQvEditInt64* QvEditInt641;
    QLabel* Label3;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QCheckBox* CBox_PNG;
    QLineEdit* Edit3;
    QPushButton* Button4; // edited data
    QPushButton* Button5; // data as received
    QPushButton* Button3; // last received block
    QLabel* Label4;
    QLineEdit* Edit4;     // folder of the plots; empty: the default, shown greyed in the box
    QPushButton* Button6; // chooses that folder

    // ---- Event handlers and operations -------------------------------------------------------------
    void Button1Click();
    void Button2Click();
    void CBox_PNGClick();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    // A new .plt name in the plot folder: YYMMDD_hhmmss.plt of the moment.
    QString GetFNamePlt() const;
    // The folder the plots go to: the one in Edit4, or the default when it is empty.
    QString PlotDir() const;
    // Runs the converter on `Plt` and reports the outcome in a box: success only when it exited
    // with 0 and, with the output check on, wrote the output file anew. The dialog takes no input
    // meanwhile.
    void ExeHp2xx(const QString& Plt);

    // Stores the settings back on every way the dialog closes; refused while the converter runs.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void FormCreate();
    void FormClose();
    // Writes the .plt with `save` and converts it. A converter that is nowhere, or options that do
    // not split into words, are told before anything is written; a file-system failure ends here in
    // the standard error box, and the converter is not started.
    void ConvertWith(const std::function<void(const QString&)>& save);
    // Whether the lines the capture store extracted last (SL) hold any text; says so when not.
    bool SomethingToConvert() const;
    QString ProgramDir() const;
    QString DefaultPlotDir() const;
    // The converter named in Edit1, or empty when it is nowhere to be found.
    QString LocateConverter() const;
    QString ConverterMissingText() const;
    QString BadOptionsText() const;
    // What went wrong in `run` for the failure box, or empty when it exited with 0.
    QString RunProblem(const TConverterRun& run) const;
    // Switches every control off while the converter runs, so nothing starts a second one.
    void SetConverting(bool converting);

    TSharedCapture& fCapture;
    TServiceSettings fSettings;
    QPoint fMainWindowPos;
    TLogBoxText fLogText;
    QString fProgramDir;
    std::function<QDateTime()> fClock;
    std::function<QString(const QString&)> fChooseFolder;
    int fTimeLimitMs = kConverterTimeLimitMs;
    bool fConverting = false;
};
