// Opening sigrok sessions as captures: the real recordings give exactly the records beside them,
// hand-made sessions (written by libsigrok's own srzip output) show each cutting rule and each
// failure, and a failed or cancelled import leaves the capture in memory as it was.
#include "capture/TQvGpibMon_v001.h"
#include "import/TSigrokImport.h"
#include "import/TSigrokImportMessage.h"
#include "support/TCaptureRecords.h"
#include "support/TTempDir.h"
#include "support/sigrok/TGpibBusSamples.h"
#include "support/sigrok/TSigrokWriter.h"

#include <QFile>
#include <QDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

using TProblem = TSigrokImportResult::TProblem;

constexpr quint8 kAtn = GpibLine::Atn | GpibLine::Ren;
constexpr quint8 kData = GpibLine::Ren;
constexpr quint8 kEnd = GpibLine::Eoi | GpibLine::Ren;

// A record whose bytes all carry one state.
TRecordSpec Rec(quint8 mode, const QByteArray& dat, quint8 state)
{
    return TRecordSpec(mode, dat, QByteArray(dat.size(), char(state)));
}

class TSigrokImportTest : public TTempDirTest {
protected:
    // Writes `bus` as a session with the given channel names (bit order) and gives its path.
    QString Write(const QString& name, const TGpibBusSamples& bus, quint64 rate = 1'000'000,
                  const QStringList& channels = TGpibBusSamples::ChannelNames())
    {
        const QString path = Path(name);
        TSigrokWriter writer(path, channels, rate);
        writer.Append(bus.Samples());
        QString error;
        EXPECT_TRUE(writer.Finish(&error)) << error.toStdString();
        return path;
    }

    // Bytes on the bus: each character of `text` with `state`.
    static void Send(TGpibBusSamples& bus, const QByteArray& text, quint8 state)
    {
        for (const char c : text)
            bus.Byte(quint8(c), state);
    }

    // A store already holding a capture, to see that a failed import keeps it.
    static void Prefill(TQvGpibMon& store) { store.AddRecord(12, std::vector<quint8>{'o', 'l', 'd'}, std::vector<quint8>{2, 2, 2}); }
    static bool StillPrefilled(const TQvGpibMon& store)
    {
        return RecordsOf(store) == std::vector<TRecordSpec>{Rec(12, "old", 2)} && !store.HasTimes();
    }
};

TEST_F(TSigrokImportTest, RealRecordingsGiveExactlyTheRecordsBesideThem)
{
    for (const char* name : {"hp1631d-id", "hp33120a-idn", "keithley2015-idn"}) {
        SCOPED_TRACE(name);
        TQvGpibMon expected;
        ASSERT_EQ(expected.LoadSys(TestDataPath(QStringLiteral("%1.sys").arg(QLatin1String(name)))).fCode, TLoadSys::Loaded);
        TQvGpibMon store;
        const TSigrokImportResult result = ImportSigrokSession(TestDataPath(QStringLiteral("%1.sr").arg(QLatin1String(name))), store);
        ASSERT_TRUE(result.Ok()) << FaultLine(SigrokImportFault(result, TMessageLanguage::English)).toStdString();
        EXPECT_EQ(RecordsOf(store), RecordsOf(expected));
        EXPECT_EQ(result.fSampleRate, 500'000u);
        EXPECT_EQ(result.fSamples, result.fTotalSamples);
        // Times grow with the records, and are the first byte's sample at 2 µs a sample.
        ASSERT_EQ(store.TimeBase(), TQvGpibMon::TTimeBase::Recording);
        for (qint64 i = 1; i < store.GetCountI(); ++i)
            EXPECT_LT(store.TimeNs(i - 1), store.TimeNs(i));
    }

    // The function generator's recording, down to the sample: its first byte at sample 109, its
    // reply at sample 9016; the controller's talk address 0 marks the first record as ours.
    TQvGpibMon store;
    store.SetMyAds(0);
    ASSERT_TRUE(ImportSigrokSession(TestDataPath(QStringLiteral("hp33120a-idn.sr")), store).Ok());
    EXPECT_EQ(store.TimeNs(0), 109 * 2000);
    EXPECT_EQ(store.TimeNs(3), 9016 * 2000);
    EXPECT_TRUE(store.Data(0).TxEnb);
    EXPECT_FALSE(store.Data(2).TxEnb);
    // The logic analyser's recording starts with DAV already low: that byte is the first one.
    TQvGpibMon analyser;
    ASSERT_TRUE(ImportSigrokSession(TestDataPath(QStringLiteral("hp1631d-id.sr")), analyser).Ok());
    EXPECT_EQ(analyser.TimeNs(0), 0);
}

TEST_F(TSigrokImportTest, CutsRecordsAsTheAdapterDoes)
{
    const QByteArray thirty("HEWLETT-PACKARD,33120A,0,7.0-5");
    ASSERT_EQ(thirty.size(), 30);
    struct TCase {
        const char* fName;
        std::function<void(TGpibBusSamples&)> fBus;
        std::vector<TRecordSpec> fExpected;
    };
    const TCase cases[] = {
        {"command bytes, then a message ended by EOI",
         [](TGpibBusSamples& bus) {
             Send(bus, "?*@", kAtn);
             Send(bus, "ID", kData);
             bus.Byte('\n', kEnd);
         },
         {Rec(1, "?*@", kAtn), {12, "ID\n", QByteArray("\x02\x02\x0A")}}},
        {"EOI on a byte that is not LF",
         [](TGpibBusSamples& bus) {
             Send(bus, "HP163", kData);
             bus.Byte('D', kEnd);
         },
         {{12, "HP163D", QByteArray("\x02\x02\x02\x02\x02\x0A")}}},
        {"CR LF", [](TGpibBusSamples& bus) { Send(bus, "*idn?\r\n", kData); }, {Rec(10, "*idn?\r\n", kData)}},
        {"LF alone", [](TGpibBusSamples& bus) { Send(bus, "OK\n", kData); }, {Rec(11, "OK\n", kData)}},
        {"CR inside a message does not end it",
         [](TGpibBusSamples& bus) { Send(bus, "A\rB\n", kData); },
         {Rec(11, "A\rB\n", kData)}},
        {"30 bytes without an end, then the rest",
         [&](TGpibBusSamples& bus) {
             Send(bus, thirty, kData);
             Send(bus, ".0\n", kData);
         },
         {Rec(3, thirty, kData), Rec(11, ".0\n", kData)}},
        {"30 bytes ending in LF close the message",
         [&](TGpibBusSamples& bus) { Send(bus, thirty.left(29) + '\n', kData); },
         {Rec(11, thirty.left(29) + '\n', kData)}},
        {"CR LF across a continuation record",
         [&](TGpibBusSamples& bus) { Send(bus, thirty.left(29) + "\r\n", kData); },
         {Rec(3, thirty.left(29) + '\r', kData), Rec(10, "\n", kData)}},
        {"31 command bytes",
         [](TGpibBusSamples& bus) { Send(bus, QByteArray(31, '?'), kAtn); },
         {Rec(1, QByteArray(30, '?'), kAtn), Rec(1, "?", kAtn)}},
        {"a message cut short by ATN stays open",
         [](TGpibBusSamples& bus) {
             Send(bus, "12", kData);
             Send(bus, "?_", kAtn);
             Send(bus, "3\n", kData);
         },
         {Rec(3, "12", kData), Rec(1, "?_", kAtn), Rec(11, "3\n", kData)}},
        {"CR before ATN does not pair with a later LF",
         [](TGpibBusSamples& bus) {
             Send(bus, "1\r", kData);
             Send(bus, "?", kAtn);
             Send(bus, "\n", kData);
         },
         {Rec(3, "1\r", kData), Rec(1, "?", kAtn), Rec(11, "\n", kData)}},
        {"a message still open when the recording ends",
         [](TGpibBusSamples& bus) { Send(bus, "12.5", kData); },
         {Rec(3, "12.5", kData)}},
        {"IFC, SRQ and no REN in the state byte",
         [](TGpibBusSamples& bus) {
             bus.Byte('?', GpibLine::Atn | GpibLine::Ifc);
             bus.Byte('x', GpibLine::Srq | GpibLine::Eoi);
         },
         {{1, "?", QByteArray("\x05")}, {12, "x", QByteArray("\x18")}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        TGpibBusSamples bus;
        bus.Idle(5);
        c.fBus(bus);
        bus.Idle(5);
        TQvGpibMon store;
        const TSigrokImportResult result = ImportSigrokSession(Write(QStringLiteral("cut.sr"), bus), store);
        ASSERT_TRUE(result.Ok()) << FaultLine(SigrokImportFault(result, TMessageLanguage::English)).toStdString();
        EXPECT_EQ(RecordsOf(store), c.fExpected);
    }
}

TEST_F(TSigrokImportTest, EachRecordCarriesTheTimeOfItsFirstByte)
{
    // At 250 kHz a sample lasts 4 µs. Bytes take 7 samples each: DAV falls 2 samples in.
    TGpibBusSamples bus;
    bus.Idle(100);
    Send(bus, "?*", kAtn);       // DAV falls at samples 102 and 109
    bus.Idle(1000);
    Send(bus, "AB\n", kData);    // from sample 1114 on: falls at 1116
    TQvGpibMon store;
    ASSERT_TRUE(ImportSigrokSession(Write(QStringLiteral("t.sr"), bus, 250'000), store).Ok());
    ASSERT_EQ(store.GetCountI(), 2);
    EXPECT_EQ(store.TimeNs(0), 102 * 4000);
    EXPECT_EQ(store.TimeNs(1), 1116 * 4000);
}

TEST_F(TSigrokImportTest, ChannelsAreFoundByTheirUsualSpellings)
{
    const struct {
        const char* fName;
        std::optional<TGpibLine> fLine;
    } cases[] = {
        {"DIO1", TGpibLine::Dio1}, {"dio08", TGpibLine::Dio8}, {"DIO_3", TGpibLine::Dio3},
        {"Dio 4", TGpibLine::Dio4}, {"~DAV", TGpibLine::Dav},  {"/atn", TGpibLine::Atn},
        {"EOI#", TGpibLine::Eoi},  {"NRFD_N", TGpibLine::Nrfd}, {"ndac", TGpibLine::Ndac},
        {"!SRQ", TGpibLine::Srq},  {" REN ", TGpibLine::Ren},   {"IFC-L", TGpibLine::Ifc},
        // The analyser's own names are bit numbers, not lines; DIO counts from 1.
        {"D1", std::nullopt},      {"DIO0", std::nullopt},      {"DIO9", std::nullopt},
        {"DIO+1", std::nullopt},   {"DAVE", std::nullopt},      {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GpibLineOfName(QString::fromUtf8(c.fName)), c.fLine) << c.fName;
}

TEST_F(TSigrokImportTest, OtherChannelNamesNeedTheMappingAndThenGiveTheSameRecords)
{
    TGpibBusSamples bus;
    bus.Idle(3);
    Send(bus, "?*", kAtn);
    Send(bus, "*idn?\r\n", kData);
    QStringList analyserNames;
    for (int i = 0; i < 16; ++i)
        analyserNames << QStringLiteral("D%1").arg(i);
    const QString path = Write(QStringLiteral("d.sr"), bus, 1'000'000, analyserNames);

    TQvGpibMon store;
    Prefill(store);
    const TSigrokImportResult unmatched = ImportSigrokSession(path, store);
    EXPECT_EQ(unmatched.fProblem, TProblem::ChannelsUnmatched);
    EXPECT_TRUE(StillPrefilled(store));
    EXPECT_EQ(unmatched.fChannels.size(), 16u);
    EXPECT_EQ(unmatched.fMatch.fMissing.size(), 11u); // DIO1-DIO8, EOI, DAV, ATN
    const QString message = FaultLine(SigrokImportFault(unmatched, TMessageLanguage::English));
    EXPECT_TRUE(message.startsWith(path + QStringLiteral(": the GPIB lines cannot all be found"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("lines not found: DIO1, DIO2, DIO3, DIO4, DIO5, DIO6, DIO7, DIO8, EOI, DAV, ATN")));
    EXPECT_TRUE(message.contains(QStringLiteral("channels in the file: D0, D1, D2,")));
    EXPECT_TRUE(message.contains(QStringLiteral("--channels DIO1=D0")));
    EXPECT_TRUE(SigrokImportFault(unmatched, TMessageLanguage::Japanese).fReason.contains(QStringLiteral("見つからない信号線: DIO1、DIO2")));

    QString error;
    const auto assignments = ParseChannelAssignments(
        QStringLiteral("DIO1=D0, DIO2=D1,DIO3=D2,DIO4=D3,DIO5=D4,DIO6=D5,DIO7=D6,DIO8=D7,eoi=d8,DAV=D9,ATN=D14,REN=D15"), &error);
    ASSERT_TRUE(assignments) << error.toStdString();
    ASSERT_TRUE(ImportSigrokSession(path, store, {*assignments}).Ok());
    // SRQ, IFC, NRFD and NDAC were left out: the first two read unasserted.
    EXPECT_EQ(RecordsOf(store), (std::vector<TRecordSpec>{Rec(1, "?*", kAtn), Rec(10, "*idn?\r\n", kData)}));
    EXPECT_EQ(ParseChannelAssignments(FormatChannelAssignments(*assignments), nullptr), assignments);
}

TEST_F(TSigrokImportTest, MappingMistakesAreNamed)
{
    TGpibBusSamples bus;
    Send(bus, "A\n", kData);
    QStringList names = TGpibBusSamples::ChannelNames();
    names[13] = QStringLiteral("~DAV"); // where SRQ was: now two channels look like DAV
    const QString path = Write(QStringLiteral("m.sr"), bus, 1'000'000, names);

    const struct {
        const char* fMapping;
        const char* fMessagePart;
    } cases[] = {
        {"", "DAV: both 'DAV' and '~DAV' look like it"},
        {"DAV=D99", "DAV: there is no channel named 'D99'"},
        {"DAV=DAV,EOI=dav", "channel 'DAV' is given to both DAV and EOI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fMapping);
        const auto assignments = ParseChannelAssignments(QString::fromUtf8(c.fMapping), nullptr);
        ASSERT_TRUE(assignments);
        TQvGpibMon store;
        const TSigrokImportResult result = ImportSigrokSession(path, store, {*assignments});
        EXPECT_EQ(result.fProblem, TProblem::ChannelsUnmatched);
        const QString english = FaultLine(SigrokImportFault(result, TMessageLanguage::English));
        EXPECT_TRUE(english.contains(QLatin1String(c.fMessagePart))) << english.toStdString();
    }
    // With DAV given, the other one is just an unused channel.
    TQvGpibMon store;
    EXPECT_TRUE(ImportSigrokSession(path, store, {{{TGpibLine::Dav, QStringLiteral("dav")}}}).Ok());
    EXPECT_EQ(RecordsOf(store), (std::vector<TRecordSpec>{Rec(11, "A\n", kData)}));

    for (const char* bad : {"DIO1", "FOO=D1", "DAV=", "DAV=D1,dav=D2"}) {
        QString error;
        EXPECT_FALSE(ParseChannelAssignments(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST_F(TSigrokImportTest, FailuresNameTheFileAndKeepTheCapture)
{
    TGpibBusSamples bus;
    bus.Idle(10);
    for (int i = 0; i < 2000; ++i)
        Send(bus, "0123456789ABCDEF\r\n", kData);
    const QString good = Write(QStringLiteral("good.sr"), bus);
    const QByteArray goodBytes = ReadBytes(QStringLiteral("good.sr"));
    ASSERT_GT(goodBytes.size(), 200);

    WriteBytes(QStringLiteral("cut.sr"), goodBytes.left(goodBytes.size() / 2));
    // One byte changed inside the packed samples, which make up nearly all of the file.
    QByteArray damaged = goodBytes;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    WriteBytes(QStringLiteral("damaged.sr"), damaged);
    WriteBytes(QStringLiteral("text.sr"), "$0C   $41   $02\r\n");
    WriteBytes(QStringLiteral("empty.sr"), {});
    QString error;
    ASSERT_TRUE(TSigrokWriter::WriteAnalogOnly(Path(QStringLiteral("analog.sr")), 1000, &error)) << error.toStdString();
    Write(QStringLiteral("norate.sr"), bus, 0);
    // The lines' channels and the rate in the metadata, and not one logic sample.
    ASSERT_TRUE(TSigrokWriter::WriteAnalogOnly(Path(QStringLiteral("nodata.sr")), 1000, &error,
                                               TGpibBusSamples::ChannelNames()))
        << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.sr"))));

    const struct {
        const char* fFile;
        TProblem fProblem;
        const char* fEnglish;
        const char* fJapanese;
    } cases[] = {
        {"missing.sr", TProblem::NotOpened, "No such file or directory", "ファイルを開けませんでした"},
        {"folder.sr", TProblem::NotOpened, "Is a directory", "ファイルを開けませんでした"},
        {"text.sr", TProblem::NotSigrok, "not a sigrok session file", "sigrok のセッション ファイル (.sr) と異なる"},
        {"empty.sr", TProblem::NotSigrok, "not a sigrok session file", "と異なるので読み込みを中止しました"},
        {"cut.sr", TProblem::Truncated, "the file is cut off or damaged", "途中で切れているか壊れている"},
        {"damaged.sr", TProblem::Truncated, "the file is cut off or damaged", "途中で切れているか壊れている"},
        {"analog.sr", TProblem::NoLogicChannels, "no logic channels", "ロジック チャネルがない"},
        {"norate.sr", TProblem::NoSampleRate, "sample rate is 0", "サンプル レートが 0"},
        {"nodata.sr", TProblem::NoLogicData, "holds no logic data", "ロジック データがない"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFile);
        const QString path = Path(QLatin1String(c.fFile));
        TQvGpibMon store;
        Prefill(store);
        const TSigrokImportResult result = ImportSigrokSession(path, store);
        EXPECT_EQ(result.fProblem, c.fProblem);
        EXPECT_TRUE(StillPrefilled(store));
        const TFault fault = SigrokImportFault(result, TMessageLanguage::English);
        const QString english = FaultLine(fault);
        EXPECT_TRUE(english.startsWith(path + QStringLiteral(": "))) << english.toStdString();
        EXPECT_TRUE(english.contains(QLatin1String(c.fEnglish))) << english.toStdString();
        // Only a file the system would not open is the system's refusal.
        EXPECT_EQ(fault.fKind, c.fProblem == TProblem::NotOpened ? TFaultKind::System : TFaultKind::Content);
        const TFault japanese = SigrokImportFault(result, TMessageLanguage::Japanese);
        EXPECT_TRUE(japanese.fReason.contains(QString::fromUtf8(c.fJapanese))) << japanese.fReason.toStdString();
        EXPECT_EQ(japanese.fFile, path);
    }
    TQvGpibMon store;
    EXPECT_TRUE(ImportSigrokSession(good, store).Ok());
    EXPECT_EQ(store.GetCountI(), 2000);
}

TEST_F(TSigrokImportTest, ProgressCountsTheSamplesAndCancelKeepsTheCapture)
{
    // Long enough for several of libsigrok's 4 MiB blocks.
    TGpibBusSamples bus;
    for (int i = 0; i < 200'000; ++i)
        Send(bus, "X\n", kData);
    const quint64 samples = bus.Samples().size();
    const QString path = Write(QStringLiteral("long.sr"), bus);

    std::vector<quint64> seen;
    TQvGpibMon store;
    const TSigrokImportResult whole = ImportSigrokSession(path, store, {}, [&](quint64 done, quint64 total) {
        EXPECT_EQ(total, samples);
        seen.push_back(done);
        return true;
    });
    ASSERT_TRUE(whole.Ok());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), samples);
    EXPECT_EQ(store.GetCountI(), 200'000);

    TQvGpibMon cancelled;
    Prefill(cancelled);
    int calls = 0;
    const TSigrokImportResult stopped = ImportSigrokSession(path, cancelled, {}, [&](quint64, quint64) {
        ++calls;
        return false;
    });
    EXPECT_EQ(stopped.fProblem, TProblem::Cancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(stopped.fSamples, samples);
    EXPECT_TRUE(StillPrefilled(cancelled));
    EXPECT_TRUE(SigrokImportFault(stopped, TMessageLanguage::English).fReason.isEmpty());
}

TEST_F(TSigrokImportTest, SessionsAreToldByNameOrContent)
{
    WriteBytes(QStringLiteral("a.SR"), "anything");
    WriteBytes(QStringLiteral("zip.bin"), QByteArray("PK\x03\x04rest", 8));
    EXPECT_TRUE(LooksLikeSigrokSession(Path(QStringLiteral("a.SR"))));
    EXPECT_TRUE(LooksLikeSigrokSession(Path(QStringLiteral("zip.bin"))));
    EXPECT_TRUE(LooksLikeSigrokSession(Path(QStringLiteral("missing.sr"))));
    EXPECT_FALSE(LooksLikeSigrokSession(TestDataPath(QStringLiteral("hp1631d-id.sys"))));
    EXPECT_FALSE(LooksLikeSigrokSession(Path(QStringLiteral("missing.sys"))));
}

} // namespace
