// The main window: creation, settings, command states, views, drops and the monitor run.
#include "MainFixture.h"

#include "link/TQvMpusbapiDll_v001.h"
#include "app/Main_v001_Texts.h"
#include "link/TMainLink_v001.h"
#include "dialogs/Option_v001.h"
#include "capture/TQvGpibMon_v001.h"
#include "dialogs/Service_v001.h"
#include "platform/TUsbBackend.h"
#include "support/TLogViewCases.h"
#include "support/TScriptedDriver.h"
#include "support/gui/TWhenShown.h"

#include <QFileInfo>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace MainTexts;

namespace {

// Calls `seen` for every event of `type` that reaches `target`.
class TEventWatch : public QObject {
public:
    TEventWatch(QObject* target, QEvent::Type type, std::function<void()> seen)
        : fType(type), fSeen(std::move(seen))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == fType)
            fSeen();
        return false;
    }

private:
    QEvent::Type fType;
    std::function<void()> fSeen;
};
const QString kAllKeysDefault = QStringLiteral(
    "!===== begin Pelorix8 =====\r\n"
    "fhp2xx_exe \"hp2xx\"\r\n"
    "fhp2xx_opt \"-W 10000 -H 7200 -m png\"\r\n"
    "fhp2xx_ChkOExi 1\r\n"
    "fhp2xx_OutFTyp \".png\"\r\n"
    "fSaveFPath_ASC \"\"\r\n"
    "fSaveFPath_BIN \"\"\r\n"
    "fSaveFPath_SYS \"\"\r\n"
    "fSaveFPath_EDT \"\"\r\n"
    "fSaveFPath_LBK \"\"\r\n"
    "fSaveFPath_MAC \"\"\r\n"
    "fServ_Top 0\r\n"
    "fServ_Lef 0\r\n"
    "fTool_Top 0\r\n"
    "fTool_Lef 0\r\n"
    "fServ_PlotDir \"\"\r\n"
    "fLang \"ja\"\r\n");
const QString kIniEnd = QStringLiteral("!===== end Pelorix8 =====\r\n");

} // namespace

TEST_F(TMainWindowTest, FirstStartShowsTheStartLineAndTheCreationColumn)
{
    TForm1& form = Form();
    EXPECT_EQ(form.windowTitle(), kCaption);
    EXPECT_EQ(form.Memo1->toPlainText(), kStartLine + QLatin1Char('\n'));
    EXPECT_TRUE(form.Memo2->toPlainText().isEmpty());
    EXPECT_TRUE(form.MacroLines().isEmpty());
    EXPECT_COLUMN(form, TColumn::Creation);
    EXPECT_EQ(form.fhp2xx_exe, QStringLiteral("hp2xx"));
    EXPECT_EQ(form.fhp2xx_opt, QStringLiteral("-W 10000 -H 7200 -m png"));
    EXPECT_TRUE(form.fhp2xx_ChkOExi);
    EXPECT_EQ(form.fhp2xx_OutFTyp, QStringLiteral(".png"));
    EXPECT_TRUE(fUi.fBoxes.empty());
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(TMainWindowTest, MenuTreeHasEveryCommandWithItsCaption)
{
    TForm1& form = Form();
    // Menu captions, and the object names of the commands each holds (submenus by caption).
    const std::vector<std::pair<QString, QStringList>> expected = {
        {kMenuFile, {kMenuOpen, kMenuSaveAs, "Menu_File_Run", "Menu_File_Stop", "Menu_File_End"}},
        {kMenuOpen, {"Menu_Open_System", "Menu_Open_Macro"}},
        {kMenuSaveAs,
         {"Menu_SaveAs_EditData", "Menu_SaveAs_ASC", "Menu_SaveAs_BIN", "Menu_SaveAs_SYS", "Menu_SaveAs_SR", "Menu_SaveAs_BLK",
          "Menu_SaveAs_TxMac", "Menu_SaveAs_BusTable"}},
        // The timeline's switch follows the views, after a separator (an action without a name).
        {kMenuDisp,
         {"Menu_Disp_SimpleLog", "Menu_Disp_NormLog", "Menu_Disp_DetailLog", "Menu_Disp_ASC", "Menu_Disp_Bus", "",
          "Menu_Disp_NextWarning", "Menu_Disp_PrevWarning", "Menu_Disp_BusBack", "", "Menu_Disp_Timeline", "",
          "Menu_Disp_RecordNo", "Menu_Disp_Time", "Menu_Disp_Colour", "",
          "Menu_Mark_Toggle", "Menu_Mark_Next", "Menu_Mark_Previous", "Menu_Mark_List"}},
        {kMenuTool, {"Menu_Tool_Option", "Menu_Tool_Service", "Menu_Tool_Trigger"}},
        {kMenuHelp, {"Menu_Help_About"}},
    };
    QStringList topLevel;
    for (QAction* action : form.ActionMainMenuBar1->actions())
        topLevel << action->text();
    EXPECT_EQ(topLevel, QStringList({kMenuFile, kMenuDisp, kMenuTool, kMenuHelp}));
    for (const auto& [caption, entries] : expected) {
        QMenu* menu = nullptr;
        for (QMenu* candidate : form.findChildren<QMenu*>())
            if (candidate->title() == caption)
                menu = candidate;
        ASSERT_NE(menu, nullptr) << caption.toStdString();
        QStringList names;
        for (QAction* action : menu->actions())
            names << (action->menu() ? action->menu()->title() : action->objectName());
        EXPECT_EQ(names, entries) << caption.toStdString();
    }
    const std::vector<std::pair<QAction*, QString>> captions = {
        {form.Menu_Open_System, "システム データ (&S)"},
        {form.Menu_Open_Macro, "送信 マクロ (&M)"},
        {form.Menu_SaveAs_EditData, "編集 データ (&E)"},
        {form.Menu_SaveAs_ASC, "受信 オリジナル データ ASC (&A)"},
        {form.Menu_SaveAs_BIN, "受信 オリジナル データ BIN (&B)"},
        {form.Menu_SaveAs_SYS, "システム データ (&S)"},
        {form.Menu_SaveAs_SR, "sigrok セッション (&R)"},
        {form.Menu_SaveAs_BLK, "受信 最終ブロック データ (&P)"},
        {form.Menu_SaveAs_TxMac, "送信 マクロ (&M)"},
        {form.Menu_File_Run, "実行 (&R)"},
        {form.Menu_File_Stop, "停止 (&S)"},
        {form.Menu_File_End, "終了 (&X)"},
        {form.Menu_Disp_SimpleLog, "簡易 ログ (&S)"},
        {form.Menu_Disp_NormLog, "通常 ログ (&N)"},
        {form.Menu_Disp_DetailLog, "詳細 ログ (&D)"},
        {form.Menu_Disp_ASC, "受信 データ ASC (&A)"},
        {form.Menu_Disp_Bus, "バス解析 (&B)"},
        {form.Menu_Disp_Timeline, "タイムライン (&L)"},
        {form.Menu_Disp_RecordNo, "レコード番号 (&R)"},
        {form.Menu_Disp_Time, "時刻 (&T)"},
        {form.Menu_Disp_Colour, "色分け (&C)"},
        {form.Menu_Tool_Option, "オプション (&O)"},
        {form.Menu_Tool_Service, "サービス モード (&S)"},
        {form.Menu_Help_About, "バージョン情報 (&A)"},
    };
    for (const auto& [action, caption] : captions) {
        EXPECT_EQ(action->text(), caption);
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    // The bus table's commands, with the keys that move through it.
    const struct {
        QAction* fAction;
        QString fCaption;
        QKeySequence fKey;
    } busTable[] = {
        {form.Menu_SaveAs_BusTable, "バス解析の表 CSV/JSON (&T)", {}},
        {form.Menu_Disp_NextWarning, "次の警告 (&W)", QKeySequence(Qt::Key_F8)},
        {form.Menu_Disp_PrevWarning, "前の警告 (&P)", QKeySequence(Qt::SHIFT | Qt::Key_F8)},
        {form.Menu_Disp_BusBack, "バス解析に戻る (&K)", QKeySequence(Qt::ALT | Qt::Key_Left)},
    };
    for (const auto& c : busTable) {
        EXPECT_EQ(c.fAction->text(), c.fCaption);
        EXPECT_EQ(c.fAction->shortcut(), c.fKey) << c.fAction->objectName().toStdString();
    }
}

TEST_F(TMainWindowTest, SettingsAreReadUntilTheMacroSeriesIsInterrupted)
{
    WriteIni({"!===== begin Pelorix8 =====", "fhp2xx_exe \"conv\"", "fhp2xx_ChkOExi 0", "fServ_Top 120",
              "fTool_Lef -7", "fSaveFPath_SYS \"/data/\"", "TxMacro, \"*IDN?\"", "TxMacro, \"\"",
              "TxMacro, \"送信\"", "fSaveFPath_MAC \"/mac/\"", "TxMacro, \"fourth\"", "!===== end Pelorix8 ====="});
    TForm1& form = Form();
    EXPECT_EQ(form.MacroLines(), QStringList({"*IDN?", "", "送信"}));
    EXPECT_EQ(form.fhp2xx_exe, QStringLiteral("conv"));
    EXPECT_FALSE(form.fhp2xx_ChkOExi);
    EXPECT_EQ(form.fServ_Top, 120);
    EXPECT_EQ(form.fTool_Lef, -7);
    EXPECT_EQ(form.fSaveFPath_SYS, QStringLiteral("/data/"));
    EXPECT_EQ(form.fSaveFPath_MAC, QStringLiteral("/mac/"));
    // Keys that are missing or do not convert keep their defaults.
    EXPECT_EQ(form.fhp2xx_opt, QStringLiteral("-W 10000 -H 7200 -m png"));
    EXPECT_EQ(form.fServ_Lef, 0);
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainWindowTest, SettingsOfAnotherHeaderOrBrokenValuesLeaveTheDefaults)
{
    struct TCase {
        const char* fName;
        QStringList fLines;
        bool fRead;
    };
    const TCase cases[] = {
        {"other header", {"!===== begin Other =====", "fServ_Top 9", "TxMacro, \"x\"", "!===== end Other ====="}, false},
        {"header in other case", {"!===== begin PELORIX8 =====", "fServ_Top 9", "TxMacro, \"x\"", "!===== end PELORIX8 ====="}, true},
        {"not a settings file", {"hello", "fServ_Top 9"}, false},
        {"empty file", {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        WriteIni(c.fLines);
        fUi.fBoxes.clear();
        TForm1& form = Form();
        EXPECT_EQ(form.fServ_Top, c.fRead ? 9 : 0);
        EXPECT_EQ(form.MacroLines(), c.fRead ? QStringList{"x"} : QStringList{});
        // A file that holds something unread is told at start (MainSettings_test); an empty one is none.
        const bool told = !c.fRead && !c.fLines.isEmpty();
        ASSERT_EQ(fUi.fBoxes.size(), told ? 1u : 0u) << fUi.Texts().join('|').toStdString();
        if (told) {
            EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Error);
        }
        fForm.reset();
        QFile::remove(IniPath());
    }
    WriteIni({"!===== begin Pelorix8 =====", "fServ_Top twelve", "fhp2xx_ChkOExi maybe", "!===== end Pelorix8 ====="});
    EXPECT_EQ(Form().fServ_Top, 0);
    EXPECT_TRUE(Form().fhp2xx_ChkOExi);
}

TEST_F(TMainWindowTest, CloseWritesEveryKeyAndOneEntryPerMacroLine)
{
    {
        TForm1& form = Form();
        EXPECT_TRUE(form.close());
        EXPECT_EQ(ReadBytes(QStringLiteral("Pelorix8.ini")), AnsiText::Encode(kAllKeysDefault + kIniEnd));
        fForm.reset();
    }
    TForm1& form = Form();
    form.Memo2->setPlainText(QStringLiteral("*IDN?\n\nREAD?\n"));
    form.fSaveFPath_EDT = QStringLiteral("/edit/");
    EXPECT_TRUE(form.close());
    QString expected = kAllKeysDefault;
    expected.replace(QStringLiteral("fSaveFPath_EDT \"\""), QStringLiteral("fSaveFPath_EDT \"/edit/\""));
    expected += QStringLiteral("TxMacro, \"*IDN?\"\r\nTxMacro, \"\"\r\nTxMacro, \"READ?\"\r\n") + kIniEnd;
    EXPECT_EQ(ReadBytes(QStringLiteral("Pelorix8.ini")), AnsiText::Encode(expected));
    // What was written comes back the same at the next start.
    fForm.reset();
    EXPECT_EQ(Form().MacroLines(), QStringList({"*IDN?", "", "READ?"}));
    EXPECT_EQ(Form().fSaveFPath_EDT, QStringLiteral("/edit/"));
}

// The settings may live in an XDG folder that a first start has still to make.
TEST_F(TMainWindowTest, CloseMakesTheSettingsFolderWhenItIsNotThereYet)
{
    const QString ini = Path(QStringLiteral("config/pelorix8/Pelorix8.ini"));
    fForm = std::make_unique<TForm1>(ini, &fDialogs);
    fForm->show();
    EXPECT_TRUE(fForm->close());
    EXPECT_TRUE(fUi.fBoxes.empty());
    EXPECT_EQ(ReadBytes(QStringLiteral("config/pelorix8/Pelorix8.ini")), AnsiText::Encode(kAllKeysDefault + kIniEnd));
}

TEST_F(TMainWindowTest, AFailedSettingsWriteIsShownAndTheWindowStillCloses)
{
    // A file stands where the settings folder would have to be made.
    WriteBytes(QStringLiteral("taken"), "not a folder");
    fForm = std::make_unique<TForm1>(Path(QStringLiteral("taken/folder/Pelorix8.ini")), &fDialogs);
    fForm->show();
    EXPECT_TRUE(fForm->close());
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::SystemError);
    EXPECT_FALSE(fUi.fBoxes[0].fText.isEmpty());
}

TEST_F(TMainWindowTest, MacroLinesAreTheLinesAsTypedWhateverTheBoxWraps)
{
    TForm1& form = Form();
    const QString longLine = QStringLiteral("MEAS:VOLT:DC? 10,0.001;:TRIG:SOUR IMM;:SAMP:COUN 5;:READ?");
    form.Memo2->setPlainText(QStringLiteral("A\n") + longLine);
    // However narrow the box, the long line is one line: one macro line on one talk addressing.
    for (const int width : {60, 200, 2000}) {
        form.Memo2->setFixedWidth(width);
        QApplication::processEvents();
        EXPECT_EQ(form.MacroLines(), QStringList({"A", longLine})) << width;
        EXPECT_EQ(form.MacroLineCount(), 2);
        EXPECT_EQ(form.MacroLine(1), longLine);
    }
    // Only a last empty line is left out.
    form.Memo2->setPlainText(QStringLiteral("\n\nB\n"));
    EXPECT_EQ(form.MacroLines(), QStringList({"", "", "B"}));
    // The settings file keeps one entry per typed line.
    form.Memo2->setPlainText(longLine);
    form.close();
    const QByteArray ini = ReadBytes(QStringLiteral("Pelorix8.ini"));
    EXPECT_EQ(ini.count("TxMacro"), 1) << ini.constData();
    EXPECT_TRUE(ini.contains(longLine.toLatin1())) << ini.constData();
}

TEST_F(TMainWindowTest, ViewsShowTheCaptureOfALoadedFile)
{
    TForm1& form = Form();
    Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
    ASSERT_EQ(form.Capture().Read()->GetCountI(), 5);

    form.Menu_Disp_SimpleLog->trigger();
    const QStringList simple = LogLines();
    ASSERT_EQ(simple.size(), 5);
    EXPECT_TRUE(simple[0].startsWith(QLatin1Char('*')));
    EXPECT_EQ(simple[1], QStringLiteral("ID[LF]"));
    EXPECT_EQ(simple[3], QStringLiteral("HP1631D"));

    form.Menu_Disp_DetailLog->trigger();
    const QStringList detail = LogLines();
    // One line of 59 characters per byte: 3 + 3 + 3 + 7 + 2.
    ASSERT_EQ(detail.size(), 18);
    for (const QString& line : detail)
        EXPECT_EQ(line.size(), 59) << line.toStdString();
    EXPECT_TRUE(detail[3].contains(QStringLiteral("0x49")));

    form.Menu_Disp_ASC->trigger();
    // The controller's "ID" ends with LF and EOI, so the LF stays in the text and breaks the line.
    EXPECT_EQ(LogLines(), QStringList({"ID", "", "HP1631D"}));

    // No own address is marked in a loaded capture, so every address shows as LSN or TKA.
    form.Menu_Disp_NormLog->trigger();
    EXPECT_EQ(LogLines(), QStringList({"* UNL UNT LSN(4)", "ID[LF]", "* UNL UNT TKA(4)", "HP1631D", "* UNL UNT"}));

    // A reply over a continuation record (mode 3) and its closing record is one line.
    Drop(&form, {CopyCapture(QStringLiteral("hp33120a-idn.sys"))});
    form.Menu_Disp_NormLog->trigger();
    EXPECT_EQ(LogLines(), QStringList({"* UNL LSN(10) TKA(0)", "*idn?[CR][LF]", "* UNL UNT UNL TKA(10) LSN(0)",
                                       "HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]", "* UNL UNT"}));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainWindowTest, ViewsShowWhatTheTextBoxShowedOfEveryRealCapture)
{
    // Each view against the text the window used to build, put in a real text box.
    TForm1& form = Form();
    const std::pair<QAction*, TLogView> views[] = {{form.Menu_Disp_SimpleLog, TLogView::Simple},
                                                   {form.Menu_Disp_NormLog, TLogView::Normal},
                                                   {form.Menu_Disp_DetailLog, TLogView::Detail},
                                                   {form.Menu_Disp_ASC, TLogView::Ascii}};
    for (const char* name : {"hp1631d-id.sys", "hp33120a-idn.sys", "hpgl-plot.sys", "keithley2015-idn.sys"}) {
        Drop(&form, {CopyCapture(QString::fromLatin1(name))});
        ASSERT_GT(form.Capture().Read()->GetCountI(), 0) << name;
        for (const auto& [command, view] : views) {
            SCOPED_TRACE(std::string(name) + " " + NameOf(view));
            command->trigger();
            QPlainTextEdit oldBox;
            oldBox.setPlainText(OldBoxText(view, *form.Capture().Write()));
            EXPECT_EQ(form.Memo1->toPlainText(), oldBox.toPlainText());
            EXPECT_EQ(form.Memo1->View()->LineCount(), oldBox.document()->blockCount());
        }
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainWindowTest, ViewsOfAnEmptyCaptureLeaveTheLogEmpty)
{
    TForm1& form = Form();
    form.Link().AftLoop();
    for (QAction* view : {form.Menu_Disp_SimpleLog, form.Menu_Disp_NormLog, form.Menu_Disp_DetailLog, form.Menu_Disp_ASC}) {
        form.Memo1->setPlainText(QStringLiteral("old"));
        view->trigger();
        EXPECT_TRUE(form.Memo1->toPlainText().isEmpty()) << view->objectName().toStdString();
    }
}

TEST_F(TMainWindowTest, DropLoadsOnlyTheFirstFile)
{
    TForm1& form = Form();
    const QString first = CopyCapture(QStringLiteral("hp1631d-id.sys"));
    const QString second = CopyCapture(QStringLiteral("hp33120a-idn.sys"));
    const QString third = CopyCapture(QStringLiteral("keithley2015-idn.sys"));
    // A drop on the log box counts as a drop on the window.
    Drop(form.Memo1->viewport(), {first, second, third});
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
    EXPECT_EQ(form.fSaveFPath_SYS, fDir.path() + QLatin1Char('/'));
    EXPECT_EQ(LogLines().size(), 5);
    EXPECT_COLUMN(form, TColumn::AfterRun);
    EXPECT_TRUE(form.Memo1->isEnabled());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainWindowTest, DropOfAMissingFileChangesNothing)
{
    TForm1& form = Form();
    Drop(&form, {Path(QStringLiteral("gone.sys"))});
    EXPECT_EQ(form.Memo1->toPlainText(), kStartLine + QLatin1Char('\n'));
    EXPECT_TRUE(form.fSaveFPath_SYS.isEmpty());
    EXPECT_COLUMN(form, TColumn::Creation);
}

TEST_F(TMainWindowTest, DropOfAVeryLongPathUsesThePathWhole)
{
    TForm1& form = Form();
    QString folder = fDir.path();
    while (folder.size() < 300)
        folder += QStringLiteral("/a-rather-long-folder-name");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/capture.sys");
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("hp1631d-id.sys")), path));
    Drop(&form, {path});
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
    EXPECT_EQ(form.fSaveFPath_SYS, folder + QLatin1Char('/'));
}

TEST_F(TMainWindowTest, RunOnTheSimulatedAdapterCapturesTheScenarioAndEndsWithStop)
{
    TSimAdapter& adapter = AdapterFromFile(QStringLiteral("hp33120a-idn.sys"));
    TForm1& form = Form();
    form.Memo2->setPlainText(QStringLiteral("*IDN?\n"));
    RunToEnd(form);

    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_COLUMN(form, TColumn::AfterRun);
    EXPECT_TRUE(form.Memo1->isEnabled());
    EXPECT_FALSE(form.Memo1->IsReadOnly());
    EXPECT_TRUE(form.Memo2->isEnabled());
    EXPECT_NE(form.cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(adapter.MonitorOn());
    EXPECT_FALSE(form.QvUsbEp1().IsOpenTx());
    EXPECT_FALSE(form.QvUsbEp1().IsOpenRx());

    // The live log: the start lines, one line per record as it arrived, the stop lines.
    const QStringList log = LogLines();
    ASSERT_GE(log.size(), 5);
    EXPECT_EQ(log.mid(0, 3), QStringList({"[ESC]キーを押すと停止します。", "<< START >>", ""}));
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"", "<< Stop >>"}));
    const QStringList records = log.mid(3, log.size() - 5);
    form.Menu_Disp_SimpleLog->trigger();
    EXPECT_EQ(records, LogLines());

    // The capture holds the scenario's traffic byte for byte.
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 6);
    form.Capture().Write()->SaveSys(Path(QStringLiteral("run.sys")));
    QFile original(TestDataPath(QStringLiteral("hp33120a-idn.sys")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray scenario = original.readAll();
    scenario.replace("\r\n", "\n");
    // A run stamps every record: each line of the saved run is the scenario's line and its time.
    const QList<QByteArray> captured = ReadBytes(QStringLiteral("run.sys")).trimmed().split('\n');
    const QList<QByteArray> expected = scenario.trimmed().split('\n');
    ASSERT_EQ(captured.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QByteArray line = captured[i].trimmed();
        EXPECT_TRUE(line.startsWith(expected[i] + " $")) << line.constData();
        EXPECT_EQ(line.size(), expected[i].size() + 18) << line.constData();
    }
}

TEST_F(TMainWindowTest, LiveLogFollowsTheRunUntilTheUserScrollsAway)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("$0C   $%1   $02").arg(0x30 + i % 10, 2, 16);
    QString error;
    const std::optional<TSimScenario> scenario = TSimScenario::Parse(lines, &error);
    ASSERT_TRUE(scenario) << error.toStdString();
    TForm1& form = Form();
    TLogArea& view = *form.Memo1->View();
    auto run = [&](std::function<void()> atLine1000, std::function<void()> atLine2000) {
        // Paced, so the window sees the run at its thousandth and two-thousandth line.
        Adapter(*scenario).SetLatencyMs(1);
        form.Menu_File_Run->trigger();
        WaitForRunStart(form);
        ASSERT_TRUE(WaitForLogLines(form, 1000));
        atLine1000();
        ASSERT_TRUE(WaitForLogLines(form, 2000));
        atLine2000();
        WaitForRunEnd(form);
    };
    // Left alone, the end stays in sight during the run and after it.
    run([&] { EXPECT_TRUE(view.AtEnd()); }, [&] { EXPECT_TRUE(view.AtEnd()); });
    EXPECT_TRUE(view.AtEnd());
    // The opening lines, a line per record, the closing lines, and the empty line after them.
    EXPECT_EQ(view.LineCount(), 3 + 3000 + 2 + 1);
    EXPECT_EQ(view.LineText(3 + 2999), QStringLiteral("9"));
    // Scrolled away, it stays where the user put it.
    run([&] { view.ScrollToLine(10); }, [&] { EXPECT_EQ(view.TopLine(), 10); });
    EXPECT_EQ(view.TopLine(), 10);
    EXPECT_EQ(LogLines().constLast(), QStringLiteral("<< Stop >>"));
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TMainWindowTest, ACaptureNamedOnTheCommandLineOpensAsADropDoes)
{
    TForm1& form = Form();
    const QString path = CopyCapture(QStringLiteral("hp1631d-id.sys"));
    form.OpenCommandLineFile(path);
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
    EXPECT_EQ(LogLines().size(), 5);
    EXPECT_COLUMN(form, TColumn::AfterRun);
    EXPECT_EQ(form.fSaveFPath_SYS, fDir.path() + QLatin1Char('/'));
    // As a file URL from a launcher.
    form.OpenCommandLineFile(QUrl::fromLocalFile(CopyCapture(QStringLiteral("hp33120a-idn.sys"))).toString());
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 6);
    EXPECT_TRUE(fUi.fBoxes.empty());
    // A file that is not there is reported and changes nothing.
    form.OpenCommandLineFile(Path(QStringLiteral("gone.sys")));
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Error);
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QStringLiteral("gone.sys")));
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 6);
}

TEST_F(TMainWindowTest, StopDuringARunSwitchesTheMonitorOffAndTheRunEndsAsTheAdapterEndsIt)
{
    TSimAdapter& adapter = EndlessAdapter();
    TForm1& form = Form();
    form.Menu_File_Run->trigger();
    WaitForRunStart(form);
    ASSERT_TRUE(WaitForLogLines(form, 10));
    // Inside the run: only Stop is in reach, the macro box is off, the log only read and the
    // hourglass shows.
    EXPECT_TRUE(form.RunInProgress());
    EXPECT_COLUMN(form, TColumn::Running);
    EXPECT_TRUE(form.Memo1->isEnabled());
    EXPECT_TRUE(form.Memo1->IsReadOnly());
    EXPECT_FALSE(form.Memo2->isEnabled());
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(form.Memo1->viewport()->cursor().shape(), Qt::WaitCursor);
    // A drop while running is refused from the start: no copy is offered, nothing is loaded.
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(CopyCapture(QStringLiteral("hp1631d-id.sys")))});
        for (QObject* target : {static_cast<QObject*>(&form), static_cast<QObject*>(form.Memo1->viewport())}) {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            EXPECT_FALSE(enter.isAccepted());
        }
        Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
        EXPECT_TRUE(form.fSaveFPath_SYS.isEmpty());
    }

    // After the Stop command the adapter's monitor is off, its next receive reply carries the end
    // status, and the run ends by it (on a looping scenario too): no Escape needed.
    const qint64 before = form.Capture().Read()->GetCountI();
    form.Menu_File_Stop->trigger();
    WaitForRunEnd(form);
    EXPECT_GE(form.Capture().Read()->GetCountI(), before);

    // The $11 went out between two receive exchanges, then the closing sequence with its own.
    const std::vector<TSimExchange>& exchanges = adapter.Exchanges();
    std::vector<size_t> monitorOffs;
    for (size_t i = 0; i < exchanges.size(); ++i) {
        if (exchanges[i].fRequest == QByteArray(1, '\x11'))
            monitorOffs.push_back(i);
    }
    ASSERT_EQ(monitorOffs.size(), 2u);
    EXPECT_EQ(monitorOffs[1], exchanges.size() - 1);
    ASSERT_GT(monitorOffs[0], 0u);
    EXPECT_EQ(quint8(exchanges[monitorOffs[0] - 1].fRequest.at(0)), 0x12);
    EXPECT_EQ(quint8(exchanges[monitorOffs[0] + 1].fRequest.at(0)), 0x12);
    EXPECT_EQ(quint8(exchanges[monitorOffs[0] + 1].fReply.at(1)), TSimAdapter::kEndStatus);
    EXPECT_EQ(LogLines().constLast(), QStringLiteral("<< Stop >>"));
    EXPECT_COLUMN(form, TColumn::AfterRun);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
}

// An adapter that leaves a receive request unanswered holds the read for its whole time-out (here
// 2 s). The window must go on painting meanwhile: the log box is asked to repaint while the read
// waits, and the read is let go only once a paint has arrived.
TEST_F(TMainWindowTest, WindowPaintsWhileAReadWaitsForItsTimeOut)
{
    TScriptedDriver driver;
    QByteArray rom(64, '\0');
    rom[7] = 1; // receive time-out: 1 s, and the second the link adds
    QByteArray data(64, '\0');
    data[2] = 1;
    data[3] = 0x41;
    data[33] = 0x02;
    data[63] = 3;
    QByteArray ended(64, '\0');
    ended[1] = 3;
    driver.Expect(QByteArray("\x38\x00", 2), rom);
    driver.Expect(QByteArray(1, '\x10'), QByteArray(64, '\0'));
    driver.ExpectHeldReply(QByteArray(1, '\x12'), data);
    driver.Expect(QByteArray(1, '\x12'), ended);
    driver.Expect(QByteArray("\x14\x01", 2), QByteArray(64, '\0'));
    driver.Expect(QByteArray(1, '\x11'), QByteArray(64, '\0'));
    TForm1& form = Form();
    QWidget* viewport = form.Memo1->viewport();

    int paintsWhileHeld = 0;
    TEventWatch paints(viewport, QEvent::Paint, [&] {
        if (driver.Holding())
            ++paintsWhileHeld;
    });
    QTimer poke;
    poke.setInterval(10);
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (!driver.Holding())
            return;
        if (paintsWhileHeld > 0)
            driver.Release();
        else
            viewport->update();
    });
    poke.start();
    form.Menu_File_Run->trigger();
    EXPECT_TRUE(QTest::qWaitFor([this] { return LogLines().constLast() == QStringLiteral("<< Stop >>"); }, 10000));
    poke.stop();

    EXPECT_GT(paintsWhileHeld, 0);
    // Released in time, the held reply became a record; the run then ended as the adapter asked.
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 1);
    EXPECT_TRUE(driver.ScriptDone());
    EXPECT_TRUE(driver.fProblems.isEmpty()) << driver.fProblems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TMainWindowTest, RunThatFailsAtMonitorOnEndsInTheAfterRunState)
{
    TSimAdapter& adapter = Adapter(TSimScenario::Demo());
    // Exchange 1 is the EEPROM read, exchange 2 switches the monitor on.
    adapter.InjectFault(2, TSimFault::WriteFail);
    TForm1& form = Form();
    // The run waits while its message is up: the endpoints are still open, the window still running.
    bool openAtBox = false;
    bool runningAtBox = false;
    fUi.fOnBox = [&] {
        openAtBox = form.QvUsbEp1().IsOpenTx() && form.QvUsbEp1().IsOpenRx();
        runningAtBox = form.Menu_File_Stop->isEnabled();
    };
    RunToEnd(form);
    fUi.fOnBox = nullptr;
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QStringLiteral("$10")));
    EXPECT_TRUE(openAtBox);
    EXPECT_TRUE(runningAtBox);
    EXPECT_FALSE(form.QvUsbEp1().IsOpenTx() || form.QvUsbEp1().IsOpenRx());
    EXPECT_COLUMN(form, TColumn::AfterRun);
    EXPECT_EQ(LogLines(), QStringList({"[ESC]キーを押すと停止します。", "<< START >>", "", "", "<< Stop >>"}));
}

TEST_F(TMainWindowTest, RunWithoutAdapterKeepsTheWindowAsItWas)
{
    TForm1& form = Form();
    RunToEnd(form);
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(form.Memo1->toPlainText(), kStartLine + QLatin1Char('\n'));
    EXPECT_COLUMN(form, TColumn::Creation);
}

TEST_F(TMainWindowTest, AnAdapterThatCannotBeOpenedIsExplainedInTheMessage)
{
    const QString openFailed = QStringLiteral("PC→USB 通信エラー\r(USB TX EP オープン)\r\r");
    TSimAdapter& adapter = Adapter(TSimScenario::Demo());
    adapter.Unplug();
    TForm1& form = Form();
    RunToEnd(form);
    EXPECT_EQ(fUi.Texts(), QStringList{openFailed + adapter.LastError()});
    EXPECT_COLUMN(form, TColumn::Creation);

    // The real adapter's reason, whatever this machine has (nothing attached, no permission,
    // busy), in the window's language, with what to do and no path into a source tree.
    TLibusbBackend usb;
    SetMpusbBackend(&usb);
    fUi.fBoxes.clear();
    fUi.fEscapeHeld = true; // a run on an attached adapter ends at once
    RunToEnd(form);
    SetMpusbBackend(nullptr);
    if (fUi.fBoxes.empty())
        GTEST_SKIP() << "an adapter is attached";
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    const QString text = fUi.fBoxes[0].fText;
    EXPECT_TRUE(text.startsWith(openFailed)) << text.toStdString();
    EXPECT_FALSE(text.contains(usb.LastError())) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("docs/"))) << text.toStdString();
    if (usb.LastProblem() == TUsbProblem::NotAttached) {
        EXPECT_EQ(text, openFailed + QStringLiteral("アダプタ (vid_04d8&pid_000c) が接続されていません。"
                                                    "USB ケーブルとアダプタの電源を確かめてください。"));
    }
}

TEST_F(TMainWindowTest, ClosingDuringARunEndsTheRunAndThenCloses)
{
    TSimAdapter& adapter = EndlessAdapter();
    TForm1& form = Form();
    form.Memo2->setPlainText(QStringLiteral("macro\n"));
    form.Menu_File_Run->trigger();
    WaitForRunStart(form);
    ASSERT_TRUE(WaitForLogLines(form, 10));
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    WaitForRunEnd(form);
    EXPECT_FALSE(adapter.MonitorOn());
    EXPECT_FALSE(form.QvUsbEp1().IsOpenTx());
    EXPECT_EQ(LogLines().constLast(), QStringLiteral("<< Stop >>"));
    // The closing sequence ran: flush, then monitor off.
    const std::vector<TSimExchange>& exchanges = adapter.Exchanges();
    ASSERT_GE(exchanges.size(), 2u);
    EXPECT_EQ(quint8(exchanges[exchanges.size() - 2].fRequest.at(0)), 0x14);
    EXPECT_EQ(quint8(exchanges.back().fRequest.at(0)), 0x11);
    // The window closes once the run has returned, writing its settings.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }));
    EXPECT_TRUE(ReadBytes(QStringLiteral("Pelorix8.ini")).contains("TxMacro, \"macro\""));
    EXPECT_TRUE(fUi.fBoxes.empty());
}

// The window may go while its run waits for a box it asked for (the window has not handled its
// events since): the run is let go without the box, ends, and the teardown waits for it.
TEST_F(TMainWindowTest, TheWindowGoesWhileItsRunWaitsOnABox)
{
    TSimAdapter& adapter = EndlessAdapter();
    // A failed read at the 30th exchange: the run shows its message box there and waits for it.
    adapter.InjectFault(30, TSimFault::ReadFail);
    // The adapter's clock is read on the run's thread at every exchange: once it stands still, the
    // run waits.
    std::atomic<int> looks{0};
    adapter.SetClock([this, &looks] {
        ++looks;
        return fAdapterClock += 1000;
    });
    TForm1& form = Form();
    form.Menu_File_Run->trigger();
    WaitForRunStart(form);
    // No event is handled from here on, so the box the run asks for is never shown.
    for (int last = -1, waited = 0; looks != last && waited < 20000; waited += 200) {
        last = looks;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(form.RunInProgress());
    fForm.reset();
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(adapter.Exchanges().size(), 30u);
}

// The run used to leave the window running when something inside its loop threw: the endpoints
// stayed open and the window refused every later close.
TEST_F(TMainWindowTest, ARunEndedByAnExceptionLeavesTheWindowFreeToClose)
{
    TSimAdapter& adapter = EndlessAdapter();
    // The adapter's clock is read on the run's thread, inside its exchanges. Once armed, it holds
    // the run inside an exchange until released and then throws, so the close below is asked for
    // while the run is surely still going and the run surely ends by the exception, not by the close.
    std::atomic<bool> armed{false};
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    adapter.SetClock([this, &armed, &held, &released] {
        if (armed.exchange(false)) {
            held = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            throw std::runtime_error("out of memory");
        }
        return fAdapterClock += 1000;
    });
    TForm1& form = Form();
    form.Menu_File_Run->trigger();
    WaitForRunStart(form);
    ASSERT_TRUE(WaitForLogLines(form, 10));
    armed = true;
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.load(); }));
    EXPECT_FALSE(form.close());
    released = true;
    WaitForRunEnd(form);
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::SystemError);
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QStringLiteral("out of memory"))) << fUi.fBoxes[0].fText.toStdString();
    EXPECT_FALSE(form.QvUsbEp1().IsOpenTx() || form.QvUsbEp1().IsOpenRx());
    // The capture keeps what the run took before it ended.
    EXPECT_GT(form.Capture().Read()->GetCountI(), 0);
    EXPECT_EQ(LogLines().constLast(), QStringLiteral("<< Stop >>"));
    // The close asked for during the run goes ahead.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }));
    EXPECT_TRUE(QFileInfo::exists(IniPath()));
}

TEST_F(TMainWindowTest, ToolDialogsOpenAtTheirOffsetAndHandTheirSettingsBack)
{
    TForm1& form = Form();
    form.fServ_Lef = 20;
    form.fServ_Top = 30;
    bool serviceShown = false;
    WhenShown<TForm2>(&form, [&](TForm2& dialog) {
        serviceShown = true;
        EXPECT_EQ(dialog.pos(), form.pos() + QPoint(20, 30));
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("hp2xx"));
        dialog.Edit1->setText(QStringLiteral("/opt/conv"));
        dialog.move(form.pos() + QPoint(50, 60));
        dialog.Button1Click();
    });
    form.Menu_Tool_Service->trigger();
    EXPECT_TRUE(serviceShown);
    EXPECT_EQ(form.fhp2xx_exe, QStringLiteral("/opt/conv"));
    EXPECT_EQ(form.fServ_Lef, 50);
    EXPECT_EQ(form.fServ_Top, 60);

    // Without an adapter the Option dialog reports the failed read and still opens.
    bool optionShown = false;
    WhenShown<TForm3>(&form, [&](TForm3& dialog) {
        optionShown = true;
        dialog.move(form.pos() + QPoint(70, 80));
        dialog.reject();
    });
    form.Menu_Tool_Option->trigger();
    EXPECT_TRUE(optionShown);
    EXPECT_EQ(form.fTool_Lef, 70);
    EXPECT_EQ(form.fTool_Top, 80);
    EXPECT_TRUE(form.close());
    const QByteArray ini = ReadBytes(QStringLiteral("Pelorix8.ini"));
    EXPECT_TRUE(ini.contains("fhp2xx_exe \"/opt/conv\"\r\nfhp2xx_opt"));
    EXPECT_TRUE(ini.contains("fServ_Top 60\r\nfServ_Lef 50\r\nfTool_Top 80\r\nfTool_Lef 70\r\n"));
}
