// The settings file as the window reads it at creation and writes it at close, when it is odd: a
// stray byte from a macro file, a file that was not read to its end, a file that cannot be read.
#include "MainFixture.h"

#include "app/Main_v001_Texts.h"
#include "link/TMacroFile.h"
#include "settings/TQvIniFile_v002.h"
#include "support/TChildTest.h"

#include <QFileInfo>
#include <unistd.h>

using namespace MainTexts;

namespace {

// The settings as an earlier close wrote them.
const QStringList kSettings{"!===== begin Pelorix8 =====", "fSaveFPath_SYS \"/data/\"", "fServ_Top 120",
                            "TxMacro, \"*IDN?\"", "!===== end Pelorix8 ====="};

class MainSettingsTest : public TMainWindowTest {
protected:
    // A fresh window (not shown) on the settings file.
    std::unique_ptr<TForm1> Start() { return std::make_unique<TForm1>(IniPath(), &fDialogs); }

    // The file reads completely and holds what the window wrote at close.
    void ExpectCompleteSettings(qint32 servTop)
    {
        TQvIniFile ini;
        ASSERT_EQ(ini.Load(IniPath(), kIniHeader), 1);
        qint32 top = -1;
        EXPECT_TRUE(ini.Get(kKey_Serv_Top, top));
        EXPECT_EQ(top, servTop);
    }
};

// A macro file saved as UTF-8 (or edited by hand) held a byte that is no CP932 character. It came
// in as the converter's substitute U+001A, went out as the byte 0x1A at close, and the next start
// read the settings file only up to it: defaults everywhere, written over the file at the close
// after that.
TEST_F(MainSettingsTest, AnUndecodableByteInTheMacroNoLongerCutsTheSettingsFile)
{
    WriteIni(kSettings);
    WriteBytes(QStringLiteral("utf8.mac"),
               AnsiText::Encode(MacroFile::kHeader) + "\r\n*IDN?\r\nCONF:VOLT \xe2\x80\x94\xff\r\nREAD?\r\n");
    QString macroFolder;
    {
        auto form = Start();
        fDialogs.fAnswers.push_back({Path(QStringLiteral("utf8.mac"))});
        form->Menu_Open_Macro->trigger();
        ASSERT_EQ(form->MacroLines().size(), 3);
        EXPECT_FALSE(form->MacroLines()[1].contains(QChar(0x1a)));
        macroFolder = form->fSaveFPath_MAC;
        EXPECT_TRUE(form->close());
    }
    EXPECT_FALSE(ReadBytes(QStringLiteral("Pelorix8.ini")).contains('\x1a'));

    auto again = Start();
    ASSERT_EQ(again->MacroLines().size(), 3);
    EXPECT_TRUE(again->MacroLines()[1].startsWith(QStringLiteral("CONF:VOLT ")));
    EXPECT_EQ(again->MacroLines()[2], QStringLiteral("READ?"));
    EXPECT_EQ(again->fServ_Top, 120);
    EXPECT_EQ(again->fSaveFPath_SYS, QStringLiteral("/data/"));
    EXPECT_EQ(again->fSaveFPath_MAC, macroFolder);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
}

// SCPI string arguments are quoted: a macro line typed with them came back after a restart cut
// before its first quote of its own.
TEST_F(MainSettingsTest, AMacroLineWithQuotesSurvivesARestart)
{
    WriteIni(kSettings);
    const QStringList typed{QStringLiteral("DISP:TEXT \"HELLO\""), QStringLiteral("MMEM:STOR \"A:\",\"X\"")};
    {
        auto form = Start();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The box holds "*IDN?" and the empty line after it.
        QTest::keyClick(form->Memo2, Qt::Key_End, Qt::ControlModifier);
        for (const QString& line : typed) {
            QTest::keyClicks(form->Memo2, line);
            QTest::keyClick(form->Memo2, Qt::Key_Return);
        }
        ASSERT_EQ(form->MacroLines(), QStringList{QStringLiteral("*IDN?")} + typed);
        EXPECT_TRUE(form->close());
    }
    auto again = Start();
    EXPECT_EQ(again->MacroLines(), QStringList{QStringLiteral("*IDN?")} + typed);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
}

// A settings file that holds something the window could not read to its end is not replaced by
// defaults behind the user's back: the window says so at start (it used to start silently on the
// defaults, and the user learnt it only at the close), and the close keeps a copy beside it, then
// writes, then says where the copy is.
TEST_F(MainSettingsTest, AFileNotReadToItsEndIsToldAtStartAndKeptBesideTheNewOne)
{
    const struct {
        const char* fName;
        QByteArray fBytes;
        const char* fReason;
        const char* fBackup;
    } cases[] = {
        {"cut off before its end",
         "!===== begin Pelorix8 =====\r\nfServ_Top 120\r\nTxMacro, \"*IDN?\"\r\nTxMacro, \"REA", "終端記号が無い為",
         "Pelorix8.ini.bak"},
        // The first backup is still there: the second goes beside it.
        {"cut by a 0x1A an earlier version wrote",
         "!===== begin Pelorix8 =====\r\nfServ_Top 120\r\nTxMacro, \"MEAS\x1a\"\r\nTxMacro, \"READ?\"\r\n"
         "!===== end Pelorix8 =====\r\n",
         "終端記号が無い為", "Pelorix8.ini.bak.2"},
        {"another program's section", "!===== begin Other =====\r\nkey 1\r\n!===== end Other =====\r\n",
         "ヘッダのスペルが一致しません", "Pelorix8.ini.bak.3"},
        {"no settings file at all", "<html>\r\n", "読めないファイルです", "Pelorix8.ini.bak.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        fUi.fBoxes.clear();
        WriteBytes(QStringLiteral("Pelorix8.ini"), c.fBytes);
        auto form = Start();
        EXPECT_EQ(form->fServ_Top, 0);
        EXPECT_TRUE(form->MacroLines().isEmpty());
        ASSERT_EQ(fUi.fBoxes.size(), 1u) << fUi.Texts().join('|').toStdString();
        EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Error);
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QString::fromUtf8(c.fReason))) << fUi.fBoxes[0].fText.toStdString();
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(IniPath())) << fUi.fBoxes[0].fText.toStdString();
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QString::fromUtf8(kMsgIniIncomplete).arg(QString(), IniPath())));
        fUi.fBoxes.clear();
        form->fServ_Top = 33;
        EXPECT_TRUE(form->close());

        const QString backup = Path(QString::fromLatin1(c.fBackup));
        EXPECT_EQ(ReadBytes(QString::fromLatin1(c.fBackup)), c.fBytes);
        ASSERT_EQ(fUi.fBoxes.size(), 1u);
        EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Information);
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(backup)) << fUi.fBoxes[0].fText.toStdString();
        ExpectCompleteSettings(33);
        // A second close writes as usual, without another copy.
        fUi.fBoxes.clear();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(fUi.fBoxes.empty());
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Pelorix8.ini.bak.5"))));

    // An empty file holds nothing to keep, nor anything to tell.
    WriteBytes(QStringLiteral("Pelorix8.ini"), {});
    fUi.fBoxes.clear();
    EXPECT_TRUE(Start()->close());
    EXPECT_TRUE(fUi.fBoxes.empty());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Pelorix8.ini.bak.5"))));
    ExpectCompleteSettings(0);
}

// A settings file nobody may write: read as usual, and the close says so in a plain box and leaves it.
TEST_F(MainSettingsTest, AWriteProtectedFileIsToldAtCloseAndKept)
{
    WriteIni(kSettings);
    const QByteArray before = ReadBytes(QStringLiteral("Pelorix8.ini"));
    ASSERT_TRUE(QFile::setPermissions(IniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    auto form = Start();
    EXPECT_EQ(form->fServ_Top, 120);
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
    form->fServ_Top = 33;
    EXPECT_TRUE(form->close());
    ASSERT_EQ(fUi.fBoxes.size(), 1u) << fUi.Texts().join('|').toStdString();
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::Message);
    EXPECT_EQ(fUi.fBoxes[0].fText, QStringLiteral("TQvIniFile(): 書き込み禁止"));
    ASSERT_TRUE(QFile::setPermissions(IniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(ReadBytes(QStringLiteral("Pelorix8.ini")), before);
}

// A settings file that cannot be read: the standard error box with the system's reason at
// creation, the defaults, and the file left alone at close.
class UnreadableSettingsTest : public MainSettingsTest {
protected:
    void ExpectToldAtStartAndLeftAlone(const char* reason)
    {
        auto form = Start();
        ASSERT_EQ(fUi.fBoxes.size(), 1u) << fUi.Texts().join('|').toStdString();
        EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::SystemError);
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QLatin1String(reason))) << fUi.fBoxes[0].fText.toStdString();
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(kMsgIniUnreadable));
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QStringLiteral("Pelorix8.ini")));
        EXPECT_EQ(form->fServ_Top, 0);
        EXPECT_COLUMN(*form, TColumn::Creation);

        fUi.fBoxes.clear();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
    }
};

TEST_F(UnreadableSettingsTest, AFolderOfThatName)
{
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    ExpectToldAtStartAndLeftAlone("directory");
    EXPECT_TRUE(QFileInfo(IniPath()).isDir());
}

// Written once by another user (root, say): the read used to throw out of the window's creation
// and end the program.
TEST_F(UnreadableSettingsTest, AFileWithoutReadPermission)
{
    // Root reads files without read permission.
    if (::geteuid() == 0) {
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    WriteIni(kSettings);
    const QByteArray before = ReadBytes(QStringLiteral("Pelorix8.ini"));
    ASSERT_TRUE(QFile::setPermissions(IniPath(), QFileDevice::Permissions()));
    ExpectToldAtStartAndLeftAlone("Permission denied");
    ASSERT_TRUE(QFile::setPermissions(IniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(ReadBytes(QStringLiteral("Pelorix8.ini")), before);
}

} // namespace
