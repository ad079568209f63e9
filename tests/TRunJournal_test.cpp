// The run journal: what it writes while a capture grows, what a journal's files say of its run,
// the budget, and a disk that runs out under it.
#include "journal/TJournalBudget.h"
#include "journal/TJournalFolder.h"
#include "journal/TRunJournal.h"
#include "support/TFullDisk.h"
#include "support/TTempDir.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using TTimeBase = TQvGpibMon::TTimeBase;

// Adds `count` records as a run does, in bursts under one write guard each: a command record and a
// data record of 0 to 20 bytes (every byte value turns up), stamped in `base` (None: no times).
void Grow(TSharedCapture& capture, int count, TTimeBase base)
{
    // The inner loop advances i, so the outer one has no step. The guard is released after each
    // burst of up to 37 records, which lets a reader in between; 700 records take 19 bursts, the
    // last of 34.
    for (int i = 0; i < count;) {
        const auto write = capture.Write();
        for (int burst = 0; burst < 37 && i < count; ++burst, ++i) {
            quint8 bytes[20];
            quint8 states[20];
            for (int k = 0; k < 20; ++k) {
                // The cast keeps the low 8 bits, so the values wrap around and differ from record
                // to record.
                bytes[k] = static_cast<quint8>(i * 7 + k * 29);
                // Every third byte from the first gets state 6 in an even record and 10 in an odd
                // one; the bytes between get 2.
                states[k] = static_cast<quint8>(k % 3 ? 2 : 6 + 4 * (i % 2));
            }
            // Lengths repeat every 21 records and the two kinds alternate, so both kinds turn up
            // without bytes: record 0 is an empty one of mode 10, record 21 an empty one of mode
            // 1.
            const size_t length = static_cast<size_t>(i % 21);
            write->AddRecord(i % 2 ? 1 : 10, std::span(bytes, length), std::span(states, length));
            // Times of a recording start at 0: their fields run from 3 digits up.
            if (base != TTimeBase::None)
                write->SetLastTimeNs((base == TTimeBase::Recording ? 0 : 1'700'000'000'000'000'000) + qint64(i) * 1'000'001, base);
        }
    }
}

// A file that cannot be opened reads as empty, the same as a file without bytes; the full disk
// test therefore asserts that it got some before comparing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected bytes come from SaveSys on the same capture, not from literals, so these tests hold
// the journal to that format byte for byte.
class RunJournal : public TTempDirTest {
protected:
    // What SaveSys writes for the capture now.
    QByteArray Saved(TSharedCapture& capture)
    {
        const QString path = Path(QStringLiteral("saved.sys"));
        capture.Write()->SaveSys(path);
        return ReadAll(path);
    }
    // Only names the folder. Tests that plant files in it create it first, and one puts a plain
    // file in its place.
    QString Folder() const { return Path(QStringLiteral("runs")); }
};

TEST_F(RunJournal, WritesWhatSaveSysWritesWhileTheCaptureGrows)
{
    // More records than one stretch, added while the journal writes; the mark of recording times
    // goes on the first line only, as SaveSys puts it.
    for (const TTimeBase base : {TTimeBase::UnixEpoch, TTimeBase::Recording, TTimeBase::None}) {
        TSharedCapture capture;
        const QString path = Path(QStringLiteral("plain-%1.sys").arg(int(base)));
        const std::unique_ptr<TRunJournal> journal = TRunJournal::StartPlain(capture, path);
        for (int round = 0; round < 6; ++round) {
            // Grow counts from 0 at each call, so bytes and times start over every 700 records.
            // The pause after it gives the journal time to write a part before more is added.
            Grow(capture, 700, base);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        // Finish() comes before the counts and the file are looked at, so that all 6 x 700 = 4200
        // records are in.
        journal->Finish();
        EXPECT_FALSE(journal->Failed());
        EXPECT_EQ(journal->Records(), 4200);
        const QByteArray written = ReadAll(path);
        EXPECT_EQ(written, Saved(capture)) << "time base " << int(base);
    }
}

TEST_F(RunJournal, StartsOverWhenTheRunEmptiesTheCaptureBeforeItsFirstRecord)
{
    TSharedCapture capture;
    Grow(capture, 5, TTimeBase::UnixEpoch); // the capture of an earlier run
    const std::unique_ptr<TRunJournal> journal = TRunJournal::StartPlain(capture, Path(QStringLiteral("j.sys")));
    // The reset follows the start of the journal, so the journal first sees five records that are
    // not its run's. Whether or not it had begun on them, the file must end up with just the three
    // added next.
    capture.Write()->Reset();
    Grow(capture, 3, TTimeBase::UnixEpoch);
    journal->Finish();
    EXPECT_EQ(ReadAll(journal->Path()), Saved(capture));
}

TEST_F(RunJournal, IsRunningWhileWrittenFinishedAfterAndNamedApartWithinASecond)
{
    TSharedCapture capture;
    Grow(capture, 10, TTimeBase::UnixEpoch);
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-17T08:30:12Z"), Qt::ISODate);
    // Both journals get the same start and stay open together, so the second has to find another
    // name: it gets "-2" after the seconds.
    const std::unique_ptr<TRunJournal> first = TRunJournal::StartRun(capture, Folder(), start);
    const std::unique_ptr<TRunJournal> second = TRunJournal::StartRun(capture, Folder(), start);
    EXPECT_EQ(QFileInfo(first->Path()).fileName(), QStringLiteral("run-20261217-083012.sys"));
    EXPECT_EQ(QFileInfo(second->Path()).fileName(), QStringLiteral("run-20261217-083012-2.sys"));
    std::vector<TJournalEntry> entries = JournalFolder::List(Folder());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].fState, TJournalState::Running);
    EXPECT_EQ(entries[1].fState, TJournalState::Running);
    EXPECT_EQ(entries[0].fStart, start);
    // Both runs are still being written, so neither may be offered as interrupted.
    EXPECT_TRUE(JournalFolder::InterruptedNotOffered(Folder()).empty());

    // Finishing one journal must leave the other's state alone. The marker file, named after the
    // journal with kRunning added, goes with the finish, and the listed size is that of the file
    // on disk.
    first->Finish();
    entries = JournalFolder::List(Folder());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].fState, TJournalState::Finished);
    EXPECT_EQ(entries[0].fRecords, 10);
    EXPECT_EQ(entries[0].fBytes, QFileInfo(first->Path()).size());
    EXPECT_FALSE(QFileInfo::exists(first->Path() + JournalFolder::kRunning));
    EXPECT_EQ(entries[1].fState, TJournalState::Running);
}

TEST_F(RunJournal, AJournalLeftMarkedButUnlockedWasInterruptedUntilOffered)
{
    // What a killed run leaves: the journal and its marker, and nobody holding the lock.
    QDir().mkpath(Folder());
    WriteBytes(QStringLiteral("runs/run-20261217-083012.sys"), "$01   $3F   $06 $18F1A03C379C5220\r\n");
    WriteBytes(QStringLiteral("runs/run-20261217-083012.sys.running"), "");
    WriteBytes(QStringLiteral("runs/run-20261217-090000.sys"), "$01   $3F   $06\r\n"); // finished
    // The marker is what tells the two journals apart: the one with it and no lock holder is
    // interrupted, the one without it is finished. Its single line counts as one record.
    std::vector<TJournalEntry> waiting = JournalFolder::InterruptedNotOffered(Folder());
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(QFileInfo(waiting[0].fPath).fileName(), QStringLiteral("run-20261217-083012.sys"));
    EXPECT_EQ(waiting[0].fState, TJournalState::Interrupted);
    EXPECT_EQ(waiting[0].fRecords, 1);

    // Being offered does not change the state: the run stays Interrupted with fOffered set, and
    // only drops out of the waiting list. The marker files are not listed as entries, so List
    // still gives two.
    ASSERT_TRUE(JournalFolder::MarkOffered(waiting[0].fPath));
    EXPECT_TRUE(JournalFolder::InterruptedNotOffered(Folder()).empty());
    const std::vector<TJournalEntry> all = JournalFolder::List(Folder());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].fState, TJournalState::Interrupted);
    EXPECT_TRUE(all[0].fOffered);
    EXPECT_EQ(all[1].fState, TJournalState::Finished);
}

TEST(JournalBudget, RemovesTheOldestFinishedRunsFirstAndNeverOnesThatMustStay)
{
    using S = TJournalState;
    struct TJournal {
        S fState;
        qint64 fBytes;
        bool fOffered = false;
    };
    // fBudget is bytes, then number of runs; fRemoved holds indices into fOldestFirst.
    struct TCase {
        const char* fName;
        std::vector<TJournal> fOldestFirst;
        TJournalBudget fBudget;
        std::vector<size_t> fRemoved;
    };
    // The count includes the run about to start: two runs and a new one make 3, so a limit of 2
    // removes one. Bytes are those of the runs present: 150 against 60 drops to 100, then 50, and
    // stops. With both limits, removing run 0 settles the count (3 + 1 = 4) but leaves 92 bytes
    // against 50, so runs 1 and 2 go too. Runs that must stay still count, even if the budget is
    // then missed.
    const TCase cases[] = {
        {"within the budget", {{S::Finished, 10}, {S::Finished, 10}}, {100, 3}, {}},
        {"the new run counts", {{S::Finished, 10}, {S::Finished, 10}}, {100, 2}, {0}},
        {"bytes: oldest first until it fits", {{S::Finished, 50}, {S::Finished, 50}, {S::Finished, 50}}, {60, 100}, {0, 1}},
        {"running, interrupted not offered stay",
         {{S::Running, 50}, {S::Interrupted, 50}, {S::Finished, 50}, {S::Finished, 50}}, {60, 100}, {2, 3}},
        {"an interrupted run once offered may go", {{S::Interrupted, 50, true}, {S::Finished, 50}}, {60, 100}, {0}},
        {"nothing removable: all stay", {{S::Running, 500}, {S::Interrupted, 500}}, {60, 1}, {}},
        {"count and bytes together", {{S::Finished, 1}, {S::Finished, 1}, {S::Finished, 90}, {S::Finished, 1}}, {50, 4}, {0, 1, 2}},
    };
    for (const TCase& c : cases) {
        // Paths and start times stay unset: the order of the entries stands for their age.
        std::vector<TJournalEntry> entries;
        for (const TJournal& j : c.fOldestFirst) {
            TJournalEntry e;
            e.fState = j.fState;
            e.fBytes = j.fBytes;
            e.fRecords = 1;
            e.fOffered = j.fOffered;
            entries.push_back(e);
        }
        EXPECT_EQ(JournalsToRemove(entries, c.fBudget), c.fRemoved) << c.fName;
    }
}

TEST_F(RunJournal, TheBudgetRemovesTheFilesOfTheRunsItTakes)
{
    QDir().mkpath(Folder());
    const QByteArray line = "$01   $3F   $06\r\n";
    WriteBytes(QStringLiteral("runs/run-20261217-080000.sys"), line); // oldest, finished: goes
    WriteBytes(QStringLiteral("runs/run-20261217-080001.sys"), line); // interrupted, offered: goes
    WriteBytes(QStringLiteral("runs/run-20261217-080001.sys.running"), "");
    WriteBytes(QStringLiteral("runs/run-20261217-080001.sys.offered"), "");
    WriteBytes(QStringLiteral("runs/run-20261217-080002.sys"), line); // interrupted, not offered: stays
    WriteBytes(QStringLiteral("runs/run-20261217-080002.sys.running"), "");
    WriteBytes(QStringLiteral("runs/run-20261217-080003.sys"), line); // newest finished: stays
    WriteBytes(QStringLiteral("runs/monitor-20261217-080000.sys"), line); // no journal
    // Four journals and the new run make 5 against a limit of 3, so two must go. The four lines of
    // 17 bytes are far below 1000, so the count alone decides. The monitor file is neither counted
    // nor removed.
    const QStringList removed = JournalFolder::ApplyBudget(Folder(), {1000, 3});
    EXPECT_EQ(removed, QStringList({Path(QStringLiteral("runs/run-20261217-080000.sys")),
                                    Path(QStringLiteral("runs/run-20261217-080001.sys"))}));
    // A removed journal takes its marker files along: nothing of 080001 is left, while 080002
    // keeps its marker.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files, QDir::Name),
              QStringList({"monitor-20261217-080000.sys", "run-20261217-080002.sys", "run-20261217-080002.sys.running",
                           "run-20261217-080003.sys"}));
}

TEST(RunJournalDisk, AFullDiskStopsTheJournalOnceAndLeavesWholeLines)
{
    TFullDisk disk;
    // Without the small disk there is nothing to fill, so the test is skipped rather than failed.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error().toStdString();
    TSharedCapture capture;
    const QString path = disk.Path(QStringLiteral("journal.sys"));
    const std::unique_ptr<TRunJournal> journal = TRunJournal::StartPlain(capture, path);
    // About 100 KB of lines for a 64 KiB disk, added while the journal writes them.
    for (int round = 0; round < 40 && !journal->Failed(); ++round) {
        // At most 40 x 50 = 2000 records are added; the loop ends early once the journal has
        // failed.
        Grow(capture, 50, TTimeBase::UnixEpoch);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    journal->Finish();
    // Failure() hands the fault out once and is empty when asked again, so it is kept here for the
    // checks below.
    const std::optional<TFault> fault = journal->Failure();
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->fFile, path);
    EXPECT_EQ(fault->fReason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_FALSE(journal->Failure().has_value()) << "told twice";

    const QByteArray written = ReadAll(path);
    ASSERT_FALSE(written.isEmpty());
    // The file must not end in a half-written line, or it could not be loaded as a shorter capture
    // below.
    EXPECT_TRUE(written.endsWith("\r\n"));
    const QByteArray saved = [&] {
        // The full save goes to the system's temporary folder, since the small disk has no room
        // for it, and is deleted once read.
        const QString whole = QDir::temp().filePath(QStringLiteral("pelorix8-journal-whole.sys"));
        capture.Write()->SaveSys(whole);
        const QByteArray bytes = ReadAll(whole);
        QFile::remove(whole);
        return bytes;
    }();
    // What was written must be the beginning of the full save and shorter than it: records are
    // missing at the end only, not in the middle.
    EXPECT_TRUE(saved.startsWith(written));
    EXPECT_LT(written.size(), saved.size());
    TQvGpibMon loaded;
    EXPECT_TRUE(loaded.LoadSys(path).Is(TLoadSys::Loaded));
    // Each line holds one record, so the line feeds in the file give the number of records to
    // load.
    EXPECT_EQ(loaded.GetCountI(), written.count('\n'));
}

TEST_F(RunJournal, AJournalThatCannotBeCreatedSaysWhyAndTheCaptureGoesOn)
{
    // A plain file takes the folder's name, so the folder cannot be made.
    WriteBytes(QStringLiteral("runs"), "a file where the folder should be");
    TSharedCapture capture;
    // StartRun returns a journal object even when it cannot create its file; the reason is asked
    // from that object, here before Finish().
    const std::unique_ptr<TRunJournal> journal = TRunJournal::StartRun(capture, Folder(), QDateTime::currentDateTimeUtc());
    Grow(capture, 3, TTimeBase::UnixEpoch);
    const std::optional<TFault> fault = journal->Failure();
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->fKind, TFaultKind::System);
    EXPECT_FALSE(fault->fReason.isEmpty());
    // Finish() must also work on a journal that never got its file, and the capture keeps all
    // three records.
    journal->Finish();
    EXPECT_EQ(capture.Read()->GetCountI(), 3);
}

} // namespace
