// The journal of pelorix8-cli monitor, run as the user runs it on the simulated adapter: a run
// killed at a random moment leaves a journal (and a --save file) holding everything it printed
// until a quarter of a second before, listed by `runs` as interrupted; a full disk under the
// journal is told once and the run goes on.
#include "capture/TQvGpibMon_v001.h"
#include "journal/TJournalFolder.h"
#include "support/TFullDisk.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A bus that never stops: a command record and a data record, one reply every millisecond.
const QByteArray kLoopingScenario = "# my-address 5\n# gap 0\n# loop\n"
                                    "$01   $3F $5F $4A $20   $06 $06 $06 $06\n"
                                    "$0A   $31 $2E $35 $0D $0A   $02 $02 $02 $0A $0A\n";
// The lines of the two records in a system data file, before their time field.
const QByteArray kRecordLines[] = {"$01   $3F $5F $4A $20   $06 $06 $06 $06 $",
                                   "$0A   $31 $2E $35 $0D $0A   $02 $02 $02 $0A $0A $"};

struct TLine {
    QByteArray fText;
    qint64 fReadMs; // when the test read it, from the start
};

class CliJournal : public TTempDirTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo(CliPath()).isExecutable())
            GTEST_SKIP() << "pelorix8-cli not built";
        WriteBytes(QStringLiteral("loop.scn"), kLoopingScenario);
        fEnvironment = QProcessEnvironment::systemEnvironment();
        fEnvironment.insert(QStringLiteral("PELORIX8_SIM_EEPROM"), Path(QStringLiteral("sim-eeprom.bin")));
        SetDataHome(Path(QStringLiteral("data")));
    }
    void SetDataHome(const QString& folder) { fEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), folder); }
    QString RunsFolder() const { return fEnvironment.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/pelorix8/runs"); }
    QStringList Journals() const
    {
        QStringList paths;
        for (const QString& name : QDir(RunsFolder()).entryList({QStringLiteral("run-*.sys")}, QDir::Files, QDir::Name))
            paths << RunsFolder() + u'/' + name;
        return paths;
    }

    void Start(const QStringList& extra)
    {
        fProcess.setProcessEnvironment(fEnvironment);
        fProcess.start(CliPath(), QStringList{QStringLiteral("monitor"), QStringLiteral("--adapter=sim:") + Path(QStringLiteral("loop.scn"))} + extra);
        ASSERT_TRUE(fProcess.waitForStarted());
        fClock.start();
    }
    // Reads standard output, stamping each line as it comes, until `untilMs` or until `enough` holds.
    void ReadFor(qint64 untilMs, const std::function<bool()>& enough = [] { return false; })
    {
        while (fClock.elapsed() < untilMs && !enough()) {
            fProcess.waitForReadyRead(20);
            fPending += fProcess.readAllStandardOutput();
            fErr += fProcess.readAllStandardError();
            qsizetype end;
            while ((end = fPending.indexOf('\n')) >= 0) {
                fLines.push_back({fPending.left(end), fClock.elapsed()});
                fPending.remove(0, end + 1);
            }
        }
    }
    QByteArray Cli(const QStringList& args, int* status = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(fEnvironment);
        process.start(CliPath(), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        if (status)
            *status = process.exitCode();
        return process.readAllStandardOutput();
    }

    QProcessEnvironment fEnvironment;
    QProcess fProcess;
    QElapsedTimer fClock;
    QByteArray fPending;
    QByteArray fErr;
    std::vector<TLine> fLines;
};

// Every line printed before `beforeMs` is the quick line of the capture's record of that number,
// and the file's line of that record is the scenario's record with a time.
void ExpectHolds(const QString& path, const std::vector<TLine>& printed, qint64 beforeMs)
{
    TQvGpibMon loaded;
    ASSERT_TRUE(loaded.LoadSys(path).Is(TLoadSys::Loaded)) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    qint64 sure = 0;
    for (const TLine& line : printed)
        sure += line.fReadMs < beforeMs;
    ASSERT_GT(sure, 0);
    ASSERT_GE(loaded.GetCountI(), sure) << path.toStdString();
    for (qint64 i = 0; i < sure; ++i) {
        ASSERT_EQ(loaded.PrnLogQuick(i).toUtf8(), printed[i].fText) << "record " << i;
        ASSERT_TRUE(lines[i].startsWith(kRecordLines[i % 2])) << "line " << i << ": " << lines[i].constData();
        ASSERT_TRUE(lines[i].endsWith('\r')) << "line " << i;
    }
}

TEST_F(CliJournal, AKilledRunLeavesAJournalAndASaveFileWithAllButItsLastMoments)
{
    std::random_device seed;
    std::mt19937 random(seed());
    const qint64 killAt = std::uniform_int_distribution<qint64>(600, 1800)(random);
    SCOPED_TRACE("killed after " + std::to_string(killAt) + " ms");
    const QString out = Path(QStringLiteral("out.sys"));
    Start({QStringLiteral("--save"), out});
    ReadFor(killAt);
    fProcess.kill();
    fProcess.waitForFinished();
    ASSERT_EQ(fProcess.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(fErr.contains("the run is journalled to")) << fErr.constData();

    const QStringList journals = Journals();
    ASSERT_EQ(journals.size(), 1);
    ExpectHolds(journals[0], fLines, killAt - 250);
    ExpectHolds(out, fLines, killAt - 250);

    // Listed as interrupted, and opened like any capture.
    int status = -1;
    const QByteArray listed = Cli({QStringLiteral("runs"), QStringLiteral("--format"), QStringLiteral("csv")}, &status);
    EXPECT_EQ(status, 0);
    const QList<QByteArray> rows = listed.trimmed().split('\n');
    ASSERT_EQ(rows.size(), 2) << listed.constData();
    EXPECT_EQ(rows[0], "start,records,bytes,state,path");
    const QList<QByteArray> fields = rows[1].split(',');
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[3], "interrupted");
    EXPECT_EQ(fields[4], journals[0].toUtf8());
    EXPECT_EQ(fields[2].toLongLong(), QFileInfo(journals[0]).size());
    for (const QStringList& args : {QStringList{QStringLiteral("show"), journals[0], QStringLiteral("--view"), QStringLiteral("simple")}, QStringList{QStringLiteral("devices"), journals[0]},
                                    QStringList{QStringLiteral("export"), journals[0], QStringLiteral("--bin"), Path(QStringLiteral("b.bin"))}}) {
        Cli(args, &status);
        EXPECT_EQ(status, 0) << args.join(' ').toStdString();
    }
}

TEST_F(CliJournal, AFinishedRunsJournalIsWhatItSavesAndNoJournalIsKeptWhenAskedNot)
{
    const QString out = Path(QStringLiteral("out.sys"));
    Start({QStringLiteral("--save"), out});
    ReadFor(20000, [this] { return fLines.size() >= 300; });
    fProcess.terminate();
    ASSERT_TRUE(fProcess.waitForFinished(20000));
    EXPECT_EQ(fProcess.exitCode(), 0);
    fErr += fProcess.readAllStandardError();
    const QStringList journals = Journals();
    ASSERT_EQ(journals.size(), 1);
    QFile journal(journals[0]);
    QFile saved(out);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll(), saved.readAll());
    EXPECT_TRUE(Cli({QStringLiteral("runs")}).contains("finished"));

    QProcess quiet;
    quiet.setProcessEnvironment(fEnvironment);
    WriteBytes(QStringLiteral("once.scn"), QByteArray(kLoopingScenario).replace("# loop\n", ""));
    quiet.start(CliPath(), {QStringLiteral("monitor"), QStringLiteral("--adapter=sim:") + Path(QStringLiteral("once.scn")),
                            QStringLiteral("--no-journal")});
    ASSERT_TRUE(quiet.waitForFinished(60000));
    EXPECT_EQ(quiet.exitCode(), 0);
    EXPECT_FALSE(quiet.readAllStandardError().contains("journal"));
    EXPECT_EQ(Journals(), journals);
}

TEST_F(CliJournal, WithAKeepLimitTheRunKeepsTheLastRecordsAndTheJournalsSegmentsHoldThemAll)
{
    // Past the limit by more than a step twice, so the run drops records twice while it prints
    // and journals them.
    constexpr qint64 kKeep = 1000;
    const QString out = Path(QStringLiteral("kept.sys"));
    Start({QStringLiteral("--keep"), QString::number(kKeep), QStringLiteral("--max-records"), QStringLiteral("10000"),
           QStringLiteral("--save"), out});
    ASSERT_TRUE(fProcess.waitForFinished(180000));
    EXPECT_EQ(fProcess.exitCode(), 0);
    const QList<QByteArray> printed = fProcess.readAllStandardOutput().split('\n');
    const QByteArray err = fProcess.readAllStandardError();

    const std::vector<TJournalEntry> runs = JournalFolder::List(RunsFolder());
    ASSERT_EQ(runs.size(), 1u);
    const TJournalEntry& run = runs[0];
    EXPECT_EQ(run.fState, TJournalState::Finished);
    const qint64 total = run.fRecords;
    ASSERT_GE(total, 10000);
    ASSERT_EQ(run.fSegments.size(), (total + kKeep - 1) / kKeep);
    QByteArray all;
    for (const QString& segment : run.fSegments) {
        TQvGpibMon part;
        ASSERT_TRUE(part.LoadSys(segment).Is(TLoadSys::Loaded)) << segment.toStdString();
        EXPECT_EQ(part.GetCountI(), segment == run.fSegments.back() ? total - (run.fSegments.size() - 1) * kKeep : kKeep);
        QFile file(segment);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    // Every record once, in order: the journal's lines are the scenario's, and the live log
    // printed one line for each.
    const QString joined = Path(QStringLiteral("joined.sys"));
    WriteBytes(QStringLiteral("joined.sys"), all);
    TQvGpibMon loaded;
    ASSERT_TRUE(loaded.LoadSys(joined).Is(TLoadSys::Loaded));
    ASSERT_EQ(loaded.GetCountI(), total);
    ASSERT_EQ(printed.size(), total + 1); // the last line's end
    const QList<QByteArray> lines = all.split('\n');
    for (qint64 i = 0; i < total; ++i) {
        ASSERT_TRUE(lines[i].startsWith(kRecordLines[i % 2])) << "line " << i << ": " << lines[i].constData();
        ASSERT_EQ(printed[i], loaded.PrnLogQuick(i).toUtf8()) << "record " << i;
    }
    // The save file holds the kept records: the journal's last lines, byte for byte.
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray keptLines = lines.mid(total - kKeep, kKeep).join('\n') + '\n';
    EXPECT_EQ(saved.readAll(), keptLines);
    EXPECT_TRUE(err.contains(QStringLiteral("the capture keeps the last %1 records; the %2 before them are in the journal")
                                 .arg(kKeep)
                                 .arg(total - kKeep)
                                 .toUtf8()))
        << err.constData();
}

TEST_F(CliJournal, AFullDiskStopsTheJournalWithOneWordAndTheRunGoesOn)
{
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error().toStdString();
    SetDataHome(disk.Path(QStringLiteral("data")));
    Start({});
    const QByteArray stopped = "the journal stopped";
    ReadFor(30000, [&] { return fErr.contains(stopped); });
    ASSERT_TRUE(fErr.contains(stopped)) << fErr.constData();
    const size_t atFailure = fLines.size();
    ReadFor(fClock.elapsed() + 500);
    fProcess.terminate();
    ASSERT_TRUE(fProcess.waitForFinished(20000));
    fErr += fProcess.readAllStandardError();
    EXPECT_EQ(fProcess.exitCode(), 0) << fErr.constData();
    EXPECT_EQ(fErr.count(stopped), 1) << fErr.constData();
    EXPECT_TRUE(fErr.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)).toUtf8())) << fErr.constData();
    EXPECT_GT(fLines.size(), atFailure + 100) << "the run did not go on";
    const QStringList journals = Journals();
    ASSERT_EQ(journals.size(), 1);
    TQvGpibMon loaded;
    ASSERT_TRUE(loaded.LoadSys(journals[0]).Is(TLoadSys::Loaded));
    EXPECT_LT(loaded.GetCountI(), static_cast<qint64>(fLines.size()));
}

} // namespace
