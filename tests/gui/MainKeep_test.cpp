// The window's keep limit as a user meets it: a run from the keyboard past the limit ends with exactly
// the last records in the window, the journal's segments hold them all, the status bar says where
// the older ones are, and the setting stays in the settings file only when set.
#include "gui/MainFixture.h"

#include "app/Main_v001_Status.h"
#include "app/Main_v001_Texts.h"
#include "capture/TKeepLimit.h"
#include "journal/TJournalFolder.h"
#include "settings/TQvIniFile_v002.h"
#include "support/TCaptureRecords.h"

#include <QLabel>

namespace {

const QString kKeyKeep = QStringLiteral("fKeep_Records");

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TMainKeepTest : public TMainWindowTest {};

TEST_F(TMainKeepTest, ARunPastTheLimitKeepsTheLastRecordsAndTheJournalAll)
{
    constexpr qint64 kKeep = 300;
    TQvIniFile ini;
    ini.SetTop(MainTexts::kIniHeader);
    ini.Add(kKeyKeep, kKeep);
    ASSERT_TRUE(ini.Save(IniPath(), true));
    EndlessAdapter().SetLatencyMs(0);
    TForm1& form = ActiveForm();
    ASSERT_EQ(form.fKeepRecords, kKeep);

    // Past limit + step twice: the run drops twice while it goes.
    const qint64 enough = 2 * (kKeep + KeepLimit::Step(kKeep)) + 100;
    FileMenuKey(form, Qt::Key_R);
    ASSERT_TRUE(form.RunInProgress());
    ASSERT_TRUE(QTest::qWaitFor(
        [&form, enough] {
            const TCaptureChange now = form.Capture().State();
            return now.fFirstNumber + now.fRecords >= enough;
        },
        kRunWaitMs));
    FileMenuKey(form, Qt::Key_S);
    WaitForRunEnd(form);

    const TCaptureChange kept = form.Capture().State();
    EXPECT_EQ(kept.fRecords, kKeep);
    ASSERT_GT(kept.fFirstNumber, 0);
    const std::vector<TJournalEntry> journals = JournalFolder::List(RunsFolder());
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].fState, TJournalState::Finished);
    EXPECT_EQ(journals[0].fRecords, kept.fFirstNumber + kept.fRecords);
    EXPECT_EQ(journals[0].fSegments.size(), (journals[0].fRecords + kKeep - 1) / kKeep);
    // The window holds the journal's last records, the very lines 名前を付けて保存 > システム データ writes.
    QByteArray all;
    for (const QString& segment : journals[0].fSegments)
        all += FileBytes(segment);
    const QList<QByteArray> lines = all.split('\n');
    const QString saved = Path(QStringLiteral("saved.sys"));
    form.Capture().Write()->SaveSys(saved);
    EXPECT_EQ(FileBytes(saved), lines.mid(lines.size() - 1 - kKeep, kKeep).join('\n') + '\n');

    const QString keptText = form.StatusBar1->KeptLabel()->text();
    EXPECT_TRUE(keptText.contains(QLocale().toString(kept.fFirstNumber))) << keptText.toStdString();
    EXPECT_TRUE(fUi.fBoxes.empty()) << fUi.Texts().join('|').toStdString();

    // A file loaded afterwards is whole: nothing is said of older records.
    Drop(&form, {CopyCapture(QStringLiteral("hp1631d-id.sys"))});
    EXPECT_TRUE(form.StatusBar1->KeptLabel()->text().isEmpty());
}

TEST_F(TMainKeepTest, TheLimitIsWrittenBackOnlyWhenSet)
{
    for (const qint64 keep : {qint64(0), qint64(1'000'000)}) {
        SCOPED_TRACE(keep);
        fForm.reset();
        TQvIniFile ini;
        ini.SetTop(MainTexts::kIniHeader);
        if (keep > 0)
            ini.Add(kKeyKeep, keep);
        ASSERT_TRUE(ini.Save(IniPath(), true));
        TForm1& form = Form();
        EXPECT_EQ(form.fKeepRecords, keep);
        EXPECT_TRUE(form.close());
        EXPECT_EQ(FileBytes(IniPath()).contains(kKeyKeep.toLatin1()), keep > 0);
    }
}
