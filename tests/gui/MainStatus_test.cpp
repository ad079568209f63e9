// The status bar and the title: a run's figures while it goes and after it, the records of a loaded
// capture, the journal's place, the capture's file in the title; in either language.
#include "app/Main_v001_Status.h"
#include "app/Main_v001_Texts.h"
#include "gui/MainFixture.h"
#include "platform/qt/TUiLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>

using MainTexts::kCaption;

// Drives the main window through runs on a simulated adapter, dropped capture files and a save,
// then reads the status bar labels and the window title as a user would see them. The label texts
// are compared in Japanese except in the one test that installs English, and TearDown puts
// Japanese back for the next test. Text and Number turn a label into a value to compare. The last
// test checks the layout of the labels and saves a picture of the window.
class TMainStatusTest : public TMainWindowTest {
protected:
    void TearDown() override
    {
        TUiLanguage::Install(TUiLanguage::kJapanese);
        TMainWindowTest::TearDown();
    }

    static QString Text(QLabel* label) { return label->text(); }
    // The number a "...: 1,234" part shows; -1 when it shows none.
    static qint64 Number(QLabel* label)
    {
        // Takes the first group of digits and drops its commas, so "1,234" gives 1234. An empty
        // label gives -1, which lets a wait for a minimum count simply go on until the first
        // figure appears.
        static const QRegularExpression number(QStringLiteral("([0-9][0-9,]*)"));
        const QRegularExpressionMatch match = number.match(label->text());
        return match.hasMatch() ? match.captured(1).remove(QLatin1Char(',')).toLongLong() : -1;
    }
};

TEST_F(TMainStatusTest, ARunShowsItsFiguresAsItGoesAndItsRecordsWhenItHasEnded)
{
    TForm1& form = Form();
    TMainStatusBar& bar = *form.StatusBar1;
    for (QLabel* part : {bar.RecordsLabel(), bar.ElapsedLabel(), bar.RateLabel(), bar.JournalLabel(), bar.TriggerLabel()})
        EXPECT_TRUE(part->text().isEmpty()) << part->objectName().toStdString();

    // While a run goes, from its timer: records so far, the time and a rate over the last second.
    EndlessAdapter();
    form.Menu_File_Run->trigger();
    WaitForRunStart(form);
    // qWaitFor keeps handling events, which the window's timer needs to refresh the label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Number(bar.RecordsLabel()) >= 20; }, kRunWaitMs));
    EXPECT_TRUE(form.RunInProgress());
    // The label holds the count of an earlier refresh while the run goes on adding records, so it
    // may lag behind the capture but must not run ahead of it.
    EXPECT_LE(Number(bar.RecordsLabel()), form.Capture().Read()->GetCountI());
    // Seconds are left open, so this holds only while the run is less than a minute old.
    EXPECT_TRUE(Text(bar.ElapsedLabel()).startsWith(QStringLiteral("経過時間: 0:00:"))) << Text(bar.ElapsedLabel()).toStdString();
    static const QRegularExpression rate(QStringLiteral("^([0-9,]+) レコード/秒  ([0-9,]+) バイト/秒$"));
    const QRegularExpressionMatch running = rate.match(Text(bar.RateLabel()));
    ASSERT_TRUE(running.hasMatch()) << Text(bar.RateLabel()).toStdString();
    // The endless adapter does not finish by itself, so this run is stopped before the next one
    // starts.
    form.Menu_File_Stop->trigger();
    WaitForRunEnd(form);

    // A run of the scenario's six records, to its end: its records, whatever the timer last saw.
    AdapterFromFile(QStringLiteral("hp33120a-idn.sys"));
    RunToEnd(form);
    // Once the run has ended the count must be exact, unlike the lagging figure allowed above.
    EXPECT_EQ(Text(bar.RecordsLabel()), QStringLiteral("レコード数: 6"));
    EXPECT_TRUE(rate.match(Text(bar.RateLabel())).hasMatch()) << Text(bar.RateLabel()).toStdString();
    EXPECT_TRUE(Text(bar.TriggerLabel()).isEmpty());
    EXPECT_EQ(form.windowTitle(), kCaption);

    // The journal's place: its file by name, the path on the tool tip, until it is cleared.
    const QString journal = Path(QStringLiteral("runs/run-1.sys"));
    // The size is 3,145,728 bytes; the check below stops after its first digit, leaving the rest
    // of the size text open.
    bar.SetJournal(journal, 3 * 1024 * 1024);
    EXPECT_TRUE(Text(bar.JournalLabel()).startsWith(QStringLiteral("ジャーナル: run-1.sys (3"))) << Text(bar.JournalLabel()).toStdString();
    EXPECT_EQ(bar.JournalLabel()->toolTip(), journal);
    bar.SetJournal(QString(), 0);
    EXPECT_TRUE(Text(bar.JournalLabel()).isEmpty());
    EXPECT_TRUE(bar.JournalLabel()->toolTip().isEmpty());
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TMainStatusTest, ALoadedOrSavedCaptureNamesItsFileInTheTitleAndARunNamesNone)
{
    TForm1& form = Form();
    TMainStatusBar& bar = *form.StatusBar1;
    EXPECT_EQ(form.windowTitle(), kCaption);
    struct TCase {
        QString fFile;
        qint64 fRecords;
    };
    // A count of -1 means no fixed number is expected: the capture must then only hold records,
    // and the label must agree with it.
    const TCase cases[] = {
        {QStringLiteral("hp1631d-id.sys"), 5},
        {QStringLiteral("hp33120a-idn.sys"), 6},
        // A logic-analyser recording, imported.
        {QStringLiteral("keithley2015-idn.sr"), -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fFile.toStdString());
        Drop(form.Memo1->viewport(), {CopyCapture(c.fFile)});
        const qint64 records = form.Capture().Read()->GetCountI();
        ASSERT_GT(records, 0);
        if (c.fRecords >= 0) {
            EXPECT_EQ(records, c.fRecords);
        }
        EXPECT_EQ(form.windowTitle(), c.fFile + QStringLiteral(" - Pelorix8"));
        // arg() writes the number without grouping commas, so this comparison suits captures of
        // fewer than 1,000 records.
        EXPECT_EQ(Text(bar.RecordsLabel()), QStringLiteral("レコード数: %1").arg(records));
        // Elapsed time and rate belong to a run, and a file loaded from disk has none to show.
        EXPECT_TRUE(Text(bar.ElapsedLabel()).isEmpty());
        EXPECT_TRUE(Text(bar.RateLabel()).isEmpty());
    }
    // Saved as system data: the file saved.
    fDialogs.fAnswers.push_back({Path(QStringLiteral("saved copy.sys"))});
    form.Menu_SaveAs_SYS->trigger();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("saved copy.sys - Pelorix8"));
    // A rejected file changes neither.
    WriteBytes(QStringLiteral("not-a-capture.sys"), "hello\r\n");
    Drop(&form, {Path(QStringLiteral("not-a-capture.sys"))});
    // Exactly one box also shows that the loads and the save before it raised none.
    ASSERT_EQ(fUi.fBoxes.size(), 1u);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("saved copy.sys - Pelorix8"));
    // A new run's capture has no file yet.
    AdapterFromFile(QStringLiteral("hp1631d-id.sys"));
    RunToEnd(form);
    EXPECT_EQ(form.windowTitle(), kCaption);
    EXPECT_EQ(Text(bar.RecordsLabel()), QStringLiteral("レコード数: 5"));
}

TEST_F(TMainStatusTest, TheStatusBarSpeaksEnglishInTheEnglishWindow)
{
    // The language goes in before Form() creates the window, so its texts are built in English.
    ASSERT_TRUE(TUiLanguage::Install(TUiLanguage::kEnglish));
    TForm1& form = Form();
    AdapterFromFile(QStringLiteral("hp1631d-id.sys"));
    RunToEnd(form);
    TMainStatusBar& bar = *form.StatusBar1;
    EXPECT_EQ(Text(bar.RecordsLabel()), QStringLiteral("Records: 5"));
    EXPECT_TRUE(Text(bar.ElapsedLabel()).startsWith(QStringLiteral("Elapsed: 0:00:"))) << Text(bar.ElapsedLabel()).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9,]+ records/s  [0-9,]+ bytes/s$")).match(Text(bar.RateLabel())).hasMatch())
        << Text(bar.RateLabel()).toStdString();
    bar.SetJournal(Path(QStringLiteral("run.sys")), 10);
    EXPECT_TRUE(Text(bar.JournalLabel()).startsWith(QStringLiteral("Journal: run.sys ("))) << Text(bar.JournalLabel()).toStdString();
    // Loading a file after the run must replace the 5 with 6 and keep the English wording.
    Drop(&form, {CopyCapture(QStringLiteral("hp33120a-idn.sys"))});
    EXPECT_EQ(Text(bar.RecordsLabel()), QStringLiteral("Records: 6"));
}

TEST_F(TMainStatusTest, EveryPartOfTheStatusBarIsInSightAndAPictureOfTheWindowIsKept)
{
    TForm1& form = Form();
    AdapterFromFile(QStringLiteral("hp33120a-idn.sys"));
    RunToEnd(form);
    TMainStatusBar& bar = *form.StatusBar1;
    // Gives the journal label a text, so that all four labels measured below have something to
    // show.
    bar.SetJournal(Path(QStringLiteral("runs/20240501-101500.sys")), 123456);
    // Lets pending layout work finish before positions are read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar.isVisible());
    // QRect::bottom() is top + height - 1: a central widget at 20 with height 300 ends at 319, and
    // a bar directly below it starts at 320.
    EXPECT_GE(bar.geometry().top(), form.centralWidget()->geometry().bottom());
    const std::vector<QLabel*> parts{bar.RecordsLabel(), bar.ElapsedLabel(), bar.RateLabel(), bar.JournalLabel()};
    for (QLabel* part : parts) {
        SCOPED_TRACE(part->objectName().toStdString());
        ASSERT_TRUE(part->isVisible());
        EXPECT_TRUE(bar.rect().contains(part->geometry()));
        // A label narrower than its size hint would cut off its text.
        EXPECT_GE(part->width(), part->sizeHint().width()) << part->text().toStdString();
        // Compares the labels pairwise; a label is let off against itself, since its own rectangle
        // always intersects.
        for (QLabel* other : parts)
            EXPECT_TRUE(part == other || !part->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    }
    // The picture is written beside the test program, not in the test's own folder, so it can be
    // looked at afterwards.
    const QString picture = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MainStatus.png"));
    EXPECT_TRUE(form.grab().save(picture)) << picture.toStdString();
}
