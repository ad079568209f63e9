/*
 * Drives the service dialog through its own widgets and compares what the user would see with what
 * lands on disk. A test fills the shared capture record by record, opens the dialog on it, clicks
 * a button, and then reads the recorded message boxes together with the plot, image and argument
 * files. Small shell scripts written into a temporary program folder stand in for the converter,
 * so success, failure, crashing and hanging can be produced at will. The dialog's clock is fixed,
 * which makes the names of the plot files predictable. Because names repeat, tests that convert
 * several times remove old files and clear the recorded boxes between rounds.
 */
#include "dialogs/Service_v001.h"

#include "capture/TSharedCapture.h"
#include "controls/QvEditInt64_v002.h"
#include "platform/TAnsiText.h"
#include "platform/TConverterProcess.h"
#include "support/TChildTest.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <unistd.h>

namespace {

const QString kDefaultOptions = QStringLiteral("-W 10000 -H 7200 -m png");
// The plot name is built from this moment as two digits each for year, month and day, an
// underscore, then the time: 2013-12-14 10:05:09 gives 131214_100509. The two names below must
// change with it.
const QDateTime kMoment(QDate(2013, 12, 14), QTime(10, 5, 9));
const QString kPltName = QStringLiteral("131214_100509.plt");
const QString kPngName = QStringLiteral("131214_100509.png");

// The output check is on and expects .png, which is what the fake converter writes, so a
// conversion with these settings succeeds unless a test changes something.
TServiceSettings DefaultSettings()
{
    TServiceSettings settings;
    settings.fhp2xx_exe = QStringLiteral("fake conv");
    settings.fhp2xx_opt = kDefaultOptions;
    settings.fhp2xx_ChkOExi = true;
    settings.fhp2xx_OutFTyp = QStringLiteral(".png");
    settings.fServ_Lef = 10;
    settings.fServ_Top = 20;
    return settings;
}

// The kind and text of every recorded box, one string each, for whole-list comparisons.
QStringList Boxes(const TRecordingUiServices& ui)
{
    // The box's kind is used directly as an index, so the order here must follow the order of the
    // kinds in TRecordedBox.
    static const char* const kKinds[] = {"Message", "Error", "ErrorYesToAll", "YesNo", "Information", "SystemError"};
    QStringList boxes;
    for (const TRecordedBox& box : ui.fBoxes)
        boxes << QString::fromLatin1(kKinds[int(box.fKind)]) + ": " + box.fText;
    return boxes;
}

// The program folder and the converters have spaces in their names on purpose of coverage: a path
// that is split at a space on its way to the process makes the conversion tests fail.
class TServiceTest : public TTempDirTest {
protected:
    // In the scripts, "for last; do :; done" walks the arguments and leaves the final one, the
    // plot path, in $last. "${last%.*}.png" then swaps the extension, so 131214_100509.plt yields
    // 131214_100509.png beside it. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        ASSERT_TRUE(QDir(fDir.path()).mkpath("prog dir"));
        fProgramDir = Path("prog dir");
        // A converter that notes its arguments and writes <plot>.png, as hp2xx does.
        WriteConverter("fake conv", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                                    "for last; do :; done\n"
                                    "touch \"${last%.*}.png\"\n");
        // One that ends without writing anything.
        WriteConverter("silent conv", "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
    }

    // Returns void because the ASSERT macros need it. The owner's execute bit is added after
    // writing, since a newly created file does not have it and the converter could not be started.
    void WriteConverter(const QString& name, const QByteArray& body) const
    {
        QFile file(fProgramDir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    // Replaces the dialog of an earlier call, so references to that one end here. The new dialog
    // is constructed before the assignment deletes the old one, which matters when the settings
    // passed in belong to the old dialog, as in the closing test. Program folder and clock are set
    // before anything can be clicked.
    TForm2& Open(const TServiceSettings& settings = DefaultSettings(), const QString& logText = QString(),
                 const QPoint& mainPos = QPoint(100, 50))
    {
        fForm = std::make_unique<TForm2>(fCapture, settings, mainPos, logText);
        fForm->SetProgramDir(fProgramDir);
        fForm->SetClock([] { return kMoment; });
        fForm->show();
        return *fForm;
    }

    QString ProgFile(const QString& name) const { return fProgramDir + "/" + name; }
    QByteArray ProgBytes(const QString& name) const { return ReadBytes("prog dir/" + name); }
    // The evidence is args.txt, which only "fake conv" and "silent conv" write. Other scripts
    // leave this false even though they ran, and a file from an earlier run keeps it true until a
    // test removes it.
    bool ConverterRan() const { return QFileInfo::exists(ProgFile("args.txt")); }

    TRecordingUiServices fUi;
    TSharedCapture fCapture;
    QString fProgramDir;
    // Declared after fCapture so that it is destroyed first: the dialog is built on the capture
    // and must not outlive it.
    std::unique_ptr<TForm2> fForm;
};

// Expected place of a widget, found by object name. A width of -1 means the width is not checked,
// as for the labels.
struct TPlace {
    const char* fName;
    int fLeft, fTop, fWidth;
};

TEST_F(TServiceTest, OpensWithItsControlsAndTheSettingsHandedIn)
{
    TServiceSettings settings = DefaultSettings();
    settings.fhp2xx_ChkOExi = false;
    // With the check box off the extension still appears in its box, but the box is disabled.
    settings.fhp2xx_OutFTyp = QStringLiteral(".gif");
    TForm2& form = Open(settings);

    EXPECT_EQ(form.windowTitle(), "Service Mode");
    EXPECT_EQ(form.size(), QSize(328, 252));
    EXPECT_EQ(form.Edit1->text(), "fake conv");
    EXPECT_EQ(form.Edit2->text(), kDefaultOptions);
    EXPECT_FALSE(form.CBox_PNG->isChecked());
    EXPECT_EQ(form.Edit3->text(), ".gif");
    EXPECT_FALSE(form.Edit3->isEnabled());
    EXPECT_EQ(form.Edit3->toolTip(), "ドットも含めてください");
    // The leading space belongs to the displayed hexadecimal text; the checksum test below expects
    // it in front of larger values too.
    EXPECT_EQ(form.QvEditInt641->text(), " 0");
    EXPECT_TRUE(form.QvEditInt641->isReadOnly());
    EXPECT_EQ(form.QvEditInt641->QvType(), TQvType::Hex);
    EXPECT_EQ(form.QvEditInt641->palette().color(QPalette::Base), form.palette().color(QPalette::Button));

    const std::pair<QWidget*, QString> captions[] = {
        {form.Button1, "Close"},          {form.Button2, "CheckSum"},
        {form.Label3, "HPGLデータを他の形式に変換"}, {form.Label1, "変換ソフト："},
        {form.Label2, "オプション："},    {form.CBox_PNG, "変換後のファイルタイプ："},
        {form.Button4, "編集データ"},     {form.Button5, "受信オリジナルデータ"},
        {form.Button3, "最終受信ブロック"}, {form.Label4, "出力先："},
        {form.Button6, "..."},
    };
    for (const auto& [widget, caption] : captions) {
        // Read through the property system because buttons, labels and check boxes each have a
        // text, while their common base QWidget has no text() to call.
        const QString shown = widget->property("text").toString();
        EXPECT_EQ(shown, caption) << widget->objectName().toStdString();
    }

    const TPlace places[] = {
        {"Button2", 8, 8, 75},     {"QvEditInt641", 89, 10, 121}, {"Label3", 8, 48, -1},
        {"Label1", 28, 70, -1},    {"Edit1", 89, 67, 231},        {"Label2", 34, 96, -1},
        {"Edit2", 89, 94, 231},    {"CBox_PNG", 28, 123, 138},    {"Edit3", 172, 121, 148},
        {"Label4", 40, 151, -1},   {"Edit4", 89, 148, 201},       {"Button6", 296, 147, 24},
        {"Button4", 28, 175, 69},  {"Button5", 103, 175, 115},    {"Button3", 224, 175, 99},
        {"Button1", 127, 217, 75},
    };
    for (const TPlace& place : places) {
        const QWidget* widget = form.findChild<QWidget*>(place.fName);
        // Fatal, because the next line goes through the pointer.
        ASSERT_NE(widget, nullptr) << place.fName;
        EXPECT_EQ(widget->pos(), QPoint(place.fLeft, place.fTop)) << place.fName;
        if (place.fWidth > 0) {
            EXPECT_EQ(widget->width(), place.fWidth) << place.fName;
        }
    }

    // Tab order 0 to 9, then the output folder; the labels take no focus.
    const QWidget* order[] = {form.Button1, form.Button2, form.QvEditInt641, form.Button3,
                              form.Edit1,   form.Edit2,   form.Button4,      form.Edit3,
                              form.CBox_PNG, form.Button5, form.Edit4,       form.Button6};
    // The focus chain is a ring that also holds widgets the Tab key passes over, such as the
    // labels. Those are skipped by testing the TabFocus bit, so the result is where Tab would
    // really go.
    auto nextTabStop = [](const QWidget* widget) {
        QWidget* next = widget->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(order[i - 1]), order[i]) << i;
    EXPECT_EQ(form.Label1->focusPolicy(), Qt::NoFocus);

    // The edit boxes widen with the dialog; the folder button keeps to the right edge.
    form.resize(428, 260);
    // The dialog grew from 328 to 428, so 100 pixels are to be shared out: Edit1 goes from 231 to
    // 331 and Edit3 from 148 to 248 with its left edge still at 172. Button6 keeps its width and
    // moves from 296 to 396.
    EXPECT_EQ(form.Edit1->width(), 331);
    EXPECT_EQ(form.Edit2->width(), 331);
    EXPECT_EQ(form.Edit3->width(), 248);
    EXPECT_EQ(form.Edit3->x(), 172);
    EXPECT_EQ(form.Edit4->width(), 301);
    EXPECT_EQ(form.Button6->x(), 396);
}

TEST_F(TServiceTest, PlacesItselfByTheOffsetsAndKeepsOnTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    struct TCase {
        QPoint fMain;
        int fLef, fTop;
        QPoint fExpected;
    };
    // The offset is added to the main window's position and the sum is kept on the screen. 100+10
    // and 50+20 give (110, 70); 100-300 and 50-400 are negative and become 0; 5100 and 5050 are
    // pulled back until the 328 by 252 dialog just fits. In the last case the sums are exactly 0,
    // so a main window partly off the screen still counts with its negative position.
    const TCase cases[] = {
        {{100, 50}, 10, 20, {110, 70}},
        {{100, 50}, -300, -400, {0, 0}},
        {{100, 50}, 5000, 5000, {screen.width() - 328, screen.height() - 252}},
        {{-50, -60}, 50, 60, {0, 0}},
    };
    for (const TCase& c : cases) {
        TServiceSettings settings = DefaultSettings();
        settings.fServ_Lef = c.fLef;
        settings.fServ_Top = c.fTop;
        // Never shown: the position has to be settled by the constructor alone.
        TForm2 form(fCapture, settings, c.fMain, QString());
        EXPECT_EQ(form.pos(), c.fExpected) << c.fLef << "," << c.fTop;
    }
}

TEST_F(TServiceTest, ClosingStoresTheSettingsAndOffsetsBack)
{
    TForm2& form = Open(DefaultSettings(), QString(), QPoint(100, 50));
    form.Edit1->setText("hp2xx");
    form.Edit2->setText("-m gif");
    // The defaults have this box ticked, so one click turns it off. Text set in the extension box
    // afterwards is still stored, although the box is then disabled.
    form.CBox_PNG->click();
    form.Edit3->setText("no dot");
    form.move(150, 90);
    // Until it closes the dialog hands back what it was given.
    EXPECT_EQ(form.Settings().fhp2xx_exe, "fake conv");

    form.Button1->click();

    EXPECT_FALSE(form.isVisible());
    // Refers to settings held by the dialog, which is only hidden by closing. The reference ends
    // when Open below replaces that dialog.
    const TServiceSettings& stored = form.Settings();
    EXPECT_EQ(stored.fhp2xx_exe, "hp2xx");
    EXPECT_EQ(stored.fhp2xx_opt, "-m gif");
    EXPECT_FALSE(stored.fhp2xx_ChkOExi);
    EXPECT_EQ(stored.fhp2xx_OutFTyp, "no dot");
    // Offsets are stored relative to the main window: 150-100 is 50 and 90-50 is 40. Adding them
    // to another main position, (0, 0) below, reopens the dialog at (50, 40).
    EXPECT_EQ(stored.fServ_Lef, 50);
    EXPECT_EQ(stored.fServ_Top, 40);

    // Closing by the window's own close stores as well.
    TForm2& again = Open(stored, QString(), QPoint(0, 0));
    EXPECT_EQ(again.pos(), QPoint(50, 40));
    again.Edit1->setText("other");
    again.move(150, 60);
    again.close();
    EXPECT_EQ(again.Settings().fhp2xx_exe, "other");
    EXPECT_EQ(again.Settings().fServ_Lef, 150);
}

TEST_F(TServiceTest, TheOutputCheckBoxSwitchesTheExtensionBox)
{
    TForm2& form = Open();
    ASSERT_TRUE(form.Edit3->isEnabled());
    form.CBox_PNG->click();
    EXPECT_FALSE(form.Edit3->isEnabled());
    // A disabled extension box takes the button colour as its background, and the normal one
    // returns with the second click.
    EXPECT_EQ(form.Edit3->palette().color(QPalette::Base), form.palette().color(QPalette::Button));
    form.CBox_PNG->click();
    EXPECT_TRUE(form.Edit3->isEnabled());
    EXPECT_EQ(form.Edit3->palette().color(QPalette::Base), form.palette().color(QPalette::Base));
}

TEST_F(TServiceTest, PlotNamesComeFromTheDateAndTimeInTheProgramDirectory)
{
    TForm2& form = Open();
    // The year keeps only its last two digits, with leading zeros: 2001 becomes 01 and 2099
    // becomes 99.
    const std::pair<QDateTime, QString> cases[] = {
        {kMoment, kPltName},
        {QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), "010203_040506.plt"},
        {QDateTime(QDate(2099, 10, 31), QTime(23, 59, 58)), "991031_235958.plt"},
    };
    for (const auto& [moment, name] : cases) {
        // The clock holds its own copy of the moment. The last one set, in 2099, is still in force
        // for the check after the loop.
        form.SetClock([moment = moment] { return moment; });
        EXPECT_EQ(form.GetFNamePlt(), fProgramDir + "/" + name);
    }
    // A program folder handed in with a trailing slash must not give a doubled slash in the plot
    // path.
    form.SetProgramDir(fProgramDir + "/");
    EXPECT_EQ(form.GetFNamePlt(), fProgramDir + "/991031_235958.plt");
}

TEST_F(TServiceTest, CheckSumShowsTheLastBlockSumInHexadecimal)
{
    // One capture to sum up, with the expected text, the expected value and the expected
    // QvInt2StrErr code.
    struct TCase {
        const char* fWhat;
        std::function<void(TQvGpibMon&)> fFill;
        QString fText;
        qint64 fValue;
        qint32 fFormatCode;
    };
    // Returns a filler that opens a record with the given mode and appends the bytes. Mode and
    // bytes are captured by value because the filler runs later, from the case table.
    auto block = [](quint8 mode, const QByteArray& bytes) {
        return [mode, bytes](TQvGpibMon& mon) {
            mon.AddI(mode);
            for (char b : bytes)
                mon.AddJ(quint8(b), 0x02);
        };
    };
    // The terminator is left out of the sum: A and B are 0x41 + 0x42 = 0x83, while CR and LF would
    // have raised it to 0x9A.
    const TCase cases[] = {
        {"empty capture", [](TQvGpibMon&) {}, " 0", 0, 0},
        {"one small byte", block(GpibMode::Closing, "\x05"), " 5", 5, 0},
        {"AB CR LF", block(GpibMode::ClosingCrLf, "AB\r\n"), " 83", 0x83, 1},
        {"captured plot", [](TQvGpibMon& mon) { ASSERT_EQ(mon.LoadSys(TestDataPath("hpgl-plot.sys")).fCode, TLoadSys::Loaded); },
         " DB2", 0xDB2, 1},
        {"after a command record",
         [&](TQvGpibMon& mon) {
             // The block alone would sum to 0x83. The command record that follows is now the last
             // one, so there is no last data block and the sum shown is 0.
             block(GpibMode::ClosingCrLf, "AB\r\n")(mon);
             block(GpibMode::Command, "\x3F")(mon);
         },
         " 0", 0, 0},
    };
    for (const TCase& c : cases) {
        // The capture is shared by the whole loop; without the reset the records of the previous
        // case would still be there.
        fCapture.Write()->Reset();
        c.fFill(*fCapture.Write());
        TForm2& form = Open();
        form.Button2->click();
        EXPECT_EQ(form.QvEditInt641->text(), c.fText) << c.fWhat;
        EXPECT_EQ(form.QvEditInt641->QvInt64(), c.fValue) << c.fWhat;
        EXPECT_EQ(form.QvEditInt641->QvInt2StrErr(), c.fFormatCode) << c.fWhat;
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TServiceTest, TheCliPrintsTheChecksumAsTheDialogShowsIt)
{
    // Skipped rather than failed when the command line tool has not been built, since it is a
    // separate program.
    if (!QFileInfo(CliPath()).isExecutable())
        GTEST_SKIP() << "pelorix8-cli is not built: " << CliPath().toStdString();
    for (const char* capture : {"hpgl-plot.sys", "keithley2015-idn.sys", "hp1631d-id.sys"}) {
        fCapture.Write()->Reset();
        ASSERT_EQ(fCapture.Write()->LoadSys(TestDataPath(capture)).fCode, TLoadSys::Loaded);
        TForm2& form = Open();
        form.Button2->click();
        QProcess cli;
        cli.start(CliPath(), {"checksum", TestDataPath(capture)});
        ASSERT_TRUE(cli.waitForFinished(60000)) << capture;
        const QString printed = QString::fromUtf8(cli.readAllStandardOutput());
        // For hpgl-plot.sys the dialog shows " DB2", so the tool has to print "DB2 (decimal 3506)"
        // and a newline. Only the dialog's leading space is trimmed before comparing.
        EXPECT_EQ(printed, form.QvEditInt641->text().trimmed() + QStringLiteral(" (decimal %1)\n").arg(form.QvEditInt641->QvInt64()))
            << capture;
    }
}

TEST_F(TServiceTest, ConversionReportsEachWayItEnds)
{
    ASSERT_TRUE(QDir(fProgramDir).mkpath("sub"));
    // Written without the execute bit: the file is found by its name but cannot be started, which
    // is a different failure from not being found.
    WriteBytes("prog dir/not executable", "#!/bin/sh\n");
    // Ones that fail in their own ways, saying so on standard error.
    WriteConverter("failing conv", "echo 'hp2xx (while opening HPGL file): No such file or directory' >&2\n"
                                   "exit 2\n");
    // The script kills itself with a signal, so it ends abnormally and has no exit code to report,
    // unlike "failing conv" with its code 2.
    WriteConverter("crashing conv", "echo 'about to fall over' >&2\nkill -SEGV $$\n");
    WriteConverter("chatty conv", "i=0; while [ $i -lt 20 ]; do echo \"line $i\" >&2; i=$((i+1)); done\n");
    const QString png = ProgFile(kPngName);
    const QString failed = QStringLiteral("Error: %1 でエラー発生\r");
    QString chattyTail;
    for (int i = 8; i < 20; ++i)
        chattyTail += QStringLiteral("\nline %1").arg(i);
    struct TCase {
        const char* fConverter;
        bool fCheckOutput;
        const char* fExtension;
        const char* fOptions;
        QString fBox;
        // Whether args.txt must appear, not whether the process ran: the failing, crashing and
        // chatty scripts do run but never write it, so theirs is false.
        bool fRuns;
        bool fPrefixOnly = false; // the rest of the text is the system's
    };
    // Each row changes the converter, the output check, the extension or the options. The chatty
    // script ends with code 0 but makes no image, so it is caught by the output check. A converter
    // name with a folder in it is looked for under the program folder only, and its message
    // therefore does not mention PATH; the sub folder made above is empty.
    const TCase cases[] = {
        {"fake conv", true, ".png", "-m png", "Information: 正常終了\r" + png, true},
        {"fake conv", true, ".gif", "-m png",
         failed.arg("fake conv") + "(変換後のファイル " + ProgFile("131214_100509.gif")
             + " ができていません)",
         true},
        {"silent conv", true, ".png", "-m png", failed.arg("silent conv") + "(変換後のファイル " + png + " ができていません)",
         true},
        // Without the output check the plot file is what there is to show.
        {"silent conv", false, ".png", "-m png", "Information: 正常終了\r" + ProgFile(kPltName), true},
        {"failing conv", false, ".png", "-m png",
         failed.arg("failing conv") + "(終了コード 2)\r\rhp2xx (while opening HPGL file): No such file or directory",
         false},
        {"crashing conv", true, ".png", "-m png", failed.arg("crashing conv") + "(異常終了しました)\r\rabout to fall over",
         false},
        {"chatty conv", true, ".png", "-m png",
         failed.arg("chatty conv") + "(変換後のファイル " + png + " ができていません)\r\r" + chattyTail.mid(1), false},
        {"missing", true, ".png", "-m png",
         "Error: missing が Pelorix8 のフォルダ (" + fProgramDir + ") にも PATH にも見つかりません", false},
        {"sub/fake conv", true, ".png", "-m png",
         "Error: sub/fake conv が Pelorix8 のフォルダ (" + fProgramDir + ") に見つかりません", false},
        {"not executable", true, ".png", "-m png", failed.arg("not executable") + "(起動できません: ", false, true},
        {"fake conv", true, ".png", "-m 'png", failed.arg("fake conv") + "(オプションの引用符が閉じていません)", false},
    };
    fCapture.Write()->AddI(GpibMode::ClosingCrLf);
    for (char b : QByteArray("IN;\r\n"))
        fCapture.Write()->AddJ(quint8(b), 0x02);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fConverter) + " " + c.fExtension);
        // The clock is fixed, so every round uses the same file names. What the previous round
        // left would otherwise be taken for this round's result.
        QFile::remove(ProgFile("args.txt"));
        QFile::remove(ProgFile(kPngName));
        QFile::remove(ProgFile(kPltName));
        TServiceSettings settings = DefaultSettings();
        settings.fhp2xx_exe = c.fConverter;
        settings.fhp2xx_ChkOExi = c.fCheckOutput;
        settings.fhp2xx_OutFTyp = c.fExtension;
        settings.fhp2xx_opt = c.fOptions;
        TForm2& form = Open(settings);
        fUi.fBoxes.clear();

        form.Button3->click();

        const QStringList boxes = Boxes(fUi);
        // Exactly one box per conversion, and fatal because the first entry is read next.
        ASSERT_EQ(boxes.size(), 1);
        if (c.fPrefixOnly)
            EXPECT_TRUE(boxes[0].startsWith(c.fBox)) << boxes[0].toStdString();
        else
            EXPECT_EQ(boxes[0], c.fBox);
        EXPECT_EQ(ConverterRan(), c.fRuns);
        // A converter that is nowhere, or options that leave a quote open, leave no plot file behind.
        const bool found = !QString::fromLatin1(c.fConverter).contains(QLatin1String("missing"))
                           && !QString::fromLatin1(c.fConverter).startsWith(QLatin1String("sub/"))
                           && !QString::fromLatin1(c.fOptions).contains(u'\'');
        // The converter is looked up and the options are split before the plot is written. A
        // converter that is found but cannot be started, or that fails, therefore still leaves the
        // plot behind, as "not executable" does.
        EXPECT_EQ(QFileInfo::exists(ProgFile(kPltName)), found);
        if (found) {
            EXPECT_EQ(ProgBytes(kPltName), "IN;\r\n");
        }
    }
    // The fake converter was handed the options and the plot, each as one argument.
    Open().Button3->click();
    // The brackets show where each argument begins and ends: the default options are split into
    // six, and the plot path stays whole in spite of the space in "prog dir".
    EXPECT_EQ(QString::fromUtf8(ProgBytes("args.txt")),
              "[-W]\n[10000]\n[-H]\n[7200]\n[-m]\n[png]\n[" + ProgFile(kPltName) + "]\n");
}

TEST_F(TServiceTest, AnOutputLeftByAnEarlierPlotOfTheSameNameIsNoSuccess)
{
    fCapture.Write()->AddI(GpibMode::ClosingCrLf);
    for (char b : QByteArray("IN;\r\n"))
        fCapture.Write()->AddJ(quint8(b), 0x02);
    // The last block converted, then the edited data in the same second: the second plot replaces
    // the first, and its converter fails; the first one's image is still there.
    TForm2& form = Open(DefaultSettings(), QStringLiteral("not a plot"));
    form.Button3->click();
    ASSERT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + ProgFile(kPngName)});
    ASSERT_TRUE(QFileInfo::exists(ProgFile(kPngName)));
    fUi.fBoxes.clear();
    // The converter's name is taken from the edit box at the click; the dialog need not be closed
    // first. The clock has not moved, so the second plot gets the name of the first.
    form.Edit1->setText("silent conv");
    form.Button4->click();
    EXPECT_EQ(Boxes(fUi), QStringList{"Error: silent conv でエラー発生\r(変換後のファイル "
                                      + ProgFile(kPngName) + " ができていません)"});
    EXPECT_FALSE(QFileInfo::exists(ProgFile(kPngName))) << "the earlier image would pass for this plot's";
}

TEST_F(TServiceTest, AnOutputThatCannotBeRemovedCountsOnlyWhenWrittenAnew)
{
    // Root may remove files from any folder.
    if (::geteuid() == 0) {
        // Permissions do not hold root back, so the test is run again as an unprivileged user
        // instead of going on here.
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    // An old image in a folder where it cannot be removed; the plot beside it.
    WriteConverter("stale conv", "exit 0\n");
    ASSERT_TRUE(QDir(fProgramDir).mkpath("ro"));
    const QString roDir = ProgFile("ro");
    WriteBytes("prog dir/ro/" + kPngName, "old");
    WriteBytes("prog dir/ro/" + kPltName, "IN;\r\n");
    const QFileDevice::Permissions writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Without write permission on the folder its entries can be read but neither removed nor
    // created. The plot and the old image therefore had to be written before this line.
    ASSERT_TRUE(QFile::setPermissions(roDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Gives the write permission back when the scope is left, also after a failed ASSERT, so that
    // the temporary folder can be cleared away.
    struct TRestore {
        QString fDir;
        QFileDevice::Permissions fPermissions;
        ~TRestore() { QFile::setPermissions(fDir, fPermissions); }
    } restore{roDir, writable};
    ASSERT_FALSE(QFileInfo(roDir).isWritable());

    TServiceSettings settings = DefaultSettings();
    settings.fhp2xx_exe = "stale conv";
    // Called directly with a plot that already exists, because a button would first have to write
    // one into the read-only folder. The converter ends with code 0 and touches nothing, so the
    // old image must not be mistaken for its output.
    Open(settings).ExeHp2xx(roDir + "/" + kPltName);

    EXPECT_EQ(Boxes(fUi), QStringList{"Error: stale conv でエラー発生\r(変換後のファイル "
                                      + roDir + "/" + kPngName + " ができていません)"});
}

TEST_F(TServiceTest, NothingElseStartsWhileTheConverterRuns)
{
    // A converter that notes each start and ends when the test lets it.
    WriteConverter("slow conv", "echo started >> \"$(dirname \"$0\")/starts.txt\"\n"
                                "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.01; done\n"
                                "for last; do :; done\ntouch \"${last%.*}.png\"\n");
    TServiceSettings settings = DefaultSettings();
    settings.fhp2xx_exe = "slow conv";
    TForm2& form = Open(settings, QStringLiteral("PU;"));
    // Gives the last block one byte; with nothing to convert the converter would not be started.
    fCapture.Write()->AddI(GpibMode::Closing);
    fCapture.Write()->AddJ('P', 0x02);
    QList<QWidget*> controls = {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5,
                                form.Button6, form.Edit1,   form.Edit2,   form.Edit3,   form.Edit4, form.CBox_PNG};
    bool looked = false;
    // Runs from inside the conversion, while the dialog waits for the converter. It does nothing
    // until starts.txt shows that the script is really running.
    fUi.fOnProcessMessages = [&] {
        if (looked || !QFileInfo::exists(ProgFile("starts.txt")))
            return;
        // Set before the clicks so that the checks are made once, even if the hook is entered
        // again.
        looked = true;
        for (QWidget* control : controls)
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        // Another conversion, a close: none of them may act now.
        for (QPushButton* button : {form.Button3, form.Button4, form.Button5, form.Button1})
            button->click();
        // A close request must be refused during a conversion, so the dialog has to be still
        // visible.
        form.close();
        EXPECT_TRUE(form.isVisible());
        // Creates the file the script is polling for. Without it the script would loop on until
        // the time limit stopped it.
        WriteBytes("prog dir/go", "");
    };
    form.Button3->click();
    // The hook refers to local variables of this test, and a second conversion follows, so it is
    // taken off first.
    fUi.fOnProcessMessages = nullptr;

    EXPECT_TRUE(looked);
    // The script appends a line at each start, so a second start would show up here as a second
    // line.
    EXPECT_EQ(ProgBytes("starts.txt"), "started\n");
    EXPECT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + ProgFile(kPngName)});
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(form.isVisible());
    // Switched off by its check box, the extension box stays off afterwards.
    form.CBox_PNG->click();
    QFile::remove(ProgFile("starts.txt"));
    // The go file still exists, so this run ends by itself. Switching the controls back on
    // afterwards has to respect the check box and leave the extension box off.
    form.Button3->click();
    EXPECT_FALSE(form.Edit3->isEnabled());
}

TEST_F(TServiceTest, AConverterThatDoesNotEndIsStoppedAtTheTimeLimit)
{
    WriteConverter("hanging conv", "while :; do sleep 0.05; done\n");
    // One that asks for input gets none and goes on.
    WriteConverter("asking conv", "read answer\nfor last; do :; done\ntouch \"${last%.*}.png\"\n");
    fCapture.Write()->AddI(GpibMode::Closing);
    fCapture.Write()->AddJ('P', 0x02);
    TServiceSettings settings = DefaultSettings();
    settings.fhp2xx_exe = "hanging conv";
    TForm2& form = Open(settings);
    // Short enough to keep the test quick; the message states the limit in seconds, so 300 ms
    // reads as 0.3.
    form.SetTimeLimitMs(300);
    form.Button3->click();
    EXPECT_EQ(Boxes(fUi), QStringList{"Error: hanging conv が 0.3 秒たっても終わらないので止めました"});
    EXPECT_TRUE(form.Button3->isEnabled());

    fUi.fBoxes.clear();
    form.Edit1->setText("asking conv");
    // Ample time for a script that goes on at once. Its read finds the end of input immediately,
    // and if it waited for input instead, the box would report the time limit.
    form.SetTimeLimitMs(20000);
    form.Button3->click();
    EXPECT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + ProgFile(kPngName)});
    EXPECT_EQ(TForm2::kConverterTimeLimitMs, 60000);
}

TEST_F(TServiceTest, ConvertedFilesGoToTheChosenFolderWhichIsMadeAndRemembered)
{
    // Neither folder level exists yet, and the space checks that the path stays whole.
    const QString chosen = Path("plots/of today");
    TServiceSettings settings = DefaultSettings();
    settings.fServ_PlotDir = chosen;
    fCapture.Write()->AddI(GpibMode::ClosingCrLf);
    for (char b : QByteArray("IN;\r\n"))
        fCapture.Write()->AddJ(quint8(b), 0x02);
    TForm2& form = Open(settings);
    EXPECT_EQ(form.Edit4->text(), chosen);

    form.Button3->click();

    EXPECT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + chosen + "/" + kPngName});
    EXPECT_EQ(ReadBytes("plots/of today/" + kPltName), "IN;\r\n");
    EXPECT_FALSE(QFileInfo::exists(ProgFile(kPltName)));

    // The folder button offers the folder in use; a cancelled choice changes nothing.
    QString offered;
    // An empty string from the chooser stands for a cancelled choice, so the folder box must keep
    // its text.
    form.SetFolderChooser([&offered](const QString& start) {
        offered = start;
        return QString();
    });
    form.Button6->click();
    EXPECT_EQ(offered, chosen);
    EXPECT_EQ(form.Edit4->text(), chosen);
    form.SetFolderChooser([this](const QString&) { return Path("elsewhere"); });
    form.Button6->click();
    EXPECT_EQ(form.Edit4->text(), Path("elsewhere"));
    form.close();
    // The new folder was only in the edit box until now; closing the dialog moves it into the
    // settings.
    EXPECT_EQ(form.Settings().fServ_PlotDir, Path("elsewhere"));
}

// Installed in /usr/bin the program must not write there, not even as root.
TEST_F(TServiceTest, WithoutAChosenFolderAnInstalledProgramPutsPlotsUnderXdgDataHome)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/true")).isExecutable())
        GTEST_SKIP() << "/usr/bin/true is missing: no converter to run from a system folder";
    // Sets the variable for this test and puts the old state back at the end. qgetenv gives a null
    // array for an unset variable, which is how unset is told apart from set but empty.
    struct TDataHome {
        explicit TDataHome(const QString& path) : fWas(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", path.toLocal8Bit()); }
        ~TDataHome() { fWas.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", fWas); }
        QByteArray fWas;
    } dataHome(Path("data"));
    TServiceSettings settings = DefaultSettings();
    // The system's true succeeds and writes nothing, so the output check is turned off and the
    // success box names the plot file instead of an image.
    settings.fhp2xx_exe = QStringLiteral("true");
    settings.fhp2xx_ChkOExi = false;
    TForm2& form = Open(settings, QStringLiteral("PU;"));
    form.SetProgramDir(QStringLiteral("/usr/bin"));
    const QString plots = Path("data/pelorix8/plots");
    // The empty box shows where the files go.
    EXPECT_EQ(form.Edit4->text(), QString());
    EXPECT_EQ(form.Edit4->placeholderText(), plots);

    form.Button4->click();

    EXPECT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + plots + "/" + kPltName});
    EXPECT_EQ(ReadBytes("data/pelorix8/plots/" + kPltName), "PU;\r\n");
    EXPECT_FALSE(QFileInfo::exists("/usr/bin/" + kPltName));
}

TEST_F(TServiceTest, AMissingPlotFileIsReportedBeforeTheConverterRuns)
{
    TForm2& form = Open();
    // Called directly, because the buttons write the plot themselves and so would not reach this
    // case.
    form.ExeHp2xx(ProgFile("nothing.plt"));
    EXPECT_EQ(Boxes(fUi), QStringList{"Error: HPGLファイルの生成に失敗しました"});
    EXPECT_FALSE(ConverterRan());
}

TEST_F(TServiceTest, EditedDataWritesTheLogBoxAsAnsiText)
{
    TForm2& empty = Open(DefaultSettings(), QString());
    empty.Button4->click();
    EXPECT_EQ(Boxes(fUi), QStringList{"Error: 編集データが無いです"});
    EXPECT_FALSE(QFileInfo::exists(ProgFile(kPltName)));
    EXPECT_FALSE(ConverterRan());

    fUi.fBoxes.clear();
    TForm2& form = Open(DefaultSettings(), QStringLiteral("PU0,0;\n受信\n\nPD;"));
    form.Button4->click();
    EXPECT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + ProgFile(kPngName)});
    // The log box text has bare line feeds, and each of its four lines is written with CR LF,
    // including the empty third one and the last one, which had no line end. The Japanese line is
    // expected in the encoding of AnsiText, not in UTF-8.
    EXPECT_EQ(ProgBytes(kPltName), "PU0,0;\r\n" + AnsiText::Encode(u"受信") + "\r\n\r\nPD;\r\n");
    EXPECT_TRUE(ConverterRan());
}

TEST_F(TServiceTest, ReceivedDataWritesEveryReceivedBlock)
{
    ASSERT_EQ(fCapture.Write()->LoadSys(TestDataPath("hpgl-plot.sys")).fCode, TLoadSys::Loaded);
    // A later command record leaves no last block, but the received data are all still there.
    fCapture.Write()->AddI(GpibMode::Command);
    // Puts a command record after the plot data, so "last block" and "all received data" give
    // different answers on the same capture.
    fCapture.Write()->AddJ(0x3F, 0x06);
    TForm2& form = Open();

    form.Button5->click();

    EXPECT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + ProgFile(kPngName)});
    EXPECT_EQ(ProgBytes(kPltName), "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;\r\nPU500,500;CI300;SP0;\r\n");

    // Nothing is left for the last block: the plot just written stays as it is.
    fUi.fBoxes.clear();
    form.Button3->click();
    EXPECT_EQ(Boxes(fUi), QStringList{"Error: 変換するデータがありません"});
    // The refusal comes before the file is opened, so the plot from the previous click is not
    // emptied.
    EXPECT_EQ(ProgBytes(kPltName), "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;\r\nPU500,500;CI300;SP0;\r\n");
}

// A view on the literal itself, with no copy. The length comes from strlen, so the final zero is
// left out and the text must not contain a zero byte.
std::span<const quint8> Bytes(const char* text)
{
    return {reinterpret_cast<const quint8*>(text), std::strlen(text)};
}

// An empty capture wrote an empty plot file and ran the converter on it, which showed its banner as
// an error; options that leave a quote open ran nothing but left the plot file behind.
TEST_F(TServiceTest, NothingIsWrittenWithNothingToConvertOrOptionsThatDoNotSplit)
{
    // Adds a record that ends with CR LF, so a case can build its capture from several calls.
    const auto block = [this](const QByteArray& text) {
        fCapture.Write()->AddI(GpibMode::ClosingCrLf);
        for (char b : text)
            fCapture.Write()->AddJ(quint8(b), 0x02);
    };
    const auto command = [this] {
        fCapture.Write()->AddI(GpibMode::Command);
        fCapture.Write()->AddJ(0x3F, 0x06);
    };
    const QString nothing = QStringLiteral("Error: 変換するデータがありません");
    const QString badOptions = QStringLiteral("Error: fake conv でエラー発生\r(オプションの引用符が閉じていません)");
    // A case and the box expected from each of the three buttons. An empty box text means that the
    // conversion succeeds.
    struct TCase {
        const char* fName;
        std::function<void()> fCapture;
        const char* fOptions;
        QString fLogText;
        QString fBox3, fBox4, fBox5; // the box of 最終受信ブロック, 編集データ, 受信オリジナルデータ
    };
    // Terminators alone count as nothing to convert. Data followed by a command has no last block
    // but can still be converted as received data. In the last row the two buttons that read the
    // capture report the missing data rather than the open quote, so that check comes first, while
    // the log text gets as far as the options.
    const TCase cases[] = {
        {"an empty capture", [] {}, "-m png", "PU;", nothing, QString(), nothing},
        {"only commands", command, "-m png", "PU;", nothing, QString(), nothing},
        // Mode 3 is data that goes on in the next record.
        {"a block that never ended", [this] { fCapture.Write()->AddRecord(3, Bytes("IN;"), Bytes("\x02\x02\x02")); },
         "-m png", "PU;", nothing, QString(), nothing},
        {"blocks of bare terminators", [&] { block("\r\n"); block("\r\n"); }, "-m png", "PU;", nothing, QString(),
         nothing},
        {"data, then a command", [&] { block("IN;\r\n"); command(); }, "-m png", "PU;", nothing, QString(), QString()},
        {"data, options with an open quote", [&] { block("IN;\r\n"); }, "-m 'png", "PU;", badOptions, badOptions,
         badOptions},
        {"nothing and an open quote", [] {}, "-m \"png", "PU;", nothing, badOptions, nothing},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        fCapture.Write()->Reset();
        c.fCapture();
        TServiceSettings settings = DefaultSettings();
        settings.fhp2xx_opt = QString::fromLatin1(c.fOptions);
        TForm2& form = Open(settings, c.fLogText);
        for (const auto& [button, box] : {std::pair{form.Button3, c.fBox3}, std::pair{form.Button4, c.fBox4},
                                          std::pair{form.Button5, c.fBox5}}) {
            SCOPED_TRACE(button->objectName().toStdString());
            // Cleared for each button, not only for each case, because the three buttons write to
            // the same names.
            QFile::remove(ProgFile("args.txt"));
            QFile::remove(ProgFile(kPltName));
            QFile::remove(ProgFile(kPngName));
            fUi.fBoxes.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            const QString shown = box.isEmpty() ? "Information: 正常終了\r" + ProgFile(kPngName) : box;
            EXPECT_EQ(Boxes(fUi), QStringList{shown});
            // Plot file and converter run go together with success: a refused conversion must
            // leave neither behind.
            EXPECT_EQ(QFileInfo::exists(ProgFile(kPltName)), box.isEmpty());
            EXPECT_EQ(ConverterRan(), box.isEmpty());
        }
    }
}

TEST_F(TServiceTest, AFileThatCannotBeWrittenShowsTheSystemErrorAndRunsNothing)
{
    // A folder where the plot file should go.
    ASSERT_TRUE(QDir(fProgramDir).mkpath(kPltName));
    fCapture.Write()->AddI(GpibMode::ClosingCrLf);
    for (char b : QByteArray("IN;\r\n"))
        fCapture.Write()->AddJ(quint8(b), 0x02);
    TForm2& form = Open(DefaultSettings(), QStringLiteral("PU;"));
    for (QPushButton* button : {form.Button3, form.Button4, form.Button5}) {
        fUi.fBoxes.clear();
        button->click();
        ASSERT_EQ(fUi.fBoxes.size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::SystemError);
        // Only the file name is looked for, since the rest of the text is the system's own
        // wording.
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(kPltName)) << fUi.fBoxes[0].fText.toStdString();
        EXPECT_FALSE(ConverterRan());
    }
}

TEST_F(TServiceTest, LastBlockRunThroughTheRealHp2xxGivesAPng)
{
    // Uses the program's own lookup, so the test runs exactly when the dialog would find the
    // converter too.
    if (TConverterProcess::Locate(fProgramDir, "hp2xx").isEmpty())
        GTEST_SKIP() << "hp2xx is not installed (scripts/setup.sh installs the Debian package)";
    ASSERT_EQ(fCapture.Write()->LoadSys(TestDataPath("hpgl-plot.sys")).fCode, TLoadSys::Loaded);
    TServiceSettings settings = DefaultSettings();
    settings.fhp2xx_exe = "hp2xx";
    TForm2& form = Open(settings);

    form.Button3->click();

    EXPECT_EQ(Boxes(fUi), QStringList{"Information: 正常終了\r" + ProgFile(kPngName)});
    EXPECT_EQ(ProgBytes(kPltName), "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;\r\nPU500,500;CI300;SP0;\r\n");
    const QImage image(ProgFile(kPngName));
    // Fatal, because the pixels read below need a loaded image.
    ASSERT_FALSE(image.isNull()) << "hp2xx wrote no readable PNG";
    EXPECT_EQ(image.size(), QSize(595, 595));
    // The plot drew something: not every pixel has the colour of the corner.
    const QRgb background = image.pixel(0, 0);
    // Both loops stop at the first pixel that differs from the corner, so a blank image is the
    // only one scanned to its end.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixel(x, y) != background;
    EXPECT_TRUE(drawn);
}

} // namespace
