// The capture store: name tables, own address, record growth and its compact storage.
#include "capture/TQvGpibMon_v001.h"
#include "support/TCaptureRecords.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

TEST(TQvGpibMon, NewStoreIsEmptyWithNoOwnAddress)
{
    TQvGpibMon store;
    EXPECT_EQ(store.GetCountI(), 0);
    EXPECT_EQ(store.GetCountJ(0), 0);
    EXPECT_EQ(store.MyAdrs(), 0);
    EXPECT_EQ(store.MapCnt[0x20], "LSN(0)");
    EXPECT_EQ(store.MapCnt[0x40], "TKA(0)");
    EXPECT_TRUE(store.SL.isEmpty());
    EXPECT_TRUE(store.BinData.isEmpty());
    // Address 0 is not the own address of a new store, so its talk address enables nothing.
    store.AddI(GpibMode::Command);
    EXPECT_EQ(store.AddJ(0x40, 0x04), "TKA(0)");
    EXPECT_FALSE(store.Data(0).TxEnb);
}

TEST(TQvGpibMon, DataNames)
{
    const TQvGpibMon store;
    const struct {
        int byte;
        const char* name;
    } cases[] = {
        {0x00, "[NUL]"}, {0x07, "[BEL]"}, {0x0A, "[LF]"}, {0x0D, "[CR]"}, {0x19, "[EM]"}, {0x1B, "[ESC]"},
        {0x1F, "[US]"},  {0x20, " "},     {0x41, "A"},    {0x7E, "~"},    {0x7F, "[DEL]"}, {0x80, "[80]"},
        {0xAF, "[AF]"},  {0xFF, "[FF]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.MapDat[c.byte], QLatin1String(c.name)) << c.byte;
    for (int b = 0x21; b < 0x7F; ++b)
        EXPECT_EQ(store.MapDat[b], QString(QChar(b)));
}

TEST(TQvGpibMon, CommandNames)
{
    const TQvGpibMon store;
    const struct {
        int byte;
        const char* name;
    } cases[] = {
        {0x00, "---"}, {0x01, "GTL"}, {0x02, "---"}, {0x04, "SDC"}, {0x05, "PPC"}, {0x08, "GET"},
        {0x09, "TCT"}, {0x11, "LLO"}, {0x14, "DCL"}, {0x15, "PPU"}, {0x18, "SPE"}, {0x19, "SPD"},
        {0x1A, "---"}, {0x25, "LSN(5)"}, {0x3E, "LSN(30)"}, {0x3F, "UNL"}, {0x4A, "TKA(10)"},
        {0x5E, "TKA(30)"}, {0x5F, "UNT"}, {0x60, "---"}, {0xFF, "---"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.MapCnt[c.byte], QLatin1String(c.name)) << c.byte;
}

TEST(TQvGpibMon, SetMyAdsMovesTheOwnMarking)
{
    TQvGpibMon store;
    store.SetMyAds(5);
    store.SetMyAds(7);
    EXPECT_EQ(store.MapCnt[0x25], "LSN(5)");
    EXPECT_EQ(store.MapCnt[0x45], "TKA(5)");
    EXPECT_EQ(store.MapCnt[0x27], "MLA(7)");
    EXPECT_EQ(store.MapCnt[0x47], "MTA(7)");
    EXPECT_EQ(store.MyAdrs(), 7);

    store.SetMyAds(30);
    EXPECT_EQ(store.MapCnt[0x3E], "MLA(30)");
    EXPECT_EQ(store.MapCnt[0x5E], "MTA(30)");
    EXPECT_EQ(store.MapCnt[0x3F], "UNL");
    EXPECT_EQ(store.MapCnt[0x5F], "UNT");

    // 31 and above only remove the marking; the last accepted address is still reported.
    store.SetMyAds(7);
    store.SetMyAds(31);
    int marked = 0;
    for (const QString& name : store.MapCnt)
        marked += name.startsWith(QLatin1String("MLA")) || name.startsWith(QLatin1String("MTA"));
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(store.MapCnt[0x27], "LSN(7)");
    EXPECT_EQ(store.MyAdrs(), 7);
}

TEST(TQvGpibMon, AddJNamesTheByteAndFlagsTheOwnTalkAddress)
{
    TQvGpibMon store;
    store.SetMyAds(5);
    store.AddI(GpibMode::Command);
    EXPECT_EQ(store.AddJ(0x3F, 0x04), "UNL");
    EXPECT_FALSE(store.Data(0).TxEnb);
    EXPECT_EQ(store.AddJ(0x45, 0x04), "MTA(5)");
    EXPECT_TRUE(store.Data(0).TxEnb);
    EXPECT_EQ(store.AddJ(0x5F, 0x04), "UNT");
    EXPECT_TRUE(store.Data(0).TxEnb) << "the flag never returns to false";

    store.AddI(GpibMode::ClosingCrLf);
    EXPECT_EQ(store.AddJ(0x45, 0x00), "E");
    EXPECT_FALSE(store.Data(1).TxEnb);
    store.AddI(GpibMode::Sent);
    EXPECT_EQ(store.AddJ(0x0D, 0), "[CR]");
    store.AddI(3);
    EXPECT_EQ(store.AddJ(0x19, 0), "[EM]");

    // The flag is decided when the byte is added: a later change of address changes no record.
    store.SetMyAds(6);
    EXPECT_TRUE(store.Data(0).TxEnb);
    store.AddI(GpibMode::Command);
    store.AddJ(0x45, 0x04);
    EXPECT_FALSE(store.Data(4).TxEnb);

    EXPECT_EQ(RecordsOf(store)[0], (TRecordSpec{1, "\x3f\x45\x5f", "\x04\x04\x04", true}));
    EXPECT_EQ(store.GetCountJ(0), 3);
    EXPECT_EQ(store.GetCountJ(-1), 0);
    EXPECT_EQ(store.GetCountJ(store.GetCountI()), 0);
}

TEST(TQvGpibMon, AddJWithoutRecordIsDropped)
{
    TQvGpibMon store;
    EXPECT_EQ(store.AddJ(0x41, 0), QString());
    EXPECT_EQ(store.GetCountI(), 0);
}

TEST(TQvGpibMon, ResetKeepsAddressAndOutputBuffers)
{
    TQvGpibMon store;
    store.SetMyAds(5);
    AddRecords(store, {{GpibMode::Closing, "AB"}, {GpibMode::Command, "\x45"}});
    store.ExeFormAsc();
    store.ExeFormBin();
    store.Reset();
    EXPECT_EQ(store.GetCountI(), 0);
    EXPECT_EQ(store.GetCountJ(0), 0);
    EXPECT_EQ(store.SL, QStringList{"AB"});
    EXPECT_EQ(store.BinData, "AB");
    EXPECT_EQ(store.MapCnt[0x45], "MTA(5)");
    // The store is usable again after the reset.
    AddRecords(store, {{12, "Z", "\x08"}});
    EXPECT_EQ(RecordsOf(store), (std::vector<TRecordSpec>{{12, "Z", "\x08"}}));
}

TEST(TQvGpibMon, OutOfRangeViewIsEmpty)
{
    TQvGpibMon store;
    AddRecords(store, {{3, "A"}});
    for (qint64 index : {qint64(-1), qint64(1)}) {
        const TQvGpibData rec = store.Data(index);
        EXPECT_EQ(rec.Mode, 0);
        EXPECT_TRUE(rec.Dat.empty());
        EXPECT_TRUE(rec.Cnt.empty());
    }
}

// Records of every size, empty ones between them and single records of several megabytes, so that
// records cross block boundaries, move to fresh blocks and enlarge their own: every byte must come
// back where it was put.
TEST(TQvGpibMon, StorageKeepsEveryRecordIntactAcrossBlocks)
{
    std::mt19937 random(488);
    std::vector<TRecordSpec> expected;
    auto randomRecord = [&](qsizetype length) {
        TRecordSpec r{static_cast<quint8>(random() % 256), QByteArray(length, 0), QByteArray(length, 0)};
        for (qsizetype j = 0; j < length; ++j) {
            r.fDat[j] = static_cast<char>(random());
            r.fCnt[j] = static_cast<char>(random());
        }
        r.fMode = r.fMode == GpibMode::Command ? 3 : r.fMode; // keep TxEnb out of this test
        return r;
    };
    for (int i = 0; i < 6000; ++i) {
        const unsigned pick = random() % 100;
        const qsizetype length = pick < 10 ? 0 : pick < 95 ? random() % 31 : pick < 99 ? random() % 5000 : 300000;
        expected.push_back(randomRecord(length));
    }
    expected.push_back(randomRecord(3 * 1024 * 1024)); // grows its block in place past the large size
    expected.push_back(randomRecord(0));
    expected.push_back(randomRecord(7));

    TQvGpibMon store;
    AddRecords(store, expected);
    ASSERT_EQ(store.GetCountI(), qint64(expected.size()));
    const std::vector<TRecordSpec> stored = RecordsOf(store);
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(stored[i], expected[i]) << "record " << i;
        ASSERT_EQ(store.GetCountJ(qint64(i)), expected[i].fDat.size());
    }
}

} // namespace

namespace {

TEST(TQvGpibMon, RecordTimesAppearWithTheFirstAndGoWithReset)
{
    TQvGpibMon store;
    store.AddI(GpibMode::Command);
    store.AddJ(0x3F, 0x04);
    EXPECT_FALSE(store.HasTimes());
    EXPECT_EQ(store.TimeNs(0), TQvGpibMon::kNoTime);

    store.AddI(GpibMode::Closing);
    store.SetLastTimeNs(2000, TQvGpibMon::TTimeBase::Recording);
    store.AddI(GpibMode::Closing);
    store.SetLastTimeNs(5000, TQvGpibMon::TTimeBase::UnixEpoch); // another base: ignored
    store.AddI(GpibMode::Closing);
    store.SetLastTimeNs(9000, TQvGpibMon::TTimeBase::Recording);
    ASSERT_TRUE(store.HasTimes());
    EXPECT_EQ(store.TimeBase(), TQvGpibMon::TTimeBase::Recording);
    const qint64 expected[] = {TQvGpibMon::kNoTime, 2000, TQvGpibMon::kNoTime, 9000};
    for (qint64 i = 0; i < 4; ++i)
        EXPECT_EQ(store.TimeNs(i), expected[i]) << "record " << i;
    EXPECT_EQ(store.TimeNs(4), TQvGpibMon::kNoTime);

    store.Reset();
    EXPECT_FALSE(store.HasTimes());
    store.AddI(GpibMode::Closing);
    EXPECT_EQ(store.TimeNs(0), TQvGpibMon::kNoTime);
}

TEST(TQvGpibMon, RecordTimesComeBackAsSetAcrossLongGapsAndSteps)
{
    // Times are kept as 32-bit offsets from a base: gaps longer than 4.29 s, steps back, the ends of
    // the range, records without a time and a time set twice must all come back as set.
    const qint64 start = 1797393906789012000LL;
    const qint64 times[] = {
        start,
        start + 1000,
        start + 4294967294LL,  // the farthest offset one base holds
        start + 4294967295LL,  // one more: a new base
        start + 4294967295LL - 5,
        TQvGpibMon::kNoTime,
        std::numeric_limits<qint64>::max(),
        0,
        123,
        start,
    };
    TQvGpibMon store;
    for (const qint64 t : times) {
        store.AddI(GpibMode::Closing);
        store.SetLastTimeNs(t, TQvGpibMon::TTimeBase::UnixEpoch);
    }
    store.SetLastTimeNs(start + 7, TQvGpibMon::TTimeBase::UnixEpoch); // the last one again
    for (size_t i = 0; i + 1 < std::size(times); ++i)
        EXPECT_EQ(store.TimeNs(qint64(i)), times[i]) << "record " << i;
    EXPECT_EQ(store.TimeNs(qint64(std::size(times)) - 1), start + 7);

    // A long run stamped every millisecond.
    TQvGpibMon run;
    for (qint64 i = 0; i < 20000; ++i) {
        run.AddI(GpibMode::Closing);
        run.SetLastTimeNs(start + i * 1000000, TQvGpibMon::TTimeBase::UnixEpoch);
    }
    for (qint64 i = 0; i < 20000; ++i)
        ASSERT_EQ(run.TimeNs(i), start + i * 1000000) << "record " << i;
}

} // namespace

namespace {

TEST(TQvGpibMon, StretchReadersSeeWhatDataAndTimeNsGive)
{
    // Records across several blocks (one grown in place, one moved), records without a time, gaps
    // that start new time bases, the oldest records dropped: a stretch read in one go gives for
    // every record what Data and TimeNs give for it alone, whatever its bounds.
    std::mt19937 random(1988);
    TQvGpibMon store;
    qint64 time = 1797393906789012000LL;
    for (int i = 0; i < 9000; ++i) {
        const unsigned pick = random() % 1000;
        const qsizetype length = pick < 100 ? 0 : pick < 995 ? random() % 31 : pick < 999 ? random() % 5000 : 2000000;
        QByteArray dat(length, 0);
        QByteArray cnt(length, 0);
        for (qsizetype j = 0; j < length; ++j) {
            dat[j] = static_cast<char>(random());
            cnt[j] = static_cast<char>(random());
        }
        store.AddI(i % 2 ? GpibMode::Command : GpibMode::Closing);
        for (qsizetype j = 0; j < length; ++j)
            store.AddJ(static_cast<quint8>(dat[j]), static_cast<quint8>(cnt[j]));
        time += random() % 50 == 0 ? 5'000'000'000LL : 1'000'000;
        if (i > 200 && random() % 10 != 0)
            store.SetLastTimeNs(time, TQvGpibMon::TTimeBase::UnixEpoch);
    }
    for (const qint64 drop : {qint64(0), qint64(3001)}) {
        store.DropOldest(drop);
        const qint64 count = store.GetCountI();
        const std::pair<qint64, qint64> stretches[] = {{0, count}, {-5, 3}, {count - 2, count + 5}, {17, 17}, {4000, 4100}};
        for (const auto& [from, to] : stretches) {
            qint64 index = std::max<qint64>(from, 0);
            store.ForEachRecord(from, to, [&](const TQvGpibData& data, qint64 timeNs) {
                const TQvGpibData alone = store.Data(index);
                ASSERT_EQ(data.Mode, alone.Mode) << "record " << index;
                ASSERT_EQ(data.TxEnb, alone.TxEnb) << "record " << index;
                ASSERT_TRUE(std::ranges::equal(data.Dat, alone.Dat)) << "record " << index;
                ASSERT_TRUE(std::ranges::equal(data.Cnt, alone.Cnt)) << "record " << index;
                ASSERT_EQ(timeNs, store.TimeNs(index)) << "record " << index;
                ++index;
            });
            EXPECT_EQ(index, std::max(std::min(to, count), std::max<qint64>(from, 0))) << "stretch " << from << ".." << to;
        }
    }
}

} // namespace
