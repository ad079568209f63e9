// The window's run journal as a user meets it: runs started and stopped from the keyboard leave a
// journal that holds the window's capture, the journal settings in the settings file, and the
// offer, at the next start, to open the journal of a run that broke off.
#include "gui/MainFixture.h"

#include "app/Main_v001_JournalTexts.h"
#include "app/Main_v001_Texts.h"
#include "journal/TJournalFolder.h"
#include "settings/TQvIniFile_v002.h"
#include "support/TCaptureRecords.h"

#include <QDateTime>
#include <QDir>

using namespace JournalTexts;

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TMainJournalTest : public TMainWindowTest {
protected:
    // ファイル > 実行, until the run has taken `records` records; then ファイル > 停止, until it ended.
    void RunFromKeys(TForm1& form, qint64 records)
    {
        FileMenuKey(form, Qt::Key_R);
        ASSERT_TRUE(form.RunInProgress());
        ASSERT_TRUE(QTest::qWaitFor([&form, records] { return form.Capture().State().fRecords >= records; },
                                    kRunWaitMs));
        FileMenuKey(form, Qt::Key_S);
        WaitForRunEnd(form);
    }

    // An interrupted journal as a killed run leaves it: the records, and the marker beside them.
    QString LeaveInterruptedJournal(const QString& name)
    {
        EXPECT_TRUE(QDir().mkpath(RunsFolder()));
        const QString path = RunsFolder() + u'/' + name;
        EXPECT_TRUE(QFile::copy(TestDataPath(QStringLiteral("hp33120a-idn.sys")), path));
        QFile marker(path + JournalFolder::kRunning);
        EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
        return path;
    }

    // The window is shown and what it asks at its start has been asked.
    TForm1& StartedForm()
    {
        TForm1& form = Form();
        // The offer comes once the window is on screen; nothing more is asked after a few rounds.
        QTest::qWait(50);
        return form;
    }

    std::vector<TRecordSpec> WindowRecords(TForm1& form) { return RecordsOf(*form.Capture().Read()); }
};

// The journal starts with the run's own records: a capture on show before the run, and an adapter
// slow enough that the run empties the store only long after the Run command, once made the journal
// write the old records and then stop as if the capture had been replaced.
TEST_F(TMainJournalTest, ARunFromTheKeyboardIsJournalledAsTheWindowsCapture)
{
    struct TCase {
        const char* fName;
        int fLatencyMs;
        bool fLoadedBefore;
    };
    const TCase cases[] = {
        {"fresh window", 0, false},
        {"a capture on show and a slow adapter", 300, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        QDir(RunsFolder()).removeRecursively();
        fForm.reset();
        TSimAdapter& adapter = EndlessAdapter();
        adapter.SetLatencyMs(c.fLatencyMs);
        TForm1& form = ActiveForm();
        if (c.fLoadedBefore) {
            Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
            ASSERT_GT(form.Capture().State().fRecords, 0);
        }
        RunFromKeys(form, 6);

        const std::vector<TJournalEntry> journals = JournalFolder::List(RunsFolder());
        ASSERT_EQ(journals.size(), 1u);
        EXPECT_EQ(journals[0].fState, TJournalState::Finished);
        EXPECT_FALSE(QFileInfo::exists(journals[0].fPath + JournalFolder::kRunning));
        // The very lines 名前を付けて保存 > システム データ writes of the window's capture.
        const QString saved = Path(QStringLiteral("saved.sys"));
        form.Capture().Write()->SaveSys(saved);
        EXPECT_EQ(FileBytes(journals[0].fPath), FileBytes(saved));
        TQvGpibMon journal;
        ASSERT_TRUE(journal.LoadSys(journals[0].fPath).Is(TLoadSys::Loaded));
        EXPECT_EQ(RecordsOf(journal), WindowRecords(form));
        const QString stopped = TForm1::tr(kLogJournalStopped).section(QStringLiteral("%1"), 0, 0);
        for (const QString& line : LogLines())
            EXPECT_FALSE(line.startsWith(stopped)) << line.toStdString();
        EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
    }
}

TEST_F(TMainJournalTest, JournalOffInTheSettingsWritesNothing)
{
    TQvIniFile ini;
    ini.SetTop(MainTexts::kIniHeader);
    ini.Add(kKey_Journal_ON, false);
    ASSERT_TRUE(ini.Save(IniPath(), true));
    EndlessAdapter();
    TForm1& form = ActiveForm();
    ASSERT_FALSE(form.fJournal.fOn);
    RunFromKeys(form, 6);
    EXPECT_FALSE(QFileInfo::exists(RunsFolder()));
}

TEST_F(TMainJournalTest, AnOlderSettingsFileLoadsAsBeforeAndTheJournalKeysRoundTrip)
{
    // As the window wrote it before it had a journal.
    WriteIni({"!===== begin Pelorix8 =====", "fSaveFPath_SYS \"/data/\"", "fServ_Top 120", "TxMacro, \"*IDN?\"",
              "fSigrokChannels \"DIO1=D0\"", "!===== end Pelorix8 ====="});
    {
        TForm1 form(IniPath(), &fDialogs);
        EXPECT_EQ(form.fSaveFPath_SYS, QStringLiteral("/data/"));
        EXPECT_EQ(form.fServ_Top, 120);
        EXPECT_EQ(form.MacroLines(), QStringList{QStringLiteral("*IDN?")});
        EXPECT_EQ(form.fSigrokChannels, QStringLiteral("DIO1=D0"));
        EXPECT_TRUE(form.fJournal.fOn);
        EXPECT_EQ(form.fJournal.fBudget.fMaxBytes, TJournalBudget::kDefaultBytes);
        EXPECT_EQ(form.fJournal.fBudget.fMaxRuns, TJournalBudget::kDefaultRuns);
        form.fJournal = {false, {123456789012, 7}};
        EXPECT_TRUE(form.close());
    }
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
    {
        TForm1 form(IniPath(), &fDialogs);
        EXPECT_FALSE(form.fJournal.fOn);
        EXPECT_EQ(form.fJournal.fBudget.fMaxBytes, 123456789012);
        EXPECT_EQ(form.fJournal.fBudget.fMaxRuns, 7);
        EXPECT_EQ(form.fSaveFPath_SYS, QStringLiteral("/data/"));
        EXPECT_EQ(form.fSigrokChannels, QStringLiteral("DIO1=D0"));
    }
    // A budget of nothing could keep no journal: such values keep the defaults.
    WriteIni({"!===== begin Pelorix8 =====", "fJournal_MaxBytes 0", "fJournal_MaxRuns -3", "!===== end Pelorix8 ====="});
    TForm1 form(IniPath(), &fDialogs);
    EXPECT_EQ(form.fJournal.fBudget.fMaxBytes, TJournalBudget::kDefaultBytes);
    EXPECT_EQ(form.fJournal.fBudget.fMaxRuns, TJournalBudget::kDefaultRuns);
}

TEST_F(TMainJournalTest, AnInterruptedRunIsOfferedOnceAndOpensAsADroppedFile)
{
    const QString journal = LeaveInterruptedJournal(QStringLiteral("run-20260105-093000.sys"));
    fUi.fYesNoAnswers = {true};
    TForm1& form = StartedForm();
    ASSERT_EQ(fUi.fBoxes.size(), 1u) << fUi.Texts().join('|').toStdString();
    EXPECT_EQ(fUi.fBoxes[0].fKind, TRecordedBox::TKind::YesNo);
    const QString start =
        QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC).toLocalTime().toString(kJournalStartFormat);
    EXPECT_EQ(fUi.fBoxes[0].fText, TForm1::tr(kMsgJournalInterrupted).arg(start, QStringLiteral("6"), journal));

    // Opened as a drop opens it: its records in the store, the simple log on show.
    TQvGpibMon expected;
    ASSERT_TRUE(expected.LoadSys(journal).Is(TLoadSys::Loaded));
    EXPECT_EQ(WindowRecords(form), RecordsOf(expected));
    EXPECT_TRUE(form.Menu_Disp_SimpleLog->isChecked());
    EXPECT_TRUE(QFileInfo::exists(journal + JournalFolder::kOffered));

    fForm.reset();
    fUi.fBoxes.clear();
    StartedForm();
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
}

// A run with a keep limit broke off in its third segment: the offer counts the records of all and
// opens the last, which holds the records up to the break.
TEST_F(TMainJournalTest, AnInterruptedRunInSegmentsOpensItsLastSegment)
{
    const QString first = RunsFolder() + QStringLiteral("/run-20260105-093000.sys");
    ASSERT_TRUE(QDir().mkpath(RunsFolder()));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("hp33120a-idn.sys")), first));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("hp33120a-idn.sys")), JournalFolder::SegmentPath(first, 2)));
    const QString last = LeaveInterruptedJournal(QStringLiteral("run-20260105-093000.seg0003.sys"));
    ASSERT_EQ(last, JournalFolder::SegmentPath(first, 3));
    ASSERT_TRUE(QFile::remove(last));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("keithley2015-idn.sys")), last));
    fUi.fYesNoAnswers = {true};
    TForm1& form = StartedForm();
    ASSERT_EQ(fUi.fBoxes.size(), 1u) << fUi.Texts().join('|').toStdString();
    TQvGpibMon expected;
    ASSERT_TRUE(expected.LoadSys(last).Is(TLoadSys::Loaded));
    const QString start =
        QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC).toLocalTime().toString(kJournalStartFormat);
    EXPECT_EQ(fUi.fBoxes[0].fText,
              TForm1::tr(kMsgJournalInterrupted).arg(start, QString::number(12 + expected.GetCountI()), last)
                  + u'\n' + TForm1::tr(kMsgJournalSegments).arg(3));
    EXPECT_EQ(WindowRecords(form), RecordsOf(expected));
    EXPECT_TRUE(QFileInfo::exists(first + JournalFolder::kOffered));
}

TEST_F(TMainJournalTest, OfSeveralInterruptedRunsTheNewestIsOfferedAndAllAreMarked)
{
    const QStringList journals{LeaveInterruptedJournal(QStringLiteral("run-20260105-093000.sys")),
                               LeaveInterruptedJournal(QStringLiteral("run-20260107-180000.sys")),
                               LeaveInterruptedJournal(QStringLiteral("run-20260106-120000.sys"))};
    fUi.fYesNoAnswers = {false};
    TForm1& form = StartedForm();
    ASSERT_EQ(fUi.fBoxes.size(), 1u) << fUi.Texts().join('|').toStdString();
    const QString start =
        QDateTime(QDate(2026, 1, 7), QTime(18, 0), Qt::UTC).toLocalTime().toString(kJournalStartFormat);
    EXPECT_EQ(fUi.fBoxes[0].fText, TForm1::tr(kMsgJournalInterrupted).arg(start, QStringLiteral("6"), journals[1])
                                       + u'\n' + TForm1::tr(kMsgJournalOthers).arg(2));
    // No: the window stays as it started.
    EXPECT_EQ(form.Capture().State().fRecords, 0);
    for (const QString& journal : journals)
        EXPECT_TRUE(QFileInfo::exists(journal + JournalFolder::kOffered)) << journal.toStdString();

    fForm.reset();
    fUi.fBoxes.clear();
    StartedForm();
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();
}
