// The window's own files on a full disk: the macro file, the edited data, the settings written at
// close and the service dialog's .plt files. Each failure reaches the user as the standard error box
// with the system's text, and the file that was there before stays as it was. The run's journal is
// the exception: it stops without a box, and the run goes on.
#include "MainFixture.h"
#include "app/Main_v001_JournalTexts.h"
#include "capture/TSharedCapture.h"
#include "dialogs/Service_v001.h"
#include "support/TCaptureRecords.h"
#include "support/TChildTest.h"
#include "support/TFullDisk.h"

#include <QPushButton>

namespace {

const QByteArray kPrevious("previous content, kept\r\n");

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool PutFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

class DiskFullWindowTest : public TMainWindowTest {
protected:
    void SetUp() override
    {
        if (fDisk.Mounted())
            return;
        // Mounting needs root: the test runs as root of a user namespace instead.
        if (!InChildTest()) {
            RunCurrentTestAs(TChildUser::NamespaceRoot);
            fRanInChild = true;
            return;
        }
        GTEST_SKIP() << fDisk.Error().toStdString();
    }

    // The one box a failed save must show: the standard error box naming the file and the cause.
    void ExpectSystemError(const QString& name)
    {
        ASSERT_EQ(fUi.fBoxes.size(), 1u) << fUi.Texts().join('|').toStdString();
        EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::SystemError);
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(QStringLiteral("No space left on device")))
            << fUi.fBoxes[0].fText.toStdString();
        EXPECT_TRUE(fUi.fBoxes[0].fText.contains(name)) << fUi.fBoxes[0].fText.toStdString();
        fUi.fBoxes.clear();
    }

    TFullDisk fDisk;
    bool fRanInChild = false;
};

TEST_F(DiskFullWindowTest, MacroAndEditedDataSavesShowTheErrorAndKeepThePreviousFiles)
{
    if (fRanInChild)
        return;
    TForm1& form = Form();
    const QString macro = fDisk.Path(QStringLiteral("run.mac"));
    const QString edited = fDisk.Path(QStringLiteral("log.txt"));
    const QString capture = fDisk.Path(QStringLiteral("run.sys"));
    ASSERT_TRUE(PutFile(macro, kPrevious));
    ASSERT_TRUE(PutFile(edited, kPrevious));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("hp33120a-idn.sys")), capture));
    // A capture loaded from the full disk puts the window in its after-run state.
    fDialogs.fAnswers.push_back({capture});
    form.Menu_Open_System->trigger();
    ASSERT_TRUE(form.Menu_SaveAs_EditData->isEnabled());
    form.Memo2->setPlainText(QStringLiteral("*IDN?\nMEAS:VOLT?"));
    ASSERT_TRUE(fDisk.Fill());
    fUi.fBoxes.clear();

    fDialogs.fAnswers.push_back({macro});
    form.Menu_SaveAs_TxMac->trigger();
    ExpectSystemError(QStringLiteral("run.mac"));
    EXPECT_EQ(FileBytes(macro), kPrevious);

    fDialogs.fAnswers.push_back({edited});
    form.Menu_SaveAs_EditData->trigger();
    ExpectSystemError(QStringLiteral("log.txt"));
    EXPECT_EQ(FileBytes(edited), kPrevious);

    // The exports of the capture store behave the same behind their commands.
    for (QAction* command : {form.Menu_SaveAs_ASC, form.Menu_SaveAs_BIN, form.Menu_SaveAs_SYS}) {
        fDialogs.fAnswers.push_back({capture});
        command->trigger();
        ExpectSystemError(QStringLiteral("run.sys"));
    }
    EXPECT_EQ(FileBytes(capture), FileBytes(TestDataPath(QStringLiteral("hp33120a-idn.sys"))));

    // The window goes on working: the macro box still holds its lines and the capture its records.
    EXPECT_EQ(form.Memo2->toPlainText(), QStringLiteral("*IDN?\nMEAS:VOLT?"));
    EXPECT_TRUE(form.Menu_File_Run->isEnabled());
}

TEST_F(DiskFullWindowTest, SettingsWrittenAtCloseShowTheErrorAndKeepThePreviousFile)
{
    if (fRanInChild)
        return;
    const QString ini = fDisk.Path(QStringLiteral("Pelorix8.ini"));
    const QByteArray previous("!===== begin Pelorix8 =====\r\nfServ_Top 120\r\nTxMacro, \"*IDN?\"\r\n"
                              "!===== end Pelorix8 =====\r\n");
    ASSERT_TRUE(PutFile(ini, previous));
    auto form = std::make_unique<TForm1>(ini, &fDialogs);
    EXPECT_EQ(form->Memo2->toPlainText(), QStringLiteral("*IDN?\n"));
    form->Memo2->setPlainText(QStringLiteral("SYST:ERR?"));
    ASSERT_TRUE(fDisk.Fill());

    // The window still closes; the user is told why the settings were not saved.
    EXPECT_TRUE(form->close());
    ExpectSystemError(QStringLiteral("Pelorix8.ini"));
    EXPECT_EQ(FileBytes(ini), previous);
    form.reset();

    // The next start reads the settings as they were.
    TForm1 again(ini, &fDialogs);
    EXPECT_EQ(again.Memo2->toPlainText(), QStringLiteral("*IDN?\n"));
}

TEST_F(DiskFullWindowTest, PlotFilesOfTheServiceDialogShowTheErrorAndRunNoConverter)
{
    if (fRanInChild)
        return;
    TSharedCapture capture;
    AddRecords(*capture.Write(), {{1, QByteArray("\x3F\x5F\x40\x25", 4)}, {10, QByteArray("IN;PU0,0;PD100,100;\r\n")}});
    const QDateTime moment(QDate(2026, 12, 15), QTime(21, 5, 30));
    const QString plt = fDisk.Path(QStringLiteral("261215_210530.plt"));
    ASSERT_TRUE(PutFile(plt, kPrevious));
    // A converter that would leave a trace if it were run.
    ASSERT_TRUE(PutFile(fDisk.Path(QStringLiteral("hp2xx")), "#!/bin/sh\ntouch \"$0.ran\"\n"));
    QFile::setPermissions(fDisk.Path(QStringLiteral("hp2xx")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(fDisk.Fill());

    TServiceSettings settings;
    settings.fhp2xx_exe = QStringLiteral("hp2xx");
    settings.fhp2xx_OutFTyp = QStringLiteral(".png");
    TForm2 dialog(capture, settings, QPoint(0, 0), QStringLiteral("IN;PU0,0;\nPD10,10;"));
    dialog.SetProgramDir(fDisk.Path(QString()));
    dialog.SetClock([&moment] { return moment; });
    for (QPushButton* button : {dialog.Button3, dialog.Button4, dialog.Button5}) {
        button->click();
        ExpectSystemError(QStringLiteral("261215_210530.plt"));
        EXPECT_EQ(FileBytes(plt), kPrevious);
    }
    EXPECT_FALSE(QFileInfo::exists(fDisk.Path(QStringLiteral("hp2xx.ran"))));
}

} // namespace

// The journal's disk fills up under a run: the run goes on with the capture whole in memory, and the
// live log says once, with the system's reason, that the journal stopped; no box holds the window.
TEST_F(DiskFullWindowTest, AJournalOnAFullDiskLetsTheRunGoOnAndSaysSoOnce)
{
    if (fRanInChild)
        return;
    const TDataHomeOverride dataHome(fDisk.Path(QStringLiteral("data")));
    ASSERT_TRUE(QDir().mkpath(fDisk.Path(QStringLiteral("data/pelorix8/runs"))));
    ASSERT_TRUE(fDisk.Fill());
    EndlessAdapter();
    TForm1& form = Form();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    FileMenuKey(form, Qt::Key_R);
    const QString stopped = TForm1::tr(JournalTexts::kLogJournalStopped).section(QStringLiteral("%1"), 0, 0);
    const auto toldAt = [this, &stopped] {
        const QStringList lines = LogLines();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(stopped))
                return i;
        }
        return qsizetype(-1);
    };
    ASSERT_TRUE(QTest::qWaitFor([&toldAt] { return toldAt() >= 0; }, kRunWaitMs)) << LogLines().join('\n').toStdString();
    const qint64 recordsWhenTold = form.Capture().State().fRecords;
    ASSERT_TRUE(QTest::qWaitFor([&form, recordsWhenTold] { return form.Capture().State().fRecords > recordsWhenTold + 20; },
                                kRunWaitMs));
    EXPECT_TRUE(form.RunInProgress());
    FileMenuKey(form, Qt::Key_S);
    WaitForRunEnd(form);

    const QStringList lines = LogLines();
    const qsizetype at = toldAt();
    ASSERT_GE(at, 0);
    EXPECT_TRUE(lines[at].contains(QStringLiteral("No space left on device"))) << lines[at].toStdString();
    EXPECT_TRUE(lines[at].contains(fDisk.Path(QStringLiteral("data/pelorix8/runs")))) << lines[at].toStdString();
    for (qsizetype i = at + 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].startsWith(stopped)) << "told again: " << lines[i].toStdString();
    EXPECT_EQ(lines.constLast(), QStringLiteral("<< Stop >>"));
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
    EXPECT_COLUMN(form, TColumn::AfterRun);
}
