// The main window's file commands: the saves and opens, their dialogs, the macro file and the
// edited-data file.
#include "MainFixture.h"
#include "support/gui/TWhenShown.h"

#include "app/Main_v001_Texts.h"
#include "capture/TQvGpibMon_v001.h"
#include "support/TCaptureRecords.h"

#include <QFileDialog>
#include <QLineEdit>
#include <functional>

using namespace MainTexts;

namespace {
const QByteArray kMacroHeaderBytes = AnsiText::Encode(QStringLiteral("*** 送信 マクロ ***")) + "\r\n";
} // namespace

class TMainFilesTest : public TMainWindowTest {
protected:
    // A window holding the capture of hp1631d-id.sys, in the after-run state.
    TForm1& LoadedForm()
    {
        TForm1& form = Form();
        Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"), QStringLiteral("loaded.sys"))});
        EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
        return form;
    }
    void Answer(const QString& path, int filterIndex = 0) { fDialogs.fAnswers.push_back({path, filterIndex}); }
    const TFileDialogState& LastShown() const { return fDialogs.fShown.back().fState; }
};

TEST_F(TMainFilesTest, EachCommandSetsUpItsDialog)
{
    TForm1& form = LoadedForm();
    form.fSaveFPath_EDT = QStringLiteral("/e/");
    form.fSaveFPath_ASC = QStringLiteral("/a/");
    form.fSaveFPath_BIN = QStringLiteral("/b/");
    form.fSaveFPath_SYS = QStringLiteral("/s/");
    form.fSaveFPath_MAC = QStringLiteral("/m/");
    struct TCase {
        QAction* fCommand;
        TFileDialogKind fKind;
        QString fTitle;
        QString fExt;
        QString fFilter;
        QString fFolder;
    };
    const TCase cases[] = {
        {form.Menu_SaveAs_EditData, TFileDialogKind::Save, "保存  編集 データ", "txt",
         "受信 データ (*.txt)|*.txt|すべてのファイル (*.*)|*.*", "/e/"},
        {form.Menu_SaveAs_ASC, TFileDialogKind::Save, "保存  受信 オリジナル ASC データ", "asc",
         "受信 データ (*.asc)|*.asc|すべてのファイル (*.*)|*.*", "/a/"},
        {form.Menu_SaveAs_BIN, TFileDialogKind::Save, "保存  受信 オリジナル BIN データ", "bin",
         "受信 データ (*.bin)|*.bin|すべてのファイル (*.*)|*.*", "/b/"},
        {form.Menu_SaveAs_SYS, TFileDialogKind::Save, "保存  システム データ", "sys",
         "システム ファイル (*.sys)|*.sys|すべてのファイル (*.*)|*.*", "/s/"},
        {form.Menu_SaveAs_SR, TFileDialogKind::Save, "保存  sigrok セッション", "sr",
         "sigrok セッション (*.sr)|*.sr|すべてのファイル (*.*)|*.*", "/s/"},
        {form.Menu_SaveAs_TxMac, TFileDialogKind::Save, "保存  送信 マクロ", "mac",
         "システム ファイル (*.mac)|*.mac|すべてのファイル (*.*)|*.*", "/m/"},
        {form.Menu_Open_System, TFileDialogKind::Open, "開く  システム データ", "sys",
         "システム データ (*.sys *.sr)|*.sys;*.sr|システム ファイル (*.sys)|*.sys|sigrok セッション (*.sr)|*.sr|すべてのファイル (*.*)|*.*", "/s/"},
        {form.Menu_Open_Macro, TFileDialogKind::Open, "保存  送信 マクロ", "mac",
         "システム ファイル (*.mac)|*.mac|すべてのファイル (*.*)|*.*", "/m/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fCommand->objectName().toStdString());
        // Cancelled: nothing is written and the remembered folders stay.
        Answer(QString());
        c.fCommand->trigger();
        ASSERT_FALSE(fDialogs.fShown.empty());
        EXPECT_EQ(fDialogs.fShown.back().fKind, c.fKind);
        EXPECT_EQ(LastShown().fTitle, c.fTitle);
        EXPECT_EQ(LastShown().fDefaultExt, c.fExt);
        EXPECT_EQ(LastShown().fFilter, c.fFilter);
        EXPECT_EQ(LastShown().fInitialDir, c.fFolder);
        EXPECT_TRUE(LastShown().fFileName.isEmpty());
    }
    EXPECT_EQ(form.fSaveFPath_SYS, QStringLiteral("/s/"));
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainFilesTest, SavesRememberFolderAndNameAndTheLastBlockInheritsTheDialog)
{
    TForm1& form = LoadedForm();
    ASSERT_TRUE(QDir(fDir.path()).mkdir(QStringLiteral("data")));
    const QString folder = Path(QStringLiteral("data")) + QLatin1Char('/');

    // The user picks the second filter pair in the system data save.
    Answer(folder + QStringLiteral("x.sys"), 2);
    form.Menu_SaveAs_SYS->trigger();
    EXPECT_EQ(form.fSaveFPath_SYS, folder);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("x.sys")));

    // The last block keeps the system data save's filter, its selection and the whole path.
    Answer(folder + QStringLiteral("last.blk"));
    form.Menu_SaveAs_BLK->trigger();
    EXPECT_EQ(LastShown().fTitle, QStringLiteral("受信 最終ブロック データ"));
    EXPECT_EQ(LastShown().fDefaultExt, QStringLiteral("blk"));
    EXPECT_EQ(LastShown().fFilter, kFilter_SYS);
    EXPECT_EQ(LastShown().fFilterIndex, 2);
    // The folder the system data save was opened in; the proposed path takes it elsewhere.
    EXPECT_EQ(LastShown().fInitialDir, fDir.path() + QLatin1Char('/'));
    EXPECT_EQ(LastShown().fFileName, folder + QStringLiteral("x.sys"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("last.blk")));

    Answer(QString());
    form.Menu_SaveAs_SYS->trigger();
    EXPECT_EQ(LastShown().fInitialDir, folder);
    EXPECT_EQ(LastShown().fFileName, QStringLiteral("x.sys"));

    // Each save command keeps its own name; the macro save proposes none and the filter selection
    // carries over from command to command.
    Answer(folder + QStringLiteral("rx.asc"));
    form.Menu_SaveAs_ASC->trigger();
    EXPECT_EQ(LastShown().fFilterIndex, 2);
    EXPECT_TRUE(LastShown().fFileName.isEmpty());
    Answer(QString());
    form.Menu_SaveAs_ASC->trigger();
    EXPECT_EQ(LastShown().fFileName, QStringLiteral("rx.asc"));
    EXPECT_EQ(form.fSaveFPath_ASC, folder);

    // The remembered folder reaches the settings file; the names do not.
    EXPECT_TRUE(form.close());
    const QByteArray ini = ReadBytes(QStringLiteral("Pelorix8.ini"));
    EXPECT_TRUE(ini.contains("fSaveFPath_SYS \"" + folder.toUtf8() + "\"\r\n"));
    EXPECT_FALSE(ini.contains("x.sys"));
}

TEST_F(TMainFilesTest, ExportsWriteTheCaptureThroughTheStore)
{
    TForm1& form = LoadedForm();
    Answer(Path(QStringLiteral("rx.asc")));
    form.Menu_SaveAs_ASC->trigger();
    Answer(Path(QStringLiteral("rx.bin")));
    form.Menu_SaveAs_BIN->trigger();
    Answer(Path(QStringLiteral("again.sys")));
    form.Menu_SaveAs_SYS->trigger();
    EXPECT_EQ(ReadBytes(QStringLiteral("rx.asc")), QByteArray("ID\n\r\nHP1631D\r\n"));
    EXPECT_EQ(ReadBytes(QStringLiteral("rx.bin")), QByteArray("ID\nHP1631D"));
    QByteArray saved = ReadBytes(QStringLiteral("again.sys"));
    QByteArray original = ReadBytes(QStringLiteral("loaded.sys"));
    saved.replace("\r\n", "\n");
    original.replace("\r\n", "\n");
    EXPECT_EQ(saved.trimmed(), original.trimmed());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainFilesTest, EditedDataIsTheLogTextAndOneMoreLineEnd)
{
    TForm1& form = LoadedForm();
    // The simple log the load showed: lines the program added each end with a line end, so the
    // file ends with two.
    Answer(Path(QStringLiteral("edit.txt")));
    form.Menu_SaveAs_EditData->trigger();
    QByteArray shown;
    for (qint64 i = 0; i < 5; ++i)
        shown += AnsiText::Encode(form.Capture().Read()->PrnLogQuick(i)) + "\r\n";
    EXPECT_EQ(ReadBytes(QStringLiteral("edit.txt")), shown + "\r\n");

    // Whatever the user made of the box.
    const std::pair<QString, QByteArray> cases[] = {
        {QString(), "\r\n"},
        {QStringLiteral("typed 日本"), AnsiText::Encode(QStringLiteral("typed 日本")) + "\r\n"},
        {QStringLiteral("a\n\nb\n"), "a\r\n\r\nb\r\n\r\n"},
    };
    for (const auto& [text, file] : cases) {
        form.Memo1->setPlainText(text);
        Answer(Path(QStringLiteral("edit.txt")));
        form.Menu_SaveAs_EditData->trigger();
        EXPECT_EQ(ReadBytes(QStringLiteral("edit.txt")), file) << text.toStdString();
    }
    EXPECT_EQ(form.fSaveFPath_EDT, fDir.path() + QLatin1Char('/'));
}

TEST_F(TMainFilesTest, EditedDataOfEachViewAndOfWhatTheUserTypedIntoIt)
{
    TForm1& form = LoadedForm();
    // The detailed log, saved line by line from the store: one 59-character line per byte.
    form.Menu_Disp_DetailLog->trigger();
    Answer(Path(QStringLiteral("detail.txt")));
    form.Menu_SaveAs_EditData->trigger();
    QByteArray detail;
    for (qint64 i = 0; i < form.Capture().Read()->GetCountI(); ++i)
        detail += AnsiText::Encode(form.Capture().Read()->PrnLogDetail(i));
    detail.replace("\r", "\r\n");
    EXPECT_EQ(ReadBytes(QStringLiteral("detail.txt")), detail + "\r\n");

    // Typing into the view edits it where the cursor is, and the edit is what is saved.
    form.Memo1->View()->setFocus();
    QTest::keyClick(form.Memo1->View(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form.Memo1->View(), QStringLiteral("note"));
    ASSERT_TRUE(form.Memo1->IsEditing());
    Answer(Path(QStringLiteral("edited.txt")));
    form.Menu_SaveAs_EditData->trigger();
    EXPECT_EQ(ReadBytes(QStringLiteral("edited.txt")), detail + "note\r\n");
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainFilesTest, MacroFileRoundTrip)
{
    TForm1& form = Form();
    form.Memo2->setPlainText(QStringLiteral("*IDN?\n\nREAD? 送信"));
    Answer(Path(QStringLiteral("m.mac")));
    form.Menu_SaveAs_TxMac->trigger();
    EXPECT_EQ(ReadBytes(QStringLiteral("m.mac")),
              kMacroHeaderBytes + "*IDN?\r\n\r\n" + AnsiText::Encode(QStringLiteral("READ? 送信")) + "\r\n");
    EXPECT_EQ(form.fSaveFPath_MAC, fDir.path() + QLatin1Char('/'));

    form.Memo2->setPlainText(QStringLiteral("other"));
    Answer(Path(QStringLiteral("m.mac")));
    form.Menu_Open_Macro->trigger();
    EXPECT_EQ(form.MacroLines(), QStringList({"*IDN?", "", "READ? 送信"}));

    // An empty macro box: the header alone, and opening that empties the box.
    form.Memo2->clear();
    Answer(Path(QStringLiteral("empty.mac")));
    form.Menu_SaveAs_TxMac->trigger();
    EXPECT_EQ(ReadBytes(QStringLiteral("empty.mac")), kMacroHeaderBytes);
    form.Memo2->setPlainText(QStringLiteral("x"));
    Answer(Path(QStringLiteral("empty.mac")));
    form.Menu_Open_Macro->trigger();
    EXPECT_TRUE(form.MacroLines().isEmpty());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainFilesTest, MacroOpenChecksTheFirstCharacterOnly)
{
    TForm1& form = Form();
    struct TCase {
        const char* fName;
        QByteArray fBytes;
        bool fAccepted;
        QStringList fLines;
    };
    const TCase cases[] = {
        {"empty file", "", false, {}},
        {"empty first line", "\r\nA\r\n", false, {}},
        {"no star", "# macro\r\nA\r\n", false, {}},
        {"star and more", "*anything at all\r\nA\r\n\r\nB", true, {"A", "", "B"}},
        {"LF line ends", "*\nA\nB\n", true, {"A", "B"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        fUi.fBoxes.clear();
        form.Memo2->setPlainText(QStringLiteral("kept"));
        WriteBytes(QStringLiteral("t.mac"), c.fBytes);
        Answer(Path(QStringLiteral("t.mac")));
        form.Menu_Open_Macro->trigger();
        if (c.fAccepted) {
            EXPECT_TRUE(fUi.fBoxes.empty());
            EXPECT_EQ(form.MacroLines(), c.fLines);
        } else {
            ASSERT_EQ(fUi.fBoxes.size(), 1u);
            EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Error);
            EXPECT_EQ(fUi.fBoxes[0].fText, QStringLiteral("送信マクロ と異なるので読み込みを中止しました"));
            EXPECT_EQ(form.MacroLines(), QStringList{"kept"});
        }
    }
}

TEST_F(TMainFilesTest, FileSystemFailuresShowTheSystemErrorAndKeepTheFolder)
{
    TForm1& form = LoadedForm();
    const QString missing = Path(QStringLiteral("no/such/folder/"));
    const std::vector<QAction*> commands = {form.Menu_SaveAs_EditData, form.Menu_SaveAs_TxMac,
                                            form.Menu_Open_Macro, form.Menu_SaveAs_SYS};
    for (QAction* command : commands) {
        SCOPED_TRACE(command->objectName().toStdString());
        fUi.fBoxes.clear();
        Answer(missing + QStringLiteral("f.x"));
        command->trigger();
        ASSERT_EQ(fUi.fBoxes.size(), 1u);
        EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::SystemError);
        EXPECT_FALSE(fUi.fBoxes[0].fText.isEmpty());
    }
    // The edited-data save and the macro commands stored the folder before the file work failed.
    EXPECT_EQ(form.fSaveFPath_EDT, missing);
    EXPECT_EQ(form.fSaveFPath_MAC, missing);
    EXPECT_FALSE(form.fSaveFPath_SYS.startsWith(missing));
}

TEST_F(TMainFilesTest, OpenSystemShowsTheSimpleLogAndEnablesTheCommandsWhateverTheLoadSays)
{
    TForm1& form = Form();
    Answer(Path(QStringLiteral("gone.sys")));
    form.Menu_Open_System->trigger();
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 0);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_COLUMN(form, TColumn::AfterRun);
    EXPECT_EQ(form.fSaveFPath_SYS, fDir.path() + QLatin1Char('/'));

    Answer(CopyCapture(QStringLiteral("keithley2015-idn.sys")));
    form.Menu_Open_System->trigger();
    const qint64 records = form.Capture().Read()->GetCountI();
    EXPECT_GT(records, 0);
    EXPECT_EQ(LogLines().size(), records);
    // A typed name of a missing file keeps the capture and shows it again.
    Answer(Path(QStringLiteral("gone.sys")));
    form.Memo1->clear();
    form.Menu_Open_System->trigger();
    EXPECT_EQ(form.Capture().Read()->GetCountI(), records);
    EXPECT_EQ(LogLines().size(), records);
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TMainFilesTest, AFileOfOtherDataIsRefusedWithItsBoxFromTheMenuAndByADrop)
{
    TForm1& form = LoadedForm();
    WriteBytes(QStringLiteral("notes.sys"), "hello\r\n$01\r\n");
    const std::function<void()> opens[] = {
        [&] {
            Answer(Path(QStringLiteral("notes.sys")));
            form.Menu_Open_System->trigger();
        },
        [&] { Drop(&form, {Path(QStringLiteral("notes.sys"))}); },
    };
    for (const auto& open : opens) {
        Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"), QStringLiteral("loaded.sys"))});
        ASSERT_EQ(form.Capture().Read()->GetCountI(), 5);
        form.Menu_Disp_DetailLog->trigger();
        const QString shown = form.Memo1->toPlainText();
        fUi.fBoxes.clear();
        open();
        ASSERT_EQ(fUi.fBoxes.size(), 1u);
        EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Error);
        EXPECT_EQ(fUi.fBoxes[0].fText, QStringLiteral("システム データ と異なるので読み込みを中止しました"));
        // The capture and what the window showed of it stay as they were.
        EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
        EXPECT_EQ(form.Memo1->toPlainText(), shown);
        EXPECT_COLUMN(form, TColumn::AfterRun);
    }
}

TEST_F(TMainFilesTest, TheWindowsOwnDialogsProposeExactlyTheCommandsName)
{
    // The desktop's shared dialogs, as the user gets them.
    TForm1 form(IniPath());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"), QStringLiteral("loaded.sys"))});
    ASSERT_EQ(form.Capture().Read()->GetCountI(), 5);
    WriteBytes(QStringLiteral("m.mac"), kMacroHeaderBytes + "*IDN?\r\n");

    // Shows the command's dialog; `act` sees the name it proposes and answers it.
    auto run = [&](QAction* command, const std::function<void(QFileDialog&, const QString&)>& act) {
        bool seen = false;
        WhenShown<QFileDialog>(&form, [&](QFileDialog& dialog) {
            seen = true;
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            act(dialog, name->text());
        });
        command->trigger();
        EXPECT_TRUE(seen) << command->objectName().toStdString();
    };
    auto cancel = [](QFileDialog& dialog) { dialog.reject(); };

    run(form.Menu_Open_Macro, [&](QFileDialog& dialog, const QString& proposed) {
        EXPECT_EQ(proposed, QString());
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(Path(QStringLiteral("m.mac")));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_EQ(form.MacroLines(), QStringList{"*IDN?"});

    // The macro just opened is not proposed as system data: Enter alone opens nothing. The first
    // filter shows both kinds of capture the command opens.
    run(form.Menu_Open_System, [&](QFileDialog& dialog, const QString& proposed) {
        EXPECT_EQ(proposed, QString());
        EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("システム データ (*.sys *.sr)"));
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        cancel(dialog);
    });
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);

    // A save proposes its own last name (none yet); the last-block save the whole path chosen
    // before; the macro save and every other save without a name of its own propose none.
    run(form.Menu_SaveAs_SYS, [&](QFileDialog& dialog, const QString& proposed) {
        EXPECT_EQ(proposed, QString());
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("x"));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("x.sys"))));
    const std::pair<QAction*, QString> proposals[] = {
        {form.Menu_SaveAs_BLK, QStringLiteral("x.sys")},    {form.Menu_SaveAs_SYS, QStringLiteral("x.sys")},
        {form.Menu_SaveAs_TxMac, QString()},                {form.Menu_SaveAs_ASC, QString()},
        {form.Menu_SaveAs_SYS, QStringLiteral("x.sys")},    {form.Menu_SaveAs_EditData, QString()},
        {form.Menu_Open_Macro, QString()},                  {form.Menu_Open_System, QString()},
    };
    for (const auto& [command, expected] : proposals) {
        run(command, [&, expected = expected](QFileDialog& dialog, const QString& proposed) {
            EXPECT_EQ(proposed, expected) << dialog.windowTitle().toStdString();
            cancel(dialog);
        });
    }
    EXPECT_EQ(form.Capture().Read()->GetCountI(), 5);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
}

// A damaged line loads as the file's reading rule has always taken it, and the user is warned.
TEST_F(TMainFilesTest, ALoadedFileWithLinesThatAreNotNumbersIsWarnedOf)
{
    TForm1& form = Form();
    WriteBytes(QStringLiteral("damaged.sys"), "$0C   $41   $02\r\nthis line is garbage\r\n$0B   $42   $02\r\n");
    Drop(&form, {Path(QStringLiteral("damaged.sys"))});
    ASSERT_EQ(form.Capture().Read()->GetCountI(), 3);
    EXPECT_EQ(form.Capture().Read()->GetCountJ(1), 1);
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Message);
    EXPECT_EQ(fUi.fBoxes[0].fText, QStringLiteral("数値でないフィールドを含む行が 1 行ありました (最初は 2 行目)。\r"
                                                  "ファイルの読み込み規則のとおりに読み込みました。"));
    EXPECT_TRUE(form.Menu_SaveAs_SYS->isEnabled());

    fUi.fBoxes.clear();
    Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
    EXPECT_TRUE(fUi.fBoxes.empty());
}

// An empty file is no system data to any reader, so saving a capture without records says so.
TEST_F(TMainFilesTest, SavingACaptureWithoutRecordsSaysTheFileIsEmpty)
{
    TForm1& form = Form();
    // A run stopped at once takes nothing.
    fUi.fEscapeHeld = true;
    Adapter(TSimScenario{});
    RunToEnd(form);
    fUi.fEscapeHeld = false;
    ASSERT_EQ(form.Capture().Read()->GetCountI(), 0);
    fUi.fBoxes.clear();

    // File > Save as > System data, from the keyboard.
    Answer(Path(QStringLiteral("empty.sys")));
    form.activateWindow();
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !fUi.fBoxes.empty(); }));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("empty.sys"))));
    EXPECT_EQ(ReadBytes(QStringLiteral("empty.sys")), QByteArray());
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(fUi.fBoxes[0].fText,
              QStringLiteral("キャプチャにレコードがないため、空のファイルを保存しました。空のファイルはシステム データとして読み込めません。"));

    // A capture with records saves without a word.
    fUi.fBoxes.clear();
    Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
    Answer(Path(QStringLiteral("full.sys")));
    form.Menu_SaveAs_SYS->trigger();
    EXPECT_FALSE(ReadBytes(QStringLiteral("full.sys")).isEmpty());
    EXPECT_TRUE(fUi.fBoxes.empty());
}

// File > Save as > sigrok session, from the keyboard: the capture goes out as a logic recording that
// opens again as the same records, and the next save offers the same folder and name.
TEST_F(TMainFilesTest, SaveAsSigrokSessionWritesARecordingThatOpensAsTheSameCapture)
{
    TForm1& form = LoadedForm();
    const std::vector<TRecordSpec> before = RecordsOf(*form.Capture().Read());
    const QString path = Path(QStringLiteral("bus.sr"));
    Answer(path);
    form.activateWindow();
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor([&path] { return QFile::exists(path); }));
    EXPECT_EQ(LastShown().fTitle, QStringLiteral("保存  sigrok セッション"));
    EXPECT_TRUE(fUi.fBoxes.empty());

    Drop(&form, {path});
    EXPECT_EQ(RecordsOf(*form.Capture().Read()), before);
    EXPECT_TRUE(fUi.fBoxes.empty());

    Answer(QString());
    form.Menu_SaveAs_SR->trigger();
    EXPECT_EQ(LastShown().fInitialDir, fDir.path() + QLatin1Char('/'));
    EXPECT_EQ(LastShown().fFileName, QStringLiteral("bus.sr"));
}

// A file that cannot be written is told in the window's error box, naming it.
TEST_F(TMainFilesTest, SaveAsSigrokSessionIntoAMissingFolderSaysWhy)
{
    TForm1& form = LoadedForm();
    const QString path = Path(QStringLiteral("no-folder/bus.sr"));
    Answer(path);
    form.Menu_SaveAs_SR->trigger();
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(path)) << fUi.fBoxes[0].fText.toStdString();
    EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QStringLiteral("No such file or directory")));
}
