// The system data file (save, load, what loading accepts and rejects) and the checksum.
#include "capture/TQvGpibMon_v001.h"
#include "capture/TQvGpibMon_v001_TimeField.h"
#include "platform/TAnsiText.h"
#include "platform/TFileError.h"
#include "settings/TQvSysUtils_v021.h"
#include "support/TCaptureRecords.h"
#include "support/TChildTest.h"
#include "support/TRecordingUiServices.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDevice>
#include <sys/resource.h>
#include <limits>
#include <unistd.h>
#include <random>

namespace {

const QString kNotSystemData = QString::fromUtf8("システム データ と異なるので読み込みを中止しました");

class TQvGpibMonSysFile : public TTempDirTest {
protected:
    // Loads `bytes` from a file into a store that held one record before; the outcome is kept in
    // fOutcome.
    std::vector<TRecordSpec> Load(const QByteArray& bytes, quint8 ownAddress = 255)
    {
        WriteBytes("in.sys", bytes);
        TQvGpibMon store;
        store.SetMyAds(ownAddress);
        AddRecords(store, {{12, "previous"}});
        fOutcome = store.LoadSys(Path("in.sys"));
        return RecordsOf(store);
    }

    // The store tells its outcome and never opens a box itself.
    void ExpectRejected(const TOutcome<TLoadSys>& outcome)
    {
        EXPECT_EQ(outcome.fCode, TLoadSys::NotSystemData);
        EXPECT_EQ(outcome.fMessage, kNotSystemData);
        EXPECT_FALSE(outcome);
        EXPECT_TRUE(fUi.fBoxes.empty());
    }

    TLoadSysOutcome fOutcome;
    TRecordingUiServices fUi;
};

TEST_F(TQvGpibMonSysFile, SaveWritesOneLinePerRecord)
{
    TQvGpibMon store;
    AddRecords(store, {{1, "\x3f", "\x04"}, {10, ""}, {12, "1,2", "\x02\x02\x08"}, {0xAB, "\xff", "\xe0"}});
    store.SaveSys(Path("out.sys"));
    EXPECT_EQ(ReadBytes("out.sys"), QByteArray("$01   $3F   $04\r\n"
                                               "$0A    \r\n"
                                               "$0C   $31 $2C $32   $02 $02 $08\r\n"
                                               "$AB   $FF   $E0\r\n"));
}

TEST_F(TQvGpibMonSysFile, SaveOfAnEmptyStoreIsAnEmptyFileThatLoadingRejects)
{
    TQvGpibMon store;
    store.SaveSys(Path("empty.sys"));
    EXPECT_EQ(ReadBytes("empty.sys"), QByteArray());
    EXPECT_TRUE(QFile::exists(Path("empty.sys")));
    AddRecords(store, {{12, "A"}});
    ExpectRejected(store.LoadSys(Path("empty.sys")));
    EXPECT_EQ(store.GetCountI(), 0);
}

TEST_F(TQvGpibMonSysFile, RealCapturesLoadAndSaveByteForByte)
{
    for (const char* name : {"hp1631d-id.sys", "hp33120a-idn.sys", "keithley2015-idn.sys"}) {
        QFile original(TestDataPath(name));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = original.readAll();
        TQvGpibMon store;
        ASSERT_EQ(store.LoadSys(original.fileName()).fCode, TLoadSys::Loaded);
        EXPECT_EQ(store.GetCountI(), bytes.count('\n')) << name;
        store.SaveSys(Path("again.sys"));
        EXPECT_EQ(ReadBytes("again.sys"), bytes) << name;
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TQvGpibMonSysFile, SaveAndLoadGiveBackEveryRecord)
{
    std::vector<TRecordSpec> records;
    for (int mode = 0; mode < 256; ++mode) {
        QByteArray dat, cnt;
        for (int j = 0; j < mode % 40; ++j) {
            dat += char((mode * 7 + j) & 0xFF);
            cnt += char((mode + j * 13) & 0xFF);
        }
        records.push_back({quint8(mode), dat, cnt});
    }
    records.push_back({3, QByteArray(5000, 'x'), QByteArray(5000, '\x1f')}); // far more than 30 bytes
    TQvGpibMon store;
    AddRecords(store, records);
    store.SaveSys(Path("all.sys"));
    TQvGpibMon loaded;
    ASSERT_EQ(loaded.LoadSys(Path("all.sys")).fCode, TLoadSys::Loaded);
    EXPECT_EQ(RecordsOf(loaded), records);
}

TEST_F(TQvGpibMonSysFile, RejectedFilesLeaveAnEmptyStore)
{
    const QByteArray rejected[] = {
        "",
        " $01   $3F   $04\r\n",
        "\r\n$01   $3F   $04\r\n",
        "10 65 0\r\n",
        "\t$0A\r\n",
        "\x89\x50\x4e\x47\r\n\x1a\n\x00\x00\x00\rIHDR",
        QByteArray(1 << 20, '\0'),
    };
    for (const QByteArray& bytes : rejected) {
        EXPECT_EQ(Load(bytes), std::vector<TRecordSpec>{}) << bytes.left(20).toHex().constData();
        ExpectRejected(fOutcome);
    }
}

// Bytes this process has read from files so far (the kernel's count of read() bytes), or -1.
qint64 BytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

TEST_F(TQvGpibMonSysFile, AFileOfSomethingElseIsRefusedByItsFirstByteAlone)
{
    // Sparse files of 4 GiB with no line feed: reading the first line would take all of it into
    // memory; the refusal must neither read it nor keep it. CRs before the first character do not
    // count, as every line drops them.
    for (const QByteArray& start : {QByteArray("X"), QByteArray("\r\r\r PK\x03\x04"), QByteArray(" $01")}) {
        const QString path = Path("huge.bin");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(start), start.size());
            if (!file.resize(qint64(4) << 30))
                GTEST_SKIP() << "the file system here does not take a sparse file of 4 GiB";
        }
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const qint64 readBefore = BytesReadSoFar();
        TQvGpibMon store;
        AddRecords(store, {{12, "A"}});
        const TOutcome<TLoadSys> outcome = store.LoadSys(path);
        const qint64 readAfter = BytesReadSoFar();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(store.GetCountI(), 0);
        ExpectRejected(outcome);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak resident set grew by KiB";
        if (readBefore >= 0) {
            EXPECT_LT(readAfter - readBefore, 1024 * 1024) << "bytes read from " << start.toHex().constData();
        }
    }
}

struct TLoadCase {
    const char* fName;
    QByteArray fBytes;
    std::vector<TRecordSpec> fRecords;
};

TEST_F(TQvGpibMonSysFile, LoadAcceptsTheWholeFieldSyntax)
{
    const TLoadCase cases[] = {
        {"commas", "$0A,$41,$00", {{10, "A", QByteArray(1, 0)}}},
        {"decimal fields after the first line", "$0C\n10 65 0\n", {{12, "", ""}, {10, "A", QByteArray(1, 0)}}},
        {"an even field count drops the last", "$0A $41 $42 $00", {{10, "A", "B"}}},
        {"two fields are a mode only", "$0A $41", {{10, "", ""}}},
        {"low 8 bits of wider numbers", "$1FF", {{0xFF, "", ""}}},
        {"a blank line is a record of mode 0", "$0C $31 $02\r\n\r\n$0B\r\n", {{12, "1", "\x02"}, {0, "", ""}, {11, "", ""}}},
        {"no line end after the last line", "$0C $31 $02", {{12, "1", "\x02"}}},
        {"LF alone ends lines", "$01\n$02\n", {{1, "", ""}, {2, "", ""}}},
        {"CRs are dropped wherever they stand", "$0\rA $4\r1 $0\r\r0\r\n", {{10, "A", QByteArray(1, 0)}}},
        {"tabs, commas and blank runs", "$0C\t ,$41,,\t$42  $08 ,$09 ,", {{12, "AB", "\x08\x09"}}},
        {"lower-case hex and other prefixes", "$0c $ff 0x41 x42 $0a 0X0B $0c", {{12, "\xff\x41\x42", "\x0a\x0b\x0c"}}},
        {"out-of-range and signed numbers",
         "$0C 300 -5 +7 $FFFFFFFF 2147483648 $0 $0 $0 $0 $0",
         {{12, QByteArray::fromHex("2cfb07ff00"), QByteArray(5, 0)}}},
        {"malformed fields keep the digits read",
         "$0C $4G 12x $ x - $1 $2 $3 $4 $5 $6",
         {{12, QByteArray::fromHex("040c000000"), QByteArray::fromHex("0102030405")}}},
        {"characters of the code page are ordinary field text",
         "$0C \x93\xfa\x96\x7b 1\x81\x40 $1",
         {{12, QByteArray("\x00", 1), "\x01"}}},
        {"a failed conversion keeps its digits without the sign",
         "$0C -12 -12\x93\xfa $0\x82\xa0 \xef $1 $2 $3 $4",
         {{12, QByteArray::fromHex("f40c0000"), QByteArray::fromHex("01020304")}}},
        {"a field running to the end of a huge value", "$0C 99999999999 $1", {{12, "\xff", "\x01"}}},
    };
    for (const TLoadCase& c : cases) {
        EXPECT_EQ(Load(c.fBytes), c.fRecords) << c.fName;
        EXPECT_EQ(fOutcome.fCode, TLoadSys::Loaded) << c.fName;
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
}

// A line that is not numbers still loads as the reading rule takes it (older files load as they
// always did), but the outcome counts such lines and names the first, so that the user is told.
TEST_F(TQvGpibMonSysFile, LinesWithFieldsThatAreNotNumbersAreCountedAndLoadAsBefore)
{
    const struct {
        const char* fName;
        QByteArray fBytes;
        std::vector<TRecordSpec> fRecords;
        qint64 fLines;
        qint64 fFirst;
    } cases[] = {
        {"a garbage line between two records: a phantom byte 0x00",
         "$0C   $41   $02\r\nthis line is garbage\r\n$0B   $42   $02\r\n",
         {{12, "A", "\x02"}, {0, QByteArray(1, 0), QByteArray(1, 0)}, {11, "B", "\x02"}}, 1, 2},
        {"a file of CR line ends is one line",
         "$0C   $41   $02\r$0B   $42   $02\r",
         {{12, "A\x02", "B\x02"}}, 1, 1},
        {"every such line counts", "$01\r\n$0C $4G $02\r\n$01\r\nx\r\n$0A $41 $00 junk\r\n",
         {{1, "", ""}, {12, "\x04", "\x02"}, {1, "", ""}, {0, "", ""}, {10, "A", QByteArray(1, 0)}}, 3, 2},
        {"times, blank lines and every number form are numbers",
         "$0C $31 $02 $18F1A03C379C5220\r\n\r\n$0A,65 0x00 X1 -5 +7 300\r\n$0C   $31   $02 $00000000000000000\r\n",
         {{12, "1", "\x02"}, {0, "", ""}, {10, QByteArray("A\x00\x01", 3), QByteArray::fromHex("fb072c")}, {12, "1", "\x02"}},
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(Load(c.fBytes), c.fRecords);
        const TLoadSysOutcome& outcome = fOutcome;
        EXPECT_EQ(outcome.fCode, TLoadSys::Loaded);
        EXPECT_EQ(outcome.fNonNumberLines, c.fLines);
        EXPECT_EQ(outcome.fFirstNonNumberLine, c.fFirst);
    }
    // The real captures have none.
    for (const char* name : {"hp1631d-id.sys", "hp33120a-idn.sys", "keithley2015-idn.sys"}) {
        TQvGpibMon store;
        EXPECT_EQ(store.LoadSys(TestDataPath(name)).fNonNumberLines, 0) << name;
    }
}

// Every record's time, kNoTime where it has none.
std::vector<qint64> TimesOf(const TQvGpibMon& store)
{
    std::vector<qint64> times;
    for (qint64 i = 0; i < store.GetCountI(); ++i)
        times.push_back(store.TimeNs(i));
    return times;
}

// The records as a reader would see them that knows nothing of times: each line counted in fields,
// field 1 the mode, then N data bytes and N state bytes, any field left over ignored.
std::vector<TRecordSpec> ReadByFieldCount(const QByteArray& file)
{
    std::vector<TRecordSpec> records;
    for (const QByteArray& raw : file.split('\n')) {
        const QString line = QString::fromLatin1(raw).remove(QLatin1Char('\r'));
        if (raw.isEmpty())
            continue;
        const qint32 bytes = (TQvSysUtils::ExtractStringMaxN(line) - 1) / 2;
        quint8 value = 0;
        TQvSysUtils::ExtractByteA(line, 1, value);
        TRecordSpec record(value, {}, {});
        for (qint32 i = 2; i <= bytes + 1; ++i) {
            TQvSysUtils::ExtractByteA(line, i, value);
            record.fDat += char(value);
            TQvSysUtils::ExtractByteA(line, i + bytes, value);
            record.fCnt += char(value);
        }
        records.push_back(record);
    }
    return records;
}

TEST_F(TQvGpibMonSysFile, HostTimesSurviveSaveAndLoadInATrailingField)
{
    TQvGpibMon store;
    AddRecords(store, {{1, "\x3f", "\x04"}});
    store.SetLastTimeNs(0x18F1A03C379C5220LL, TQvGpibMon::TTimeBase::UnixEpoch);
    AddRecords(store, {{10, ""}});
    store.SetLastTimeNs(0x18F1A03C379C5220LL + 1000, TQvGpibMon::TTimeBase::UnixEpoch);
    AddRecords(store, {{12, "1,2", "\x02\x02\x08"}}); // no time
    AddRecords(store, {{3, "x", "\x02"}});
    store.SetLastTimeNs(0x42, TQvGpibMon::TTimeBase::UnixEpoch); // short times get three digits
    store.SaveSys(Path("timed.sys"));
    const QByteArray file = ReadBytes("timed.sys");
    EXPECT_EQ(file, QByteArray("$01   $3F   $04 $18F1A03C379C5220\r\n"
                               "$0A     $18F1A03C379C5608\r\n"
                               "$0C   $31 $2C $32   $02 $02 $08\r\n"
                               "$03   $78   $02 $042\r\n"));

    TQvGpibMon loaded;
    ASSERT_EQ(loaded.LoadSys(Path("timed.sys")).fCode, TLoadSys::Loaded);
    EXPECT_EQ(RecordsOf(loaded), RecordsOf(store));
    EXPECT_EQ(loaded.TimeBase(), TQvGpibMon::TTimeBase::UnixEpoch);
    EXPECT_EQ(TimesOf(loaded), TimesOf(store));
    loaded.SaveSys(Path("again.sys"));
    EXPECT_EQ(ReadBytes("again.sys"), file);
    // A reader that only counts fields sees the same records.
    EXPECT_EQ(ReadByFieldCount(file), RecordsOf(store));
}

TEST_F(TQvGpibMonSysFile, RecordingTimesAreMarkedByTheirFirstField)
{
    TQvGpibMon store;
    AddRecords(store, {{1, "\x3f", "\x04"}}); // no time: the mark goes on the next line
    AddRecords(store, {{12, "A", "\x0a"}});
    store.SetLastTimeNs(0, TQvGpibMon::TTimeBase::Recording);
    AddRecords(store, {{12, "B", "\x0a"}});
    store.SetLastTimeNs(10562348, TQvGpibMon::TTimeBase::Recording);
    store.SaveSys(Path("recording.sys"));
    const QByteArray file = ReadBytes("recording.sys");
    EXPECT_EQ(file, QByteArray("$01   $3F   $04\r\n"
                               "$0C   $41   $0A $00000000000000000\r\n"
                               "$0C   $42   $0A $A12B2C\r\n"));
    TQvGpibMon loaded;
    ASSERT_EQ(loaded.LoadSys(Path("recording.sys")).fCode, TLoadSys::Loaded);
    EXPECT_EQ(loaded.TimeBase(), TQvGpibMon::TTimeBase::Recording);
    EXPECT_EQ(TimesOf(loaded), TimesOf(store));
    EXPECT_EQ(RecordsOf(loaded), RecordsOf(store));
    loaded.SaveSys(Path("again.sys"));
    EXPECT_EQ(ReadBytes("again.sys"), file);
    EXPECT_EQ(ReadByFieldCount(file), RecordsOf(store));
}

TEST_F(TQvGpibMonSysFile, OnlyATrailingFieldOfTheTimeShapeIsATime)
{
    constexpr qint64 kNo = TQvGpibMon::kNoTime;
    const struct {
        const char* fLine;
        qint64 fTime;
    } cases[] = {
        {"$0C $31 $02 $03F", 0x3F},
        {"$0C $31 $02 $7FFFFFFFFFFFFFFF", std::numeric_limits<qint64>::max()},
        {"$0C $31 $02,$3e8", 1000},
        {"$0C $31 $02 $3F", kNo},                 // a byte, not a time
        {"$0C $31 $02 $8000000000000000", kNo},   // beyond a signed 64-bit time
        {"$0C $31 $02 $000000000000000000", kNo}, // 18 digits
        {"$0C $31 $02 $12G", kNo},
        {"$0C $31 $02 0x123", kNo},
        {"$0C $31 $02 $123 $456", kNo},           // an odd field count has nothing left over
    };
    for (const auto& c : cases) {
        WriteBytes("one.sys", c.fLine);
        TQvGpibMon store;
        ASSERT_EQ(store.LoadSys(Path("one.sys")).fCode, TLoadSys::Loaded);
        ASSERT_EQ(store.GetCountI(), 1) << c.fLine;
        EXPECT_EQ(store.TimeNs(0), c.fTime) << c.fLine;
        EXPECT_EQ(store.HasTimes(), c.fTime != kNo) << c.fLine;
    }
}

TEST_F(TQvGpibMonSysFile, LoadedCommandRecordsGetTxEnbFromTheOwnAddressAtLoading)
{
    const QByteArray file = "$01   $3F $45   $04 $04\r\n$0C   $45   $00\r\n";
    std::vector<TRecordSpec> withOwn = Load(file, 5);
    ASSERT_EQ(withOwn.size(), 2u);
    EXPECT_TRUE(withOwn[0].fTxEnb);
    EXPECT_FALSE(withOwn[1].fTxEnb);
    EXPECT_FALSE(Load(file, 255)[0].fTxEnb);
}

TEST_F(TQvGpibMonSysFile, MissingFileOrFolderIsFalseAndKeepsTheRecords)
{
    QDir(fDir.path()).mkdir("folder.sys");
    for (const QString& name : {Path("missing.sys"), Path("folder.sys")}) {
        TQvGpibMon store;
        AddRecords(store, {{12, "kept"}});
        EXPECT_EQ(store.LoadSys(name).fCode, TLoadSys::NotAFile);
        EXPECT_EQ(RecordsOf(store), (std::vector<TRecordSpec>{{12, "kept", QByteArray(4, 0)}}));
    }
    EXPECT_TRUE(fUi.fBoxes.empty());
}

TEST_F(TQvGpibMonSysFile, UnreadableFileThrowsBeforeTheStoreIsTouched)
{
    // Root reads files without read permission.
    if (::geteuid() == 0) {
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    WriteBytes("locked.sys", "$0C   $41   $00\r\n");
    QFile::setPermissions(Path("locked.sys"), QFileDevice::Permissions());
    QFile probe(Path("locked.sys"));
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly)) << "these rights read any file: no unreadable file can be made";
    TQvGpibMon store;
    AddRecords(store, {{12, "kept"}});
    EXPECT_THROW(store.LoadSys(Path("locked.sys")), TFileError);
    EXPECT_EQ(store.GetCountI(), 1);
}

TEST_F(TQvGpibMonSysFile, SaveToAnUnwritablePlaceThrows)
{
    TQvGpibMon store;
    AddRecords(store, {{12, "A"}});
    EXPECT_THROW(store.SaveSys(Path("missing-folder/out.sys")), TFileError);
}

// Lines of megabytes (a single record of a million bytes, or a binary file that happens to start
// with "$") load in one pass over the line.
TEST_F(TQvGpibMonSysFile, HugeLinesLoad)
{
    const int count = 1000000;
    QByteArray line = "$0C  ";
    line.reserve(8 * count + 16);
    for (int i = 0; i < count; ++i)
        line += " $41";
    line += "  ";
    for (int i = 0; i < count; ++i)
        line += " $08";
    const std::vector<TRecordSpec> records = Load(line + "\r\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].fDat, QByteArray(count, 'A'));
    EXPECT_EQ(records[0].fCnt, QByteArray(count, '\x08'));

    QByteArray junk = "$";
    for (int i = 0; i < 4 * 1024 * 1024; ++i)
        junk += char((i * 2654435761u) >> 24);
    const std::vector<TRecordSpec> junkRecords = Load(junk);
    EXPECT_GE(junkRecords.size(), 1u);
    EXPECT_TRUE(fUi.fBoxes.empty());
}

// What the reading rule gives for `file`, by the book: lines cut at LF with every CR dropped and
// decoded from the code page, then counted and read field by field with the field readers. An
// empty result for a rejected file.
std::vector<TRecordSpec> ReadByTheFieldReaders(const QByteArray& file, quint8 ownAddress)
{
    QList<QByteArray> lines = file.split('\n');
    if (file.endsWith('\n'))
        lines.removeLast();
    TQvGpibMon store;
    store.SetMyAds(ownAddress);
    for (QByteArray& bytes : lines) {
        const QString line = AnsiText::Decode(bytes.replace("\r", ""));
        if (&bytes == &lines.front() && !line.startsWith(QLatin1Char('$')))
            return {};
        const qint32 n = (TQvSysUtils::ExtractStringMaxN(line) - 1) / 2;
        const auto byteOf = [&](qint32 field) {
            quint8 value = 0;
            TQvSysUtils::ExtractByteA(line, field, value);
            return value;
        };
        store.AddI(byteOf(1));
        for (qint32 i = 2; i <= n + 1; ++i)
            store.AddJ(byteOf(i), byteOf(i + n));
    }
    return RecordsOf(store);
}

// The lines with a field that the field readers cannot take as a number, and the first of them:
// any field but a time left over after the record's fields.
std::pair<qint64, qint64> NonNumberLinesByTheFieldReaders(QByteArray file)
{
    QList<QByteArray> lines = file.split('\n');
    if (!file.isEmpty() && file.endsWith('\n'))
        lines.removeLast();
    qint64 count = 0;
    qint64 first = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QString line = AnsiText::Decode(lines[l].replace("\r", ""));
        const qint32 fields = TQvSysUtils::ExtractStringMaxN(line);
        bool nonNumber = false;
        for (qint32 f = 1; f <= fields; ++f) {
            quint8 value = 0;
            const bool time = f == fields && f % 2 == 0
                              && SysTimeField::Parse(TQvSysUtils::ExtractString(line, f).toLatin1()).has_value();
            nonNumber |= !TQvSysUtils::ExtractByteA(line, f, value) && !time;
        }
        if (nonNumber && count++ == 0)
            first = l + 1;
    }
    return {count, first};
}

// Random system data in every form a file may take: the fields SaveSys writes and every other
// number form, text of the code page and bytes that are none, separator runs, CRs anywhere.
QByteArray RandomSystemData(std::mt19937& rng, int lines)
{
    static const char* const kFields[] = {
        "$", "$4", "$1FF", "$FFFFFFFF", "$123456789", "0", "65", "300", "-5", "+7", "2147483648",
        "99999999999", "0x41", "0X4", "x42", "X", "0x", "-", "+", "G", "$4G", "12x", "-12x", "$-1",
        "\x93\xfa", "$4\x81\x40", "1\x81\x40", "\x81$41", "\x81", "\x80", "\xa0", "\xb1", "\xfd", "\xff",
        "$0\x82\xa0", "\xef", "$1\x1a", "\"$41\"",
        // Next to the digits and letters: not digits.
        "$/0", "$:0", "$@1", "$G1", "$`1", "$g1", "$0/", "$0:", "$0@", "$0G", "$0`", "$0g", "$\xb0" "1", "$0\xc1",
    };
    static const char* const kSeparators[] = {" ", "  ", "   ", "\t", ",", " ,", ",,\t "};
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto pick = [&](const auto& list) { return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng)]; };
    QByteArray file;
    for (int l = 0; l < lines; ++l) {
        QByteArray line;
        const int fields = percent(rng) < 5 ? 0 : std::uniform_int_distribution<int>(1, 70)(rng);
        if (percent(rng) < 10)
            line += pick(kSeparators);
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                line += percent(rng) < 70 ? QByteArray(" ") : QByteArray(pick(kSeparators));
            if (percent(rng) < 75) {
                const QByteArray hex = QByteArray::number(byte(rng), 16).rightJustified(2, '0');
                line += '$' + (percent(rng) < 50 ? hex : hex.toUpper());
            }
            else
                line += pick(kFields);
        }
        if (percent(rng) < 10)
            line += pick(kSeparators);
        // A CR dropped in anywhere (also between the two digits of a field, or at the start).
        while (percent(rng) < 8)
            line.insert(std::uniform_int_distribution<qsizetype>(0, line.size())(rng), '\r');
        file += line;
        if (l + 1 < lines || percent(rng) < 70)
            file += percent(rng) < 80 ? "\r\n" : percent(rng) < 50 ? "\n" : "\r\r\n";
    }
    return file;
}

// The reader cuts and converts the undecoded bytes itself, and "$HH" fields by a quick path of its
// own; whatever the file holds, it must give what the field readers give on the decoded lines.
TEST_F(TQvGpibMonSysFile, LoadAgreesWithTheFieldReadersOnAnyText)
{
    std::mt19937 rng(20240613);
    std::vector<QByteArray> files;
    for (int i = 0; i < 400; ++i)
        files.push_back(RandomSystemData(rng, std::uniform_int_distribution<int>(1, 12)(rng)));
    // Larger than the pieces the file is read in, so lines also run across them.
    files.push_back(RandomSystemData(rng, 4000));
    ASSERT_GT(files.back().size(), 512 * 1024);
    int rejected = 0;
    for (const QByteArray& file : files) {
        const quint8 own = quint8(rng() % 32);
        const std::vector<TRecordSpec> expected = ReadByTheFieldReaders(file, own);
        WriteBytes("random.sys", file);
        TQvGpibMon store;
        store.SetMyAds(own);
        const TLoadSysOutcome outcome = store.LoadSys(Path("random.sys"));
        ASSERT_EQ(RecordsOf(store), expected) << file.left(300).toHex(' ').constData();
        EXPECT_EQ(outcome.fCode, expected.empty() ? TLoadSys::NotSystemData : TLoadSys::Loaded);
        if (!expected.empty()) {
            EXPECT_EQ(std::pair(outcome.fNonNumberLines, outcome.fFirstNonNumberLine), NonNumberLinesByTheFieldReaders(file))
                << file.left(300).toHex(' ').constData();
        }
        rejected += expected.empty();
    }
    // Most files start with "$" (some after CRs); the others are refused.
    EXPECT_GT(rejected, 0);
    EXPECT_LT(rejected, int(files.size()) / 2);
}

struct TChecksumCase {
    const char* fName;
    std::vector<TRecordSpec> fRecords;
    qint32 fSum;
    std::vector<QByteArray> fLastBlock;
};

TEST_F(TQvGpibMonSysFile, CheckSumAddsTheBytesOfTheLastBlock)
{
    const TChecksumCase cases[] = {
        {"terminators removed are not counted", {{10, "AB\r\n"}}, 0x41 + 0x42, {"AB"}},
        {"mode 11 without a final LF counts its last byte", {{11, "AB"}}, 0x41 + 0x42, {"AB"}},
        {"after a final command", {{10, "AB\r\n"}, {1, "\x3f"}}, 0, {}},
        {"after a final sent record", {{10, "AB\r\n"}, {5, "x"}}, 0, {}},
        {"only blocks after the last command",
         {{12, "\xff"}, {1, "\x3f"}, {12, "\xff\x01"}, {11, "\x10\n"}},
         0xFF + 0x01 + 0x10,
         {"\xff\x01", "\x10"}},
        {"an empty store", {}, 0, {}},
    };
    for (const TChecksumCase& c : cases) {
        TQvGpibMon store;
        AddRecords(store, c.fRecords);
        EXPECT_EQ(store.CalcCheckSum(), c.fSum) << c.fName;
        // The last block's lines stay in SL.
        QStringList lines;
        for (const QByteArray& bytes : c.fLastBlock)
            lines << QString::fromLatin1(bytes);
        EXPECT_EQ(store.SL, lines) << c.fName;
    }
}

TEST_F(TQvGpibMonSysFile, CheckSumWrapsAt32Bits)
{
    // 16843010 bytes of 0xFF sum to 0xFF * 16843010 = 2^32 + 254: the sum wraps to 254.
    TQvGpibMon store;
    store.AddI(12);
    for (int i = 0; i < 16843010; ++i)
        store.AddJ(0xFF, 0);
    EXPECT_EQ(store.CalcCheckSum(), 254);
}

} // namespace
