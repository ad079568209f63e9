// Writing a capture as a sigrok session: our own import reads back the same records with their line
// states and times, sigrok-cli's GPIB decoder reads the same bytes, and captures whose times leave
// no room, or without times, are drawn as documented.
#include "capture/TQvGpibMon_v001.h"
#include "import/TGpibBusDrawer.h"
#include "import/TSigrokExport.h"
#include "import/TSigrokImport.h"
#include "platform/TFileError.h"
#include "support/TCaptureRecords.h"
#include "support/TFileSizeLimit.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <vector>

namespace {

using TTimeBase = TQvGpibMon::TTimeBase;

const char* const kRealCaptures[] = {"hp1631d-id", "hp33120a-idn", "keithley2015-idn"};
constexpr qint64 kRunStart = 1797393906789012000LL;
constexpr qint64 kUs = 1000;

class TSigrokExportTest : public TTempDirTest {
protected:
    // Exports `store`, imports the file again into `back` and gives the plan it was drawn by.
    TSigrokExportPlan RoundTrip(const TQvGpibMon& store, TQvGpibMon& back)
    {
        const QString path = Path(QStringLiteral("out.sr"));
        const TSigrokExportPlan plan = ExportSigrokSession(store, path);
        const TSigrokImportResult result = ImportSigrokSession(path, back);
        EXPECT_TRUE(result.Ok()) << int(result.fProblem) << " " << result.fDetail.toStdString();
        EXPECT_EQ(result.fSampleRate, plan.SampleRate());
        return plan;
    }

    static void Load(TQvGpibMon& store, const QString& name)
    {
        if (name.endsWith(QLatin1String(".sr")))
            ASSERT_TRUE(ImportSigrokSession(TestDataPath(name), store).Ok()) << name.toStdString();
        else
            ASSERT_EQ(store.LoadSys(TestDataPath(name)).fCode, TLoadSys::Loaded) << name.toStdString();
    }

    // Record i's time, counted from record 0's.
    static qint64 Since0(const TQvGpibMon& store, qint64 i) { return store.TimeNs(i) - store.TimeNs(0); }
};

TEST_F(TSigrokExportTest, RealRecordingsComeBackWithTheirBytesStatesAndTimes)
{
    for (const char* name : kRealCaptures) {
        SCOPED_TRACE(name);
        TQvGpibMon store;
        Load(store, QString::fromLatin1(name) + QStringLiteral(".sr"));
        ASSERT_EQ(store.TimeBase(), TTimeBase::Recording);
        TQvGpibMon back;
        const TSigrokExportPlan plan = RoundTrip(store, back);
        EXPECT_EQ(plan.fMoved, 0);
        ASSERT_EQ(RecordsOf(back), RecordsOf(store));
        ASSERT_EQ(back.TimeBase(), TTimeBase::Recording);
        for (qint64 i = 0; i < store.GetCountI(); ++i)
            EXPECT_LT(std::abs(back.TimeNs(i) - store.TimeNs(i)), qint64(plan.fPeriodNs)) << "record " << i;
    }
}

TEST_F(TSigrokExportTest, CapturesWithoutTimesAreDrawnEvenlyAt1MHz)
{
    for (const char* name : kRealCaptures) {
        SCOPED_TRACE(name);
        TQvGpibMon store;
        Load(store, QString::fromLatin1(name) + QStringLiteral(".sys"));
        ASSERT_FALSE(store.HasTimes());
        TQvGpibMon back;
        const TSigrokExportPlan plan = RoundTrip(store, back);
        EXPECT_EQ(plan.SampleRate(), 1'000'000u);
        ASSERT_EQ(RecordsOf(back), RecordsOf(store));
        // Each record follows the bytes of the one before (six samples a byte) after a 10 µs pause.
        EXPECT_EQ(back.TimeNs(0), 10 * kUs);
        for (qint64 i = 1; i < back.GetCountI(); ++i)
            EXPECT_EQ(back.TimeNs(i) - back.TimeNs(i - 1), (6 * store.GetCountJ(i - 1) + 10) * kUs) << "record " << i;
    }
}

// Host times of a monitor run count from the first record; records stamped closer than their bytes
// take on the bus follow the record before them at once.
TEST_F(TSigrokExportTest, HostTimesKeepTheirDistancesWhereTheBusHasRoom)
{
    struct TCase {
        const char* fName;
        std::vector<qint64> fOffsetsUs; // each record's time after the first, one per record
        qint64 fMoved;
        quint64 fPeriodNs;
    };
    // keithley2015-idn: records of 3, 7, 5, 30, 27 and 2 bytes.
    const TCase cases[] = {
        // 30 bytes in 1 ms: 180 samples of at most 5.55 µs.
        {"a run's millisecond polls", {0, 1000, 2000, 3000, 4000, 6000}, 0, 5000},
        {"microsecond stamps", {0, 19, 1003, 1040, 1221, 1390}, 0, 1000},
        {"two records of one reply", {0, 1000, 1000, 3000, 4000, 5000}, 1, 5000},
        {"a time that steps back", {0, 1000, 2000, 1500, 4000, 5000}, 1, 5000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        TQvGpibMon store;
        const std::vector<TRecordSpec> records = [] {
            TQvGpibMon loaded;
            Load(loaded, QStringLiteral("keithley2015-idn.sys"));
            return RecordsOf(loaded);
        }();
        ASSERT_EQ(records.size(), c.fOffsetsUs.size());
        for (size_t i = 0; i < records.size(); ++i) {
            AddRecords(store, {records[i]});
            store.SetLastTimeNs(kRunStart + c.fOffsetsUs[i] * kUs, TTimeBase::UnixEpoch);
        }
        TQvGpibMon back;
        const TSigrokExportPlan plan = RoundTrip(store, back);
        EXPECT_EQ(plan.fMoved, c.fMoved);
        EXPECT_EQ(plan.fPeriodNs, c.fPeriodNs);
        ASSERT_EQ(RecordsOf(back), records);
        qint64 moved = 0;
        for (qint64 i = 1; i < store.GetCountI(); ++i) {
            const qint64 busy = 6 * store.GetCountJ(i - 1) * qint64(plan.fPeriodNs);
            if (Since0(store, i) >= Since0(back, i - 1) + busy) {
                EXPECT_LT(std::abs(Since0(back, i) - Since0(store, i)), qint64(plan.fPeriodNs)) << "record " << i;
            } else {
                ++moved;
                EXPECT_EQ(Since0(back, i), Since0(back, i - 1) + busy) << "record " << i;
            }
        }
        EXPECT_EQ(moved, c.fMoved);
    }
}

// Every line of the state byte, as the import cuts records: IFC with the first command byte, SRQ
// during data, EOI ending a message, REN dropped along the way.
TEST_F(TSigrokExportTest, EveryBusLineComesBack)
{
    using namespace GpibLine;
    const std::vector<TRecordSpec> records = {
        {GpibMode::Command, "?*@", QByteArray::fromRawData("\x07\x06\x06", 3)},
        {GpibMode::Closing, "OK", QByteArray::fromRawData("\x12\x1A", 2)},
        {GpibMode::Command, "\x18", QByteArray(1, char(Atn | Srq))},
        {GpibMode::ClosingLf, "1\n", QByteArray(2, char(Srq))},
    };
    TQvGpibMon store;
    AddRecords(store, records);
    TQvGpibMon back;
    RoundTrip(store, back);
    EXPECT_EQ(RecordsOf(back), records);
}

// The three-wire handshake in its standard order: the talker asserts DAV once listeners are ready
// (NRFD released), the listeners assert NRFD, release NDAC when they took the byte, the talker
// releases DAV, and NDAC falls again before NRFD lets the next byte come.
TEST(TGpibBusDrawerTest, EachByteIsOneHandshakeInTheStandardOrder)
{
    std::vector<quint16> samples;
    TGpibBusDrawer drawer([&samples](const quint8* data, size_t bytes) {
        for (size_t i = 0; i + 1 < bytes; i += 2)
            samples.push_back(quint16(data[i] | data[i + 1] << 8));
    });
    drawer.DrawRecord(std::vector<quint8>{0x41}, std::vector<quint8>{GpibLine::Eoi}, 1);
    drawer.Finish();
    // DAV, NRFD, NDAC as levels (1 high), the data lines and EOI, per sample.
    struct TStep {
        int fDav, fNrfd, fNdac;
        int fData;
        int fEoi;
    };
    const TStep steps[] = {
        {1, 1, 0, 0xBE, 0}, {0, 1, 0, 0xBE, 0}, {0, 0, 0, 0xBE, 0}, {0, 0, 1, 0xBE, 0},
        {1, 0, 1, 0xBE, 0}, {1, 0, 0, 0xFF, 1}, {1, 1, 0, 0xFF, 1},
    };
    ASSERT_EQ(samples.size(), std::size(steps));
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        const quint16 s = samples[i];
        EXPECT_EQ(s >> 9 & 1, steps[i].fDav);
        EXPECT_EQ(s >> 10 & 1, steps[i].fNrfd);
        EXPECT_EQ(s >> 11 & 1, steps[i].fNdac);
        EXPECT_EQ(s & 0xFF, steps[i].fData);
        EXPECT_EQ(s >> 8 & 1, steps[i].fEoi);
    }
}

TEST_F(TSigrokExportTest, SigrokCliDecodesTheSameBytes)
{
    const QString sigrokCli = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    if (sigrokCli.isEmpty())
        GTEST_SKIP() << "sigrok-cli is not installed (scripts/setup.sh installs it)";
    QStringList lines;
    for (const char* line : {"dio1", "dio2", "dio3", "dio4", "dio5", "dio6", "dio7", "dio8", "eoi", "dav", "nrfd",
                             "ndac", "ifc", "srq", "atn", "ren"})
        lines << QStringLiteral("%1=%2").arg(QLatin1String(line), QString::fromLatin1(line).toUpper());
    for (const char* name : kRealCaptures) {
        for (const QString& source : {QStringLiteral(".sr"), QStringLiteral(".sys")}) {
            SCOPED_TRACE(name + source.toStdString());
            TQvGpibMon store;
            Load(store, QString::fromLatin1(name) + source);
            const QString path = Path(QStringLiteral("out.sr"));
            ExportSigrokSession(store, path);
            // The decoder shows each byte in hex, a command byte (ATN) after a slash.
            QByteArray expected;
            for (qint64 i = 0; i < store.GetCountI(); ++i) {
                const TQvGpibData rec = store.Data(i);
                for (size_t j = 0; j < rec.Dat.size(); ++j)
                    expected += QByteArray("ieee488-1: ") + ((rec.Cnt[j] & GpibLine::Atn) ? "/" : "") +
                                QByteArray(1, char(rec.Dat[j])).toHex() + "\n";
            }
            QProcess process;
            process.start(sigrokCli, {"-i", path, "-P", "ieee488:" + lines.join(':'), "-A", "ieee488=raws"});
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_EQ(process.readAllStandardOutput(), expected);
        }
    }
}

// A recording longer than one piece of the archive (2 Mi samples): a record drawn across the cut
// between two pieces, one in the third piece. Our import and sigrok-cli read the pieces as one
// recording: the same records at their times, the same bytes decoded, every sample counted.
TEST_F(TSigrokExportTest, ARecordingOfSeveralPiecesReadsAsOne)
{
    TQvGpibMon loaded;
    Load(loaded, QStringLiteral("keithley2015-idn.sys"));
    const std::vector<TRecordSpec> all = RecordsOf(loaded);
    // At 1 MHz: the third record's handshakes span samples 2,097,148-2,097,178.
    const qint64 timesUs[] = {0, 101, 2'097'149, 4'500'003};
    const std::vector<TRecordSpec> records(all.begin(), all.begin() + std::size(timesUs));
    TQvGpibMon store;
    for (size_t i = 0; i < records.size(); ++i) {
        AddRecords(store, {records[i]});
        store.SetLastTimeNs(timesUs[i] * kUs, TTimeBase::Recording);
    }
    TQvGpibMon back;
    const TSigrokExportPlan plan = RoundTrip(store, back);
    ASSERT_EQ(plan.SampleRate(), 1'000'000u);
    ASSERT_EQ(RecordsOf(back), records);
    for (qint64 i = 0; i < store.GetCountI(); ++i)
        EXPECT_EQ(back.TimeNs(i), store.TimeNs(i)) << "record " << i;

    const QString sigrokCli = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    if (sigrokCli.isEmpty())
        GTEST_SKIP() << "sigrok-cli is not installed (scripts/setup.sh installs it)";
    const QString path = Path(QStringLiteral("out.sr"));
    QProcess show;
    show.start(sigrokCli, {"-i", path, "--show"});
    ASSERT_TRUE(show.waitForFinished(60000));
    // The last record's 30 bytes from sample 4,500,002 on, and the bus at rest for one sample.
    const quint64 samples = 4'500'002 + 6 * 30 + 1;
    const QByteArray shown = show.readAllStandardOutput();
    EXPECT_TRUE(shown.contains("Samplerate: 1000000\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Logic sample count: " + QByteArray::number(samples) + '\n')) << shown.toStdString();
    QStringList lines;
    for (const QString& line : TGpibBusDrawer::ChannelNames())
        lines << line.toLower() + '=' + line;
    QProcess decode;
    decode.start(sigrokCli, {"-i", path, "-P", "ieee488:" + lines.join(':'), "-A", "ieee488=raws"});
    ASSERT_TRUE(decode.waitForFinished(120000));
    QByteArray expected;
    for (const TRecordSpec& record : records) {
        for (qsizetype j = 0; j < record.fDat.size(); ++j)
            expected += QByteArray("ieee488-1: ") + ((record.fCnt[j] & GpibLine::Atn) ? "/" : "") +
                        record.fDat.mid(j, 1).toHex() + "\n";
    }
    EXPECT_EQ(decode.readAllStandardOutput(), expected) << decode.readAllStandardError().toStdString();
}

TEST_F(TSigrokExportTest, AFailedWriteThrowsWithTheSystemsReasonAndLeavesTheOldFile)
{
    TQvGpibMon store;
    Load(store, QStringLiteral("hp1631d-id.sys"));
    const QString missing = Path(QStringLiteral("no-such-folder/out.sr"));
    try {
        ExportSigrokSession(store, missing);
        ADD_FAILURE() << "no error";
    } catch (const TFileError& error) {
        EXPECT_EQ(error.Fault().fFile, missing);
        EXPECT_EQ(error.Fault().fReason, QStringLiteral("No such file or directory"));
    }
    WriteBytes(QStringLiteral("old.sr"), "old");
    ExportSigrokSession(store, Path(QStringLiteral("old.sr")));
    TQvGpibMon back;
    ASSERT_TRUE(ImportSigrokSession(Path(QStringLiteral("old.sr")), back).Ok());
    EXPECT_EQ(RecordsOf(back), RecordsOf(store));
}

// A disk that runs out while the samples are being drawn: the system's reason, the old file as it
// was, no half-written file left beside it.
TEST_F(TSigrokExportTest, ADiskThatRunsOutMidwayThrowsAndLeavesTheOldFile)
{
    TQvGpibMon loaded;
    Load(loaded, QStringLiteral("keithley2015-idn.sys"));
    const std::vector<TRecordSpec> records = RecordsOf(loaded);
    // Some 25 million samples: several pieces of the archive, hundreds of kilobytes packed.
    TQvGpibMon store;
    for (int i = 0; i < 50'000; ++i)
        AddRecords(store, records);
    WriteBytes(QStringLiteral("old.sr"), "old");
    const QString path = Path(QStringLiteral("old.sr"));
    {
        TFileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.Active()) << limit.Error().toStdString();
        try {
            ExportSigrokSession(store, path);
            ADD_FAILURE() << "no error";
        } catch (const TFileError& error) {
            EXPECT_EQ(error.Fault().fFile, path);
            EXPECT_EQ(error.Fault().fReason, QStringLiteral("File too large"));
        }
    }
    EXPECT_EQ(ReadBytes(QStringLiteral("old.sr")), "old");
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.sr")});
}

} // namespace
