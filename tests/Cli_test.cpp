// pelorix8-cli show, export, checksum and what every command shares (help, messages, standard
// output, the files it writes), run as the real program on real files.
#include "support/TChildTest.h"
#include "support/TFullDisk.h"
#include "support/TTempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the program as a child process on real captures and on small files written by the tests,
// then compares exit status, standard output, standard error and the files left behind. Run passes
// arguments directly and Shell goes through bash; both hand back a TRun, whose status stays -1
// when the run did not finish. Across the tests 0 is success, 1 a file or output that failed, and
// 2 a command line that is refused, with the usage of the command. Tests that depend on the user's
// rights start themselves again in a child under another user.
struct TRun {
    int fStatus = -1;
    QByteArray fOut;
    QByteArray fErr;
};

// Both ways to run the program use the temporary folder as working directory, so a relative name
// such as in.sys in the arguments means the file that WriteBytes("in.sys", ...) made.
class TCliTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        fCli = CliPath();
        ASSERT_TRUE(QFileInfo(fCli).isExecutable()) << "pelorix8-cli not built: " << fCli.toStdString();
    }

    // All settings come before start(), since QProcess uses them when it launches the program.
    // Given an output file, the program writes straight into it and fOut stays empty, which is how
    // the tests put a full device behind standard output.
    TRun Run(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
             const QString& outputFile = QString()) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(fDir.path());
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        process.start(fCli, args);
        TRun run;
        // False here covers a run longer than a minute and a program that could not start; a crash
        // shows in exitStatus. Run returns a value, so it cannot use the ASSERT macros: it adds a
        // failure and returns status -1, which no test expects. A program still running is killed
        // when process is destroyed.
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

    // Runs `script` with bash in the temporary folder, $CLI naming the program: for file names
    // that are bytes rather than text, which only a shell's $'...' hands over as they are.
    TRun Shell(const QString& script) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CLI"), fCli);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(fDir.path());
        // The status that comes back is that of the last command bash ran, so a script joined with
        // && stops at its first failure and gives that one's status, while one joined with ; gives
        // the status of its last command.
        process.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        TRun run;
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "bash did not finish: " << script.toStdString();
            return run;
        }
        run.fStatus = process.exitCode();
        run.fOut = process.readAllStandardOutput();
        run.fErr = process.readAllStandardError();
        return run;
    }

    // The system's name of `name` in the temporary folder.
    QByteArray SystemPath(const QByteArray& name) const { return QFile::encodeName(fDir.path()) + '/' + name; }

    // Set by SetUp before the test body; Run starts it and Shell exports it as CLI.
    QString fCli;
};

TEST_F(TCliTest, ShowsTheFourViewsOfARealCapture)
{
    const QString file = Capture("hp33120a-idn.sys");
    // The answer is stored as two records of 30 and 7 bytes. The simple view breaks the line
    // between them, after "7.0-5", and the normal view joins them. The asc view leaves out the
    // command bytes and gives the line ends as real ones.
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
    // Received CR and LF appear by name in this view, so a raw CR could come from nothing but the
    // program's own line ends.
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
    // Address 0 talks first and listens later, so both marks are seen: TKA(0) turns into MTA(0)
    // and LSN(0) into MLA(0), while device 10 keeps TKA and LSN.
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
    // The length is given because the literal holds a NUL, at which a QByteArray made from the
    // pointer alone would end. The record has five bytes up to the CR; the sixth is the LF that
    // ends the output.
    EXPECT_EQ(run.fOut, QByteArray("A\x00\xe9\xff\r\n", 6));
}

TEST_F(TCliTest, BusViewAndDevicesOfARealCaptureInEachFormat)
{
    const QString file = Capture("hp33120a-idn.sys");
    const QStringList bus{"show", file, "--view", "bus"};
    const QStringList devices{"devices", file};
    // A device whose identity holds a quote, a backslash and a comma, then data nobody listens to:
    // quoting and escaping in every column of both commands, the warning in notes.
    WriteBytes("quoted.sys", "$01   $3F $25 $40   $06 $06 $06\r\n"
                             "$0A   $2A $49 $44 $4E $3F $0A   $02 $02 $02 $02 $02 $0A\r\n"
                             "$01   $3F $5F $45 $20   $06 $06 $06 $06\r\n"
                             "$0C   $41 $22 $42 $5C $43 $2C $44 $0A   $02 $02 $02 $02 $02 $02 $02 $0A\r\n"
                             "$01   $3F $5F   $06 $06\r\n"
                             "$0C   $22 $2C $0A   $02 $02 $0A\r\n");
    // Records count from 0, so the query is listed at 0, the answer at 2 and the unheard data at
    // 5. The answer is A"B\C,D and LF, 8 bytes: its comma parts maker A"B\C from model D. CSV puts
    // quotes around the field and doubles the inner one; JSON sets a backslash before the quote
    // and before the backslash.
    const QStringList quotedBus{"show", Path("quoted.sys"), "--view", "bus"};
    const QStringList quotedDevices{"devices", Path("quoted.sys")};
    // The filter picks the rows; each format writes just those.
    const QStringList filtered = quotedBus + QStringList{"--filter", "talker=5"};
    // Counts are JSON numbers; addresses, names and texts are strings.
    const struct {
        QStringList fCommand;
        const char* fFormat;
        QByteArray fOut;
    } cases[] = {
        {bus, "text",
         "  record kind          talker                      listeners end        length  text\n"
         "       0 query         0                           10        CR LF           7  *idn?[CR][LF]\n"
         "       2 response      10 (HEWLETT-PACKARD 33120A) 0         EOI+LF         37  "
         "HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\n"},
        {bus, "csv",
         "index,time_us,kind,talker,listeners,end,length,text,notes\n"
         "0,,query,0,10,CR LF,7,*idn?[CR][LF],\n"
         "2,,response,10,0,EOI+LF,37,\"HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\",\n"},
        {bus, "json",
         "{\"index\":0,\"time_us\":null,\"kind\":\"query\",\"talker\":\"0\",\"listeners\":\"10\",\"end\":\"CR LF\","
         "\"length\":7,\"text\":\"*idn?[CR][LF]\",\"notes\":\"\"}\n"
         "{\"index\":2,\"time_us\":null,\"kind\":\"response\",\"talker\":\"10\",\"listeners\":\"0\",\"end\":\"EOI+LF\","
         "\"length\":37,\"text\":\"HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0[LF]\",\"notes\":\"\"}\n"},
        {devices, "text",
         "address    talked (bytes)       heard (bytes)        polls  SRQs   identity\n"
         "0          1 (7)                1 (37)               0      0\n"
         "10         1 (37)               1 (7)                0      0      HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0\n"},
        {devices, "csv",
         "address,maker,model,talked_messages,talked_bytes,heard_messages,heard_bytes,polls,srqs,identity\n"
         "0,,,1,7,1,37,0,0,\n"
         "10,HEWLETT-PACKARD,33120A,1,37,1,7,0,0,\"HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0\"\n"},
        {devices, "json",
         "{\"address\":\"0\",\"maker\":\"\",\"model\":\"\",\"talked_messages\":1,\"talked_bytes\":7,"
         "\"heard_messages\":1,\"heard_bytes\":37,\"polls\":0,\"srqs\":0,\"identity\":\"\"}\n"
         "{\"address\":\"10\",\"maker\":\"HEWLETT-PACKARD\",\"model\":\"33120A\",\"talked_messages\":1,"
         "\"talked_bytes\":37,\"heard_messages\":1,\"heard_bytes\":7,\"polls\":0,\"srqs\":0,"
         "\"identity\":\"HEWLETT-PACKARD,33120A,0,7.0-5.0-1.0\"}\n"},
        {quotedBus, "csv",
         "index,time_us,kind,talker,listeners,end,length,text,notes\n"
         "0,,query,0,5,EOI+LF,6,*IDN?[LF],\n"
         "2,,response,5,0,EOI+LF,8,\"A\"\"B\\C,D[LF]\",\n"
         "5,,message,,,EOI+LF,3,\"\"\",[LF]\",data with no listener (record 5)\n"},
        {quotedBus, "json",
         "{\"index\":0,\"time_us\":null,\"kind\":\"query\",\"talker\":\"0\",\"listeners\":\"5\",\"end\":\"EOI+LF\","
         "\"length\":6,\"text\":\"*IDN?[LF]\",\"notes\":\"\"}\n"
         "{\"index\":2,\"time_us\":null,\"kind\":\"response\",\"talker\":\"5\",\"listeners\":\"0\",\"end\":\"EOI+LF\","
         "\"length\":8,\"text\":\"A\\\"B\\\\C,D[LF]\",\"notes\":\"\"}\n"
         "{\"index\":5,\"time_us\":null,\"kind\":\"message\",\"talker\":\"\",\"listeners\":\"\",\"end\":\"EOI+LF\","
         "\"length\":3,\"text\":\"\\\",[LF]\",\"notes\":\"data with no listener (record 5)\"}\n"},
        {quotedDevices, "csv",
         "address,maker,model,talked_messages,talked_bytes,heard_messages,heard_bytes,polls,srqs,identity\n"
         "0,,,1,6,1,8,0,0,\n"
         "5,\"A\"\"B\\C\",D,1,8,1,6,0,0,\"A\"\"B\\C,D\"\n"
         ",,,1,3,0,0,0,0,\n"},
        {quotedDevices, "json",
         "{\"address\":\"0\",\"maker\":\"\",\"model\":\"\",\"talked_messages\":1,\"talked_bytes\":6,"
         "\"heard_messages\":1,\"heard_bytes\":8,\"polls\":0,\"srqs\":0,\"identity\":\"\"}\n"
         "{\"address\":\"5\",\"maker\":\"A\\\"B\\\\C\",\"model\":\"D\",\"talked_messages\":1,\"talked_bytes\":8,"
         "\"heard_messages\":1,\"heard_bytes\":6,\"polls\":0,\"srqs\":0,\"identity\":\"A\\\"B\\\\C,D\"}\n"
         "{\"address\":\"\",\"maker\":\"\",\"model\":\"\",\"talked_messages\":1,\"talked_bytes\":3,"
         "\"heard_messages\":0,\"heard_bytes\":0,\"polls\":0,\"srqs\":0,\"identity\":\"\"}\n"},
        {filtered, "text",
         "  record kind          talker      listeners end        length  text\n"
         "       2 response      5 (A\"B\\C D) 0         EOI+LF          8  A\"B\\C,D[LF]\n"},
        {filtered, "csv",
         "index,time_us,kind,talker,listeners,end,length,text,notes\n"
         "2,,response,5,0,EOI+LF,8,\"A\"\"B\\C,D[LF]\",\n"},
        {filtered, "json",
         "{\"index\":2,\"time_us\":null,\"kind\":\"response\",\"talker\":\"5\",\"listeners\":\"0\",\"end\":\"EOI+LF\","
         "\"length\":8,\"text\":\"A\\\"B\\\\C,D[LF]\",\"notes\":\"\"}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCommand.constFirst().toStdString() + " " + c.fFormat);
        const TRun run = Run(c.fCommand + QStringList{"--format", c.fFormat});
        EXPECT_EQ(run.fStatus, 0);
        EXPECT_EQ(run.fOut, c.fOut);
        EXPECT_EQ(run.fErr, QByteArray());
    }
    // Without --format both commands write text. The indexes count on the order of the table: row
    // 0 is the bus view as text, row 3 the devices as text.
    EXPECT_EQ(Run(bus).fOut, cases[0].fOut);
    EXPECT_EQ(Run(devices).fOut, cases[3].fOut);
}

TEST_F(TCliTest, MachineOutputIsTheSameInEveryLocaleAndTimeZone)
{
    // UNL UNT, then data nobody listens to: a quote, a comma and LF with EOI, each record with its time.
    WriteBytes("timed.sys", "$01   $3F $5F   $06 $06 $18F1A03C379C5220\r\n"
                            "$0C   $22 $2C $0A   $02 $02 $0A $18F1A03C379C5608\r\n");
    // The file holds nanoseconds in hexadecimal and the output whole microseconds:
    // $18F1A03C379C5220 is 1797393906789012000 ns and gives 1797393906789012. It is the time of
    // record 0, where the message starts; the data follows 1000 ns later in record 1, the one the
    // note names.
    const QByteArray csv = "index,time_us,kind,talker,listeners,end,length,text,notes\n"
                           "0,1797393906789012,message,,,EOI+LF,3,\"\"\",[LF]\",data with no listener (record 1)\n";
    const QByteArray json = "{\"index\":0,\"time_us\":1797393906789012,\"kind\":\"message\",\"talker\":\"\","
                            "\"listeners\":\"\",\"end\":\"EOI+LF\",\"length\":3,\"text\":\"\\\",[LF]\","
                            "\"notes\":\"data with no listener (record 1)\"}\n";
    const QByteArray devices = "address,maker,model,talked_messages,talked_bytes,heard_messages,heard_bytes,polls,srqs,identity\n"
                               ",,,1,3,0,0,0,0,\n";
    // The environment is built anew for each locale from the system's own. A plain count of
    // microseconds has no digit grouping, decimal sign or time zone that these settings could
    // change.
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
    // An identity without commas gives the model alone: HP1631D leaves the maker empty. The second
    // row, with no address, holds the 3 bytes that had no talker.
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
    // The four records are a line ending in CR LF, a command byte, the single byte $E9 and a line
    // ending in LF alone. They are chosen so that the four kinds of file come out different.
    WriteBytes("in.sys", "$0A   $48 $49 $0D $0A   $02 $02 $02 $02\r\n"
                         "$01   $3F   $04\r\n"
                         "$03   $E9   $02\r\n"
                         "$0B   $6F $6B $0A   $02 $02 $0A\r\n");
    const TRun run = Run({"export", Path("in.sys"), "--asc", Path("o.asc"), "--bin", Path("o.bin"), "--blk",
                          Path("o.blk"), "--sys", Path("o.sys")});
    EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
    // In the asc file the lone LF after "ok" becomes CR LF, and the command byte $3F is gone. The
    // bin file has neither line end. The blk file starts after the last command record, so "HI" is
    // missing. The sys file repeats the input byte for byte.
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
    // The sum covers what follows the last command record, without its line end: $41 + $42 is 65 +
    // 66 = 131, or 83 in hexadecimal. Counting CR and LF would add 23. A capture that ends with a
    // command record has nothing to add up and gives 0 with no error.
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

    // The second line looks like a record, yet the file is refused: what counts is how the file
    // begins. The five calls show that the commands share this check and its message.
    WriteBytes("text.sys", "hello\r\n$01\r\n");
    for (const QStringList& args : {QStringList{"show", Path("text.sys"), "--view", "asc"},
                                    QStringList{"export", Path("text.sys"), "--sys", Path("never.sys")},
                                    QStringList{"checksum", Path("text.sys")},
                                    QStringList{"devices", Path("text.sys")},
                                    QStringList{"show", Path("text.sys"), "--view", "bus"}}) {
        run = Run(args);
        EXPECT_EQ(run.fStatus, 1) << args.join(' ').toStdString();
        EXPECT_EQ(run.fErr, "pelorix8-cli: " + Path("text.sys").toUtf8() + ": not a system data file (it does not begin with \"$\")\n");
        EXPECT_EQ(run.fOut, QByteArray());
    }
    // The input is refused before an output is created, so a failed export leaves no empty file.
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
    // The capture is a good one, so status 2 comes from the arguments alone. The rows cover
    // missing, repeated, unknown and surplus arguments, options with no value, and values out of
    // range such as address 256. --format and --filter are refused beside --view simple though
    // --view bus takes both, and devices takes --format but neither --view nor --filter.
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
        {"show", file, "--view", "simple", "--filter", "talker=5"},
        {"show", file, "--view", "bus", "--filter", "talker=99"},
        {"devices", file, "--filter", "talker=5"},
    };
    for (const QStringList& args : cases) {
        const TRun run = Run(args);
        EXPECT_EQ(run.fStatus, 2) << args.join(' ').toStdString();
        // The usage shown is that of the command which was called, and it goes to standard error
        // so that a pipe reading the output gets nothing.
        EXPECT_TRUE(run.fErr.contains("usage: pelorix8-cli " + args[0].toUtf8())) << run.fErr.constData();
        EXPECT_EQ(run.fOut, QByteArray());
    }
}

TEST_F(TCliTest, EveryCommandHasItsHelp)
{
    const TRun overview = Run({"--help"});
    ASSERT_EQ(overview.fStatus, 0);
    QStringList commands;
    // (?m) lets ^ match at the start of each line, so this picks the lower-case words that stand
    // two spaces in and have a space after them. The help must keep that layout for its commands
    // to be found.
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("(?m)^  ([a-z]+) ")).globalMatch(QString::fromUtf8(overview.fOut)))
        commands << m.captured(1);
    // Names and order are both fixed here, so a new command needs its place in this list. The loop
    // then asks for the help of what was found, with the long and the short option.
    EXPECT_EQ(commands, QStringList({"show", "export", "checksum", "devices", "stats", "import", "monitor", "eeprom", "runs"}));
    for (const QString& command : commands) {
        for (const char* option : {"--help", "-h"}) {
            const TRun help = Run({command, QLatin1String(option)});
            EXPECT_EQ(help.fStatus, 0) << command.toStdString() << help.fErr.constData();
            EXPECT_TRUE(help.fOut.startsWith("usage: pelorix8-cli " + command.toUtf8() + ' ')) << help.fOut.constData();
            // More than four line ends means at least five lines, so a bare usage line does not
            // pass as help.
            EXPECT_GT(help.fOut.count('\n'), 4) << command.toStdString();
            EXPECT_EQ(help.fErr, QByteArray());
        }
    }
    // Also after other arguments, which are not looked at then.
    EXPECT_EQ(Run({"show", Capture("hp1631d-id.sys"), "--view", "bus", "--help"}).fStatus, 0);
}

// Every failure is told the same way, in English, with the system's own reason.
TEST_F(TCliTest, FailuresAreToldAsFileAndTheSystemsReason)
{
    // The folders bear the endings of both capture formats, so opening a folder as either must
    // give the system's reason and not a complaint about the content.
    ASSERT_TRUE(QDir().mkpath(Path("folder.sys")));
    ASSERT_TRUE(QDir().mkpath(Path("folder.sr")));
    const QString file = Capture("hp1631d-id.sys");
    // An empty name is shown as '' because the message would otherwise have nothing before its
    // colon. Other names stand without quotes, just as they were given.
    const struct {
        QStringList fArgs;
        QByteArray fErr;
    } cases[] = {
        {{"show", "", "--view", "simple"}, "pelorix8-cli: '': No such file or directory\n"},
        {{"checksum", Path("missing.sys")}, "pelorix8-cli: " + Path("missing.sys").toUtf8() + ": No such file or directory\n"},
        {{"checksum", Path("folder.sys")}, "pelorix8-cli: " + Path("folder.sys").toUtf8() + ": Is a directory\n"},
        {{"devices", Path("folder.sr")}, "pelorix8-cli: " + Path("folder.sr").toUtf8() + ": Is a directory\n"},
        {{"import", Path("missing.sr"), Path("out.sys")},
         "pelorix8-cli: " + Path("missing.sr").toUtf8() + ": No such file or directory\n"},
        {{"export", file, "--asc", Path("no-folder/out.asc")},
         "pelorix8-cli: " + Path("no-folder/out.asc").toUtf8() + ": No such file or directory\n"},
        {{"export", file, "--asc", Path("folder.sys")}, "pelorix8-cli: " + Path("folder.sys").toUtf8() + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fArgs.join(' ').toStdString());
        const TRun run = Run(c.fArgs);
        EXPECT_EQ(run.fStatus, 1);
        EXPECT_EQ(run.fErr, c.fErr);
        EXPECT_EQ(run.fOut, QByteArray());
    }
    EXPECT_FALSE(QFile::exists(Path("out.sys")));
}

// Permissions mean nothing to root: as root the test runs as the user nobody.
TEST_F(TCliTest, UnreadableFilesAreToldAsSuch)
{
    // Root can read a file whatever its mode, so the check would fail there. The child runs this
    // same test as the other user, and the return keeps the root process from going on to the
    // checks.
    if (::geteuid() == 0) {
        RunCurrentTestAs(TChildUser::Nobody);
        return;
    }
    for (const char* name : {"locked.sys", "locked.sr"}) {
        SCOPED_TRACE(name);
        const QString path = Path(QLatin1String(name));
        ASSERT_TRUE(QFile::copy(Capture(QByteArray(name).endsWith(".sr") ? "hp1631d-id.sr" : "hp1631d-id.sys"), path));
        // Write permission alone takes reading away from the owner too, who is the user running
        // the program here.
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const TRun run = Run({"checksum", path});
        EXPECT_EQ(run.fStatus, 1);
        EXPECT_EQ(run.fErr, "pelorix8-cli: " + path.toUtf8() + ": Permission denied\n");
    }
}

TEST_F(TCliTest, EveryCommandReportsAStandardOutputItCannotWrite)
{
    WriteBytes("short.txt", "# latency 0\n$0C   $41   $02\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELORIX8_SIM_EEPROM", Path("sim-eeprom.bin"));
    const QString file = Capture("hp33120a-idn.sys");
    // The rows mix long and short results, machine formats, help and version. Even a few bytes
    // must be checked: they can sit in a buffer until the end, and the error then appears when
    // they are flushed.
    const QStringList cases[] = {
        {"checksum", file},
        {"show", file, "--view", "detail"},
        {"show", file, "--view", "bus", "--format", "json"},
        {"devices", file},
        {"eeprom", "--adapter=sim"},
        {"monitor", "--adapter=sim:" + Path("short.txt")},
        {"--help"},
        {"--version"},
        {"export", "--help"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun run = Run(args, environment, QStringLiteral("/dev/full"));
        EXPECT_EQ(run.fStatus, 1);
        // The end of standard error is compared, which leaves room for messages a command wrote
        // before its output failed.
        EXPECT_TRUE(run.fErr.endsWith("pelorix8-cli: standard output: No space left on device\n")) << run.fErr.constData();
    }
}

// A full disk is told with the system's words, for a file and for standard output alike.
TEST_F(TCliTest, AFullDiskIsToldInTheSystemsWords)
{
    TFullDisk disk;
    // When the disk can't be mounted, the test runs again in a child as root of its own namespace.
    // InChildTest stops that child from starting another: if the mount fails there too, the test
    // is skipped with the reason.
    if (!disk.Mounted()) {
        if (!InChildTest()) {
            RunCurrentTestAs(TChildUser::NamespaceRoot);
            return;
        }
        GTEST_SKIP() << disk.Error().toStdString();
    }
    ASSERT_TRUE(disk.Fill());
    const QString file = Capture("hp33120a-idn.sys");
    const QString out = disk.Path("out.sys");
    TRun run = Run({"export", file, "--sys", out});
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_EQ(run.fErr, "pelorix8-cli: " + out.toUtf8() + ": No space left on device\n");
    run = Run({"import", Capture("hp33120a-idn.sr"), out});
    EXPECT_EQ(run.fErr, "pelorix8-cli: " + out.toUtf8() + ": No space left on device\n");
    // Here the file named for standard output lies on the full disk. It can still be created,
    // since it is the writing that finds no space, and the message speaks of standard output
    // because the program does not know the file's name.
    run = Run({"show", file, "--view", "detail"}, QProcessEnvironment::systemEnvironment(), disk.Path("shown.txt"));
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_EQ(run.fErr, "pelorix8-cli: standard output: No space left on device\n");
    // The list holds shown.txt alone, so neither the failed export nor the failed import left a
    // partial out.sys or a temporary file behind.
    EXPECT_EQ(disk.Entries(), QStringList({"shown.txt"}));
}

TEST_F(TCliTest, OutputsThatAreTheInputOrEachOtherAreRefusedBeforeAnythingIsWritten)
{
    const QByteArray capture = "$01   $3F   $04\r\n$0A   $41 $0D $0A   $02 $02 $02\r\n";
    WriteBytes("in.sys", capture);
    // One file gets two more names, a symbolic and a hard link. Comparing path texts would miss
    // both, and a hard link can't be told from the first name by following links either.
    ASSERT_TRUE(QFile::link(Path("in.sys"), Path("link.sys")));
    ASSERT_EQ(::link(QFile::encodeName(Path("in.sys")).constData(), QFile::encodeName(Path("hard.sys")).constData()), 0);
    ASSERT_TRUE(QFile::copy(Capture("hp1631d-id.sr"), Path("a.sr")));
    const QByteArray session = ReadBytes("a.sr");
    const QString in = Path("in.sys");
    // The first four rows write over the input, the next two send two outputs to one file, and the
    // last two import a session onto itself. o.txt does not exist yet, so its two spellings must
    // be matched by path: there is no file to compare. The relative names work because Run starts
    // the program in the temporary folder.
    const QStringList cases[] = {
        {"export", in, "--asc", in},
        {"export", "in.sys", "--sys", "./in.sys"},
        {"export", in, "--bin", Path("link.sys")},
        {"export", in, "--blk", Path("hard.sys")},
        {"export", in, "--asc", Path("o.txt"), "--bin", Path("o.txt")},
        {"export", in, "--asc", "o.txt", "--blk", Path("./o.txt")},
        {"import", Path("a.sr"), Path("a.sr")},
        {"import", Path("a.sr"), "./a.sr"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun run = Run(args);
        EXPECT_EQ(run.fStatus, 2);
        EXPECT_TRUE(run.fErr.startsWith("pelorix8-cli: ")) << run.fErr.constData();
        EXPECT_TRUE(run.fErr.contains("usage: pelorix8-cli " + args[0].toUtf8())) << run.fErr.constData();
        // Inputs are read back after each row, so a row that damaged one is named by the trace.
        // o.txt must be absent even where the first of two outputs was fine by itself: all are
        // checked before one is written.
        EXPECT_EQ(ReadBytes("in.sys"), capture);
        EXPECT_EQ(ReadBytes("a.sr"), session);
        EXPECT_FALSE(QFile::exists(Path("o.txt")));
        EXPECT_TRUE(QFileInfo(Path("link.sys")).isSymLink());
    }
}

TEST_F(TCliTest, SpecialFilesAreWrittenIntoNotReplaced)
{
    const QString file = Capture("hp33120a-idn.sys");
    // An ordinary export gives the bytes that the special targets must receive. It must not be
    // empty, or a target that got nothing would match it.
    TRun run = Run({"export", file, "--asc", Path("plain.asc")});
    ASSERT_EQ(run.fStatus, 0);
    const QByteArray text = ReadBytes("plain.asc");
    ASSERT_FALSE(text.isEmpty());

    // Standard output by its name.
    run = Run({"export", file, "--asc", "/dev/stdout"});
    EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
    EXPECT_EQ(run.fOut, text);

    // A named pipe, read at its other end.
    const QByteArray fifo = QFile::encodeName(Path("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // The reader opens first, because a program opening a pipe for writing waits until someone
    // reads. O_NONBLOCK lets this open return at once although there is no writer yet; without it
    // the test would wait here forever.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    run = Run({"export", file, "--asc", Path("pipe")});
    EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
    char bytes[256] = {};
    // The program has ended by now, but the pipe keeps its bytes while the reader is open. The
    // short text fits in the pipe and in the buffer, so one read gets it whole. A failed read
    // gives -1, which is turned into an empty array below.
    const ssize_t got = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    EXPECT_EQ(QByteArray(bytes, got > 0 ? got : 0), text);
    struct stat status = {};
    // lstat looks at the name itself. Had the export moved a finished file over it, this would
    // find a regular file.
    ASSERT_EQ(::lstat(fifo.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced by a file";

    // A link to a file stays a link; the file it leads to is replaced.
    WriteBytes("target.asc", "old");
    ASSERT_TRUE(QFile::link(Path("target.asc"), Path("link.asc")));
    EXPECT_EQ(Run({"export", file, "--asc", Path("link.asc")}).fStatus, 0);
    EXPECT_TRUE(QFileInfo(Path("link.asc")).isSymLink());
    EXPECT_EQ(ReadBytes("target.asc"), text);
}

TEST_F(TCliTest, AReplacedFileKeepsItsModeAndOwner)
{
    const QByteArray path = QFile::encodeName(Path("out.sys"));
    WriteBytes("out.sys", "old");
    // chmod sets the mode exactly, whatever the umask. With the common umask 022 a new file would
    // get 0644, so a replacement that did not copy the mode is noticed.
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    // Only root may give a file to another user; any other user checks the mode alone.
    const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    ASSERT_EQ(::chown(path.constData(), owner, group), 0);

    const TRun run = Run({"export", Capture("hp1631d-id.sys"), "--sys", Path("out.sys")});
    EXPECT_EQ(run.fStatus, 0) << run.fErr.constData();
    QFile input(Capture("hp1631d-id.sys"));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadBytes("out.sys"), input.readAll());
    struct stat status = {};
    ASSERT_EQ(::stat(path.constData(), &status), 0);
    // The mask drops the file type bits that st_mode also holds and keeps the permissions with the
    // setuid, setgid and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
}

TEST_F(TCliTest, NamesThatAreNotUtf8AreTakenAsTheSystemGivesThem)
{
    ASSERT_TRUE(QFile::copy(Capture("hp33120a-idn.sys"), Path("plain.sys")));
    // The byte $E9 alone is not valid UTF-8, nor is $FF. The steps are joined with && and the last
    // is meant to fail, so status 1 alone would not tell which one failed: the single checksum
    // line and the single error message do.
    const TRun run = Shell(QStringLiteral("cp plain.sys $'caf\\xe9.sys' && \"$CLI\" checksum $'caf\\xe9.sys' && "
                                          "\"$CLI\" export $'caf\\xe9.sys' --asc $'out\\xff.asc' && "
                                          "\"$CLI\" export plain.sys --asc plain.asc && "
                                          "\"$CLI\" checksum $'missing\\xe9.sys'"));
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_EQ(run.fOut, "0 (decimal 0)\n");
    EXPECT_EQ(run.fErr, "pelorix8-cli: missing\\xE9.sys: No such file or directory\n");
    // The file of that very name, with what the same capture under a plain name gives.
    const int fd = ::open(SystemPath("out\xff.asc").constData(), O_RDONLY);
    ASSERT_GE(fd, 0) << "no file of that very name";
    char bytes[256] = {};
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    EXPECT_EQ(QByteArray(bytes, got > 0 ? got : 0), ReadBytes("plain.asc"));
    // Without this, two empty files would pass the comparison above.
    EXPECT_FALSE(ReadBytes("plain.asc").isEmpty());
}

TEST_F(TCliTest, ControlCharactersOfEchoedInputAreEscaped)
{
    // The commands are joined with ; so that all three run although they fail. They echo a file
    // name, an option and a command, with ESC sequences, the bell $07 and the single byte $9B,
    // which some terminals take as the start of a sequence. ESC is shown as \e, the other two as
    // \x and two digits.
    const TRun run = Shell(QStringLiteral("\"$CLI\" show $'\\e[2J\\e]0;owned\\a.sys' --view simple; "
                                          "\"$CLI\" show x.sys $'--\\e[31m'; \"$CLI\" $'\\x9b31m'"));
    EXPECT_FALSE(run.fErr.contains('\x1b')) << run.fErr.constData();
    EXPECT_FALSE(run.fErr.contains('\x07')) << run.fErr.constData();
    EXPECT_FALSE(run.fErr.contains('\x9b')) << run.fErr.constData();
    EXPECT_TRUE(run.fErr.contains("pelorix8-cli: \\e[2J\\e]0;owned\\x07.sys: No such file or directory\n")) << run.fErr.constData();
    EXPECT_TRUE(run.fErr.contains("pelorix8-cli: unknown option '--\\e[31m'\n")) << run.fErr.constData();
    EXPECT_TRUE(run.fErr.contains("pelorix8-cli: unknown command '\\x9B31m'\n")) << run.fErr.constData();
}

TEST_F(TCliTest, LinesThatAreNotNumbersLoadWithAWarning)
{
    WriteBytes("damaged.sys", "$0C   $41   $02\r\nthis line is garbage\r\n$0B   $42   $02\r\nx\r\n");
    const TRun run = Run({"show", Path("damaged.sys"), "--view", "simple"});
    EXPECT_EQ(run.fStatus, 0);
    // Loaded as the file format has always read such lines.
    EXPECT_EQ(run.fOut, "A\n[NUL]\nB\n\n");
    // The warning goes to standard error and the status stays 0, so the output can still be used
    // by a script. The intact capture below must give no warning.
    EXPECT_EQ(run.fErr, "pelorix8-cli: " + Path("damaged.sys").toUtf8()
                            + ": warning: 2 line(s) with fields that are not numbers, read as the file format reads "
                              "them (the first is line 2)\n");
    EXPECT_EQ(Run({"show", Capture("hp1631d-id.sys"), "--view", "simple"}).fErr, QByteArray());
}

} // namespace
