// pelorix8-cli show, export and checksum, run as the real program on real files.
#include "support/TTempDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int fStatus = -1;
    QByteArray fOut;
    QByteArray fErr;
};

class TCliTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        fCli = CliPath();
        ASSERT_TRUE(QFileInfo(fCli).isExecutable()) << "pelorix8-cli not built: " << fCli.toStdString();
    }

    TRun Run(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(fCli, args);
        TRun run;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "pelorix8-cli did not finish: " << args.join(' ').toStdString();
            return run;
        }
        run.fStatus = process.exitCode();
        run.fOut = process.readAllStandardOutput();
        run.fErr = process.readAllStandardError();
        return run;
    }

    static QString Capture(const char* name) { return TestDataPath(QLatin1String(name)); }

    QString fCli;
};

TEST_F(TCliTest, ShowsTheFourViewsOfARealCapture)
{
    const QString file = Capture("hp33120a-idn.sys");
    const struct {
        const char* fView;
        QByteArray fOut;
    } cases[] = {
        {"simple",
         "* UNL LSN(10) TKA(0)\n*idn?[CR][LF]\n* UNL UNT UNL TKA(10) LSN(0)\nHEWLETT-PACKARD,33120A,0,7.0-5\n"
         ".0-1.0[LF]\n* UNL UNT\n"},
        {"normal",
         "* UNL LSN(10) TKA(0)\n*idn?[CR][LF]\n* UNL UNT UNL TKA(10) LSN(0)\n"
         "HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\n* UNL UNT\n"},
        {"asc", "*idn?\nHEWLETT-PACKARD,33120A,0,7.0-5.0-1.0\n\n"},
    };
    for (const auto& c : cases) {
        const TRun run = Run({"show", file, "--view", c.fView});
        EXPECT_EQ(run.fStatus, 0) << c.fView;
        EXPECT_EQ(run.fOut, c.fOut) << c.fView;
        EXPECT_EQ(run.fErr, QByteArray()) << c.fView;
    }

    const TRun detail = Run({"show", file, "--view", "detail"});
    EXPECT_EQ(detail.fStatus, 0);
    EXPECT_FALSE(detail.fOut.contains('\r'));
    const QList<QByteArray> lines = detail.fOut.split('\n');
    ASSERT_EQ(lines.size(), 3 + 7 + 5 + 30 + 7 + 2 + 1); // one line per byte, then the final LF
    EXPECT_EQ(lines[0], "* 0x3F UNL      ?        ATN=Hi IFC=Lo REN=Hi EOI=Lo SRQ=Lo");
    EXPECT_EQ(lines[3], "  0x2A          *        ATN=Lo IFC=Lo REN=Hi EOI=Lo SRQ=Lo");
    EXPECT_EQ(lines[51], "  0x0A          [LF]     ATN=Lo IFC=Lo REN=Hi EOI=Hi SRQ=Lo");
    EXPECT_EQ(lines.last(), "");
}

TEST_F(TCliTest, MyAddressMarksTheOwnAddresses)
{
    const TRun run = Run({"show", Capture("hp33120a-idn.sys"), "--view", "normal", "--my-address", "0"});
    EXPECT_EQ(run.fStatus, 0);
    EXPECT_TRUE(run.fOut.startsWith("* UNL LSN(10) MTA(0)\n*idn?[CR][LF]\n* UNL UNT UNL TKA(10) MLA(0)\n"))
        << run.fOut.constData();
}

TEST_F(TCliTest, ReceivedTextComesOutByteForByte)
{
    WriteBytes("raw.sys", "$0C   $41 $00 $E9 $FF $0D   $00 $00 $00 $00 $00\r\n");
    const TRun run = Run({"show", Path("raw.sys"), "--view", "asc"});
    EXPECT_EQ(run.fStatus, 0);
    EXPECT_EQ(run.fOut, QByteArray("A\x00\xe9\xff\r\n", 6));
}

TEST_F(TCliTest, BusViewOfARealCaptureInEachFormat)
{
    const QString file = Capture("hp33120a-idn.sys");
    const struct {
        const char* fFormat;
        QByteArray fOut;
    } cases[] = {
        {"text",
         "  record kind          talker                      listeners end        length  text\n"
         "       0 query         0                           10        CR LF           7  *idn?[CR][LF]\n"
         "       2 response      10 (HEWLETT-PACKARD 33120A) 0         EOI+LF         37  "
         "HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\n"},
        {"csv",
         "index,time_us,kind,talker,listeners,end,length,text,notes\n"
         "0,,query,0,10,CR LF,7,*idn?[CR][LF],\n"
         "2,,response,10,0,EOI+LF,37,\"HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\",\n"},
        {"json",
         "{\"index\":0,\"time_us\":null,\"kind\":\"query\",\"talker\":\"0\",\"listeners\":\"10\",\"end\":\"CR LF\","
         "\"length\":7,\"text\":\"*idn?[CR][LF]\",\"notes\":\"\"}\n"
         "{\"index\":2,\"time_us\":null,\"kind\":\"response\",\"talker\":\"10\",\"listeners\":\"0\",\"end\":\"EOI+LF\","
         "\"length\":37,\"text\":\"HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\",\"notes\":\"\"}\n"},
    };
    for (const auto& c : cases) {
        const TRun run = Run({"show", file, "--view", "bus", "--format", c.fFormat});
        EXPECT_EQ(run.fStatus, 0) << c.fFormat;
        EXPECT_EQ(run.fOut, c.fOut) << c.fFormat;
        EXPECT_EQ(run.fErr, QByteArray()) << c.fFormat;
    }
    EXPECT_EQ(Run({"show", file, "--view", "bus"}).fOut, cases[0].fOut);
}

TEST_F(TCliTest, MachineOutputIsTheSameInEveryLocaleAndTimeZone)
{
    // UNL UNT, then data nobody listens to: a quote, a comma and LF with EOI, each record with its time.
    WriteBytes("timed.sys", "$01   $3F $5F   $06 $06 $18F1A03C379C5220\r\n"
                            "$0C   $22 $2C $0A   $02 $02 $0A $18F1A03C379C5608\r\n");
    const QByteArray csv = "index,time_us,kind,talker,listeners,end,length,text,notes\n"
                           "0,1797393906789012,message,,,EOI+LF,3,\"\"\",[LF]\",data with no listener (record 1)\n";
    const QByteArray json = "{\"index\":0,\"time_us\":1797393906789012,\"kind\":\"message\",\"talker\":\"\","
                            "\"listeners\":\"\",\"end\":\"EOI+LF\",\"length\":3,\"text\":\"\\\",[LF]\","
                            "\"notes\":\"data with no listener (record 1)\"}\n";
    const QByteArray devices = "address,maker,model,talked_messages,talked_bytes,heard_messages,heard_bytes,polls,srqs,identity\n"
                               ",,,1,3,0,0,0,0,\n";
    for (const char* locale : {"C", "de_DE.UTF-8", "ja_JP.UTF-8"}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANG", locale);
        environment.insert("LC_ALL", locale);
        environment.insert("TZ", "Asia/Tokyo");
        EXPECT_EQ(Run({"show", Path("timed.sys"), "--view", "bus", "--format", "csv"}, environment).fOut, csv) << locale;
        EXPECT_EQ(Run({"show", Path("timed.sys"), "--view", "bus", "--format", "json"}, environment).fOut, json) << locale;
        EXPECT_EQ(Run({"devices", Path("timed.sys"), "--format", "csv"}, environment).fOut, devices) << locale;
    }
}

TEST_F(TCliTest, DevicesSummarizeEachAddressWithItsIdentity)
{
    const TRun run = Run({"devices", Capture("hp1631d-id.sys"), "--format", "csv"});
    EXPECT_EQ(run.fStatus, 0);
    EXPECT_EQ(run.fOut, "address,maker,model,talked_messages,talked_bytes,heard_messages,heard_bytes,polls,srqs,identity\n"
                        "4,,HP1631D,1,7,1,3,0,0,HP1631D\n"
                        ",,,1,3,0,0,0,0,\n");
    const TRun text = Run({"devices", Capture("keithley2015-idn.sys")});
    EXPECT_EQ(text.fStatus, 0);
    EXPECT_EQ(text.fOut,
              "address    talked (bytes)       heard (bytes)        polls  SRQs   identity\n"
              "0          1 (7)                1 (57)               0      0\n"
              "23         1 (57)               1 (7)                0      0      "
              "KEITHLEY INSTRUMENTS INC.,MODEL 2015,0993190,B15  /A02\n");
}

TEST_F(TCliTest, ExportWritesEveryChosenFile)
{
    WriteBytes("in.sys", "$0A   $48 $49 $0D $0A   $02 $02 $02 $02\r\n"
                         "$01   $3F   $04\r\n"
                         "$03   $E9   $02\r\n"
                         "$0B   $6F $6B $0A   $02 $02 $0A\r\n");
    const TRun run = Run({"export", Path("in.sys"), "--asc", Path("o.asc"), "--bin", Path("o.bin"), "--blk",
                          Path("o.blk"), "--sys", Path("o.sys")});
    EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
    EXPECT_EQ(ReadBytes("o.asc"), QByteArray("HI\r\n\xe9ok\r\n"));
    EXPECT_EQ(ReadBytes("o.bin"), QByteArray("HI\xe9ok"));
    EXPECT_EQ(ReadBytes("o.blk"), QByteArray("\xe9ok\r\n"));
    EXPECT_EQ(ReadBytes("o.sys"), ReadBytes("in.sys"));

    // Only what is asked for is written.
    EXPECT_EQ(Run({"export", Path("in.sys"), "--bin", Path("only.bin")}).fStatus, 0);
    EXPECT_TRUE(QFile::exists(Path("only.bin")));
    EXPECT_FALSE(QFile::exists(Path("only.asc")));
}

TEST_F(TCliTest, ChecksumOfTheLastBlock)
{
    WriteBytes("sum.sys", "$01   $3F   $04\r\n$0A   $41 $42 $0D $0A   $00 $00 $00 $00\r\n");
    TRun run = Run({"checksum", Path("sum.sys")});
    EXPECT_EQ(run.fStatus, 0);
    // Hexadecimal as the service dialog shows it, the decimal beside it.
    EXPECT_EQ(run.fOut, "83 (decimal 131)\n");
    run = Run({"checksum", Capture("hp33120a-idn.sys")});
    EXPECT_EQ(run.fOut, "0 (decimal 0)\n") << "the capture ends with a command record";
}

TEST_F(TCliTest, MissingOrRejectedFilesFail)
{
    TRun run = Run({"show", Path("missing.sys"), "--view", "simple"});
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_TRUE(run.fErr.contains("missing.sys")) << run.fErr.constData();
    EXPECT_EQ(run.fOut, QByteArray());

    WriteBytes("text.sys", "hello\r\n$01\r\n");
    for (const QStringList& args : {QStringList{"show", Path("text.sys"), "--view", "asc"},
                                    QStringList{"export", Path("text.sys"), "--sys", Path("never.sys")},
                                    QStringList{"checksum", Path("text.sys")},
                                    QStringList{"devices", Path("text.sys")},
                                    QStringList{"show", Path("text.sys"), "--view", "bus"}}) {
        run = Run(args);
        EXPECT_EQ(run.fStatus, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.fErr.contains("システム データ と異なるので読み込みを中止しました")) << run.fErr.constData();
        EXPECT_EQ(run.fOut, QByteArray());
    }
    EXPECT_FALSE(QFile::exists(Path("never.sys")));
}

TEST_F(TCliTest, FileErrorsAreReportedAndFail)
{
    const TRun run = Run({"export", Capture("hp1631d-id.sys"), "--asc", Path("no-folder/out.asc")});
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_TRUE(run.fErr.contains("no-folder")) << run.fErr.constData();
}

TEST_F(TCliTest, UsageErrors)
{
    const QString file = Capture("hp1631d-id.sys");
    const QStringList cases[] = {
        {"show", file},
        {"show", file, "--view", "fancy"},
        {"show", file, "--view"},
        {"show", "--view", "simple"},
        {"show", file, file, "--view", "simple"},
        {"show", file, "--view", "simple", "--view", "asc"},
        {"show", file, "--view", "simple", "--color"},
        {"show", file, "--view", "simple", "--my-address", "256"},
        {"checksum", file, "--my-address", "five"},
        {"export", file},
        {"export", file, "--asc"},
        {"checksum"},
        {"show", file, "--view", "simple", "--format", "csv"},
        {"show", file, "--view", "bus", "--format", "xml"},
        {"devices"},
        {"devices", file, "--format", "yaml"},
        {"devices", file, "--view", "bus"},
    };
    for (const QStringList& args : cases) {
        const TRun run = Run(args);
        EXPECT_EQ(run.fStatus, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.fErr.contains("usage: pelorix8-cli " + args[0].toUtf8())) << run.fErr.constData();
        EXPECT_EQ(run.fOut, QByteArray());
    }
}

} // namespace
