// A run that keeps only its newest records: the store dropping its oldest (what stays is intact and
// keeps its numbers), the keep limit in steps and never past a reader's hold, and the journal of
// such a run, whose segments together hold every record in order while the store forgets them.
#include "capture/TKeepLimit.h"
#include "capture/TSharedCapture.h"
#include "journal/TJournalFolder.h"
#include "journal/TRunJournal.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using TTimeBase = TQvGpibMon::TTimeBase;

// Record `n` of a made-up run: lengths from 0 to well past a small block (so records move to fresh
// blocks and some fill one alone), own talk addresses now and then, times with gaps past a time
// run's reach.
void AddRecordNumber(TQvGpibMon& mon, qint64 n)
{
    std::vector<quint8> dat;
    std::vector<quint8> cnt;
    const qint64 length = n % 97 == 0 ? 9000 : n % 23;
    for (qint64 j = 0; j < length; ++j) {
        dat.push_back(static_cast<quint8>(n * 7 + j));
        cnt.push_back(static_cast<quint8>(j % 32));
    }
    if (n % 5 == 0)
        dat.assign({0x45}); // MTA 5, our own talk address
    cnt.resize(dat.size(), 0);
    mon.AddRecord(n % 5 == 0 ? 1 : 10, dat, cnt);
    if (n % 3 != 0)
        mon.SetLastTimeNs(1'700'000'000'000'000'000 + n * (n % 11 == 0 ? 5'000'000'000 : 1'000'000), TTimeBase::UnixEpoch);
}

void ExpectSameRecord(const TQvGpibMon& mon, qint64 index, const TQvGpibMon& all, qint64 number)
{
    const TQvGpibData got = mon.Data(index);
    const TQvGpibData want = all.Data(number);
    ASSERT_EQ(got.Mode, want.Mode) << "record " << number;
    ASSERT_EQ(got.TxEnb, want.TxEnb) << "record " << number;
    ASSERT_TRUE(std::ranges::equal(got.Dat, want.Dat)) << "record " << number;
    ASSERT_TRUE(std::ranges::equal(got.Cnt, want.Cnt)) << "record " << number;
    ASSERT_EQ(mon.TimeNs(index), all.TimeNs(number)) << "record " << number;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(KeepLimit, DroppingTheOldestKeepsEveryLaterRecordWholeWithItsNumber)
{
    constexpr qint64 kRecords = 3000;
    TQvGpibMon all;
    all.SetMyAds(5);
    for (qint64 n = 0; n < kRecords; ++n)
        AddRecordNumber(all, n);

    // Drops one after another: none, one, within a block, past blocks, past a long record, and
    // with records added between them.
    struct TCase {
        const char* fName;
        std::vector<qint64> fDrops;
    };
    const TCase cases[] = {
        {"nothing", {0}},
        {"one", {1}},
        {"a few, twice", {3, 17}},
        {"past a long record", {96, 2}},
        {"many blocks", {1500}},
        {"in steps while growing", {400, 400, 400, 400}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        TQvGpibMon mon;
        mon.SetMyAds(5);
        const quint64 lineage = mon.Lineage();
        qint64 added = 0;
        qint64 dropped = 0;
        for (const qint64 drop : c.fDrops) {
            for (; added < dropped + drop + 500 && added < kRecords; ++added)
                AddRecordNumber(mon, added);
            const quint64 generation = mon.Generation();
            mon.DropOldest(drop);
            dropped += drop;
            EXPECT_EQ(mon.Generation() != generation, drop > 0) << c.fName;
        }
        for (; added < kRecords; ++added)
            AddRecordNumber(mon, added);
        EXPECT_EQ(mon.Lineage(), lineage) << c.fName;
        ASSERT_EQ(mon.FirstNumber(), dropped) << c.fName;
        ASSERT_EQ(mon.GetCountI(), kRecords - dropped) << c.fName;
        for (qint64 i = 0; i < mon.GetCountI(); ++i)
            ExpectSameRecord(mon, i, all, dropped + i);
    }

    TQvGpibMon mon;
    mon.SetMyAds(5);
    for (qint64 n = 0; n < 10; ++n)
        AddRecordNumber(mon, n);
    mon.DropOldest(25);
    EXPECT_EQ(mon.GetCountI(), 0);
    EXPECT_EQ(mon.FirstNumber(), 10);
    AddRecordNumber(mon, 10);
    ExpectSameRecord(mon, 0, all, 10);
    const quint64 lineage = mon.Lineage();
    mon.Reset();
    EXPECT_EQ(mon.FirstNumber(), 0);
    EXPECT_NE(mon.Lineage(), lineage);
}

TEST(KeepLimit, DropsInStepsNeverPastAHoldAndTrimsToExactlyTheLimit)
{
    constexpr qint64 kLimit = 1000;
    const qint64 step = KeepLimit::Step(kLimit);
    TSharedCapture capture;
    std::unique_ptr<TSharedCapture::THold> hold = capture.Hold(0);
    qint64 added = 0;
    const auto add = [&](qint64 count) {
        for (const qint64 end = added + count; added < end; ++added) {
            const auto write = capture.Write();
            AddRecordNumber(*write, added);
            KeepLimit::AfterAdd(*write, capture, kLimit);
        }
    };

    // Held from record 0: nothing goes, however far past the limit.
    add(kLimit + step + 50);
    EXPECT_EQ(capture.State().fFirstNumber, 0);
    // Let go of a few: so small a drop waits for more.
    hold->Set(100);
    add(1);
    EXPECT_EQ(capture.State().fFirstNumber, 0);
    // Let go of more: they go, and none past the hold.
    hold->Set(2500);
    add(1);
    EXPECT_EQ(capture.State().fFirstNumber, 2500);
    hold.reset();
    // Free: at limit + step the store goes back to the limit, and no sooner.
    add(kLimit + step - capture.State().fRecords);
    EXPECT_EQ(capture.State().fRecords, kLimit + step);
    add(1);
    EXPECT_EQ(capture.State().fRecords, kLimit);

    add(77);
    KeepLimit::Trim(capture, kLimit);
    const TCaptureChange kept = capture.State();
    EXPECT_EQ(kept.fRecords, kLimit);
    EXPECT_EQ(kept.fFirstNumber, added - kLimit);
    TQvGpibMon all;
    for (qint64 n = 0; n < added; ++n)
        AddRecordNumber(all, n);
    const auto read = capture.Read();
    for (qint64 i = 0; i < kLimit; ++i)
        ExpectSameRecord(*read, i, all, added - kLimit + i);
}

class KeepJournal : public TTempDirTest {
protected:
    QString Folder() const { return Path(QStringLiteral("runs")); }
    // What SaveSys writes for records [from, to) of the made-up run.
    QByteArray Saved(qint64 from, qint64 to)
    {
        TQvGpibMon part;
        for (qint64 n = from; n < to; ++n)
            AddRecordNumber(part, n);
        const QString path = Path(QStringLiteral("part.sys"));
        part.SaveSys(path);
        return ReadAll(path);
    }
};

TEST_F(KeepJournal, TheSegmentsOfARunThatDropsHoldEveryRecordInOrderEachAWholeCapture)
{
    constexpr qint64 kLimit = 700;
    constexpr qint64 kPerSegment = 2500;
    constexpr qint64 kRecords = 21'000;
    TSharedCapture capture;
    TJournalSegments segments;
    segments.fRecords = kPerSegment;
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-17T08:30:12Z"), Qt::ISODate);
    const std::unique_ptr<TRunJournal> journal = TRunJournal::StartRun(capture, Folder(), start, segments);
    capture.Write()->Reset();
    // As a run adds them: one record per write, the limit kept after each, while the journal
    // writes behind; now and then the journal catches up, so the store drops between bursts.
    bool droppedBehindTheJournal = false;
    for (qint64 n = 0; n < kRecords; ++n) {
        {
            const auto write = capture.Write();
            AddRecordNumber(*write, n);
            KeepLimit::AfterAdd(*write, capture, kLimit);
            droppedBehindTheJournal = droppedBehindTheJournal || write->FirstNumber() > 0;
        }
        if (n % 3000 == 2999)
            while (capture.HeldFrom() <= n)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(droppedBehindTheJournal);
    journal->Finish();
    ASSERT_FALSE(journal->Failed());
    KeepLimit::Trim(capture, kLimit);
    EXPECT_EQ(capture.State().fRecords, kLimit);
    EXPECT_EQ(capture.State().fFirstNumber, kRecords - kLimit);

    EXPECT_EQ(journal->Records(), kRecords);
    const std::vector<TJournalEntry> entries = JournalFolder::List(Folder());
    ASSERT_EQ(entries.size(), 1u);
    const TJournalEntry& run = entries[0];
    EXPECT_EQ(run.fState, TJournalState::Finished);
    EXPECT_EQ(run.fRecords, kRecords);
    ASSERT_EQ(run.fSegments.size(), 9);
    EXPECT_EQ(QFileInfo(run.fSegments[0]).fileName(), QStringLiteral("run-20261217-083012.sys"));
    EXPECT_EQ(QFileInfo(run.fSegments[1]).fileName(), QStringLiteral("run-20261217-083012.seg0002.sys"));
    for (int s = 0; s < run.fSegments.size(); ++s) {
        const qint64 from = s * kPerSegment;
        EXPECT_EQ(ReadAll(run.fSegments[s]), Saved(from, std::min(from + kPerSegment, kRecords))) << "segment " << s + 1;
        EXPECT_FALSE(QFileInfo::exists(run.fSegments[s] + JournalFolder::kRunning));
    }
}

TEST_F(KeepJournal, ARunFasterThanItsJournalWaitsForItSoMemoryStaysFlat)
{
    constexpr qint64 kLimit = 500;
    constexpr qint64 kRecords = 40'000;
    const qint64 step = KeepLimit::Step(kLimit);
    TSharedCapture capture;
    TJournalSegments segments;
    segments.fRecords = 10'000;
    const std::unique_ptr<TRunJournal> journal =
        TRunJournal::StartRun(capture, Folder(), QDateTime::currentDateTimeUtc(), segments);
    capture.Write()->Reset();
    qint64 most = 0;
    for (qint64 n = 0; n < kRecords; ++n) {
        {
            const auto write = capture.Write();
            AddRecordNumber(*write, n);
            KeepLimit::AfterAdd(*write, capture, kLimit);
            most = std::max(most, write->GetCountI());
        }
        KeepLimit::Pace(capture, kLimit);
    }
    EXPECT_LE(most, kLimit + 2 * step + 1);
    journal->Finish();
    EXPECT_FALSE(journal->Failed());
    EXPECT_EQ(journal->Records(), kRecords);
}

TEST_F(KeepJournal, ARunOverTheBudgetAloneLosesItsOldestSegmentsNeverTheOneBeingWritten)
{
    // An older finished run goes first; then this run's own oldest segments.
    TSharedCapture older;
    for (qint64 n = 0; n < 50; ++n)
        AddRecordNumber(*older.Write(), n);
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-17T08:30:12Z"), Qt::ISODate);
    TRunJournal::StartRun(older, Folder(), start.addSecs(-60))->Finish();
    ASSERT_EQ(JournalFolder::List(Folder()).size(), 1u);

    TSharedCapture capture;
    TJournalSegments segments;
    segments.fRecords = 200;
    TJournalBudget budget;
    budget.fMaxBytes = 400 * 1000; // two or three segments of these records
    segments.fBudget = budget;
    const std::unique_ptr<TRunJournal> journal = TRunJournal::StartRun(capture, Folder(), start, segments);
    for (qint64 n = 0; n < 2000; ++n)
        AddRecordNumber(*capture.Write(), n);
    journal->Finish();
    ASSERT_FALSE(journal->Failed());
    EXPECT_EQ(journal->Segments(), 10);

    const std::vector<TJournalEntry> entries = JournalFolder::List(Folder());
    ASSERT_EQ(entries.size(), 1u);
    const TJournalEntry& run = entries[0];
    EXPECT_EQ(run.fStart, start);
    ASSERT_FALSE(run.fSegments.isEmpty());
    EXPECT_LT(run.fSegments.size(), 10);
    // The last segments stay, in order, and within the budget but for the one written last.
    EXPECT_EQ(QFileInfo(run.fSegments.back()).fileName(), QStringLiteral("run-20261217-083012.seg0010.sys"));
    EXPECT_EQ(run.fPath, run.fSegments.front());
    const int firstKept = 10 - int(run.fSegments.size()) + 1;
    EXPECT_EQ(QFileInfo(run.fSegments.front()).fileName(),
              QStringLiteral("run-20261217-083012.seg%1.sys").arg(firstKept, 4, 10, QLatin1Char('0')));
    EXPECT_LE(run.fBytes - QFileInfo(run.fSegments.back()).size(), budget.fMaxBytes);
}

} // namespace
