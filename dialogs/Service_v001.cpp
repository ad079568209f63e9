/*
 * Shows the capture's checksum and turns plot data into other formats by running an external
 * converter. Each of the three data buttons first makes sure there is something to convert, then
 * gives ConvertWith a function that saves its data. ConvertWith checks the converter and its
 * options, builds a file name from the clock, saves the plot and hands the name to ExeHp2xx, which
 * runs the program and reports the outcome. Events are still handled during that run, so
 * fConverting keeps the dialog open and its controls off. The settings are loaded into the boxes
 * by FormCreate and taken back by FormClose.
 */
#include "dialogs/Service_v001.h"

#include "capture/TSharedCapture.h"
#include "controls/QvEditInt64_v002.h"
#include "controls/TDialogFont.h"
#include "controls/TDialogPlace.h"
#include "platform/TConverterProcess.h"
#include "platform/TFileError.h"
#include "platform/TUiServices.h"
#include "platform/TWritablePlaces.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

namespace {

const char* const kCaption = QT_TRANSLATE_NOOP("TForm2", "Service Mode");
const char* const kButton1 = QT_TRANSLATE_NOOP("TForm2", "Close");
const char* const kButton2 = QT_TRANSLATE_NOOP("TForm2", "CheckSum");
const char* const kLabel3 = QT_TRANSLATE_NOOP("TForm2", "HPGLデータを他の形式に変換");
const char* const kLabel1 = QT_TRANSLATE_NOOP("TForm2", "変換ソフト：");
const char* const kLabel2 = QT_TRANSLATE_NOOP("TForm2", "オプション：");
const char* const kCBox_PNG = QT_TRANSLATE_NOOP("TForm2", "変換後のファイルタイプ：");
const char* const kEdit3Hint = QT_TRANSLATE_NOOP("TForm2", "ドットも含めてください");
const char* const kButton4 = QT_TRANSLATE_NOOP("TForm2", "編集データ");
const char* const kButton5 = QT_TRANSLATE_NOOP("TForm2", "受信オリジナルデータ");
const char* const kButton3 = QT_TRANSLATE_NOOP("TForm2", "最終受信ブロック");
const char* const kLabel4 = QT_TRANSLATE_NOOP("TForm2", "出力先：");
const QString kButton6 = QStringLiteral("...");
const char* const kButton6Hint = QT_TRANSLATE_NOOP("TForm2", "変換したファイルを保存するフォルダを選びます");
const char* const kChooseFolder = QT_TRANSLATE_NOOP("TForm2", "出力先フォルダの選択");

const char* const kNoEditData = QT_TRANSLATE_NOOP("TForm2", "編集データが無いです");
// The capture holds no received text for the button: an empty plot would only make the converter fail.
const char* const kNothingToConvert = QT_TRANSLATE_NOOP("TForm2", "変換するデータがありません");
// %1 is the converter's name as typed, %2 the program's folder.
const char* const kConverterNowhere = QT_TRANSLATE_NOOP("TForm2", "%1 が Pelorix8 のフォルダ (%2) にも PATH にも見つかりません");
const char* const kConverterNotInFolder = QT_TRANSLATE_NOOP("TForm2", "%1 が Pelorix8 のフォルダ (%2) に見つかりません");
const char* const kPltMissing = QT_TRANSLATE_NOOP("TForm2", "HPGLファイルの生成に失敗しました");
// %1 is the converter's name as typed; the reason follows on the next line.
const char* const kConverterError = QT_TRANSLATE_NOOP("TForm2", "%1 でエラー発生");
const char* const kNotStarted = QT_TRANSLATE_NOOP("TForm2", "(起動できません: %1)");
const char* const kBadOptions = QT_TRANSLATE_NOOP("TForm2", "(オプションの引用符が閉じていません)");
const char* const kCrashed = QT_TRANSLATE_NOOP("TForm2", "(異常終了しました)");
const char* const kExitCode = QT_TRANSLATE_NOOP("TForm2", "(終了コード %1)");
const char* const kNoOutput = QT_TRANSLATE_NOOP("TForm2", "(変換後のファイル %1 ができていません)");
const char* const kTimedOut = QT_TRANSLATE_NOOP("TForm2", "%1 が %2 秒たっても終わらないので止めました");
const char* const kDone = QT_TRANSLATE_NOOP("TForm2", "正常終了");

const QString kPltExt = QStringLiteral(".plt");

// The designed client area; the edit boxes keep their right margin to it when the dialog grows.
constexpr int kClientWidth = 328;
constexpr int kClientHeight = 252;
constexpr int kButtonHeight = 25;
constexpr int kEditHeight = 21;
constexpr int kCheckHeight = 17;
// The widths share one right edge at 320, which leaves a margin of 8 to the client width of 328:
// Edit1 runs from 89 over 231, Edit3 from 172 over 148. Edit4 is shorter, ending at 290, to leave
// room for Button6 from 296 to 320. A change to one of these numbers needs the others checked.
constexpr int kEdit1Width = 231;
constexpr int kEdit2Width = 231;
constexpr int kEdit3Width = 148;
constexpr int kEdit4Width = 201;
constexpr int kButton6Left = 296;

// Grey boxes show the button face as their background, as read-only and switched-off boxes do here.
void SetFaceColour(QWidget* box, bool face)
{
    // Starts from the parent's palette and not from the box's own, so a call with `face` false
    // undoes an earlier grey. The box must already have a parent.
    QPalette palette = box->parentWidget()->palette();
    if (face)
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
}

// `path` with its extension (from the last dot of the file name on) replaced by `ext`.
QString ChangeFileExt(const QString& path, const QString& ext)
{
    // The dot counts only when it comes after the last slash: "/a.b/plot" has no extension to lose
    // and simply gains `ext`. The dot has to be part of `ext`: "x.plt" with ".png" gives "x.png",
    // but with "png" it gives "xpng".
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + ext;
}

// Whether extracted lines hold any text at all; blank lines alone make no plot.
bool HoldsText(const QStringList& lines)
{
    // A single character is enough, even a space. An empty list holds no text.
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return !line.isEmpty(); });
}

// The last two characters of "000" and the number, as the names have always been built.
QString TwoDigits(int value)
{
    // 7 becomes "0007" and then "07"; 12 becomes "00012" and then "12".
    return (QStringLiteral("000") + QString::number(value)).right(2);
}

} // namespace

// The clock and the folder chooser are held as functions with these defaults, and GetFNamePlt and
// Button6Click go through them. The controls must exist before FormCreate writes the settings into
// them.
TForm2::TForm2(TSharedCapture& capture, const TServiceSettings& settings, const QPoint& mainWindowPos,
               const TLogBoxText& logText, QWidget* parent)
    : QDialog(parent), fCapture(capture), fSettings(settings), fMainWindowPos(mainWindowPos),
      fLogText(logText), fClock([] { return QDateTime::currentDateTime(); }),
      fChooseFolder([this](const QString& start) {
          return QFileDialog::getExistingDirectory(this, tr(kChooseFolder), start,
                                                   QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
      })
{
    CreateControls();
    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::CreateControls()
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr(kCaption));
    resize(kClientWidth, kClientHeight);
    setFont(DialogFont());

    auto button = [this](const char* name, const QString& caption, int left, int top, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, top, width, kButtonHeight);
        // No button stands in for Enter: Enter in a box must not close the dialog or start a
        // conversion.
        b->setAutoDefault(false);
        return b;
    };
    auto label = [this](const char* name, const QString& caption, int left, int top) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->move(left, top);
        l->adjustSize();
        return l;
    };
    auto edit = [this](const char* name, int left, int top, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(left, top, width, kEditHeight);
        return e;
    };

    Button2 = button("Button2", tr(kButton2), 8, 8, 75);
    QvEditInt641 = new TQvEditInt64(this);
    QvEditInt641->setObjectName(QStringLiteral("QvEditInt641"));
    QvEditInt641->setGeometry(89, 10, 121, kEditHeight);
    QvEditInt641->setReadOnly(true);
    SetFaceColour(QvEditInt641, true);
    QvEditInt641->SetfQvType(TQvType::Hex);
    QvEditInt641->SetfQvMinus(true);
    QvEditInt641->SetfQvDigit(1);
    QvEditInt641->SetQvSpace(true);
    QvEditInt641->SetfQvInt64(0);

    Label3 = label("Label3", tr(kLabel3), 8, 48);
    Label1 = label("Label1", tr(kLabel1), 28, 70);
    Edit1 = edit("Edit1", 89, 67, kEdit1Width);
    Label2 = label("Label2", tr(kLabel2), 34, 96);
    Edit2 = edit("Edit2", 89, 94, kEdit2Width);
    CBox_PNG = new QCheckBox(tr(kCBox_PNG), this);
    CBox_PNG->setObjectName(QStringLiteral("CBox_PNG"));
    CBox_PNG->setGeometry(28, 123, 138, kCheckHeight);
    Edit3 = edit("Edit3", 172, 121, kEdit3Width);
    Edit3->setToolTip(tr(kEdit3Hint));
    Label4 = label("Label4", tr(kLabel4), 40, 151);
    Edit4 = edit("Edit4", 89, 148, kEdit4Width);
    Button6 = button("Button6", kButton6, kButton6Left, 147, 24);
    Button6->setToolTip(tr(kButton6Hint));
    Button4 = button("Button4", tr(kButton4), 28, 175, 69);
    Button5 = button("Button5", tr(kButton5), 103, 175, 115);
    Button3 = button("Button3", tr(kButton3), 224, 175, 99);
    Button1 = button("Button1", tr(kButton1), 127, 217, 75);

    // Neighbours are linked in pairs, so this order alone decides where Tab goes, whatever the
    // places on the dialog.
    QWidget* tabOrder[] = {Button1, Button2, QvEditInt641, Button3, Edit1, Edit2,
                           Button4, Edit3,   CBox_PNG,     Button5, Edit4, Button6};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(CBox_PNG, &QCheckBox::clicked, this, &TForm2::CBox_PNGClick);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm2::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm2::Button6Click);
}

void TForm2::FormCreate()
{
    // Keep the whole dialog on the screen, whatever the stored offsets say.
    move(DialogPlaceOnScreen(fMainWindowPos, QPoint(fSettings.fServ_Lef, fSettings.fServ_Top),
                             frameGeometry().size(), QGuiApplication::primaryScreen()->geometry().size()));

    Edit1->setText(fSettings.fhp2xx_exe);
    Edit2->setText(fSettings.fhp2xx_opt);
    CBox_PNG->setChecked(fSettings.fhp2xx_ChkOExi);
    Edit3->setText(fSettings.fhp2xx_OutFTyp);
    Edit4->setText(fSettings.fServ_PlotDir);
    Edit4->setPlaceholderText(DefaultPlotDir());
    // setChecked does not emit clicked, so the state and colour of Edit3 have to be brought into
    // line by hand here.
    CBox_PNGClick();
}

void TForm2::FormClose()
{
    // Takes the boxes back as typed, without checking them. The position is stored as an offset
    // from the main window: a window at (100, 80) and a dialog at (130, 120) give 30 and 40.
    fSettings.fhp2xx_exe = Edit1->text();
    fSettings.fhp2xx_opt = Edit2->text();
    fSettings.fhp2xx_ChkOExi = CBox_PNG->isChecked();
    fSettings.fhp2xx_OutFTyp = Edit3->text();
    fSettings.fServ_PlotDir = Edit4->text();
    fSettings.fServ_Lef = pos().x() - fMainWindowPos.x();
    fSettings.fServ_Top = pos().y() - fMainWindowPos.y();
}

void TForm2::done(int result)
{
    // The conversion's wait is on the stack below; the dialog goes once it has returned.
    if (fConverting)
        return;
    FormClose();
    QDialog::done(result);
}

void TForm2::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Widths are worked out from the designed ones each time, so repeated resizing adds up no
    // error: at a dialog width of 428 `grown` is 100 and Edit1 becomes 331 wide. Qt holds back the
    // resize event of a hidden widget until it is shown, so the boxes exist by the time this runs.
    const int grown = width() - kClientWidth;
    Edit1->resize(kEdit1Width + grown, Edit1->height());
    Edit2->resize(kEdit2Width + grown, Edit2->height());
    Edit3->resize(kEdit3Width + grown, Edit3->height());
    Edit4->resize(kEdit4Width + grown, Edit4->height());
    Button6->move(kButton6Left + grown, Button6->y());
}

void TForm2::Button1Click()
{
    // close() leads through QDialog's close event to reject and so to done, which stores the
    // settings or, during a conversion, keeps the dialog open.
    close();
}

void TForm2::Button2Click()
{
    // The sum is signed and widened with its sign, so a negative sum reaches the box as a negative
    // number.
    const qint32 sum = fCapture.Write()->CalcCheckSum();
    QvEditInt641->SetfQvInt64(static_cast<qint64>(sum));
}

void TForm2::CBox_PNGClick()
{
    // Also called by FormCreate, so it goes by the state of the check box and not by the fact of a
    // click.
    const bool checked = CBox_PNG->isChecked();
    Edit3->setEnabled(checked);
    SetFaceColour(Edit3, !checked);
}

QString TForm2::ProgramDir() const
{
    return fProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : fProgramDir;
}

void TForm2::SetProgramDir(const QString& dir)
{
    // The default output folder depends on the program's folder, so the hint in Edit4 has to be
    // renewed with it.
    fProgramDir = dir;
    Edit4->setPlaceholderText(DefaultPlotDir());
}

QString TForm2::DefaultPlotDir() const
{
    return TWritablePlaces::PlotFolder(ProgramDir(), TXdgEnvironment::FromProcess());
}

QString TForm2::PlotDir() const
{
    // An empty box means the default folder, the same one its placeholder shows. Anything typed is
    // used as it stands.
    return Edit4->text().isEmpty() ? DefaultPlotDir() : Edit4->text();
}

void TForm2::Button6Click()
{
    // Cancelling the chooser gives an empty string, which leaves the box as it was.
    const QString chosen = fChooseFolder(PlotDir());
    if (!chosen.isEmpty())
        Edit4->setText(chosen);
}

QString TForm2::GetFNamePlt() const
{
    QString dir = PlotDir();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    // The clock is read once, so date and time belong together even at midnight. At 6:07:08 the
    // part after the underscore is "060708". Two plots within the same second get the same name.
    const QDateTime now = fClock();
    const QDate date = now.date();
    const QTime time = now.time();
    return dir + QString::number(date.year()).right(2) + TwoDigits(date.month()) + TwoDigits(date.day()) + u'_'
           + TwoDigits(time.hour()) + TwoDigits(time.minute()) + TwoDigits(time.second()) + kPltExt;
}

void TForm2::ConvertWith(const std::function<void(const QString&)>& save)
{
    // Without a converter, or with options it cannot be started with, the plot file would only be
    // left lying about.
    if (LocateConverter().isEmpty()) {
        UiServices().ShowError(ConverterMissingText());
        return;
    }
    // The words are split here only to test the quotes; the run gets the options again as one
    // text.
    if (!TConverterProcess::SplitWords(Edit2->text())) {
        UiServices().ShowError(BadOptionsText());
        return;
    }
    const QString name = GetFNamePlt();
    try {
        // The default folder under $XDG_DATA_HOME is made on first use; a folder that cannot be
        // made shows in the save's own error.
        QDir().mkpath(QFileInfo(name).path());
        save(name);
    } catch (const TFileError& error) {
        UiServices().ShowSystemError(error.Text());
        return;
    }
    // Reached only when the save has thrown no TFileError. The plot file stays in the folder
    // beside whatever the converter makes of it.
    ExeHp2xx(name);
}

bool TForm2::SomethingToConvert() const
{
    // Looks at SL as it stands, so the caller has to run its own extraction first. When there is
    // no text the message is shown here, and the caller only has to stop.
    if (HoldsText(fCapture.Read()->SL))
        return true;
    UiServices().ShowError(tr(kNothingToConvert));
    return false;
}

void TForm2::Button3Click()
{
    // The save extracts again; looking first keeps an empty plot from being written at all.
    fCapture.Write()->ExeLastBlock();
    if (SomethingToConvert())
        ConvertWith([this](const QString& name) { fCapture.Write()->SaveLastBlock(name); });
}

void TForm2::Button4Click()
{
    // The edited text comes from the log box and not from the capture, so it has its own test and
    // message.
    if (fLogText.IsEmpty()) {
        UiServices().ShowError(tr(kNoEditData));
        return;
    }
    ConvertWith([this](const QString& name) { fLogText.SaveEditedData(name); });
}

void TForm2::Button5Click()
{
    // Must come before SomethingToConvert, which would otherwise judge the lines of an earlier
    // extraction.
    fCapture.Write()->ExeFormAsc();
    if (SomethingToConvert())
        ConvertWith([this](const QString& name) { fCapture.Write()->SaveFormAsc(name); });
}

QString TForm2::LocateConverter() const
{
    return TConverterProcess::Locate(ProgramDir(), Edit1->text());
}

QString TForm2::ConverterMissingText() const
{
    // A name with a slash gets the message that speaks of the program's folder alone, any other
    // name the one that mentions PATH too. Both values go into one arg call, so a "%2" typed as
    // part of the name is not replaced by the folder.
    const char* text = Edit1->text().contains(u'/') ? kConverterNotInFolder : kConverterNowhere;
    return tr(text).arg(Edit1->text(), ProgramDir());
}

void TForm2::SetConverting(bool converting)
{
    // The flag guards done, and the disabled controls keep a second conversion from starting while
    // the first one handles events. Each call with true needs its call with false, or the dialog
    // could no longer be closed.
    fConverting = converting;
    for (QWidget* control : std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4, Button5, Button6,
                                                            Edit1, Edit2, Edit4, CBox_PNG})
        control->setEnabled(!converting);
    // Edit3 comes back only when its check box is set, as CBox_PNGClick would have it.
    Edit3->setEnabled(!converting && CBox_PNG->isChecked());
}

QString TForm2::BadOptionsText() const
{
    return tr(kConverterError).arg(Edit1->text()) + u'\r' + tr(kBadOptions);
}

QString TForm2::RunProblem(const TConverterRun& run) const
{
    // An empty result means that the program ran to its end with exit code 0. Whether it wrote its
    // file is left to ExeHp2xx.
    const QString failed = tr(kConverterError).arg(Edit1->text()) + u'\r';
    switch (run.fOutcome) {
    case TConverterRun::TOutcome::BadOptions:
        return BadOptionsText();
    case TConverterRun::TOutcome::NotStarted:
        return failed + tr(kNotStarted).arg(run.fError);
    case TConverterRun::TOutcome::TimedOut:
        // The limit is held in milliseconds and shown in seconds: 1500 appears as 1.5.
        return tr(kTimedOut).arg(Edit1->text(), QString::number(fTimeLimitMs / 1000.0));
    case TConverterRun::TOutcome::Crashed:
        return failed + tr(kCrashed);
    case TConverterRun::TOutcome::Exited:
        break;
    }
    return run.fExitCode == 0 ? QString() : failed + tr(kExitCode).arg(run.fExitCode);
}

void TForm2::ExeHp2xx(const QString& Plt)
{
    // Looked up again, since the program file may have gone since ConvertWith checked it, and its
    // full path is needed for the run.
    const QString converter = LocateConverter();
    if (converter.isEmpty()) {
        UiServices().ShowError(ConverterMissingText());
        return;
    }
    if (!QFileInfo(Plt).isFile()) {
        UiServices().ShowError(tr(kPltMissing));
        return;
    }
    // An output left by an earlier plot of the same name must not pass for this one's: it goes, and
    // one that cannot be removed counts only if the converter writes it anew.
    const QString output = CBox_PNG->isChecked() ? ChangeFileExt(Plt, Edit3->text()) : QString();
    // With ".plt" in Edit3 the output is the plot file itself. Removing it would take away the
    // converter's input, so it stays and must get a new modification time to count as output.
    if (!output.isEmpty() && output != Plt)
        QFile::remove(output);
    // Taken after the removal and before the run, so existedBefore is true only for a file that is
    // still there. The time is copied out now to be compared after the run.
    const QFileInfo before(output);
    const bool existedBefore = !output.isEmpty() && before.exists();
    const QDateTime modifiedBefore = before.lastModified();

    SetConverting(true);
    // Waits for the converter up to fTimeLimitMs, with a callback that handles pending events so
    // that the window can stay alive meanwhile.
    const TConverterRun run =
        TConverterProcess::Run(converter, Edit2->text(), Plt, fTimeLimitMs, [] { UiServices().ProcessMessages(); });
    // Switched back before any message appears, so the dialog is usable again whatever the outcome
    // was.
    SetConverting(false);

    QString message = RunProblem(run);
    if (message.isEmpty() && !output.isEmpty()) {
        // A fresh QFileInfo is used because the object keeps the file details it has read. Exit
        // code 0 alone is not enough: a file that was there before with the same time counts as
        // not written.
        const QFileInfo after(output);
        if (!after.isFile() || (existedBefore && after.lastModified() == modifiedBefore))
            message = tr(kConverterError).arg(Edit1->text()) + u'\r' + tr(kNoOutput).arg(output);
    }
    if (!message.isEmpty()) {
        // What the converter wrote as errors follows after an empty line, and only when the run is
        // reported as failed.
        if (!run.fErrorOutput.isEmpty())
            message += QStringLiteral("\r\r") + run.fErrorOutput;
        UiServices().ShowError(message);
        return;
    }
    // Where the file went: the converted one, or the plot file when no output is looked for.
    UiServices().ShowInformation(tr(kDone) + u'\r' + QDir::toNativeSeparators(output.isEmpty() ? Plt : output));
}
